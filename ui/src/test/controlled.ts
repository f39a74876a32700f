/** Host services whose every call waits until the test answers it. */

export interface ControlledCall<A extends unknown[], R> {
  args: A;
  resolve(value: R): void;
  reject(failure: unknown): void;
}

export interface ControlledService<A extends unknown[], R> {
  calls: ControlledCall<A, R>[];
  /** The newest call. */
  last(): ControlledCall<A, R>;
}

type AsyncMethods<S> = {
  [K in keyof S]: S[K] extends (...args: infer A) => Promise<infer R> ? ControlledService<A, R> : never;
};

/** Services of the shape S, each method recording its calls and answering when told. */
export function controlledServices<S extends object>(
  names: readonly (keyof S)[],
): { services: S; fakes: AsyncMethods<S> } {
  const services = {} as Record<keyof S, unknown>;
  const fakes = {} as Record<keyof S, ControlledService<unknown[], unknown>>;
  for (const name of names) {
    const calls: ControlledCall<unknown[], unknown>[] = [];
    fakes[name] = {
      calls,
      last() {
        const call = calls.at(-1);
        if (call === undefined) throw new Error(`${String(name)} was not called`);
        return call;
      },
    };
    services[name] = (...args: unknown[]) =>
      new Promise((resolve, reject) => calls.push({ args, resolve, reject }));
  }
  return { services: services as S, fakes: fakes as unknown as AsyncMethods<S> };
}
