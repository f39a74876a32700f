import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StagedFileView } from '$lib/host/records/files';
import { commandErrorMessage, GENERIC_FAILURE_MESSAGE } from '$lib/host/errors';
import { compiledSchema } from '../../../test/compiledSchema';
import { settle } from '../../../test/deferred';
import { newDocumentSeed } from '../../../test/reviewSeeds';
import {
  bootstrapped,
  openSession,
  stagedPdf,
  worksheet,
  type OpenSession,
} from '../../../test/sessionHarness';
import { AttachmentLimitError } from '../model/attachments';
import { MAX_ATTACHMENT_BYTES, PLACEHOLDER_PATIENT } from '../model/constants';

const schema = compiledSchema();

function seedWith(attachments: StagedFileView[] = [], styleGuide: string | null = null) {
  const seed = newDocumentSeed('obstetrico1_tri', PLACEHOLDER_PATIENT, styleGuide);
  return { ...seed, attachments };
}

const ids = (files: readonly StagedFileView[]) => files.map((file) => file.id);

/** Runs one reading through pick, process and the measurement text. */
async function read(
  open: OpenSession,
  picked: StagedFileView[],
  extracted: Record<string, unknown>,
  measurements = '',
): Promise<StagedFileView[] | null> {
  const pending = open.session.appendMeasurements(schema);
  open.fakes.pickAdditional.last().resolve(picked);
  await settle();
  open.fakes.processAdditional.last().resolve(worksheet(extracted));
  await settle();
  open.fakes.builderMeasurements.last().resolve({ text: measurements });
  return pending;
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('reading the exam’s files', () => {
  const files = (count: number, bytes = 1000, prefix = 'f') =>
    Array.from({ length: count }, (_, i) => stagedPdf(`${prefix}${i}`, bytes));

  it.each<[string, StagedFileView[], StagedFileView[]]>([
    ['five files in all', files(4), files(1, 1000, 'new')],
    ['exactly 12 MiB in all', [stagedPdf('big', MAX_ATTACHMENT_BYTES - 1000)], [stagedPdf('new', 1000)]],
  ])('accepts %s', async (_name, existing, picked) => {
    const open = await bootstrapped(openSession(seedWith(existing)));
    const result = await read(open, picked, { crl: 41.5 });
    expect(ids(result ?? [])).toEqual(ids([...existing, ...picked]));
    expect(open.fakes.processAdditional.last().args[0]).toEqual(ids([...existing, ...picked]));
    expect(ids(open.latest().attachments)).toEqual(ids([...existing, ...picked]));
    expect(open.fakes.discarded).toEqual([]);
  });

  it.each<[string, StagedFileView[], StagedFileView[]]>([
    ['a sixth file', files(3), files(3, 1000, 'new')],
    ['one byte over 12 MiB', [stagedPdf('big', MAX_ATTACHMENT_BYTES - 1000)], [stagedPdf('new', 1001)]],
  ])('refuses %s and discards only the files just picked', async (_name, existing, picked) => {
    const open = await bootstrapped(openSession(seedWith(existing)));
    const pending = open.session.appendMeasurements(schema);
    expect(open.latest().readingAdditional).toBe(true);
    expect(open.fakes.pickAdditional.last().args).toEqual([ids(existing)]);
    open.fakes.pickAdditional.last().resolve(picked);
    const failure = await pending.catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AttachmentLimitError);
    // Not a command error: the editor's dialog shows the common failure text.
    expect(commandErrorMessage(failure)).toBe(GENERIC_FAILURE_MESSAGE);
    expect(open.fakes.processAdditional.calls).toHaveLength(0);
    await settle();
    expect(open.fakes.discarded).toEqual(ids(picked));
    expect(open.latest()).toMatchObject({ readingAdditional: false });
    expect(ids(open.latest().attachments)).toEqual(ids(existing));
  });

  it('gives nothing when nothing was picked', async () => {
    const open = await bootstrapped(openSession(seedWith()));
    const pending = open.session.appendMeasurements(schema);
    open.fakes.pickAdditional.last().resolve([]);
    await expect(pending).resolves.toBeNull();
    expect(open.latest().readingAdditional).toBe(false);
  });

  it('merges a reading, puts the measurements above the text and recalculates at once', async () => {
    const open = await bootstrapped(openSession(seedWith([], '{"training_version":1}')));
    open.session.editConclusion('Texto do médico.');
    const recalculations = open.fakes.recalculate.calls.length;
    const result = await read(
      open,
      [stagedPdf('f1')],
      { crl: 41.5, patient_name_extracted: 'ANA' },
      'CCN: 41,5 mm',
    );
    expect(ids(result ?? [])).toEqual(['f1']);
    expect(open.fakes.builderMeasurements.last().args).toEqual([
      'obstetrico1_tri',
      { crl: 41.5, patient_name_extracted: 'ANA' },
      '{"training_version":1}',
    ]);
    const snapshot = open.latest();
    expect(snapshot).toMatchObject({
      conclusionOverride: 'CCN: 41,5 mm\n\nTexto do médico.',
      context: { document_body: 'CCN: 41,5 mm\n\nTexto do médico.', patient_name: 'ANA' },
      extracted: { crl: 41.5, patient_name_extracted: 'ANA' },
      extractionProof: 'proof',
      readingAdditional: false,
      lifecycle: { calculation: 'pending' },
    });
    expect(snapshot.undoHistory.map((entry) => entry.body)).toEqual(['', 'Texto do médico.']);
    await vi.advanceTimersByTimeAsync(0);
    expect(open.fakes.recalculate.calls).toHaveLength(recalculations + 1);
  });

  it('asks for measurements only of what a further reading changed, and keeps values the physician removed away', async () => {
    const open = await bootstrapped(openSession(seedWith()));
    open.session.editClinical('ga_weeks_extracted', 12);
    open.session.editClinical('dating_source', 'previous_ultrasound');
    await read(open, [stagedPdf('f1')], { crl: 41.5 });
    await read(open, [stagedPdf('f2')], {
      crl: 41.5,
      bcf: 150,
      ga_weeks_extracted: 11,
      ga_days_extracted: 5,
    });
    expect(open.fakes.builderMeasurements.last().args[1]).toEqual({
      bcf: 150,
      ga_weeks_extracted: 11,
      ga_days_extracted: 5,
    });
    expect(open.latest().extracted).toMatchObject({
      crl: 41.5,
      bcf: 150,
      dating_source: 'previous_ultrasound',
    });
    expect(open.latest().extracted).not.toHaveProperty('ga_weeks_extracted');
  });

  it('undoes and redoes a reading with its values, files and proof, and discards files a new edit strands', async () => {
    const open = await bootstrapped(openSession(seedWith()));
    open.session.editConclusion('Texto.');
    await read(open, [stagedPdf('f1')], { crl: 41.5 }, 'CCN: 41,5 mm');
    await vi.advanceTimersByTimeAsync(0);

    const recalculations = open.fakes.recalculate.calls.length;
    open.session.undoConclusion();
    expect(open.latest()).toMatchObject({
      conclusionOverride: 'Texto.',
      context: { document_body: 'Texto.' },
      attachments: [],
      extractionProof: null,
      extractedOriginal: {},
      issues: [],
      lifecycle: { calculation: 'pending' },
    });
    expect(open.latest().extracted).not.toHaveProperty('crl');
    await vi.advanceTimersByTimeAsync(0);
    expect(open.fakes.recalculate.calls).toHaveLength(recalculations + 1);

    open.session.redoConclusion();
    expect(open.latest()).toMatchObject({
      conclusionOverride: 'CCN: 41,5 mm\n\nTexto.',
      extracted: { crl: 41.5 },
      extractionProof: 'proof',
    });
    expect(ids(open.latest().attachments)).toEqual(['f1']);

    open.session.undoConclusion();
    expect(open.fakes.discarded).toEqual([]);
    open.session.editConclusion('Outro texto.');
    await settle();
    expect(open.latest().redoHistory).toEqual([]);
    expect(open.fakes.discarded).toEqual(['f1']);
  });

  it('does not undo while dictating, validating or reading', async () => {
    const open = await bootstrapped(openSession(seedWith()));
    open.session.editConclusion('Um.');
    open.session.isDictatingConclusion = true;
    open.session.undoConclusion();
    expect(open.latest().conclusionOverride).toBe('Um.');
    open.session.isDictatingConclusion = false;
    const pending = open.session.appendMeasurements(schema);
    open.session.undoConclusion();
    expect(open.latest().conclusionOverride).toBe('Um.');
    open.fakes.pickAdditional.last().resolve([]);
    await pending;
    open.session.undoConclusion();
    expect(open.latest().conclusionOverride).toBeNull();
  });

  it('fails a reading without proof, discarding its files and keeping the review as it was', async () => {
    const open = await bootstrapped(openSession(seedWith([stagedPdf('f0')])));
    const before = open.latest();
    const pending = open.session.appendMeasurements(schema);
    open.fakes.pickAdditional.last().resolve([stagedPdf('f1')]);
    await settle();
    open.fakes.processAdditional.last().resolve(worksheet({ crl: 41.5 }, '   '));
    await expect(pending).rejects.toThrow();
    await settle();
    expect(open.fakes.discarded).toEqual(['f1']);
    expect(open.latest()).toMatchObject({
      extracted: before.extracted,
      attachments: before.attachments,
      readingAdditional: false,
    });
  });

  it('discards the files of a reading that returns after the review closed, and publishes nothing', async () => {
    const open = await bootstrapped(openSession(seedWith()));
    const pending = open.session.appendMeasurements(schema);
    open.fakes.pickAdditional.last().resolve([stagedPdf('f1'), stagedPdf('f2')]);
    await settle();
    open.session.dispose();
    const count = open.published.length;
    open.fakes.processAdditional.last().resolve(worksheet({ crl: 41.5 }));
    await expect(pending).resolves.toBeNull();
    await settle();
    expect(open.fakes.discarded).toEqual(['f1', 'f2']);
    expect(open.fakes.builderMeasurements.calls).toHaveLength(0);
    expect(open.published).toHaveLength(count);
  });

  it('on disposal discards the files only the histories hold, never the current ones', async () => {
    const open = await bootstrapped(openSession(seedWith()));
    await read(open, [stagedPdf('f1')], { crl: 41.5 });
    await read(open, [stagedPdf('f2')], { crl: 42 });
    open.session.undoConclusion();
    // Now f1 is current, f2 only in the redo entry.
    expect(ids(open.latest().attachments)).toEqual(['f1']);
    open.session.dispose();
    await settle();
    expect(open.fakes.discarded).toEqual(['f2']);
  });
});

describe('the undo history of the text', () => {
  /** Types `text` after the current conclusion one character at a time, `gap` milliseconds apart. */
  async function typeSlowly(open: OpenSession, text: string, gap = 100): Promise<void> {
    for (const char of text) {
      await vi.advanceTimersByTimeAsync(gap);
      open.session.editConclusion((open.session.snapshot.conclusionOverride ?? '') + char);
    }
  }
  const bodies = (open: OpenSession) => open.latest().undoHistory.map((entry) => entry.body);

  it('records one entry per burst of typing: a pause, a line break or a change that is not a keystroke starts the next', async () => {
    const open = await bootstrapped(openSession(seedWith()));
    await typeSlowly(open, 'Fígado');
    await typeSlowly(open, ' normal', 1500);
    expect(bodies(open)).toEqual([
      '',
      'Fígado',
      'Fígado ',
      'Fígado n',
      'Fígado no',
      'Fígado nor',
      'Fígado norm',
      'Fígado norma',
    ]);

    const fresh = await bootstrapped(openSession(seedWith()));
    await typeSlowly(fresh, 'Fígado.');
    await typeSlowly(fresh, '\nBaço.');
    fresh.session.editConclusion('Fígado.\nBaço. Rins de forma e tamanho normais.');
    await typeSlowly(fresh, '!');
    expect(bodies(fresh)).toEqual([
      '',
      'Fígado.',
      'Fígado.\nBaço.',
      'Fígado.\nBaço. Rins de forma e tamanho normais.',
    ]);

    fresh.session.undoConclusion();
    expect(fresh.latest().conclusionOverride).toBe('Fígado.\nBaço. Rins de forma e tamanho normais.');
    fresh.session.undoConclusion();
    fresh.session.undoConclusion();
    expect(fresh.latest().conclusionOverride).toBe('Fígado.');
    // Typing after an undo starts a burst of its own and drops what could be redone.
    await typeSlowly(fresh, 'x');
    expect(fresh.latest().redoHistory).toEqual([]);
    expect(bodies(fresh)).toEqual(['', 'Fígado.']);
  });

  it('keeps the newest bursts within its bound and the reading’s entry, whose undo stays exact', async () => {
    const open = await bootstrapped(openSession(seedWith()));
    open.session.editConclusion('Texto.');
    await read(open, [stagedPdf('f1')], { crl: 41.5 }, 'CCN: 41,5 mm');
    for (let burst = 0; burst < 150; burst += 1) await typeSlowly(open, ` ${burst}`, 1500);
    const history = open.latest().undoHistory;
    expect(history).toHaveLength(100);
    expect(history.filter((entry) => entry.scan !== undefined)).toHaveLength(1);
    for (let step = 0; step < 100; step += 1) open.session.undoConclusion();
    expect(open.latest()).toMatchObject({
      conclusionOverride: 'Texto.',
      attachments: [],
      extractionProof: null,
    });
    expect(open.latest().extracted).not.toHaveProperty('crl');
    expect(open.fakes.discarded).toEqual([]);
  });
});
