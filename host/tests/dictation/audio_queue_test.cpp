// The audio queue between the capture callback and the session loop.
#include <gtest/gtest.h>

#include "dictation/audio_channel.hpp"

namespace quillora::dictation_tests {
namespace {

// About 3 s of 24 kHz 16-bit mono audio wait, whatever size the capture's fragments give the
// chunks: a network pause shorter than that loses nothing.
TEST(AudioQueue, HoldsAboutThreeSecondsOfAudioWhateverTheChunkSize) {
  constexpr std::size_t kThreeSeconds = 3 * 24000 * 2;
  for (const std::size_t chunk_bytes :
       {std::size_t{48}, std::size_t{480}, std::size_t{960}, std::size_t{4800}}) {
    SCOPED_TRACE(chunk_bytes);
    AudioQueue queue;
    const std::size_t fits = kThreeSeconds / chunk_bytes;
    for (std::size_t i = 0; i < fits; ++i) {
      ASSERT_TRUE(queue.try_push(AudioChunk(chunk_bytes, static_cast<std::uint8_t>(i)))) << i;
    }
    EXPECT_FALSE(queue.try_push(AudioChunk(chunk_bytes, 0))) << "full at 3 s";
    // Taking one makes room for one; they come out in the order queued.
    AudioChunk chunk;
    ASSERT_EQ(queue.poll(chunk), AudioQueue::Poll::chunk);
    EXPECT_EQ(chunk, AudioChunk(chunk_bytes, 0));
    EXPECT_TRUE(queue.try_push(AudioChunk(chunk_bytes, 0xee)));
    EXPECT_FALSE(queue.try_push(AudioChunk(chunk_bytes, 0)));
    for (std::size_t i = 1; i < fits; ++i) {
      ASSERT_EQ(queue.poll(chunk), AudioQueue::Poll::chunk);
      ASSERT_EQ(chunk.front(), static_cast<std::uint8_t>(i));
    }
    ASSERT_EQ(queue.poll(chunk), AudioQueue::Poll::chunk);
    EXPECT_EQ(chunk.front(), 0xee);
    EXPECT_EQ(queue.poll(chunk), AudioQueue::Poll::empty);
  }
}

}  // namespace
}  // namespace quillora::dictation_tests
