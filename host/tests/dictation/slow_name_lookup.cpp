// Replaces getaddrinfo for the whole test program: names other than the held or listed one go to the
// C library's own (or a sanitizer's interceptor of it), found after this program's symbol.
#include "dictation/slow_name_lookup.hpp"

#include <dlfcn.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace quillora::dictation_tests {
namespace {

struct Hold {
  std::mutex lock;
  std::condition_variable changed;
  std::string host;  // empty: nothing is held
  bool released = true;
  int waiting = 0;
  std::string listed_host;  // empty: no name is listed
  std::vector<std::string> listed;
};

Hold& hold() {
  static Hold instance;
  return instance;
}

}  // namespace

HangingNameLookup::HangingNameLookup(std::string host) {
  std::lock_guard guard(hold().lock);
  hold().host = std::move(host);
  hold().released = false;
}

HangingNameLookup::~HangingNameLookup() {
  release();
  std::lock_guard guard(hold().lock);
  hold().host.clear();
}

void HangingNameLookup::release() {
  {
    std::lock_guard guard(hold().lock);
    hold().released = true;
  }
  hold().changed.notify_all();
}

bool HangingNameLookup::waiting() const {
  std::lock_guard guard(hold().lock);
  return hold().waiting > 0;
}

ListedNameLookup::ListedNameLookup(std::string host, std::vector<std::string> addresses) {
  std::lock_guard guard(hold().lock);
  hold().listed_host = std::move(host);
  hold().listed = std::move(addresses);
}

ListedNameLookup::~ListedNameLookup() {
  std::lock_guard guard(hold().lock);
  hold().listed_host.clear();
  hold().listed.clear();
}

}  // namespace quillora::dictation_tests

extern "C" int getaddrinfo(const char* __restrict name, const char* __restrict service,
                           const struct addrinfo* __restrict hints, struct addrinfo** __restrict result) {
  using quillora::dictation_tests::hold;
  {
    std::unique_lock guard(hold().lock);
    if (name && !hold().host.empty() && hold().host == name) {
      ++hold().waiting;
      // A minute at most, so a forgotten hold cannot keep a test program alive.
      hold().changed.wait_for(guard, std::chrono::seconds(60), [] { return hold().released; });
      --hold().waiting;
      return EAI_NONAME;  // a name that is never asked of a real name server
    }
  }
  using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
  if (!next) return EAI_SYSTEM;
  std::vector<std::string> listed;
  {
    std::lock_guard guard(hold().lock);
    if (name && !hold().listed_host.empty() && hold().listed_host == name) listed = hold().listed;
  }
  if (listed.empty()) return next(name, service, hints, result);
  // Each numeric address looked up by the C library itself, the answers chained in order:
  // freeaddrinfo frees such a chain entry by entry.
  addrinfo numeric = hints ? *hints : addrinfo{};
  numeric.ai_flags = (numeric.ai_flags & ~AI_ADDRCONFIG) | AI_NUMERICHOST;
  addrinfo* head = nullptr;
  addrinfo** tail = &head;
  for (const auto& address : listed) {
    addrinfo* one = nullptr;
    if (next(address.c_str(), service, &numeric, &one) != 0) continue;
    *tail = one;
    while (*tail) tail = &(*tail)->ai_next;
  }
  if (!head) return EAI_NONAME;
  *result = head;
  return 0;
}
