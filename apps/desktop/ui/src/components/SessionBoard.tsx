import { memo, useLayoutEffect, useRef, useState } from 'react';
import type { Session } from '../lib/stores/sessions';
import { SessionTile } from './SessionTile';
import { WindowedList } from './windowed/WindowedList';

// A tile is at least this wide; the columns share what is left over.
const TILE_MIN_WIDTH = 300;
const GAP = 14;
// A tile's height and the gap under its row, until a row has been measured.
const ROW_ESTIMATE = 224;

export function boardColumns(width: number): number {
  return Math.max(1, Math.floor((width + GAP) / (TILE_MIN_WIDTH + GAP)));
}

interface SessionBoardProps {
  sessions: readonly Session[];
  // Kept the same from render to render by the host: a key in the filter then draws no tile again.
  onOpen: (session: Session) => void;
  onRemove: (session: Session) => void;
}

const BoardTile = memo(function BoardTile({
  session,
  onOpen,
  onRemove,
}: { session: Session } & Omit<SessionBoardProps, 'sessions'>) {
  return <SessionTile session={session} onOpen={() => onOpen(session)} onRemove={() => onRemove(session)} />;
});

// The tiles in rows of as many columns as the width holds; only the rows in view are drawn, so a
// board of hundreds of sessions costs what a screenful does. The same list draws nothing again.
export const SessionBoard = memo(function SessionBoard({ sessions, onOpen, onRemove }: SessionBoardProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const [columns, setColumns] = useState(1);

  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    const place = () => setColumns(boardColumns(box.clientWidth));
    place();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(place);
    observer.observe(box);
    return () => observer.disconnect();
  }, []);

  const rowOf = (row: number) => sessions.slice(row * columns, (row + 1) * columns);
  return (
    <div ref={boxRef}>
      <WindowedList
        count={Math.ceil(sessions.length / columns)}
        estimate={ROW_ESTIMATE}
        overscan={2}
        getKey={(row) => sessions[row * columns]?.id ?? row}
        renderRow={(row) => (
          <div className="board" style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}>
            {rowOf(row).map((s) => (
              <BoardTile key={s.id} session={s} onOpen={onOpen} onRemove={onRemove} />
            ))}
          </div>
        )}
      />
    </div>
  );
});
