// Installed in the page by the "ui at scale" group. window.benchUi.time(act, ready) runs `act`, then
// answers the milliseconds until the first frame painted after `ready()` holds (checked once per
// frame); a task queued from a frame's callback runs once that frame is drawn.
window.benchUi = {
  time(act, ready, timeoutMs = 120000) {
    return new Promise((resolve, reject) => {
      const started = performance.now();
      act();
      const check = () => {
        if (performance.now() - started > timeoutMs) return reject(new Error('timed out'));
        if (!ready()) return requestAnimationFrame(check);
        setTimeout(() => resolve(performance.now() - started), 0);
      };
      requestAnimationFrame(check);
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
