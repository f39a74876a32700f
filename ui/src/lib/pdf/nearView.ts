// Which of a scrolling area's boxes lie in or near its view: a page is drawn as it comes near
// and gives its drawing back as it leaves, so a long copy costs what the few pages shown cost.

/** Told whether its box is near the view whenever that changes; the first call may be at once. */
export type NearChange = (near: boolean) => void;

export interface NearViewWatcher {
  /** Watches `box` until the returned function is called. */
  watch(box: Element, onchange: NearChange): () => void;
  /** Stops watching every box. */
  disconnect(): void;
}

/**
 * How far beyond the area's edges a box still counts as near, as a fraction of the area's height:
 * a Page Down finds the next page drawn already, and a page stays drawn a step past the edge.
 */
export const NEAR_MARGIN = 1;

/**
 * Watches boxes inside the scrolling `root`. Where the engine has no IntersectionObserver every
 * box is near at once, as though the area were as tall as its content.
 */
export function nearViewWatcher(root: Element): NearViewWatcher {
  const changes = new Map<Element, NearChange>();
  if (typeof IntersectionObserver === 'undefined') {
    return {
      watch(_box, onchange) {
        onchange(true);
        return () => {};
      },
      disconnect() {},
    };
  }
  const observer = new IntersectionObserver(
    (entries) => {
      // Several entries of one box may come in one batch; the last is its state now.
      for (const entry of entries) changes.get(entry.target)?.(entry.isIntersecting);
    },
    { root, rootMargin: `${NEAR_MARGIN * 100}% 0px` },
  );
  return {
    watch(box, onchange) {
      changes.set(box, onchange);
      observer.observe(box);
      return () => {
        changes.delete(box);
        observer.unobserve(box);
      };
    },
    disconnect() {
      changes.clear();
      observer.disconnect();
    },
  };
}
