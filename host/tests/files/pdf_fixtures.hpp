#pragma once
// Small PDFs written by the tests: plain ones by hand, others through the PDF library's writer.
#include <cstddef>
#include <string>

namespace quillora::testing {

// A classic-xref PDF with `pages` pages; `comment_bytes` of comment after the header pad it.
std::string plain_pdf(unsigned pages, std::size_t comment_bytes = 0);
// The same, padded to exactly `size` bytes.
std::string plain_pdf_of_size(unsigned pages, std::size_t size);

// Page tree and page inside a Flate object stream, found through a cross-reference stream.
// `objstm_padding` trailing blanks in the object stream, `xref_padding` trailing zero bytes
// in the cross-reference stream (compressed too) make them inflate as much as wanted.
std::string object_stream_pdf(std::size_t objstm_padding = 0, std::size_t xref_padding = 0);

// Rewritten by the library with object streams and a predicted cross-reference stream.
std::string library_written_pdf(unsigned pages);
// AES-256 encrypted; an empty user password opens it.
std::string encrypted_pdf(const char* user_password);

}  // namespace quillora::testing
