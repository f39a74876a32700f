// Worksheet PDFs: pages, encryption, size, and streams that would inflate past the limit.
#include <gtest/gtest.h>

#include "files/pdf_fixtures.hpp"
#include "files/prepare_staged_file.hpp"
#include "files/worksheet_pdf.hpp"

namespace quillora::testing {
namespace {

const char* const kUnreadable = "O PDF selecionado é inválido ou protegido por senha.";
const char* const kProtected = "PDF protegido por senha não é compatível.";
const char* const kPages = "Cada PDF deve ter entre 1 e 10 páginas.";
const char* const kLimits = "Selecione até 5 imagens ou PDFs, somando no máximo 12 MB.";

struct Expect {
  std::string code;
  std::string message;
};

void expect_refused(const std::string& pdf, const Expect& e, const std::string& name) {
  auto prepared = prepare_staged_file(pdf, "laudo.pdf");
  ASSERT_FALSE(prepared.ok()) << name;
  EXPECT_EQ(prepared.error().code, e.code) << name;
  EXPECT_EQ(prepared.error().message, e.message) << name;
}

TEST(WorksheetPdf, AcceptedDocumentsKeepTheirBytesAndName) {
  const std::pair<const char*, std::string> cases[] = {
      {"one page", plain_pdf(1)},
      {"ten pages", plain_pdf(10)},
      {"object streams with a predicted xref stream", library_written_pdf(3)},
      {"hand-made object stream", object_stream_pdf()},
      {"exactly 12 MiB", plain_pdf_of_size(1, kMaxStagedBytes)},
  };
  for (const auto& [name, pdf] : cases) {
    auto prepared = prepare_staged_file(pdf, "Laudo Final.PDF");
    ASSERT_TRUE(prepared.ok()) << name << ": " << prepared.error().message;
    EXPECT_EQ(prepared->bytes, pdf) << name;
    EXPECT_EQ(prepared->file_name, "Laudo Final.PDF");
    EXPECT_EQ(prepared->mime, "application/pdf");
    EXPECT_EQ(prepared->kind, "pdf");
    EXPECT_FALSE(prepared->width || prepared->height || prepared->preview_data_url);
  }
  EXPECT_EQ(prepare_staged_file(plain_pdf(10), "a.pdf")->page_count, 10u);
  EXPECT_EQ(prepare_staged_file(library_written_pdf(3), "a.pdf")->page_count, 3u);
}

TEST(WorksheetPdf, Refusals) {
  std::string damaged_xref = plain_pdf(2);
  const auto at = damaged_xref.find("0000000009 00000 n");
  damaged_xref.replace(at, 10, "0000000002");  // the catalog's offset points into the header
  const std::pair<const char*, std::pair<std::string, Expect>> cases[] = {
      {"eleven pages", {plain_pdf(11), {"invalid_file", kPages}}},
      {"empty page tree", {plain_pdf(0), {"invalid_file", kPages}}},
      {"one byte above 12 MiB", {plain_pdf_of_size(1, kMaxStagedBytes + 1), {"invalid_file", kLimits}}},
      {"encrypted, openable", {encrypted_pdf(""), {"unsupported_file", kProtected}}},
      {"encrypted with a password", {encrypted_pdf("segredo"), {"unsupported_file", kUnreadable}}},
      {"damaged cross-reference table", {damaged_xref, {"unsupported_file", kUnreadable}}},
      {"header only", {std::string("%PDF-1.7\n"), {"unsupported_file", kUnreadable}}},
      {"bare header", {std::string("%PDF-"), {"unsupported_file", kUnreadable}}},
  };
  for (const auto& [name, c] : cases) expect_refused(c.first, c.second, name);
}

// 13 MiB of blanks deflate to a few kilobytes; the reader would unpack them whole.
TEST(WorksheetPdf, StreamsInflatingPastTwelveMiBAreRefused) {
  constexpr std::size_t kOver = kMaxStagedBytes + (1 << 20);
  const std::pair<const char*, std::string> cases[] = {
      {"object stream holding the page tree", object_stream_pdf(kOver, 0)},
      {"cross-reference stream", object_stream_pdf(0, kOver)},
  };
  for (const auto& [name, pdf] : cases) {
    ASSERT_LT(pdf.size(), 100'000u) << name;
    expect_refused(pdf, {"unsupported_file", kUnreadable}, name);
  }
  // Just under the limit still loads.
  EXPECT_TRUE(prepare_staged_file(object_stream_pdf(kMaxStagedBytes - 200, 0), "a.pdf").ok());
}

TEST(WorksheetPdf, TheKindIsDecidedByTheFirstFiveBytesOnly) {
  const std::string unsupported = "unsupported_file";
  auto four = prepare_staged_file("%PDF", "a.pdf");
  ASSERT_FALSE(four.ok());
  EXPECT_EQ(four.error().code, unsupported);
  EXPECT_NE(four.error().message.find("HEIC/HEIF"), std::string::npos);
  auto spaced = prepare_staged_file(std::string(" ").append(plain_pdf(1)), "a.pdf");
  ASSERT_FALSE(spaced.ok());
  EXPECT_NE(spaced.error().message.find("HEIC/HEIF"), std::string::npos);
  // A corrupt PDF above 12 MiB is refused for its size.
  expect_refused("%PDF-" + std::string(kMaxStagedBytes, 'z'), {"invalid_file", kLimits}, "corrupt and large");
}

}  // namespace
}  // namespace quillora::testing
