// Capture through the real sound server that the test script starts (a null sink whose
// monitor is the default source): what reaches the service is the converter's output for
// what was played; without a server the session reports the microphone as unavailable.
#include <cstdlib>
#include <fstream>
#include <set>

#include "dictation/dictation_fixture.hpp"

namespace quillora::dictation_tests {
namespace {

bool have_sound_server() { return std::getenv("QUILLORA_TEST_PULSE") != nullptr; }

// Points libpulse at a socket that does not exist for the life of the object.
struct NoSoundServer {
  NoSoundServer() {
    const char* old = std::getenv("PULSE_SERVER");
    if (old) saved = old;
    setenv("PULSE_SERVER", "unix:/nonexistent/quillora-test/native", 1);
  }
  ~NoSoundServer() {
    if (saved) {
      setenv("PULSE_SERVER", saved->c_str(), 1);
    } else {
      unsetenv("PULSE_SERVER");
    }
  }
  std::optional<std::string> saved;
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
  // The sink (and so its monitor) is 48 kHz stereo s16: a square wave of ±v in 50 ms halves.
  constexpr std::int16_t v = 12345;
  const std::string file = std::string(std::getenv("QUILLORA_TEST_TMP") ? std::getenv("QUILLORA_TEST_TMP") : "/tmp") +
                           "/dictation-square.raw";
  {
    std::ofstream out(file, std::ios::binary);
    for (int frame = 0; frame < 48000 * 8; ++frame) {
      const std::int16_t value = (frame / 2400) % 2 == 0 ? v : static_cast<std::int16_t>(-v);
      for (int channel = 0; channel < 2; ++channel) out.write(reinterpret_cast<const char*>(&value), 2);
    }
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
    ASSERT_EQ(std::system(("paplay --raw --format=s16le --rate=48000 --channels=2 --latency-msec=20 " + file +
                           " >/dev/null 2>&1 &").c_str()), 0);
    std::this_thread::sleep_for(1500ms);  // the first moments of a new stream arrive late
    StartCall call = start();
    ASSERT_TRUE(call.events->wait_for(1));
    std::this_thread::sleep_for(2500ms);
    EXPECT_TRUE(stop(false).ok);
    ASSERT_TRUE(call.answered_within(5s));
    answer = call.answer.get().json;
    if (answer == "null") break;
    std::this_thread::sleep_for(5s);  // the tone of this attempt ends
  }
  EXPECT_EQ(answer, "null");

  // Every sample is what the converter makes of two frames of 0, v or -v.
  std::set<std::int16_t> allowed;
  for (const std::int16_t a : {std::int16_t(0), v, std::int16_t(-v)}) {
    for (const std::int16_t b : {std::int16_t(0), v, std::int16_t(-v)}) allowed.insert(converted(a, b));
  }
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
      plus += sample == converted(v, v);
      minus += sample == converted(-v, -v);
    }
  }
  EXPECT_GT(plus, 4800u) << "a fair part of the tone";
  EXPECT_GT(minus, 4800u);
  // Fragments of about 10 ms: most chunks are a few hundred bytes, not seconds of audio.
  EXPECT_GT(small_chunks * 2, chunks);
}

TEST_F(DictationTest, WithoutASoundServerTheSessionReportsTheMicrophoneUnavailable) {
  NoSoundServer none;
  microphone_runner_is_real_ = true;
  serve({});
  server_->on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) {
    ws.send_text(R"({"type":"ready"})");
    while (ws.read()) {
    }
  });
  StartCall call = start();
  ASSERT_TRUE(call.answered_within(5s));
  EXPECT_EQ(call.answer.get().json,
            R"({"code":"microphone_unavailable","message":"Não foi possível capturar o áudio. Confira a permissão e o microfone selecionado no sistema."})");
}

}  // namespace
}  // namespace quillora::dictation_tests
