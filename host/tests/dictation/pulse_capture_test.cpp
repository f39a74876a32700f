// Capture through the real sound servers that the test script starts: what reaches the
// service is the converter's output for what was spoken into the virtual microphone; an
// output's monitor is no microphone; without a server the session reports the microphone
// as unavailable.
#include <cstdlib>
#include <future>
#include <set>

#include "dictation/dictation_fixture.hpp"
#include "support/microphone_feed.hpp"

namespace quillora::dictation_tests {
namespace {

bool have_sound_server() { return std::getenv("QUILLORA_TEST_PULSE") != nullptr; }

// Points libpulse at another sound server for the life of the object.
struct SoundServerAt {
  explicit SoundServerAt(const std::string& address) {
    const char* old = std::getenv("PULSE_SERVER");
    if (old) saved = old;
    setenv("PULSE_SERVER", address.c_str(), 1);
  }
  ~SoundServerAt() {
    if (saved) {
      setenv("PULSE_SERVER", saved->c_str(), 1);
    } else {
      unsetenv("PULSE_SERVER");
    }
  }
  std::optional<std::string> saved;
};

struct NoSoundServer : SoundServerAt {
  NoSoundServer() : SoundServerAt("unix:/nonexistent/quillora-test/native") {}
};

TEST(PulseCapture, WithoutASoundServerCaptureFailsAndReleasesTheSender) {
  NoSoundServer none;
  auto queue = std::make_shared<AudioQueue>();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto failure = std::make_shared<std::atomic<bool>>(false);
  EXPECT_TRUE(capture_audio(AudioSender(queue), stop, failure));
  EXPECT_TRUE(failure->load());
  AudioChunk chunk;
  EXPECT_EQ(queue->poll(chunk), AudioQueue::Poll::ended);
}

TEST(PulseCapture, AStopRaisedBeforePlayReleasesTheStreamUnplayed) {
  if (!have_sound_server()) GTEST_SKIP() << "needs the sound server of scripts/with-test-services.sh";
  auto queue = std::make_shared<AudioQueue>();
  auto stop = std::make_shared<std::atomic<bool>>(true);
  auto failure = std::make_shared<std::atomic<bool>>(false);
  EXPECT_FALSE(capture_audio(AudioSender(queue), stop, failure));
  EXPECT_FALSE(failure->load());
  AudioChunk chunk;
  EXPECT_EQ(queue->poll(chunk), AudioQueue::Poll::ended);
}

// The converter's sample for two 48 kHz stereo frames of the given values.
std::int16_t converted(std::int16_t first, std::int16_t second) {
  auto queue = std::make_shared<AudioQueue>();
  CaptureResampler resampler(AudioSender(queue), std::make_shared<std::atomic<bool>>(false), 2, 48000);
  resampler.on_input_i16(std::vector<std::int16_t>{first, first, second, second});
  AudioChunk chunk;
  EXPECT_EQ(queue->poll(chunk), AudioQueue::Poll::chunk);
  return static_cast<std::int16_t>(chunk.at(0) | (chunk.at(1) << 8));
}

class PulseDictationTest : public DictationTest {
 protected:
  void SetUp() override {
    if (!have_sound_server()) GTEST_SKIP() << "needs the sound server of scripts/with-test-services.sh";
    microphone_runner_is_real_ = true;
    serve({});
  }
};

TEST_F(PulseDictationTest, TheServiceReceivesTheConvertedDefaultSource) {
  // The microphone is 48 kHz stereo s16: a square wave of ±v in 50 ms halves.
  constexpr std::int16_t v = 12345;
  std::vector<std::int16_t> square;
  for (int frame = 0; frame < 48000 * 8; ++frame) {
    const std::int16_t value = (frame / 2400) % 2 == 0 ? v : static_cast<std::int16_t>(-v);
    square.insert(square.end(), {value, value});
  }
  server_->on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) {
    ws.send_text(R"({"type":"ready"})");
    while (auto message = ws.read()) {
      if (message->data == "finish") ws.send_text(R"({"type":"done"})");
    }
  });
  // A sound server starved of the processor (a loaded machine) may hand over seconds of audio
  // at once, more than the queue holds: that session rightly ends "microphone_unavailable"
  // and the next attempt is taken.
  std::string answer;
  for (int attempt = 0; attempt < 3; ++attempt) {
    server_->clear_ws_frames();
    StartCall call = start();
    ASSERT_TRUE(call.events->wait_for(1));
    std::string error;
    const auto feed = testing::MicrophoneFeed::start(square, false, error);
    ASSERT_TRUE(feed) << error;
    // Recorded until a fair part of the tone has reached the service.
    const auto heard = [&] {
      std::size_t bytes = 0;
      for (const auto& frame : server_->ws_frames()) bytes += frame.kind == "binary" ? frame.data.size() : 0;
      return bytes >= 2 * 24000 * 2;
    };
    while (!heard() && !feed->finished() && !feed->failed() && !call.answered_within(10ms)) {
    }
    EXPECT_FALSE(feed->failed());
    EXPECT_TRUE(stop(false).ok);
    ASSERT_TRUE(call.answered_within(5s));
    answer = call.answer.get().json;
    if (answer == "null") break;
  }
  EXPECT_EQ(answer, "null");

  // Every sample is what the converter makes of two frames of 0, v or -v.
  std::set<std::int16_t> allowed;
  for (const std::int16_t a : {std::int16_t(0), v, std::int16_t(-v)}) {
    for (const std::int16_t b : {std::int16_t(0), v, std::int16_t(-v)}) allowed.insert(converted(a, b));
  }
  const std::int16_t high = converted(v, v);
  const std::int16_t low = converted(-v, -v);
  std::size_t chunks = 0, plus = 0, minus = 0, small_chunks = 0;
  for (const auto& frame : server_->ws_frames()) {
    if (frame.kind != "binary") continue;
    ++chunks;
    ASSERT_EQ(frame.data.size() % 2, 0u);
    ASSERT_LE(frame.data.size(), 4800u);
    if (frame.data.size() <= 960) ++small_chunks;
    for (std::size_t i = 0; i < frame.data.size(); i += 2) {
      const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(frame.data[i]) |
                                                    (static_cast<std::uint8_t>(frame.data[i + 1]) << 8));
      ASSERT_TRUE(allowed.count(sample)) << sample;
      plus += sample == high;
      minus += sample == low;
    }
  }
  EXPECT_GT(plus, 4800u) << "a fair part of the tone";
  EXPECT_GT(minus, 4800u);
  // Fragments of about 10 ms: most chunks are a few hundred bytes, not seconds of audio.
  EXPECT_GT(small_chunks * 2, chunks);
}

// The second sound server of the test script has an output and no microphone, so its default
// source is that output's monitor: what the computer plays, which is no microphone. These change
// that server, so they hold the sound server's lock.
class PulseNoMicrophone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* address = std::getenv("QUILLORA_TEST_PULSE_NO_MICROPHONE");
    if (!address) GTEST_SKIP() << "needs the second sound server of scripts/with-test-services.sh";
    address_ = address;
    server_.emplace(address_);
  }
  void TearDown() override { stop_->store(true); }

  // Runs capture on a thread of its own.
  void capture() {
    captured_ = std::async(std::launch::async,
                           [this] { return capture_audio(AudioSender(queue_), stop_, failure_); });
  }
  // Takes what capture queues, as the session loop would, until capture ends (true) or the
  // limit passes; then capture is told to stop.
  bool taken_until_capture_ends(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    AudioChunk chunk;
    while (captured_.wait_for(2ms) != std::future_status::ready && std::chrono::steady_clock::now() < until) {
      while (queue_->poll(chunk) == AudioQueue::Poll::chunk) ++chunks_;
    }
    const bool ended = captured_.wait_for(0ms) == std::future_status::ready;
    stop_->store(true);
    return ended;
  }
  // Until at least one chunk has come.
  bool heard(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    AudioChunk chunk;
    while (chunks_ == 0 && captured_.wait_for(2ms) != std::future_status::ready &&
           std::chrono::steady_clock::now() < until) {
      while (queue_->poll(chunk) == AudioQueue::Poll::chunk) ++chunks_;
    }
    return chunks_ > 0;
  }
  int pactl(const std::string& arguments) {
    return std::system(("pactl --server='" + address_ + "' " + arguments + " >/dev/null 2>&1").c_str());
  }

  std::string address_;
  std::optional<SoundServerAt> server_;
  std::shared_ptr<AudioQueue> queue_ = std::make_shared<AudioQueue>();
  Flag stop_ = std::make_shared<std::atomic<bool>>(false);
  Flag failure_ = std::make_shared<std::atomic<bool>>(false);
  std::future<bool> captured_;
  std::size_t chunks_ = 0;
};

TEST_F(PulseNoMicrophone, AnOutputsMonitorIsNoInputDevice) {
  capture();
  EXPECT_TRUE(taken_until_capture_ends(20s)) << "capture recorded the output's monitor";
  EXPECT_TRUE(captured_.get());
  EXPECT_TRUE(failure_->load());
  EXPECT_EQ(chunks_, 0u) << "nothing of the output was queued";
}

TEST_F(PulseNoMicrophone, AMicrophoneThatGoesAwayEndsCaptureRatherThanRecordingTheMonitor) {
  ASSERT_EQ(
      pactl("load-module module-null-source source_name=quillora_brief_microphone rate=48000 channels=1"), 0);
  ASSERT_EQ(pactl("set-default-source quillora_brief_microphone"), 0);
  capture();
  ASSERT_TRUE(heard(20s)) << "the microphone's silence arrives";
  // Unplugged: the sound server would move the stream to the output's monitor.
  ASSERT_EQ(pactl("unload-module module-null-source"), 0);
  EXPECT_TRUE(taken_until_capture_ends(20s)) << "capture went on with the output's monitor";
  captured_.get();
  EXPECT_TRUE(failure_->load());
}

}  // namespace
}  // namespace quillora::dictation_tests
