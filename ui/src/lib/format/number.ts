const formats = new Map<string, Intl.NumberFormat>();

export interface NumberFormatOptions {
  /** Fraction digits always written (default none). */
  minFractionDigits?: number;
  /** Fraction digits at most; the value is rounded half away from zero to them. */
  maxFractionDigits: number;
  /** Thousands separated by "." (default true). */
  grouping?: boolean;
}

/**
 * A number in the pt-BR form (decimal comma). Formats are cached: a form
 * writes dozens of values on every change.
 */
export function formatNumberBr(value: number, options: NumberFormatOptions): string {
  if (!Number.isFinite(value)) return '';
  const max = options.maxFractionDigits;
  const min = Math.min(options.minFractionDigits ?? 0, max);
  const grouping = options.grouping ?? true;
  const key = `${min}:${max}:${grouping}`;
  let format = formats.get(key);
  if (format === undefined) {
    format = new Intl.NumberFormat('pt-BR', {
      minimumFractionDigits: min,
      maximumFractionDigits: max,
      useGrouping: grouping,
      // A value that rounds to zero is written 0, never -0.
      signDisplay: 'negative',
    });
    formats.set(key, format);
  }
  return format.format(value);
}
