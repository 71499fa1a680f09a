/*
 * Serves embedded, Brotli-compressed assets. find() maps a request path onto a stored entry
 * through a fixed list of fallbacks and decodes it whole with brotli_decode(). content_type()
 * names the media type from the file extension.
 */
#include "desk/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace desk {

std::optional<std::vector<unsigned char>> brotli_decode(std::span<const unsigned char> data) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  // Creation returns null when the decoder cannot be allocated.
  if (!state) return std::nullopt;
  std::vector<unsigned char> out;
  const uint8_t* next_in = data.data();
  size_t avail_in = data.size();
  // A 64 KiB stack chunk; output of any size is gathered into `out` one chunk per call.
  unsigned char buf[65536];
  for (;;) {
    uint8_t* next_out = buf;
    size_t avail_out = sizeof buf;
    BrotliDecoderResult r =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // Appended before the result is checked, because the call that reports success may also have
    // written the last bytes.
    out.insert(out.end(), buf, next_out);
    if (r == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // error, or the stream ended early
  }
}

std::string_view content_type(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"txt", "text/plain; charset=utf-8"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"svg", "image/svg+xml"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wasm", "application/wasm"},
  };
  // Only the last path segment is searched for a dot. "/v1.2/README" gives octet-stream, and
  // "/x/App.JS" yields "js" after lowercasing, so text/javascript.
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [e, type] : kTypes)
    if (e == ext) return type;
  return "application/octet-stream";
}

// Linear scan; the first entry with an equal path wins.
const EmbeddedAsset* Assets::exact(std::string_view path) const {
  for (const auto& a : table_)
    if (a.path == path) return &a;
  return nullptr;
}

std::optional<Assets::Found> Assets::find(std::string_view request_path) const {
  std::string path(request_path);
  if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  std::string base = path;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // For "docs/": path "/docs/", base "/docs", then "/docs.html", "/docs/index.html", and finally
  // "/index.html" as the catch-all.
  const std::string candidates[] = {path, base + ".html", base + "/index.html", "/index.html"};
  for (const auto& c : candidates) {
    if (const EmbeddedAsset* a = exact(c)) {
      auto bytes = brotli_decode(a->brotli);
      // A match that fails to decode ends the search rather than trying later candidates; the
      // returned path is the candidate that matched, not the request.
      if (!bytes) return std::nullopt;
      return Found{c, std::move(*bytes)};
    }
  }
  return std::nullopt;
}

}  // namespace desk
