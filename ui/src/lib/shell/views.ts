import type { ViewLoader } from './LazyView.svelte';

// Each of these views is a module of its own, fetched the first time it is shown.
export const loadNewReportView: ViewLoader = () => import('../views/new-report/NewReportView.svelte');
export const loadReviewView: ViewLoader = () => import('$lib/review/screen/ReviewView.svelte');
export const loadHistoryView: ViewLoader = () => import('$lib/views/history/HistoryView.svelte');
export const loadPatientsView: ViewLoader = () => import('$lib/views/patients/PatientsView.svelte');
export const loadClinicView: ViewLoader = () => import('$lib/views/clinic/ClinicView.svelte');
export const loadSettingsView: ViewLoader = () => import('$lib/views/settings/SettingsView.svelte');
