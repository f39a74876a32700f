// The checks every command call passes before anything of it is read, and the page
// interface script that makes the calls.
#include <gtest/gtest.h>

#include "shell/bridge/ipc_gate.hpp"
#include "shell/bridge/page_script.hpp"

namespace quillora::shell {
namespace {

const std::string kToken = new_bridge_token();

IpcRequestView good_request() {
  return {"POST",
          "/runtime_info",
          std::string_view("quillora://localhost"),
          std::string_view(kToken),
          std::string_view("application/json"),
          true};
}

TEST(IpcGateTest, AdmitsOnlyPostsOfTheMainFrameFromThePagesOrigin) {
  const IpcGate gate({"quillora://localhost"}, kToken);
  const std::string other_token = new_bridge_token();
  const std::string short_token = kToken.substr(1);
  struct Case {
    std::string name;
    IpcRequestView request;
  };
  std::vector<Case> refused;
  auto with = [&](std::string name, auto change) {
    IpcRequestView r = good_request();
    change(r);
    refused.push_back({std::move(name), r});
  };
  with("GET", [](IpcRequestView& r) { r.method = "GET"; });
  with("OPTIONS", [](IpcRequestView& r) { r.method = "OPTIONS"; });
  with("another web view", [](IpcRequestView& r) { r.from_main_web_view = false; });
  with("no origin", [](IpcRequestView& r) { r.origin.reset(); });
  with("opaque origin", [](IpcRequestView& r) { r.origin = "null"; });
  with("origin with a slash", [](IpcRequestView& r) { r.origin = "quillora://localhost/"; });
  with("http form of the origin", [](IpcRequestView& r) { r.origin = "http://quillora.localhost"; });
  with("development server", [](IpcRequestView& r) { r.origin = "http://127.0.0.1:1420"; });
  with("remote page", [](IpcRequestView& r) { r.origin = "https://example.com"; });
  with("no token", [](IpcRequestView& r) { r.token.reset(); });
  with("another token", [&](IpcRequestView& r) { r.token = other_token; });
  with("a shorter token", [&](IpcRequestView& r) { r.token = short_token; });
  with("no command", [](IpcRequestView& r) { r.path = "/"; });
  with("empty path", [](IpcRequestView& r) { r.path = ""; });
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(gate.admit(c.request).has_value());
  }
  EXPECT_TRUE(gate.admit(good_request()).has_value());
}

TEST(IpcGateTest, TheCommandNameIsDecodedAndThePayloadKindRead) {
  const IpcGate gate({"quillora://localhost", "http://127.0.0.1:1420"}, kToken);
  struct Case {
    std::string path;
    std::optional<std::string> type;
    std::string command;
    bool json;
  };
  const std::vector<Case> cases = {
      {"/runtime_info", "application/json", "runtime_info", true},
      {"/plugin%3Awindow%7Cinner_size", "application/json", "plugin:window|inner_size", true},
      {"/get_me%20", "application/json;charset=UTF-8", "get_me ", true},
      {"/runtime_info", "application/octet-stream", "runtime_info", false},
      {"/runtime_info", std::nullopt, "runtime_info", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    IpcRequestView request = good_request();
    request.path = c.path;
    request.content_type = c.type ? std::optional<std::string_view>(*c.type) : std::nullopt;
    const auto call = gate.admit(request);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->command, c.command);
    EXPECT_EQ(call->json_payload, c.json);
    EXPECT_EQ(call->origin, "quillora://localhost");
  }
  IpcRequestView dev = good_request();
  dev.origin = "http://127.0.0.1:1420";
  EXPECT_EQ(gate.admit(dev)->origin, "http://127.0.0.1:1420");
}

TEST(IpcGateTest, TokensAreLongRandomAndComparedWhole) {
  const std::string a = new_bridge_token(), b = new_bridge_token();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_TRUE(same_secret(a, a));
  EXPECT_FALSE(same_secret(a, b));
  EXPECT_FALSE(same_secret(a, a.substr(0, 63)));
  EXPECT_FALSE(same_secret("", a));
}

// What the script does in the page is the window tests' subject; here: the run's token is in
// it, and it sends it in the header the gate reads.
TEST(PageScriptTest, CarriesThisRunsTokenInTheHeaderTheGateReads) {
  const std::string script = page_interface_script(kToken);
  EXPECT_EQ(script.find("@BRIDGE_TOKEN@"), std::string::npos);
  EXPECT_NE(script.find("const TOKEN = '" + kToken + "';"), std::string::npos);
  EXPECT_NE(script.find("'" + std::string(kBridgeTokenHeader) + "': TOKEN"), std::string::npos);
}

}  // namespace
}  // namespace quillora::shell
