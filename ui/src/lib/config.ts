/** The privacy policy on the maker's web site, linked from the AI-data consent. */
export const PRIVACY_POLICY_URL = 'https://www.quillora.com.br/privacidade';
