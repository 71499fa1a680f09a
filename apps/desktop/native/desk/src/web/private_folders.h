#pragma once
// The web view's data and cache folders hold the pages' storage (what a user typed, the paths of
// their projects): only the user may read them.
#include <sys/types.h>

#include <string>

namespace desk::detail {

// Creates `dir` and its missing parents as 0700, then makes `dir` and every folder below it 0700 and
// every regular file below it 0600 (what an earlier run left readable). Links are not followed.
void make_private_folder(const std::string& dir);

// A process umask of 077 while this lives: the helper processes WebKit starts meanwhile create the
// files of the data folders with it. Main thread, before any child of the program's own starts.
class ScopedPrivateUmask {
 public:
  ScopedPrivateUmask();
  ~ScopedPrivateUmask();
  ScopedPrivateUmask(const ScopedPrivateUmask&) = delete;
  ScopedPrivateUmask& operator=(const ScopedPrivateUmask&) = delete;

 private:
  mode_t previous_;
};

}  // namespace desk::detail
