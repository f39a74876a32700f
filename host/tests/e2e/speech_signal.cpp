/*
 * Synthesizes a repeatable voice-like waveform in memory and hands ten seconds of it to a looping
 * microphone feed. The sound server's address is worked out separately, from the environment
 * alone, without connecting.
 */
#include "e2e/speech_signal.hpp"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

namespace quillora::testing {
namespace {

constexpr int kRate = kMicrophoneRate;
constexpr int kChannels = kMicrophoneChannels;
constexpr double kPeak = 9000.0;  // of 32767

}  // namespace

std::optional<std::string> test_sound_server() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only the presence of QUILLORA_TEST_PULSE counts, so even an empty value passes.
  if (!std::getenv("QUILLORA_TEST_PULSE") || !runtime) return std::nullopt;
  return "unix:" + std::string(runtime) + "/pulse/native";
}

std::vector<std::int16_t> speech_signal(double seconds) {
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  std::vector<std::int16_t> samples;
  samples.reserve(frames * kChannels);
  // The constant seed, restarted here, makes the noise repeat between calls.
  std::minstd_rand noise(17);
  std::uniform_real_distribution<double> hiss(-0.05, 0.05);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double voiced = 0;
    for (int harmonic = 1; harmonic <= 5; ++harmonic)
      voiced += std::sin(2 * std::numbers::pi * 150.0 * harmonic * t) / harmonic;
    voiced /= 2.3;  // the harmonics' sum stays within ±1
    const double syllable = 1.0 / 3 + (2.0 / 3) * std::abs(std::sin(2 * std::numbers::pi * 2.0 * t));
    // At most 9000 * (1 + 0.05) = 9450, so the narrowing cast cannot overflow.
    const auto value = static_cast<std::int16_t>(std::lround(kPeak * (syllable * voiced + hiss(noise))));
    for (int channel = 0; channel < kChannels; ++channel) samples.push_back(value);
  }
  return samples;
}

std::unique_ptr<MicrophoneFeed> speak_into_test_microphone(std::string& error) {
  // Ten seconds hold 1500 whole cycles of 150 Hz and 40 syllables, so the tone joins smoothly when
  // repeated.
  return MicrophoneFeed::start(speech_signal(10.0), true, error);
}

}  // namespace quillora::testing
