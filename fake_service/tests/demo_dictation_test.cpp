// The demo service's dictation socket as the window walks and the window's dictation figure hear
// it: a fixed sentence for every second of audio above silence, the report's text with it on
// "finish" when a builder frame gave that text, and, with the live text on, that text as it
// grows in place of the transcript. Driven by the raw client of raw_ws_client.hpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "demo_http.hpp"
#include "demo_service.hpp"
#include "demo_state.hpp"
#include "fake_service/server.hpp"
#include "raw_ws_client.hpp"

namespace quillora::fake::demo {
namespace {

using nlohmann::json;
using testing::kBinary;
using testing::kText;
using testing::RawWsClient;

constexpr const char* kSentence = "Exame realizado sem intercorrências.";
constexpr const char* kBody = "Tireoide de dimensões normais.";

// A second of 24 kHz mono s16: a square wave well above the demo's silence, or silence.
std::string second_of_audio(bool loud) {
  std::string pcm;
  for (int i = 0; i < 24000; ++i) {
    const std::int16_t sample = loud ? ((i / 40) % 2 ? 8000 : -8000) : 0;
    pcm += static_cast<char>(sample & 0xff);
    pcm += static_cast<char>((sample >> 8) & 0xff);
  }
  return pcm;
}

struct Case {
  const char* name;
  bool live_text;
  bool builder;
  // What follows "ready": each message's type and, for a document, its body.
  std::vector<std::pair<std::string, std::string>> heard;
};

// `first`, then `second` after the separator (appended: GCC 12 at -O3 misreads a chain of +).
std::string joined(std::string first, char separator, const std::string& second) {
  first += separator;
  first.append(second);
  return first;
}

const std::string kOnce = kSentence;
const std::string kTwice = joined(kSentence, ' ', kSentence);
const std::string kBodyOnce = joined(kBody, '\n', kOnce);
const std::string kBodyTwice = joined(kBody, '\n', kTwice);

class DemoDictation : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    quillora::fake::testing::CurlClient client;
    const auto challenge = quillora::fake::testing::call_json(
        client, server_, "POST", "/auth/whatsapp/request",
        json{{"purpose", "login"}, {"full_name", "Dra. Teste"}, {"phone_e164", "+5511999990000"}});
    ASSERT_EQ(challenge.status, 200) << challenge.body;
    const auto session = quillora::fake::testing::call_json(
        client, server_, "POST", "/auth/whatsapp/verify",
        json{{"challenge_id", challenge.body["challenge_id"]}, {"code", "123456"}});
    ASSERT_EQ(session.status, 200) << session.body;
    token_ = session.body["access_token"].get<std::string>();
  }

  Server server_;
  std::shared_ptr<DemoState> state_ = install_demo_service(server_);
  std::string token_;
};

TEST_P(DemoDictation, HearsEachSecondOfSpeechAndGivesTheTextOnFinish) {
  const Case& c = GetParam();
  {
    std::lock_guard lock(state_->mutex);
    state_->live_dictation_text = c.live_text;
  }
  RawWsClient socket;
  const std::string head =
      socket.open(server_.port(), "/me/dictation", "Authorization: Bearer " + token_ + "\r\n");
  ASSERT_EQ(head.rfind("HTTP/1.1 101", 0), 0u) << head;
  const auto ready = socket.receive();
  ASSERT_TRUE(ready);
  EXPECT_EQ(json::parse(ready->payload), json({{"type", "ready"}}));

  if (c.builder) socket.send(kText, json{{"type", "builder"}, {"body", kBody}}.dump());
  // Two seconds of speech around one of silence, which is not heard.
  for (const bool loud : {true, false, true}) socket.send(kBinary, second_of_audio(loud));
  socket.send(kText, "finish");

  std::vector<std::pair<std::string, std::string>> heard;
  while (heard.empty() || heard.back().first != "done") {
    const auto message = socket.receive();
    ASSERT_TRUE(message) << "the socket ended before \"done\"";
    const json event = json::parse(message->payload);
    const std::string type = event["type"];
    if (type == "transcript") {
      EXPECT_EQ(event["provisional"], "");
      heard.emplace_back(type, event["confirmed"].get<std::string>());
    } else if (type == "document") {
      const std::string body = event["body"];
      // What the dialog shows: the speech alone.
      EXPECT_TRUE(body.ends_with(joined("", '\n', event["captured_speech"]))) << body;
      heard.emplace_back(type, body);
    } else {
      heard.emplace_back(type, type == "status" ? event["phase"].get<std::string>() : "");
    }
  }
  EXPECT_EQ(heard, c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    LiveTextOrNot, DemoDictation,
    ::testing::Values(Case{"TranscriptThenTheTextOnFinish",
                           false,
                           true,
                           {{"transcript", kOnce},
                            {"transcript", kTwice},
                            {"status", "formatting"},
                            {"document", kBodyTwice},
                            {"done", ""}}},
                      Case{"AFormsConclusionGetsNoDocument",
                           false,
                           false,
                           {{"transcript", kOnce}, {"transcript", kTwice}, {"done", ""}}},
                      Case{"LiveTextFollowsTheVoice",
                           true,
                           true,
                           {{"document", kBodyOnce},
                            {"document", kBodyTwice},
                            {"status", "formatting"},
                            {"document", kBodyTwice},
                            {"done", ""}}},
                      Case{"LiveTextNeedsTheReportsText",
                           true,
                           false,
                           {{"transcript", kOnce}, {"transcript", kTwice}, {"done", ""}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillora::fake::demo
