import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import { findReport } from '$lib/schema/reports';
import { compiledSchema } from '../../../../test/compiledSchema';
import ReferenceSettingsForm from './ReferenceSettingsForm.svelte';

const schema = compiledSchema();

describe('ReferenceSettingsForm', () => {
  it('shows each of the report’s settings with the review’s choice, else the default', async () => {
    const onchange = vi.fn();
    const report = {
      ...findReport(schema, 'obstetrico2_tri_doppler')!,
      reference_setting_keys: ['biometry', 'no_such_setting', 'doppler'],
    };
    render(ReferenceSettingsForm, {
      props: { schema, report, references: { biometry: 'equipment_hadlock1984', doppler: 7 }, onchange },
    });
    const selects = screen.getAllByRole('combobox');
    expect(selects.map((select) => select.id)).toEqual(['reference-biometry', 'reference-doppler']);
    expect(screen.getByLabelText('Biometria fetal')).toHaveValue('equipment_hadlock1984');
    // A value that is not a text falls back to the setting's default.
    expect(screen.getByLabelText('Doppler fetal e uterino')).toHaveValue('tavares2013');
    const help = schema.reference_settings.find((setting) => setting.key === 'biometry')!.help;
    expect(document.getElementById('reference-biometry-description')).toHaveTextContent(help);
    await fireEvent.change(screen.getByLabelText('Doppler fetal e uterino'), {
      target: { value: 'febrasgo35' },
    });
    expect(onchange).toHaveBeenCalledWith('doppler', 'febrasgo35');
  });

  it('takes the defaults when the references are not a map', () => {
    render(ReferenceSettingsForm, {
      props: { schema, report: findReport(schema, 'obstetrico1_tri')!, references: null, onchange: vi.fn() },
    });
    expect(screen.getByLabelText('Datação pelo CCN')).toHaveValue('intergrowth2014');
  });
});
