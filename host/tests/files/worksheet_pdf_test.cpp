// Worksheet PDFs: the kind, pages, encryption, size, repairable damage, and streams that would
// inflate past the limit.
#include <gtest/gtest.h>

#include "files/pdf_fixtures.hpp"
#include "files/prepare_staged_file.hpp"
#include "files/refusal_fixtures.hpp"
#include "files/worksheet_pdf.hpp"
#include "images/image_fixtures.hpp"

namespace quillora::testing {
namespace {

const char* const kUnreadable = "O PDF selecionado é inválido ou protegido por senha.";
const char* const kProtected = "PDF protegido por senha não é compatível.";
const char* const kPages = "Cada PDF deve ter entre 1 e 10 páginas.";
const char* const kLimits = "Selecione até 5 imagens ou PDFs, somando no máximo 12 MB.";
const char* const kRestricted =
    "Este PDF abre sem senha, mas é criptografado pelo autor e não pode ser enviado assim. Use uma "
    "cópia do arquivo sem criptografia.";
const char* const kPagesDamaged = "O PDF selecionado está danificado: não foi possível ler suas páginas.";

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

// Damage every viewer repairs, as exporters write it.
std::string with_line_after_header(const std::string& pdf, const std::string& line) {
  const auto eol = pdf.find('\n') + 1;
  return pdf.substr(0, eol) + line + pdf.substr(eol);
}
std::string with_startxref_moved(const std::string& pdf, long by) {
  const auto at = pdf.rfind("startxref\n") + 10;
  const auto end = pdf.find('\n', at);
  return pdf.substr(0, at) + std::to_string(std::stol(pdf.substr(at, end - at)) + by) + pdf.substr(end);
}
std::string with_catalog_offset_wrong(const std::string& pdf) {
  std::string damaged = pdf;
  const auto at = damaged.find("0000000009 00000 n");
  damaged.replace(at, 10, "0000000002");  // points into the header
  return damaged;
}

TEST(WorksheetPdf, AcceptedDocumentsKeepTheirBytesAndName) {
  const struct {
    const char* name;
    std::string pdf;
    std::uint64_t pages;
  } cases[] = {
      {"one page", plain_pdf(1), 1},
      {"ten pages", plain_pdf(10), 10},
      {"object streams with a predicted xref stream", library_written_pdf(3), 3},
      {"hand-made object stream", object_stream_pdf(), 1},
      {"exactly 12 MiB", plain_pdf_of_size(1, kMaxStagedBytes), 1},
      // Repaired by the reader as every viewer does; the staged bytes stay the damaged ones.
      {"a comment line after the header", with_line_after_header(plain_pdf(3), "%exported by a scanner\n"),
       3},
      {"startxref a few bytes past the table", with_startxref_moved(plain_pdf(2), 4), 2},
      {"startxref a few bytes short of the table", with_startxref_moved(plain_pdf(2), -3), 2},
      {"the catalog's offset pointing into the header", with_catalog_offset_wrong(plain_pdf(2)), 2},
      // Readers look for the header in the first 1,024 bytes.
      {"a CR LF before the header", "\r\n" + plain_pdf(2), 2},
      {"1,019 bytes before the header", std::string(1019, '#') + plain_pdf(1), 1},
      // Padding after the end marker, as some tools append, within the last 1,024 bytes.
      {"1,000 zero bytes after the end marker", plain_pdf(2) + std::string(1000, '\0'), 2},
  };
  for (const auto& c : cases) {
    auto prepared = prepare_staged_file(c.pdf, "Laudo Final.PDF");
    ASSERT_TRUE(prepared.ok()) << c.name << ": " << prepared.error().message;
    EXPECT_EQ(prepared->bytes, c.pdf) << c.name;
    EXPECT_EQ(prepared->page_count, c.pages) << c.name;
    EXPECT_EQ(prepared->file_name, "Laudo Final.PDF");
    EXPECT_EQ(prepared->mime, "application/pdf");
    EXPECT_EQ(prepared->kind, "pdf");
    EXPECT_FALSE(prepared->width || prepared->height || prepared->preview_data_url);
  }
}

TEST(WorksheetPdf, Refusals) {
  const std::string two = plain_pdf(2);
  std::string garbled = two;
  for (std::size_t i = 9; i < garbled.size(); ++i) garbled[i] = static_cast<char>((i * 37) & 0x7F);
  const std::pair<const char*, std::pair<std::string, Expect>> cases[] = {
      {"eleven pages", {plain_pdf(11), {"invalid_file", kPages}}},
      {"eleven pages, repaired", {with_line_after_header(plain_pdf(11), "%\n"), {"invalid_file", kPages}}},
      {"empty page tree", {plain_pdf(0), {"invalid_file", kPages}}},
      {"one byte above 12 MiB", {plain_pdf_of_size(1, kMaxStagedBytes + 1), {"invalid_file", kLimits}}},
      {"encrypted, openable", {encrypted_pdf(""), {"unsupported_file", kRestricted}}},
      {"encrypted, openable, repaired",
       {with_line_after_header(encrypted_pdf(""), "%\n"), {"unsupported_file", kRestricted}}},
      {"encrypted with a password", {encrypted_pdf("segredo"), {"unsupported_file", kProtected}}},
      {"encrypted with a password, repaired",
       {with_line_after_header(encrypted_pdf("segredo"), "%\n"), {"unsupported_file", kProtected}}},
      // Cut short: pages are lost, whatever the reader's recovery makes of what is left, and
      // even when only the end marker went, every object being there.
      {"cut in half", {two.substr(0, two.size() / 2), {"unsupported_file", kUnreadable}}},
      {"the end marker cut off", {two.substr(0, two.rfind("%%EOF")), {"unsupported_file", kUnreadable}}},
      {"the end marker further than 1,024 bytes from the end",
       {two + std::string(1020, '\0'), {"unsupported_file", kUnreadable}}},
      // Beyond repair.
      {"garbled after the header", {garbled, {"unsupported_file", kUnreadable}}},
      {"header only", {std::string("%PDF-1.7\n"), {"unsupported_file", kUnreadable}}},
      {"bare header", {std::string("%PDF-"), {"unsupported_file", kUnreadable}}},
  };
  for (const auto& [name, c] : cases) expect_refused(c.first, c.second, name);
}

// Files qpdf wrote (refusals/make_fixtures.sh). Encrypted with an owner password only, every
// viewer opens them without asking; they are still encrypted, so they are refused, and the
// message says what is true of them. One that needs its user password says that.
TEST(WorksheetPdf, RefusalsOfFilesMadeByQpdfSayWhatIsWrong) {
  const std::pair<const char*, Expect> cases[] = {
      {"one-page.pdf", {"", ""}},
      {"owner-rc4-40.pdf", {"unsupported_file", kRestricted}},
      {"owner-rc4-128.pdf", {"unsupported_file", kRestricted}},
      {"owner-aes-128.pdf", {"unsupported_file", kRestricted}},
      {"owner-aes-256.pdf", {"unsupported_file", kRestricted}},
      {"user-aes-256.pdf", {"unsupported_file", kProtected}},
      // The catalogue's /Pages names an object that is not there: damaged, not a count.
      {"unreachable-pages.pdf", {"unsupported_file", kPagesDamaged}},
  };
  for (const auto& [name, e] : cases) {
    const std::string pdf = refusal_fixture(name);
    if (e.code.empty()) {
      auto prepared = prepare_staged_file(pdf, name);
      ASSERT_TRUE(prepared.ok()) << name << ": " << prepared.error().message;
      EXPECT_EQ(prepared->page_count, 1u) << name;
    } else {
      expect_refused(pdf, e, name);
    }
  }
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

TEST(WorksheetPdf, TheKindIsDecidedByTheLeadingBytes) {
  const auto expect_image_way = [](const std::string& bytes, const char* name) {
    auto prepared = prepare_staged_file(bytes, "a.pdf");
    ASSERT_FALSE(prepared.ok()) << name;
    EXPECT_EQ(prepared.error().code, "unsupported_file") << name;
    EXPECT_NE(prepared.error().message.find("HEIC/HEIF"), std::string::npos) << name;
  };
  expect_image_way("%PDF", "four bytes");
  // The header must lie whole within the first 1,024 bytes.
  expect_image_way(std::string(1020, '#') + plain_pdf(1), "header from byte 1,020 on");
  // A picture stays a picture whatever text it carries.
  std::string png = encode_test_png(solid_image(4, 4, PixelLayout::rgb8, {1, 2, 3}));
  png.insert(33, std::string("\0\0\0\x0d"
                             "tEXt"
                             "note\0%PDF-1.4"
                             "\x63\x3a\x89\x1f",
                             25));
  ASSERT_NE(png.find("%PDF-"), std::string::npos);
  auto picture = prepare_staged_file(png, "scan.png");
  ASSERT_TRUE(picture.ok()) << picture.error().message;
  EXPECT_EQ(picture->kind, "image");
  // A corrupt PDF above 12 MiB is refused for its size.
  expect_refused("%PDF-" + std::string(kMaxStagedBytes, 'z'), {"invalid_file", kLimits}, "corrupt and large");
  expect_refused("\r\n%PDF-" + std::string(kMaxStagedBytes, 'z'), {"invalid_file", kLimits},
                 "led, corrupt, large");
}

}  // namespace
}  // namespace quillora::testing
