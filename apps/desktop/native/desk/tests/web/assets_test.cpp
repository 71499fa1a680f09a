/*
 * Checks the embedded asset lookup: each entry is Brotli-compressed here at test time, a
 * desk::Assets is built over the table, and find must return the decompressed bytes together with
 * the path it actually served. Missing paths fall back to related files, a stream that does not
 * decode is not served, and an empty table finds nothing.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "desk/assets.h"

namespace {

std::vector<unsigned char> compress(std::string_view text) {
  // Room for the worst case plus slack. BrotliEncoderCompress overwrites size with the number of
  // bytes it actually wrote, and out is trimmed to that.
  size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<unsigned char> out(size);
  // EXPECT is used here because ASSERT cannot return from a function that returns a value.
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

std::string text_of(const std::vector<unsigned char>& v) { return {v.begin(), v.end()}; }

// By these cases, an exact path is served as is, then path plus ".html", then path plus
// "/index.html" (with or without a trailing slash), and anything else falls back to /index.html.
// For example, "/docs" gives "/docs.html", and "/sessions" gives "/index.html".
TEST(Assets, LookupFallsBackInOrder) {
  auto page = compress("<html>page</html>");
  auto docs = compress("docs page");
  auto guide = compress("guide index");
  auto script = compress("console.log(1)");
  const desk::EmbeddedAsset table[] = {
      {"/index.html", page}, {"/docs.html", docs}, {"/guide/index.html", guide}, {"/assets/app.js", script}};
  desk::Assets assets(table);

  struct Case {
    const char* request;
    const char* served;
    const char* text;
  } cases[] = {
      {"/assets/app.js", "/assets/app.js", "console.log(1)"}, {"/docs", "/docs.html", "docs page"},
      {"/guide", "/guide/index.html", "guide index"},         {"/guide/", "/guide/index.html", "guide index"},
      {"/sessions", "/index.html", "<html>page</html>"},      {"/", "/index.html", "<html>page</html>"},
  };
  for (const auto& c : cases) {
    auto found = assets.find(c.request);
    ASSERT_TRUE(found) << c.request;
    EXPECT_EQ(found->path, c.served) << c.request;
    EXPECT_EQ(text_of(found->bytes), c.text) << c.request;
  }
}

TEST(Assets, CorruptStreamIsNotServed) {
  // Four bytes that do not decode as a Brotli stream: find must return nothing rather than the raw
  // bytes.
  const unsigned char junk[] = {0xff, 0xff, 0xff, 0x00};
  const desk::EmbeddedAsset table[] = {{"/index.html", junk}};
  EXPECT_FALSE(desk::Assets(table).find("/index.html"));
  // The first two bytes alone must fail to decode as well.
  EXPECT_FALSE(desk::brotli_decode(std::span<const unsigned char>(junk, 2)));
}

TEST(Assets, EmptyTableFindsNothing) { EXPECT_FALSE(desk::Assets({}).find("/index.html")); }

}  // namespace
