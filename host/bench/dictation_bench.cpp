// Dictation: conversion throughput per input frame; start_dictation's road to the "ready"
// event against the local double; a cancel's road to the session's end (when the slot is
// freed) against a service that never answers the close; and the latency from a block entering the capture
// callback to its chunk reaching the double, over a 30 s session paced in real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "dictation/audio_conversion.hpp"
#include "dictation/dictation_session.hpp"
#include "fake_service/server.hpp"
#include "no_store.hpp"

namespace {

using namespace quillora;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

template <class Sample>
void convert_blocks(benchmark::State& state, std::uint16_t channels, std::uint32_t rate,
                    std::vector<Sample> block) {
  auto queue = std::make_shared<AudioQueue>();
  CaptureResampler resampler(AudioSender(queue), std::make_shared<std::atomic<bool>>(false), channels, rate);
  AudioChunk chunk;
  for (auto _ : state) {
    if constexpr (std::is_same_v<Sample, float>) {
      resampler.on_input_f32(block);
    } else {
      resampler.on_input_i16(block);
    }
    while (queue->poll(chunk) == AudioQueue::Poll::chunk) benchmark::DoNotOptimize(chunk.data());
  }
  const auto frames = static_cast<double>(state.iterations()) * static_cast<double>(block.size() / channels);
  state.SetItemsProcessed(static_cast<std::int64_t>(frames));
  state.counters["ns_per_frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["x_real_time"] = benchmark::Counter(frames / rate, benchmark::Counter::kIsRate);
}

// 10 ms blocks, as the capture delivers them.
void BM_Convert48kStereoF32(benchmark::State& state) {
  std::vector<float> block(480 * 2);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = std::sin(static_cast<float>(i) * 0.01f) * 0.5f;
  convert_blocks(state, 2, 48000, block);
}
BENCHMARK(BM_Convert48kStereoF32);

void BM_Convert44kMonoS16(benchmark::State& state) {
  std::vector<std::int16_t> block(441);
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<std::int16_t>(std::sin(i * 0.01) * 12000);
  convert_blocks(state, 1, 44100, block);
}
BENCHMARK(BM_Convert44kMonoS16);

// Collects the events and notes when the first ("ready") arrived.
class ReadySink final : public ChannelSink {
 public:
  void deliver(std::uint64_t, std::string) override {
    std::lock_guard lock(lock_);
    if (!ready_) ready_ = SteadyClock::now();
    changed_.notify_all();
  }
  SteadyClock::time_point wait() {
    std::unique_lock lock(lock_);
    changed_.wait(lock, [&] { return ready_.has_value(); });
    return *ready_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::optional<SteadyClock::time_point> ready_;
};

struct Service {
  fake::Server server;
  std::unique_ptr<ApiClient> api;
  Service() {
    server.on("GET", "/me", [](const fake::Request&) { return fake::Reply::json(200, R"({"user":{}})"); });
    api = std::move(ApiClient::create(server.base_url(), std::make_shared<bench::NoStore>()).value());
    api->begin_session("token");
  }
};

// A session against the service with a microphone that records nothing, up to "ready".
struct ReadySession {
  ReadySession(Service& service, const DictationOptions& options)
      : began(SteadyClock::now()),
        session(std::async(
            std::launch::async,
            [this, &service, &options] {
              return run_dictation_session(*service.api, std::nullopt, events, control, options).ok();
            })),
        ready(sink->wait()) {}

  std::shared_ptr<ReadySink> sink = std::make_shared<ReadySink>();
  Channel events{1, sink};
  std::shared_ptr<DictationSignal> control = std::make_shared<DictationSignal>();
  SteadyClock::time_point began;
  std::future<bool> session;
  SteadyClock::time_point ready;
};

DictationOptions silent_microphone() {
  DictationOptions options;
  options.capture = [](AudioSender, Flag stop, Flag) {
    while (!stop->load()) std::this_thread::sleep_for(1ms);
  };
  return options;
}

void BM_StartToReady(benchmark::State& state) {
  Service service;
  service.server.on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) {
    ws.send_text(R"({"type":"ready"})");
    while (ws.read()) {
    }
  });
  const DictationOptions options = silent_microphone();
  for (auto _ : state) {
    ReadySession started(service, options);
    state.SetIterationTime(std::chrono::duration<double>(started.ready - started.began).count());
    started.control->send(DictationControl::cancel);
    started.session.get();
  }
}
BENCHMARK(BM_StartToReady)->UseManualTime()->Unit(benchmark::kMillisecond);

// The service says "ready" and then reads nothing more, so it never answers the close: the
// time from the cancel to the session's end, after which start_dictation empties the slot.
void BM_CancelToRelease(benchmark::State& state) {
  Service service;
  service.server.on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) {
    ws.send_text(R"({"type":"ready"})");
    ws.pause(60s);
  });
  const DictationOptions options = silent_microphone();
  double slowest = 0;
  for (auto _ : state) {
    ReadySession started(service, options);
    const auto cancelled = SteadyClock::now();
    started.control->send(DictationControl::cancel);
    started.session.wait();
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - cancelled).count();
    state.SetIterationTime(seconds);
    slowest = std::max(slowest, seconds);
    if (!started.session.get()) state.SkipWithError("the cancelled session failed");
  }
  state.counters["max_ms"] = slowest * 1000;
}
BENCHMARK(BM_CancelToRelease)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// 3,000 blocks of 10 ms at 48 kHz stereo, each converted as it "arrives" and timed until the
// double has read its chunk; median and p99 in milliseconds.
void BM_CaptureToSocketLatency(benchmark::State& state) {
  constexpr int kBlocks = 3000;
  Service service;
  std::vector<SteadyClock::time_point> received;
  std::mutex lock;
  service.server.on_websocket("/me/dictation", [&](const fake::Request&, fake::WsSession& ws) {
    ws.send_text(R"({"type":"ready"})");
    while (auto message = ws.read()) {
      if (!message->binary) continue;
      std::lock_guard guard(lock);
      received.push_back(SteadyClock::now());
    }
  });
  std::vector<SteadyClock::time_point> entered(kBlocks);
  DictationOptions options;
  options.capture = [&](AudioSender sender, Flag stop, Flag failure) {
    CaptureResampler resampler(std::move(sender), failure, 2, 48000);
    std::vector<float> block(480 * 2, 0.25f);
    auto next = SteadyClock::now();
    for (int i = 0; i < kBlocks && !stop->load(); ++i) {
      std::this_thread::sleep_until(next);
      entered[i] = SteadyClock::now();
      resampler.on_input_f32(block);
      next += 10ms;
    }
    while (!stop->load()) std::this_thread::sleep_for(1ms);
  };
  for (auto _ : state) {
    auto sink = std::make_shared<ReadySink>();
    Channel events(1, sink);
    auto control = std::make_shared<DictationSignal>();
    auto session = std::async(std::launch::async, [&] {
      return run_dictation_session(*service.api, std::nullopt, events, control, options).ok();
    });
    sink->wait();
    while (true) {
      std::this_thread::sleep_for(100ms);
      std::lock_guard guard(lock);
      if (received.size() >= static_cast<std::size_t>(kBlocks)) break;
    }
    control->send(DictationControl::cancel);
    session.get();
  }
  std::vector<double> latencies;
  for (int i = 0; i < kBlocks; ++i) {
    latencies.push_back(std::chrono::duration<double, std::milli>(received[i] - entered[i]).count());
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["median_ms"] = latencies[latencies.size() / 2];
  state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
}
BENCHMARK(BM_CaptureToSocketLatency)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
