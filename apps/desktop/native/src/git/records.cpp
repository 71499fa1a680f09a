/*
 * Turns each git record into a JSON object whose keys follow the struct's fields, mostly under the
 * same names; the fields the header marks as not written are left out. Nested records and optional
 * values such as upstream, branch and head go through further to_json calls, so a whole record
 * like GitStatus is built by the overloads for its parts.
 */
#include "git/records.h"

namespace vorn {

desk::Json to_json(const FileChange& change) {
  desk::Json j = desk::Json::object();
  j["path"] = change.path;
  j["status"] = change.status;
  j["staged"] = change.staged;
  j["unstaged"] = change.unstaged;
  return j;
}

desk::Json to_json(const GitStatus& status) {
  desk::Json j = desk::Json::object();
  j["branch"] = status.branch;
  j["upstream"] = to_json(status.upstream);
  j["ahead"] = status.ahead;
  j["behind"] = status.behind;
  j["gone"] = status.gone;
  j["changes"] = to_json(status.changes);
  return j;
}

desk::Json to_json(const LogEntry& entry) {
  desk::Json j = desk::Json::object();
  j["sha"] = entry.sha;
  j["short"] = entry.short_sha;
  j["subject"] = entry.subject;
  j["author"] = entry.author;
  j["timestamp"] = entry.timestamp;
  j["refs"] = entry.refs;
  return j;
}

desk::Json to_json(const BranchEntry& entry) {
  desk::Json j = desk::Json::object();
  j["name"] = entry.name;
  j["current"] = entry.current;
  j["remote"] = entry.remote;
  j["upstream"] = to_json(entry.upstream);
  j["subject"] = entry.subject;
  j["gone"] = entry.gone;
  return j;
}

desk::Json to_json(const WorktreeEntry& entry) {
  desk::Json j = desk::Json::object();
  j["path"] = entry.path;
  j["branch"] = to_json(entry.branch);
  j["head"] = to_json(entry.head);
  j["is_main"] = entry.is_main;
  j["prunable"] = entry.prunable;
  return j;
}

desk::Json to_json(const HeldFile& file) {
  desk::Json j = desk::Json::object();
  j["adds"] = file.adds;
  j["dels"] = file.dels;
  j["rows"] = file.rows;
  return j;
}

desk::Json to_json(const BoundedDiff& diff) {
  desk::Json j = desk::Json::object();
  j["text"] = diff.text;
  // A null held tells the page that the text is the whole diff; otherwise the page gets one count
  // object per file, in the files' order.
  j["held"] = diff.held ? to_json(*diff.held) : desk::Json(nullptr);
  return j;
}

}  // namespace vorn
