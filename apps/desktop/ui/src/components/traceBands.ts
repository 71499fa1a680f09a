export interface TraceBand {
  name: 'top' | 'bottom' | 'left' | 'right';
  x: number;
  y: number;
  width: number;
  height: number;
}

// Room outside the border for the stroke's 2 px glow.
export const GLOW_MARGIN = 6;

// Four bands that together cover the border of a box of `width` × `height` with rounded corners of
// `radius`, and the glow around it, without overlapping (an overlap would draw the dash twice):
// the top and bottom bands span the full width with the corners, the sides fill the rest.
export function traceBands(width: number, height: number, radius: number, margin = GLOW_MARGIN): TraceBand[] {
  if (width <= 0 || height <= 0) return [];
  // The corner arcs and the 1 px stroke inside them; at most half the height each.
  const edge = Math.min(Math.ceil(radius) + 1, Math.floor(height / 2));
  const side = Math.max(0, height - 2 * edge);
  const bands: TraceBand[] = [
    { name: 'top', x: -margin, y: -margin, width: width + 2 * margin, height: edge + margin },
    { name: 'bottom', x: -margin, y: height - edge, width: width + 2 * margin, height: edge + margin },
  ];
  if (side > 0) {
    bands.push(
      { name: 'left', x: -margin, y: edge, width: edge + margin, height: side },
      { name: 'right', x: width - edge, y: edge, width: edge + margin, height: side },
    );
  }
  return bands;
}

// The dash is a tenth of the outline; it starts where the offset puts it and runs clockwise.
export const DASH = 0.1;

// A stretch of the cycle (fractions of it, start < end, within [0, 1]).
export type Span = [number, number];

// Points along the outline the trace draws (the SVG rectangle at 0.5, 0.5, 1 px smaller than the box,
// corners clamped as SVG clamps them), each with its distance along the outline as a fraction of it.
export function outlinePoints(
  width: number,
  height: number,
  radius: number,
  step = 1,
): { x: number; y: number; at: number }[] {
  const w = Math.max(0, width - 1);
  const h = Math.max(0, height - 1);
  const rx = Math.min(radius, w / 2);
  const ry = Math.min(radius, h / 2);
  // SVG's rectangle path: from the end of the top-left corner clockwise, each corner a quarter ellipse.
  const corner = (cx: number, cy: number, from: number): [number, number][] =>
    Array.from({ length: 33 }, (_, i) => {
      const a = from + (i / 32) * (Math.PI / 2);
      return [cx + rx * Math.cos(a), cy + ry * Math.sin(a)];
    });
  const x0 = 0.5;
  const y0 = 0.5;
  const path: [number, number][] = [
    [x0 + rx, y0],
    ...corner(x0 + w - rx, y0 + ry, -Math.PI / 2),
    ...corner(x0 + w - rx, y0 + h - ry, 0),
    ...corner(x0 + rx, y0 + h - ry, Math.PI / 2),
    ...corner(x0 + rx, y0 + ry, Math.PI),
  ];
  const lengths = [0];
  for (let i = 1; i < path.length; i++)
    lengths.push(lengths[i - 1]! + Math.hypot(path[i]![0] - path[i - 1]![0], path[i]![1] - path[i - 1]![1]));
  const total = lengths[lengths.length - 1]!;
  const points: { x: number; y: number; at: number }[] = [];
  if (total <= 0) return points;
  for (let i = 1; i < path.length; i++) {
    const [ax, ay] = path[i - 1]!;
    const [bx, by] = path[i]!;
    const span = lengths[i]! - lengths[i - 1]!;
    const n = Math.max(1, Math.ceil(span / step));
    for (let k = 0; k < n; k++) {
      const t = k / n;
      points.push({ x: ax + (bx - ax) * t, y: ay + (by - ay) * t, at: (lengths[i - 1]! + span * t) / total });
    }
  }
  return points;
}

const distanceToBand = (b: TraceBand, x: number, y: number) =>
  Math.hypot(Math.max(b.x - x, 0, x - (b.x + b.width)), Math.max(b.y - y, 0, y - (b.y + b.height)));

// When in the cycle each band has part of the dash or its glow in it: the rest of the time the band
// may hold still, and only the bands the dash is passing are repainted. A point of the outline counts
// for a band when its glow (the margin, plus a pixel for the round cap) reaches into the band.
export function bandSpans(
  width: number,
  height: number,
  radius: number,
  margin = GLOW_MARGIN,
): Map<TraceBand['name'], Span[]> {
  const bands = traceBands(width, height, radius, margin);
  const points = outlinePoints(width, height, radius);
  const result = new Map<TraceBand['name'], Span[]>();
  const pad = points.length > 0 ? 2 / points.length : 0;
  for (const band of bands) {
    // Stretches of the outline that touch the band, as fractions of it.
    const touching: Span[] = [];
    for (let i = 0; i < points.length; i++) {
      const p = points[i]!;
      if (distanceToBand(band, p.x, p.y) > margin + 1) continue;
      const last = touching[touching.length - 1];
      const end = i + 1 < points.length ? points[i + 1]!.at : 1;
      if (last && p.at - last[1] < 1e-9) last[1] = end;
      else touching.push([p.at, end]);
    }
    // The dash [f, f + DASH] meets the stretch [a, b] for f in [a - DASH, b]; padded by two points,
    // folded into one cycle and merged.
    const spans: Span[] = [];
    for (const [a, b] of touching) {
      const start = a - DASH - pad;
      const end = b + pad;
      if (end - start >= 1) {
        spans.push([0, 1]);
        continue;
      }
      const s = ((start % 1) + 1) % 1;
      const e = s + (end - start);
      if (e <= 1) spans.push([s, e]);
      else spans.push([s, 1], [0, e - 1]);
    }
    spans.sort((p, q) => p[0] - q[0]);
    const merged: Span[] = [];
    for (const span of spans) {
      const last = merged[merged.length - 1];
      if (last && span[0] <= last[1]) last[1] = Math.max(last[1], span[1]);
      else merged.push([...span]);
    }
    result.set(band.name, merged);
  }
  return result;
}

// Keyframes of the dash offset for a band that moves through `spans` and holds still between them:
// in a span the offset runs on as in the whole cycle (100 at its start down to 0 at its end); between
// spans it keeps the value where the dash left the band, stepping only where the next span begins.
export function bandKeyframes(name: string, spans: Span[]): string {
  const offset = (f: number) => +(100 * (1 - f)).toFixed(4);
  const pct = (f: number) => `${+(100 * f).toFixed(4)}%`;
  if (spans.length === 1 && spans[0]![0] <= 0 && spans[0]![1] >= 1) {
    return `@keyframes ${name} { from { stroke-dashoffset: 100; } to { stroke-dashoffset: 0; } }`;
  }
  if (spans.length === 0) return `@keyframes ${name} { from, to { stroke-dashoffset: 100; } }`;
  // The value held across the start of the cycle: where the last span left off.
  const lastEnd = spans[spans.length - 1]![1];
  const frames: string[] = [];
  const wrapsIn = spans[0]![0] <= 0;
  if (!wrapsIn)
    frames.push(
      `0% { stroke-dashoffset: ${lastEnd >= 1 ? 100 : offset(lastEnd)}; animation-timing-function: step-end; }`,
    );
  for (const [s, e] of spans) {
    frames.push(`${pct(s)} { stroke-dashoffset: ${offset(s)}; animation-timing-function: linear; }`);
    frames.push(`${pct(e)} { stroke-dashoffset: ${offset(e)}; animation-timing-function: step-end; }`);
  }
  if (lastEnd < 1) frames.push(`100% { stroke-dashoffset: ${offset(lastEnd)}; }`);
  return `@keyframes ${name} { ${frames.join(' ')} }`;
}
