#pragma once
// The environments this process hands to the programs it starts: its own, edited by name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class Environment {
 public:
  // A copy of a null-terminated array of "KEY=value" entries, such as `environ`; an entry without
  // "=" names no variable and is left out.
  explicit Environment(char** entries);

  // The value of the first entry of `key`.
  std::optional<std::string> get(std::string_view key) const;
  // Replaces the first entry of `key` in place, or appends one.
  void set(std::string_view key, std::string_view value);
  // Removes every entry of `key`.
  void unset(std::string_view key);

  const std::vector<std::string>& entries() const& { return entries_; }
  std::vector<std::string> entries() && { return std::move(entries_); }

 private:
  std::vector<std::string> entries_;
};

// Removes the variables that point git at another repository or configuration (GIT_DIR,
// GIT_WORK_TREE, GIT_CONFIG_COUNT and its keys, ...), so that git run in a folder acts on that
// folder's repository. Used for the program's own git runs and for its terminals.
void unset_repository_choice(Environment& env);

}  // namespace vorn
