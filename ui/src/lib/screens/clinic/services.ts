import {
  activateClinic,
  archiveClinic,
  createClinic,
  deleteClinicLogo,
  getClinicLogo,
  listClinics,
  pickClinicLogo,
  updateClinicById,
  uploadClinicLogo,
  type ClinicInput,
} from '$lib/host/commands/clinics';
import type { PreparedLogoView } from '$lib/host/records/files';
import type { ClinicRecord } from '$lib/host/records/profile';

/** What the clinics screen asks of the host. */
export interface ClinicServices {
  list(): Promise<ClinicRecord[]>;
  create(): Promise<ClinicRecord>;
  activate(id: string): Promise<ClinicRecord[]>;
  archive(id: string): Promise<ClinicRecord[]>;
  update(id: string, input: ClinicInput): Promise<ClinicRecord>;
  pickLogo(): Promise<PreparedLogoView | null>;
  /** Uploads the staged logo `logoId` as the active clinic's logo. */
  uploadLogo(logoId: string): Promise<ClinicRecord>;
  logo(clinicId: string): Promise<string>;
  /** Removes the active clinic's logo. */
  deleteLogo(): Promise<ClinicRecord>;
}

export const hostClinicServices: ClinicServices = {
  list: listClinics,
  create: createClinic,
  activate: activateClinic,
  archive: archiveClinic,
  update: updateClinicById,
  pickLogo: pickClinicLogo,
  uploadLogo: uploadClinicLogo,
  logo: getClinicLogo,
  deleteLogo: deleteClinicLogo,
};
