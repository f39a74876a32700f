// A stand-in for the engine's IntersectionObserver (jsdom has none): the test says which of the
// watched boxes are near, and the observers are told as the engine would tell them.
import { vi } from 'vitest';

export interface FakeIntersections {
  /** The options of every observer made. */
  options: IntersectionObserverInit[];
  /** The boxes watched now, in the order they began. */
  watched(): Element[];
  /** Tells the observers that these boxes are now near (true) or not (false). */
  set(boxes: Element[], near: boolean): void;
}

export function installFakeIntersectionObserver(): FakeIntersections {
  const observers = new Set<{ callback: IntersectionObserverCallback; boxes: Set<Element>; self: unknown }>();
  const options: IntersectionObserverInit[] = [];
  class FakeObserver {
    readonly #entry: { callback: IntersectionObserverCallback; boxes: Set<Element>; self: unknown };
    constructor(callback: IntersectionObserverCallback, init: IntersectionObserverInit = {}) {
      options.push(init);
      this.#entry = { callback, boxes: new Set(), self: this };
      observers.add(this.#entry);
    }
    observe(box: Element) {
      this.#entry.boxes.add(box);
    }
    unobserve(box: Element) {
      this.#entry.boxes.delete(box);
    }
    disconnect() {
      this.#entry.boxes.clear();
      observers.delete(this.#entry);
    }
    takeRecords() {
      return [];
    }
  }
  vi.stubGlobal('IntersectionObserver', FakeObserver);
  return {
    options,
    watched: () => [...observers].flatMap((observer) => [...observer.boxes]),
    set(boxes, near) {
      for (const observer of observers) {
        const entries = boxes
          .filter((box) => observer.boxes.has(box))
          .map((target) => ({ target, isIntersecting: near }) as unknown as IntersectionObserverEntry);
        if (entries.length > 0) observer.callback(entries, observer.self as IntersectionObserver);
      }
    },
  };
}
