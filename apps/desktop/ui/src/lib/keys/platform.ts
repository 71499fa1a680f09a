// A macOS web view; WebKitGTK's user agent never contains "Mac".
export function onMac(): boolean {
  return /Mac|iPhone|iPad/.test(navigator.userAgent);
}
