import { ColouredLine } from '../ColouredLines';

// One line coloured by the highlighter; an empty line keeps its height with a no-break space.
export function HighlightedText({ text, lang }: { text: string; lang: string }) {
  if (text === '') return <>{'\u00a0'}</>;
  return <ColouredLine line={text} lang={lang} />;
}
