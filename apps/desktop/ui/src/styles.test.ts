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

type Rgba = [number, number, number, number];

function colour(value: string | undefined): Rgba {
  const hex = value?.match(/^#([0-9a-f]{6})$/i);
  if (hex) {
    const n = parseInt(hex[1]!, 16);
    return [n >> 16, (n >> 8) & 255, n & 255, 1];
  }
  const rgb = value?.match(/^rgb\((\d+) (\d+) (\d+) \/ ([\d.]+)\)$/);
  if (!rgb) throw new Error(`not a colour: ${value}`);
  return [Number(rgb[1]), Number(rgb[2]), Number(rgb[3]), Number(rgb[4])];
}

const over = (top: Rgba, under: Rgba): Rgba =>
  [...([0, 1, 2] as const).map((i) => top[i] * top[3] + under[i] * (1 - top[3])), 1] as Rgba;

function luminance([r, g, b]: Rgba): number {
  const channel = (x: number) => (x / 255 <= 0.03928 ? x / 255 / 12.92 : ((x / 255 + 0.055) / 1.055) ** 2.4);
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

function contrast(a: Rgba, b: Rgba): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (hi + 0.05) / (lo + 0.05);
}

const surfaces = ['--bg', '--panel', '--panel-2', '--panel-3'];
// Text colours, and the tinted background ("-soft") each tone's text may sit on.
const texts = ['--fg', '--fg-2', '--fg-3', '--brand', '--claude', '--codex', '--live', '--wait', '--err', '--git'];
const syntax = ['--sx-com', '--sx-str', '--sx-num', '--sx-kw', '--sx-typ', '--sx-fn', '--sx-pun', '--sx-txt'];

it.each([
  ['dark', block(':root')],
  ['light', new Map([...block(':root'), ...block(':root[data-theme="light"]')])],
])('every text colour of the %s palette reads at 4.5:1 or more on every surface', (_, palette) => {
  const get = (name: string) => colour(palette.get(name));
  const failing: string[] = [];
  const check = (text: string, on: string, background: Rgba) => {
    const ratio = contrast(get(text), background);
    if (ratio < 4.5) failing.push(`${text} on ${on}: ${ratio.toFixed(2)}`);
  };
  for (const surface of surfaces) {
    for (const text of [...texts, '--tree', ...syntax]) check(text, surface, get(surface));
    for (const text of [...texts.slice(3), '--tree']) {
      const soft = `${text}-soft`;
      if (palette.has(soft)) check(text, `${soft} over ${surface}`, over(get(soft), get(surface)));
    }
  }
  check('--brand-fg', '--brand', get('--brand'));
  check('--term-fg', '--term-bg', get('--term-bg'));
  expect(failing).toEqual([]);
});

// The light palette's rules for elements inside the page, by each selector they list.
function lightScopes(): Map<string, Map<string, string>> {
  const scopes = new Map<string, Map<string, string>>();
  for (const m of css.matchAll(/\n:root\[data-theme="light"\] (?::is\(([^)]*)\)|([.\w-]+)) \{/g)) {
    const vars = block(m[0].slice(1, -2));
    for (const selector of (m[1] ?? m[2]!).split(',')) {
      const name = selector.trim();
      scopes.set(name, new Map([...(scopes.get(name) ?? []), ...vars]));
    }
  }
  return scopes;
}

// Boxes painted --term-bg in both palettes, and the colours of the text drawn inside them: a
// tile's preview (its lines, the faint placeholder and the agent's name), the panels over a
// terminal, a terminal's error, and the terminal's own colours, read at its host.
const onTerminal: [string, string[]][] = [
  ['.tile-preview', ['--term-fg', '--fg-3', '--claude', '--codex']],
  ['.term', ['--term-fg', '--err']],
  ['.term-error', ['--err']],
  ['.term-host', ['--term-fg', '--err', '--live', '--wait', '--codex', '--tree', '--git']],
];

it.each([
  ['dark', block(':root'), new Map<string, Map<string, string>>()],
  ['light', new Map([...block(':root'), ...block(':root[data-theme="light"]')]), lightScopes()],
])('every text colour inside a terminal box of the %s palette reads at 4.5:1 or more', (_, palette, scopes) => {
  const failing: string[] = [];
  for (const [box, colours] of onTerminal) {
    const inside = new Map([...palette, ...(scopes.get(box) ?? [])]);
    const get = (name: string) => colour(inside.get(name));
    for (const text of colours) {
      const ratio = contrast(get(text), get('--term-bg'));
      if (ratio < 4.5) failing.push(`${text} in ${box}: ${ratio.toFixed(2)}`);
    }
  }
  expect(failing).toEqual([]);
});
