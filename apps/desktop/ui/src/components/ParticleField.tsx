import { useEffect, useRef } from 'react';

interface Particle {
  x: number;
  y: number;
  vx: number;
  vy: number;
  r: number;
}

const FRAME_MS = 33;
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

// Moves each particle one frame, bouncing off the edges.
function stepParticles(particles: Particle[], width: number, height: number): void {
  for (const p of particles) {
    p.x += p.vx;
    p.y += p.vy;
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
    const reducedMotion = window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;
    const ratio = Math.min(window.devicePixelRatio || 1, 2);
    let width = 0;
    let height = 0;
    let color = readColor();
    let particles: Particle[] = [];
    let last = -Infinity;
    let frame = 0;

    const resize = () => {
      const box = canvas.getBoundingClientRect();
      width = box.width;
      height = box.height;
      canvas.width = Math.floor(width * ratio);
      canvas.height = Math.floor(height * ratio);
      ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
      color = readColor();
      if (particles.length === 0) particles = makeParticles(density, width, height);
    };

    const tick = (now: number) => {
      if (now - last >= FRAME_MS) {
        last = now;
        if (!reducedMotion) stepParticles(particles, width, height);
        draw(ctx, particles, color, width, height);
      }
      frame = requestAnimationFrame(tick);
    };

    resize();
    const sizeObserver = typeof ResizeObserver === 'undefined' ? undefined : new ResizeObserver(resize);
    sizeObserver?.observe(canvas);
    const themeObserver = new MutationObserver(() => {
      color = readColor();
    });
    themeObserver.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
    frame = requestAnimationFrame(tick);

    return () => {
      cancelAnimationFrame(frame);
      sizeObserver?.disconnect();
      themeObserver.disconnect();
    };
  }, [density]);

  return (
    <canvas
      ref={canvasRef}
      aria-hidden="true"
      style={{ position: 'absolute', inset: 0, width: '100%', height: '100%', pointerEvents: 'none' }}
    />
  );
}
