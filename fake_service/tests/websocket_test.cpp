// WebSocket sessions, driven by a small hand-written RFC 6455 client (raw_ws_client.hpp).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "fake_service/server.hpp"
#include "raw_ws_client.hpp"

namespace quillora::fake {
namespace {

using namespace std::chrono_literals;

using testing::Frame;
using testing::kBinary;
using testing::kClose;
using testing::kText;
using testing::RawWsClient;

// Registers handlers with on_websocket, connects a raw socket client to them and checks the frames
// and the end of the TCP stream that come back. Handlers run beside the test's thread, so their
// progress reaches it through atomics, the server's request records or polling. Close frames carry
// their code as two bytes, high byte first: 1000 becomes 0x03 0xe8.
std::string close_payload(std::uint16_t code) {
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
}

// Tests the condition before each 10 ms sleep, so one that already holds costs no wait, and gives
// up after 500 tries, about five seconds.
bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(FakeServerWebSocket, EchoesTextAndBinaryUntilThePeerCloses) {
  Server server;
  std::atomic<bool> handler_done{false};
  server.on_websocket("/events", [&](const Request& upgrade, WsSession& ws) {
    ws.send_text("welcome " + upgrade.query);
    // read() gives an empty optional once the peer has closed, which ends the echo loop and lets
    // the flag be set.
    while (auto message = ws.read())
      message->binary ? ws.send_binary(message->data) : ws.send_text(message->data);
    handler_done = true;
  });

  RawWsClient client;
  const std::string head = client.open(server.port(), "/events?report=r1", "Authorization: Bearer tok\r\n");
  // rfind from position 0 can match only at the very start, so it yields 0 for the right status
  // line and npos otherwise.
  ASSERT_EQ(head.rfind("HTTP/1.1 101", 0), 0u) << head;
  EXPECT_NE(head.find("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos) << head;

  auto welcome = client.receive();
  ASSERT_TRUE(welcome);
  EXPECT_EQ(welcome->opcode, kText);
  EXPECT_EQ(welcome->payload, "welcome report=r1");

  std::string large(70000, '\0');  // needs the 64-bit length form
  // The pattern repeats every 251 bytes, so a lost or repeated block of 4096 bytes would shift it
  // by 80 and show up in the comparison.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i % 251);
  // The binary payload starts with a zero byte, so its length of 3 is given explicitly; without it
  // the string would end up empty.
  const std::vector<Frame> sent = {
      {kText, "laudo pronto ✓"}, {kBinary, std::string("\0\x01\x02", 3)}, {kBinary, large}};
  for (const auto& frame : sent) {
    client.send(frame.opcode, frame.payload);
    const auto echo = client.receive();
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->opcode, frame.opcode);
    // Compared inside EXPECT_TRUE so that a mismatch prints the size, not 70,000 bytes.
    EXPECT_TRUE(echo->payload == frame.payload) << "payload of " << frame.payload.size() << " bytes";
  }

  client.send(kClose, close_payload(1000));
  const auto close_reply = client.receive();
  ASSERT_TRUE(close_reply);
  EXPECT_EQ(close_reply->opcode, kClose);
  EXPECT_TRUE(client.server_closed());
  client.disconnect();
  // The handler may still be returning from read() when the client sees the connection end, so its
  // flag is polled.
  EXPECT_TRUE(eventually([&] { return handler_done.load(); }));

  const auto recorded = server.requests();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].method, "GET");
  EXPECT_EQ(recorded[0].path, "/events");
  // The lookup ignores case, as the client sent "Authorization", and the null check must stop the
  // test before the pointer is dereferenced.
  ASSERT_NE(recorded[0].header("authorization"), nullptr);
  EXPECT_EQ(*recorded[0].header("authorization"), "Bearer tok");
}

TEST(FakeServerWebSocket, ServerSideCloseSendsANormalCloseFrame) {
  Server server;
  server.on_websocket("/events", [](const Request&, WsSession& ws) {
    ws.close();
    // After close() a send reports false and a read comes back empty, so a handler can tell that
    // its session is over.
    EXPECT_FALSE(ws.send_text("too late"));
    EXPECT_FALSE(ws.read().has_value());
  });
  RawWsClient client;
  ASSERT_EQ(client.open(server.port(), "/events").rfind("HTTP/1.1 101", 0), 0u);
  const auto frame = client.receive();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->opcode, kClose);
  EXPECT_EQ(frame->payload, close_payload(1000));
  client.send(kClose, close_payload(1000));
  // A receive timeout also makes server_closed() false, so this passes only if the server really
  // ends the stream after the client's close reply.
  EXPECT_TRUE(client.server_closed());
}

TEST(FakeServerWebSocket, UpgradesElsewhereGoToTheHttpRoutes) {
  Server server;
  server.on_websocket("/events", [](const Request&, WsSession&) {});
  RawWsClient client;
  // No socket handler or HTTP route matches this path, so the upgrade request gets an ordinary
  // 404.
  const std::string head = client.open(server.port(), "/other");
  EXPECT_EQ(head.rfind("HTTP/1.1 404", 0), 0u) << head;
}

TEST(FakeServerWebSocket, StopEndsASessionBlockedInRead) {
  auto server = std::make_unique<Server>();
  std::atomic<bool> read_ended{false};
  server->on_websocket("/events", [&](const Request&, WsSession& ws) {
    while (ws.read()) {
    }
    read_ended = true;
  });
  RawWsClient client;
  ASSERT_EQ(client.open(server->port(), "/events").rfind("HTTP/1.1 101", 0), 0u);
  // Waits for the upgrade to be recorded, so that the server is not destroyed before it has taken
  // the request.
  ASSERT_TRUE(eventually([&] { return server->count("GET", "/events") == 1; }));

  const auto before = std::chrono::steady_clock::now();
  // The client stays connected and sends no close, so only the server's destruction can end the
  // handler's read().
  server.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  // Read without polling: destruction has to wait for the handler to finish before it returns.
  EXPECT_TRUE(read_ended);
}

}  // namespace
}  // namespace quillora::fake
