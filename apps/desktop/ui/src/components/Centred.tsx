import type { CSSProperties, ReactNode } from 'react';

interface CentredProps {
  children: ReactNode;
  className?: string;
  // Where the state sits: its size, padding and spacing in the place that shows it.
  style?: CSSProperties;
}

// An empty or waiting state: its lines stacked in the middle of its place, in the faint text colour.
export function Centred({ children, className, style }: CentredProps) {
  return (
    <div className={className === undefined ? 'centred' : `centred ${className}`} style={style}>
      {children}
    </div>
  );
}
