#pragma once
// A known speech-like signal for the dictation walks, played into the test sound server of
// scripts/with-test-services.sh: its default sink is a null sink whose monitor is the default
// source, so what is played here is what the program's microphone records. Tests that play
// into that sink hold the CTest lock "sound_server".
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillora::testing {

// The test sound server's address (for PULSE_SERVER), when this run has one.
std::optional<std::string> test_sound_server();

// `seconds` of the signal as 48 kHz stereo s16 frames (the sink's own format), the same on
// every call: a voiced sound (a 150 Hz fundamental with falling harmonics and a little noise)
// in syllables of 250 ms that never fall below a third of the peak, so no second of it is
// silence.
std::vector<std::int16_t> speech_signal(double seconds);

// Plays the signal into the default sink of `server`, over and over, on a thread of its own,
// until stopped or destroyed; what is still buffered is dropped on stop.
class SpeechPlayer {
 public:
  // Nothing, with the reason in `error`, when the server cannot be reached.
  static std::unique_ptr<SpeechPlayer> start(const std::string& server, std::string& error);
  ~SpeechPlayer();  // stops

  SpeechPlayer(const SpeechPlayer&) = delete;
  SpeechPlayer& operator=(const SpeechPlayer&) = delete;

  void stop();
  // Whether playing has failed since the start (the server went away, say).
  bool failed() const { return failed_->load(); }

 private:
  SpeechPlayer() = default;

  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> failed_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

}  // namespace quillora::testing
