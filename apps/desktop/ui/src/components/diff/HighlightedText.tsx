import { TOKEN_COLORS, tokenizeLine } from '../../lib/editor/highlight';

// One line coloured by the highlighter; an empty line keeps its height with a no-break space.
export function HighlightedText({ text, lang }: { text: string; lang: string }) {
  if (text === '') return <>{'\u00a0'}</>;
  return (
    <>
      {tokenizeLine(text, lang).map((token, i) => (
        <span key={i} style={{ color: TOKEN_COLORS[token.t] }}>
          {token.v}
        </span>
      ))}
    </>
  );
}
