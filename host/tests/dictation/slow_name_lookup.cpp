// Replaces getaddrinfo for the whole test program: names other than the held one go to the
// C library's own (or a sanitizer's interceptor of it), found after this program's symbol.
#include "dictation/slow_name_lookup.hpp"

#include <dlfcn.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillora::dictation_tests {
namespace {

struct Hold {
  std::mutex lock;
  std::condition_variable changed;
  std::string host;  // empty: nothing is held
  bool released = true;
  int waiting = 0;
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
  return next ? next(name, service, hints, result) : EAI_SYSTEM;
}
