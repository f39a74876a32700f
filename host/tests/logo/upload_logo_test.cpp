// The logo upload against the service double.
#include <gtest/gtest.h>

#include "logo/upload_logo.hpp"
#include "support/service_fixture.hpp"

namespace quillora::testing {
namespace {

// The tests set replies on server_, pass api_ to upload_logo and then judge the upload by its
// result and by the requests the double recorded.
class UploadLogo : public ServiceTest {};

TEST_F(UploadLogo, SendsOnePartNamedLogo) {
  server_->on("POST", "/me/clinic/logo",
              [](const fake::Request&) { return fake::Reply::json(200, R"({"id":"c1","logo":true})"); });
  auto reply = upload_logo(*api_, {"PNGBYTES", "logo.png", "image/png"}, "tok-1");
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->status, 200);
  const auto requests = server_->requests();
  // Checked with ASSERT because the lines below index into the request and its parts.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(*requests[0].header("authorization"), "Bearer tok-1");
  ASSERT_EQ(requests[0].parts.size(), 1u);
  const auto& part = requests[0].parts[0];
  EXPECT_EQ(part.name, "logo");
  EXPECT_EQ(part.file_name, "logo.png");
  EXPECT_EQ(part.content_type, "image/png");
  EXPECT_EQ(part.content, "PNGBYTES");
}

// A name that tried to end its header cannot add one.
TEST_F(UploadLogo, FileNamesCannotAddPartHeaders) {
  server_->on("POST", "/me/clinic/logo", [](const fake::Request&) { return fake::Reply::json(200, "{}"); });
  // The quote, CR and LF are percent-encoded as %22, %0D and %0A, so the whole name stays inside
  // its quoted parameter. The colon and slash pass unchanged, being harmless without a line break.
  auto reply = upload_logo(*api_, {"x", "a\"\r\nContent-Type: text/html\r\n\r\n.png", "image/png"}, "t");
  ASSERT_TRUE(reply.ok());
  const auto parts = server_->requests().at(0).parts;
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].file_name, "a%22%0D%0AContent-Type: text/html%0D%0A%0D%0A.png");
  EXPECT_EQ(parts[0].content_type, "image/png");
  EXPECT_EQ(parts[0].content, "x");
}

TEST_F(UploadLogo, EveryStatusComesBackAsAReply) {
  server_->on("POST", "/me/clinic/logo", [](const fake::Request&) {
    return fake::Reply::json(401, R"({"error":"unauthorized","message":"expirado"})");
  });
  auto reply = upload_logo(*api_, {"x", "logo.jpg", "image/jpeg"}, "old");
  // ok() means that a reply arrived, not that the service agreed; the caller has to look at status
  // to notice a 401.
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->status, 401);
}

TEST_F(UploadLogo, RefusalsBeforeAndWithoutAReply) {
  // The media type is checked before anything is sent, which the empty request list confirms.
  auto bad_type = upload_logo(*api_, {"x", "logo.png", "not a type"}, "t");
  ASSERT_FALSE(bad_type.ok());
  EXPECT_EQ(bad_type.error().code, "invalid_file");
  EXPECT_EQ(bad_type.error().message, "A logomarca preparada é inválida.");
  EXPECT_TRUE(server_->requests().empty());

  // With the double stopped no reply can come, so this failure is the transport's and yields an
  // error instead of a status.
  server_->stop();
  auto unreachable = upload_logo(*api_, {"x", "logo.png", "image/png"}, "t");
  ASSERT_FALSE(unreachable.ok());
  EXPECT_EQ(unreachable.error().code, "network_error");
  EXPECT_EQ(unreachable.error().message,
            "Não foi possível conectar ao Quillora. Verifique sua rede e tente novamente.");
}

}  // namespace
}  // namespace quillora::testing
