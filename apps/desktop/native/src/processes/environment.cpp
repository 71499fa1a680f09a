/*
 * Holds an editable copy of environment entries as "KEY=value" strings, with lookup, replacement
 * and removal by exact key. unset_repository_choice uses it to drop the variables that steer git.
 */
#include "processes/environment.h"

namespace vorn {

namespace {

// Matches only the whole key: "GIT_DIR" matches "GIT_DIR=x" but not "GIT_DIRS=x", and not
// "GIT_DIR" with no value.
bool is_entry_of(std::string_view entry, std::string_view key) {
  return entry.size() > key.size() && entry.starts_with(key) && entry[key.size()] == '=';
}

}  // namespace

Environment::Environment(char** entries) {
  for (char** e = entries; e && *e; ++e) {
    std::string_view entry = *e;
    if (entry.find('=') != std::string_view::npos) entries_.emplace_back(entry);
  }
}

std::optional<std::string> Environment::get(std::string_view key) const {
  for (const std::string& entry : entries_)
    if (is_entry_of(entry, key)) return entry.substr(key.size() + 1);
  return std::nullopt;
}

// Only the first match is replaced and later duplicates stay; get still returns the new value
// because it also reads the first match.
void Environment::set(std::string_view key, std::string_view value) {
  std::string entry = std::string(key) + "=" + std::string(value);
  for (std::string& existing : entries_) {
    if (is_entry_of(existing, key)) {
      existing = std::move(entry);
      return;
    }
  }
  entries_.push_back(std::move(entry));
}

void Environment::unset(std::string_view key) {
  std::erase_if(entries_, [key](const std::string& entry) { return is_entry_of(entry, key); });
}

void unset_repository_choice(Environment& env) {
  for (std::string_view key :
       {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY", "GIT_ALTERNATE_OBJECT_DIRECTORIES",
        "GIT_COMMON_DIR", "GIT_NAMESPACE", "GIT_CONFIG_PARAMETERS", "GIT_CONFIG_COUNT", "GIT_CEILING_DIRECTORIES"}) {
    env.unset(key);
  }
  // GIT_CONFIG_KEY_<n> and GIT_CONFIG_VALUE_<n>, whatever n.
  std::vector<std::string> numbered;
  // Keys are gathered first and removed afterwards, because unset erases from the vector this loop
  // walks.
  for (const std::string& entry : env.entries()) {
    std::string_view key = std::string_view(entry).substr(0, entry.find('='));
    if (key.starts_with("GIT_CONFIG_KEY_") || key.starts_with("GIT_CONFIG_VALUE_")) numbered.emplace_back(key);
  }
  for (const std::string& key : numbered) env.unset(key);
}

}  // namespace vorn
