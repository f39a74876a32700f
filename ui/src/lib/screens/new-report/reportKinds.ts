import Activity from '@lucide/svelte/icons/activity';
import AudioWaveform from '@lucide/svelte/icons/audio-waveform';
import Baby from '@lucide/svelte/icons/baby';
import Droplet from '@lucide/svelte/icons/droplet';
import FileText from '@lucide/svelte/icons/file-text';
import Grid3x3 from '@lucide/svelte/icons/grid-3x3';
import HeartPulse from '@lucide/svelte/icons/heart-pulse';
import Hexagon from '@lucide/svelte/icons/hexagon';
import ScanLine from '@lucide/svelte/icons/scan-line';
import Stethoscope from '@lucide/svelte/icons/stethoscope';
import UsersRound from '@lucide/svelte/icons/users-round';
import { normalizeSearchText } from '$lib/format/searchText';
import type { Report } from '$lib/schema/document';

/** The reports whose title holds every word of the search, in document order. */
export function filterReportKinds<T extends Pick<Report, 'title'>>(
  reports: readonly T[],
  search: string,
): T[] {
  const words = normalizeSearchText(search)
    .split(/\s+/u)
    .filter((word) => word !== '');
  if (words.length === 0) return [...reports];
  return reports.filter((report) => {
    const title = normalizeSearchText(report.title);
    return words.every((word) => title.includes(word));
  });
}

// The catalogue names its symbols; the few it uses get a close icon, anything else a document.
type Icon = typeof FileText;

const ICONS: Record<string, Icon> = {
  'cross.case': ScanLine,
  'cross.case.fill': ScanLine,
  drop: Droplet,
  'waveform.path.ecg': Activity,
  'heart.text.square': HeartPulse,
  'figure.arms.open': UsersRound,
  'figure.and.child.holdinghands': Baby,
  stethoscope: Stethoscope,
  'square.grid.3x3': Grid3x3,
  waveform: AudioWaveform,
  'circle.hexagongrid': Hexagon,
};

export function reportKindIcon(symbol: string): Icon {
  return ICONS[symbol] ?? FileText;
}
