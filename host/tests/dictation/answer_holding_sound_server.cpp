#include "dictation/answer_holding_sound_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "support/loopback_listener.hpp"

namespace quillora::dictation_tests {
namespace {

// The native protocol: every packet is a descriptor of five big-endian 32-bit words (the
// payload's length, the channel, two words of offset, flags) and its payload. A control
// packet's channel is all ones; its payload is a tagged structure that starts with the
// command and the tag ('L' and a big-endian 32-bit word each), a reply carrying its
// request's tag.
constexpr std::size_t kDescriptorBytes = 20;
constexpr std::uint32_t kControlChannel = 0xffffffffu;
constexpr std::uint32_t kCommandReply = 2;
constexpr std::uint32_t kCommandCorkRecordStream = 58;

std::uint32_t word_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// The command and tag of the control packet at the front of `bytes` (a whole packet).
std::optional<std::pair<std::uint32_t, std::uint32_t>> command_of(const std::vector<std::uint8_t>& bytes,
                                                                  std::size_t length) {
  if (word_at(bytes, 4) != kControlChannel || length < 10) return std::nullopt;
  const std::size_t at = kDescriptorBytes;
  if (bytes[at] != 'L' || bytes[at + 5] != 'L') return std::nullopt;
  return std::pair(word_at(bytes, at + 1), word_at(bytes, at + 6));
}

bool send_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const auto put = ::send(fd, data, size, MSG_NOSIGNAL);
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// Bytes of one direction, passed on a whole packet at a time.
struct Direction {
  int from;
  int to;
  std::vector<std::uint8_t> pending;
};

}  // namespace

AnswerHoldingSoundServer::AnswerHoldingSoundServer(std::string unix_address)
    : path_(unix_address.substr(unix_address.find(':') + 1)) {
  const auto listener = testing::listen_on_loopback(1);
  listener_ = listener.fd;
  port_ = listener.port;
  EXPECT_EQ(::pipe(wake_), 0);
  thread_ = std::thread([this] { serve(); });
}

AnswerHoldingSoundServer::~AnswerHoldingSoundServer() {
  ending_ = true;
  drop();
  thread_.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void AnswerHoldingSoundServer::drop() {
  const char one = 1;
  [[maybe_unused]] const auto written = ::write(wake_[1], &one, 1);
}

void AnswerHoldingSoundServer::serve() {
  pollfd waiting[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  if (::poll(waiting, 2, -1) <= 0 || (waiting[1].revents & POLLIN)) return;
  const int client = ::accept(listener_, nullptr, nullptr);
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  if (client < 0 || server < 0 ||
      ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (client >= 0) ::close(client);
    if (server >= 0) ::close(server);
    return;
  }
  Direction up{client, server, {}};
  Direction down{server, client, {}};
  std::optional<std::uint32_t> start_tag;
  // Passes on every whole packet that `d` holds; false when its peer has gone.
  const auto pass = [&](Direction& d, bool from_client) {
    while (d.pending.size() >= kDescriptorBytes) {
      const std::size_t length = word_at(d.pending, 0);
      const std::size_t whole = kDescriptorBytes + length;
      if (d.pending.size() < whole) break;
      bool keep = true;
      if (const auto command = command_of(d.pending, length)) {
        if (from_client && command->first == kCommandCorkRecordStream) start_tag = command->second;
        if (!from_client && command->first == kCommandReply && start_tag == command->second) {
          keep = false;
          held_ = true;
        }
      }
      if (keep && !send_all(d.to, d.pending.data(), whole)) return false;
      d.pending.erase(d.pending.begin(), d.pending.begin() + static_cast<std::ptrdiff_t>(whole));
    }
    return true;
  };
  while (true) {
    pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0 || (fds[2].revents & POLLIN)) break;
    bool open = true;
    for (int i = 0; i < 2 && open; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Direction& d = i == 0 ? up : down;
      std::uint8_t buffer[65536];
      const auto got = ::recv(d.from, buffer, sizeof buffer, 0);
      if (got <= 0) {
        open = false;
        break;
      }
      d.pending.insert(d.pending.end(), buffer, buffer + got);
      open = pass(d, i == 0);
    }
    if (!open) break;
  }
  ::close(client);
  ::close(server);
}

}  // namespace quillora::dictation_tests
