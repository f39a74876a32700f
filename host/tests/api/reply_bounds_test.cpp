// Every reply is read to a bound: a JSON reply to kMaxJsonReplyBytes, an error body to
// kMaxErrorBodyBytes, whether the length is announced in Content-Length or the body trickles
// in chunks with no length at all. Against a loopback peer that sends exactly these bytes.
#include <gtest/gtest.h>

#include <sstream>

#include "api/api_client.hpp"
#include "api/service_error.hpp"
#include "pdf/report_pdf_reply.hpp"
#include "support/memory_store.hpp"
#include "support/raw_reply_server.hpp"

namespace quillora::testing {
namespace {

using http::Method;

// A JSON body of exactly `size` bytes: a success with a long "phone_hint", or the service's
// error with long issues.
std::string json_body(int status, std::size_t size) {
  const std::string head =
      status / 100 == 2 ? R"({"phone_hint":")" : R"({"error":"held","message":"Aguarde.","issues":[")";
  const std::string tail = status / 100 == 2 ? R"("})" : R"("]})";
  return head + std::string(size - head.size() - tail.size(), '9') + tail;
}

std::string status_line(int status) { return "HTTP/1.1 " + std::to_string(status) + " X\r\n"; }

std::string announced(int status, const std::string& body) {
  return status_line(status) + "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// No length: 4 KiB chunks and the last, empty one.
std::string trickled(int status, const std::string& body) {
  std::ostringstream out;
  out << status_line(status) << "Content-Type: application/json\r\nConnection: close\r\n"
      << "Transfer-Encoding: chunked\r\n\r\n";
  for (std::size_t at = 0; at < body.size(); at += 4096) {
    const std::string_view piece = std::string_view(body).substr(at, 4096);
    out << std::hex << piece.size() << "\r\n" << piece << "\r\n";
  }
  out << "0\r\n\r\n";
  return out.str();
}

std::unique_ptr<ApiClient> client_of(const RawReplyServer& peer) {
  http::Settings settings = default_http_settings();
  // Generous: tens of MiB over loopback on a loaded machine; no case here waits on a silence.
  settings.connect_timeout = http::Milliseconds(5000);
  settings.read_timeout = http::Milliseconds(20000);
  settings.total_timeout = http::Milliseconds(120000);
  auto api = ApiClient::create(peer.base_url(), std::make_shared<MemoryStore>(), settings);
  EXPECT_TRUE(api.ok());
  return api ? std::move(api).value() : nullptr;
}

// The decoded value's "ok", or the error's code.
std::string outcome_of(const ApiClient& api, const CmdResult<http::Response>& reply) {
  if (!reply) return "transport: " + reply.error().code;
  const auto decoded = api.decode_json(*reply);
  return decoded ? "ok" : decoded.error().code;
}

TEST(ReplyBounds, AReplyPastItsBoundIsRefusedWhetherAnnouncedOrTrickled) {
  constexpr const char* kServerDefault = "O servidor não conseguiu concluir a solicitação.";
  struct Case {
    const char* about;
    int status;
    std::size_t size;
    bool announce;
    std::optional<std::size_t> body_limit;  // the caller's own bound of a 2xx reply
    std::string code;                       // "ok" for a decoded value
    std::string message;                    // of an error
  };
  const std::vector<Case> cases = {
      {"a JSON reply at the bound", 200, kMaxJsonReplyBytes, true, std::nullopt, "ok", ""},
      {"a JSON reply announced one byte over", 200, kMaxJsonReplyBytes + 1, true, std::nullopt,
       "invalid_server_response",
       "O servidor devolveu uma resposta incompatível com esta versão do aplicativo."},
      {"a JSON reply trickling one byte over", 200, kMaxJsonReplyBytes + 1, false, std::nullopt,
       "invalid_server_response",
       "O servidor devolveu uma resposta incompatível com esta versão do aplicativo."},
      {"an error body at its bound", 422, kMaxErrorBodyBytes, false, std::nullopt, "held", "Aguarde."},
      {"an error body announced one byte over", 422, kMaxErrorBodyBytes + 1, true, std::nullopt,
       "server_error", kServerDefault},
      {"an error body trickling one byte over", 429, kMaxErrorBodyBytes + 1, false, std::nullopt,
       "too_many_requests", "Muitas tentativas. Aguarde um pouco e tente novamente."},
      // A download's larger bound is for the file, not for an error in its place.
      {"the error body of a PDF download", 503, 2 * kMaxErrorBodyBytes, false, kMaxReportPdfBytes,
       "server_error", kServerDefault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    const std::string body = json_body(c.status, c.size);
    RawReplyServer peer(c.announce ? announced(c.status, body) : trickled(c.status, body), false);
    const auto api = client_of(peer);
    ASSERT_TRUE(api);
    const auto reply = api->send(Method::Get, "me/reports", "t", nullptr, SendOptions{c.body_limit});
    ASSERT_TRUE(reply.ok()) << reply.error().code;
    const auto decoded = api->decode_json(*reply);
    EXPECT_EQ(decoded ? "ok" : decoded.error().code, c.code);
    if (decoded) continue;
    EXPECT_EQ(decoded.error().message, c.message);
    if (c.status / 100 != 2) {
      EXPECT_EQ(decoded.error().status, c.status);
    }
  }
}

TEST(ReplyBounds, EveryWayToTheServiceReadsToTheBound) {
  const std::string over = json_body(200, kMaxJsonReplyBytes + 1);
  RawReplyServer peer(trickled(200, over), false);
  const auto api = client_of(peer);
  ASSERT_TRUE(api);
  EXPECT_EQ(outcome_of(*api, api->send(Method::Get, "me/reports", "t", nullptr)), "invalid_server_response");
  EXPECT_EQ(outcome_of(*api, api->send_plain(Method::Post, "auth/whatsapp/request", "{}", std::nullopt)),
            "invalid_server_response");
  const std::vector<StagedFile> files = {{"jpeg bytes", "exame.jpg", "image/jpeg"}};
  EXPECT_EQ(outcome_of(*api, api->send_images(files, "me/worksheets/process", "", "", "t")),
            "invalid_server_response");
  http::Request prepared;
  prepared.url = peer.base_url() + "me/clinic/logo";
  EXPECT_EQ(outcome_of(*api, api->perform(prepared)), "invalid_server_response");
}

}  // namespace
}  // namespace quillora::testing
