#pragma once
// A signed-in AppState against the service double, the dispatcher with start_dictation (its
// clock driven by the test, its microphone scripted), and the page's event channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <thread>

#include "app/app_state.hpp"
#include "app/core_commands.hpp"
#include "dictation/audio_capture.hpp"
#include "dictation/audio_conversion.hpp"
#include "dictation/dictation_commands.hpp"
#include "fake_service/server.hpp"
#include "json/parse.hpp"
#include "support/dispatch.hpp"
#include "support/memory_store.hpp"
#include "support/service_fixture.hpp"

namespace quillora::dictation_tests {

using namespace std::chrono_literals;

// The page's side of the events channel.
class EventSink final : public ChannelSink {
 public:
  void deliver(std::uint64_t, std::string item_json) override {
    std::lock_guard lock(lock_);
    items_.push_back(std::move(item_json));
    changed_.notify_all();
  }
  // The messages (without the index wrapping), and whether the channel was ended.
  std::vector<std::string> messages() const {
    std::lock_guard lock(lock_);
    std::vector<std::string> out;
    for (const auto& item : items_) {
      const auto parsed = nlohmann::json::parse(item);
      if (parsed.contains("message")) out.push_back(parsed["message"].dump());
    }
    return out;
  }
  bool wait_for(std::size_t count, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, limit, [&] { return items_.size() >= count; });
  }
  bool ended() const {
    std::lock_guard lock(lock_);
    return !items_.empty() && items_.back().find("\"end\":true") != std::string::npos;
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> items_;
};

// A microphone for the session: blocks of 16-bit samples converted as the real callback
// does, then (unless told otherwise) silence until the session raises the stop flag or, as
// real capture does, capture fails.
struct ScriptedMicrophone {
  std::uint16_t channels = 1;
  std::uint32_t rate = 24000;
  std::vector<std::vector<std::int16_t>> blocks;
  std::chrono::microseconds pace{0};  // between blocks
  bool ends_by_itself = false;
  bool fails = false;
  // Chunks of 4800 bytes queued without converting, waiting while the queue is full; `refused`
  // is raised once it has stayed full for 100 ms (the loop is stuck).
  std::size_t patient_chunks = 0;
  // Once stuck so, the next block goes through the converter, which finds no room and
  // raises the failure flag, as the real callback would have all along.
  bool overflows_once_stuck = false;
  // While raised, capture has started but delivers nothing yet.
  std::atomic<bool> held{false};
  std::atomic<int> started{0};
  std::atomic<bool> stopped{false};
  std::atomic<bool> refused{false};  // the queue refused a chunk

  CaptureRunner runner() {
    return [this](AudioSender sender, Flag stop, Flag failure) { run(std::move(sender), stop, failure); };
  }
  // For a microphone that a capture thread may outlive (the loop never waits for it).
  static CaptureRunner runner(std::shared_ptr<ScriptedMicrophone> shared) {
    return [shared](AudioSender sender, Flag stop, Flag failure) {
      shared->run(std::move(sender), stop, failure);
    };
  }

  void run(AudioSender sender, const Flag& stop, const Flag& failure) {
    started.fetch_add(1);
    if (fails) {
      failure->store(true);
      return;
    }
    while (held.load() && !stop->load()) std::this_thread::sleep_for(1ms);
    for (std::size_t i = 0; i < patient_chunks && !stop->load() && !(overflows_once_stuck && refused); ++i) {
      const auto full_since = std::chrono::steady_clock::now();
      while (!sender.try_send(AudioChunk(4800, 1)) && !stop->load()) {
        if (std::chrono::steady_clock::now() - full_since > 100ms) refused = true;
        if (overflows_once_stuck && refused) break;
        std::this_thread::sleep_for(1ms);
      }
    }
    CaptureResampler resampler(std::move(sender), failure, channels, rate);
    if (overflows_once_stuck && refused) resampler.on_input_i16(std::vector<std::int16_t>(240, 3));
    for (const auto& block : blocks) {
      if (stop->load()) break;
      resampler.on_input_i16(block);
      if (failure->load()) refused = true;
      if (pace.count() > 0) std::this_thread::sleep_for(pace);
    }
    if (ends_by_itself) return;
    while (!stop->load() && !failure->load()) std::this_thread::sleep_for(1ms);
    stopped = true;
  }
};

struct StartCall {
  std::future<testing::Answer> answer;
  std::shared_ptr<EventSink> events;
  bool answered_within(std::chrono::milliseconds limit) {
    return answer.wait_for(limit) == std::future_status::ready;
  }
};

class DictationTest : public ::testing::Test {
 protected:
  void SetUp() override { serve({}); }

  void serve(fake::Server::Options server_options) {
    server_ = std::make_unique<fake::Server>(server_options);
    server_->on("GET", "/me", [](const fake::Request&) { return fake::Reply::json(200, R"({"user":{}})"); });
    http::Settings settings = testing::fast_settings();
    if (server_options.tls) settings.extra_ca_pem = server_->ca_pem();
    auto created = AppState::create(server_->base_url(), store_, settings);
    ASSERT_TRUE(created.ok()) << created.error().message;
    state_ = std::move(created).value();
    state_->api->begin_session("token-1");
    dispatcher_ = std::make_unique<Dispatcher>(pool_);
    DictationOptions options;
    options.connect_timeout = connect_timeout_;
    options.clock = clock_override_ ? clock_override_ : clock_;
    if (!microphone_runner_is_real_) options.capture = ScriptedMicrophone::runner(shared_microphone_);
    register_dictation_commands(*dispatcher_, {*state_->api, state_->dictation, options});
    register_core_commands(*dispatcher_, {state_->dictation});
  }

  void TearDown() override {
    // Whatever a test left running ends with a cancel.
    if (state_) stop_active_dictation(state_->dictation, true);
    pool_.wait_idle();
  }

  StartCall start(std::string_view extra_args = "", Caller caller = {}) {
    StartCall call;
    call.events = std::make_shared<EventSink>();
    const std::string args = std::string(R"({"events":{"__channel__":1})") + (extra_args.empty() ? "" : ",") +
                             std::string(extra_args) + "}";
    auto doc = std::make_shared<json::Document>();
    EXPECT_TRUE(json::parse(args, *doc)) << args;
    auto promise = std::make_shared<std::promise<testing::Answer>>();
    call.answer = promise->get_future();
    auto reply = [promise](bool ok, std::string text) { promise->set_value({true, ok, std::move(text)}); };
    const bool handled =
        dispatcher_->invoke("start_dictation", CommandArgs("start_dictation", std::move(doc), call.events),
                            std::move(caller), std::move(reply));
    EXPECT_TRUE(handled);
    return call;
  }

  testing::Answer stop(bool cancel) {
    return testing::call(*dispatcher_, "stop_dictation",
                         cancel ? R"({"cancel":true})" : R"({"cancel":false})");
  }

  // Waits until the session loop waits on the clock, then moves the clock on.
  void advance_when_waiting(std::chrono::milliseconds by) {
    for (int i = 0; i < 5000 && clock_->waiting() == 0; ++i) std::this_thread::sleep_for(2ms);
    ASSERT_GT(clock_->waiting(), 0u) << "the loop never waited";
    clock_->advance(by);
  }

  bool slot_empty() {
    std::lock_guard lock(state_->dictation.lock);
    return !state_->dictation.active.has_value();
  }

  std::vector<fake::WsFrame> frames_until_seen(const fake::WsFrame& frame,
                                               std::chrono::milliseconds limit = 10s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      auto frames = server_->ws_frames();
      if (std::find(frames.begin(), frames.end(), frame) != frames.end() ||
          std::chrono::steady_clock::now() >= until) {
        return frames;
      }
      std::this_thread::sleep_for(2ms);
    }
  }

  std::vector<fake::WsFrame> frames_until(std::size_t count, std::chrono::milliseconds limit = 5s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (server_->ws_frames().size() < count && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(2ms);
    }
    return server_->ws_frames();
  }

  static std::string failed_json() {
    return R"({"code":"dictation_failed","message":"O ditado foi interrompido. O texto confirmado foi preservado. Toque no microfone para retomar."})";
  }

  std::chrono::milliseconds connect_timeout_{2000};
  bool microphone_runner_is_real_ = false;  // the default microphone instead of the script
  std::shared_ptr<ManualLoopClock> clock_ = std::make_shared<ManualLoopClock>();
  std::shared_ptr<LoopClock> clock_override_;  // a clock of the test's own instead
  // Shared with the capture threads, which may start or end after the test.
  std::shared_ptr<ScriptedMicrophone> shared_microphone_ = std::make_shared<ScriptedMicrophone>();
  ScriptedMicrophone& microphone_ = *shared_microphone_;
  std::shared_ptr<testing::MemoryStore> store_ = std::make_shared<testing::MemoryStore>();
  std::unique_ptr<fake::Server> server_;
  std::unique_ptr<AppState> state_;
  TaskPool pool_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

}  // namespace quillora::dictation_tests
