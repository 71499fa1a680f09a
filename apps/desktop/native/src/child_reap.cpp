/*
 * Waits on child processes, retrying any waitpid interrupted by a signal, and kills a whole
 * process group before reaping its leader.
 */
#include "child_reap.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

namespace vorn {

int reap(pid_t pid) {
  int status = 0;
  pid_t waited;
  while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  return waited == pid ? status : -1;
}

bool reap_if_ended(pid_t pid) {
  pid_t waited;
  while ((waited = ::waitpid(pid, nullptr, WNOHANG)) < 0 && errno == EINTR) {
  }
  // A failed waitpid also counts as ended.
  return waited != 0;
}

void kill_group_and_reap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  reap(pid);
}

}  // namespace vorn
