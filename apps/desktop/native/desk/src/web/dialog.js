// @ts-check
// Routes alert and confirm through the dialog facility's commands; prompt stays.
(() => {
  const d = window.__DESK__;
  if (!d) return;
  /** @param {unknown} m */
  const text = (m) => (m === undefined ? '' : String(m));
  /** @param {unknown} [m] */
  window.alert = (m) => {
    d.invoke('plugin:dialog|message', { message: text(m) }).catch(() => {});
  };
  // The answer is a promise of the choice, not the DOM's boolean.
  window.confirm = /** @type {any} */ (
    /** @param {unknown} [m] */ (m) => d.invoke('plugin:dialog|confirm', { message: text(m) })
  );
})();
