/*
 * Supplies the JavaScript texts injected into each page: the bridge that defines window.__DESK__
 * for calls and channels, alert and confirm rebuilt on that bridge, and a flag telling the page
 * whether rendering is composited.
 */
#include "page_scripts.h"

namespace desk::detail {

// The script installs once per window, and only where the desk message handler exists. Channel
// messages wait in a per-channel list until onmessage is set, and a channel serialises as the
// prefix plus its id, which is how it travels inside args. deliver walks id and message pairs and
// skips closed or unknown ids. It rethrows a handler's error from a timer so the rest of the batch
// still runs. The Base64 fallback converts 32768 bytes at a time to bound each apply call's
// argument list.
std::string_view bridge_script() {
  // Calls go out as {cmd, args: JSON text} (so undefined keys drop out and channels become their handle
  // text) or {cmd, bytes: Base64 text}. Answers come back as an envelope text, so that a failure rejects
  // with the plain string rather than an Error.
  return R"JS((() => {
  if (window.__DESK__) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.desk;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const PREFIX = "__CHANNEL__:";
  const receivers = new Map();
  let nextId = 1;

  function settle(text) {
    const reply = JSON.parse(text);
    if (reply.ok) return reply.value;
    throw reply.error;
  }
  function base64(bytes) {
    if (typeof bytes.toBase64 === "function") return bytes.toBase64();
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  function invoke(cmd, args, options) {
    let message;
    try {
      if (args instanceof Uint8Array) message = { cmd: String(cmd), bytes: base64(args) };
      else if (args instanceof ArrayBuffer) message = { cmd: String(cmd), bytes: base64(new Uint8Array(args)) };
      else message = { cmd: String(cmd), args: JSON.stringify(args === undefined ? {} : args) };
    } catch (e) {
      return Promise.reject(String(e && e.message || e));
    }
    return post(message).then(settle, (e) => { throw String(e && e.message || e); });
  }
  function channel(handler) {
    const id = nextId++;
    const held = [];
    let onmessage = typeof handler === "function" ? handler : null;
    const ch = {
      get id() { return id; },
      get onmessage() { return onmessage; },
      set onmessage(fn) {
        onmessage = fn;
        while (onmessage && held.length) onmessage(held.shift());
      },
      close() { receivers.delete(id); },
      toJSON() { return PREFIX + id; },
      toString() { return PREFIX + id; },
    };
    receivers.set(id, (m) => { if (onmessage) onmessage(m); else held.push(m); });
    return ch;
  }
  function deliver(batch) {
    for (let i = 0; i < batch.length; i += 2) {
      const receive = receivers.get(batch[i]);
      if (!receive) continue;
      try { receive(batch[i + 1]); } catch (e) { setTimeout(() => { throw e; }); }
    }
  }
  Object.defineProperty(window, "__DESK_CHANNELS__", { value: deliver });
  Object.defineProperty(window, "__DESK__", { value: Object.freeze({ invoke, channel }), enumerable: true });
})();)JS";
}

// Does nothing unless the bridge ran first. alert sends the message and ignores any failure, while
// confirm returns the call's promise, so a page gets a promise rather than a boolean.
std::string_view dialog_script() {
  return R"JS((() => {
  const d = window.__DESK__;
  if (!d) return;
  const text = (m) => (m === undefined ? "" : String(m));
  window.alert = (m) => { d.invoke("plugin:dialog|message", { message: text(m) }).catch(() => {}); };
  window.confirm = (m) => d.invoke("plugin:dialog|confirm", { message: text(m) });
})();)JS";
}

// defineProperty with no flags makes __DESK_COMPOSITED__ read-only and non-enumerable.
std::string_view rendering_script(bool composited) {
  return composited ? R"JS(Object.defineProperty(window, "__DESK_COMPOSITED__", { value: true });)JS"
                    : R"JS(Object.defineProperty(window, "__DESK_COMPOSITED__", { value: false });)JS";
}

}  // namespace desk::detail
