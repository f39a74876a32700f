/*
 * Runs process_worksheet through the dispatcher and inspects the multipart form that reaches the
 * service double. Staged files go out as image parts in the order of the ids, followed by one
 * context part, and they remain staged after success and failure alike. The remaining tests cover
 * refusals made before sending, the order in which arguments are read, and the single resend after
 * a 401. Ids are passed to the helper as text so that a test can choose their spelling.
 */
#include <gtest/gtest.h>

#include "workflow_fixture.hpp"

namespace quillora::testing {
namespace {

constexpr const char* kContext =
    R"({"report_kind":"obstetrico1_tri","patient_id":"p-1","technical":{"b":1,"a":2}})";
// The same object as kContext with its keys sorted at both levels: "b":1,"a":2 turns into
// "a":2,"b":1. The context part must match this text byte for byte.
constexpr const char* kContextText =
    R"({"patient_id":"p-1","report_kind":"obstetrico1_tri","technical":{"a":2,"b":1}})";

class WorkflowProcessWorksheet : public WorkflowTest {
 protected:
  // An empty vector yields "ids":[], which one refusal case needs. The context is spliced in as
  // raw text, so it has to be valid JSON already.
  Answer process(const std::vector<std::string>& ids, const std::string& context = kContext) {
    std::string list = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) list += (i ? ",\"" : "\"") + ids[i] + "\"";
    return call("process_worksheet", R"({"ids":)" + list + R"(],"context":)" + context + "}");
  }
  static std::vector<std::string> texts(const std::vector<Uuid>& ids) {
    std::vector<std::string> out;
    for (const auto& id : ids) out.push_back(id.to_string());
    return out;
  }
};

TEST_F(WorkflowProcessWorksheet, SendsTheFilesInTheGivenOrderThenTheContextAndKeepsThemStaged) {
  answer_json("POST", "/process-worksheet", R"({"extracted":{"crl":45.1},"context":{}})");
  // Quotes inside a file name would end the filename parameter early if written raw into the part
  // header; the part checks below show that the form still parses. The sizes 10 and 30 make the
  // two JPEGs differ, so a swap would be noticed.
  const auto ids = stage({jpeg("a.jpg", 10), pdf("b.pdf"), jpeg("c \"q\".jpg", 30)});
  // The second round sends the same ids again and can succeed only if the first one left the files
  // staged.
  for (int round = 0; round < 2; ++round) {
    server_->clear_requests();
    // c, a, b; the ids in any accepted spelling.
    const Answer answer = process(
        {"{" + upper(ids[2].to_string()) + "}", ids[0].to_string(), "urn:uuid:" + ids[1].to_string()});
    ASSERT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(answer.json, R"({"context":{},"extracted":{"crl":45.1}})");
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/process-worksheet");
    EXPECT_TRUE(r.header("content-type")->starts_with("multipart/form-data; boundary="));
    EXPECT_EQ(*r.header("authorization"), "Bearer access-1");
    // Three files and the context.
    ASSERT_EQ(r.parts.size(), 4u);
    // The helpers give the same bytes for the same name and size, so rebuilding the files here
    // gives the expected contents in sending order.
    const std::vector<StagedFile> order = {jpeg("c \"q\".jpg", 30), jpeg("a.jpg", 10), pdf("b.pdf")};
    for (std::size_t i = 0; i < order.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(r.parts[i].name, "image");
      EXPECT_EQ(r.parts[i].content, order[i].bytes);
      EXPECT_EQ(r.parts[i].content_type, order[i].mime);
      ASSERT_TRUE(r.parts[i].file_name.has_value());
    }
    EXPECT_EQ(r.parts[1].file_name, "a.jpg");
    EXPECT_EQ(r.parts[2].file_name, "b.pdf");
    EXPECT_EQ(r.parts[3].name, "context");
    // Without a file name and content type the context is a plain form field, unlike the file
    // parts before it.
    EXPECT_EQ(r.parts[3].file_name, std::nullopt);
    EXPECT_EQ(r.parts[3].content_type, std::nullopt);
    EXPECT_EQ(r.parts[3].content, kContextText);
  }
  for (const auto& id : ids) EXPECT_TRUE(state_->staged_files.contains(id));
}

TEST_F(WorkflowProcessWorksheet, RefusesBadSelectionsBeforeLookingAtTheStore) {
  const auto ids = texts(
      stage({jpeg("1.jpg"), jpeg("2.jpg"), jpeg("3.jpg"), jpeg("4.jpg"), jpeg("5.jpg"), jpeg("6.jpg")}));
  const std::string distinct = "Selecione entre 1 e 5 arquivos distintos.";
  const std::string gone = "Selecione os arquivos do exame novamente.";
  struct Case {
    std::vector<std::string> ids;
    std::string code, message;
  };
  // No ids, six ids and one id in two spellings all break the rule of 1 to 5 distinct files. The
  // capitals do not hide the repeat, because ids are compared as UUIDs. An id that is not staged
  // gets a different code. Unlike here, upload_training accepts repeats.
  const Case cases[] = {
      {{}, "invalid_file", distinct},
      {ids, "invalid_file", distinct},
      {{ids[0], upper(ids[0])}, "invalid_file", distinct},
      {{ids[0], Uuid::random_v4().to_string()}, "staged_file_not_found", gone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ids.size());
    const Answer answer = process(c.ids);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json, error_json(c.code, c.message));
  }
  // Together above 12 MiB.
  const auto big = texts(stage({jpeg("x.jpg", 6 * 1024 * 1024), jpeg("y.jpg", 6 * 1024 * 1024 + 1)}));
  // The total is 12582913 bytes, one over the bound, and the answer is the same as for a file that
  // is not staged.
  EXPECT_EQ(process(big).json, error_json("staged_file_not_found", gone));
  EXPECT_TRUE(server_->requests().empty());
  // Six small files and two big ones: no refusal removed anything.
  EXPECT_EQ(state_->staged_files.size(), 8u);
}

TEST_F(WorkflowProcessWorksheet, ArgumentsAreReadIdsFirst) {
  const std::string prefix = "invalid args `ids` for command `process_worksheet`: ";
  // With both arguments in doubt, ids is the one reported. The last case has an empty list, which
  // is readable as a sequence, so the missing context is named before the count rule can refuse
  // the selection.
  const std::pair<std::string, std::string> cases[] = {
      {R"({})",
       "invalid args `ids` for command `process_worksheet`: command process_worksheet missing required key "
       "ids"},
      {R"({"ids":"x","context":5})", prefix + R"(invalid type: string "x", expected a sequence)"},
      {R"({"ids":["nope"]})", prefix + R"(invalid value: string "nope", expected a UUID string)"},
      {R"({"ids":[]})",
       "invalid args `context` for command `process_worksheet`: command process_worksheet missing "
       "required key context"},
  };
  for (const auto& [args, text] : cases) {
    SCOPED_TRACE(args);
    EXPECT_EQ(call("process_worksheet", args).json, refusal_json(text));
  }
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(WorkflowProcessWorksheet, After401TheFormIsBuiltAnewAndSentOnceMore) {
  answer_after_refresh("POST", "/process-worksheet", R"({"ok":1})");
  const auto ids = stage({jpeg("a.jpg"), pdf("b.pdf")});
  const Answer answer = process(texts(ids));
  ASSERT_TRUE(answer.ok) << answer.json;
  const auto requests = sent();
  // The refused request and its resend; sent() leaves out the token refresh between them.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(*requests[0].header("content-type"), *requests[1].header("content-type"));  // a new boundary
  EXPECT_EQ(*requests[1].header("authorization"), "Bearer access-2");
  ASSERT_EQ(requests[1].parts.size(), 3u);
  // Apart from the boundary, both forms must agree part by part, so the files and the context have
  // to be available still when the form is built a second time.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[0].parts[i].name, requests[1].parts[i].name);
    EXPECT_EQ(requests[0].parts[i].content, requests[1].parts[i].content);
    EXPECT_EQ(requests[0].parts[i].file_name, requests[1].parts[i].file_name);
  }
}

// The refresh succeeds here but the service keeps answering 401. The count of two shows that the
// command gives up after one resend instead of looping, and the session is dropped.
TEST_F(WorkflowProcessWorksheet, ASecond401SignsOutAndAServiceRefusalKeepsItsWords) {
  const auto ids = texts(stage({jpeg("a.jpg")}));
  server_->on("POST", "/process-worksheet",
              [](const fake::Request&) { return fake::Reply::json(401, "{}"); });
  server_->on("POST", "/auth/refresh", [](const fake::Request&) {
    return fake::Reply::json(200, session_reply("access-2", "refresh-2"));
  });
  EXPECT_EQ(process(ids).json, error_json("unauthorized", "Entre novamente para continuar."));
  EXPECT_FALSE(state_->api->has_session());
  EXPECT_EQ(server_->count("POST", "/process-worksheet"), 2u);

  // The second 401 ended the session, so the next command needs a new one.
  sign_in();
  answer_json("POST", "/process-worksheet",
              R"({"error":"unreadable_worksheet","message":"Planilha ilegível.","issues":["a.jpg"]})", 422);
  // The service's "error" is renamed to "code" and the status is added, while extra fields such as
  // "issues" are kept.
  EXPECT_EQ(
      process(ids).json,
      R"({"code":"unreadable_worksheet","issues":["a.jpg"],"message":"Planilha ilegível.","status":422})");
  // Neither failure removed the file, so the same id can be submitted again.
  EXPECT_TRUE(state_->staged_files.contains(*Uuid::parse(ids[0])));
}

}  // namespace
}  // namespace quillora::testing
