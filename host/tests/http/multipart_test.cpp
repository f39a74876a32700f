/*
 * Tests the text that goes into HTTP headers and multipart bodies: which media types and header
 * values are accepted, and the exact bytes build_form produces. Line breaks matter throughout,
 * since one let through could start a header of its own.
 */
#include <gtest/gtest.h>

#include "http/http_client.hpp"
#include "http/multipart.hpp"

namespace quillora::http {
namespace {

TEST(MediaType, ValidAndInvalid) {
  for (const char* ok : {"image/jpeg", "application/pdf", "text/plain; charset=utf-8",
                         "multipart/form-data; boundary=\"a b\""}) {
    EXPECT_TRUE(is_valid_media_type(ok)) << ok;
  }
  for (const char* bad : {"", "image", "image/", "/jpeg", "image/jpeg\r\nX-Evil: 1", "image/jp eg",
                          "image/jpeg;", "image/jpeg; charset", "text/plain; a=\"open"}) {
    EXPECT_FALSE(is_valid_media_type(bad)) << bad;
  }
}

TEST(Multipart, PartsInOrderAndNamesCannotAddHeaders) {
  // The explicit length of 4 keeps the zero byte, where a plain literal would end. The second part
  // has neither file name nor type, so its headers must leave both out.
  const Form form = build_form({{"image", std::string("\xFF\xD8\0\x01", 4), "a\"b\r\nX: y.jpg", "image/jpeg"},
                                {"context", "{}", std::nullopt, std::nullopt}});
  // The boundary differs per form, so it is read back from the content type to build the expected
  // body.
  const std::string boundary = form.content_type.substr(form.content_type.find('=') + 1);
  EXPECT_EQ(form.content_type.rfind("multipart/form-data; boundary=", 0), 0u);
  const std::string expected =
      "--" + boundary + "\r\n" +
      "Content-Disposition: form-data; name=\"image\"; filename=\"a%22b%0D%0AX: y.jpg\"\r\n" +
      "Content-Type: image/jpeg\r\n\r\n" + std::string("\xFF\xD8\0\x01", 4) + "\r\n" + "--" + boundary +
      "\r\n" + "Content-Disposition: form-data; name=\"context\"\r\n\r\n{}\r\n" + "--" + boundary + "--\r\n";
  EXPECT_EQ(form.body, expected);
  EXPECT_NE(build_form({}).content_type, form.content_type) << "a fresh boundary per form";
}

TEST(HeaderValues, LineBreaksAndControlsRefused) {
  EXPECT_TRUE(is_valid_header_value("Bearer abc.def\tghi"));
  EXPECT_FALSE(is_valid_header_value("Bearer abc\r\nX-Evil: 1"));
  EXPECT_FALSE(is_valid_header_value("Bearer abc\n"));
  EXPECT_FALSE(is_valid_header_value(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace quillora::http
