// Commands reject with the native side's plain text; anything else (NotDesktop, a thrown Error)
// is shown by its message.
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
