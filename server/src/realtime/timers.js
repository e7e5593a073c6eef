// Every timer of the realtime server goes through one of these, so that closing the server (or
// ending a match) cancels all of them at once and nothing fires into a closed server.

export class Timers {
  #handles = new Set();

  constructor(onError) {
    this.onError = onError;
  }

  after(seconds, fn) {
    const handle = setTimeout(() => {
      this.#handles.delete(handle);
      try {
        // A handler of the shared state is async: its failure is reported the same way.
        const result = fn();
        if (typeof result?.then === 'function') result.then(null, this.onError);
      } catch (error) {
        this.onError(error);
      }
    }, Math.max(0, seconds * 1000));
    this.#handles.add(handle);
    return handle;
  }

  cancel(handle) {
    if (handle === null || handle === undefined) return;
    clearTimeout(handle);
    this.#handles.delete(handle);
  }

  clear() {
    for (const handle of this.#handles) clearTimeout(handle);
    this.#handles.clear();
  }

  get size() {
    return this.#handles.size;
  }
}
