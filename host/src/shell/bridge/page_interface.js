// The page interface of the desktop shell, injected into the main frame at document start.
// It defines window.__QUILLORA_INTERNALS__ (frozen, not enumerable): invoke(command, args)
// posts the call to ipc://localhost/<command> and settles with the host's answer;
// transformCallback/unregisterCallback keep the callbacks that channels deliver to.
(() => {
  'use strict';
  if (window.__QUILLORA_INTERNALS__ !== undefined) return;

  const TOKEN = '@BRIDGE_TOKEN@';
  const ENDPOINT = 'ipc://localhost/';
  // Taken now, so that a page script replacing them later cannot see or change the calls.
  const nativeFetch = window.fetch.bind(window);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encode = encodeURIComponent;
  const isView = ArrayBuffer.isView;
  const callbacks = new Map();
  let nextCallback = 1;

  function invoke(command, args) {
    return new Promise((resolve, reject) => {
      if (typeof command !== 'string') {
        reject('invoke needs a command name');
        return;
      }
      let body;
      let type;
      if (args instanceof ArrayBuffer || isView(args)) {
        body = args;
        type = 'application/octet-stream';
      } else {
        try {
          body = stringify(args === undefined ? {} : args);
        } catch (error) {
          reject(String(error));
          return;
        }
        type = 'application/json';
      }
      nativeFetch(ENDPOINT + encode(command), {
        method: 'POST',
        body,
        cache: 'no-store',
        headers: { 'Content-Type': type, 'X-Quillora-Invoke': TOKEN },
      }).then(
        (response) =>
          response.text().then((text) => {
            let value;
            try {
              value = parse(text);
            } catch {
              reject('the shell sent an answer that is not JSON');
              return;
            }
            if (response.ok) resolve(value);
            else reject(value);
          }),
        (error) => reject('the shell did not answer: ' + String(error)),
      );
    });
  }

  function transformCallback(callback, once) {
    if (typeof callback !== 'function') throw new TypeError('transformCallback needs a function');
    const id = nextCallback++;
    callbacks.set(id, { callback, once: once === true });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  // The host's way in: one channel item to one callback.
  function deliver(id, item) {
    const entry = callbacks.get(id);
    if (entry === undefined) return;
    if (entry.once) callbacks.delete(id);
    try {
      entry.callback(item);
    } catch (error) {
      console.error('channel callback failed', error);
    }
  }

  const fixed = { enumerable: false, writable: false, configurable: false };
  Object.defineProperty(window, '__QUILLORA_INTERNALS__', {
    ...fixed,
    value: Object.freeze({ invoke, transformCallback, unregisterCallback }),
  });
  Object.defineProperty(window, '__QUILLORA_DELIVER__', { ...fixed, value: deliver });
})();
