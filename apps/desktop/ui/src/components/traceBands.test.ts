import { describe, expect, it } from 'vitest';
import { bandKeyframes, bandSpans, DASH, GLOW_MARGIN, outlinePoints, traceBands, type TraceBand } from './traceBands';

const inside = (b: TraceBand, x: number, y: number) => x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;

// Points of the ring from the glow outside the border to the end of the corner arcs inside it.
function ringPoints(width: number, height: number, radius: number): [number, number][] {
  const points: [number, number][] = [];
  const depth = Math.ceil(radius) + 1;
  for (let x = -GLOW_MARGIN + 0.5; x < width + GLOW_MARGIN; x += 1) {
    for (let y = -GLOW_MARGIN + 0.5; y < height + GLOW_MARGIN; y += 1) {
      const fromEdge = Math.min(x, y, width - x, height - y);
      if (fromEdge < Math.min(depth, height / 2)) points.push([x, y]);
    }
  }
  return points;
}

describe('traceBands', () => {
  it.each([
    ['hero composer', 720, 164, 16],
    ['compact composer', 540, 118, 12],
    ['shorter than two corners', 300, 20, 16],
    ['fractional size', 612.5, 140.25, 12],
  ])('covers the border and its glow exactly once: %s', (_, width, height, radius) => {
    const bands = traceBands(width, height, radius);
    for (const [x, y] of ringPoints(width, height, radius)) {
      expect(
        bands.filter((b) => inside(b, x, y)).map((b) => b.name),
        `point ${x},${y}`,
      ).toHaveLength(1);
    }
  });

  it('keeps the middle of the box out of every band', () => {
    const bands = traceBands(720, 164, 16);
    expect(bands.some((b) => inside(b, 360, 82))).toBe(false);
    const area = bands.reduce((sum, b) => sum + b.width * b.height, 0);
    expect(area).toBeLessThan(0.4 * (720 + 2 * GLOW_MARGIN) * (164 + 2 * GLOW_MARGIN));
  });

  it('draws nothing before the box has a size', () => {
    expect(traceBands(0, 0, 16)).toEqual([]);
  });
});

// The dash offset a band's keyframes give at cycle fraction f: linear runs are interpolated, holds
// keep the value of the keyframe that starts them.
function offsetAt(keyframes: string, f: number): number {
  const frames = [
    ...keyframes.matchAll(
      /([\d.]+)%\s*\{\s*stroke-dashoffset:\s*([\d.]+);(?:\s*animation-timing-function:\s*([\w-]+);)?/g,
    ),
  ].map((m) => ({ at: Number(m[1]) / 100, value: Number(m[2]), timing: m[3] ?? 'linear' }));
  if (frames.length === 0) return 100 * (1 - f); // from/to: the whole cycle
  for (let i = 0; i + 1 < frames.length; i++) {
    const a = frames[i]!;
    const b = frames[i + 1]!;
    if (f < a.at || f >= b.at) continue;
    return a.timing === 'step-end' ? a.value : a.value + ((b.value - a.value) * (f - a.at)) / (b.at - a.at);
  }
  return frames[frames.length - 1]!.value;
}

const distance = (b: TraceBand, x: number, y: number) =>
  Math.hypot(Math.max(b.x - x, 0, x - (b.x + b.width)), Math.max(b.y - y, 0, y - (b.y + b.height)));

describe('bands that hold still while the dash is elsewhere', () => {
  it.each([
    ['hero composer', 720, 164, 16],
    ['compact composer', 540, 118, 12],
    ['shorter than two corners', 300, 20, 16],
    ['fractional size', 612.5, 140.25, 12],
  ])('show in every band what the whole cycle shows there: %s', (_, width, height, radius) => {
    const bands = traceBands(width, height, radius);
    const spans = bandSpans(width, height, radius);
    const points = outlinePoints(width, height, radius);
    // The dash starting at `start` (a fraction of the outline) reaches the band with its glow.
    const reaches = (band: TraceBand, start: number) =>
      points.some((p) => (p.at - start + 1) % 1 <= DASH && distance(band, p.x, p.y) <= GLOW_MARGIN);
    let moving = 0;
    let samples = 0;
    for (const band of bands) {
      const keyframes = bandKeyframes('t', spans.get(band.name)!);
      for (let f = 0; f < 1; f += 0.002) {
        samples++;
        const held = offsetAt(keyframes, f);
        const shown = (((1 - held / 100) % 1) + 1) % 1;
        const same = Math.abs(((shown - f + 1.5) % 1) - 0.5) < 1e-6;
        if (same) moving++;
        else {
          expect(reaches(band, f), `${band.name} at ${f.toFixed(3)}: the dash is there`).toBe(false);
          expect(reaches(band, shown), `${band.name} at ${f.toFixed(3)}: the held dash shows`).toBe(false);
        }
      }
    }
    // Two bands at a time at most on average, against all four every frame.
    expect(moving / (samples / bands.length)).toBeLessThan(2);
  });
});
