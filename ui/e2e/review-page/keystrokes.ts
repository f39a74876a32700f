/** Lands after the frame in which it was posted has been painted. */
function afterPaint(): Promise<number> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      // A port left open stays registered with the engine (WebKit keeps it in another process).
      channel.port1.close();
      channel.port2.close();
      resolve(performance.now());
    };
    channel.port2.postMessage(null);
  });
}

export interface KeystrokeWatch {
  /** Milliseconds from each key pressed since start() to the next painted frame, in order. */
  samples: number[];
  /**
   * Milliseconds from each key pressed since start() that brought or took away fields to the
   * painted frame that first shows them so, in order (the form shows them a frame after the key's).
   */
  fieldSamples: number[];
  start(): void;
  /** Stops timing keys, so that what is measured next is the page's alone. */
  stop(): void;
  /** Resolves once `count` keys pressed since start() have reached a painted frame. */
  settled(count: number): Promise<void>;
}

/**
 * Times every key press from the moment its keydown was created (the event's
 * time stamp, so that a key that waited for the page counts its wait) to the
 * end of the next frame's paint: the input it causes is handled in the same
 * task, the frame that shows it starts with the animation-frame callback.
 */
export function watchKeystrokes(): KeystrokeWatch {
  let measuring = false;
  // When the last key whose fields have not shown yet was pressed.
  let awaitingFields: number | null = null;
  let generation = 0;
  let waiting: Array<{ count: number; resolve(): void }> = [];
  const record = (sample: number) => {
    watch.samples.push(sample);
    const due = waiting.filter((wait) => wait.count <= watch.samples.length);
    waiting = waiting.filter((wait) => wait.count > watch.samples.length);
    for (const wait of due) wait.resolve();
  };
  const watch: KeystrokeWatch = {
    samples: [],
    fieldSamples: [],
    start() {
      watch.samples.splice(0);
      watch.fieldSamples.splice(0);
      // A key pressed before keeps its frames out of the new samples.
      generation += 1;
      awaitingFields = null;
      measuring = true;
    },
    stop() {
      measuring = false;
    },
    settled(count) {
      if (watch.samples.length >= count) return Promise.resolve();
      return new Promise((resolve) => waiting.push({ count, resolve }));
    },
  };
  document.addEventListener(
    'keydown',
    (event) => {
      if (!measuring) return;
      const now = performance.now();
      // An engine whose time stamps are on another clock gives the time the listener ran.
      const pressed = event.timeStamp > 0 && event.timeStamp <= now ? event.timeStamp : now;
      awaitingFields = pressed;
      requestAnimationFrame(() => {
        void afterPaint().then((painted) => record(painted - pressed));
      });
    },
    true,
  );
  const isField = (node: Node) =>
    node instanceof Element &&
    (node.matches('input, select, textarea') || node.querySelector('input, select, textarea') !== null);
  new MutationObserver((mutations) => {
    if (awaitingFields === null) return;
    const moved = mutations.some((mutation) =>
      [...mutation.addedNodes, ...mutation.removedNodes].some(isField),
    );
    if (!moved) return;
    const pressed = awaitingFields;
    const since = generation;
    awaitingFields = null;
    requestAnimationFrame(() => {
      void afterPaint().then((painted) => {
        if (since === generation) watch.fieldSamples.push(painted - pressed);
      });
    });
  }).observe(document.body, { childList: true, subtree: true });
  return watch;
}
