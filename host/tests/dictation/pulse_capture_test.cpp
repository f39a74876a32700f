// Capture through the real sound servers that the test script starts: what reaches the
// service is the converter's output for what was spoken into a virtual microphone, in every
// sample format a sound server may give; an output's monitor is no microphone; without a
// server the session reports the microphone as unavailable.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <set>

#include "dictation/answer_holding_sound_server.hpp"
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

// A square wave of ±v in 50 ms halves, as 48 kHz stereo frames.
std::vector<std::int16_t> square_wave(std::int16_t v, int seconds) {
  std::vector<std::int16_t> square;
  for (int frame = 0; frame < 48000 * seconds; ++frame) {
    const std::int16_t value = (frame / 2400) % 2 == 0 ? v : static_cast<std::int16_t>(-v);
    square.insert(square.end(), {value, value});
  }
  return square;
}

// Sessions against the service double with the real capture of a sound server's default
// source, and what reached the service.
class SoundServerDictation : public DictationTest {
 protected:
  void serve_real_capture() {
    microphone_runner_is_real_ = true;
    serve({});
    server_->on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) {
      ws.send_text(R"({"type":"ready"})");
      while (auto message = ws.read()) {
        if (message->data == "finish") ws.send_text(R"({"type":"done"})");
      }
    });
  }

  // Dictates while `speak` feeds the microphone, until `seconds` of audio have reached the
  // service; the session's answer. A sound server starved of the processor (a loaded machine)
  // may hand over seconds of audio at once, more than the queue holds: that session rightly
  // ends "microphone_unavailable" and the next attempt is taken.
  std::string dictate_until_heard(
      const std::function<std::unique_ptr<testing::MicrophoneFeed>(std::string&)>& speak, int seconds) {
    std::string answer;
    for (int attempt = 0; attempt < 3; ++attempt) {
      server_->clear_ws_frames();
      StartCall call = start();
      EXPECT_TRUE(call.events->wait_for(1));
      std::string error;
      const auto feed = speak(error);
      EXPECT_TRUE(feed) << error;
      if (!feed) return "no feed";
      const auto heard = [&] {
        std::size_t bytes = 0;
        for (const auto& frame : server_->ws_frames())
          bytes += frame.kind == "binary" ? frame.data.size() : 0;
        return bytes >= static_cast<std::size_t>(seconds) * 24000 * 2;
      };
      while (!heard() && !feed->finished() && !feed->failed() && !call.answered_within(10ms)) {
      }
      EXPECT_FALSE(feed->failed());
      EXPECT_TRUE(stop(false).ok);
      EXPECT_TRUE(call.answered_within(5s));
      answer = call.answer.get().json;
      if (answer == "null") break;
    }
    return answer;
  }

  // The audio the service received, in order.
  std::vector<std::int16_t> received() {
    std::vector<std::int16_t> samples;
    for (const auto& frame : server_->ws_frames()) {
      if (frame.kind != "binary") continue;
      EXPECT_EQ(frame.data.size() % 2, 0u);
      EXPECT_LE(frame.data.size(), 4800u);
      for (std::size_t i = 0; i + 1 < frame.data.size(); i += 2) {
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(frame.data[i]) |
                                                    (static_cast<std::uint8_t>(frame.data[i + 1]) << 8)));
      }
    }
    return samples;
  }

  // The square wave of square_wave(v) as it must arrive: every sample what the converter makes
  // of two frames of 0, v or -v, a fair part of it at each level, in runs of 50 ms at 24 kHz
  // (the rate and the channels were read right).
  void expect_square_wave(const std::vector<std::int16_t>& samples, std::int16_t v) {
    std::set<std::int16_t> allowed;
    for (const std::int16_t a : {std::int16_t(0), v, std::int16_t(-v)}) {
      for (const std::int16_t b : {std::int16_t(0), v, std::int16_t(-v)}) allowed.insert(converted(a, b));
    }
    const std::int16_t high = converted(v, v);
    const std::int16_t low = converted(static_cast<std::int16_t>(-v), static_cast<std::int16_t>(-v));
    std::size_t plus = 0, minus = 0, strays = 0;
    std::vector<std::size_t> runs{0};
    for (const std::int16_t sample : samples) {
      strays += allowed.count(sample) == 0;
      plus += sample == high;
      minus += sample == low;
      if (sample == high) {
        ++runs.back();
      } else if (runs.back() > 0) {
        runs.push_back(0);
      }
    }
    EXPECT_EQ(strays, 0u) << "samples that are no part of the square wave";
    EXPECT_GT(plus, 9600u) << "a fair part of the tone";
    EXPECT_GT(minus, 9600u);
    // Whole runs (not the first or the last) are 1200 samples but for the boundary's.
    ASSERT_GT(runs.size(), 4u);
    for (std::size_t i = 1; i + 2 < runs.size(); ++i) {
      EXPECT_GE(runs[i], 1198u) << "run " << i;
      EXPECT_LE(runs[i], 1200u) << "run " << i;
    }
  }
};

class PulseDictationTest : public SoundServerDictation {
 protected:
  void SetUp() override {
    if (!have_sound_server()) GTEST_SKIP() << "needs the sound server of scripts/with-test-services.sh";
    serve_real_capture();
  }
};

TEST_F(PulseDictationTest, TheServiceReceivesTheConvertedDefaultSource) {
  // The microphone is 48 kHz stereo s16.
  constexpr std::int16_t v = 12345;
  const auto square = square_wave(v, 8);
  EXPECT_EQ(dictate_until_heard(
                [&](std::string& error) { return testing::MicrophoneFeed::start(square, false, error); }, 2),
            "null");
  expect_square_wave(received(), v);
  // Fragments of about 10 ms: most chunks are a few hundred bytes, not seconds of audio.
  std::size_t chunks = 0, small_chunks = 0;
  for (const auto& frame : server_->ws_frames()) {
    if (frame.kind != "binary") continue;
    ++chunks;
    if (frame.data.size() <= 960) ++small_chunks;
  }
  EXPECT_GT(small_chunks * 2, chunks);
}

std::string pactl_output(const std::string& server, const std::string& arguments) {
  std::string out;
  if (FILE* pipe = ::popen(("pactl --server='" + server + "' " + arguments + " 2>&1").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (::pclose(pipe) != 0) out = "failed: " + out;
  }
  return out;
}

// A virtual microphone of one sample format, the sound server's default source for the life
// of the object: a source of that format (a remapping source) over a 48 kHz stereo s16 pipe
// source, which the test feeds. (A pipe source of 24-bit samples cannot be fed: it hands on
// reads of the pipe's size, which do not end on a frame, and the server aborts.)
class FormatMicrophone {
 public:
  FormatMicrophone(std::string server, const std::string& folder, const std::string& format, int channels)
      : server_(std::move(server)), fifo_(folder + "/format-microphone.fifo") {
    pipe_ = load("module-pipe-source source_name=quillora_format_pipe file=" + fifo_ +
                 " format=s16le rate=48000 channels=2");
    if (pipe_ > 0) {
      source_ = load(
          "module-remap-source source_name=quillora_format_microphone master=quillora_format_pipe format=" +
          format + " rate=48000 channels=" + std::to_string(channels));
    }
    EXPECT_EQ(pactl_output(server_, "set-default-source quillora_format_microphone"), "");
  }
  ~FormatMicrophone() {
    for (const int module : {source_, pipe_}) {
      if (module > 0) pactl_output(server_, "unload-module " + std::to_string(module));
    }
  }
  FormatMicrophone(const FormatMicrophone&) = delete;
  FormatMicrophone& operator=(const FormatMicrophone&) = delete;

  bool loaded() const { return source_ > 0; }
  // Speaks 48 kHz stereo s16 frames into it.
  std::unique_ptr<testing::MicrophoneFeed> speak(const std::vector<std::int16_t>& frames,
                                                 std::string& error) const {
    std::vector<std::uint8_t> bytes(frames.size() * sizeof(std::int16_t));
    std::memcpy(bytes.data(), frames.data(), bytes.size());
    return testing::MicrophoneFeed::start(fifo_, std::move(bytes), 48000 / 100 * 2 * sizeof(std::int16_t),
                                          false, error);
  }

 private:
  int load(const std::string& arguments) {
    const std::string answer = pactl_output(server_, "load-module " + arguments);
    const int module = std::atoi(answer.c_str());
    EXPECT_GT(module, 0) << answer;
    return module;
  }

  std::string server_;
  std::string fifo_;
  int pipe_ = 0;
  int source_ = 0;
};

// The second sound server of the test script: its own default source is an output's monitor,
// and here a virtual microphone of each sample format in turn becomes its default.
class PulseSourceFormat : public SoundServerDictation {
 protected:
  void SetUp() override {
    const char* address = std::getenv("QUILLORA_TEST_PULSE_NO_MICROPHONE");
    const char* folder = std::getenv("QUILLORA_TEST_TMP");
    if (!address || !folder) GTEST_SKIP() << "needs the second sound server of scripts/with-test-services.sh";
    address_ = address;
    folder_ = folder;
    at_server_.emplace(address_);
    serve_real_capture();
  }

  std::string address_;
  std::string folder_;
  std::optional<SoundServerAt> at_server_;
};

TEST_F(PulseSourceFormat, EveryMicrophoneFormatReachesTheServiceAsSpoken) {
  struct Case {
    const char* format;
    int channels;
  };
  // What PipeWire reports for built-in and USB inputs (s32le), the other integer widths, and
  // both orders of the two formats the converter takes itself. A square wave of ±v, v a
  // multiple of 256 (which 8 bits hold), arrives bit for bit whatever the format.
  constexpr std::int16_t v = 12288;
  const auto square = square_wave(v, 6);
  for (const Case& c : {Case{"s16le", 2}, Case{"float32le", 2}, Case{"s32le", 2}, Case{"s24le", 2},
                        Case{"s24-32le", 1}, Case{"u8", 1}, Case{"s16be", 2}, Case{"float32be", 1}}) {
    SCOPED_TRACE(c.format);
    FormatMicrophone microphone(address_, folder_, c.format, c.channels);
    ASSERT_TRUE(microphone.loaded());
    EXPECT_EQ(dictate_until_heard([&](std::string& error) { return microphone.speak(square, error); }, 2),
              "null");
    expect_square_wave(received(), v);
  }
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

// The sound server stops answering once the stream is built: it never answers the start, or
// the source fails before the answer comes (which cancels the start without a call back).
// Either way capture gives up and reports its failure rather than waiting for good.
TEST_F(PulseNoMicrophone, CaptureDoesNotWaitForGoodForTheAnswerToItsStart) {
  const char* folder = std::getenv("QUILLORA_TEST_TMP");
  ASSERT_NE(folder, nullptr);
  for (const bool source_fails : {false, true}) {
    SCOPED_TRACE(source_fails ? "the source fails before the answer" : "the answer never comes");
    std::optional<FormatMicrophone> microphone;
    microphone.emplace(address_, folder, "s16le", 1);
    ASSERT_TRUE(microphone->loaded());
    auto queue = std::make_shared<AudioQueue>();
    Flag stop = std::make_shared<std::atomic<bool>>(false);
    Flag failure = std::make_shared<std::atomic<bool>>(false);
    AnswerHoldingSoundServer holding(address_);
    std::future<bool> captured;
    {
      SoundServerAt through(holding.address());
      captured =
          std::async(std::launch::async, [&] { return capture_audio(AudioSender(queue), stop, failure); });
      for (int i = 0; i < 10'000 && !holding.held() && captured.wait_for(2ms) != std::future_status::ready;
           ++i) {
      }
    }
    ASSERT_TRUE(holding.held()) << "capture never asked to start its stream";
    if (source_fails) microphone.reset();
    const bool gave_up = captured.wait_for(30s) == std::future_status::ready;
    EXPECT_TRUE(gave_up) << "capture still waits for the answer";
    holding.drop();  // lets capture that still waits go
    EXPECT_TRUE(captured.get());
    EXPECT_TRUE(failure->load());
    AudioChunk chunk;
    EXPECT_EQ(queue->poll(chunk), AudioQueue::Poll::ended);
    stop->store(true);
  }
}

}  // namespace
}  // namespace quillora::dictation_tests
