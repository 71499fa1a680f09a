import { act, render } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { ParticleField } from './ParticleField';

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it('draws nothing while the window is unfocused, and moves on from where it stood once focused', async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
  const draws = vi.fn();
  const ignore = () => {};
  // Every other drawing call does nothing; each frame begins with one clearRect.
  const ctx = new Proxy({ clearRect: draws } as Record<string, unknown>, {
    get: (target, key) => target[key as string] ?? ignore,
    set: () => true,
  });
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(ctx as unknown as CanvasRenderingContext2D);
  const focused = vi.spyOn(document, 'hasFocus').mockReturnValue(false);
  render(<ParticleField density={4} />);
  const first = draws.mock.calls.length;
  await act(async () => vi.advanceTimersByTimeAsync(5_000));
  expect(draws.mock.calls.length).toBe(first);

  focused.mockReturnValue(true);
  act(() => window.dispatchEvent(new Event('focus')));
  await act(async () => vi.advanceTimersByTimeAsync(5_000));
  const running = draws.mock.calls.length;
  expect(running).toBeGreaterThan(first + 5);

  focused.mockReturnValue(false);
  act(() => window.dispatchEvent(new Event('blur')));
  await act(async () => vi.advanceTimersByTimeAsync(1_000));
  const stopped = draws.mock.calls.length;
  await act(async () => vi.advanceTimersByTimeAsync(5_000));
  expect(draws.mock.calls.length).toBe(stopped);
});
