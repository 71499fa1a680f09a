import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { EDITOR_LINE_HEIGHT, EDITOR_METRIC_PROPERTIES, EDITOR_TAB_SIZE, EDITOR_TOP_PADDING } from './editorMetrics';

const css = readFileSync(join(__dirname, '../../styles.css'), 'utf8');

function rule(selector: string): string {
  const start = css.indexOf(`\n${selector} {`);
  expect(start, selector).toBeGreaterThanOrEqual(0);
  return css.slice(start, css.indexOf('}', start));
}

describe('the editor row metrics', () => {
  it('are set as the custom properties the stylesheet reads', () => {
    expect(EDITOR_METRIC_PROPERTIES).toEqual({
      '--editor-line-height': `${EDITOR_LINE_HEIGHT}px`,
      '--editor-top-padding': `${EDITOR_TOP_PADDING}px`,
      '--editor-tab-size': `${EDITOR_TAB_SIZE}`,
    });
  });

  // A literal beside the property would be a second copy that can drift from the rows counted.
  it.each([
    ['.gutter', 'line-height', /^var\(--editor-line-height\)$/],
    ['.gutter', 'padding-top', /^var\(--editor-top-padding\)$/],
    ['.code-text', 'line-height', /^var\(--editor-line-height\)$/],
    ['.code-text', 'padding', /^var\(--editor-top-padding\) /],
    ['.code-text', 'tab-size', /^var\(--editor-tab-size\)$/],
  ])('%s takes its %s from them', (selector, property, value) => {
    const declared = [...rule(selector).matchAll(new RegExp(`\\n\\s*${property}:\\s*([^;]+);`, 'g'))];
    expect(declared.map((m) => m[1])).toEqual([expect.stringMatching(value)]);
  });

  it('are the only editor properties the stylesheet uses, and each is defined', () => {
    const used = new Set([...css.matchAll(/var\((--editor-[\w-]+)\)/g)].map((m) => m[1]));
    expect([...used].sort()).toEqual(Object.keys(EDITOR_METRIC_PROPERTIES).sort());
    // None is given a value in the stylesheet itself.
    expect(css).not.toMatch(/--editor-[\w-]+\s*:/);
  });
});
