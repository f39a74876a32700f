// Compiled with floating-point contraction off: a fused multiply-add would change samples.
#include "dictation/audio_conversion.hpp"

#include <algorithm>
#include <cmath>

namespace quillora {

CaptureResampler::CaptureResampler(AudioSender sender, std::shared_ptr<std::atomic<bool>> failure_flag,
                                   std::uint16_t channels, std::uint32_t device_rate)
    : sender_(std::move(sender)),
      failure_flag_(std::move(failure_flag)),
      channels_(channels),
      device_rate_(device_rate) {}

void CaptureResampler::on_input_f32(std::span<const float> samples) {
  convert(samples, [](float x) { return x; });
}

void CaptureResampler::on_input_i16(std::span<const std::int16_t> samples) {
  // The factor is exactly 1/32768, so -32768 becomes -1.0 and 32767 lands just below 1.0.
  convert(samples, [](std::int16_t x) { return static_cast<float>(x) * 0.000030517578125f; });
}

void CaptureResampler::on_input_u16(std::span<const std::uint16_t> samples) {
  convert(samples, [](std::uint16_t x) {
    // Unsigned samples are centred on 32768: that value becomes 0.0, and 0 becomes -1.0. The
    // subtraction is done in a signed type so that the lower half can go negative.
    return static_cast<float>(static_cast<std::int32_t>(x) - 32768) * 0.000030517578125f;
  });
}

template <class Sample, class ToFloat>
void CaptureResampler::convert(std::span<const Sample> samples, ToFloat to_float) {
  // Counts whole frames only; samples after the last complete frame are not read.
  const std::size_t frames = samples.size() / channels_;
  if (frames == 0) return;
  AudioChunk out;
  // Output samples of this block, rounded up; two bytes each.
  out.reserve(2 * ((frames * kDictationSampleRate) / device_rate_ + 2));
  const float divisor = static_cast<float>(channels_);
  for (std::size_t f = 0; f < frames; ++f) {
    const Sample* frame = samples.data() + f * channels_;
    float sum = 0.0f;
    for (std::size_t c = 0; c < channels_; ++c) sum = sum + to_float(frame[c]);
    add_frame(sum / divisor, out);
  }
  if (!out.empty()) send(out);
}

// Works in whole units, so no rounding error builds up in the timing: an input frame brings 24,000
// units and an output sample takes device_rate_ of them. At 48,000 Hz two frames make one sample.
// At 16,000 Hz the first frame yields a sample and leaves 8,000 units over; the second completes
// that sample and yields another, three samples from two frames.
void CaptureResampler::add_frame(float mono, AudioChunk& out) {
  // Checked apart because a NaN passes through clamp unchanged and would stay in the accumulator
  // until the sample is finished.
  if (!std::isfinite(mono)) {
    mono = 0.0f;
  } else {
    mono = std::clamp(mono, -1.0f, 1.0f);
  }
  const double m = mono;
  std::uint32_t budget = kDictationSampleRate;
  while (budget > 0) {
    const std::uint32_t take = std::min(device_rate_ - units_, budget);
    const double product = static_cast<double>(take) * m;
    accumulator_ = product + accumulator_;
    weight_ += take;
    units_ += take;
    if (units_ == device_rate_) {
      // The weighted mean is scaled by 32767, so 1.0 gives 32767 and -1.0 gives -32767; 0.5 gives
      // 16383.5, which rounds away from zero to 16384.
      double s = std::round((accumulator_ / static_cast<double>(weight_)) * 32767.0);
      s = std::clamp(s, -32768.0, 32767.0);
      // Going through the signed type keeps the two's complement bits: -2 becomes 0xFFFE and is
      // stored as FE, FF.
      const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(s));
      out.push_back(static_cast<std::uint8_t>(value & 0xff));
      out.push_back(static_cast<std::uint8_t>(value >> 8));
      units_ = 0;
      weight_ = 0;
      accumulator_ = 0.0;
    }
    budget -= take;
  }
}

void CaptureResampler::send(const AudioChunk& out) {
  // A block of 10,000 bytes goes out as 4,800, 4,800 and 400. The limit is even, so a 2-byte
  // sample is never split between chunks.
  for (std::size_t at = 0; at < out.size(); at += kMaxAudioChunkBytes) {
    const std::size_t size = std::min(kMaxAudioChunkBytes, out.size() - at);
    AudioChunk chunk(out.begin() + static_cast<std::ptrdiff_t>(at),
                     out.begin() + static_cast<std::ptrdiff_t>(at + size));
    if (!sender_.try_send(std::move(chunk))) {
      // The first refused chunk raises the shared flag, which the session loop reports as an
      // unavailable microphone, and the rest of the block is not offered.
      failure_flag_->store(true);
      return;
    }
  }
}

}  // namespace quillora
