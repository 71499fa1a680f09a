import { useEffect, useRef } from 'react';
import { motionAllowed, watchMotion } from '../lib/view/motion';

interface Particle {
  x: number;
  y: number;
  vx: number;
  vy: number;
  r: number;
}

// Velocities are pixels per 33 ms frame. The drift is at most 1.8 px a second along each axis, so a
// frame every 250 ms still moves a dot by under half a pixel (drawn smoothed, no visible jump). Each
// frame repaints the whole window under the field (a full repaint costs some 20 ms of CPU without a
// GPU), so this is an eighth of the repaints of 30 frames a second.
const FRAME_MS = 33;
const DRAW_EVERY_MS = 250;
const LINK_DISTANCE = 132;
const FALLBACK_COLOR = '#5c5c64';

function readColor(): string {
  const value = getComputedStyle(document.documentElement).getPropertyValue('--fg-3').trim();
  return value || FALLBACK_COLOR;
}

function makeParticles(count: number, width: number, height: number): Particle[] {
  return Array.from({ length: count }, () => ({
    x: Math.random() * width,
    y: Math.random() * height,
    vx: (Math.random() - 0.5) * 0.12,
    vy: (Math.random() - 0.5) * 0.12,
    r: Math.random() * 1.4 + 0.7,
  }));
}

// Moves each particle by `frames` frames, bouncing off the edges.
function stepParticles(particles: Particle[], width: number, height: number, frames: number): void {
  for (const p of particles) {
    p.x += p.vx * frames;
    p.y += p.vy * frames;
    if (p.x < 0 || p.x > width) p.vx = -p.vx;
    if (p.y < 0 || p.y > height) p.vy = -p.vy;
  }
}

function draw(ctx: CanvasRenderingContext2D, particles: Particle[], color: string, width: number, height: number) {
  ctx.clearRect(0, 0, width, height);
  ctx.lineWidth = 1;
  ctx.strokeStyle = color;
  ctx.fillStyle = color;
  for (let i = 0; i < particles.length; i++) {
    const a = particles[i]!;
    for (let j = i + 1; j < particles.length; j++) {
      const b = particles[j]!;
      const d = Math.hypot(a.x - b.x, a.y - b.y);
      if (d > LINK_DISTANCE) continue;
      ctx.globalAlpha = (1 - d / LINK_DISTANCE) * 0.16;
      ctx.beginPath();
      ctx.moveTo(a.x, a.y);
      ctx.lineTo(b.x, b.y);
      ctx.stroke();
    }
  }
  ctx.globalAlpha = 0.34;
  for (const p of particles) {
    ctx.beginPath();
    ctx.arc(p.x, p.y, p.r, 0, Math.PI * 2);
    ctx.fill();
  }
  ctx.globalAlpha = 1;
}

// Slowly drifting dots joined by faint lines, filling the positioned parent.
export function ParticleField({ density = 46 }: { density?: number }) {
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext('2d');
    if (!canvas || !ctx) return;
    const ratio = Math.min(window.devicePixelRatio || 1, 2);
    let width = 0;
    let height = 0;
    let color = readColor();
    let particles: Particle[] = [];
    let last: number | undefined;
    let frame = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;

    const resize = () => {
      const box = canvas.getBoundingClientRect();
      width = box.width;
      height = box.height;
      canvas.width = Math.floor(width * ratio);
      canvas.height = Math.floor(height * ratio);
      ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
      color = readColor();
      if (particles.length === 0) particles = makeParticles(density, width, height);
      // A resized canvas is blank until it is drawn again.
      draw(ctx, particles, color, width, height);
    };

    // Drawn in an animation frame; the timer asks for the next one. Nothing is drawn while the window
    // is unfocused or hidden, or less motion is asked for: the dots then stand where they were.
    const tick = (now: number) => {
      frame = 0;
      if (last !== undefined) {
        const elapsed = Math.min(now - last, 2 * DRAW_EVERY_MS);
        stepParticles(particles, width, height, Math.max(0, elapsed) / FRAME_MS);
      }
      last = now;
      draw(ctx, particles, color, width, height);
      timer = setTimeout(() => {
        timer = undefined;
        if (motionAllowed()) frame = requestAnimationFrame(tick);
      }, DRAW_EVERY_MS);
    };
    const resume = () => {
      if (!motionAllowed() || frame !== 0 || timer !== undefined) return;
      last = undefined;
      frame = requestAnimationFrame(tick);
    };

    resize();
    const sizeObserver = typeof ResizeObserver === 'undefined' ? undefined : new ResizeObserver(resize);
    sizeObserver?.observe(canvas);
    const themeObserver = new MutationObserver(() => {
      color = readColor();
      draw(ctx, particles, color, width, height);
    });
    themeObserver.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
    const unwatch = watchMotion(resume);
    resume();

    return () => {
      unwatch();
      clearTimeout(timer);
      cancelAnimationFrame(frame);
      sizeObserver?.disconnect();
      themeObserver.disconnect();
    };
  }, [density]);

  return <canvas ref={canvasRef} aria-hidden="true" className="particles" />;
}
