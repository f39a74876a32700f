#pragma once
// What /proc tells of a process's confinement: the namespaces it shares with another process,
// its system-call filter, its core limit, and whether another process of the same user may read
// its memory (which a process that is not dumpable refuses).
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_bytes.hpp"
#include "support/process_tree.hpp"

namespace quillora::testing {

inline std::string proc_path(pid_t pid, const std::string& name) {
  return "/proc/" + std::to_string(pid) + "/" + name;
}

// A line's value of /proc/<pid>/status ("Seccomp", "NoNewPrivs", "NSpid", …), tabs as spaces.
inline std::string status_field(pid_t pid, const std::string& field) {
  std::istringstream lines(read_file(proc_path(pid, "status")));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with(field + ":")) continue;
    std::string value = line.substr(field.size() + 1);
    for (char& c : value) c = c == '\t' ? ' ' : c;
    const auto first = value.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : value.substr(first);
  }
  return {};
}

// The namespaces (of mnt, pid, net, ipc, uts, user, cgroup) that `pid` shares with `other`.
inline std::vector<std::string> shared_namespaces(pid_t pid, pid_t other) {
  std::vector<std::string> shared;
  for (const char* kind : {"mnt", "pid", "net", "ipc", "uts", "user", "cgroup"}) {
    std::error_code ignored;
    const auto mine = std::filesystem::read_symlink(proc_path(pid, "ns/") + kind, ignored);
    const auto theirs = std::filesystem::read_symlink(proc_path(other, "ns/") + kind, ignored);
    if (!mine.empty() && mine == theirs) shared.push_back(kind);
  }
  return shared;
}

// The soft and hard limits of the core file's size, as /proc/<pid>/limits writes them.
inline std::string core_limits(pid_t pid) {
  std::istringstream lines(read_file(proc_path(pid, "limits")));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with("Max core file size")) continue;
    std::istringstream fields(line.substr(18));
    std::string soft, hard;
    fields >> soft >> hard;
    return soft + " " + hard;
  }
  return {};
}

// Gives up the right to trace any process (CAP_SYS_PTRACE, which a root test run holds), for
// good: a process of a desktop session holds none. Without it the kernel lets one process of a
// user read another's memory only when that one is dumpable.
inline void give_up_tracing() {
  prctl(PR_CAPBSET_DROP, CAP_SYS_PTRACE, 0, 0, 0);  // fails harmlessly without CAP_SETPCAP
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, 2> caps{};
  if (syscall(SYS_capget, &header, caps.data()) != 0) return;
  const unsigned bit = 1u << (CAP_SYS_PTRACE % 32);
  auto& set = caps[CAP_SYS_PTRACE / 32];
  set.effective &= ~bit;
  set.permitted &= ~bit;
  set.inheritable &= ~bit;
  syscall(SYS_capset, &header, caps.data());
}

// Whether another process of the same user, neither able to trace, may open `pid`'s memory
// (as a debugger would): a process that is not dumpable refuses. `pid` must have given up
// tracing too (give_up_tracing before its exec), as a desktop's processes have.
inline bool memory_readable_by_same_user(pid_t pid) {
  const pid_t reader = fork();
  if (reader == 0) {
    give_up_tracing();
    const int fd = open(proc_path(pid, "mem").c_str(), O_RDONLY | O_CLOEXEC);
    _exit(fd >= 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(reader, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A process's name ("WebKitWebProces": the kernel keeps 15 characters).
inline std::string process_name(pid_t pid) {
  std::string name = read_file(proc_path(pid, "comm"));
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// The processes of `root`'s tree whose name begins so.
inline std::vector<pid_t> named_in_tree(pid_t root, std::string_view prefix) {
  std::vector<pid_t> found;
  for (const pid_t pid : process_tree(root)) {
    if (process_name(pid).starts_with(prefix)) found.push_back(pid);
  }
  return found;
}

// The names of a process's environment variables.
inline std::vector<std::string> environment_names(pid_t pid) {
  std::vector<std::string> names;
  std::istringstream entries(read_file(proc_path(pid, "environ")));
  std::string entry;
  while (std::getline(entries, entry, '\0')) names.push_back(entry.substr(0, entry.find('=')));
  return names;
}

}  // namespace quillora::testing
