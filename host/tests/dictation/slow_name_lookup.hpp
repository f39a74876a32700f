#pragma once
// Name lookups of the tests' own, through the C library's getaddrinfo, which this test program
// replaces with a forwarder; every other name is looked up as usual.
// HangingNameLookup: while it lives, looking up its host name blocks until `release` or the
// object's end, and then has no address.
// ListedNameLookup: while it lives, its host name has the given numeric addresses, in order
// (a name with several A or AAAA records).
#include <string>
#include <vector>

namespace quillora::dictation_tests {

class HangingNameLookup {
 public:
  explicit HangingNameLookup(std::string host);
  ~HangingNameLookup();  // releases
  HangingNameLookup(const HangingNameLookup&) = delete;
  HangingNameLookup& operator=(const HangingNameLookup&) = delete;

  void release();
  // Whether a lookup of the name has begun (and so hangs now, unless released).
  bool waiting() const;
};

class ListedNameLookup {
 public:
  ListedNameLookup(std::string host, std::vector<std::string> addresses);
  ~ListedNameLookup();
  ListedNameLookup(const ListedNameLookup&) = delete;
  ListedNameLookup& operator=(const ListedNameLookup&) = delete;
};

}  // namespace quillora::dictation_tests
