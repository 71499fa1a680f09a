import { useLayoutEffect, useRef, useState } from 'react';

interface FocusTraceProps {
  radius: number;
  color: string;
  active: boolean;
  duration?: number;
}

// One dash, a tenth of the perimeter, circling the border of the positioned parent while active.
export function FocusTrace({ radius, color, active, duration = 2.6 }: FocusTraceProps) {
  const svgRef = useRef<SVGSVGElement>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });

  useLayoutEffect(() => {
    const svg = svgRef.current;
    if (!svg) return;
    const measure = () => {
      const box = svg.getBoundingClientRect();
      setSize((old) => (old.width === box.width && old.height === box.height ? old : { width: box.width, height: box.height }));
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(svg);
    return () => observer.disconnect();
  }, []);

  return (
    <svg
      ref={svgRef}
      aria-hidden="true"
      style={{
        position: 'absolute',
        inset: 0,
        width: '100%',
        height: '100%',
        pointerEvents: 'none',
        overflow: 'visible',
        zIndex: 2,
        opacity: active ? 1 : 0,
        transition: 'opacity 0.25s ease',
      }}
    >
      <style>{'@keyframes vorn-trace { from { stroke-dashoffset: 100; } to { stroke-dashoffset: 0; } }'}</style>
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
          animation: active ? `vorn-trace ${duration}s linear infinite` : 'none',
        }}
      />
    </svg>
  );
}
