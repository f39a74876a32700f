#pragma once
// A WebSocket peer written by hand on 127.0.0.1, to see the frames themselves rather than the
// messages a WebSocket library puts together: it accepts one handshake, records every frame
// the client sends (its FIN bit, opcode and unmasked payload) and never answers a close.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillora::dictation_tests {

class RawWsPeer {
 public:
  struct Frame {
    bool fin = false;
    int opcode = 0;
    bool masked = false;
    std::string payload;
    bool operator==(const Frame&) const = default;
  };

  RawWsPeer();
  ~RawWsPeer();
  RawWsPeer(const RawWsPeer&) = delete;
  RawWsPeer& operator=(const RawWsPeer&) = delete;

  std::uint16_t port() const { return port_; }
  bool wait_for_frames(std::size_t count, std::chrono::milliseconds limit);
  std::vector<Frame> frames() const;

 private:
  void serve();
  bool read_frame(int fd);

  int listener_ = -1;
  std::atomic<int> client_{-1};
  std::atomic<bool> stopping_{false};
  std::uint16_t port_ = 0;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Frame> frames_;
  std::thread thread_;
};

}  // namespace quillora::dictation_tests
