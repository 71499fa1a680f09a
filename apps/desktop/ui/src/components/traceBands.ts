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
