/*
 * Runs the training commands through the real dispatcher against the service double and compares
 * each whole JSON answer, key order included. The cases cover the report-kind rule, the multipart
 * upload, the retry call and the file download with its media type and size bound. The fixture
 * gives default replies for the two report-kind routes, and serve_file sets the reply that the
 * next file call receives. Refusals made before sending are proved by an empty request log, so a
 * test that counts requests per case clears the log first.
 */
#include "workflow/training_samples.hpp"

#include <gtest/gtest.h>

#include "images/data_url.hpp"
#include "workflow_fixture.hpp"

namespace quillora::testing {
namespace {

constexpr const char* kSample = "0b7c1a52-3d3e-4f0e-9a7b-2c1d0e9f8a11";
// 12 * 1024 * 1024, written out instead of taken from kMaxTrainingFileBytes, so that the bound
// test does not move along with that constant.
constexpr std::size_t k12MiB = 12582912;

class WorkflowTraining : public WorkflowTest {
 protected:
  // The base SetUp has to run first: it creates server_, which the registrations below
  // dereference.
  void SetUp() override {
    WorkflowTest::SetUp();
    // The keys stand here as revision, id, samples, while the test expects id, revision, samples:
    // the command's answer is written anew with sorted keys, not passed through as bytes.
    server_->on_prefix("GET", "/me/training/", [](const fake::Request&) {
      return fake::Reply::json(200, R"({"revision":1,"id":null,"samples":[]})");
    });
    server_->on_prefix("POST", "/me/training/",
                       [](const fake::Request&) { return fake::Reply::json(200, R"({"revision":2})"); });
  }
  void serve_file(fake::Reply reply) {
    // The handler keeps its own reply and returns a copy per request. Calling serve_file again
    // within a test puts the new reply in place of the former one, which the tests with several
    // replies rely on.
    server_->on("GET", std::string("/me/training-samples/") + kSample + "/file",
                [reply = std::move(reply)](const fake::Request&) { return reply; });
  }
  Answer file() { return call("training_file", std::string(R"({"id":")") + kSample + "\"}"); }
};

// The cases fix the accepted form: 1 to 80 characters from lowercase ASCII letters, digits and
// underscore. Eighty letters pass and 81 fail; capitals, hyphens, slashes, accents and a space at
// either end are refused.
TEST_F(WorkflowTraining, TheReportKindRuleComesBeforeEverythingElse) {
  const std::string eighty(80, 'a');
  struct Case {
    std::string kind;
    bool passes;
  };
  const Case cases[] = {
      {"_", true},      {"7", true},           {eighty, true},        {"obstetrico1_tri", true},
      {"", false},      {eighty + "a", false}, {"Obstetrico", false}, {"obst-1", false},
      {" obst", false}, {"obst ", false},      {"obstétrico", false}, {"a/b", false},
  };
  const auto ids = stage({jpeg("a.jpg")});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(is_training_report_kind(c.kind), c.passes);
    server_->clear_requests();
    // Dumping the JSON value yields the kind already quoted and escaped, so it can be spliced into
    // the argument text as it is.
    const nlohmann::json kind = c.kind;
    const Answer got = call("get_training", R"({"reportKind":)" + kind.dump() + "}");
    // An empty list is wrong too; the report kind still answers first.
    const Answer up = call("upload_training", R"({"ids":[],"reportKind":)" + kind.dump() + "}");
    if (c.passes) {
      ASSERT_TRUE(got.ok) << got.json;
      EXPECT_EQ(got.json, R"({"id":null,"revision":1,"samples":[]})");
      // The log holds one request although two commands ran: the get was sent, and the upload with
      // its empty list was refused before sending.
      ASSERT_EQ(server_->requests().size(), 1u);
      EXPECT_EQ(server_->requests()[0].target, "/me/training/" + c.kind);
      EXPECT_EQ(up.json, error_json("invalid_file", "Envie até cinco arquivos."));
    } else {
      EXPECT_EQ(got.json, error_json("invalid_request", "Tipo de laudo inválido."));
      EXPECT_EQ(up.json, error_json("invalid_request", "Tipo de laudo inválido."));
      EXPECT_TRUE(server_->requests().empty());
    }
  }
  // Argument reading still precedes the kind rule: with ids absent, the bad kind is not mentioned,
  // and the answer is a bare JSON string instead of a code and message.
  EXPECT_EQ(call("upload_training", R"({"reportKind":"Bad Kind"})").json,
            refusal_json("invalid args `ids` for command `upload_training`: command upload_training missing "
                         "required key ids"));
}

TEST_F(WorkflowTraining, UploadSendsOneImagePartPerIdRepeatsIncludedAndNothingElse) {
  const auto ids =
      stage({jpeg("a.jpg", 11), pdf("b.pdf"), jpeg("c.jpg", 33), jpeg("d.jpg", 44), jpeg("e.jpg", 55)});
  // Five is the largest count accepted. The second case selects one id twice and expects two
  // parts, so repeats must not be merged.
  const std::vector<std::pair<std::vector<Uuid>, std::vector<std::string>>> cases = {
      {ids, {"a.jpg", "b.pdf", "c.jpg", "d.jpg", "e.jpg"}},
      {{ids[2], ids[2]}, {"c.jpg", "c.jpg"}},
  };
  for (const auto& [selection, names] : cases) {
    server_->clear_requests();
    // Builds the opening bracket and the quoted ids, with a comma before each id but the first;
    // the closing bracket comes from the literal in the call below.
    std::string list = "[";
    for (std::size_t i = 0; i < selection.size(); ++i)
      list += (i ? ",\"" : "\"") + selection[i].to_string() + "\"";
    const Answer answer = call("upload_training", R"({"ids":)" + list + R"(],"reportKind":"tireoide"})");
    ASSERT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(answer.json, R"({"revision":2})");
    const auto r = server_->requests().at(0);
    EXPECT_EQ(r.target, "/me/training/tireoide");
    // Equal counts also prove that no further form field goes along.
    ASSERT_EQ(r.parts.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(r.parts[i].name, "image");
      EXPECT_EQ(r.parts[i].file_name, names[i]);
    }
    // Index 1 holds the PDF in the first case and a JPEG in the second, so this one check sees
    // both media types.
    EXPECT_EQ(r.parts[1].content_type, names[1] == "b.pdf" ? "application/pdf" : "image/jpeg");
  }
  // A successful upload does not use up the staged files; their ids stay valid for another
  // command.
  for (const auto& id : ids) EXPECT_TRUE(state_->staged_files.contains(id));
}

TEST_F(WorkflowTraining, UploadRefusesCountsAndFilesThatAreGone) {
  // The two big files add up to 6291456 + 6291457 = 12582913 bytes, one above 12 MiB. That
  // selection gets the same message as an id that is not staged.
  const auto ids =
      stage({jpeg("a.jpg"), jpeg("big1.jpg", 6 * 1024 * 1024), jpeg("big2.jpg", 6 * 1024 * 1024 + 1)});
  const std::string a = ids[0].to_string();
  // Six copies of one id are refused by count, so the limit of five applies to the list as given
  // and not to distinct files.
  const std::pair<std::string, std::string> cases[] = {
      {"[\"" + a + "\",\"" + a + "\",\"" + a + "\",\"" + a + "\",\"" + a + "\",\"" + a + "\"]",
       "Envie até cinco arquivos."},
      {"[\"" + a + "\",\"" + Uuid::random_v4().to_string() + "\"]", "Selecione os arquivos novamente."},
      {"[\"" + ids[1].to_string() + "\",\"" + ids[2].to_string() + "\"]", "Selecione os arquivos novamente."},
  };
  for (const auto& [list, message] : cases) {
    EXPECT_EQ(call("upload_training", R"({"ids":)" + list + R"(,"reportKind":"k"})").json,
              error_json("invalid_file", message));
  }
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_EQ(state_->staged_files.size(), 3u);
}

TEST_F(WorkflowTraining, RetryPostsWithoutABody) {
  const std::string path = std::string("/me/training-samples/") + kSample + "/retry";
  answer_json("POST", path, R"({"status":"queued"})");
  // The id goes in with capitals, yet the target must carry it in lowercase: the path is built
  // from the parsed UUID, not from the caller's text.
  Answer answer = call("retry_training", R"({"id":")" + upper(kSample) + "\"}");
  ASSERT_TRUE(answer.ok) << answer.json;
  const auto r = server_->requests().at(0);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, path);
  EXPECT_TRUE(r.body.empty());
  EXPECT_EQ(r.header("content-type"), nullptr);
  // An empty body under status 200 is no JSON, and the command reports it as an incompatible
  // response instead of a success.
  answer_json("POST", path, "");
  EXPECT_EQ(call("retry_training", std::string(R"({"id":")") + kSample + "\"}").json,
            error_json("invalid_server_response",
                       "O servidor devolveu uma resposta incompatível com esta versão do aplicativo."));
}

// An accepted value comes back unchanged, with its capitals, parameters and tab. A byte outside
// ASCII or the DEL character makes the answer fall back to application/octet-stream.
TEST_F(WorkflowTraining, TheFilesMediaTypeIsTakenOnlyWhenPlainlyWritten) {
  struct Case {
    // No value means the header is not sent at all, which differs from an empty header: the first
    // answers application/octet-stream, the second an empty mime_type.
    std::optional<std::string> content_type;
    std::string mime;
  };
  const Case cases[] = {
      {"application/pdf", "application/pdf"},
      {"Image/JPEG", "Image/JPEG"},
      {"text/plain; charset=\"utf-8\"", "text/plain; charset=\"utf-8\""},
      {"image/jpeg;\tq=1", "image/jpeg;\tq=1"},
      {"", ""},
      {std::nullopt, "application/octet-stream"},
      {"image/j\xC3\xA9peg", "application/octet-stream"},
      {"image/\x7Fjpeg", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mime);
    fake::Reply reply;
    reply.body = "abc";
    if (c.content_type) reply.headers.push_back({"content-type", *c.content_type});
    serve_file(reply);
    const Answer answer = file();
    ASSERT_TRUE(answer.ok) << answer.json;
    // "base64" first, then "mime_type".
    EXPECT_EQ(answer.json, R"({"base64":"YWJj","mime_type":)" + nlohmann::json(c.mime).dump() + "}");
  }
}

TEST_F(WorkflowTraining, TheFileIsBoundedAt12MiB) {
  fake::Reply empty = fake::Reply::text(200, "", "image/jpeg");
  serve_file(empty);
  EXPECT_EQ(file().json, R"({"base64":"","mime_type":"image/jpeg"})");

  const std::string largest(k12MiB, '\x5A');
  serve_file(fake::Reply::text(200, largest, "image/jpeg"));
  const std::string encoded = images::base64_encode(largest);
  // 12582912 divides evenly by 3, so the encoded size is 4194304 * 4 = 16777216 with no padding.
  ASSERT_EQ(encoded.size(), 16777216u);
  EXPECT_EQ(file().json, R"({"base64":")" + encoded + R"(","mime_type":"image/jpeg"})");

  serve_file(fake::Reply::text(200, largest + "Z", "image/jpeg"));
  EXPECT_EQ(file().json, error_json("invalid_file", "Referência muito grande."));

  // An announced length above the bound is refused on the headers: this reply would otherwise
  // stall until the read time-out and answer "network_error".
  fake::Reply announced = fake::Reply::text(200, largest + "Z", "image/jpeg");
  announced.stall_after_headers = true;
  serve_file(announced);
  EXPECT_EQ(file().json, error_json("invalid_file", "Referência muito grande."));
}

TEST_F(WorkflowTraining, FileFailuresAnswerTheirOwnErrors) {
  // Only 10 of the 5000 bytes arrive. The short body must end in an error and not be returned as a
  // truncated file; the 20 ms pause is far below the 15-second read timeout, so that limit plays
  // no part.
  fake::Reply cut = fake::Reply::text(200, std::string(5000, 'x'), "image/jpeg");
  cut.stall_after_body_bytes = 10;
  cut.stall_for = std::chrono::milliseconds(20);
  serve_file(cut);
  EXPECT_EQ(file().json,
            error_json("network_error",
                       "Não foi possível conectar ao Quillora. Verifique sua rede e tente novamente."));

  // The service's "error" becomes "code", its message is kept, and the HTTP status is added.
  serve_file(fake::Reply::json(404, R"({"error":"sample_not_found","message":"Amostra não encontrada."})"));
  EXPECT_EQ(file().json, R"({"code":"sample_not_found","message":"Amostra não encontrada.","status":404})");

  auto calls = std::make_shared<std::atomic<int>>(0);
  server_->on("GET", std::string("/me/training-samples/") + kSample + "/file", [calls](const fake::Request&) {
    if (calls->fetch_add(1) == 0) return fake::Reply::json(401, "{}");
    return fake::Reply::text(200, "pdf", "application/pdf");
  });
  server_->on("POST", "/auth/refresh", [](const fake::Request&) {
    return fake::Reply::json(200, session_reply("access-2", "refresh-2"));
  });
  // The caller sees just the reply to the resend, "pdf" in base64; the 401 and the token refresh
  // between the two requests stay hidden.
  EXPECT_EQ(file().json, R"({"base64":"cGRm","mime_type":"application/pdf"})");
}

}  // namespace
}  // namespace quillora::testing
