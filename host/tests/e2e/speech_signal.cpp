#include "e2e/speech_signal.hpp"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

namespace quillora::testing {
namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr double kPeak = 9000.0;  // of 32767
// Written in pieces of 100 ms, with about as much buffered on the server: a stop is heard
// within a fraction of a second.
constexpr std::size_t kPieceFrames = kRate / 10;

struct SimpleStream {
  ~SimpleStream() {
    if (stream) pa_simple_free(stream);
  }
  pa_simple* stream = nullptr;
};

}  // namespace

std::optional<std::string> test_sound_server() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!std::getenv("QUILLORA_TEST_PULSE") || !runtime) return std::nullopt;
  return "unix:" + std::string(runtime) + "/pulse/native";
}

std::vector<std::int16_t> speech_signal(double seconds) {
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  std::vector<std::int16_t> samples;
  samples.reserve(frames * kChannels);
  std::minstd_rand noise(17);
  std::uniform_real_distribution<double> hiss(-0.05, 0.05);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double voiced = 0;
    for (int harmonic = 1; harmonic <= 5; ++harmonic)
      voiced += std::sin(2 * std::numbers::pi * 150.0 * harmonic * t) / harmonic;
    voiced /= 2.3;  // the harmonics' sum stays within ±1
    const double syllable = 1.0 / 3 + (2.0 / 3) * std::abs(std::sin(2 * std::numbers::pi * 2.0 * t));
    const auto value = static_cast<std::int16_t>(std::lround(kPeak * (syllable * voiced + hiss(noise))));
    for (int channel = 0; channel < kChannels; ++channel) samples.push_back(value);
  }
  return samples;
}

std::unique_ptr<SpeechPlayer> SpeechPlayer::start(const std::string& server, std::string& error) {
  const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, kChannels};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(kPieceFrames * kChannels * sizeof(std::int16_t));
  attr.prebuf = attr.minreq = attr.fragsize = static_cast<std::uint32_t>(-1);
  int code = 0;
  auto stream = std::make_shared<SimpleStream>();
  stream->stream = pa_simple_new(server.c_str(), "quillora-e2e", PA_STREAM_PLAYBACK, nullptr, "Fala de teste", &spec,
                                 nullptr, &attr, &code);
  if (!stream->stream) {
    error = "cannot play into the sound server " + server + ": " + pa_strerror(code);
    return nullptr;
  }
  std::unique_ptr<SpeechPlayer> player(new SpeechPlayer());
  player->thread_ = std::thread([stream, stop = player->stop_, failed = player->failed_] {
    // Ten seconds of signal, played round and round; pieces stay whole frames.
    const std::vector<std::int16_t> signal = speech_signal(10.0);
    const std::size_t piece = kPieceFrames * kChannels;
    std::size_t at = 0;
    int code = 0;
    while (!stop->load()) {
      if (pa_simple_write(stream->stream, signal.data() + at, piece * sizeof(std::int16_t), &code) < 0) {
        failed->store(true);
        return;
      }
      at = (at + piece) % signal.size();
    }
    pa_simple_flush(stream->stream, &code);
  });
  return player;
}

void SpeechPlayer::stop() {
  stop_->store(true);
  if (thread_.joinable()) thread_.join();
}

SpeechPlayer::~SpeechPlayer() { stop(); }

}  // namespace quillora::testing
