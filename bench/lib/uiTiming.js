// Installed in the page by the "ui at scale" group. window.benchUi.time(act, ready) runs `act`, then
// answers the milliseconds until the first frame painted after `ready()` holds; a task queued from a
// frame's callback runs once that frame is drawn.
// Waits only guard a hang: a loaded machine may take minutes where an idle one takes a second.
const HANG_MS = 600000;
window.benchUi = {
  // Answers what `find` gives once it gives something (an element to act on), polled by timer.
  when(find, timeoutMs = HANG_MS) {
    return new Promise((resolve, reject) => {
      const started = performance.now();
      const look = () => {
        const found = find();
        if (found) return resolve(found);
        if (performance.now() - started > timeoutMs)
          return reject(new Error(`never found in ${timeoutMs} ms: ${find}`));
        setTimeout(look, 20);
      };
      look();
    });
  },
  time(act, ready, timeoutMs = HANG_MS) {
    return new Promise((resolve, reject) => {
      const started = performance.now();
      act();
      // Polled by timer: a still page runs no frame callbacks. Once the result is on screen the page
      // has changed, so a frame follows.
      const check = () => {
        if (ready()) return requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - started), 0));
        if (performance.now() - started > timeoutMs)
          return reject(new Error(`not ready after ${Math.round(performance.now() - started)} ms: ${ready}`));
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
  // The first row of the git panel's Changes list, once it is drawn.
  firstChange() {
    const header = window.benchUi.byText('section.pane .label', 'Changes')?.parentElement;
    if (!header) return null;
    return (
      [...document.querySelectorAll('section.pane [role="button"].srow')].find(
        (r) => header.compareDocumentPosition(r) & Node.DOCUMENT_POSITION_FOLLOWING,
      ) ?? null
    );
  },
};
