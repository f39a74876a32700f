// The dictation socket on its own: what goes on the wire (one message, one frame; a close
// that does not wait for the peer's answer), the opening's limit over the name lookup, and a
// name whose first address is dead.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <vector>

#include "dictation/dictation_session.hpp"
#include "dictation/raw_ws_peer.hpp"
#include "dictation/slow_name_lookup.hpp"
#include "dictation/ws_connection.hpp"
#include "fake_service/server.hpp"

namespace quillora::dictation_tests {
namespace {

using namespace std::chrono_literals;

// Starts a send and waits for its outcome; none if it has not completed within `limit`.
std::optional<bool> sent(WsConnection& socket, Wakeup& wakeup, WsConnection::Frame frame, std::string payload,
                         std::chrono::milliseconds limit = 20s) {
  socket.start_send(frame, std::move(payload));
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (const auto outcome = socket.send_outcome()) return outcome;
    wakeup.wait_for(100ms);
  }
  return socket.send_outcome();
}

// Opens the socket at a plain "http" endpoint; none when it cannot be opened.
std::unique_ptr<WsConnection> open_socket(const std::string& endpoint,
                                          const std::shared_ptr<Wakeup>& wakeup) {
  const auto address = dictation_address(endpoint);
  if (!address) return nullptr;
  WsOpenSettings settings;
  settings.limit = 5s;
  auto opened = WsConnection::open(*address, "Bearer t", settings, wakeup);
  return opened.ok() ? std::move(opened).value() : nullptr;
}

TEST(DictationSocket, EachMessageIsOneFrameAndTheCloseCompletesWithoutThePeersAnswer) {
  RawWsPeer peer;
  auto wakeup = std::make_shared<Wakeup>();
  const auto opened =
      open_socket("http://127.0.0.1:" + std::to_string(peer.port()) + "/me/dictation", wakeup);
  ASSERT_TRUE(opened);
  WsConnection& socket = *opened;

  // The largest builder context and the largest audio chunk: each one frame, FIN set.
  const std::string builder(128000, 'b');
  const std::string audio(4800, '\x05');
  EXPECT_EQ(sent(socket, *wakeup, WsConnection::Frame::text, builder), true);
  EXPECT_EQ(sent(socket, *wakeup, WsConnection::Frame::binary, audio), true);
  // The peer never answers the close: the close is done once written.
  EXPECT_EQ(sent(socket, *wakeup, WsConnection::Frame::close, {}), true);

  ASSERT_TRUE(peer.wait_for_frames(3, 20s));
  const auto frames = peer.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], (RawWsPeer::Frame{true, 0x1, true, builder}));
  EXPECT_EQ(frames[1], (RawWsPeer::Frame{true, 0x2, true, audio}));
  EXPECT_EQ(frames[2], (RawWsPeer::Frame{true, 0x8, true, ""})) << "a close without status code or reason";
}

TEST(DictationSocket, TheOpeningLimitCoversTheNameLookup) {
  HangingNameLookup lookup("dictation.hangs.quillora.test");
  const auto address = dictation_address("http://dictation.hangs.quillora.test:8787/me/dictation");
  ASSERT_TRUE(address);
  WsOpenSettings settings;
  settings.limit = 1s;
  auto opening = std::async(std::launch::async, [&] {
    return WsConnection::open(*address, "Bearer t", settings, std::make_shared<Wakeup>()).ok();
  });
  // The lookup hangs for a minute; the opening gives up at its limit all the same.
  const bool gave_up = opening.wait_for(20s) == std::future_status::ready;
  EXPECT_TRUE(lookup.waiting()) << "the name was looked up";
  lookup.release();
  EXPECT_TRUE(gave_up) << "the opening waited for the name lookup";
  EXPECT_FALSE(opening.get());
}

// An address that drops connection attempts without refusing them, as a broken IPv6 path or a
// dead node does: a listening socket on it whose accept queue is full (Linux then drops SYNs).
class DeadAddress {
 public:
  DeadAddress(const std::string& ip, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ready_ = listener_ >= 0 &&
             ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             ::listen(listener_, 0) == 0;
    // A backlog of 0 holds one connection; the second one's SYN is already dropped.
    for (int i = 0; ready_ && i < 2; ++i) {
      const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
      fillers_.push_back(filler);
    }
  }
  ~DeadAddress() {
    for (const int fd : fillers_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
  }
  DeadAddress(const DeadAddress&) = delete;
  DeadAddress& operator=(const DeadAddress&) = delete;
  bool ready() const { return ready_; }

 private:
  int listener_ = -1;
  bool ready_ = false;
  std::vector<int> fillers_;
};

// A name with two addresses: the socket reaches a live one behind a dead one well within its
// limit, and gives up at the limit when both are dead. The service listens on 127.0.0.1; the
// dead addresses are other loopback addresses at its port.
TEST(DictationSocket, AnAddressThatDropsConnectionAttemptsIsPassedBy) {
  struct Case {
    const char* name;
    std::vector<std::string> addresses;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"dead first, live second", {"127.0.0.2", "127.0.0.1"}, true},
      {"refusing first, live second", {"127.0.0.4", "127.0.0.1"}, true},
      {"live first, dead second", {"127.0.0.1", "127.0.0.2"}, true},
      {"all dead", {"127.0.0.2", "127.0.0.3"}, false},
  };
  fake::Server server;
  std::atomic<int> handshakes{0};
  server.on_websocket("/me/dictation", [&handshakes](const fake::Request&, fake::WsSession& ws) {
    ++handshakes;
    while (ws.read()) {
    }
  });
  DeadAddress dead_2("127.0.0.2", server.port());
  DeadAddress dead_3("127.0.0.3", server.port());
  ASSERT_TRUE(dead_2.ready() && dead_3.ready()) << "no listening socket on 127.0.0.2 or 127.0.0.3";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListedNameLookup lookup("nodes.quillora.test", c.addresses);
    const auto address =
        dictation_address("http://nodes.quillora.test:" + std::to_string(server.port()) + "/me/dictation");
    ASSERT_TRUE(address);
    WsOpenSettings settings;  // the one opening limit of 20 s
    if (!c.opens) settings.limit = 2s;
    const int before = handshakes.load();
    auto opened = WsConnection::open(*address, "Bearer t", settings, std::make_shared<Wakeup>());
    EXPECT_EQ(opened.ok(), c.opens);
    if (opened.ok()) {
      auto& socket = *opened.value();
      auto wakeup = std::make_shared<Wakeup>();
      for (int i = 0; i < 200 && handshakes.load() == before; ++i) wakeup->wait_for(10ms);
      EXPECT_EQ(handshakes.load(), before + 1) << "the handshake reached the live address";
      socket.abort();
    }
  }
}

// A service that sends faster than the loop takes: the connection holds about its bound and
// then stops reading, so the socket's buffers hold the service back; nothing is lost, and
// reading goes on as the loop takes messages.
TEST(DictationSocket, WhatIsHeldOfTheServicesMessagesIsBounded) {
  constexpr int kMessages = 64;
  constexpr std::size_t kMessageBytes = 1024 * 1024;
  fake::Server server;
  auto sent_all = std::make_shared<std::atomic<bool>>(false);
  server.on_websocket("/me/dictation", [sent_all](const fake::Request&, fake::WsSession& ws) {
    for (int i = 0; i < kMessages; ++i) {
      if (!ws.send_binary(std::string(kMessageBytes, static_cast<char>(i)))) return;
    }
    *sent_all = true;
    ws.read();
  });
  auto wakeup = std::make_shared<Wakeup>();
  const auto opened = open_socket(server.base_url() + "me/dictation", wakeup);
  ASSERT_TRUE(opened);
  WsConnection& socket = *opened;

  // Nothing is taken until the connection has stopped reading or the service has sent all.
  for (int i = 0; i < 2000 && !socket.reading_paused() && !sent_all->load(); ++i) wakeup->wait_for(10ms);
  EXPECT_TRUE(socket.reading_paused());
  EXPECT_LE(socket.held_bytes(), kInboxHoldBytes + kMessageBytes);
  EXPECT_FALSE(sent_all->load()) << "64 MiB went into the host's memory";

  for (int i = 0; i < kMessages; ++i) {
    std::optional<WsInbound> message;
    for (int wait = 0; wait < 2000 && !(message = socket.next_message()); ++wait) wakeup->wait_for(10ms);
    ASSERT_TRUE(message) << i;
    ASSERT_EQ(message->kind, WsInbound::Kind::binary);
    ASSERT_TRUE(message->data == std::string(kMessageBytes, static_cast<char>(i))) << i;
    EXPECT_LE(socket.held_bytes(), kInboxHoldBytes + kMessageBytes);
  }
  EXPECT_TRUE(sent_all->load());
}

}  // namespace
}  // namespace quillora::dictation_tests
