#pragma once
// A name lookup that hangs: while an object of this type lives, looking up its host name
// (through the C library's getaddrinfo, which this test program replaces with a forwarder)
// blocks until `release` or the object's end, and then has no address. Every other name is
// looked up as usual.
#include <string>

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

}  // namespace quillora::dictation_tests
