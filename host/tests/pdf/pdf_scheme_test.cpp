#include "pdf/pdf_scheme.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace quillora {
namespace {

const Uuid kReport = *Uuid::parse("0b7f3c1e-8a2d-4e5f-9a6b-1c2d3e4f5a6b");

std::string sample_pdf(char tag) { return std::string("%PDF-1.7\n% sample ") + tag + "\n%%EOF\n"; }

std::optional<std::string> header(const PdfSchemeResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::string body(const PdfSchemeResponse& response) { return response.body ? *response.body : std::string(); }

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class PdfSchemeTest : public ::testing::Test {
 protected:
  Uuid store_one(char tag = 'a') {
    auto issued = store_.insert(ReportPdf{kReport, sample_pdf(tag), std::nullopt, std::nullopt});
    EXPECT_TRUE(issued.ok());
    return issued->handle;
  }

  PdfSchemeResponse get(std::string path, HeaderList headers = {}, std::string method = "GET",
                        std::string_view label = "main") {
    return pdf_scheme_handler({label, store_},
                              {std::move(method), "quillora-pdf://localhost" + path, std::move(headers)});
  }

  PdfStore store_;
};

TEST_F(PdfSchemeTest, ServesAStoredPdfUnderEveryAcceptedSpellingOfItsHandle) {
  const Uuid handle = store_one();
  const std::string text = handle.to_string();
  std::string bare = text;
  bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
  const std::vector<std::string> paths = {
      "/" + text,
      "/" + text + "/",
      "//" + text,
      "/" + upper(text),
      "/urn:uuid:" + text,
      "/{" + text + "}",
      "/" + bare,
      "/" + text + "?page=2",
      "/" + text + "#x",
      // The braces as the web view sends them, percent-encoded.
      "/%7B" + text + "%7D",
      "/%7b" + text + "%7d",
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    const auto response = get(path);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(body(response), sample_pdf('a'));
    EXPECT_EQ(header(response, "Content-Type"), "application/pdf");
    EXPECT_EQ(header(response, "Cache-Control"), "no-store");
    EXPECT_EQ(header(response, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(header(response, "Content-Length"), std::to_string(sample_pdf('a').size()));
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), std::nullopt);
  }
}

TEST_F(PdfSchemeTest, PathsThatNameNoStoredHandleAreNotFound) {
  const std::string text = store_one().to_string();
  const std::vector<std::string> paths = {
      "",
      "/",
      "/" + text + "/more",
      "/" + text + ".pdf",
      "/URN:UUID:" + text,
      "/%7B" + text,
      "/%7B" + text + "%7D%2Fmore",
      "/" + Uuid::random_v4().to_string(),
      "/not-a-uuid",
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    const auto response = get(path);
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(body(response), "not found");
    EXPECT_EQ(header(response, "Content-Type"), "text/plain");
    EXPECT_EQ(header(response, "Cache-Control"), "no-store");
    EXPECT_EQ(header(response, "X-Content-Type-Options"), std::nullopt);
  }
}

TEST_F(PdfSchemeTest, OriginsAreComparedExactlyAndEchoedOnSuccess) {
  const std::string path = "/" + store_one().to_string();
  struct Case {
    std::string origin;
    int status;
  };
  const std::vector<Case> cases = {
      {"null", 200},
      {"quillora://localhost", 200},
      {"http://quillora.localhost", 200},
      {"http://127.0.0.1:1420", 200},
      {"", 403},
      {"http://127.0.0.1:1420/", 403},
      {"HTTP://127.0.0.1:1420", 403},
      {"quillora://localhost/", 403},
      {"http://127.0.0.1:8787", 403},
      {"https://example.com", 403},
      {std::string("null\n"), 403},
      {std::string("nu\x7fll"), 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    const auto response = get(path, {{"Origin", c.origin}});
    EXPECT_EQ(response.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), c.origin);
    } else {
      EXPECT_EQ(body(response), "forbidden");
      EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), std::nullopt);
    }
  }
}

TEST_F(PdfSchemeTest, OriginHeaderIsFoundWhateverItsCaseAndOnlyItsFirstValueCounts) {
  const std::string path = "/" + store_one().to_string();
  EXPECT_EQ(get(path, {{"origin", "null"}}).status, 200);
  EXPECT_EQ(get(path, {{"ORIGIN", "https://example.com"}}).status, 403);
  EXPECT_EQ(get(path, {{"Origin", "null"}, {"Origin", "https://example.com"}}).status, 200);
  EXPECT_EQ(get(path, {{"Origin", "https://example.com"}, {"Origin", "null"}}).status, 403);
}

TEST_F(PdfSchemeTest, ChecksRunInOrderMethodAndWebViewThenOriginThenHandleThenStore) {
  const std::string stored = "/" + store_one().to_string();
  const std::string unknown = "/" + Uuid::random_v4().to_string();
  struct Case {
    std::string name, method, label, path;
    HeaderList headers;
    int status;
  };
  const std::vector<Case> cases = {
      {"POST of a stored handle", "POST", "main", stored, {}, 403},
      {"HEAD of a stored handle", "HEAD", "main", stored, {}, 403},
      {"OPTIONS of a stored handle", "OPTIONS", "main", stored, {}, 403},
      {"lower-case get", "get", "main", stored, {}, 403},
      {"another web view", "GET", "settings", stored, {}, 403},
      {"no web view label", "GET", "", stored, {}, 403},
      {"another web view, unknown handle", "GET", "settings", unknown, {}, 403},
      {"bad origin before a bad handle", "GET", "main", "/nonsense", {{"Origin", "https://x.test"}}, 403},
      {"good origin, bad handle", "GET", "main", "/nonsense", {{"Origin", "null"}}, 404},
      {"good origin, unknown handle", "GET", "main", unknown, {{"Origin", "null"}}, 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(get(c.path, c.headers, c.method, c.label).status, c.status);
  }
}

TEST_F(PdfSchemeTest, EvictedAndDiscardedPdfsAreGoneForTheSchemeAndTheStore) {
  std::vector<Uuid> handles;
  for (char tag = 'a'; tag < 'a' + 5; ++tag) handles.push_back(store_one(tag));
  // The oldest of five gave way.
  EXPECT_EQ(get("/" + handles[0].to_string()).status, 404);
  auto evicted = store_.get(handles[0]);
  ASSERT_FALSE(evicted.ok());
  EXPECT_EQ(evicted.error().code, "pdf_not_found");
  for (std::size_t i = 1; i < handles.size(); ++i) {
    EXPECT_EQ(body(get("/" + handles[i].to_string())), sample_pdf(static_cast<char>('a' + i)));
  }

  // With one of four removed, the next insert evicts nothing.
  ASSERT_TRUE(store_.remove(handles[2]).ok());
  EXPECT_EQ(get("/" + handles[2].to_string()).status, 404);
  const Uuid newest = store_one('z');
  for (const Uuid& kept : {handles[1], handles[3], handles[4], newest}) {
    EXPECT_EQ(get("/" + kept.to_string()).status, 200) << kept.to_string();
  }
}

TEST_F(PdfSchemeTest, ABodyStaysWholeAfterItsEntryLeavesTheStore) {
  const Uuid handle = store_one('q');
  const auto response = get("/" + handle.to_string());
  ASSERT_EQ(response.status, 200);
  ASSERT_TRUE(store_.remove(handle).ok());
  for (char tag = 'a'; tag < 'a' + 4; ++tag) store_one(tag);
  EXPECT_EQ(body(response), sample_pdf('q'));
}

}  // namespace
}  // namespace quillora
