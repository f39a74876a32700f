import { invokeDeclared } from '../invoke';
import type { PreparedLogoView } from '../records/files';
import type { ClinicRecord } from '../records/profile';
import { orNull } from './optional';
// The argument records are the command declaration's.
import type { ClinicInput } from './declared';
export type { ClinicInput };

export function listClinics(): Promise<ClinicRecord[]> {
  return invokeDeclared('list_clinics');
}

export function createClinic(): Promise<ClinicRecord> {
  return invokeDeclared('create_clinic');
}

export function updateClinicById(id: string, input: ClinicInput): Promise<ClinicRecord> {
  return invokeDeclared('update_clinic_by_id', {
    id,
    input: {
      label: orNull(input.label),
      name: orNull(input.name),
      address: orNull(input.address),
      phone: orNull(input.phone),
      whatsapp: orNull(input.whatsapp),
      email: orNull(input.email),
      website: orNull(input.website),
      cnpj: orNull(input.cnpj),
      reportRetentionYears: orNull(input.reportRetentionYears),
    },
  });
}

export function archiveClinic(id: string): Promise<ClinicRecord[]> {
  return invokeDeclared('archive_clinic', { id });
}

export function activateClinic(id: string): Promise<ClinicRecord[]> {
  return invokeDeclared('activate_clinic', { id });
}

/** Null when the physician cancelled the file dialog. */
export function pickClinicLogo(): Promise<PreparedLogoView | null> {
  return invokeDeclared('pick_clinic_logo');
}

export function uploadClinicLogo(id: string): Promise<ClinicRecord> {
  return invokeDeclared('upload_clinic_logo', { id });
}

/** The logo as a data URL. */
export function getClinicLogo(clinicId: string): Promise<string> {
  return invokeDeclared('get_clinic_logo', { clinicId });
}

export function deleteClinicLogo(): Promise<ClinicRecord> {
  return invokeDeclared('delete_clinic_logo');
}
