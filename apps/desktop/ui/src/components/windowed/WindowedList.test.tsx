import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { scrollBox } from '../../test/scroll';
import { WindowedList } from './WindowedList';

const ROW = 28;
const COUNT = 2000;

// jsdom lays nothing out: an element's top here is the sum of the heights its earlier siblings set.
function layOutBySiblings() {
  vi.spyOn(HTMLElement.prototype, 'offsetTop', 'get').mockImplementation(function (this: HTMLElement) {
    let top = 0;
    for (let s = this.previousElementSibling; s; s = s.previousElementSibling)
      top += parseFloat((s as HTMLElement).style.height) || 0;
    return top;
  });
}

function List({ above = 0 }: { above?: number }) {
  return (
    <div data-testid="box" style={{ overflowY: 'auto', height: 768 }}>
      <div style={{ height: above }} />
      <WindowedList
        count={COUNT}
        estimate={ROW}
        getKey={(i) => i}
        renderRow={(i) => <button style={{ height: ROW }}>row {i}</button>}
      />
    </div>
  );
}

const drawn = (i: number) => screen.queryByRole('button', { name: `row ${i}` });
const scrollTo = (top: number) => act(() => scrollBox(screen.getByTestId('box'), top));

afterEach(() => {
  vi.restoreAllMocks();
});

describe('WindowedList', () => {
  // A list below other content starts that far down its box: scrolled to its row 1000, that row is
  // drawn, and the drawn rows stand at their own place in the list.
  it.each([0, 300 * ROW])('draws the rows in view with %i px of content above the list', (above) => {
    layOutBySiblings();
    render(<List above={above} />);
    expect(drawn(0)).not.toBeNull();
    scrollTo(above + 1000 * ROW);
    for (const i of [1000, 1010, 1020]) expect(drawn(i)).not.toBeNull();
    for (const i of [0, 960, 1060]) expect(drawn(i)).toBeNull();
    const rows = drawn(1000)!.closest('[data-index]')!.parentElement!;
    const first = Number(rows.firstElementChild!.getAttribute('data-index'));
    expect(rows.style.transform).toBe(`translateY(${first * ROW}px)`);
  });

  it('keeps the row holding the focus drawn while it is scrolled out of view, and lets it go after', () => {
    render(<List />);
    act(() => drawn(3)!.focus());
    scrollTo(1000 * ROW);
    expect(drawn(1000)).not.toBeNull();
    expect(drawn(3)).not.toBeNull();
    expect(document.activeElement).toBe(drawn(3));

    act(() => drawn(3)!.blur());
    scrollTo(1001 * ROW);
    expect(drawn(3)).toBeNull();
  });
});
