/*
 * Walks /proc to find the newest running copy of a binary below this process, then measures that
 * copy and its descendants. One pass parses each readable stat file into a map, and ancestry,
 * start order and processor time all come from that snapshot. The executable links and memory
 * figures are read afterwards from the live /proc, so a process that ends in between can still be
 * listed, with zero memory.
 */
#include "e2e/process_memory.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace quillora::testing {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which read_stat turns into nullopt and
// read_pss into zeros.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct Stat {
  std::string name;
  pid_t parent = 0;
  unsigned long long ticks = 0;    // user + system
  unsigned long long started = 0;  // since boot, in ticks
};

// /proc/<pid>/stat: the name stands in parentheses and may hold spaces, so the fields are
// counted from its closing one.
std::optional<Stat> read_stat(pid_t pid) {
  const std::string text = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The last ')' is taken because a name may contain one itself: "12 (a) b) S 1" gives the name
  // "a) b" and the parent 1.
  const auto open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  Stat stat;
  stat.name = text.substr(open + 1, close - open - 1);
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  std::vector<std::string> fields;
  while (rest >> field) fields.push_back(field);
  // After the name: state(0) ppid(1) … utime(11) stime(12) … starttime(19).
  if (fields.size() < 20) return std::nullopt;
  stat.parent = static_cast<pid_t>(std::stol(fields[1]));
  stat.ticks = std::stoull(fields[11]) + std::stoull(fields[12]);
  stat.started = std::stoull(fields[19]);
  return stat;
}

struct Pss {
  double all = 0, own = 0;  // MiB
};

Pss read_pss(pid_t pid) {
  std::istringstream rollup(read_file("/proc/" + std::to_string(pid) + "/smaps_rollup"));
  Pss pss;
  for (std::string line; std::getline(rollup, line);) {
    // stod skips the padding and stops at the unit, so "Pss:   2048 kB" becomes 2 MiB.
    const auto kib = [&](std::size_t skip) { return std::stod(line.substr(skip)) / 1024; };
    if (line.rfind("Pss:", 0) == 0) pss.all = kib(4);
    if (line.rfind("Pss_Anon:", 0) == 0 || line.rfind("Pss_Shmem:", 0) == 0)
      pss.own += kib(line.find(':') + 1);
  }
  return pss;
}

std::string role_of(const std::string& name) {
  // The kernel keeps 15 characters of a name.
  if (name.rfind("WebKitWebProces", 0) == 0) return "web";
  if (name.rfind("WebKitNetworkPr", 0) == 0) return "network";
  return name;
}

}  // namespace

std::optional<std::vector<ProcessMemory>> program_memory(const std::string& binary) {
  std::map<pid_t, Stat> stats;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (auto stat = read_stat(pid)) stats.emplace(pid, std::move(*stat));
  }
  // Climbs the parent links until root is met, a parent is 1 or 0, or a parent is not in the
  // snapshot. A process does not count as its own descendant, so the host is not listed twice.
  const auto descends_from = [&](pid_t pid, pid_t root) {
    for (auto at = stats.find(pid); at != stats.end() && at->second.parent > 1;
         at = stats.find(at->second.parent))
      if (at->second.parent == root) return true;
    return false;
  };
  std::error_code ignored;
  const fs::path wanted = fs::weakly_canonical(binary, ignored);
  pid_t host = -1;
  for (const auto& [pid, stat] : stats) {
    if (!descends_from(pid, getpid())) continue;
    if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored) != wanted) continue;
    // The later start tick wins; on a tie the lower pid stays, as the map is walked in pid order.
    if (host == -1 || stat.started > stats.at(host).started) host = pid;
  }
  if (host == -1) return std::nullopt;

  // Ticks per second: at 100, 250 ticks are 2.5 s.
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  const auto process = [&](const std::string& role, pid_t pid) {
    const Pss pss = read_pss(pid);
    return ProcessMemory{role, pid, pss.all, pss.own, stats.at(pid).ticks / tick};
  };
  std::vector<ProcessMemory> tree{process("host", host)};
  for (const auto& [pid, stat] : stats)
    if (descends_from(pid, host)) tree.push_back(process(role_of(stat.name), pid));
  return tree;
}

}  // namespace quillora::testing
