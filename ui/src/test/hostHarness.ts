import { vi } from 'vitest';
import type { MeProfile } from '$lib/host/records/profile';
import type { ReportRevision } from '$lib/host/records/reports';
import { Lifetime } from '$lib/lifetime';
import type { ReportSchemaDocument } from '$lib/schema/document';
import { ReviewHost, type ReviewHostServices, type ShellRoute } from '../lib/shell/review/reviewHost.svelte';
import { compiledSchema, MARIA } from './compiledSchema';

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(failure: unknown): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export function profileWith(preferences: Record<string, string> = {}, balance = 1000): MeProfile {
  const clinic = {
    id: '0b7f4a52-8c1d-4e2f-9a3b-5c6d7e8f9a0b',
    label: '',
    is_active: true,
    name: 'Clínica Aurora',
    address: 'Rua A, 1',
    phone: '1130000000',
    whatsapp: null,
    email: null,
    website: null,
    cnpj: null,
    has_logo: false,
    report_retention_years: 20,
  };
  return {
    user: {
      id: MARIA.id,
      full_name: 'Ana Souza',
      crm: '123',
      crm_uf: 'SP',
      rqe: null,
      specialty: null,
      role: 'physician',
    },
    clinic,
    clinics: [clinic],
    account: {
      plan_code: 'basic',
      plan_name: 'Básico',
      monthly_cents: 0,
      balance_cents: balance,
      next_report_cents: 500,
      reports_this_month: 0,
      spent_this_month_cents: 0,
      reports_affordable: 2,
      tiers: [],
    },
    needs_onboarding: false,
    signature_configured: true,
    equipment: [],
    reference_preferences: preferences,
  };
}

export function revisionOf(reportId: string, reportKind = 'obstetrico1_tri'): ReportRevision {
  return {
    report_id: reportId,
    report_kind: reportKind,
    patient: MARIA,
    context: { report_kind: reportKind, patient_id: MARIA.id, exam_date_iso: '2026-01-05' },
    extracted: { crl: 45.2 },
    conclusion_override: 'Gestação tópica.',
    clinic: null,
  };
}

/** A review host over a stand-in for the shell, whose host calls the test answers. */
export function hostHarness() {
  const state = {
    schema: compiledSchema() as ReportSchemaDocument | null,
    profile: profileWith({ crl: 'robinson1975' }) as MeProfile | null,
    route: 'home' as ShellRoute,
    /** Replaced by a test (`newSession`) to stand for a sign-out or a new sign-in. */
    session: new Lifetime(),
  };
  const revisions: Array<{ id: string; reply: Deferred<ReportRevision> }> = [];
  const preferenceSaves: Array<{
    preferences: Record<string, string>;
    reply: Deferred<Record<string, string>>;
  }> = [];
  const profileLoads: Deferred<MeProfile>[] = [];
  const discarded: string[] = [];
  const shell = {
    schema: () => state.schema,
    profile: () => state.profile,
    setProfile: (profile: MeProfile) => {
      state.profile = profile;
    },
    navigate: async (route: ShellRoute, before?: () => Promise<unknown>) => {
      const session = state.session;
      if (before !== undefined) await before();
      if (session.alive) state.route = route;
    },
    applyHeldBackSchema: vi.fn(),
    loadWorkspace: vi.fn(),
    session: () => state.session,
  };
  const services: ReviewHostServices = {
    discardWorksheetFile: async (id) => {
      discarded.push(id);
    },
    getReportRevision: (id) => {
      const reply = deferred<ReportRevision>();
      revisions.push({ id, reply });
      return reply.promise;
    },
    getMe: () => {
      const reply = deferred<MeProfile>();
      profileLoads.push(reply);
      return reply.promise;
    },
    updateReferencePreferences: (preferences) => {
      const reply = deferred<Record<string, string>>();
      preferenceSaves.push({ preferences, reply });
      return reply.promise;
    },
  };
  const host = new ReviewHost(shell, services, () => '2026-03-10');
  const newSession = () => {
    state.session.end();
    state.session = new Lifetime();
  };
  return { host, state, shell, revisions, preferenceSaves, profileLoads, discarded, newSession };
}

export async function settle(): Promise<void> {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
}
