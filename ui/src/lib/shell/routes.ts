export const ROUTES = ['home', 'newReport', 'reports', 'patients', 'settings', 'clinic', 'training'] as const;
export type Route = (typeof ROUTES)[number];

export const ROUTE_LABELS: Readonly<Record<Route, string>> = {
  home: 'Início',
  newReport: 'Novo laudo',
  reports: 'Histórico',
  patients: 'Pacientes',
  settings: 'Perfil',
  clinic: 'Clínicas',
  training: 'Treinamento',
};

/** The routes listed under "Configurações". */
export const SETTINGS_ROUTES: readonly Route[] = ['settings', 'clinic', 'training'];

export function isSettingsRoute(route: Route): boolean {
  return SETTINGS_ROUTES.includes(route);
}
