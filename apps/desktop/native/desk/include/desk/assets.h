#pragma once
// The web assets compressed into the executable at build time (one Brotli stream each).
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

struct EmbeddedAsset {
  std::string_view path;  // served path, beginning with "/"
  std::span<const unsigned char> brotli;
};

// The table written by desk-embed; linked from the generated source.
std::span<const EmbeddedAsset> embedded_assets();

class Assets {
 public:
  explicit Assets(std::span<const EmbeddedAsset> table) : table_(table) {}
  // The asset for a request path, with the fallbacks path + ".html", path + "/index.html", "/index.html".
  // Returns the served path and the decoded bytes.
  struct Found {
    std::string path;
    std::vector<unsigned char> bytes;
  };
  std::optional<Found> find(std::string_view request_path) const;
  const EmbeddedAsset* exact(std::string_view path) const;
  std::span<const EmbeddedAsset> table() const { return table_; }

 private:
  std::span<const EmbeddedAsset> table_;
};

// The Content-Type for a served path, by its extension; "application/octet-stream" when unknown.
std::string_view content_type(std::string_view path);

// Decodes one Brotli stream; std::nullopt when the stream is corrupt.
std::optional<std::vector<unsigned char>> brotli_decode(std::span<const unsigned char> data);

}  // namespace desk
