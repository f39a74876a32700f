#pragma once
// What a back end implements to hand an address to the desktop's browser.
#include <string>

namespace quillora::shell {

class BrowserLauncher {
 public:
  virtual ~BrowserLauncher() = default;
  // Opens `uri` (one that opens_in_browser accepts) in the desktop's browser.
  virtual void open(const std::string& uri) = 0;
};

}  // namespace quillora::shell
