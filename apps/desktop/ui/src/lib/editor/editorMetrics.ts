// The editor's row metrics. The stylesheet lays the text out from the custom properties below, set
// on the editor's body, so that the rows counted here are the rows drawn.

// Every line is one row of this height while lines do not wrap.
export const EDITOR_LINE_HEIGHT = 20;
// The text's padding above its first line.
export const EDITOR_TOP_PADDING = 12;
// A tab's width in characters.
export const EDITOR_TAB_SIZE = 2;

export const EDITOR_METRIC_PROPERTIES: Readonly<Record<string, string>> = {
  '--editor-line-height': `${EDITOR_LINE_HEIGHT}px`,
  '--editor-top-padding': `${EDITOR_TOP_PADDING}px`,
  '--editor-tab-size': String(EDITOR_TAB_SIZE),
};
