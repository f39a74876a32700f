import { describe, expect, it } from 'vitest';
import {
  initialLifecycle,
  reduceReviewLifecycle,
  type LifecycleAction,
  type LifecycleEffect,
  type ReviewLifecycle,
} from './lifecycle';

type Step = [action: LifecycleAction, state: Partial<ReviewLifecycle>, effects: LifecycleEffect[]];

const schedule = (revision: number): LifecycleEffect => ({ type: 'scheduleRecalculation', revision });
const generate = (emissionID: string): LifecycleEffect => ({ type: 'generateReport', emissionID });
const ID_A = '7c9e6679-7425-40de-944b-e07fc1f90ae7';
const ID_B = '1b4e28ba-2fa1-41d2-883f-0016d3cca427';
const ID_C = '6fa459ea-ee8a-4ca4-894e-db77e160355e';

/**
 * Runs the steps in order from the start state. Each input is frozen, so a
 * reducer that changed its input would throw; each row states the fields
 * that must hold afterwards and the exact effects.
 */
function play(start: ReviewLifecycle, steps: Step[]): void {
  let state = start;
  steps.forEach(([action, expected, effects], index) => {
    const step = reduceReviewLifecycle(Object.freeze({ ...state }), action);
    expect({ row: index, ...step.state }).toEqual({ row: index, ...state, ...expected });
    expect({ row: index, effects: step.effects }).toEqual({ row: index, effects });
    state = step.state;
  });
}

describe('reduceReviewLifecycle', () => {
  it('starts current without gestational context, incomplete with it', () => {
    expect(initialLifecycle(false)).toEqual({
      inputRevision: 0,
      reviewRevision: 0,
      appliedFmfRevision: 0,
      validatedReviewRevision: null,
      emissionID: null,
      emissionOutcome: 'open',
      calculation: 'current',
    });
    expect(initialLifecycle(true)).toMatchObject({ appliedFmfRevision: null, calculation: 'incomplete' });
  });

  it('applies only the answer for the newest input revision, in whatever order answers come', () => {
    play(initialLifecycle(true), [
      [
        { type: 'editClinical' },
        { inputRevision: 1, reviewRevision: 1, calculation: 'pending' },
        [schedule(1)],
      ],
      [{ type: 'editClinical' }, { inputRevision: 2, reviewRevision: 2 }, [schedule(2)]],
      // The answer for revision 2 comes first; the late one for 1 changes nothing.
      [
        { type: 'recalculationSucceeded', revision: 2 },
        { appliedFmfRevision: 2, calculation: 'current' },
        [],
      ],
      [{ type: 'recalculationSucceeded', revision: 1 }, {}, []],
      [{ type: 'recalculationFailed', revision: 1 }, {}, []],
      [{ type: 'editTechnical' }, { reviewRevision: 3 }, []],
      [{ type: 'editConclusion' }, { reviewRevision: 4 }, []],
      [
        { type: 'editClinical' },
        { inputRevision: 3, reviewRevision: 5, calculation: 'pending' },
        [schedule(3)],
      ],
      [
        { type: 'recalculationIncomplete', revision: 3 },
        { appliedFmfRevision: null, calculation: 'incomplete' },
        [],
      ],
      // Retrying is for failures only.
      [{ type: 'retryRecalculation' }, {}, []],
      [
        { type: 'editClinical' },
        { inputRevision: 4, reviewRevision: 6, calculation: 'pending' },
        [schedule(4)],
      ],
      [{ type: 'recalculationFailed', revision: 4 }, { calculation: 'failed' }, []],
      [{ type: 'retryRecalculation' }, { calculation: 'pending' }, [schedule(4)]],
      [
        { type: 'recalculationSucceeded', revision: 4 },
        { appliedFmfRevision: 4, calculation: 'current' },
        [],
      ],
    ]);
  });

  it('keeps one emission id per validated revision across failures and rejections', () => {
    play(initialLifecycle(false), [
      [{ type: 'validationSucceeded', revision: 0 }, { validatedReviewRevision: 0 }, []],
      [{ type: 'emissionRequested', nextID: ID_A }, { emissionID: ID_A }, [generate(ID_A)]],
      // A refusal that leaves the validation standing (no credit) keeps everything: the retry offers a new id and sends the first.
      [{ type: 'emissionSettled', settled: 'failed' }, {}, []],
      [{ type: 'emissionRequested', nextID: ID_B }, {}, [generate(ID_A)]],
      // A rejection voids the validation but keeps the id for the next one without edits.
      [{ type: 'emissionSettled', settled: 'rejected' }, { validatedReviewRevision: null }, []],
      [{ type: 'emissionRequested', nextID: ID_B }, {}, []],
      [{ type: 'validationSucceeded', revision: 0 }, { validatedReviewRevision: 0 }, []],
      [{ type: 'emissionRequested', nextID: ID_C }, {}, [generate(ID_A)]],
      // A conflict discards the id: the next emission makes a new one.
      [
        { type: 'emissionSettled', settled: 'conflict' },
        { validatedReviewRevision: null, emissionID: null },
        [],
      ],
      [{ type: 'validationSucceeded', revision: 0 }, { validatedReviewRevision: 0 }, []],
      [{ type: 'emissionRequested', nextID: ID_B }, { emissionID: ID_B }, [generate(ID_B)]],
      // Any edit discards it too.
      [{ type: 'editTechnical' }, { reviewRevision: 1, validatedReviewRevision: null, emissionID: null }, []],
      [{ type: 'validationSucceeded', revision: 1 }, { validatedReviewRevision: 1 }, []],
      [{ type: 'emissionRequested', nextID: ID_C }, { emissionID: ID_C }, [generate(ID_C)]],
    ]);
  });

  it('pins the id of an emission of unknown outcome across every edit, and issues nothing more once a conflict proves it issued', () => {
    play(initialLifecycle(false), [
      // Nothing to pin before an emission was requested.
      [{ type: 'emissionSettled', settled: 'unconfirmed' }, {}, []],
      [{ type: 'validationSucceeded', revision: 0 }, { validatedReviewRevision: 0 }, []],
      [{ type: 'emissionRequested', nextID: ID_A }, { emissionID: ID_A }, [generate(ID_A)]],
      [{ type: 'emissionSettled', settled: 'unconfirmed' }, { emissionOutcome: 'unknown' }, []],
      [{ type: 'editTechnical' }, { reviewRevision: 1, validatedReviewRevision: null }, []],
      [{ type: 'editConclusion' }, { reviewRevision: 2 }, []],
      [
        { type: 'editClinical' },
        { inputRevision: 1, reviewRevision: 3, calculation: 'pending' },
        [schedule(1)],
      ],
      [{ type: 'recalculationFailed', revision: 1 }, { appliedFmfRevision: null, calculation: 'failed' }, []],
      [{ type: 'retryRecalculation' }, { calculation: 'pending' }, [schedule(1)]],
      [
        { type: 'recalculationSucceeded', revision: 1 },
        { appliedFmfRevision: 1, calculation: 'current' },
        [],
      ],
      [{ type: 'validationSucceeded', revision: 3 }, { validatedReviewRevision: 3 }, []],
      // The edited review goes out under the first id.
      [{ type: 'emissionRequested', nextID: ID_B }, {}, [generate(ID_A)]],
      [{ type: 'emissionSettled', settled: 'failed' }, {}, []],
      [{ type: 'emissionSettled', settled: 'rejected' }, { validatedReviewRevision: null }, []],
      [{ type: 'validationSucceeded', revision: 3 }, { validatedReviewRevision: 3 }, []],
      // The service refused other data under it: the first attempt issued the report.
      [
        { type: 'emissionSettled', settled: 'conflict' },
        { validatedReviewRevision: null, emissionOutcome: 'issued' },
        [],
      ],
      [{ type: 'validationSucceeded', revision: 3 }, { validatedReviewRevision: 3 }, []],
      // Nothing goes out, under that id or a new one, until the physician renews the emission.
      [{ type: 'emissionRequested', nextID: ID_C }, {}, []],
      [{ type: 'emissionSettled', settled: 'unconfirmed' }, {}, []],
      [{ type: 'editTechnical' }, { reviewRevision: 4, validatedReviewRevision: null }, []],
      [{ type: 'validationSucceeded', revision: 4 }, { validatedReviewRevision: 4 }, []],
      [{ type: 'emissionRenewed' }, { emissionID: null, emissionOutcome: 'open' }, []],
      [{ type: 'emissionRenewed' }, {}, []],
      [{ type: 'emissionRequested', nextID: ID_C }, { emissionID: ID_C }, [generate(ID_C)]],
      [{ type: 'editTechnical' }, { reviewRevision: 5, validatedReviewRevision: null, emissionID: null }, []],
    ]);
  });

  it('voids validation and emission id on a retried recalculation', () => {
    const failedAfterValidation: ReviewLifecycle = {
      inputRevision: 2,
      reviewRevision: 3,
      appliedFmfRevision: null,
      validatedReviewRevision: 3,
      emissionID: ID_A,
      emissionOutcome: 'open',
      calculation: 'failed',
    };
    play(failedAfterValidation, [
      [
        { type: 'retryRecalculation' },
        { validatedReviewRevision: null, emissionID: null, calculation: 'pending' },
        [schedule(2)],
      ],
    ]);
  });

  const validated: ReviewLifecycle = {
    inputRevision: 1,
    reviewRevision: 2,
    appliedFmfRevision: 1,
    validatedReviewRevision: 2,
    emissionID: null,
    emissionOutcome: 'open',
    calculation: 'current',
  };

  it.each<[string, Partial<ReviewLifecycle>, LifecycleAction]>([
    [
      'while the calculation is pending',
      { calculation: 'pending' },
      { type: 'emissionRequested', nextID: ID_A },
    ],
    ['for results of an older input', { appliedFmfRevision: 0 }, { type: 'emissionRequested', nextID: ID_A }],
    [
      'after an edit since the validation',
      { reviewRevision: 3 },
      { type: 'emissionRequested', nextID: ID_A },
    ],
    ['without a validation', { validatedReviewRevision: null }, { type: 'emissionRequested', nextID: ID_A }],
    ['without an offered id', {}, { type: 'emissionRequested', nextID: null }],
    ['with an empty offered id', {}, { type: 'emissionRequested', nextID: '' }],
    [
      'a validation of an older revision',
      { validatedReviewRevision: null },
      { type: 'validationSucceeded', revision: 1 },
    ],
    [
      'a validation while results are not current',
      { validatedReviewRevision: null, calculation: 'incomplete' },
      { type: 'validationSucceeded', revision: 2 },
    ],
  ])('refuses %s', (_name, change, action) => {
    const state = Object.freeze({ ...validated, ...change });
    const step = reduceReviewLifecycle(state, action);
    expect(step.state).toEqual(state);
    expect(step.effects).toEqual([]);
  });
});
