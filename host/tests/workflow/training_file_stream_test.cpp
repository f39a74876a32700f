// A sample's file whose reply declares no length: the 12 MiB bound holds while the body streams
// in, so a reply that goes on and on is refused at the bound instead of being buffered whole.
// The service double always declares a length, so a loopback peer writes these replies as bytes.
#include <gtest/gtest.h>

#include "images/data_url.hpp"
#include "support/memory_store.hpp"
#include "support/raw_reply_server.hpp"
#include "workflow/training_samples.hpp"
#include "workflow_fixture.hpp"

namespace quillora::testing {
namespace {

const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\n";

std::string until_close(const std::string& body) { return kHead + "\r\n" + body; }

CmdResult<std::string> file_from(const RawReplyServer& peer) {
  auto api = ApiClient::create(peer.base_url(), std::make_shared<MemoryStore>(), workflow_settings());
  EXPECT_TRUE(api.ok());
  if (!api) return std::move(api).error();
  (*api)->begin_session("access-1");
  return training_file(**api, *Uuid::parse("0b7c1a52-3d3e-4f0e-9a7b-2c1d0e9f8a11"));
}

TEST(WorkflowTrainingFileStream, TheBoundHoldsForABodyOfNoDeclaredLength) {
  const std::string largest(kMaxTrainingFileBytes, 'Z');
  const std::string too_large = error_json("invalid_file", "Referência muito grande.");
  {
    RawReplyServer peer(until_close(largest), false);
    const auto answer = file_from(peer);
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    EXPECT_EQ(*answer, R"({"base64":")" + images::base64_encode(largest) + R"(","mime_type":"image/jpeg"})");
  }
  {
    RawReplyServer peer(until_close(largest + "Z"), false);
    const auto answer = file_from(peer);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().to_json().dump(), too_large);
  }
  // Read whole, this reply would end in the read time-out and answer "network_error".
  {
    RawReplyServer peer(endless_chunked(kHead, 3 * kMaxTrainingFileBytes, 'Z'), true);
    const auto answer = file_from(peer);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().to_json().dump(), too_large);
  }
}

}  // namespace
}  // namespace quillora::testing
