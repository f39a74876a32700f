/*
 * Runs the blocking getaddrinfo on a detached thread while the caller waits on a condition
 * variable until the deadline. Both hold the same heap state, freed by whichever lets go last, so
 * a late answer still has somewhere to go.
 */
#include "dictation/name_lookup.hpp"

#include <netdb.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace quillora {

std::optional<std::vector<ResolvedAddress>> look_up_addresses(const std::string& host,
                                                              const std::string& port,
                                                              std::chrono::steady_clock::time_point until) {
  struct Lookup {
    std::mutex lock;
    std::condition_variable done_changed;
    bool done = false;
    std::vector<ResolvedAddress> addresses;
  };
  auto lookup = std::make_shared<Lookup>();
  // Host and port are captured by copy, since the caller's strings may be gone while a late lookup
  // still runs.
  std::thread([lookup, host, port] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::vector<ResolvedAddress> addresses;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) == 0) {
      for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
        ResolvedAddress address;
        if (entry->ai_addrlen > sizeof address.address) continue;
        std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        addresses.push_back(address);
      }
      ::freeaddrinfo(found);
    }
    // Locked only after the lookup is over: a timed wait must retake this mutex to return, so
    // holding it during getaddrinfo would defeat the deadline. A failed lookup also ends here,
    // with an empty list.
    std::lock_guard guard(lookup->lock);
    lookup->addresses = std::move(addresses);
    lookup->done = true;
    lookup->done_changed.notify_all();
  }).detach();
  std::unique_lock guard(lookup->lock);
  if (!lookup->done_changed.wait_until(guard, until, [&] { return lookup->done; })) return std::nullopt;
  return std::move(lookup->addresses);
}

}  // namespace quillora
