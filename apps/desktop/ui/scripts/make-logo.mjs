// Draws the Vorn logo: a rounded tile with a warm gradient and a bold "V" cut out of it.
// Writes src/assets/logo.png (256x256 RGBA) and public/logo.png (1254x1254 RGB on the dark background).
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}
function png(size, channels, pixel) {
  const row = size * channels + 1;
  const raw = Buffer.alloc(row * size);
  for (let y = 0; y < size; y++) {
    raw[y * row] = 0;
    for (let x = 0; x < size; x++) {
      const px = pixel(x, y);
      for (let c = 0; c < channels; c++) raw[y * row + 1 + x * channels + c] = px[c];
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;
  ihdr[9] = channels === 4 ? 6 : 2;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const stops = [
  [0, [0xff, 0xc4, 0x6b]],
  [0.42, [0xf5, 0x81, 0x4d]],
  [1, [0xf6, 0x5e, 0x8b]],
];
function gradient(t) {
  for (let i = 1; i < stops.length; i++) {
    const [t1, c1] = stops[i];
    const [t0, c0] = stops[i - 1];
    if (t <= t1) {
      const f = (t - t0) / (t1 - t0);
      return c0.map((v, k) => v + (c1[k] - v) * f);
    }
  }
  return stops[stops.length - 1][1];
}
const clamp = (v) => Math.max(0, Math.min(1, v));
// Signed distance to a rounded square centred at 0.5 (unit coordinates).
function tile(u, v) {
  const half = 0.42,
    r = 0.12;
  const qx = Math.abs(u - 0.5) - half + r,
    qy = Math.abs(v - 0.5) - half + r;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
}
function segment(u, v, ax, ay, bx, by) {
  const px = u - ax,
    py = v - ay,
    dx = bx - ax,
    dy = by - ay;
  const h = clamp((px * dx + py * dy) / (dx * dx + dy * dy));
  return Math.hypot(px - dx * h, py - dy * h);
}
// The "V": two strokes meeting at the bottom, with a small spark above the right arm.
function mark(u, v) {
  const w = 0.062;
  const stroke = Math.min(segment(u, v, 0.31, 0.3, 0.5, 0.7), segment(u, v, 0.69, 0.3, 0.5, 0.7)) - w;
  const spark = Math.hypot(u - 0.72, v - 0.2) - 0.045;
  return Math.min(stroke, spark);
}
function sample(u, v, aa) {
  const inTile = clamp(0.5 - tile(u, v) / aa);
  const inMark = clamp(0.5 - mark(u, v) / aa);
  // 150 degree gradient: from top-left-ish towards bottom-right.
  const t = clamp((u * 0.5 + v * 0.866) / 1.366);
  const g = gradient(t);
  const ink = [0x1a, 0x0c, 0x06];
  const rgb = g.map((c, k) => c + (ink[k] - c) * inMark);
  return { rgb, alpha: inTile };
}

const here = (p) => fileURLToPath(new URL(p, import.meta.url));

writeFileSync(
  here('../src/assets/logo.png'),
  png(256, 4, (x, y) => {
    const { rgb, alpha } = sample((x + 0.5) / 256, (y + 0.5) / 256, 1 / 256);
    return [...rgb.map(Math.round), Math.round(alpha * 255)];
  }),
);

const bg = [0x0b, 0x0c, 0x0f];
writeFileSync(
  here('../public/logo.png'),
  png(1254, 3, (x, y) => {
    const { rgb, alpha } = sample((x + 0.5) / 1254, (y + 0.5) / 1254, 1 / 1254);
    return rgb.map((c, k) => Math.round(bg[k] + (c - bg[k]) * alpha));
  }),
);
