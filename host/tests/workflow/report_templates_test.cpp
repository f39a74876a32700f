/*
 * Covers listing, saving, deleting and importing report templates through the fixture's fake
 * server. SetUp gives every route under the templates path one successful reply, so a test mainly
 * looks at which request a command produced, and replaces the reply where it needs another. Saving
 * picks its method and path from the id, and importing builds a multipart request from files
 * staged beforehand. Malformed arguments and bad photo selections must be refused without a
 * request, so the server's log is checked for being empty.
 */
#include <gtest/gtest.h>

#include "workflow_fixture.hpp"

namespace quillora::testing {
namespace {

constexpr const char* kId = "0b7c1a52-3d3e-4f0e-9a7b-2c1d0e9f8a11";

class WorkflowReportTemplates : public WorkflowTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, since the routes below are added to its server_.
    WorkflowTest::SetUp();
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
      // The prefix also takes in /examples, /import and paths ending in an id. The reply has name
      // before id on purpose for the listing test, which expects them back in sorted order.
      server_->on_prefix(method, "/me/report-templates", [](const fake::Request&) {
        return fake::Reply::json(200, R"({"templates":[{"name":"b","id":"a"}]})");
      });
    }
  }
};

TEST_F(WorkflowReportTemplates, ListingAsksForTemplatesOrExamples) {
  // The flag is spliced into the arguments without quotes, so it arrives as a JSON boolean. The
  // quoted "true" further down is refused.
  for (const auto& [examples, path] :
       {std::pair{"false", "/me/report-templates"}, {"true", "/me/report-templates/examples"}}) {
    server_->clear_requests();
    const Answer answer = call("list_report_templates", std::string(R"({"examples":)") + examples + "}");
    ASSERT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(answer.json, R"({"templates":[{"id":"a","name":"b"}]})");
    ASSERT_EQ(server_->requests().size(), 1u);
    EXPECT_EQ(server_->requests()[0].method, "GET");
    EXPECT_EQ(server_->requests()[0].target, path);
  }
  const std::string prefix = "invalid args `examples` for command `list_report_templates`: ";
  const std::pair<std::string, std::string> refused[] = {
      {"{}", prefix + "command list_report_templates missing required key examples"},
      {R"({"examples":null})", prefix + "invalid type: null, expected a boolean"},
      {R"({"examples":"true"})", prefix + R"(invalid type: string "true", expected a boolean)"},
  };
  // Drops the request left by the last listing, which would otherwise fail the check for an empty
  // log.
  server_->clear_requests();
  for (const auto& [args, text] : refused)
    EXPECT_EQ(call("list_report_templates", args).json, refusal_json(text));
  EXPECT_TRUE(server_->requests().empty());
}

// A UUID in id means PUT to that template's path; a null or absent id means POST to the
// collection. The body has the same five keys either way, with null for an id or revision that was
// not given.
TEST_F(WorkflowReportTemplates, SavingPutsWithAnIdAndPostsWithoutOne) {
  const std::string id = kId;
  struct Case {
    std::string input, method, path, body;
  };
  // Text is passed on untouched: empty names and the spaces in " k " survive, and the unknown
  // reportKind is dropped. A revision may be any i32, so -1 and the maximum 2147483647 pass. Upper
  // case, braces, urn:uuid: and a UUID without hyphens all end as kId in both path and body. By
  // position the order is id, revision, name, report_kind, body.
  const Case cases[] = {
      {R"({"name":"","report_kind":"x","body":"","reportKind":"ignored","extra":1})", "POST",
       "/me/report-templates", R"({"body":"","id":null,"name":"","report_kind":"x","revision":null})"},
      {R"({"id":null,"revision":-1,"name":"N","report_kind":" k ","body":"B"})", "POST",
       "/me/report-templates", R"({"body":"B","id":null,"name":"N","report_kind":" k ","revision":-1})"},
      {R"({"id":")" + upper(id) + R"(","revision":2147483647,"name":"N","report_kind":"k","body":"B"})",
       "PUT", "/me/report-templates/" + id,
       R"({"body":"B","id":")" + id + R"(","name":"N","report_kind":"k","revision":2147483647})"},
      {R"({"id":"{)" + id + R"(}","name":"N","report_kind":"k","body":"B"})", "PUT",
       "/me/report-templates/" + id,
       R"({"body":"B","id":")" + id + R"(","name":"N","report_kind":"k","revision":null})"},
      {R"(["urn:uuid:)" + id + R"(",3,"N","k","B"])", "PUT", "/me/report-templates/" + id,
       R"({"body":"B","id":")" + id + R"(","name":"N","report_kind":"k","revision":3})"},
      {R"({"id":"0b7c1a523d3e4f0e9a7b2c1d0e9f8a11","name":"N","report_kind":"k","body":"B"})", "PUT",
       "/me/report-templates/" + id,
       R"({"body":"B","id":")" + id + R"(","name":"N","report_kind":"k","revision":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    server_->clear_requests();
    const Answer answer = call("save_report_template", R"({"input":)" + c.input + "}");
    ASSERT_TRUE(answer.ok) << answer.json;
    ASSERT_EQ(server_->requests().size(), 1u);
    const auto r = server_->requests()[0];
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.target, c.path);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(*r.header("content-type"), "application/json");
  }
}

TEST_F(WorkflowReportTemplates, MalformedTemplatesAreRefused) {
  const std::string prefix = "invalid args `input` for command `save_report_template`: ";
  // 2147483648 is one past the largest i32. Name must be a string, so null is refused there
  // although it is accepted for id and revision. A list needs exactly five elements: four and six
  // are both refused, each with its own wording.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"name":"N","reportKind":"k","body":"B"})", "missing field `report_kind`"},
      {R"({"revision":2147483648,"name":"N","report_kind":"k","body":"B"})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"revision":1.5,"name":"N","report_kind":"k","body":"B"})",
       "invalid type: floating point `1.5`, expected i32"},
      {R"({"revision":"3","name":"N","report_kind":"k","body":"B"})",
       R"(invalid type: string "3", expected i32)"},
      {R"({"name":null,"report_kind":"k","body":"B"})", "invalid type: null, expected a string"},
      {R"({"id":"","name":"N","report_kind":"k","body":"B"})",
       "UUID parsing failed: invalid length: expected 32 hexadecimal digits, or 36 characters in the "
       "8-4-4-4-12 "
       "grouping, found 0"},
      {R"([null,null,"N","k"])", "invalid length 4, expected struct TemplateInput with 5 elements"},
      {R"([null,null,"N","k","B",1])", "invalid length 6, expected fewer elements in array"},
  };
  for (const auto& [input, reason] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(call("save_report_template", R"({"input":)" + input + "}").json, refusal_json(prefix + reason));
  }
  EXPECT_TRUE(server_->requests().empty());
}

// The id travels in the path in its normalized form, while the body is a fixed {} with a JSON
// content type.
TEST_F(WorkflowReportTemplates, DeletingSendsAnEmptyObject) {
  const Answer answer = call("delete_report_template", R"({"id":")" + upper(kId) + "\"}");
  ASSERT_TRUE(answer.ok) << answer.json;
  const auto r = server_->requests().at(0);
  EXPECT_EQ(r.method, "DELETE");
  EXPECT_EQ(r.target, std::string("/me/report-templates/") + kId);
  EXPECT_EQ(r.body, "{}");
  EXPECT_EQ(*r.header("content-type"), "application/json");

  // This exact route has to win over the prefix route from SetUp; otherwise the old reply would
  // make the next call succeed.
  server_->on("DELETE", std::string("/me/report-templates/") + kId, [](const fake::Request&) {
    fake::Reply reply;
    reply.status = 204;
    return reply;
  });
  // A 204 has no body to read as JSON, so it is reported as an incompatible reply in spite of its
  // success status.
  EXPECT_EQ(call("delete_report_template", std::string(R"({"id":")") + kId + "\"}").json,
            error_json("invalid_server_response",
                       "O servidor devolveu uma resposta incompatível com esta versão do aplicativo."));
}

// The file parts follow the order of the ids, not the order of staging, and report_kind comes
// last. The argument is called reportKind but the part report_kind.
TEST_F(WorkflowReportTemplates, ImportSendsDistinctStagedPhotosThenTheReportKindAsItCame) {
  const auto photos = stage({jpeg("p1.jpg", 20), jpeg("p2.jpg", 30)});
  // The accented text and the empty string must both arrive unchanged; an empty kind still yields
  // a part of its own.
  for (const std::string kind : {"Obstétrico 1º", ""}) {
    server_->clear_requests();
    const Answer answer =
        call("import_report_template", R"({"ids":[")" + photos[1].to_string() + R"(",")" +
                                           photos[0].to_string() + R"("],"reportKind":")" + kind + "\"}");
    ASSERT_TRUE(answer.ok) << answer.json;
    const auto r = server_->requests().at(0);
    EXPECT_EQ(r.target, "/me/report-templates/import");
    ASSERT_EQ(r.parts.size(), 3u);
    EXPECT_EQ(r.parts[0].file_name, "p2.jpg");
    EXPECT_EQ(r.parts[1].file_name, "p1.jpg");
    EXPECT_EQ(r.parts[1].content, jpeg("p1.jpg", 20).bytes);
    EXPECT_EQ(r.parts[2].name, "report_kind");
    EXPECT_EQ(r.parts[2].content, kind);
    // No file name marks this part as a plain form field, unlike the photos before it.
    EXPECT_EQ(r.parts[2].file_name, std::nullopt);
  }
  // An import leaves its photos staged. The second pass of the loop already relies on that, as it
  // sends the same ids again.
  EXPECT_TRUE(state_->staged_files.contains(photos[0]));
  EXPECT_TRUE(state_->staged_files.contains(photos[1]));
}

// The number of ids and their distinctness are checked first, then whether the files can be
// fetched from the staged ones, and their type is judged after that. Each failure has the code
// invalid_file, so the message tells which check refused.
TEST_F(WorkflowReportTemplates, ImportRefusesBadSelectionsInOrder) {
  const auto photos =
      stage({jpeg("1.jpg"), jpeg("2.jpg"), jpeg("3.jpg"), jpeg("4.jpg"), jpeg("5.jpg"), jpeg("6.jpg")});
  const auto document = stage({pdf("laudo.pdf")});
  // The sizes add up to 7 + 6 = 13 MiB. Together the pair is refused with the same message as ids
  // that were not staged.
  const auto big = stage({jpeg("a.jpg", 7 * 1024 * 1024), jpeg("b.jpg", 6 * 1024 * 1024)});
  // Builds a JSON array of strings with a comma before each item but the first: no ids give [],
  // two give ["a","b"]. Nothing is escaped, which is enough for UUID text.
  const auto list = [](const std::vector<std::string>& ids) {
    std::string out = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? ",\"" : "\"") + ids[i] + "\"";
    return out + "]";
  };
  std::vector<std::string> six;
  for (const auto& id : photos) six.push_back(id.to_string());
  const std::string p = photos[0].to_string();
  const std::string distinct = "Use de uma a cinco fotos distintas.";
  struct Case {
    std::vector<std::string> ids;
    std::string message;
  };
  // Zero and six ids fall outside the range of one to five, even though all six photos are staged
  // and distinct. Ids are compared as UUIDs and not as text, so p and its upper-case spelling
  // count as one photo.
  const Case cases[] = {
      {{}, distinct},
      {six, distinct},
      {{Uuid::random_v4().to_string(), upper(Uuid::random_v4().to_string())},
       "Selecione as fotos novamente."},
      {{p, upper(p)}, distinct},  // checked before the store: these need not be staged
      {{p, Uuid::random_v4().to_string()}, "Selecione as fotos novamente."},
      {{big[0].to_string(), big[1].to_string()}, "Selecione as fotos novamente."},
      {{p, document[0].to_string()}, "Selecione fotos do laudo de exemplo."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(list(c.ids));
    EXPECT_EQ(call("import_report_template", R"({"ids":)" + list(c.ids) + R"(,"reportKind":"k"})").json,
              error_json("invalid_file", c.message));
  }
  // reportKind has the wrong type here as well, yet the refusal is about ids: the arguments are
  // read in order and the first failure is reported.
  EXPECT_EQ(
      call("import_report_template", R"({"reportKind":5})").json,
      refusal_json("invalid args `ids` for command `import_report_template`: command import_report_template "
                   "missing required key ids"));
  // Neither staging the files nor any refused import may have reached the server.
  EXPECT_TRUE(server_->requests().empty());
}

}  // namespace
}  // namespace quillora::testing
