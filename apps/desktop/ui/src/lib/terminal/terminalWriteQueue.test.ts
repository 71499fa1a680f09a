import { describe, expect, it } from 'vitest';
import { FakeTerminal } from '../../test/fakeXterm';
import { TerminalWriteQueue } from './terminalWriteQueue';

const LIMIT = 1000;

// Distinct bytes per chunk so order and loss both show in the concatenation.
function chunks(count: number, size: number): Uint8Array[] {
  return Array.from({ length: count }, (_, i) => new Uint8Array(size).fill(i % 251));
}

function concat(parts: Array<string | Uint8Array>): number[] {
  return parts.flatMap((p) => (typeof p === 'string' ? [...p].map((c) => c.charCodeAt(0)) : [...p]));
}

function inFlightBytes(term: FakeTerminal): number {
  const pending = term.writes.slice(term.writes.length - term.pendingWrites.length);
  return pending.reduce((n, p) => n + (typeof p === 'string' ? p.length : p.byteLength), 0);
}

describe('TerminalWriteQueue', () => {
  it.each([
    ['small chunks', 200, 300],
    ['chunks that do not divide the limit', 70, 333],
    ['chunks larger than the limit', 12, 2500],
  ])('a burst of %s arrives whole and in order, with what is in flight bounded', (_, count, size) => {
    const term = new FakeTerminal();
    const queue = new TerminalWriteQueue(term, LIMIT);
    const sent = chunks(count, size);
    for (const chunk of sent) queue.push(chunk);
    const bound = Math.max(LIMIT, size);
    expect(concat(term.writes).length).toBeLessThanOrEqual(bound);
    let rounds = 0;
    while (term.pendingWrites.length > 0) {
      expect(inFlightBytes(term)).toBeLessThanOrEqual(bound);
      expect(queue.inFlight).toBe(inFlightBytes(term));
      // xterm.js parses some of what it holds, then the next pieces are handed over.
      term.completeWrites(1 + (rounds++ % 3));
    }
    expect(queue.queued).toBe(0);
    expect(term.writes).toHaveLength(count);
    expect(concat(term.writes)).toEqual(concat(sent));
  });

  it('hands the exit line over after all queued data, and reports it only then', () => {
    const term = new FakeTerminal();
    const queue = new TerminalWriteQueue(term, LIMIT);
    const written: string[] = [];
    for (const chunk of chunks(5, 600)) queue.push(chunk);
    queue.push('[exit]', { written: () => written.push('exit') });
    expect(written).toEqual([]);
    while (term.pendingWrites.length > 0) term.completeWrites(1);
    expect(written).toEqual(['exit']);
    expect(term.writes.at(-1)).toBe('[exit]');
    expect(term.writes).toHaveLength(6);
  });

  it('a sink that completes inside write keeps the order', () => {
    const parts: Array<string | Uint8Array> = [];
    const queue = new TerminalWriteQueue(
      {
        write(data, callback) {
          parts.push(data);
          callback?.();
        },
      },
      LIMIT,
    );
    const sent = chunks(20, 400);
    for (const chunk of sent) queue.push(chunk);
    expect(concat(parts)).toEqual(concat(sent));
    expect(queue.inFlight).toBe(0);
  });

  it('disposing drops what waits, and late completions write nothing more', () => {
    const term = new FakeTerminal();
    const queue = new TerminalWriteQueue(term, LIMIT);
    let exited = false;
    for (const chunk of chunks(10, 400)) queue.push(chunk);
    queue.push('[exit]', { written: () => (exited = true) });
    const before = term.writes.length;
    queue.dispose();
    term.completeWrites();
    queue.push(new Uint8Array([1]));
    expect(term.writes).toHaveLength(before);
    expect(exited).toBe(false);
  });

  it('reports each piece parsed once, in order, and disposing settles the rest exactly once', () => {
    const term = new FakeTerminal();
    const queue = new TerminalWriteQueue(term, LIMIT);
    const parsed: number[] = [];
    chunks(6, 400).forEach((chunk, i) => queue.push(chunk, { parsed: () => parsed.push(i) }));
    expect(parsed).toEqual([]);
    term.completeWrites(1);
    expect(parsed).toEqual([0]);
    term.completeWrites(1);
    expect(parsed).toEqual([0, 1]);
    // Two handed over and unparsed, two still waiting here.
    queue.dispose();
    expect(parsed.sort()).toEqual([0, 1, 2, 3, 4, 5]);
    term.completeWrites();
    queue.push(new Uint8Array([1]), { parsed: () => parsed.push(6) });
    expect(parsed).toHaveLength(7);
  });
});
