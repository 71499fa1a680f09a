import { afterEach, describe, expect, it } from 'vitest';
import { DROP_EVENT, dropText, listenForDrops, shellQuote } from './drops';

describe('shellQuote', () => {
  it.each([
    ['/home/ann/notes.md', '/home/ann/notes.md'],
    ['/tmp/a b.txt', "'/tmp/a b.txt'"],
    ["/tmp/it's", "'/tmp/it'\\''s'"],
    ['/tmp/$(rm -rf ~)`x`;&|*?!"\\', "'/tmp/$(rm -rf ~)`x`;&|*?!\"\\'"],
    ['/tmp/line\nbreak', "'/tmp/line\nbreak'"],
    ['/tmp/caf\u00e9', "'/tmp/caf\u00e9'"],
    ['', "''"],
    ['-n', '-n'],
  ])('%j', (text, quoted) => {
    expect(shellQuote(text)).toBe(quoted);
  });
});

describe('dropText', () => {
  it('types paths of files and URIs of links, each quoted and followed by a space', () => {
    expect(
      dropText({
        x: 0,
        y: 0,
        uris: ['file:///tmp/a%20b.txt', 'https://example.org/?q=1&r=2', 'file:///etc/hosts'],
        paths: ['/tmp/a b.txt', null, '/etc/hosts'],
      }),
    ).toBe("'/tmp/a b.txt' 'https://example.org/?q=1&r=2' /etc/hosts ");
  });
});

describe('listenForDrops', () => {
  afterEach(() => {
    document.body.innerHTML = '';
    Reflect.deleteProperty(document, 'elementFromPoint');
  });

  function drop(detail: unknown) {
    window.dispatchEvent(new CustomEvent(DROP_EVENT, { detail }));
  }

  it('types only drops that land on the host or inside it, until removed', () => {
    const host = document.createElement('div');
    const inner = document.createElement('span');
    const elsewhere = document.createElement('div');
    host.append(inner);
    document.body.append(host, elsewhere);
    const at = new Map([
      ['10,10', inner],
      ['500,500', elsewhere],
    ]);
    document.elementFromPoint = (x: number, y: number) => at.get(`${x},${y}`) ?? null;
    const typed: string[] = [];
    const stop = listenForDrops(host, (text) => typed.push(text));

    drop({ x: 10, y: 10, uris: ['file:///tmp/x'], paths: ['/tmp/x'] });
    drop({ x: 500, y: 500, uris: ['file:///tmp/y'], paths: ['/tmp/y'] });
    drop({ x: 1, y: 1, uris: ['file:///tmp/z'], paths: ['/tmp/z'] });
    drop({ x: 10, y: 10, uris: ['file:///tmp/x'] }); // malformed: no paths
    drop({ x: 10, y: 10, uris: [], paths: [] });
    expect(typed).toEqual(['/tmp/x ']);

    stop();
    drop({ x: 10, y: 10, uris: ['file:///tmp/x'], paths: ['/tmp/x'] });
    expect(typed).toEqual(['/tmp/x ']);
  });
});
