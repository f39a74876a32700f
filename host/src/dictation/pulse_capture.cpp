// Capture through libpulse (PulseAudio, or PipeWire's pulse server): the server's default
// source when it is an input (never an output's monitor), recorded at its own rate, channels
// and channel map, in fragments of about 10 ms; libpulse's threaded main loop is the callback
// thread. The stream's sample format is the source's own when the converter takes it (16-bit
// integers or 32-bit floats in the machine's order), so those arrive bit for bit as recorded;
// any other (32- and 24-bit integers, which PipeWire commonly reports for built-in and USB
// inputs, 8-bit, A-law, the other byte order) is asked for in 32-bit float, which the sound
// server converts to from every format it has.
#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "dictation/audio_capture.hpp"
#include "dictation/audio_conversion.hpp"

namespace quillora {
namespace {

constexpr auto kCapturePollInterval = std::chrono::milliseconds(20);
constexpr pa_usec_t kFragment = 10'000;  // 10 ms
// How long the sound server is given for each answer while the stream is set up. A local
// server answers in milliseconds; one that has hung, or a source that failed at the wrong
// moment, must not hold the capture thread.
constexpr pa_usec_t kServerAnswerLimit = 5'000'000;  // 5 s

// The stream's sample spec for a source's: the same rate and channels, and a format the
// converter takes.
pa_sample_spec stream_spec(const pa_sample_spec& source) {
  pa_sample_spec spec = source;
  if (source.format != PA_SAMPLE_S16NE && source.format != PA_SAMPLE_FLOAT32NE) {
    spec.format = PA_SAMPLE_FLOAT32NE;
  }
  return spec;
}

struct SourceSpec {
  pa_sample_spec sample;
  pa_channel_map channels;
};

struct StreamState {
  std::optional<CaptureResampler> resampler;
  pa_sample_format_t format = PA_SAMPLE_INVALID;
  Flag failure;
  pa_threaded_mainloop* loop = nullptr;
};

// Errors of the running stream raise the failure flag; the detail is not kept.
void on_capture_error(const Flag& failure) { failure->store(true); }

void on_read(pa_stream* stream, std::size_t, void* userdata) {
  auto* state = static_cast<StreamState*>(userdata);
  const void* data = nullptr;
  std::size_t bytes = 0;
  while (pa_stream_readable_size(stream) > 0) {
    if (pa_stream_peek(stream, &data, &bytes) < 0) {
      on_capture_error(state->failure);
      return;
    }
    if (bytes == 0) return;
    if (data) {
      if (state->format == PA_SAMPLE_FLOAT32NE) {
        state->resampler->on_input_f32(std::span(static_cast<const float*>(data), bytes / sizeof(float)));
      } else {
        state->resampler->on_input_i16(
            std::span(static_cast<const std::int16_t*>(data), bytes / sizeof(std::int16_t)));
      }
    }
    pa_stream_drop(stream);
  }
}

void on_stream_state(pa_stream* stream, void* userdata) {
  auto* state = static_cast<StreamState*>(userdata);
  const pa_stream_state_t now = pa_stream_get_state(stream);
  if (now == PA_STREAM_FAILED) on_capture_error(state->failure);
}

// One connection to the sound server with its main loop; released in reverse order.
class PulseSession {
 public:
  ~PulseSession() {
    if (loop_) pa_threaded_mainloop_lock(loop_);
    if (stream_) {
      pa_stream_set_read_callback(stream_, nullptr, nullptr);
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_) {
      pa_threaded_mainloop_unlock(loop_);
      pa_threaded_mainloop_stop(loop_);  // joins the callback thread
      pa_threaded_mainloop_free(loop_);
    }
  }

  bool connect() {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Quillora");
    if (!context_) return false;
    pa_context_set_state_callback(
        context_,
        [](pa_context*, void* loop) {
          pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
        },
        loop_);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    if (pa_threaded_mainloop_start(loop_) < 0) return false;
    Locked locked(loop_);
    return settle([&]() -> std::optional<bool> {
      const pa_context_state_t state = pa_context_get_state(context_);
      if (state == PA_CONTEXT_READY) return true;
      if (!PA_CONTEXT_IS_GOOD(state)) return false;
      return std::nullopt;
    });
  }

  // The default source's sample spec; none without a default source, or when that source
  // is an output's monitor (what PulseAudio makes the default when there is no microphone):
  // what the computer plays is not the physician's voice.
  std::optional<SourceSpec> default_source_spec() {
    Locked locked(loop_);
    struct Query {
      pa_threaded_mainloop* loop;
      bool done = false;
      std::string name;
      std::optional<SourceSpec> spec;
    } query{loop_};
    pa_operation* op = pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* q) {
          auto* query = static_cast<Query*>(q);
          if (info && info->default_source_name) query->name = info->default_source_name;
          query->done = true;
          pa_threaded_mainloop_signal(query->loop, 0);
        },
        &query);
    if (!wait(op, query.done) || query.name.empty()) return std::nullopt;
    query.done = false;
    op = pa_context_get_source_info_by_name(
        context_, query.name.c_str(),
        [](pa_context*, const pa_source_info* info, int eol, void* q) {
          auto* query = static_cast<Query*>(q);
          if (info && !query->spec && info->monitor_of_sink == PA_INVALID_INDEX)
            query->spec = SourceSpec{info->sample_spec, info->channel_map};
          if (eol != 0) {
            query->done = true;
            pa_threaded_mainloop_signal(query->loop, 0);
          }
        },
        &query);
    if (!wait(op, query.done)) return std::nullopt;
    source_ = query.name;
    return query.spec;
  }

  // Built corked: playing it is uncorking. The source's own channel map, so that the server
  // never remixes its channels into others (an interface's auxiliary inputs into front left
  // and right, say).
  bool build_stream(const pa_sample_spec& spec, const pa_channel_map& channels, StreamState& state) {
    Locked locked(loop_);
    const bool own_map = pa_channel_map_compatible(&channels, &spec) != 0;
    stream_ = pa_stream_new(context_, "Ditado", &spec, own_map ? &channels : nullptr);
    if (!stream_) return false;
    pa_stream_set_read_callback(stream_, on_read, &state);
    pa_stream_set_state_callback(
        stream_,
        [](pa_stream* s, void* st) {
          on_stream_state(s, st);
          pa_threaded_mainloop_signal(static_cast<StreamState*>(st)->loop, 0);
        },
        &state);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragment, &spec));
    // A microphone that goes away ends the stream rather than the server moving it to
    // another source, which may be a monitor.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED |
                                                      PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, source_.c_str(), &attr, flags) < 0) return false;
    return settle([&]() -> std::optional<bool> {
      const pa_stream_state_t now = pa_stream_get_state(stream_);
      if (now == PA_STREAM_READY) return true;
      if (!PA_STREAM_IS_GOOD(now) || pa_context_get_state(context_) != PA_CONTEXT_READY) return false;
      return std::nullopt;
    });
  }

  bool play() {
    Locked locked(loop_);
    struct Done {
      pa_threaded_mainloop* loop;
      bool done = false;
      int success = 0;
    } done{loop_};
    pa_operation* op = pa_stream_cork(
        stream_, 0,
        [](pa_stream*, int success, void* d) {
          auto* done = static_cast<Done*>(d);
          done->success = success;
          done->done = true;
          pa_threaded_mainloop_signal(done->loop, 0);
        },
        &done);
    return wait(op, done.done) && done.success;
  }

  pa_threaded_mainloop* loop() const { return loop_; }

 private:
  struct Locked {
    explicit Locked(pa_threaded_mainloop* loop) : loop(loop) { pa_threaded_mainloop_lock(loop); }
    ~Locked() { pa_threaded_mainloop_unlock(loop); }
    pa_threaded_mainloop* loop;
  };

  // Called with the loop locked. Waits for `outcome` to give an answer: true once what was
  // asked for is there, false once it cannot come. Every change it looks at signals the loop
  // (the context's and the stream's state, an operation's answer); a timer signals it at the
  // limit, when the answer counts as a failure.
  template <class Outcome>
  bool settle(Outcome outcome) {
    struct Limit {
      pa_threaded_mainloop* loop;
      bool passed = false;
    } limit{loop_};
    pa_time_event* timer = pa_context_rttime_new(
        context_, pa_rtclock_now() + kServerAnswerLimit,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* l) {
          auto* limit = static_cast<Limit*>(l);
          limit->passed = true;
          pa_threaded_mainloop_signal(limit->loop, 0);
        },
        &limit);
    if (!timer) return false;
    std::optional<bool> answer;
    while (!(answer = outcome()) && !limit.passed) pa_threaded_mainloop_wait(loop_);
    pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    return answer.value_or(false);
  }

  // An operation's answer. A stream that fails while the operation waits (its source gone)
  // cancels the operation without calling back, so the stream's state and the operation's
  // are watched as well as the answer.
  bool wait(pa_operation* op, const bool& done) {
    if (!op) return false;
    const bool answered = settle([&]() -> std::optional<bool> {
      if (done) return true;
      const bool stream_good = !stream_ || PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
      if (!stream_good || pa_context_get_state(context_) != PA_CONTEXT_READY ||
          pa_operation_get_state(op) != PA_OPERATION_RUNNING) {
        return false;
      }
      return std::nullopt;
    });
    if (!answered && pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
    pa_operation_unref(op);
    return answered;
  }

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::string source_;
};

}  // namespace

bool capture_audio(AudioSender sender, const Flag& stop, const Flag& failure) {
  // The session goes first, so the stream (and its callback state) is released before the
  // sender held by that state.
  StreamState state;
  state.failure = failure;
  auto fail = [&] {
    failure->store(true);
    return true;
  };
  PulseSession pulse;
  if (!pulse.connect()) return fail();
  const auto source = pulse.default_source_spec();
  if (!source) return fail();
  const pa_sample_spec spec = stream_spec(source->sample);
  // No channel gives no frame and 0 Hz never completes a sample: neither can be recorded.
  if (spec.channels == 0 || spec.rate == 0 || !pa_sample_spec_valid(&spec)) return fail();
  state.format = spec.format;
  state.loop = pulse.loop();
  state.resampler.emplace(std::move(sender), failure, spec.channels, spec.rate);
  if (!pulse.build_stream(spec, source->channels, state)) return fail();
  if (stop->load()) return false;
  if (!pulse.play()) return fail();
  while (true) {
    if (stop->load()) break;
    if (failure->load()) break;
    std::this_thread::sleep_for(kCapturePollInterval);
  }
  return false;
}

void run_capture_thread(AudioSender sender, Flag stop, Flag failure) {
  if (capture_audio(std::move(sender), stop, failure)) failure->store(true);
}

}  // namespace quillora
