// Installed in the page by the "ui at scale" group. window.benchUi.time(act, ready) runs `act`, then
// answers the milliseconds until the first frame painted after `ready()` holds; a task queued from a
// frame's callback runs once that frame is drawn.
window.benchUi = {
  time(act, ready, timeoutMs = 120000) {
    return new Promise((resolve, reject) => {
      const started = performance.now();
      act();
      // Polled by timer: a still page runs no frame callbacks. Once the result is on screen the page
      // has changed, so a frame follows.
      const check = () => {
        if (ready()) return requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - started), 0));
        if (performance.now() - started > timeoutMs) return reject(new Error('timed out'));
        setTimeout(check, 2);
      };
      check();
    });
  },
  // Types one character at the caret of a text field through the editing path a key takes.
  typeInto(field, text) {
    field.focus();
    document.execCommand('insertText', false, text);
  },
  byText(selector, text) {
    return [...document.querySelectorAll(selector)].find((el) => el.textContent.trim() === text) ?? null;
  },
  tab(name) {
    return window.benchUi.byText('.pane-head .tab', name);
  },
};
