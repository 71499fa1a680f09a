import { afterEach, describe, expect, it, vi } from 'vitest';
import { keyCap } from './keyCaps';

describe('keyCap', () => {
  it.each([
    ['K', { mac: false }, 'Ctrl K'],
    [',', { mac: false }, 'Ctrl ,'],
    ['Enter', { mac: false }, 'Ctrl Enter'],
    ['K', { mac: false, shift: true }, 'Ctrl Shift K'],
    ['K', { mac: true }, '⌘K'],
    ['Enter', { mac: true }, '⌘⏎'],
    ['K', { mac: true, shift: true }, '⇧⌘K'],
  ])('%s with %o reads %s', (key, options, cap) => {
    expect(keyCap(key, options)).toBe(cap);
  });

  describe('the platform from the user agent', () => {
    afterEach(() => vi.restoreAllMocks());

    it.each([
      [
        'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/60.5 Safari/605.1.15',
        'Ctrl N',
      ],
      ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)', '⌘N'],
    ])('%s', (agent, cap) => {
      vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(agent);
      expect(keyCap('N')).toBe(cap);
    });
  });
});
