// @ts-check
// Defines window.__DESK__ { invoke(cmd, args, options), channel(handler) } before the page's own scripts.
// Calls go out as {cmd, args: JSON text} (so undefined keys drop out and channels become their handle
// text) or {cmd, bytes: Base64 text}. Answers come back as an envelope text, so that a failure rejects
// with the plain string rather than an Error.
(() => {
  if (window.__DESK__) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.desk;
  if (!handler) return;
  const send = handler.postMessage.bind(handler);
  // The native side puts the key in for its placeholder.
  const KEY = '@KEY@';
  // Defined, not assigned, so that no setter a page script puts on Object.prototype sees the key.
  /** @param {Record<string, string>} message */
  const post = (message) => send({ ...message, key: KEY });
  const PREFIX = '__CHANNEL__:';
  /** @type {Map<number, (message: unknown) => Promise<void> | undefined>} */
  const receivers = new Map();
  let nextId = 1;

  /** @param {unknown} e */
  const errorText = (e) => String((e && /** @type {{ message?: unknown }} */ (e).message) || e);

  /** @param {string} text */
  function settle(text) {
    const reply = JSON.parse(text);
    if (reply.ok) return reply.value;
    throw reply.error;
  }
  /** @param {Uint8Array & { toBase64?: () => string }} bytes */
  function base64(bytes) {
    if (typeof bytes.toBase64 === 'function') return bytes.toBase64();
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      // apply takes any list of arguments with a length, a typed array too.
      const codes = /** @type {number[]} */ (/** @type {unknown} */ (bytes.subarray(i, i + 0x8000)));
      text += String.fromCharCode.apply(null, codes);
    }
    return btoa(text);
  }
  /**
   * @param {unknown} cmd
   * @param {unknown} args
   * @param {unknown} [_options] accepted for the page's sake; no call reads it
   * @returns {Promise<unknown>}
   */
  function invoke(cmd, args, _options) {
    let message;
    try {
      if (args instanceof Uint8Array) message = { cmd: String(cmd), bytes: base64(args) };
      else if (args instanceof ArrayBuffer) message = { cmd: String(cmd), bytes: base64(new Uint8Array(args)) };
      else message = { cmd: String(cmd), args: JSON.stringify(args === undefined ? {} : args) };
    } catch (e) {
      return Promise.reject(errorText(e));
    }
    return post(message).then(settle, (e) => {
      throw errorText(e);
    });
  }
  // The handler is given here, before any message can arrive; holding messages for a handler set
  // later is the bridge module's Channel's part.
  /** @param {(message: unknown) => unknown} handler */
  function channel(handler) {
    if (typeof handler !== 'function') throw new TypeError('a channel needs a handler');
    const id = nextId++;
    // Deliveries still in the handler's hands, which closing settles.
    /** @type {Set<() => void>} */
    const unsettled = new Set();
    const ch = {
      get id() {
        return id;
      },
      close() {
        receivers.delete(id);
        forget(id);
        for (const settle of unsettled) settle();
        unsettled.clear();
      },
      toJSON() {
        return PREFIX + id;
      },
      toString() {
        return PREFIX + id;
      },
    };
    /** @param {unknown} m */
    const receive = (m) => {
      const result = /** @type {{ then?: unknown } | null | undefined} */ (handler(m));
      if (!result || typeof result.then !== 'function') return undefined;
      const pending = /** @type {PromiseLike<unknown>} */ (result);
      return /** @type {Promise<void>} */ (
        new Promise((resolve) => {
          const settle = () => {
            unsettled.delete(settle);
            resolve();
          };
          unsettled.add(settle);
          pending.then(settle, (e) => {
            settle();
            setTimeout(() => {
              throw e;
            });
          });
        })
      );
    };
    receivers.set(id, receive);
    startPulling();
    return ch;
  }
  // A batch is [batch, id, message, id, message, ...]. It is done once every handler has finished with
  // its message: a handler may return a promise, whose settling (either way) ends its part.
  /** @param {unknown[]} batch */
  function deliver(batch) {
    /** @type {Promise<void>[] | null} */
    let waits = null;
    for (let i = 1; i < batch.length; i += 2) {
      const id = /** @type {number} */ (batch[i]);
      const receive = receivers.get(id);
      if (!receive) {
        forget(id);
        continue;
      }
      try {
        const result = receive(batch[i + 1]);
        if (result) (waits || (waits = [])).push(result);
      } catch (e) {
        setTimeout(() => {
          throw e;
        });
      }
    }
    return waits && Promise.all(waits);
  }
  // Messages come as replies to pull messages. A pull is sent again as soon as its reply arrives, so
  // there is always one waiting for the next messages and handlers are never short of work; how much
  // a producer may have out is bounded by its own wait on the backlog, not here. Each pull names the
  // batches the page has finished with since the last one and the channels it closed; a batch
  // finished later sends a pull of its own (the native side then answers the oldest waiting one with
  // [0], no batch), so a slow handler's progress reaches its producer at once.
  /** @type {number[]} */
  const closedIds = [];
  /** @type {number[]} */
  const doneBatches = [];
  /** @type {Map<number, unknown[]>} */
  const arrived = new Map();
  let nextBatch = 1;
  let reporting = false;
  /** @param {number} id */
  function forget(id) {
    if (!closedIds.includes(id)) closedIds.push(id);
  }
  /** @param {number} batch */
  function finished(batch) {
    doneBatches.push(batch);
    if (reporting) return;
    reporting = true;
    // Batches finished in the same turn go in one pull.
    queueMicrotask(() => {
      reporting = false;
      if (doneBatches.length) pull();
    });
  }
  async function pull() {
    const acks = doneBatches.splice(0);
    const closed = closedIds.splice(0);
    /** @type {unknown[]} */
    let batch;
    try {
      batch = JSON.parse(await post({ cmd: '__desk__|channels', ack: acks.join(','), closed: closed.join(',') }));
    } catch (e) {
      doneBatches.push(...acks);
      closed.forEach(forget);
      setTimeout(pull, 250);
      return;
    }
    if (!batch.length) return; // the page is going away
    if (batch[0] === 0) return; // a later pull waits in this one's place
    pull();
    // Replies may overtake each other: batches are handed on in the order they were made.
    arrived.set(/** @type {number} */ (batch[0]), batch);
    while (arrived.has(nextBatch)) {
      const number = nextBatch++;
      const done = deliver(/** @type {unknown[]} */ (arrived.get(number)));
      arrived.delete(number);
      // Only the number waits for the handlers: the messages themselves are free once handed on.
      if (done) done.then(() => finished(number));
      else finished(number);
    }
  }
  let pulling = false;
  function startPulling() {
    if (pulling) return;
    pulling = true;
    // As many as the native side keeps waiting: a stream fills them with full batches.
    for (let i = 0; i < 4; i++) pull();
  }
  Object.defineProperty(window, '__DESK__', { value: Object.freeze({ invoke, channel }), enumerable: true });
})();
