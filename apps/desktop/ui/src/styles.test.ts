import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, it } from 'vitest';

const css = readFileSync(join(__dirname, 'styles.css'), 'utf8');

function block(selector: string): Map<string, string> {
  const start = css.indexOf(`${selector} {`);
  const body = css.slice(start, css.indexOf('}', start));
  return new Map([...body.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map((m) => [m[1]!, m[2]!.trim()]));
}

it('the light palette replaces every colour and shadow variable and nothing else', () => {
  const dark = block(':root');
  const light = block(':root[data-theme="light"]');
  const shared = ['--radius', '--radius-lg', '--radius-xl', '--font-ui', '--font-mono'];
  expect(dark.size).toBe(light.size + shared.length);
  expect([...dark.keys()].filter((k) => !light.has(k))).toEqual(shared);
  for (const [name, value] of light) expect(value, name).not.toBe(dark.get(name));
  // Terminals stay dark on a light page.
  expect(light.get('--term-bg')).toBe('#17121a');
});

// An @import anywhere but first is ignored, which would drop the terminal's own rules.
it('begins with the terminal library stylesheet', () => {
  expect(css).toMatch(/^@import (['"])@xterm\/xterm\/css\/xterm\.css\1;/);
});

// A centred flex item taller than its scrolling box overflows at both ends, and the top end cannot
// be scrolled to: onboarding at 900x600 lost its step rail that way.
it('onboarding is centred by auto margins, not by alignment that pushes a tall box past the top', () => {
  const rule = (selector: string) => {
    const start = css.indexOf(`\n${selector} {`);
    return css.slice(start, css.indexOf('}', start));
  };
  expect(rule('.onb')).toMatch(/overflow-y: auto;/);
  expect(rule('.onb')).not.toMatch(/(align-items|justify-content): center;/);
  expect(rule('.onb-inner')).toMatch(/\n\s*margin: auto;/);
});
