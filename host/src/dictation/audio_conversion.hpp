#pragma once
// Microphone blocks to the service's audio: every frame mixed down to one value, resampled
// by area averaging to 24 kHz, scaled to signed 16 bits (little-endian) and queued in chunks
// of at most 100 ms. Runs in the audio callback: it never waits and takes no lock.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "dictation/audio_channel.hpp"

namespace quillora {

inline constexpr std::uint32_t kDictationSampleRate = 24000;
inline constexpr std::size_t kMaxAudioChunkBytes = 4800;

class CaptureResampler {
 public:
  // channels and device_rate are at least 1 (capture refuses a source that gives 0).
  CaptureResampler(AudioSender sender, std::shared_ptr<std::atomic<bool>> failure_flag,
                   std::uint16_t channels, std::uint32_t device_rate);

  void on_input_f32(std::span<const float> samples);
  void on_input_i16(std::span<const std::int16_t> samples);
  void on_input_u16(std::span<const std::uint16_t> samples);

  // The output sample being gathered (carried over to the next block).
  double accumulator() const { return accumulator_; }
  std::uint32_t units() const { return units_; }
  std::uint32_t weight() const { return weight_; }

 private:
  template <class Sample, class ToFloat>
  void convert(std::span<const Sample> samples, ToFloat to_float);
  void add_frame(float mono, AudioChunk& out);
  void send(const AudioChunk& out);

  AudioSender sender_;
  std::shared_ptr<std::atomic<bool>> failure_flag_;
  std::size_t channels_;
  double accumulator_ = 0.0;
  std::uint32_t device_rate_;
  std::uint32_t units_ = 0;
  std::uint32_t weight_ = 0;
};

}  // namespace quillora
