#pragma once
// The bounded queue of audio chunks from the capture callback (one producer) to the session
// loop (one consumer), bounded by the duration of the audio waiting. The producer never
// waits: a full or closed queue refuses the chunk.
// The queue ends once the sending side is released and every chunk has been taken.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dictation/wakeup.hpp"

namespace quillora {

// The queue holds about 3 s of audio (24 kHz, 16-bit mono) whatever the size of the chunks,
// which follows the capture's fragments: 30 chunks of 100 ms, or 300 of 10 ms.
inline constexpr std::size_t kAudioQueueBytes = 3 * 24000 * 2;
// Chunks of 1 ms and longer are held to the byte bound; still shorter ones to this count.
inline constexpr std::size_t kAudioQueueChunks = 3000;

using AudioChunk = std::vector<std::uint8_t>;
// The session's stop and failure flags: set once, never cleared.
using Flag = std::shared_ptr<std::atomic<bool>>;

class AudioQueue {
 public:
  explicit AudioQueue(std::shared_ptr<Wakeup> wakeup = nullptr) : wakeup_(std::move(wakeup)) {}

  // Producer side. False when the chunk would take the queue past its bound, or when closed;
  // the chunk is then dropped.
  bool try_push(AudioChunk chunk) noexcept;
  void release_sender() noexcept;

  // Consumer side.
  enum class Poll { chunk, ended, empty };
  Poll poll(AudioChunk& out) noexcept;
  void close() noexcept;  // later pushes fail; queued chunks stay unread

  std::size_t size() const noexcept;
  // A chunk waits, or the queue has ended (a poll would not answer `empty`).
  bool ready() const noexcept;

 private:
  // One slot more than the count tells full from empty.
  static constexpr std::size_t kSlots = kAudioQueueChunks + 1;
  std::vector<AudioChunk> slots_ = std::vector<AudioChunk>(kSlots);
  std::atomic<std::size_t> head_{0};   // next slot to read (consumer)
  std::atomic<std::size_t> tail_{0};   // next slot to write (producer)
  std::atomic<std::size_t> bytes_{0};  // audio waiting: added after a push, taken after a poll
  std::atomic<bool> sender_released_{false};
  std::atomic<bool> closed_{false};
  std::shared_ptr<Wakeup> wakeup_;
};

// The sending side, held by the converter; releasing it (destruction) ends the queue.
class AudioSender {
 public:
  AudioSender() = default;
  explicit AudioSender(std::shared_ptr<AudioQueue> queue) : queue_(std::move(queue)) {}
  AudioSender(AudioSender&& other) noexcept : queue_(std::move(other.queue_)) {}
  AudioSender& operator=(AudioSender&& other) noexcept {
    if (this != &other) {
      release();
      queue_ = std::move(other.queue_);
    }
    return *this;
  }
  AudioSender(const AudioSender&) = delete;
  AudioSender& operator=(const AudioSender&) = delete;
  ~AudioSender() { release(); }

  bool try_send(AudioChunk chunk) noexcept { return queue_ && queue_->try_push(std::move(chunk)); }
  void release() noexcept {
    if (queue_) queue_->release_sender();
    queue_.reset();
  }
  bool holds() const { return queue_ != nullptr; }

 private:
  std::shared_ptr<AudioQueue> queue_;
};

}  // namespace quillora
