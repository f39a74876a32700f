/*
 * Builds a PDF as plain bytes, without a PDF library. The page functions turn a ReportPage into
 * drawing commands, text_line and literal encode each piece of text, and write_report_pdf wraps
 * the results in numbered objects with a cross-reference table. Object numbers are worked out from
 * positions in a vector, so the order in which objects are added is part of the format.
 */
#include "report_pdf.hpp"

#include <algorithm>
#include <cstdio>

namespace quillora::fake::demo {
namespace {

// UTF-8 to Latin-1 (WinAnsi agrees with it for the letters of Portuguese).
std::string latin1(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      i += 1;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      // Joins five bits of the first byte with six of the second: "ú" is C3 BA, so 3 << 6 | 3A
      // gives FA.
      const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      // Codes 80 to 9F are replaced as well, because WinAnsi assigns other characters to them.
      out += code >= 0xA0 && code <= 0xFF ? static_cast<char>(code) : '?';
      i += 2;
    } else {
      out += '?';
      // Skips the whole sequence by its lead byte, so a symbol such as "≥" leaves one "?" and not
      // three. A stray byte advances by one, which keeps the loop moving.
      i += (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    }
  }
  return out;
}

// A PDF literal string: parentheses and backslashes escaped, controls dropped.
std::string literal(const std::string& text) {
  std::string out = "(";
  // Conversion comes first, so that escaping works on single output bytes.
  for (char c : latin1(text)) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    // Without the cast, accented letters would be negative where char is signed and would be
    // dropped as controls.
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + ")";
}

// Coordinates are in points from the bottom left corner. Each line has its own BT and ET, which
// resets the text position, so Td acts as an absolute position.
std::string text_line(const std::string& font, int size, int x, int y, const std::string& text) {
  return "BT /" + font + " " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(y) +
         " Td " + literal(text) + " Tj ET\n";
}

std::string first_page(const ReportPage& page, int page_count) {
  std::string content;
  content += text_line("F2", 18, 56, 780, "Laudo de ultrassonografia");
  content += text_line("F2", 14, 56, 752, page.title);
  content += text_line("F1", 12, 56, 724, "Paciente: " + page.patient_name);
  content += "56 710 m 539 710 l S\n";
  // Lines go down from 686 in steps of 18 and stop above the page number at 36, which leaves room
  // for 35 lines.
  int y = 686;
  for (const auto& line : page.lines) {
    if (y < 60) break;
    content += text_line("F1", 11, 56, y, line);
    y -= 18;
  }
  if (page_count > 1) content += text_line("F1", 9, 56, 36, "Página 1 de " + std::to_string(page_count));
  return content;
}

// A further page of a long copy: the report's lines again, as many as the page holds.
std::string further_page(const ReportPage& page, int number, int page_count) {
  std::string content;
  content += text_line("F2", 14, 56, 780, page.title + " (continuação)");
  content += text_line("F1", 12, 56, 752, "Paciente: " + page.patient_name);
  content += "56 738 m 539 738 l S\n";
  // Holds up to 37 lines. The modulo starts the lines over when they run out, and the empty test
  // prevents a division by zero.
  for (int y = 714, line = 0; y >= 60 && !page.lines.empty(); y -= 18, ++line)
    content += text_line("F1", 11, 56, y, page.lines[static_cast<std::size_t>(line) % page.lines.size()]);
  content +=
      text_line("F1", 9, 56, 36, "Página " + std::to_string(number) + " de " + std::to_string(page_count));
  return content;
}

// The length counts the bytes between "stream" and "endstream", so it must be taken from the
// encoded content, which ends in its own line break.
std::string stream_object(const std::string& content) {
  return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream";
}

std::string page_object(int content_id) {
  return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(content_id) +
         " 0 R /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>";
}

}  // namespace

std::string write_report_pdf(const ReportPage& page, int page_count) {
  page_count = std::max(page_count, 1);
  // Objects 1 to 6 are the one-page report's; a further page k (from 2) is objects 2k + 3 (the
  // page) and 2k + 4 (its content).
  std::string kids = "3 0 R";
  // Three pages give "3 0 R 7 0 R 9 0 R".
  for (int k = 2; k <= page_count; ++k) kids.append(" ").append(std::to_string(2 * k + 3)).append(" 0 R");
  // The object at index i gets number i + 1. The fixed references, such as 2 0 R for the parent
  // and 5 0 R and 6 0 R for the fonts, depend on this order.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_count) + " >>",
      page_object(4),
      stream_object(first_page(page, page_count)),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
  };
  for (int k = 2; k <= page_count; ++k) {
    objects.push_back(page_object(2 * k + 4));
    objects.push_back(stream_object(further_page(page, k, page_count)));
  }
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The offset is where "N 0 obj" begins, so it is recorded before the object is appended.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[24];
    // A cross-reference entry must be exactly 20 bytes, including the space before the line break;
    // readers find entries by multiplying.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace quillora::fake::demo
