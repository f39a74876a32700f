/*
 * Opens the listening socket and reads back its port for a peer to connect to; the descriptor
 * passes to the caller, who has to close it.
 */
#pragma once
// A listening TCP socket on 127.0.0.1 at a port the system chose, for the tests' own peers.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillora::testing {

struct LoopbackListener {
  int fd = -1;
  unsigned short port = 0;
};

inline LoopbackListener listen_on_loopback(int backlog) {
  LoopbackListener listener;
  listener.fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port asks bind for a free one; getsockname then writes the chosen port into this
  // same struct.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The chain stops at the first failing step, and the port then stays 0.
  const bool ready = listener.fd >= 0 &&
                     ::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(listener.fd, backlog) == 0 &&
                     ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  EXPECT_TRUE(ready) << "no loopback socket";
  listener.port = ntohs(address.sin_port);
  return listener;
}

}  // namespace quillora::testing
