/** Lands after the frame in which it was posted has been painted. */
function afterPaint(): Promise<number> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now());
    channel.port2.postMessage(null);
  });
}

export interface KeystrokeWatch {
  /** Milliseconds from each key press to the next painted frame, in order. */
  samples: number[];
  reset(): void;
}

/**
 * Times every key press from its keydown to the end of the next frame's
 * paint: the input it causes is handled in the same task, the frame that
 * shows it starts with the animation-frame callback.
 */
export function watchKeystrokes(): KeystrokeWatch {
  const watch: KeystrokeWatch = {
    samples: [],
    reset: () => void watch.samples.splice(0),
  };
  document.addEventListener(
    'keydown',
    () => {
      const pressed = performance.now();
      requestAnimationFrame(() => {
        void afterPaint().then((painted) => watch.samples.push(painted - pressed));
      });
    },
    true,
  );
  return watch;
}
