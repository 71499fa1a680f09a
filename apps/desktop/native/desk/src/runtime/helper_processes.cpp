#include "runtime/helper_processes.h"

#include "desk/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace desk::detail {

namespace {

struct DirClose {
  void operator()(DIR* d) const { ::closedir(d); }
};

// What can be read of a /proc file: a process may end between the open and the reads, and then reading
// fails with ESRCH. Streams would throw there, so plain reads that stop at any error.
std::string read_file(const std::string& path) {
  std::string out;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return out;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return out;
    out.append(buffer, static_cast<size_t>(n));
  }
}

// The parent in /proc/<pid>/stat: the field after the command name, which may hold spaces and ')'.
pid_t parent_of(const std::string& pid) {
  std::string stat = read_file("/proc/" + pid + "/stat");
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 4 > stat.size()) return -1;
  // ") S 1234 ..."
  return static_cast<pid_t>(std::strtol(stat.c_str() + close + 4, nullptr, 10));
}

// WebKitWebProcess, WebKitNetworkProcess, WebKitGPUProcess: as the program or as bubblewrap's command.
bool runs_webkit_helper(const std::string& pid) {
  for (const std::string& arg : command_line(static_cast<pid_t>(std::stol(pid)))) {
    size_t slash = arg.rfind('/');
    std::string_view name =
        slash == std::string::npos ? std::string_view(arg) : std::string_view(arg).substr(slash + 1);
    if (name.starts_with("WebKit") && name.ends_with("Process")) return true;
  }
  return false;
}

struct Waiting {
  size_t left = 0;
  bool timed_out = false;
};

struct Watch {
  pid_t pid;
  UniqueFd fd;
  guint source = 0;
  bool ended = false;
  Waiting* waiting = nullptr;

  Watch(pid_t p, Waiting* w) : pid(p), waiting(w) {}
  ~Watch() {
    if (source) g_source_remove(source);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  static gboolean on_ended(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<Watch*>(data);
    self->source = 0;
    self->ended = true;
    --self->waiting->left;
    return G_SOURCE_REMOVE;
  }
};

}  // namespace

std::vector<std::string> command_line(pid_t pid) {
  std::string all = read_file("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

std::vector<pid_t> webkit_helper_children() {
  std::vector<pid_t> out;
  std::unique_ptr<DIR, DirClose> proc(::opendir("/proc"));
  if (!proc) return out;
  pid_t self = ::getpid();
  while (dirent* entry = ::readdir(proc.get())) {
    std::string name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (parent_of(name) == self && runs_webkit_helper(name)) out.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return out;
}

std::vector<pid_t> wait_for_processes(const std::vector<pid_t>& pids, std::chrono::milliseconds limit) {
  Waiting waiting;
  std::vector<std::unique_ptr<Watch>> watches;
  for (pid_t pid : pids) {
    auto watch = std::make_unique<Watch>(pid, &waiting);
    // A process descriptor turns readable when the process ends, reaped or not.
    watch->fd.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!watch->fd) {
      if (errno == ESRCH) continue;         // already gone
      watches.push_back(std::move(watch));  // cannot be watched: counted as still running
      continue;
    }
    watch->source = g_unix_fd_add(watch->fd.get(), G_IO_IN, &Watch::on_ended, watch.get());
    ++waiting.left;
    watches.push_back(std::move(watch));
  }
  if (waiting.left > 0) {
    guint timer = g_timeout_add(
        static_cast<guint>(limit.count()),
        [](gpointer data) -> gboolean {
          static_cast<Waiting*>(data)->timed_out = true;
          return G_SOURCE_REMOVE;
        },
        &waiting);
    while (waiting.left > 0 && !waiting.timed_out) g_main_context_iteration(nullptr, TRUE);
    if (!waiting.timed_out) g_source_remove(timer);
  }
  std::vector<pid_t> running;
  for (const auto& watch : watches)
    if (!watch->ended) running.push_back(watch->pid);
  return running;
}

}  // namespace desk::detail
