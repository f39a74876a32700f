/**
 * A fresh emission identifier (a random version-4 UUID), offered at each
 * emission request; the session keeps the first for every retry.
 */
export function randomEmissionID(random: Pick<Crypto, 'randomUUID'> = globalThis.crypto): string {
  return random.randomUUID();
}
