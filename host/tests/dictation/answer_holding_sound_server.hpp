#pragma once
// A sound server that stops answering at one moment: a TCP front (on 127.0.0.1) to a real
// sound server's socket that passes the native protocol's packets both ways, but holds back
// the server's answer to a client starting (uncorking) its record stream. Over TCP a client
// uses no shared memory, so every packet passes here. One client connection at a time.
#include <atomic>
#include <string>
#include <thread>

namespace quillora::dictation_tests {

class AnswerHoldingSoundServer {
 public:
  // `unix_address`: the real server's "unix:PATH".
  explicit AnswerHoldingSoundServer(std::string unix_address);
  ~AnswerHoldingSoundServer();  // closes every connection
  AnswerHoldingSoundServer(const AnswerHoldingSoundServer&) = delete;
  AnswerHoldingSoundServer& operator=(const AnswerHoldingSoundServer&) = delete;

  // What a client sets PULSE_SERVER to.
  std::string address() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
  // Whether the answer to a start has come from the server and been held back.
  bool held() const { return held_.load(); }
  // Ends the client's connection, as a server that went away.
  void drop();

 private:
  void serve();

  std::string path_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  unsigned short port_ = 0;
  std::atomic<bool> held_{false};
  std::atomic<bool> ending_{false};
  std::thread thread_;
};

}  // namespace quillora::dictation_tests
