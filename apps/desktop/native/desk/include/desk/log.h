#pragma once
// The process-wide logger: spdlog lines on standard output, and in a log file of a few MiB at most,
// behind a filter of "target=level" / "level" directives read from an environment variable.
#include <spdlog/logger.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

struct LogDirective {
  std::string target;  // empty: every target
  spdlog::level::level_enum level = spdlog::level::info;
};

class LogFilter {
 public:
  LogFilter() = default;
  explicit LogFilter(std::vector<LogDirective> directives) : directives_(std::move(directives)) {}
  // The most specific directive whose target prefixes the event's target decides; none lets nothing through.
  bool enabled(std::string_view target, spdlog::level::level_enum level) const;
  const std::vector<LogDirective>& directives() const { return directives_; }

 private:
  std::vector<LogDirective> directives_;
};

// Comma-separated directives; empty pieces are skipped. Any bad directive fails the whole text.
std::optional<LogFilter> parse_log_filter(std::string_view text);

// The filter from the variable `name`: unset, not UTF-8 or not parsing gives `fallback`
// (which must parse); set but empty gives a filter that lets nothing through.
LogFilter log_filter_from_env(const char* name, std::string_view fallback);

// $XDG_STATE_HOME/<identifier>/<file_name> (XDG_STATE_HOME defaulting to ~/.local/state); empty when
// neither that nor HOME is set.
std::string log_file_path(const std::string& identifier, const std::string& file_name);

// Installs the process-wide logger; false when one is installed already. With a `file`, lines also go
// there (its folder made, private, when missing), rotated at 1 MiB with two older files kept; a file
// that cannot be opened leaves standard output alone, and says so there.
bool install_logger(LogFilter filter, const std::string& file = {});

// A logger for one target, writing through the installed filter (nothing before installation).
std::shared_ptr<spdlog::logger> logger(const std::string& target);

}  // namespace desk
