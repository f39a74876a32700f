// The session loop against the double: the time limits on a driven clock, every message
// kind, stop and cancel in each phase, capture failures, and a service that stops reading.
#include "dictation/dictation_fixture.hpp"

namespace quillora::dictation_tests {
namespace {

// Reads (recording every frame) until the host goes.
void drain(fake::WsSession& ws) {
  while (ws.read()) {
  }
}

fake::WsHandler sends(std::vector<std::string> messages, bool then_drain = true) {
  return [messages, then_drain](const fake::Request&, fake::WsSession& ws) {
    for (const auto& m : messages) ws.send_text(m);
    if (then_drain) drain(ws);
  };
}

// A transcript whose "display_body" holds `depth` nested arrays (the message is one level more).
std::string nested_transcript(std::size_t depth) {
  return R"({"type":"transcript","display_body":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST_F(DictationTest, EveryServiceMessageBecomesItsEventInOrder) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> table = {
      {R"({"type":"status","phase":"transcribing","extra":1})",
       R"({"phase":"transcribing","type":"status"})"},
      {R"({"type":"status","phase":"connecting"})", std::nullopt},
      {R"({"type":"status","phase":"Processing"})", std::nullopt},
      {R"({"type":"status"})", std::nullopt},
      {R"({"type":"transcript"})",
       R"({"confirmed":"","cursor_utf16":null,"display_body":null,"display_cursor_utf16":null,"provisional":"","type":"transcript"})"},
      {R"({"type":"transcript","confirmed":"Útero","provisional":7,"display_body":{"a":1},"cursor_utf16":12,"display_cursor_utf16":3.5,"secret":"x"})",
       R"({"confirmed":"Útero","cursor_utf16":12,"display_body":{"a":1},"display_cursor_utf16":3.5,"provisional":"","type":"transcript"})"},
      {R"({"type":"document","body":"abc","instruction":"corrigir","captured_speech":null})",
       R"({"body":"abc","captured_speech":"","cursor_utf16":null,"display_body":null,"display_cursor_utf16":null,"instruction":"corrigir","provisional":"","type":"document"})"},
      {R"({"type":"edit_confirmation","original_body":"a","proposed_body":"b","removed":["a"],"added":"b"})",
       R"({"added":"b","original_body":"a","proposed_body":"b","removed":["a"],"type":"edit_confirmation"})"},
      {nested_transcript(127), R"({"confirmed":"","cursor_utf16":null,"display_body":)" +
                                   std::string(127, '[') + std::string(127, ']') +
                                   R"(,"display_cursor_utf16":null,"provisional":"","type":"transcript"})"},
      {R"({"type":"edit_confirmation"})",
       R"({"added":null,"original_body":null,"proposed_body":null,"removed":null,"type":"edit_confirmation"})"},
      {R"({"type":"unknown"})", std::nullopt},
      {R"({"type":7})", std::nullopt},
      {R"({"no_type":true})", std::nullopt},
      {R"([1,2])", std::nullopt},
      {R"("ready")", std::nullopt},
      {R"({"type":"ready"})", R"({"type":"ready"})"},
      {R"({"type":"ready"})", std::nullopt},  // a second ready changes nothing
      {R"({"type":"error"})",
       R"({"message":"O ditado foi interrompido. O texto confirmado foi preservado. Toque no microfone para retomar.","type":"error"})"},
  };
  std::vector<std::string> messages;
  std::vector<std::string> expected;
  for (const auto& [message, event] : table) {
    messages.push_back(message);
    if (event) expected.push_back(*event);
  }
  server_->on_websocket("/me/dictation", sends(messages));
  StartCall call = start();
  ASSERT_TRUE(call.answered_within(5s));
  EXPECT_EQ(call.answer.get().json, "null") << "a service error is an event, not the answer";
  EXPECT_EQ(call.events->messages(), expected);
  for (int i = 0; i < 5000 && microphone_.started.load() == 0; ++i) std::this_thread::sleep_for(2ms);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(microphone_.started.load(), 1) << "one capture thread for two readies";
}

TEST_F(DictationTest, TheServicesErrorMessageIsRelayedAsItCame) {
  for (const auto& [message, text] : std::vector<std::pair<std::string, std::string>>{
           {R"({"type":"error","message":"Cota excedida."})", "Cota excedida."},
           {R"({"type":"error","message":42})",
            "O ditado foi interrompido. O texto confirmado foi preservado. Toque no microfone para "
            "retomar."}}) {
    server_->on_websocket("/me/dictation", sends({message}));
    StartCall call = start();
    ASSERT_TRUE(call.answered_within(5s));
    EXPECT_EQ(call.answer.get().json, "null");
    EXPECT_EQ(call.events->messages(),
              (std::vector<std::string>{nlohmann::json{{"message", text}, {"type", "error"}}.dump()}));
  }
}

TEST_F(DictationTest, WhatTheServiceMustNotSendEndsTheSessionAsDictationFailed) {
  struct Case {
    const char* name;
    fake::WsHandler handler;
    std::size_t events_before;
  };
  const std::vector<Case> cases = {
      {"text that is not JSON", sends({R"({"type":"ready"})", "{nope"}), 1},
      {"a document without a text body", sends({R"({"type":"document","body":null})"}), 0},
      {"a document with a numeric body", sends({R"({"type":"document","body":3})"}), 0},
      // One level past the reader's nesting limit, and deep enough that copying and writing
      // the value into the event would exhaust the stack.
      {"JSON nested past the reader's limit", sends({nested_transcript(128)}), 0},
      {"JSON nested 300000 deep", sends({nested_transcript(300'000)}), 0},
      {"a binary message",
       [](const fake::Request&, fake::WsSession& ws) {
         ws.send_binary("abc");
         drain(ws);
       },
       0},
      {"a close",
       [](const fake::Request&, fake::WsSession& ws) {
         ws.send_text(R"({"type":"ready"})");
         ws.close();
       },
       1},
      {"a dropped connection",
       [](const fake::Request&, fake::WsSession& ws) {
         ws.send_text(R"({"type":"transcript","confirmed":"a"})");
         ws.drop();
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->on_websocket("/me/dictation", c.handler);
    StartCall call = start();
    ASSERT_TRUE(call.answered_within(5s));
    EXPECT_EQ(call.answer.get().json, failed_json());
    EXPECT_EQ(call.events->messages().size(), c.events_before);
    EXPECT_TRUE(slot_empty());
  }
}

TEST_F(DictationTest, APingIsAnsweredWithItsPayload) {
  microphone_.blocks = {std::vector<std::int16_t>(240, 1)};
  server_->on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) {
    ws.send_ping("p-1");
    ws.send_text(R"({"type":"ready"})");
    ws.read();  // the pong is recorded while reading, before the first chunk
    ws.send_text(R"({"type":"done"})");
    drain(ws);
  });
  StartCall call = start();
  ASSERT_TRUE(call.answered_within(5s));
  EXPECT_EQ(call.answer.get().json, "null");
  const auto frames = server_->ws_frames();
  EXPECT_NE(std::find(frames.begin(), frames.end(), fake::WsFrame{"pong", "p-1"}), frames.end());
}

TEST_F(DictationTest, WithoutReadyWithin20SecondsTheSessionFailsWithoutCloseOrCapture) {
  server_->on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) { drain(ws); });
  StartCall call = start();
  advance_when_waiting(19'999ms);
  EXPECT_FALSE(call.answered_within(100ms));
  advance_when_waiting(1ms);
  ASSERT_TRUE(call.answered_within(5s));
  EXPECT_EQ(call.answer.get().json, failed_json());
  EXPECT_EQ(microphone_.started.load(), 0);
  std::this_thread::sleep_for(100ms);
  for (const auto& frame : server_->ws_frames()) EXPECT_NE(frame.kind, "close");
}

TEST_F(DictationTest, RecordingStopsByItselfAfter290SecondsAndThenWaitsForTheResult) {
  struct Case {
    const char* builder;
    std::chrono::milliseconds done_timeout;
  };
  for (const Case& c : {Case{"", 25s}, Case{R"("builder":{"type":"builder"})", 60s}}) {
    SCOPED_TRACE(c.done_timeout.count());
    server_->clear_ws_frames();
    microphone_.stopped = false;
    const bool builder = *c.builder != '\0';
    server_->on_websocket("/me/dictation", [builder](const fake::Request&, fake::WsSession& ws) {
      if (builder) ws.read();
      ws.send_text(R"({"type":"ready"})");
      drain(ws);
    });
    StartCall call = start(c.builder);
    ASSERT_TRUE(call.events->wait_for(1));
    advance_when_waiting(289'999ms);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(microphone_.stopped.load());
    advance_when_waiting(1ms);
    // The automatic stop: capture ends, "finish" goes out, no event tells the page.
    const auto finished = [&] {
      const auto frames = server_->ws_frames();
      return std::find(frames.begin(), frames.end(), fake::WsFrame{"text", "finish"}) != frames.end();
    };
    for (int i = 0; i < 5000 && !finished(); ++i) std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(finished());
    EXPECT_EQ(call.events->messages().size(), 1u);
    advance_when_waiting(c.done_timeout - 1ms);
    EXPECT_FALSE(call.answered_within(100ms));
    advance_when_waiting(1ms);
    ASSERT_TRUE(call.answered_within(5s));
    EXPECT_EQ(call.answer.get().json, failed_json());
  }
}

TEST_F(DictationTest, StopAndCancelInEachPhase) {
  struct Case {
    const char* name;
    bool ready;
    std::vector<bool> cancels;  // stop_dictation calls, in order
    bool close_frame;
    bool finish;
    bool answers_finish = true;
  };
  const std::vector<Case> cases = {
      {"stop before ready: closed, success", false, {false}, true, false},
      {"cancel before ready", false, {true}, true, false},
      {"cancel while recording: closed, no finish", true, {true}, true, false},
      {"stop while recording: finish, then the result", true, {false}, false, true},
      {"a cancel while waiting for the result ends at once", true, {false, true}, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->clear_ws_frames();
    const bool ready = c.ready;
    const bool answers = c.answers_finish;
    server_->on_websocket("/me/dictation", [ready, answers](const fake::Request&, fake::WsSession& ws) {
      if (ready) ws.send_text(R"({"type":"ready"})");
      while (auto message = ws.read()) {
        if (message->data == "finish" && answers) {
          ws.send_text(R"({"type":"transcript","confirmed":"depois"})");
          ws.send_text(R"({"type":"done"})");
        }
      }
    });
    const std::size_t upgrades = server_->count("GET", "/me/dictation");
    StartCall call = start();
    if (c.ready) {
      ASSERT_TRUE(call.events->wait_for(1));
    } else {
      for (int i = 0; i < 5000 && server_->count("GET", "/me/dictation") == upgrades; ++i) {
        std::this_thread::sleep_for(2ms);
      }
    }
    for (const bool cancel : c.cancels) {
      const auto answer = stop(cancel);
      EXPECT_TRUE(answer.ok);
      EXPECT_EQ(answer.json, "null");
      if (!cancel && c.cancels.size() > 1) {
        // The cancel comes once "finish" has gone out.
        for (int i = 0; i < 5000; ++i) {
          const auto frames = server_->ws_frames();
          if (std::find(frames.begin(), frames.end(), fake::WsFrame{"text", "finish"}) != frames.end()) break;
          std::this_thread::sleep_for(2ms);
        }
      }
    }
    ASSERT_TRUE(call.answered_within(5s));
    EXPECT_EQ(call.answer.get().json, "null");
    // The session ends once its close is written: a close that is due is waited for; one that
    // is not is given a short while to show up.
    std::vector<fake::WsFrame> frames =
        c.close_frame ? frames_until_seen(fake::WsFrame{"close", ""}) : frames_until(1, 300ms);
    const auto has = [&](const fake::WsFrame& f) {
      return std::find(frames.begin(), frames.end(), f) != frames.end();
    };
    for (int i = 0; i < 2500 && c.close_frame && !has(fake::WsFrame{"close", ""}); ++i) {
      std::this_thread::sleep_for(2ms);
      frames = server_->ws_frames();
    }
    EXPECT_EQ(has(fake::WsFrame{"close", ""}), c.close_frame);
    EXPECT_EQ(has(fake::WsFrame{"text", "finish"}), c.finish);
    if (c.finish && c.answers_finish) {
      EXPECT_EQ(call.events->messages().back(), R"({"type":"done"})");
    }
    if (!c.ready) {
      EXPECT_EQ(microphone_.started.load(), 0);
    }
    EXPECT_TRUE(slot_empty());
    microphone_.started = 0;
    microphone_.stopped = false;
  }
}

TEST_F(DictationTest, AStopMadeWhileConnectingIsSeenByTheLoop) {
  server_->on_websocket(
      "/me/dictation", sends({}), [this](const fake::Request&) -> std::optional<fake::Reply> {
        EXPECT_TRUE(stop(false).ok);  // the session is in the slot; its loop has not started
        return std::nullopt;
      });
  StartCall call = start();
  ASSERT_TRUE(call.answered_within(5s));
  EXPECT_EQ(call.answer.get().json, "null");
  EXPECT_EQ(frames_until(1).at(0), (fake::WsFrame{"close", ""}));
}

TEST_F(DictationTest, OnlyOneSessionAndOnlyFromTheMainWindow) {
  server_->on_websocket("/me/dictation", sends({R"({"type":"ready"})"}));
  StartCall first = start();
  ASSERT_TRUE(first.events->wait_for(1));

  StartCall second = start();
  ASSERT_TRUE(second.answered_within(2s));
  EXPECT_EQ(second.answer.get().json, R"({"code":"dictation_active","message":"Encerre o ditado aberto."})");
  StartCall other_window = start("", Caller{"settings", true});
  ASSERT_TRUE(other_window.answered_within(2s));
  EXPECT_EQ(other_window.answer.get().json, failed_json());
  const auto stop_elsewhere =
      testing::call(*dispatcher_, "stop_dictation", R"({"cancel":true})", Caller{"settings", true});
  EXPECT_EQ(stop_elsewhere.json, failed_json());
  EXPECT_FALSE(first.answered_within(100ms)) << "the first session goes on";

  EXPECT_TRUE(stop(true).ok);
  ASSERT_TRUE(first.answered_within(5s));
  EXPECT_EQ(first.answer.get().json, "null");
  EXPECT_EQ(stop(false).json, "null") << "no session: nothing happens";
}

TEST_F(DictationTest, SignOutAndAClosedWindowCancelTheRunningSession) {
  server_->on_websocket("/me/dictation", sends({R"({"type":"ready"})"}));
  // The other callers of the stop: sign-out, an accepted deletion and a destroyed window all
  // call it with cancel true, as here.
  StartCall call = start();
  ASSERT_TRUE(call.events->wait_for(1));
  stop_active_dictation(state_->dictation, true);
  ASSERT_TRUE(call.answered_within(5s));
  EXPECT_EQ(call.answer.get().json, "null");
  EXPECT_TRUE(slot_empty());
}

TEST_F(DictationTest, CaptureFailuresAreMicrophoneUnavailableAndCaptureThatEndsAloneIsAFailure) {
  struct Case {
    const char* name;
    bool fails;
    bool ends_by_itself;
    std::string answer;
  };
  const std::string unavailable =
      R"({"code":"microphone_unavailable","message":"Não foi possível capturar o áudio. Confira a permissão e o microfone selecionado no sistema."})";
  for (const Case& c : {Case{"no microphone", true, false, unavailable},
                        Case{"capture ends without a stop", false, true, failed_json()}}) {
    SCOPED_TRACE(c.name);
    microphone_.fails = c.fails;
    microphone_.ends_by_itself = c.ends_by_itself;
    microphone_.blocks = {std::vector<std::int16_t>(240, 5)};
    server_->on_websocket("/me/dictation", sends({R"({"type":"ready"})"}));
    StartCall call = start();
    ASSERT_TRUE(call.answered_within(5s));
    EXPECT_EQ(call.answer.get().json, c.answer);
    EXPECT_TRUE(slot_empty());
  }
}

TEST_F(DictationTest, AFullAudioQueueEndsTheSessionEvenWithGoodChunksWaiting) {
  // 200 chunks in one call: the loop cannot take them as fast as they are queued.
  microphone_.blocks = {std::vector<std::int16_t>(2400 * 200, 9)};
  server_->on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) {
    ws.send_text(R"({"type":"ready"})");
    drain(ws);
  });
  StartCall call = start();
  ASSERT_TRUE(call.answered_within(5s));
  EXPECT_EQ(
      call.answer.get().json,
      R"({"code":"microphone_unavailable","message":"Não foi possível capturar o áudio. Confira a permissão e o microfone selecionado no sistema."})");
}

// A service that stops reading: the socket's buffers fill, and the audio send cannot finish.
// The physician must hear of it within seconds, not when the 290 s and 25 s limits have run
// out: with a microphone that keeps delivering, the queue overflows behind the send, capture
// fails, and the send is given 1 s from its start; with one that does not, an audio send has
// 5 s of its own. Either ends the session as "dictation_failed", after the confirmed words
// have reached the page.
TEST_F(DictationTest, AStalledServiceEndsTheSessionWithinSeconds) {
  serve(fake::Server::Options{.receive_buffer_bytes = 4096});
  struct Case {
    const char* name;
    bool overflows;
    std::chrono::milliseconds ends_after;
  };
  for (const Case& c : {Case{"capture overflows behind the send", true, 1s},
                        Case{"the microphone waits for room", false, 5s}}) {
    SCOPED_TRACE(c.name);
    microphone_.patient_chunks = 5000;
    microphone_.overflows_once_stuck = c.overflows;
    microphone_.refused = false;
    microphone_.stopped = false;
    server_->on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) {
      ws.send_text(R"({"type":"ready"})");
      ws.send_text(R"({"type":"transcript","confirmed":"Útero de volume normal."})");
      ws.pause(60s);
    });
    StartCall call = start();
    ASSERT_TRUE(call.events->wait_for(2));
    for (int i = 0; i < 5000 && !microphone_.refused.load(); ++i) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(microphone_.refused.load()) << "the loop never got stuck in a send";
    if (c.overflows) {
      for (int i = 0; i < 5000 && !microphone_.stopped.load(); ++i) std::this_thread::sleep_for(2ms);
      ASSERT_TRUE(microphone_.stopped.load()) << "capture went on after its failure";
    }
    advance_when_waiting(c.ends_after - 1ms);
    EXPECT_FALSE(call.answered_within(100ms));
    advance_when_waiting(1ms);
    ASSERT_TRUE(call.answered_within(20s)) << "the stalled send was not ended";
    EXPECT_EQ(call.answer.get().json, failed_json());
    ASSERT_EQ(call.events->messages().size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(call.events->messages()[1]).at("confirmed"), "Útero de volume normal.");
    EXPECT_TRUE(slot_empty());
    for (int i = 0; i < 5000 && !microphone_.stopped.load(); ++i) std::this_thread::sleep_for(2ms);
  }
}

// Raises its flag however the service's handler returns.
struct ServedMark {
  std::shared_ptr<std::atomic<bool>> flag;
  ~ServedMark() { flag->store(true); }
};

// While an audio send waits, a cancel ends the session at once, a stop ends capture and sets
// the stop's limit, and the 290 s limit is the automatic stop: the result the service sends
// once it reads again still ends the session well, and without it the send's own limit ends it.
TEST_F(DictationTest, WhileASendWaitsAStopACancelAndTheRecordingLimitAreActedOn) {
  serve(fake::Server::Options{.receive_buffer_bytes = 4096});
  enum class Act { cancel, stop, recording_limit };
  struct Case {
    const char* name;
    Act act;
    bool service_reads_again;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"a cancel", Act::cancel, false, "null"},
      {"a stop, then no result", Act::stop, false, failed_json()},
      {"a stop, then the result", Act::stop, true, "null"},
      {"the recording limit, then no result", Act::recording_limit, false, failed_json()},
      {"the recording limit, then the result", Act::recording_limit, true, "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    microphone_.patient_chunks = 5000;
    microphone_.refused = false;
    microphone_.stopped = false;
    // The recording limit can pass during a send only in that send's last 5 s: capture is
    // held until the clock is nearly there.
    microphone_.held = c.act == Act::recording_limit;
    server_->clear_ws_frames();
    auto reads_again = std::make_shared<std::atomic<bool>>(false);
    // Raised once this case's service is done with its connection: until then it may still
    // read and record frames the host wrote, and the next case must not count them.
    auto served = std::make_shared<std::atomic<bool>>(false);
    server_->on_websocket("/me/dictation", [reads_again, served](const fake::Request&, fake::WsSession& ws) {
      const ServedMark mark{served};
      ws.send_text(R"({"type":"ready"})");
      while (!reads_again->load()) {
        if (!ws.pause(2ms)) return;
      }
      while (auto message = ws.read()) {
        if (message->data == "finish") {
          ws.send_text(R"({"type":"transcript","confirmed":"ditado"})");
          ws.send_text(R"({"type":"done"})");
        }
      }
    });
    StartCall call = start();
    ASSERT_TRUE(call.events->wait_for(1));
    if (c.act == Act::recording_limit) {
      advance_when_waiting(288s);
      microphone_.held = false;
    }
    // Once the queue is full the loop is stuck in a send.
    for (int i = 0; i < 5000 && !microphone_.refused.load(); ++i) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(microphone_.refused.load());
    EXPECT_FALSE(call.answered_within(200ms));
    switch (c.act) {
      case Act::cancel: EXPECT_TRUE(stop(true).ok); break;
      case Act::stop: EXPECT_TRUE(stop(false).ok); break;
      case Act::recording_limit: advance_when_waiting(2s); break;
    }
    if (c.act != Act::cancel) {
      // Capture ends while the send still waits.
      for (int i = 0; i < 2500 && !microphone_.stopped.load(); ++i) std::this_thread::sleep_for(2ms);
      EXPECT_TRUE(microphone_.stopped.load());
      EXPECT_FALSE(call.answered_within(50ms));
      if (c.service_reads_again) {
        *reads_again = true;
      } else {
        advance_when_waiting(25s);
      }
    }
    ASSERT_TRUE(call.answered_within(20s));
    EXPECT_EQ(call.answer.get().json, c.answer);
    EXPECT_TRUE(slot_empty());
    if (c.service_reads_again) {
      const auto frames = server_->ws_frames();
      EXPECT_EQ(std::count(frames.begin(), frames.end(), fake::WsFrame{"text", "finish"}), 1);
      EXPECT_EQ(call.events->messages().back(), R"({"type":"done"})");
    }
    *reads_again = true;
    for (int i = 0; i < 5000 && !microphone_.stopped.load(); ++i) std::this_thread::sleep_for(2ms);
    for (int i = 0; i < 5000 && !served->load(); ++i) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(served->load()) << "the service never saw the connection end";
  }
}

// The service reads nothing more, so it never answers the close: a cancel in any phase and a
// stop before "ready" end the session once the close is written, and the next session may
// start at once.
TEST_F(DictationTest, ACancelOrAStopBeforeReadyDoesNotWaitForTheServicesClose) {
  struct Case {
    const char* name;
    bool ready;
    bool cancel;
  };
  for (const Case& c :
       {Case{"a cancel while recording", true, true}, Case{"a cancel before ready", false, true},
        Case{"a stop before ready", false, false}}) {
    SCOPED_TRACE(c.name);
    const bool ready = c.ready;
    auto upgraded = std::make_shared<std::atomic<bool>>(false);
    server_->on_websocket("/me/dictation", [ready, upgraded](const fake::Request&, fake::WsSession& ws) {
      if (ready) ws.send_text(R"({"type":"ready"})");
      *upgraded = true;
      ws.pause(60s);
    });
    StartCall call = start();
    if (c.ready) {
      ASSERT_TRUE(call.events->wait_for(1));
    } else {
      for (int i = 0; i < 2500 && !upgraded->load(); ++i) std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(stop(c.cancel).ok);
    ASSERT_TRUE(call.answered_within(20s)) << "the session waited for the service's close";
    EXPECT_EQ(call.answer.get().json, "null");
    EXPECT_TRUE(slot_empty());
  }
}

// A clock that fails when read: the session throws out of the loop.
class FailingClock final : public LoopClock {
 public:
  Instant now() override { throw std::runtime_error("the clock failed"); }
  void wait(const std::shared_ptr<Wakeup>&, Instant) override {}
};

TEST_F(DictationTest, ASessionThatThrowsStillEmptiesTheSlotAndEndsItsEvents) {
  clock_override_ = std::make_shared<FailingClock>();
  serve({});
  server_->on_websocket("/me/dictation", sends({R"({"type":"ready"})"}));
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    StartCall call = start();
    ASSERT_TRUE(call.answered_within(5s));
    const auto answer = call.answer.get();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json.find("dictation_active"), std::string::npos) << answer.json;
    EXPECT_TRUE(slot_empty());
    EXPECT_TRUE(call.events->ended());
  }
}

}  // namespace
}  // namespace quillora::dictation_tests
