/*
 * Builds small PDFs in memory, either byte by byte or by passing a hand-written one through qpdf.
 * The hand-written layouts record where an object starts as they append it, because their
 * cross-reference data names byte offsets. Nothing may be inserted ahead of an object once its
 * offset is taken. plain_pdf is the base of the padded, the library-written and the encrypted
 * variants, while object_stream_pdf lays out its own file.
 */
#include "files/pdf_fixtures.hpp"

#include <zlib.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace quillora::testing {
namespace {

std::string deflate(const std::string& data) {
  // size goes in as the room available and comes back as the bytes written. compressBound gives
  // the worst case, so the buffer is cut to the real length afterwards.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), 9) != Z_OK) {
    throw std::runtime_error("deflate failed");
  }
  out.resize(size);
  return out;
}

// Pads to ten digits, 190 becoming 0000000190, so that each line of the classic table has its
// fixed 20 bytes.
std::string offset10(std::size_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%010zu", v);
  return buf;
}

std::string rewrite(const std::string& pdf, bool object_streams, const char* user_password) {
  QPDF in;
  // qpdf reads from this memory without taking a copy, so pdf has to outlive the write below.
  in.processMemoryFile("fixture", pdf.data(), pdf.size());
  QPDFWriter w(in);
  w.setOutputMemory();
  if (object_streams) w.setObjectStreamMode(qpdf_o_generate);
  // A null password leaves the file unencrypted; an empty one still encrypts it.
  if (user_password) {
    w.setR6EncryptionParameters(user_password, "owner-secret", true, true, true, true, true, true,
                                qpdf_r3p_full, true);
  }
  w.write();
  auto buffer = w.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

}  // namespace

std::string plain_pdf(unsigned pages, std::size_t comment_bytes) {
  std::string pdf = "%PDF-1.4\n";
  // Appended piece by piece: GCC 12 takes `"%" + std::string(n, 'x')` for an overlapping copy
  // at -O3 (-Wrestrict).
  if (comment_bytes > 0) pdf.append("%").append(comment_bytes, 'x').append("\n");
  std::vector<std::size_t> offsets;
  const auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Objects 1 and 2 are the catalog and the page tree, so pages start at 3: two pages give "3 0 R
  // 4 0 R ".
  for (unsigned i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (unsigned i = 0; i < pages; ++i) object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
  const std::size_t xref = pdf.size();
  // Entry 0 is the head of the free list, which is why the count is one more than the objects
  // written.
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) pdf += offset10(off) + " 00000 n \n";
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::string plain_pdf_of_size(unsigned pages, std::size_t size) {
  std::size_t comment = 1;
  for (int i = 0; i < 8; ++i) {
    const std::string pdf = plain_pdf(pages, comment);
    if (pdf.size() == size) return pdf;
    // When the file came out too long the unsigned difference wraps, and adding it shortens the
    // comment. For one page at 12 MiB the startxref number grows from 3 digits to 8, so the second
    // try is 5 bytes over and the third fits.
    comment += size - pdf.size();  // the xref offsets' widths barely move
  }
  throw std::runtime_error("could not hit the size");
}

std::string object_stream_pdf(std::size_t objstm_padding, std::size_t xref_padding) {
  std::string pdf = "%PDF-1.5\n";
  const std::size_t catalog = pdf.size();
  pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  // Objects 2 (the page tree) and 4 (the page) in object stream 3.
  const std::string pages = "<< /Type /Pages /Kids [4 0 R] /Count 1 >>";
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>";
  // Pairs of object number and offset, counted from /First. The page tree is 41 bytes and a blank
  // follows it, so this reads "2 0 4 42 " and /First is 9.
  std::string header = "2 0 4 " + std::to_string(pages.size() + 1) + " ";
  std::string data = header + pages + " " + page + std::string(objstm_padding, ' ');
  const std::string packed = deflate(data);
  const std::size_t objstm = pdf.size();
  pdf += "3 0 obj\n<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) +
         " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed +
         "\nendstream\nendobj\n";
  const std::size_t xref = pdf.size();
  // W [1 4 2]: type, field 2, field 3.
  std::string entries;
  const auto entry = [&](unsigned type, std::size_t f2, unsigned f3) {
    // Seven bytes an entry, big-endian as the format demands, written in order of object number
    // from 0 to 5.
    entries.push_back(char(type));
    for (int s = 24; s >= 0; s -= 8) entries.push_back(char((f2 >> s) & 0xFF));
    entries.push_back(char(f3 >> 8));
    entries.push_back(char(f3 & 0xFF));
  };
  entry(0, 0, 0xFFFF);
  entry(1, catalog, 0);
  entry(2, 3, 0);
  entry(1, objstm, 0);
  // For type 2 the fields are the containing stream and the index in it: object 4 is the second
  // one in stream 3.
  entry(2, 3, 1);
  // The cross-reference stream is itself object 5 and lists its own offset.
  entry(1, xref, 0);
  const std::string xref_data = deflate(entries + std::string(xref_padding, '\0'));
  pdf += "5 0 obj\n<< /Type /XRef /Size 6 /W [1 4 2] /Root 1 0 R /Filter /FlateDecode /Length " +
         std::to_string(xref_data.size()) + " >>\nstream\n" + xref_data + "\nendstream\nendobj\n";
  pdf += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::string library_written_pdf(unsigned pages) { return rewrite(plain_pdf(pages), true, nullptr); }

std::string encrypted_pdf(const char* user_password) { return rewrite(plain_pdf(1), false, user_password); }

}  // namespace quillora::testing
