// The session loop: four waits (the deadline, the control signal, the audio queue, the
// socket), one handled per pass, the first ready one in rotation from a random start.
#include <algorithm>
#include <random>
#include <thread>

#include "dictation/audio_capture.hpp"
#include "dictation/dictation_events.hpp"
#include "dictation/dictation_session.hpp"

namespace quillora {
namespace {

using namespace std::chrono_literals;

constexpr auto kReadyTimeout = 20s;
constexpr auto kMaxRecording = 290s;
constexpr auto kDoneTimeout = 25s;
constexpr auto kDoneTimeoutWithBuilder = 60s;
constexpr auto kCloseLimit = 1s;
// One audio chunk (at most 100 ms, 4,800 bytes) not taken within this shows a service or
// network that has stalled, and the page's listening wave would be a lie. Longer than the
// about 3 s of audio the queue holds, so that with a microphone that keeps delivering the
// queue's overflow (capture's failure) is what ends such a send; long enough for TCP to
// resend a lost segment a few times (its first retransmission waits 1 s, the next 2 s);
// short enough that the physician hears of it within seconds and not minutes.
constexpr auto kAudioSendLimit = 5s;
// Once capture has failed (most often because audio piled up behind a send that did not
// finish) a send may have waited this long in all. A healthy send takes milliseconds, so a
// burst that overflows the queue while one is under way still ends as the microphone's
// failure once the send is done.
constexpr auto kSendAfterCaptureFailed = 1s;

// Raises the stop flag however the loop ends.
struct StopGuard {
  Flag flag;
  ~StopGuard() { flag->store(true); }
};

class Loop {
 public:
  Loop(LoopInputs inputs, const DictationOptions& options)
      : in_(inputs),
        clock_(options.clock ? options.clock : std::make_shared<SteadyLoopClock>()),
        capture_(options.capture ? options.capture : CaptureRunner(run_capture_thread)),
        queue_(std::make_shared<AudioQueue>(in_.wakeup)),
        sender_(queue_),
        stop_flag_(std::make_shared<std::atomic<bool>>(false)),
        failure_flag_(std::make_shared<std::atomic<bool>>(false)),
        stop_guard_{stop_flag_},
        rng_(std::random_device{}()) {}

  ~Loop() {
    sender_.release();
    stop_flag_->store(true);
    queue_->close();
  }

  CmdResult<void> run() {
    deadline_ = clock_->now() + kReadyTimeout;
    while (true) {
      if (auto end = pass()) return std::move(*end);
    }
  }

 private:
  using End = std::optional<CmdResult<void>>;
  enum Wait { deadline_wait, control_wait, audio_wait, socket_wait };

  bool ready(int wait) {
    switch (wait) {
      case deadline_wait: return clock_->now() >= deadline_;
      case control_wait: return in_.control->changes() != seen_changes_;
      case audio_wait: return capture_started_ && !finish_sent_ && queue_->ready();
      default: return socket_has_message();
    }
  }

  bool socket_has_message() {
    if (!pending_message_) pending_message_ = in_.socket.next_message();
    return pending_message_.has_value();
  }

  End pass() {
    const int start = static_cast<int>(rng_() % 4);
    for (int i = 0; i < 4; ++i) {
      const int wait = (start + i) % 4;
      if (!ready(wait)) continue;
      switch (wait) {
        case deadline_wait: return on_deadline();
        case control_wait: return on_control();
        case audio_wait: return on_audio();
        default: return on_message();
      }
    }
    clock_->wait(in_.wakeup, deadline_);
    return std::nullopt;
  }

  // ---- sending, bounded by the deadline in force and ended by a cancel ----------------
  enum class Sent { ok, failed, timed_out, cancelled };

  bool recording() const { return capture_started_ && !finish_requested_; }

  // Waits for the send to complete, and acts meanwhile on what cannot wait for it: a cancel
  // ends the send; capture's failure bounds it (but a close) to kSendAfterCaptureFailed from
  // its start, since no more audio will come; a stop, or the recording limit passing, stops
  // capture and sets the stop's limit, under which the send goes on. `limit` may bound the
  // send more tightly.
  Sent send(WsConnection::Frame frame, std::string payload,
            std::optional<LoopClock::Instant> limit = std::nullopt) {
    const LoopClock::Instant started = clock_->now();
    in_.socket.start_send(frame, std::move(payload));
    while (true) {
      if (const auto outcome = in_.socket.send_outcome()) return *outcome ? Sent::ok : Sent::failed;
      if (const auto changes = in_.control->changes(); changes != seen_changes_) {
        seen_changes_ = changes;
        const DictationControl value = in_.control->current();
        // The close follows: the connection writes it once the frame under way is flushed,
        // or drops the connection when the service has stopped reading.
        if (value == DictationControl::cancel) return Sent::cancelled;
        if (value == DictationControl::stop && recording()) begin_finish();
      }
      if (clock_->now() >= deadline_ && recording()) begin_finish();
      LoopClock::Instant until = limit ? std::min(*limit, deadline_) : deadline_;
      if (frame != WsConnection::Frame::close && failure_flag_->load()) {
        until = std::min(until, started + kSendAfterCaptureFailed);
      }
      if (clock_->now() >= until) {
        in_.socket.abort();
        return Sent::timed_out;
      }
      clock_->wait(in_.wakeup, until);
    }
  }

  // Audio, "finish": a cancel meanwhile closes and ends the session with success, anything
  // else that stops the send with "dictation_failed".
  End send_or_end(WsConnection::Frame frame, std::string payload,
                  std::optional<LoopClock::Instant> limit = std::nullopt) {
    switch (send(frame, std::move(payload), limit)) {
      case Sent::ok: return std::nullopt;
      case Sent::cancelled: return close_and_succeed();
      default: return CmdResult<void>(dictation_failed());
    }
  }

  // The close is done once written; only a service that no longer reads can hold it, and then
  // not for long.
  End close_and_succeed() {
    (void)send(WsConnection::Frame::close, {}, clock_->now() + kCloseLimit);
    return CmdResult<void>();
  }

  End emit(const std::string& event_json) {
    if (auto sent = map_dictation_failure(in_.events.send_json_text(event_json)); !sent) {
      return CmdResult<void>(std::move(sent).error());
    }
    return std::nullopt;
  }

  // ---- the four handlers ----------------------------------------------------------------
  End on_deadline() {
    if (!capture_started_ || finish_requested_) return CmdResult<void>(dictation_failed());
    begin_finish();
    return std::nullopt;
  }

  // The stop's limit is set before capture is told, so it counts from before capture ends.
  void begin_finish() {
    finish_requested_ = true;
    deadline_ = clock_->now() + (in_.builder_sent ? kDoneTimeoutWithBuilder : kDoneTimeout);
    stop_flag_->store(true);
  }

  End on_control() {
    seen_changes_ = in_.control->changes();
    switch (in_.control->current()) {
      case DictationControl::stop:
        if (finish_requested_) return std::nullopt;
        if (!capture_started_) return close_and_succeed();
        begin_finish();
        return std::nullopt;
      case DictationControl::cancel: return close_and_succeed();
      default: return std::nullopt;
    }
  }

  End on_audio() {
    AudioChunk chunk;
    const auto item = queue_->poll(chunk);
    if (failure_flag_->load()) return CmdResult<void>(microphone_unavailable());
    if (item == AudioQueue::Poll::chunk) {
      return send_or_end(WsConnection::Frame::binary, std::string(chunk.begin(), chunk.end()),
                         clock_->now() + kAudioSendLimit);
    }
    if (!finish_requested_) return CmdResult<void>(dictation_failed());
    if (auto end = send_or_end(WsConnection::Frame::text, "finish")) return end;
    finish_sent_ = true;
    return std::nullopt;
  }

  End on_message() {
    const DictationMessage message = read_dictation_message(*pending_message_);
    pending_message_.reset();
    switch (message.effect) {
      case DictationMessage::Effect::ignored: return std::nullopt;
      case DictationMessage::Effect::failed: return CmdResult<void>(dictation_failed());
      case DictationMessage::Effect::ready:
        if (capture_started_) return std::nullopt;
        start_capture();
        capture_started_ = true;
        if (auto end = emit(message.event_json)) return end;
        deadline_ = clock_->now() + kMaxRecording;
        return std::nullopt;
      case DictationMessage::Effect::event: return emit(message.event_json);
      case DictationMessage::Effect::final_event:
        if (auto end = emit(message.event_json)) return end;
        return CmdResult<void>();
    }
    return std::nullopt;
  }

  void start_capture() {
    try {
      std::thread(capture_, std::move(sender_), stop_flag_, failure_flag_).detach();
    } catch (...) {
      // No thread: the same as a microphone that cannot be opened.
      failure_flag_->store(true);
      sender_.release();
    }
  }

  LoopInputs in_;
  std::shared_ptr<LoopClock> clock_;
  CaptureRunner capture_;
  std::shared_ptr<AudioQueue> queue_;
  AudioSender sender_;
  Flag stop_flag_;
  Flag failure_flag_;
  StopGuard stop_guard_;
  std::minstd_rand rng_;
  LoopClock::Instant deadline_{};
  std::uint64_t seen_changes_ = 0;
  std::optional<WsInbound> pending_message_;
  bool capture_started_ = false;
  bool finish_requested_ = false;
  bool finish_sent_ = false;
};

}  // namespace

CmdResult<void> dictation_loop(LoopInputs inputs, const DictationOptions& options) {
  Loop loop(inputs, options);
  return loop.run();
}

}  // namespace quillora
