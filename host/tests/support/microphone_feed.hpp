#pragma once
// The test sound server's microphone (scripts/with-test-services.sh): a pipe source whose
// FIFO takes 48 kHz stereo s16 frames. The source has no clock of its own, so the feed writes
// the frames at the pace of real time, in pieces of 10 ms, on a thread of its own. Tests that
// feed it, or record the default source, hold the CTest lock "sound_server".
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillora::testing {

inline constexpr int kMicrophoneRate = 48000;
inline constexpr int kMicrophoneChannels = 2;

// The FIFO of this run's microphone, when the run has one.
std::optional<std::string> test_microphone_fifo();

class MicrophoneFeed {
 public:
  // Feeds `frames` (interleaved stereo) once, or round and round when `repeat`; nothing, with
  // the reason in `error`, when the microphone cannot be reached.
  static std::unique_ptr<MicrophoneFeed> start(std::vector<std::int16_t> frames, bool repeat,
                                               std::string& error);
  // The same for the FIFO of any pipe source: `bytes` in the source's own format, written
  // `bytes_per_10ms` at a time (a whole number of frames) at the pace of real time.
  static std::unique_ptr<MicrophoneFeed> start(const std::string& fifo, std::vector<std::uint8_t> bytes,
                                               std::size_t bytes_per_10ms, bool repeat, std::string& error);
  ~MicrophoneFeed();  // stops

  MicrophoneFeed(const MicrophoneFeed&) = delete;
  MicrophoneFeed& operator=(const MicrophoneFeed&) = delete;

  void stop();
  // Whether writing has failed since the start (the sound server went away, say).
  bool failed() const { return failed_->load(); }
  // Whether every frame has been written (never, when repeating).
  bool finished() const { return finished_->load(); }

 private:
  MicrophoneFeed() = default;

  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> failed_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> finished_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

}  // namespace quillora::testing
