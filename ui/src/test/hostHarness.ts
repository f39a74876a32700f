import { vi } from 'vitest';
import type { MeProfile } from '$lib/host/records/profile';
import type { ReportRevision } from '$lib/host/records/reports';
import { Lifetime } from '$lib/lifetime';
import type { ReportSchemaDocument } from '$lib/schema/document';
import { ReviewKeeper, type ReviewKeeperServices } from '../lib/shell/review/reviewKeeper.svelte';
import type { Route } from '../lib/shell/routes';
import { compiledSchema, MARIA } from './compiledSchema';
import { deferred, type Deferred } from './deferred';
import { clinicRecord, sampleProfile } from './profiles';
import { recordsWith } from './records';

export function profileWith(preferences: Record<string, string> = {}, balance = 1000): MeProfile {
  const clinic = clinicRecord();
  const account = {
    plan_code: 'basic',
    plan_name: 'Básico',
    monthly_cents: 0,
    balance_cents: balance,
    next_report_cents: 500,
    reports_this_month: 0,
    spent_this_month_cents: 0,
    reports_affordable: 2,
  };
  const sample = sampleProfile({ full_name: 'Ana Souza', crm: '123', specialty: null }, { account });
  return { ...sample, clinic, clinics: [clinic], reference_preferences: preferences };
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
  const session = new Lifetime();
  const state = {
    schema: compiledSchema() as ReportSchemaDocument | null,
    route: 'home' as Route,
    /** Replaced by a test (`newSession`) to stand for a sign-out or a new sign-in, with the records. */
    session,
    records: recordsWith(profileWith({ crl: 'robinson1975' }), session),
    get profile(): MeProfile | null {
      return this.records.profile;
    },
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
    records: () => state.records,
    navigate: async (route: Route, before?: () => Promise<unknown>) => {
      const session = state.session;
      if (before !== undefined) await before();
      if (session.alive) state.route = route;
    },
    applyHeldBackSchema: vi.fn(),
    loadWorkspace: vi.fn(),
    session: () => state.session,
  };
  const services: ReviewKeeperServices = {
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
  const host = new ReviewKeeper(shell, services, () => '2026-03-10');
  const newSession = () => {
    state.session.end();
    state.session = new Lifetime();
    state.records = recordsWith(null, state.session);
  };
  return { host, state, shell, revisions, preferenceSaves, profileLoads, discarded, newSession };
}
