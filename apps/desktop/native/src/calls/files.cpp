/*
 * File commands: each reads its arguments, rejects the call on the first bad one, passes the
 * folder through expand_home and answers with the file operation's result or its error text.
 */
#include "calls/files.h"

#include "calls/answer.h"
#include "calls/args.h"
#include "files/list.h"
#include "files/paths.h"
#include "files/read.h"
#include "files/write.h"

namespace vorn {

void list_dir_call(desk::AppHandle&, desk::Invoke& call) {
  Args args(call);
  std::string path = args.string("path");
  std::optional<std::string> rel = args.optional_string("rel");
  if (args.reject_if_failed()) return;
  // A missing or null rel is passed on as an empty string.
  answer(call, list_dir(expand_home(path), rel.value_or("")));
}

void read_file_call(desk::AppHandle&, desk::Invoke& call) {
  Args args(call);
  std::string path = args.string("path");
  // Unlike the listing, rel is required here.
  std::string rel = args.string("rel");
  if (args.reject_if_failed()) return;
  answer(call, read_file(expand_home(path), rel));
}

void write_file_call(desk::AppHandle&, desk::Invoke& call) {
  Args args(call);
  std::string path = args.string("path");
  std::string rel = args.string("rel");
  std::string text = args.string("text");
  // Set by the editor's "Save again" for a file deleted while it was open.
  bool create = args.optional_bool("create").value_or(false);
  if (args.reject_if_failed()) return;
  answer(call, write_file(expand_home(path), rel, text, create));
}

}  // namespace vorn
