// The conversion, bit for bit: mixing, area averaging to 24 kHz, scaling and rounding,
// chunking, and what a full queue does.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

#include "dictation/audio_conversion.hpp"

namespace quillora {
namespace {

// Joins the chunks' bytes back into samples, in order and across chunk borders, so callers can
// compare values without caring how the output was split.
std::vector<std::int16_t> samples_of(const std::vector<AudioChunk>& chunks) {
  std::vector<std::int16_t> out;
  for (const auto& chunk : chunks) {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The loop's bound then keeps an odd last byte from being read as half a
    // pair.
    EXPECT_EQ(chunk.size() % 2, 0u);
    for (std::size_t i = 0; i + 1 < chunk.size(); i += 2) {
      // The low byte comes first: 0x00 and 0xC0 make 0xC000, which is 49152 as an int and -16384
      // after the cast.
      out.push_back(static_cast<std::int16_t>(chunk[i] | (chunk[i + 1] << 8)));
    }
  }
  return out;
}

// Keeps its own hold on the queue and the flag that the resampler writes to, so a test can look at
// both afterwards. They must stay declared above the resampler: members are initialised in
// declaration order, and its construction uses them.
struct Converter {
  std::shared_ptr<AudioQueue> queue = std::make_shared<AudioQueue>();
  Flag failure = std::make_shared<std::atomic<bool>>(false);
  CaptureResampler resampler;

  Converter(std::uint16_t channels, std::uint32_t rate)
      : resampler(AudioSender(queue), failure, channels, rate) {}

  // Takes out what is queued and stops at the first poll that yields no chunk. This empties the
  // queue, so a second call returns only what was fed in between.
  std::vector<AudioChunk> drain() {
    std::vector<AudioChunk> chunks;
    AudioChunk chunk;
    while (queue->poll(chunk) == AudioQueue::Poll::chunk) chunks.push_back(std::move(chunk));
    return chunks;
  }
};

using Block = std::variant<std::vector<float>, std::vector<std::int16_t>, std::vector<std::uint16_t>>;

// The variant holds one alternative and get_if gives null for the others, so one overload runs. A
// type added to Block needs a line here too, or its samples are silently not fed.
void feed(CaptureResampler& resampler, const Block& block) {
  if (const auto* f = std::get_if<std::vector<float>>(&block)) resampler.on_input_f32(*f);
  if (const auto* i = std::get_if<std::vector<std::int16_t>>(&block)) resampler.on_input_i16(*i);
  if (const auto* u = std::get_if<std::vector<std::uint16_t>>(&block)) resampler.on_input_u16(*u);
}

struct Example {
  const char* name;
  std::uint32_t rate;
  std::uint16_t channels;
  Block input;
  std::vector<std::int16_t> output;
  // What is left towards the next sample. Each frame brings 24000 units and a sample is complete
  // at as many units as the input rate: at 44100 Hz, three frames bring 72000, one sample takes
  // 44100, and 27900 remain.
  std::uint32_t units_after = 0;
  // The sum of value times units for that rest. With frames 0.5, 0.25, 0.5, the second gives 20100
  // units to the first sample and 3900 to the next, so 3900 * 0.25 + 24000 * 0.5 = 12975.
  double accumulator_after = 0.0;
};

// Integer input is scaled to -1..1 by 32768 and output by 32767, so 32767 comes back as 32766 and
// -32768 as -32767. Halves round away from zero: -16384 becomes -16383.5 and goes out as -16384.
// Floats beyond the range are clamped, while NaN and infinity count as silence.
TEST(AudioConversion, WorkedExamplesComeOutBitForBit) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  const std::vector<Example> examples = {
      {"24 kHz mono i16",
       24000,
       1,
       std::vector<std::int16_t>{16384, -16384, 32767, -32768, 1, 0},
       {16384, -16384, 32766, -32767, 1, 0}},
      {"24 kHz mono u16",
       24000,
       1,
       std::vector<std::uint16_t>{0, 65535, 32768, 49152},
       {-32767, 32766, 0, 16384}},
      {"24 kHz mono f32, out of range and not finite",
       24000,
       1,
       std::vector<float>{2.0f, nan, inf, -3.0f},
       {32767, 0, 0, -32767}},
      {"48 kHz mono i16", 48000, 1, std::vector<std::int16_t>{16384, 0, -16384, -16384}, {8192, -16384}},
      {"48 kHz stereo f32",
       48000,
       2,
       std::vector<float>{0.5f, 0.25f, 1.0f, 1.0f, -0.75f, 0.25f, 0.1f, 0.3f},
       {22527, -819}},
      {"16 kHz mono f32: a frame completes more than one sample",
       16000,
       1,
       std::vector<float>{0.5f, -0.5f},
       {16384, 0, -16384}},
      {"44.1 kHz mono f32: the rest of a frame goes to the next sample",
       44100,
       1,
       std::vector<float>{0.5f, 0.25f, 0.5f},
       {12650},
       27900,
       12975.0},
      {"44.1 kHz stereo i16: the trailing half frame is ignored",
       44100,
       2,
       std::vector<std::int16_t>{16384, 16384, 8192, 8192, 16384, 16384, 12345},
       {12650},
       27900,
       12975.0},
      {"44.1 kHz mono u16",
       44100,
       1,
       std::vector<std::uint16_t>{49152, 40960, 49152},
       {12650},
       27900,
       12975.0},
      {"fewer samples than a frame", 48000, 2, std::vector<float>{0.5f}, {}},
      {"an empty block", 48000, 1, std::vector<float>{}, {}},
  };
  for (const auto& example : examples) {
    SCOPED_TRACE(example.name);
    // A new converter for each example, since a rest left by one would shift the samples of the
    // next.
    Converter converter(example.channels, example.rate);
    feed(converter.resampler, example.input);
    const auto chunks = converter.drain();
    EXPECT_EQ(samples_of(chunks), example.output);
    EXPECT_EQ(chunks.size(), example.output.empty() ? 0u : 1u) << "one chunk per call";
    EXPECT_EQ(converter.resampler.units(), example.units_after);
    EXPECT_EQ(converter.resampler.weight(), example.units_after);
    // Exact comparison works because the inputs, such as 0.5 and 0.25, and their products with
    // whole units are exact in binary.
    EXPECT_EQ(converter.resampler.accumulator(), example.accumulator_after);
    EXPECT_FALSE(converter.failure->load());
  }
}

// Looks at the raw bytes, because samples_of() assumes this byte order itself: 16384 is 0x4000 and
// -16384 is 0xC000.
TEST(AudioConversion, SixteenBitSamplesGoOutLittleEndian) {
  Converter converter(1, 24000);
  converter.resampler.on_input_i16(std::vector<std::int16_t>{16384, -16384});
  const auto chunks = converter.drain();
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0], (AudioChunk{0x00, 0x40, 0x00, 0xC0}));
}

TEST(AudioConversion, APartlyGatheredSampleCarriesOverToTheNextBlockButAFrameRestDoesNot) {
  // The same frames in one block or split across calls give the same samples at 44.1 kHz.
  std::vector<float> frames;
  // 441 frames at 44.1 kHz are 10 ms, which is 240 whole output samples. The values vary, so a
  // shift at the split would show.
  for (int i = 0; i < 441; ++i) frames.push_back(std::sin(static_cast<float>(i) * 0.05f) * 0.8f);
  Converter whole(1, 44100);
  whole.resampler.on_input_f32(frames);
  Converter split(1, 44100);
  // The split falls inside a sample: 100 frames bring 2400000 units, enough for 54 samples with
  // 18600 units left to carry over.
  split.resampler.on_input_f32(std::span(frames).first(100));
  split.resampler.on_input_f32(std::span(frames).subspan(100));
  EXPECT_EQ(samples_of(split.drain()), samples_of(whole.drain()));

  // A trailing half frame is dropped, not joined to the next call's first sample.
  Converter stereo(2, 24000);
  // If the lone 8192 were kept, it would pair with the next call's first -16384 and the second
  // output would be -4096.
  stereo.resampler.on_input_i16(std::vector<std::int16_t>{16384, 16384, 8192});
  stereo.resampler.on_input_i16(std::vector<std::int16_t>{-16384, -16384});
  EXPECT_EQ(samples_of(stereo.drain()), (std::vector<std::int16_t>{16384, -16384}));
}

// 4800 bytes are 2400 samples, or 100 ms at 24 kHz. A shorter remainder goes out at the end of its
// call instead of waiting for more input, so 2401 samples give a second chunk of 2 bytes.
TEST(AudioConversion, OutputIsSplitIntoChunksOfAtMost4800Bytes) {
  struct Case {
    std::size_t frames;  // at 24 kHz mono: one sample per frame
    std::vector<std::size_t> sizes;
  };
  for (const Case& c : {Case{2400, {4800}}, Case{2401, {4800, 2}}, Case{3000, {4800, 1200}},
                        Case{7200, {4800, 4800, 4800}}, Case{240, {480}}}) {
    SCOPED_TRACE(c.frames);
    Converter converter(1, 24000);
    converter.resampler.on_input_i16(std::vector<std::int16_t>(c.frames, 100));
    std::vector<std::size_t> sizes;
    for (const auto& chunk : converter.drain()) sizes.push_back(chunk.size());
    EXPECT_EQ(sizes, c.sizes);
  }
}

TEST(AudioConversion, AFullQueueDropsTheRestOfTheCallAndRaisesTheFailureFlag) {
  Converter converter(1, 24000);
  // 29 chunks of 100 ms: 2.9 s of the queue's 3 s.
  for (std::size_t i = 0; i < 29; ++i) converter.resampler.on_input_i16(std::vector<std::int16_t>(2400, 1));
  // Shows that the flag is still down before the queue fills, so the call below must be what
  // raises it.
  ASSERT_FALSE(converter.failure->load());
  // Three chunks: the first fills the last 100 ms, the second finds the queue full.
  converter.resampler.on_input_i16(std::vector<std::int16_t>(2400 * 3, 7));
  EXPECT_TRUE(converter.failure->load());
  const auto chunks = converter.drain();
  // The 29 earlier chunks and the one that still fitted stay queued; the overflow discards only
  // what came after them.
  ASSERT_EQ(chunks.size(), 30u);
  EXPECT_EQ(chunks.back().size(), 4800u);

  // A closed queue (the session has ended) refuses too.
  Converter closed(1, 24000);
  // The queue is empty and two samples would easily fit, so only its being closed can raise the
  // flag.
  closed.queue->close();
  closed.resampler.on_input_i16(std::vector<std::int16_t>{1, 2});
  EXPECT_TRUE(closed.failure->load());
}

}  // namespace
}  // namespace quillora
