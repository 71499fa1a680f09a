import { useId, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { bandKeyframes, bandSpans, traceBands } from './traceBands';

interface FocusTraceProps {
  radius: number;
  color: string;
  active: boolean;
  duration?: number;
}

// One dash, a tenth of the perimeter, circling the border of the positioned parent while active.
// The border is drawn in four bands along the edges, each showing its part of the one outline:
// every frame of the dash then repaints those bands only, not the whole composer beneath. Each band
// runs the one cycle but holds still while the dash and its glow are elsewhere, so a frame repaints
// only the band or two the dash is passing.
export function FocusTrace({ radius, color, active, duration = 2.6 }: FocusTraceProps) {
  const layerRef = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  const name = `vorn-trace-${useId().replace(/[^a-zA-Z0-9_-]/g, '')}`;
  const keyframes = useMemo(() => {
    const spans = bandSpans(size.width, size.height, radius);
    return [...spans].map(([band, s]) => bandKeyframes(`${name}-${band}`, s)).join('\n');
  }, [name, size.width, size.height, radius]);

  useLayoutEffect(() => {
    const layer = layerRef.current;
    if (!layer) return;
    const measure = () => {
      const box = layer.getBoundingClientRect();
      setSize((old) =>
        old.width === box.width && old.height === box.height ? old : { width: box.width, height: box.height },
      );
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(layer);
    return () => observer.disconnect();
  }, []);

  const outline = (band: string) => (
    <rect
      x={0.5}
      y={0.5}
      width={Math.max(0, size.width - 1)}
      height={Math.max(0, size.height - 1)}
      rx={radius}
      ry={radius}
      fill="none"
      stroke={color}
      strokeWidth={1}
      strokeOpacity={0.7}
      strokeLinecap="round"
      pathLength={100}
      strokeDasharray="10 90"
      style={{
        filter: `drop-shadow(0 0 2px ${color})`,
        animation: active ? `${name}-${band} ${duration}s linear infinite` : 'none',
      }}
    />
  );

  return (
    <div ref={layerRef} aria-hidden="true" className="trace-layer" style={{ opacity: active ? 1 : 0 }}>
      <style>{keyframes}</style>
      {traceBands(size.width, size.height, radius).map((band) => (
        <svg
          key={band.name}
          viewBox={`${band.x} ${band.y} ${band.width} ${band.height}`}
          className="trace-band"
          style={{ left: band.x, top: band.y, width: band.width, height: band.height }}
        >
          {outline(band.name)}
        </svg>
      ))}
    </div>
  );
}
