// Standard padded Base64, as every terminal event and tail carries it.

type FromBase64 = (b64: string) => Uint8Array;

// The engine's own decoder where it has one (WebKit does): the character loop below costs a
// large share of the page's time during a fast terminal stream.
function nativeDecoder(): FromBase64 | undefined {
  const fromBase64 = (Uint8Array as unknown as { fromBase64?: FromBase64 }).fromBase64;
  return typeof fromBase64 === 'function' ? fromBase64 : undefined;
}

// Both paths throw on input that does not decode.
export function decodeBase64Bytes(b64: string): Uint8Array {
  const fromBase64 = nativeDecoder();
  if (fromBase64) return fromBase64.call(Uint8Array, b64);
  const binary = atob(b64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const utf8 = new TextDecoder('utf-8');

// Malformed UTF-8 becomes U+FFFD; Base64 that does not decode gives the empty text.
export function decodeBase64Text(b64: string): string {
  try {
    return utf8.decode(decodeBase64Bytes(b64));
  } catch {
    return '';
  }
}
