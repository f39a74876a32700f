/** Clinical values of a review: field key to value. */
export type ClinicalValues = Readonly<Record<string, unknown>>;

// Texts that extraction and older clients leave behind in place of "no value".
const BLANK_WORDS = new Set(['', 'null', 'nil', 'none', 'undefined', 'nan', '<null>', '(null)']);

// Lower-casing never shortens a text by more than half, so a longer one is no blank word.
const LONGEST_BLANK_WORD = Math.max(...[...BLANK_WORDS].map((word) => word.length));
const PRINTABLE_ASCII = /^[ -~]*$/u;

/** Whether a text is one of the blank words; read for every field on every keystroke. */
function isBlankWord(text: string): boolean {
  const trimmed = text.trim();
  if (trimmed.length > 2 * LONGEST_BLANK_WORD) return false;
  // Plain ASCII lower-cases alike in every locale, without the locale's cost.
  const lower = PRINTABLE_ASCII.test(trimmed) ? trimmed.toLowerCase() : trimmed.toLocaleLowerCase('pt-BR');
  return BLANK_WORDS.has(lower);
}

/** undefined for no value (null, missing, blank or placeholder text); anything else unchanged. */
export function normalizeBlank(value: unknown): unknown {
  if (value === null || value === undefined) return undefined;
  if (typeof value === 'string' && isBlankWord(value)) return undefined;
  return value;
}

export function hasValue(value: unknown): boolean {
  return normalizeBlank(value) !== undefined;
}

/**
 * The value stored under a key, own properties only: a field named like an
 * Object method ("constructor") must not read the prototype's.
 */
export function valueOf(values: ClinicalValues, key: string): unknown {
  return Object.hasOwn(values, key) ? values[key] : undefined;
}

/** Keys given as a list or a set. */
export type KeyCollection = ReadonlySet<string> | readonly string[];

export function includesKey(keys: KeyCollection | undefined, key: string): boolean {
  if (keys === undefined) return false;
  return Array.isArray(keys) ? keys.includes(key) : (keys as ReadonlySet<string>).has(key);
}
