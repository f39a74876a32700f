// Sessions against the service double over loopback: the handshake, the builder frame, the
// whole road from "ready" to "done", the opening's failures, and TLS.
#include "dictation/dictation_session.hpp"
#include "dictation/dictation_fixture.hpp"

namespace quillora::dictation_tests {
namespace {

// The service's side: reads the builder frame if one is expected, says "ready", reads until
// "finish", then answers with a document and "done".
fake::WsHandler ready_then_done(bool expects_builder) {
  // The flag is captured by value because the server keeps the handler after this function has
  // returned; a reference to the parameter would dangle.
  return [expects_builder](const fake::Request&, fake::WsSession& ws) {
    if (expects_builder && !ws.read()) return;
    ws.send_text(R"({"type":"ready"})");
    // Audio is taken and dropped. The binary test comes first, so audio bytes that happened to
    // spell "finish" could not end the loop; only a text frame does. The loop also ends when a
    // read yields nothing.
    while (auto message = ws.read()) {
      if (!message->binary && message->data == "finish") break;
    }
    ws.send_text(R"({"type":"document","body":"Texto final."})");
    ws.send_text(R"({"type":"done"})");
    ws.read();  // until the host goes
  };
}

TEST_F(DictationTest, ASessionStreamsTheMicrophoneFinishesOnStopAndRelaysTheServicesEvents) {
  // Each block is 240 samples, so 480 bytes on the wire. The opposite signs make a swapped or
  // repeated block visible in the comparison below.
  microphone_.blocks = {std::vector<std::int16_t>(240, 1000), std::vector<std::int16_t>(240, -1000)};
  server_->on_websocket("/me/dictation", ready_then_done(true));
  StartCall call =
      start(R"("builder":{"type":"builder","body":"a\"b\\c\n\u0001é\u007f","auto_intent":true})");
  ASSERT_TRUE(call.events->wait_for(1));  // ready
  // Three frames are the builder and the two audio blocks. Stopping only after they have arrived
  // is what lets the test expect "finish" at index 3.
  const auto audio = frames_until(3);
  ASSERT_GE(audio.size(), 3u);
  // The argument tells a finish from a cancel: with false the session sends "finish" and goes on
  // relaying until "done", while the TLS test passes true and looks for a close frame.
  EXPECT_TRUE(stop(false).ok);
  ASSERT_TRUE(call.answered_within(5s));
  const auto answer = call.answer.get();
  EXPECT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(answer.json, "null");
  EXPECT_TRUE(slot_empty());

  // The handshake: exactly the client's own headers and the bearer token.
  const auto requests = server_->requests();
  // A session makes two requests: a plain GET of /me comes first, and the socket is opened only
  // after it.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/me");
  const fake::Request& upgrade = requests[1];
  EXPECT_EQ(upgrade.method, "GET");
  EXPECT_EQ(upgrade.target, "/me/dictation");
  // The names are sorted so that header order does not matter, and the whole list is compared, so
  // an extra header such as an origin or an offered extension fails the test just as a missing one
  // does.
  std::vector<std::string> names;
  for (const auto& [name, value] : upgrade.headers) names.push_back(name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"authorization", "connection", "host", "sec-websocket-key",
                                             "sec-websocket-version", "upgrade"}));
  EXPECT_EQ(*upgrade.header("authorization"), "Bearer token-1");
  EXPECT_EQ(*upgrade.header("host"), "127.0.0.1:" + std::to_string(server_->port()));

  // The frames: the builder (keys sorted, only the escapes JSON needs), the audio as the
  // converter made it, then "finish" once.
  const auto frames = server_->ws_frames();
  ASSERT_GE(frames.size(), 4u);
  // The builder went in with type first and comes out in key order. The escapes given for é and
  // U+007F become the raw bytes C3 A9 and 7F, while the quote, the backslash, the newline and
  // U+0001 stay escaped.
  EXPECT_EQ(
      frames[0],
      (fake::WsFrame{
          "text",
          "{\"auto_intent\":true,\"body\":\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\x7F\",\"type\":\"builder\"}"}));
  std::string expected_audio;
  for (const std::int16_t value : {1000, -1000}) {
    // Samples travel low byte first. 1000 is 0x03E8 and gives E8 03; -1000 is 0xFC18 as unsigned
    // and gives 18 FC. Going through the unsigned type keeps the sign from being shifted into the
    // high byte.
    const auto bits = static_cast<std::uint16_t>(value);
    for (int i = 0; i < 240; ++i) {
      expected_audio += static_cast<char>(bits & 0xff);
      expected_audio += static_cast<char>(bits >> 8);
    }
  }
  EXPECT_EQ(frames[1], (fake::WsFrame{"binary", expected_audio.substr(0, 480)}));
  EXPECT_EQ(frames[2], (fake::WsFrame{"binary", expected_audio.substr(480)}));
  EXPECT_EQ(frames[3], (fake::WsFrame{"text", "finish"}));
  // More frames may follow the fourth, such as a close, so the total is left open and only a
  // second "finish" is ruled out.
  EXPECT_EQ(std::count(frames.begin(), frames.end(), fake::WsFrame{"text", "finish"}), 1);

  // Events are relayed in the order sent, but the document is filled out on the way: the service
  // gave only type and body, and the host adds the other fields as empty strings or nulls.
  EXPECT_EQ(
      call.events->messages(),
      (std::vector<std::string>{
          R"({"type":"ready"})",
          R"({"body":"Texto final.","captured_speech":"","cursor_utf16":null,"display_body":null,"display_cursor_utf16":null,"instruction":"","provisional":"","type":"document"})",
          R"({"type":"done"})"}));
  EXPECT_TRUE(call.events->ended());
}

TEST_F(DictationTest, TheBuilderFrameIsLimitedTo128000BytesOfUtf8) {
  // Ending with an error event right after the builder keeps each accepted case short. Such an
  // error reaches the caller as an event, and the answer to the start is still null.
  server_->on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) {
    if (!ws.read()) return;
    ws.send_text(R"({"type":"error","message":"Serviço indisponível."})");
    ws.read();
  });
  // {"body":"…"} is 11 bytes around the text; "é" is two bytes.
  struct Case {
    std::string body;
    bool sent;
  };
  // The first pair is 127989 + 11 = 128000 and one byte more. The second reaches the same sizes
  // with two-byte letters: 63994 * 2 + 1 + 11 = 128000 and 63995 * 2 + 11 = 128001. A limit
  // counted in characters would let the last case through, at 64006.
  const std::vector<Case> cases = {{std::string(127989, 'a'), true},
                                   {std::string(127990, 'a'), false},
                                   {[] {
                                      std::string s;
                                      for (int i = 0; i < 63994; ++i) s += "\xC3\xA9";
                                      return s + "a";
                                    }(),
                                    true},
                                   {[] {
                                      std::string s;
                                      for (int i = 0; i < 63995; ++i) s += "\xC3\xA9";
                                      return s;
                                    }(),
                                    false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.size() + 11);
    // The server is shared by all the cases, so frames left from the one before would be taken for
    // this one's.
    server_->clear_ws_frames();
    const std::string builder = nlohmann::json{{"body", c.body}}.dump();
    StartCall call = start("\"builder\":" + builder);
    ASSERT_TRUE(call.answered_within(5s));
    const auto answer = call.answer.get();
    if (c.sent) {
      EXPECT_EQ(answer.json, "null");
      const auto frames = server_->ws_frames();
      ASSERT_FALSE(frames.empty());
      EXPECT_EQ(frames[0], (fake::WsFrame{"text", builder}));
      EXPECT_EQ(builder.size(), 128000u);
      EXPECT_EQ(call.events->messages(),
                (std::vector<std::string>{R"({"message":"Serviço indisponível.","type":"error"})"}));
    } else {
      // Trying again could never work: the answer says what the physician can do instead.
      EXPECT_EQ(nlohmann::json::parse(answer.json),
                (nlohmann::json{{"code", "dictation_report_too_long"},
                                {"message",
                                 "Este laudo ficou longo demais para o ditado. O texto foi preservado. "
                                 "Digite o restante, ou encurte o laudo e toque no microfone de novo."}}));
      // That nothing was sent can only be seen by waiting a while, hence the short limit of its
      // own.
      EXPECT_TRUE(frames_until(1, 200ms).empty()) << "no frame, not even a close";
    }
    EXPECT_TRUE(slot_empty());
  }
}

TEST_F(DictationTest, BuilderValuesOtherThanNullAreSentAsTheyCameAndNullSendsNone) {
  struct Case {
    const char* args;
    std::optional<std::string> frame;
  };
  // A missing builder and a null one are alike. A string keeps its quotes, since the frame is JSON
  // text, and keys are sorted even in an object nested in an array, so z and a change places.
  for (const Case& c : {Case{"", std::nullopt}, Case{R"("builder":null)", std::nullopt},
                        Case{R"("builder":"texto")", std::string("\"texto\"")},
                        Case{R"("builder":[3,{"z":1,"a":[]}])", std::string(R"([3,{"a":[],"z":1}])")}}) {
    SCOPED_TRACE(c.args);
    server_->clear_ws_frames();
    const bool expects = c.frame.has_value();
    // The handler is set anew for each case: without a builder it must not wait for a frame first,
    // as the one it took would be audio or a close.
    server_->on_websocket("/me/dictation", [expects](const fake::Request&, fake::WsSession& ws) {
      if (expects && !ws.read()) return;
      ws.send_text(R"({"type":"done"})");
      ws.read();
    });
    StartCall call = start(c.args);
    ASSERT_TRUE(call.answered_within(5s));
    EXPECT_EQ(call.answer.get().json, "null");
    const auto frames = server_->ws_frames();
    if (c.frame) {
      ASSERT_FALSE(frames.empty());
      EXPECT_EQ(frames[0], (fake::WsFrame{"text", *c.frame}));
    } else {
      // Audio or a close may already have been sent when "done" arrives, so frames are allowed
      // here as long as the first is not text.
      EXPECT_TRUE(frames.empty() || frames[0].kind != "text");
    }
  }
}

TEST_F(DictationTest, AFailedOpeningIsDictationFailedWhateverTheServiceAnswered) {
  struct Case {
    const char* name;
    fake::WsGate gate;
  };
  const std::vector<Case> cases = {
      {"401",
       [](const fake::Request&) {
         return std::optional(fake::Reply::json(401, R"({"error":"unauthorized","message":"x"})"));
       }},
      {"403", [](const fake::Request&) { return std::optional(fake::Reply::json(403, "{}")); }},
      {"a plain 200", [](const fake::Request&) { return std::optional(fake::Reply::text(200, "ok")); }},
      {"never answered",
       [](const fake::Request&) {
         // The 30 s delay is far beyond the 5 s this test waits, so the answer can only come from
         // the host's own connect limit.
         fake::Reply reply = fake::Reply::text(101, "");
         reply.delay = 30s;
         return std::optional(reply);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->on_websocket("/me/dictation", ready_then_done(false), c.gate);
    const auto began = std::chrono::steady_clock::now();
    StartCall call = start();
    ASSERT_TRUE(call.answered_within(5s));
    EXPECT_EQ(call.answer.get().json, failed_json());
    // The extra second is slack for the /me request and for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - began, connect_timeout_ + 1s);
    EXPECT_TRUE(state_->api->has_session()) << "a refused handshake does not end the session";
    EXPECT_TRUE(slot_empty());
  }
  // Each start asks for /me once, so four cases must leave exactly four; a retry that began again
  // from /me would raise the count.
  EXPECT_EQ(server_->count("GET", "/me"), cases.size()) << "nothing is retried";
}

TEST_F(DictationTest, TheMeRequestsErrorsEndTheSessionBeforeAnySocket) {
  server_->on("GET", "/me", [](const fake::Request&) {
    return fake::Reply::json(503, R"({"error":"maintenance","message":"Em manutenção."})");
  });
  server_->on_websocket("/me/dictation", ready_then_done(false));
  StartCall call = start();
  ASSERT_TRUE(call.answered_within(5s));
  // The service's own code, message and status are passed on here, unlike a failed socket opening,
  // which gives the same answer whatever the service said.
  EXPECT_EQ(call.answer.get().json, R"({"code":"maintenance","message":"Em manutenção.","status":503})");

  // Without a token the answer carries no status, as it does not come from a service reply.
  state_->api->forget_access_token();
  StartCall signed_out = start();
  ASSERT_TRUE(signed_out.answered_within(5s));
  EXPECT_EQ(signed_out.answer.get().json,
            R"({"code":"unauthorized","message":"Entre novamente para continuar."})");
  // Counted over both starts: neither the 503 nor the missing token may lead to an upgrade
  // request.
  EXPECT_EQ(server_->count("GET", "/me/dictation"), 0u);
}

TEST_F(DictationTest, OverTlsTheTestCaIsTrustedAndTheNameChecked) {
  // A TLS handshake of a debug build on a busy machine takes seconds: the product's own limit.
  connect_timeout_ = 20s;
  serve(fake::Server::Options{.tls = true});
  server_->on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) {
    ws.send_text(R"({"type":"done"})");
    ws.read();
  });
  StartCall call = start();
  ASSERT_TRUE(call.answered_within(30s));
  EXPECT_EQ(call.answer.get().json, "null");
  EXPECT_EQ(*server_->requests().back().header("host"), "localhost:" + std::to_string(server_->port()));

  // A cancel's close frame goes through TLS too.
  server_->on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) {
    ws.send_text(R"({"type":"ready"})");
    while (ws.read()) {
    }
  });
  StartCall cancelled = start();
  // Waiting for "ready" makes sure that the cancel meets an open connection and not one still
  // being opened.
  ASSERT_TRUE(cancelled.events->wait_for(1));
  EXPECT_TRUE(stop(true).ok);
  ASSERT_TRUE(cancelled.answered_within(5s));
  EXPECT_EQ(cancelled.answer.get().json, "null");
  const auto frames = frames_until(1);
  // The close is searched for and not expected at a fixed place, because audio may have gone out
  // before the cancel.
  EXPECT_NE(std::find(frames.begin(), frames.end(), fake::WsFrame{"close", ""}), frames.end());
}

TEST(DictationSocket, OverTlsOnlyTrustedRootsAndTheCertificatesNamesAreAccepted) {
  fake::Server tls_server(fake::Server::Options{.tls = true});
  tls_server.on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) { ws.read(); });
  const std::string port = std::to_string(tls_server.port());
  struct Case {
    const char* name;
    std::string endpoint;
    bool test_ca;
    bool opens;
  };
  // The certificate names localhost and 127.0.0.1; 127.0.0.2 reaches the same server.
  for (const Case& c :
       {Case{"trusted, by name", "https://localhost:" + port + "/me/dictation", true, true},
        Case{"trusted, by address", "https://127.0.0.1:" + port + "/me/dictation", true, true},
        Case{"another name", "https://127.0.0.2:" + port + "/me/dictation", true, false},
        Case{"a CA outside the built-in roots", "https://localhost:" + port + "/me/dictation", false,
             false}}) {
    SCOPED_TRACE(c.name);
    const auto address = dictation_address(c.endpoint);
    ASSERT_TRUE(address);
    WsOpenSettings settings;
    settings.limit = 20s;  // an opening refused is refused at once; one accepted may take seconds here
    if (c.test_ca) settings.extra_ca_pem = tls_server.ca_pem();
    EXPECT_EQ(WsConnection::open(*address, "Bearer t", settings, std::make_shared<Wakeup>()).ok(), c.opens);
  }
}

TEST(DictationAddress, TheSchemeBecomesWsOrWssAndTheRestStays) {
  struct Case {
    const char* endpoint;
    bool tls;
    const char* host;
    const char* port;
    const char* host_header;
    const char* target;
  };
  // A port missing from the endpoint becomes 443 or 80 for connecting but stays out of the host
  // header. An IPv6 address loses its brackets for connecting, as in ::1, and keeps them in the
  // header, as in [::1]:9000.
  for (const Case& c :
       {Case{"https://api.example.com.br/me/dictation", true, "api.example.com.br", "443",
             "api.example.com.br", "/me/dictation"},
        Case{"https://api.example.com.br:8443/api/me/dictation", true, "api.example.com.br", "8443",
             "api.example.com.br:8443", "/api/me/dictation"},
        Case{"http://localhost:8787/me/dictation", false, "localhost", "8787", "localhost:8787",
             "/me/dictation"},
        Case{"http://127.0.0.1/me/dictation", false, "127.0.0.1", "80", "127.0.0.1", "/me/dictation"},
        Case{"http://[::1]:9000/me/dictation", false, "::1", "9000", "[::1]:9000", "/me/dictation"}}) {
    SCOPED_TRACE(c.endpoint);
    const auto address = dictation_address(c.endpoint);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->tls, c.tls);
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(address->host_header, c.host_header);
    EXPECT_EQ(address->target, c.target);
  }
}

TEST(DictationAddress, TheAuthorizationMustBeAValidHeaderValue) {
  // A tab and bytes above 0x7F are allowed; the refused values below hold a line break, which
  // would start a header of its own, a DEL and a NUL.
  EXPECT_TRUE(valid_header_value("Bearer abc.DEF-123_~+/=\t\xC3\xA9"));
  // The length 10 is needed for the last value: built from the literal alone, the string would end
  // at the NUL as "Bearer a", which is valid.
  for (const std::string& bad :
       {std::string("Bearer a\r\nX-Evil: 1"), std::string("Bearer a\x7f"), std::string("Bearer a\0b", 10)}) {
    EXPECT_FALSE(valid_header_value(bad));
  }
}

}  // namespace
}  // namespace quillora::dictation_tests
