#include "processes/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "desk/unique_fd.h"
#include "processes/search_path.h"
#include "text/text.h"

namespace vorn {

namespace {

using desk::UniqueFd;

constexpr const char* kShell = "/bin/sh";

bool holds_nul(const ChildSpec& spec) {
  return (spec.cwd && has_nul(*spec.cwd)) || has_nul(spec.argv) || has_nul(spec.env);
}

// Where execvp would look for the program, using the child's own PATH.
std::vector<std::string> exec_candidates(const ChildSpec& spec) {
  const std::string& program = spec.argv.front();
  if (!spec.search_path || program.find('/') != std::string::npos) return {program};
  std::string path = "/bin:/usr/bin";
  for (const std::string& entry : spec.env) {
    if (auto value = after_prefix(entry, "PATH=")) {
      path = std::string(*value);
      break;
    }
  }
  // An empty or relative entry would be searched from the child's folder: never.
  std::vector<std::string> out;
  for (const std::string& dir : usable_entries(path)) out.push_back(dir + "/" + program);
  return out;
}

std::vector<char*> c_strings(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// The shell's argument vector for a file it runs as a script: the shell, the file, then the
// program's own arguments.
std::vector<char*> shell_argv_for(const ChildSpec& spec, const std::string& file) {
  std::vector<char*> out{const_cast<char*>(kShell), const_cast<char*>(file.c_str())};
  for (size_t i = 1; i < spec.argv.size(); ++i) out.push_back(const_cast<char*>(spec.argv[i].c_str()));
  out.push_back(nullptr);
  return out;
}

// The child's chdir fails with the same errno as an exec would, so the folder is checked here.
int folder_errno(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (::access(dir.c_str(), X_OK) != 0) return errno;
  return 0;
}

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttr {
 public:
  SpawnAttr() { posix_spawnattr_init(&attr_); }
  ~SpawnAttr() { posix_spawnattr_destroy(&attr_); }
  SpawnAttr(const SpawnAttr&) = delete;
  SpawnAttr& operator=(const SpawnAttr&) = delete;
  posix_spawnattr_t* get() { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

}  // namespace

// glibc's posix_spawn clones without copying the address space, which a fork of this large process
// would; it blocks every signal across the clone and reports a failed exec as its result.
desk::Result<pid_t> spawn_child(const ChildSpec& spec) {
  if (spec.argv.empty() || spec.argv.front().empty()) return desk::Error{os_error_text(ENOENT)};
  // The system takes these as C strings and would cut them at a NUL: "/a\0b" would run in "/a".
  if (holds_nul(spec)) return desk::Error{"nul byte found in provided data"};
  if (spec.cwd)
    if (int e = folder_errno(*spec.cwd)) return desk::Error{os_error_text(e)};

  SpawnActions actions;
  UniqueFd null_in, null_out, moved[3];
  using Leads = ChildSpec::Leads;
  for (int i = 0; i < 3; ++i) {
    int from = spec.streams[i];
    if (from < 0) {
      UniqueFd& null = i == 0 ? null_in : null_out;
      if (!null) null = UniqueFd(::open("/dev/null", (i == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC));
      if (!null) return desk::Error{os_error_text(errno)};
      from = null.get();
    } else if (from < 3) {
      // Moved up first, so that placing one stream cannot overwrite another.
      moved[i] = UniqueFd(::fcntl(from, F_DUPFD_CLOEXEC, 3));
      if (!moved[i]) return desk::Error{os_error_text(errno)};
      from = moved[i].get();
    }
    if (i == 0 && spec.leads == Leads::Session) {
      // A session leader that opens a terminal without O_NOCTTY takes it as controlling terminal.
      char name[PATH_MAX];
      if (int e = ::ttyname_r(from, name, sizeof name)) return desk::Error{os_error_text(e)};
      posix_spawn_file_actions_addopen(actions.get(), 0, name, O_RDWR, 0);
    } else {
      posix_spawn_file_actions_adddup2(actions.get(), from, i);
    }
  }
  if (spec.cwd) posix_spawn_file_actions_addchdir_np(actions.get(), spec.cwd->c_str());
  // Descriptors that some library left inheritable must not reach the program.
  posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);

  SpawnAttr attr;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(attr.get(), &none);
  posix_spawnattr_setsigdefault(attr.get(), &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (spec.leads == Leads::Session || spec.leads == Leads::Detached) flags |= POSIX_SPAWN_SETSID;
  if (spec.leads == Leads::Group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(attr.get(), 0);
  }
  posix_spawnattr_setflags(attr.get(), flags);

  std::vector<char*> argv = c_strings(spec.argv);
  std::vector<char*> envp = c_strings(spec.env);
  int first = 0;
  for (const std::string& path : exec_candidates(spec)) {
    // A path that is not there needs no child to find that out (a relative one is the child's).
    if (path.front() == '/' && ::access(path.c_str(), F_OK) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
      if (!first) first = errno;
      continue;
    }
    pid_t pid = -1;
    int e = ::posix_spawn(&pid, path.c_str(), actions.get(), attr.get(), argv.data(), envp.data());
    if (e == ENOEXEC && spec.shell_runs_plain_files) {
      // No "#!" line: like execvp, hand the file to the shell as a script.
      std::vector<char*> shell_argv = shell_argv_for(spec, path);
      e = ::posix_spawn(&pid, kShell, actions.get(), attr.get(), shell_argv.data(), envp.data());
      if (e != 0) return desk::Error{os_error_text(e)};
    }
    if (e == 0) return pid;
    if (e == ENOENT || e == ENOTDIR) {
      if (!first) first = e;
      continue;
    }
    if (e == EACCES) {
      first = e;  // like execvp: remember it, keep looking
      continue;
    }
    return desk::Error{os_error_text(e)};
  }
  return desk::Error{os_error_text(first ? first : ENOENT)};
}

}  // namespace vorn
