// multipart/form-data: the parser on hand-written bodies, and uploads recorded by the server.
#include "fake_service/multipart.hpp"

#include <gtest/gtest.h>

#include "curl_client.hpp"
#include "fake_service/server.hpp"

namespace quillora::fake {
namespace {

using namespace std::string_literals;

// Checks the multipart code in two layers. Hand-written bodies go straight to the boundary finder
// and the parser, where exact bytes and malformed input can be set out in tables. A last test then
// sends a form through curl and reads the parts from the server's request record. Failure is
// reported as an empty optional in both functions, which keeps a valid body with no parts apart
// from a broken one.
TEST(Multipart, FindsTheBoundaryOfFormDataOnly) {
  // The media type and the parameter name match in any letter case, other parameters may come
  // first, and a quoted value may contain ';' and spaces. An empty boundary counts as none, since
  // it could not delimit anything.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"multipart/form-data; boundary=abc", "abc"},
      {R"(Multipart/Form-Data ; charset=utf-8; Boundary="a b;c")", "a b;c"},
      {"multipart/form-data;boundary=----x", "----x"},
      {"multipart/form-data", std::nullopt},
      {"multipart/form-data; boundary=", std::nullopt},
      {"multipart/mixed; boundary=abc", std::nullopt},
      {"application/json", std::nullopt},
  };
  for (const auto& [type, boundary] : cases) {
    SCOPED_TRACE(type);
    EXPECT_EQ(multipart_boundary(type), boundary);
  }
}

// An empty optional means the part did not carry that item, which differs from carrying an empty
// one. A missing name, however, is expected as an empty string.
struct ExpectedPart {
  std::string name;
  std::optional<std::string> file_name, content_type;
  std::string content;
};

TEST(Multipart, ParsesWellFormedBodies) {
  struct Case {
    const char* label;
    std::string body;
    std::vector<ExpectedPart> parts;
  };
  // The s suffix keeps the length, because a plain literal would end at its leading NUL. The
  // content also holds a line starting with two dashes and a blank line, neither of which may end
  // the part or be taken for header syntax.
  const std::string binary = "\0\x01\xff\r\n--not-the-boundary\r\n\r\n"s;
  const std::vector<Case> cases = {
      {"field and binary file",
       "--XyZ\r\n"
       "Content-Disposition: form-data; name=\"note\"\r\n\r\n"
       "hello\r\n"
       "--XyZ\r\n"
       "Content-Disposition: form-data; name=\"audio\"; filename=\"voz.ogg\"\r\n"
       "Content-Type: audio/ogg\r\n\r\n" +
           binary +
           "\r\n"
           "--XyZ--\r\n",
       {{"note", std::nullopt, std::nullopt, "hello"}, {"audio", "voz.ogg", "audio/ogg", binary}}},
      {"preamble, padding after a delimiter, epilogue, odd header case",
       "ignored preamble\r\n"
       "--XyZ  \r\n"
       "content-disposition:form-data;name=a\r\n"
       "CONTENT-TYPE:   text/plain; charset=utf-8  \r\n\r\n"
       "1\r\n"
       "--XyZ--\r\nignored epilogue",
       {{"a", std::nullopt, "text/plain; charset=utf-8", "1"}}},
      {"filenames kept verbatim: %-sequences, ';', backslash paths, escaped quote",
       "--XyZ\r\n"
       "Content-Disposition: form-data; name=\"f\"; filename=\"laudo %22final%22; v2.pdf\"\r\n\r\n"
       "x\r\n"
       "--XyZ\r\n"
       "Content-Disposition: form-data; name=\"g\\\"q\"; filename=\"C:\\dir\\a.jpg\"\r\n\r\n"
       "y\r\n"
       "--XyZ--",
       {{"f", "laudo %22final%22; v2.pdf", std::nullopt, "x"},
        {"g\"q", "C:\\dir\\a.jpg", std::nullopt, "y"}}},
      {"empty content and a part without headers",
       "--XyZ\r\n"
       "Content-Disposition: form-data; name=\"empty\"\r\n\r\n"
       "\r\n"
       "--XyZ\r\n"
       "\r\n"
       "anonymous\r\n"
       "--XyZ--",
       {{"empty", std::nullopt, std::nullopt, ""}, {"", std::nullopt, std::nullopt, "anonymous"}}},
      {"no parts", "--XyZ--\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The boundary is passed without the two dashes that precede it in the body.
    const auto parts = parse_multipart(c.body, "XyZ");
    // The case with no parts must pass here as well: a lone closing delimiter is a valid body and
    // gives an empty list.
    ASSERT_TRUE(parts.has_value());
    // Stops on a wrong count, since the loop below indexes both lists with the same number.
    ASSERT_EQ(parts->size(), c.parts.size());
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      EXPECT_EQ((*parts)[i].name, c.parts[i].name);
      EXPECT_EQ((*parts)[i].file_name, c.parts[i].file_name);
      // Spaces around the value are dropped but those inside stay, as in "text/plain;
      // charset=utf-8".
      EXPECT_EQ((*parts)[i].content_type, c.parts[i].content_type);
      // The line break before a delimiter belongs to the delimiter, so "hello" comes back without
      // it, and content that ends in its own line breaks keeps them.
      EXPECT_EQ((*parts)[i].content, c.parts[i].content);
    }
  }
}

TEST(Multipart, RejectsMalformedBodies) {
  // Only padding may follow a delimiter, so "--XyZjunk" is refused although it begins with the
  // right boundary. An empty body is refused too, because it lacks the closing delimiter.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"no delimiter at all", "Content-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n"},
      {"another boundary", "--Other\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--Other--"},
      {"no closing delimiter", "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx"},
      {"truncated header block", "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n"},
      {"header line without a colon", "--XyZ\r\nContent-Disposition form-data\r\n\r\nx\r\n--XyZ--"},
      {"garbage after a delimiter", "--XyZjunk\r\n\r\nx\r\n--XyZ--"},
      {"empty body", ""},
  };
  for (const auto& [label, body] : cases) {
    SCOPED_TRACE(label);
    // Parsing is all or nothing: a readable first part is not returned when the closing delimiter
    // is missing.
    EXPECT_FALSE(parse_multipart(body, "XyZ").has_value());
  }
}

TEST(Multipart, ServerRecordsTheUploadedParts) {
  Server server;
  server.on("POST", "/reports/r1/attachments", [](const Request&) { return Reply::json(201, "{}"); });
  std::string image;
  // Runs through all 256 byte values more than eleven times, so NUL, CR and LF all occur in the
  // content.
  for (int i = 0; i < 3000; ++i) image += static_cast<char>(i % 256);

  // No method is given, yet the POST route answers, because a form makes curl send a POST. Each
  // entry lists name, content, file name and content type.
  const auto result =
      testing::fetch({.url = server.base_url() + "reports/r1/attachments",
                      .form = {{"meta", R"({"kind":"image"})", std::nullopt, "application/json"},
                               {"file", image, "exame 1.jpg", "image/jpeg"},
                               {"caption", "Fígado", std::nullopt, std::nullopt}}});
  ASSERT_EQ(result.code, CURLE_OK);
  ASSERT_EQ(result.status, 201);

  const auto recorded = server.requests();
  ASSERT_EQ(recorded.size(), 1u);
  const auto& parts = recorded[0].parts;
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].name, "meta");
  EXPECT_EQ(parts[0].content_type, "application/json");
  EXPECT_EQ(parts[0].content, R"({"kind":"image"})");
  EXPECT_EQ(parts[1].name, "file");
  EXPECT_EQ(parts[1].file_name, "exame 1.jpg");
  EXPECT_EQ(parts[1].content_type, "image/jpeg");
  EXPECT_TRUE(parts[1].content == image) << "binary content must survive byte for byte";
  // The accented letter takes two bytes in UTF-8 and must come back unchanged.
  EXPECT_EQ(parts[2].content, "Fígado");
  EXPECT_EQ(parts[2].file_name, std::nullopt);
  ASSERT_FALSE(parts[1].headers.empty());
  // Part header names are stored in lower case, like those of the request.
  EXPECT_EQ(parts[1].headers[0].first, "content-disposition");
  // The raw body also holds the delimiters, the part headers and the other two parts, so it must
  // be longer than the image alone.
  EXPECT_GT(recorded[0].body.size(), image.size()) << "the raw body is kept as well";
}

}  // namespace
}  // namespace quillora::fake
