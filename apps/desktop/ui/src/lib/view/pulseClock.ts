const PULSE = 'vorn-pulse';

// Every pulsing dot steps on one clock. A dot that starts pulsing later (a tile once its poll finds
// the agent live, the title bar's pod) would otherwise step at times of its own, and each dot's steps
// would be updates of the page of their own. Returns the undo.
export function alignPulses(root: Document = document): () => void {
  const align = (event: Event) => {
    if ((event as AnimationEvent).animationName !== PULSE) return;
    const target = event.target;
    if (!(target instanceof Element) || typeof target.getAnimations !== 'function') return;
    for (const animation of target.getAnimations()) {
      if ((animation as CSSAnimation).animationName === PULSE) animation.startTime = 0;
    }
  };
  root.addEventListener('animationstart', align);
  return () => root.removeEventListener('animationstart', align);
}
