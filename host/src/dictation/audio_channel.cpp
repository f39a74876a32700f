/*
 * Carries audio chunks from one producer thread to one consumer thread through a ring of slots,
 * without a lock. The producer fills a slot and then publishes it by moving tail_; the consumer
 * empties a slot and then hands it back by moving head_, so each index has a single writer. A push
 * or the sender's release posts the wakeup, if there is one.
 */
#include "dictation/audio_channel.hpp"

namespace quillora {

bool AudioQueue::try_push(AudioChunk chunk) noexcept {
  if (closed_.load(std::memory_order_acquire)) return false;
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  const std::size_t next = (tail + 1) % kSlots;
  if (next == head_.load(std::memory_order_acquire)) return false;
  // The consumer only lowers the count, so a stale read errs on the side of refusing.
  const std::size_t size = chunk.size();
  // A chunk may fill the bound exactly: 30 chunks of 4,800 bytes make 144,000 and are accepted, a
  // 31st is refused.
  if (bytes_.load(std::memory_order_acquire) + size > kAudioQueueBytes) return false;
  slots_[tail] = std::move(chunk);
  // Counted before tail_ publishes the slot: the consumer could otherwise subtract these bytes
  // first and wrap the unsigned count.
  bytes_.fetch_add(size, std::memory_order_acq_rel);
  tail_.store(next, std::memory_order_release);
  if (wakeup_) wakeup_->post();
  return true;
}

void AudioQueue::release_sender() noexcept {
  sender_released_.store(true, std::memory_order_release);
  if (wakeup_) wakeup_->post();
}

AudioQueue::Poll AudioQueue::poll(AudioChunk& out) noexcept {
  // Read the end mark first: a chunk pushed before the release is then surely visible.
  const bool released = sender_released_.load(std::memory_order_acquire);
  const std::size_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return released ? Poll::ended : Poll::empty;
  out = std::move(slots_[head]);
  slots_[head] = AudioChunk();
  bytes_.fetch_sub(out.size(), std::memory_order_acq_rel);
  head_.store((head + 1) % kSlots, std::memory_order_release);
  return Poll::chunk;
}

void AudioQueue::close() noexcept { closed_.store(true, std::memory_order_release); }

bool AudioQueue::ready() const noexcept {
  return sender_released_.load(std::memory_order_acquire) || size() > 0;
}

std::size_t AudioQueue::size() const noexcept {
  const std::size_t head = head_.load(std::memory_order_acquire);
  const std::size_t tail = tail_.load(std::memory_order_acquire);
  // Adding kSlots keeps the unsigned difference from wrapping: with 3001 slots, head 2999 and tail
  // 1 give 3.
  return (tail + kSlots - head) % kSlots;
}

}  // namespace quillora
