/*
 * Waits for and signals child processes, and lists the live members of given sessions from /proc.
 * reap and reap_if_ended retry waitpid after EINTR; kill_group_and_reap and hang_up signal the
 * whole group as well as its leader.
 */
#include "processes/reap.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace vorn {

int reap(pid_t pid) {
  int status = 0;
  pid_t waited;
  while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // -1 when waitpid failed, for example because the child was already reaped elsewhere.
  return waited == pid ? status : -1;
}

bool reap_if_ended(pid_t pid) {
  pid_t waited;
  while ((waited = ::waitpid(pid, nullptr, WNOHANG)) < 0 && errno == EINTR) {
  }
  // True when the child was reaped just now or waitpid failed, so it is no longer a child; false
  // while it still runs.
  return waited != 0;
}

void kill_group_and_reap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  reap(pid);
}

void hang_up(int master_fd, pid_t leader) {
  pid_t foreground = ::tcgetpgrp(master_fd);
  // The foreground group is signalled as a group (negative pid) and the leader on its own. SIGCONT
  // wakes a stopped process so it can act on the SIGHUP.
  for (pid_t target : {foreground > 0 ? -foreground : 0, leader}) {
    if (target == 0) continue;
    ::kill(target, SIGHUP);
    ::kill(target, SIGCONT);
  }
}

namespace {

struct DirClose {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
struct FileClose {
  void operator()(FILE* file) const { std::fclose(file); }
};

// The state and session id of a process from /proc/<pid>/stat; false when it is gone.
bool read_stat(const char* pid, char& state, long& session) {
  std::string path = std::string("/proc/") + pid + "/stat";
  std::unique_ptr<FILE, FileClose> file(std::fopen(path.c_str(), "re"));
  if (!file) return false;
  char line[1024];
  size_t n = std::fread(line, 1, sizeof line - 1, file.get());
  line[n] = '\0';
  // The command name may hold spaces and parentheses: the fields start after the last ')'.
  std::string_view text(line, n);
  auto close = text.rfind(')');
  if (close == std::string_view::npos) return false;
  int ppid, group;
  // After ')' come the state, parent pid, group and session; the parent and group are read only to
  // reach the session.
  return std::sscanf(line + close + 1, " %c %d %d %ld", &state, &ppid, &group, &session) == 4;
}

}  // namespace

std::map<pid_t, std::vector<pid_t>> session_members(const std::set<pid_t>& sessions) {
  std::map<pid_t, std::vector<pid_t>> members;
  std::unique_ptr<DIR, DirClose> proc(::opendir("/proc"));
  if (!proc) return members;
  while (dirent* entry = ::readdir(proc.get())) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    char state;
    long session;
    // Processes whose stat cannot be read, zombies and dead processes are skipped.
    if (!read_stat(entry->d_name, state, session) || state == 'Z' || state == 'X') continue;
    if (sessions.contains(static_cast<pid_t>(session)))
      members[static_cast<pid_t>(session)].push_back(static_cast<pid_t>(std::atol(entry->d_name)));
  }
  return members;
}

}  // namespace vorn
