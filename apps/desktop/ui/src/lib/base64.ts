// Standard padded Base64, as every terminal event and tail carries it.

export function decodeBase64Bytes(b64: string): Uint8Array {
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
