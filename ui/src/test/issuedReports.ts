// An entry of the history of issued reports and the copy its opening hands out.
import type { IssuedReport, ReportHistoryEntry } from '$lib/host/records/reports';

export function historyEntry(overrides: Partial<ReportHistoryEntry> & { id: string }): ReportHistoryEntry {
  return {
    report_kind: 'tireoide',
    ga_display: null,
    charged_cents: 1500,
    month_sequence: 1,
    created_at: '2026-03-10T01:30:00Z',
    supersedes: null,
    rectification: null,
    ruleset_version: '2026.1',
    ...overrides,
  };
}

export function copyOf(id: string): IssuedReport {
  const handle = `${id.slice(0, 8)}-0000-4000-8000-000000000001`;
  return {
    handle,
    url: `quillora-pdf://localhost/${handle}`,
    reportId: id,
    fileName: `laudo-${id}.pdf`,
    chargedCents: null,
    balanceCents: null,
  };
}
