/** Lands after the frame in which it was posted has been painted. */
function afterPaint(): Promise<number> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now());
    channel.port2.postMessage(null);
  });
}

export interface KeystrokeWatch {
  /** Milliseconds from each key pressed since start() to the next painted frame, in order. */
  samples: number[];
  start(): void;
}

/**
 * Times every key press from its keydown to the end of the next frame's
 * paint: the input it causes is handled in the same task, the frame that
 * shows it starts with the animation-frame callback.
 */
export function watchKeystrokes(): KeystrokeWatch {
  let measuring = false;
  const watch: KeystrokeWatch = {
    samples: [],
    start() {
      watch.samples.splice(0);
      measuring = true;
    },
  };
  document.addEventListener(
    'keydown',
    () => {
      if (!measuring) return;
      const pressed = performance.now();
      requestAnimationFrame(() => {
        void afterPaint().then((painted) => watch.samples.push(painted - pressed));
      });
    },
    true,
  );
  return watch;
}
