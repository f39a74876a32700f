#pragma once
// The standalone demo report service as its own process on a free loopback port, as a
// physician's machine would reach a service: over HTTP, with its own state.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace quillora::testing {

class DemoServiceProcess {
 public:
  // Starts `binary --port N` (then `arguments`) and waits until it says it listens; nothing
  // (with the reason in `error`) when it does not come up.
  static std::unique_ptr<DemoServiceProcess> start(const std::string& binary, std::string& error,
                                                   const std::vector<std::string>& arguments = {});
  ~DemoServiceProcess();  // SIGTERM, then waits for it

  DemoServiceProcess(const DemoServiceProcess&) = delete;
  DemoServiceProcess& operator=(const DemoServiceProcess&) = delete;

  const std::string& base_url() const { return base_url_; }

 private:
  DemoServiceProcess() = default;
  pid_t pid_ = -1;
  std::string base_url_;
};

}  // namespace quillora::testing
