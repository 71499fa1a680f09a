// How long JavaScriptCore, the web view's engine, takes to parse a script in full (a syntax check
// parses every function, unlike the lazy parse of a page load, so this is the upper bound).
// Usage: js_parse ROUNDS FILE...; prints {"id":"js_parse","files":[...],"bytes":N,"ms":median} where
// one round parses every file once, each as a module.
#include <jsc/jsc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: js_parse ROUNDS FILE...\n");
    return 2;
  }
  int rounds = std::max(1, std::atoi(argv[1]));
  std::vector<std::string> sources;
  size_t bytes = 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "js_parse: cannot read %s\n", argv[i]);
      return 1;
    }
    sources.push_back(text.str());
    bytes += sources.back().size();
  }
  JSCContext* context = jsc_context_new();
  std::vector<double> ms;
  for (int r = 0; r <= rounds; ++r) {
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < sources.size(); ++i) {
      JSCException* exception = nullptr;
      JSCCheckSyntaxResult result =
          jsc_context_check_syntax(context, sources[i].data(), static_cast<gssize>(sources[i].size()),
                                   JSC_CHECK_SYNTAX_MODE_MODULE, argv[2 + i], 1, &exception);
      if (result != JSC_CHECK_SYNTAX_RESULT_SUCCESS) {
        std::fprintf(stderr, "js_parse: %s does not parse: %s\n", argv[2 + i],
                     exception ? jsc_exception_get_message(exception) : "?");
        return 1;
      }
      if (exception) g_object_unref(exception);
    }
    double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (r > 0) ms.push_back(t);  // the first round only warms the engine
  }
  g_object_unref(context);
  std::sort(ms.begin(), ms.end());
  std::printf("{\"id\":\"js_parse\",\"bytes\":%zu,\"ms\":%.3f}\n", bytes, ms[ms.size() / 2]);
  return 0;
}
