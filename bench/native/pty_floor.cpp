// The floor of the terminal stream: `cat FILE` on a bare pseudo-terminal, its master read in
// 16 KiB pieces and thrown away, as the program's reader reads. Terminal settings stay the defaults,
// as they do for the program's terminals.
// Usage: pty_floor FILE ROUNDS; prints {"id":"pty_floor","bytes":N,"ms":median}.
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double once(const char* file, long long* bytes) {
  auto start = std::chrono::steady_clock::now();
  int master = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) std::abort();
  if (pid == 0) {
    execlp("cat", "cat", file, static_cast<char*>(nullptr));
    _exit(127);
  }
  static char buf[16384];
  long long total = 0;
  for (;;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the last slave handle is gone
    total += n;
  }
  close(master);
  int status;
  waitpid(pid, &status, 0);
  *bytes = total;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pty_floor FILE ROUNDS\n");
    return 2;
  }
  int rounds = std::max(1, std::atoi(argv[2]));
  std::vector<double> ms;
  long long bytes = 0;
  for (int i = 0; i < rounds; ++i) ms.push_back(once(argv[1], &bytes));
  std::sort(ms.begin(), ms.end());
  std::printf("{\"id\":\"pty_floor\",\"bytes\":%lld,\"ms\":%.3f}\n", bytes, ms[ms.size() / 2]);
  return 0;
}
