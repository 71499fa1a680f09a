/*
 * Routes every spdlog logger through one shared FilterSink, which applies a LogFilter of
 * comma-separated "level" or "target=level" directives and writes to stdout and, optionally, a
 * rotating file under the XDG state folder. install_logger runs once; loggers asked for before it
 * stay silent and unregistered.
 */
#include "desk/log.h"

#include <glib.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace desk {

namespace {

// Matching ignores case; an unknown word such as "warning" gives nullopt, which makes the whole
// filter text fail.
std::optional<spdlog::level::level_enum> parse_level(std::string_view s) {
  std::string lower(s);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "trace") return spdlog::level::trace;
  if (lower == "debug") return spdlog::level::debug;
  if (lower == "info") return spdlog::level::info;
  if (lower == "warn") return spdlog::level::warn;
  if (lower == "error") return spdlog::level::err;
  if (lower == "off") return spdlog::level::off;
  return std::nullopt;
}

// For example "desk::bus" passes, while "desk bus" or an empty target fails.
bool valid_target(std::string_view s) {
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_' || c == ':' || c == '-' || c == '.'; });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Each file grows to 1 MiB (1 << 20 bytes) before rotating, with two older files kept.
constexpr size_t kLogFileSize = 1 << 20;
constexpr size_t kLogFilesKept = 2;

// Decides per record, so every logger can stay at trace and share one filter.
class FilterSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  FilterSink(LogFilter filter, std::unique_ptr<spdlog::sinks::sink> file)
      : filter_(std::move(filter)), file_(std::move(file)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // The root logger's empty name matches only directives without a target.
    if (!filter_.enabled(std::string_view(msg.logger_name.data(), msg.logger_name.size()), msg.level)) return;
    out_.log(msg);
    if (file_) {
      file_->log(msg);
      // A user reads the file while the program runs, or after it crashed: every line is there.
      file_->flush();
    }
  }
  void flush_() override {
    out_.flush();
    if (file_) file_->flush();
  }

 private:
  LogFilter filter_;
  spdlog::sinks::stdout_sink_st out_;
  std::unique_ptr<spdlog::sinks::sink> file_;
};

// The rotating file, in a folder only this user reads; null (with the reason) when it cannot be made.
std::unique_ptr<spdlog::sinks::sink> open_log_file(const std::string& file, std::string& why) {
  std::error_code ec;
  auto folder = std::filesystem::path(file).parent_path();
  // The mode is set only on a newly made folder; an existing one keeps its own.
  if (!std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (!ec) ::chmod(folder.c_str(), 0700);
  }
  try {
    // The sink throws when the file cannot be opened; its message becomes the reason.
    return std::make_unique<spdlog::sinks::rotating_file_sink_st>(file, kLogFileSize, kLogFilesKept);
  } catch (const std::exception& e) {
    why = e.what();
    return nullptr;
  }
}

struct Installed {
  std::mutex mutex;
  std::shared_ptr<FilterSink> sink;
};

Installed& installed() {
  static Installed state;
  return state;
}

}  // namespace

// The longest matching target prefix wins, a later directive winning a tie. With
// "info,desk::bus=debug", "desk::bus" passes debug while "desk::log" passes only info. A directive
// without a target matches every target; no match at all means disabled.
bool LogFilter::enabled(std::string_view target, spdlog::level::level_enum level) const {
  const LogDirective* best = nullptr;
  for (const auto& d : directives_) {
    if (!target.starts_with(d.target)) continue;
    if (!best || d.target.size() >= best->target.size()) best = &d;
  }
  if (!best || best->level == spdlog::level::off) return false;
  return level >= best->level && level != spdlog::level::off;
}

// Empty pieces are skipped, so "info,,debug" holds two directives and empty text gives a filter
// that enables nothing; any bad piece rejects the whole text.
std::optional<LogFilter> parse_log_filter(std::string_view text) {
  std::vector<LogDirective> out;
  while (true) {
    size_t comma = text.find(',');
    std::string_view piece = trim(text.substr(0, comma));
    if (!piece.empty()) {
      size_t eq = piece.find('=');
      LogDirective d;
      if (eq == std::string_view::npos) {
        auto level = parse_level(piece);
        if (!level) return std::nullopt;
        d.level = *level;
      } else {
        std::string_view target = trim(piece.substr(0, eq));
        auto level = parse_level(trim(piece.substr(eq + 1)));
        if (!valid_target(target) || !level) return std::nullopt;
        d.target = std::string(target);
        d.level = *level;
      }
      out.push_back(std::move(d));
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return LogFilter(std::move(out));
}

LogFilter log_filter_from_env(const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  // A value that is not UTF-8 or does not parse falls back to the default.
  if (value && g_utf8_validate(value, -1, nullptr)) {
    if (auto parsed = parse_log_filter(value)) return *parsed;
  }
  auto def = parse_log_filter(fallback);
  if (!def) std::abort();  // the built-in default always parses
  return *def;
}

std::string log_file_path(const std::string& identifier, const std::string& file_name) {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  // A relative XDG_STATE_HOME is ignored. With identifier "app" and file "app.log" this gives
  // $HOME/.local/state/app/app.log; an empty result means no file.
  if (state && *state == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    base = std::string(home) + "/.local/state";
  }
  return base + "/" + identifier + "/" + file_name;
}

bool install_logger(LogFilter filter, const std::string& file) {
  auto& st = installed();
  std::lock_guard lock(st.mutex);
  // A second install is refused and keeps the first sink and filter.
  if (st.sink) return false;
  std::string why;
  auto file_sink = file.empty() ? nullptr : open_log_file(file, why);
  st.sink = std::make_shared<FilterSink>(std::move(filter), std::move(file_sink));
  // Every logger stays at trace so the sink alone decides.
  auto root = std::make_shared<spdlog::logger>("", st.sink);
  root->set_level(spdlog::level::trace);
  spdlog::set_default_logger(root);
  if (!why.empty()) {
    // This logger is not registered; it only reports the missing file.
    auto self = std::make_shared<spdlog::logger>("desk::log", st.sink);
    self->set_level(spdlog::level::trace);
    self->warn("no log file: {}", why);
  }
  return true;
}

std::shared_ptr<spdlog::logger> logger(const std::string& target) {
  auto& st = installed();
  std::lock_guard lock(st.mutex);
  // Loggers made before installation were never registered, so a later call makes a new one on the
  // sink.
  if (auto existing = spdlog::get(target)) return existing;
  std::shared_ptr<spdlog::logger> made;
  if (st.sink) {
    made = std::make_shared<spdlog::logger>(target, st.sink);
    made->set_level(spdlog::level::trace);
  } else {
    made = std::make_shared<spdlog::logger>(target);  // no sinks: silent until installed
    made->set_level(spdlog::level::off);
  }
  if (st.sink) spdlog::register_logger(made);
  return made;
}

}  // namespace desk
