/*
 * Maps a path's extension to a language name for the code viewer. file_extension takes the text
 * after the final dot of the path's last component, and language_for_extension looks that text up
 * in a fixed table, front to back.
 */
#include "files/language.h"

#include <array>
#include <utility>

namespace vorn {

namespace {
// Twenty-six pairs. Several extensions share one language; for example "mts" and "cts" both give
// "typescript".
constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kLanguages = {{
    {"rs", "rust"},       {"ts", "typescript"},     {"mts", "typescript"}, {"cts", "typescript"}, {"tsx", "tsx"},
    {"js", "javascript"}, {"mjs", "javascript"},    {"cjs", "javascript"}, {"jsx", "jsx"},        {"py", "python"},
    {"go", "go"},         {"rb", "ruby"},           {"sh", "shell"},       {"zsh", "shell"},      {"bash", "shell"},
    {"md", "markdown"},   {"markdown", "markdown"}, {"php", "php"},        {"yml", "yaml"},       {"yaml", "yaml"},
    {"css", "css"},       {"sql", "sql"},           {"java", "java"},      {"json", "json"},      {"toml", "toml"},
    {"html", "html"},
}};
}  // namespace

std::string_view language_for_extension(std::optional<std::string_view> extension) {
  if (extension) {
    for (const auto& [ext, language] : kLanguages) {
      if (ext == *extension) return language;
    }
  }
  return "text";
}

std::optional<std::string_view> file_extension(std::string_view path) {
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  // dot == 0 is a leading dot, so ".gitignore" has no extension. "a.tar.gz" gives "gz". "notes."
  // gives an empty extension, which matches no row and so becomes "text".
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

}  // namespace vorn
