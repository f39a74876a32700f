#pragma once
// The checks on a command call before anything of it is read: a POST to ipc://localhost/<name>
// from the main window's web view, with the Origin of the application's pages and the
// bridge token that only the main frame's page interface holds.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::shell {

inline constexpr std::string_view kBridgeTokenHeader = "X-Quillora-Invoke";

struct IpcRequestView {
  std::string_view method;
  std::string_view path;  // as requested, percent-encoded: "/runtime_info"
  std::optional<std::string_view> origin;
  std::optional<std::string_view> token;
  std::optional<std::string_view> content_type;
  bool from_main_web_view = false;
};

struct IpcCall {
  std::string command;
  std::string origin;
  bool json_payload = true;  // false: raw bytes
};

class IpcGate {
 public:
  IpcGate(std::vector<std::string> page_origins, std::string token)
      : page_origins_(std::move(page_origins)), token_(std::move(token)) {}

  // Nothing when the call is refused (answered 403, nothing runs).
  std::optional<IpcCall> admit(const IpcRequestView& request) const;

  const std::string& token() const { return token_; }

 private:
  std::vector<std::string> page_origins_;
  std::string token_;
};

// 256 random bits from the system's source, as hex.
std::string new_bridge_token();

bool same_secret(std::string_view a, std::string_view b);

}  // namespace quillora::shell
