import { afterEach, expect, it } from 'vitest';
import { alignPulses } from './pulseClock';

let undo = () => {};
afterEach(() => undo());

// jsdom runs no animations: an element reports the ones it is given, and the start event is sent by hand.
function animated(names: string[]) {
  const element = document.createElement('span');
  const animations = names.map((animationName) => ({ animationName, startTime: 1234 as number | null }));
  Object.assign(element, { getAnimations: () => animations });
  document.body.append(element);
  return { element, animations };
}

function started(element: Element, animationName: string) {
  element.dispatchEvent(Object.assign(new Event('animationstart', { bubbles: true }), { animationName }));
}

it('a pulse that starts late is put on the shared clock; other animations keep their start', () => {
  undo = alignPulses();
  const { element, animations } = animated(['vorn-pulse', 'vorn-spin']);
  started(element, 'vorn-pulse');
  expect(animations.map((a) => a.startTime)).toEqual([0, 1234]);

  const other = animated(['vorn-spin']);
  started(other.element, 'vorn-spin');
  expect(other.animations[0]!.startTime).toBe(1234);
});
