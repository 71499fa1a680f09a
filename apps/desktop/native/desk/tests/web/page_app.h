#pragma once
// One page in a real web view on a given display: an application of one window whose only asset is
// the page. Runs in a death-test child and never returns.
#include <brotli/encode.h>
#include <glib.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "desk/app.h"

namespace desk_test {

inline std::vector<unsigned char> compress(std::string_view text) {
  size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<unsigned char> out(size);
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

struct PageApp {
  std::string_view html;
  std::string product;     // the product name
  std::string identifier;  // names the data folder
  std::string title;       // of the window `main`
  desk::Size size;
  std::vector<std::string> builtins;  // allowed to `main`
  bool dialog = false;
  desk::InvokeHandler handler = nullptr;
  int unfinished_code = 2;  // the exit status when the page has not finished in 90 seconds
};

// Data and cache go below `home`.
[[noreturn]] inline void run_page(const PageApp& page, const std::string& display, const std::string& home) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  // The loop never returns, so this frame outlives every use of the table.
  const std::vector<unsigned char> bytes = compress(page.html);
  const desk::EmbeddedAsset table[] = {{"/index.html", bytes}};
  desk::Context ctx;
  ctx.config = {page.product, "1.0.0", page.identifier, {}};
  desk::WindowOptions main;
  main.label = "main";
  main.title = page.title;
  main.size = page.size;
  ctx.config.windows.push_back(main);
  ctx.capability = {"test", {"main"}, page.builtins};
  ctx.assets = desk::Assets(table);
  desk::Builder builder;
  if (page.dialog) builder.plugin_dialog();
  builder.invoke_handler(page.handler);
  auto app = builder.build(std::move(ctx));
  if (!app) {
    std::fprintf(stderr, "error while building %s: %s\n", page.product.c_str(), app.error().c_str());
    std::_Exit(101);
  }
  // A hang guard: a page loads in seconds, many times that with every core busy and the sanitizers on.
  g_timeout_add_seconds(
      300,
      [](gpointer code) -> gboolean {
        std::fprintf(stderr, "the page did not finish\n");
        std::_Exit(GPOINTER_TO_INT(code));
      },
      GINT_TO_POINTER(page.unfinished_code));
  (*app)->run(nullptr);
  std::abort();  // run() ends the process itself
}

}  // namespace desk_test
