import { readFileSync } from 'node:fs';
import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import LoginScreen from '$lib/entry/login/LoginScreen.svelte';
import { PLACEHOLDER_PATIENT } from '$lib/review/model/constants';
import { deepFreeze } from '$lib/review/model/seed';
import type { ReviewSeed } from '$lib/review/model/types';
import ReviewView from '$lib/review/screen/ReviewView.svelte';
import AppShell from '$lib/shell/AppShell.svelte';
import { compiledSchema } from './test/compiledSchema';
import { settle } from './test/deferred';
import { profileWith } from './test/hostHarness';
import { sampleChallenge } from './test/profiles';
import { newDocumentSeed, rectificationOf } from './test/reviewSeeds';
import { answerCalculation, fakeServices, issue, validation } from './test/sessionHarness';
import { shellForEachTest, startFlow } from './test/shellPerTest';
import { reviewContext } from './test/reviewContext';

// The element identifiers other parts of the page rely on (to move the focus, to name a
// field's messages, to find a screen's form), each looked for on the screen that shows it.
// A component that makes ids of its own must not take one of these away.

const shell = shellForEachTest();
const schema = compiledSchema();

afterEach(() => {
  vi.useRealTimers();
});

const byText = (name: string | RegExp) => screen.getByRole('button', { name });

/** The signed-in shell on its home, then at each item of the sidebar chosen in turn. */
async function inTheShell(...items: string[]): Promise<void> {
  const flow = await startFlow();
  flow.acceptConsent();
  render(AppShell, {
    flow,
    get profile() {
      return flow.profile!;
    },
  });
  const sidebar = within(screen.getByRole('complementary', { name: 'Menu do Quillora' }));
  for (const item of items) {
    await fireEvent.click(sidebar.getByRole(item === 'Clínicas' ? 'link' : 'button', { name: item }));
    await settle();
  }
}

/** A review on the screen with fake services, its first results in. */
async function review(seed: ReviewSeed) {
  vi.useFakeTimers();
  const { fakes, services } = fakeServices();
  render(ReviewView, {
    props: {
      seed,
      schema,
      profile: profileWith(),
      nextEmissionID: () => 'emission-1',
    },
    context: reviewContext(services),
  });
  await vi.advanceTimersByTimeAsync(500);
  await answerCalculation(fakes);
  return fakes;
}

/** A new written report, past its clinic and "Avançar": the patient step. */
async function writtenReportsPatientStep(): Promise<void> {
  const seed = newDocumentSeed('abdome_superior', PLACEHOLDER_PATIENT);
  await review(deepFreeze({ ...seed, context: { ...seed.context, document_body: 'Fígado normal.' } }));
  await fireEvent.click(byText('Clínica Aurora'));
  await fireEvent.click(byText('Avançar'));
}

/** An obstetric rectification on the form, its indication "other", refused on two fields and warned on one. */
async function formReview(): Promise<Awaited<ReturnType<typeof review>>> {
  const fakes = await review(
    rectificationOf('obstetrico2_tri', {
      context: {
        report_kind: 'obstetrico2_tri',
        technical: { indication: 'other', indication_other: 'Controle.', route: ['transabdominal'] },
      },
      extracted: { ga_weeks_extracted: 28, ga_days_extracted: 2, bpd: 71.5 },
      conclusionOverride: 'Feto único, vivo.',
    }),
  );
  await fireEvent.change(screen.getByLabelText('Classificação da retificação'), {
    target: { value: 'adendo' },
  });
  await fireEvent.click(byText('Conferir laudo'));
  await settle();
  fakes.validate
    .last()
    .resolve(
      validation(false, [
        issue('bpd', 'Confira o DBP.'),
        issue('conclusion_override', 'Escreva a conclusão.'),
        { ...issue('bpd', 'O DBP parece baixo para a idade.'), severity: 'warning' },
      ]),
    );
  await settle();
  await fireEvent.click(byText('Mostrar nome completo da idade gestacional'));
  return fakes;
}

const SCREENS: [string, () => Promise<void>, string[]][] = [
  [
    'the entry page',
    async () => {
      document.body.innerHTML = readFileSync('index.html', 'utf8').replace(
        /^[\s\S]*<body>|<\/body>[\s\S]*$/g,
        '',
      );
    },
    ['app'],
  ],
  [
    'the sign-in screen',
    async () => void render(LoginScreen, { onauthenticated: () => {} }),
    ['login-phone'],
  ],
  [
    'the sign-in screen’s code view',
    async () => {
      shell.answer('request_whatsapp_code', () => sampleChallenge());
      render(LoginScreen, { onauthenticated: () => {} });
      await fireEvent.input(screen.getByLabelText('Celular com DDD'), { target: { value: '41999999999' } });
      await fireEvent.click(byText('Receber código por WhatsApp'));
      await settle();
    },
    ['login-code'],
  ],
  ['the application shell', () => inTheShell(), ['screen-title', 'main-content', 'screen-actions']],
  ['the settings', () => inTheShell('Configurações'), ['settings-navigation', 'physician-profile-form']],
  ['the clinics', () => inTheShell('Configurações', 'Clínicas'), ['clinic-profile-form']],
  ['the patients', () => inTheShell('Pacientes'), ['patient-search']],
  ['the new report', () => inTheShell('Novo laudo'), ['report-kind-title']],
  [
    'a written report’s patient step',
    writtenReportsPatientStep,
    ['review-content', 'patient-name-extracted', 'patient-birthdate-iso-extracted', 'patient-cpf-extracted'],
  ],
  [
    'a form review',
    async () => void (await formReview()),
    [
      'review-content',
      'rectification-kind',
      'technical-indication',
      'technical-indication-other',
      'technical-route',
      'technical-transducer',
      'technical-equipment',
      'group-biometry',
      'bpd',
      'bpd-errors',
      'bpd-description',
      'gestational-age-tooltip',
      'technical-conclusion',
      'conclusion-errors',
    ],
  ],
  [
    'the pathology dialog',
    async () => {
      await formReview();
      await fireEvent.click(byText('Patologias'));
    },
    ['pathology-search'],
  ],
  [
    'the add-information dialog',
    async () => {
      await formReview();
      await fireEvent.click(byText('Informação'));
    },
    ['add-information-search'],
  ],
  [
    'the references dialog',
    async () => {
      await formReview();
      await fireEvent.click(byText('Referências'));
    },
    ['reference-biometry'],
  ],
  [
    'the final review',
    async () => {
      const fakes = await review(
        rectificationOf('abdome_superior', {
          context: { report_kind: 'abdome_superior' },
          extracted: { hepatometria_d_mm: 140 },
          conclusionOverride: 'Fígado normal.',
        }),
      );
      await fireEvent.change(screen.getByLabelText('Classificação da retificação'), {
        target: { value: 'adendo' },
      });
      await fireEvent.click(byText('Conferir laudo'));
      await settle();
      fakes.validate.last().resolve(validation(true));
      await settle();
    },
    ['final-review-title'],
  ],
];

describe('the element identifiers the page relies on', () => {
  it.each(SCREENS)('are all on %s', async (_screen, open, ids) => {
    await open();
    await vi.waitFor(() => expect(ids.filter((id) => document.getElementById(id) === null)).toEqual([]), {
      timeout: 10_000,
    });
  });
});
