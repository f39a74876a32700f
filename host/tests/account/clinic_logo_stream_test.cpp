// A downloaded logo whose reply declares no length: the 2 MiB bound holds while the body
// streams in, so a reply that goes on and on is refused at the bound, not buffered whole.
#include <gtest/gtest.h>

#include "account/clinic_logo.hpp"
#include "images/data_url.hpp"
#include "logo/prepare_logo.hpp"
#include "support/memory_store.hpp"
#include "support/raw_reply_server.hpp"
#include "support/service_fixture.hpp"

namespace quillora::testing {
namespace {

const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n";

std::string until_close(const std::string& body) { return kHead + "\r\n" + body; }

CmdResult<std::string> download_from(const RawReplyServer& server) {
  auto api = ApiClient::create(server.base_url(), std::make_shared<MemoryStore>(), fast_settings());
  EXPECT_TRUE(api.ok());
  if (!api) return std::move(api).error();
  (*api)->begin_session("access-1");
  return account::clinic_logo_data_url(**api, *Uuid::parse("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
}

TEST(AccountClinicLogoStream, TheBoundHoldsForABodyOfNoDeclaredLength) {
  const std::string at_bound(kMaxClinicLogoBytes, 'L');
  {
    RawReplyServer server(until_close(at_bound), false);
    const auto url = download_from(server);
    ASSERT_TRUE(url.ok()) << url.error().message;
    EXPECT_EQ(*url, images::data_url("image/png", at_bound));
  }
  {
    RawReplyServer server(until_close(at_bound + "L"), false);
    EXPECT_EQ(download_from(server).error(), account::invalid_clinic_logo());
  }
  // Were it read whole, this reply would end in the read time-out, as a network failure.
  {
    RawReplyServer server(endless_chunked(kHead, 3 * kMaxClinicLogoBytes, 'L'), true);
    EXPECT_EQ(download_from(server).error(), account::invalid_clinic_logo());
  }
}

}  // namespace
}  // namespace quillora::testing
