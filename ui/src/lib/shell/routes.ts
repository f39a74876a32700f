import FilePlus2 from '@lucide/svelte/icons/file-plus-2';
import History from '@lucide/svelte/icons/history';
import House from '@lucide/svelte/icons/house';
import Users from '@lucide/svelte/icons/users';
import HomeRoute from '$lib/screens/home/HomeRoute.svelte';
import TrainingRoute from '$lib/screens/training/TrainingRoute.svelte';
import type { AnyComponent, ViewLoader } from './LazyView.svelte';

/** One screen the shell routes to. */
export type RouteEntry = RouteHeading & RouteScreen;

interface RouteHeading {
  /** The screen's title and its item in the sidebar. */
  readonly label: string;
  /** The sidebar lists it in its main list (with its icon) or under "Configurações". */
  readonly group: 'main' | 'settings';
  readonly icon?: AnyComponent;
}

/**
 * The screen's route component (its folder's `<Name>Route.svelte`, which takes what the screen
 * needs from the shell's context): in the main module, or a module of its own, fetched the
 * first time the screen is shown, with the line shown until it is in.
 */
type RouteScreen =
  | { readonly screen: AnyComponent; readonly view?: never }
  | { readonly view: { readonly load: ViewLoader; readonly loadingText: string }; readonly screen?: never };

/**
 * Every routed screen, in the sidebar's order: the route names, the titles, the sidebar's
 * items and the lazily loaded modules all come from here.
 */
export const ROUTE_TABLE = {
  home: { label: 'Início', group: 'main', icon: House, screen: HomeRoute },
  newReport: {
    label: 'Novo laudo',
    group: 'main',
    icon: FilePlus2,
    view: {
      load: () => import('$lib/screens/new-report/NewReportRoute.svelte'),
      loadingText: 'Abrindo o novo laudo…',
    },
  },
  reports: {
    label: 'Histórico',
    group: 'main',
    icon: History,
    view: {
      load: () => import('$lib/screens/history/HistoryRoute.svelte'),
      loadingText: 'Abrindo histórico…',
    },
  },
  patients: {
    label: 'Pacientes',
    group: 'main',
    icon: Users,
    view: {
      load: () => import('$lib/screens/patients/PatientsRoute.svelte'),
      loadingText: 'Abrindo pacientes…',
    },
  },
  settings: {
    label: 'Perfil',
    group: 'settings',
    view: {
      load: () => import('$lib/screens/settings/SettingsRoute.svelte'),
      loadingText: 'Abrindo configurações…',
    },
  },
  clinic: {
    label: 'Clínicas',
    group: 'settings',
    view: { load: () => import('$lib/screens/clinic/ClinicRoute.svelte'), loadingText: 'Abrindo clínica…' },
  },
  training: { label: 'Treinamento', group: 'settings', screen: TrainingRoute },
} as const satisfies Record<string, RouteEntry>;

export type Route = keyof typeof ROUTE_TABLE;

export const ROUTES = Object.keys(ROUTE_TABLE) as Route[];

/** A route's entry in the table. */
export const routeEntry = (route: Route): RouteEntry => ROUTE_TABLE[route];
const entry = routeEntry;

export const ROUTE_LABELS = Object.fromEntries(
  ROUTES.map((route) => [route, entry(route).label]),
) as Readonly<Record<Route, string>>;

/** The routes of the sidebar's main list, with their icons. */
export const MAIN_ROUTES = ROUTES.filter((route) => entry(route).group === 'main');

/** The routes listed under "Configurações". */
export const SETTINGS_ROUTES = ROUTES.filter((route) => entry(route).group === 'settings');

export function isSettingsRoute(route: Route): boolean {
  return SETTINGS_ROUTES.includes(route);
}

/** The main list's icon of a route. */
export function routeIcon(route: Route): AnyComponent | undefined {
  return entry(route).icon;
}
