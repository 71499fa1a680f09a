import { describe, expect, it } from 'vitest';
import { GLOW_MARGIN, traceBands, type TraceBand } from './traceBands';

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
      expect(bands.filter((b) => inside(b, x, y)).map((b) => b.name), `point ${x},${y}`).toHaveLength(1);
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
