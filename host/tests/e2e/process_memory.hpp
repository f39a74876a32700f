#pragma once
// The memory of the program the window tests started, process by process: the program itself
// (the host), and the web and network processes WebKit runs for it, read from /proc as the
// proportional set size (a page shared by n processes counts 1/n to each), so that the parts
// add up to what the program costs the machine. The libraries' pages are shared with every other
// WebKit program running, so their share moves with what else runs; the anonymous and shared
// memory pages are the program's own, and show its growth whatever the neighbours do.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace quillora::testing {

struct ProcessMemory {
  std::string role;  // "host", "web", "network" or the process's own name
  pid_t pid = -1;
  double pss_mib = 0;
  double own_mib = 0;      // the part of pss_mib in anonymous and shared memory pages
  double cpu_seconds = 0;  // user + system time so far
};

// The processes of the newest running copy of `binary` descended from this test program,
// the host first; nothing while none runs.
std::optional<std::vector<ProcessMemory>> program_memory(const std::string& binary);

}  // namespace quillora::testing
