import { afterEach, describe, expect, it, vi } from 'vitest';
import { decodeBase64Bytes, decodeBase64Text } from './base64';

type WithFromBase64 = { fromBase64?: (b64: string) => Uint8Array };
const engine = Uint8Array as unknown as WithFromBase64;

afterEach(() => {
  delete engine.fromBase64;
});

// WebKit's Uint8Array.fromBase64 gives these same results, errors included.
const cases: Array<[string, number[] | 'throws']> = [
  ['aGk=', [0x68, 0x69]],
  ['aGk', [0x68, 0x69]],
  ['', []],
  ['aG k=\n', [0x68, 0x69]],
  ['/+8=', [0xff, 0xef]],
  ['4oI=', [0xe2, 0x82]],
  ['a', 'throws'],
  ['aGk==', 'throws'],
  ['a=bc', 'throws'],
  ['a-_b', 'throws'],
  ['\u00e9abc', 'throws'],
];

describe('decodeBase64Bytes without the engine decoder', () => {
  it.each(cases)('%j', (b64, expected) => {
    expect(engine.fromBase64).toBeUndefined();
    if (expected === 'throws') expect(() => decodeBase64Bytes(b64)).toThrow();
    else expect(decodeBase64Bytes(b64)).toEqual(new Uint8Array(expected));
  });
});

describe('with Uint8Array.fromBase64', () => {
  it('decodes through it', () => {
    const decoded = new Uint8Array([1, 2, 3]);
    const fromBase64 = vi.fn(() => decoded);
    engine.fromBase64 = fromBase64;
    expect(decodeBase64Bytes('AQID')).toBe(decoded);
    expect(fromBase64).toHaveBeenCalledWith('AQID');
  });

  it('lets its error through, which the text form turns into the empty text', () => {
    engine.fromBase64 = () => {
      throw new SyntaxError('bad');
    };
    expect(() => decodeBase64Bytes('a')).toThrow(SyntaxError);
    expect(decodeBase64Text('a')).toBe('');
  });

  it('the text form decodes UTF-8 and replaces malformed bytes', () => {
    engine.fromBase64 = () => new Uint8Array([0x68, 0xc3, 0xa9, 0xff]);
    expect(decodeBase64Text('x')).toBe('h\u00e9\ufffd');
  });
});
