/** The value below which `fraction` of the sorted figures lie. */
export function percentile(sorted: number[], fraction: number): number {
  return sorted[Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1)]!;
}

/** To hundredths, as the figures are reported. */
export function round(value: number): number {
  return Math.round(value * 100) / 100;
}
