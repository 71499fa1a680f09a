// git's codes for an unmerged path: both sides touched it and the merge stopped there.
const unmerged = new Set(['UU', 'AA', 'DD', 'AU', 'UA', 'DU', 'UD']);

export const isConflicted = (status: string) => unmerged.has(status);
