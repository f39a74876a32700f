// The codes the page acts on, each named once; `errors.ts` re-exports them. A code the page
// only shows needs no name here: its message is shown as the host gave it.

// Made by the host itself (host/src).
export const UNAUTHORIZED = 'unauthorized';
export const BAD_REQUEST = 'bad_request';
export const INVALID_REQUEST = 'invalid_request';
export const INVALID_SERVER_RESPONSE = 'invalid_server_response';
export const REPORT_ISSUED_BUT_UNAVAILABLE = 'report_issued_but_unavailable';
export const DICTATION_FAILED = 'dictation_failed';
export const DICTATION_REPORT_TOO_LONG = 'dictation_report_too_long';

// The service's own, which the host passes on as they came (the service double answers them).
export const MISSING_REQUIRED_FIELDS = 'missing_required_fields';
export const EMISSION_CONFLICT = 'emission_conflict';
export const INSUFFICIENT_CREDITS = 'insufficient_credits';
export const PATIENT_AMBIGUOUS = 'patient_identity_ambiguous';

// The bridge's own, made in the page where no host answered.
export const NATIVE_HOST_UNAVAILABLE = 'native_host_unavailable';
export const NATIVE_ERROR = 'native_error';

/** The host's codes above, which its sources must write as they stand here. */
export const HOST_MADE_CODES = [
  UNAUTHORIZED,
  BAD_REQUEST,
  INVALID_REQUEST,
  INVALID_SERVER_RESPONSE,
  REPORT_ISSUED_BUT_UNAVAILABLE,
  DICTATION_FAILED,
  DICTATION_REPORT_TOO_LONG,
] as const;

/** The service's codes above, which its double must answer as they stand here. */
export const SERVICE_CODES = [
  MISSING_REQUIRED_FIELDS,
  EMISSION_CONFLICT,
  INSUFFICIENT_CREDITS,
  PATIENT_AMBIGUOUS,
] as const;
