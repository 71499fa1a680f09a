// Checks for values read back from storage, where an older or newer version may have left anything.

export const isBool = (value: unknown): value is boolean => typeof value === 'boolean';

export const isText = (value: unknown): value is string => typeof value === 'string';

export const isTextOrNull = (value: unknown): value is string | null => value === null || typeof value === 'string';

export const isTime = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

export const oneOf =
  <V extends string>(...values: readonly V[]) =>
  (value: unknown): value is V =>
    typeof value === 'string' && (values as readonly string[]).includes(value);

// The value when it passes the check, else the fallback.
export const orDefault = <V>(value: unknown, check: (v: unknown) => v is V, fallback: V): V =>
  check(value) ? value : fallback;
