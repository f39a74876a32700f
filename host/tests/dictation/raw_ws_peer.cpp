/*
 * A background thread accepts one connection, answers its upgrade request and then turns the byte
 * stream into frames until a read fails. Each finished frame is appended under `lock_` and
 * announced through `changed_`, which is how a test thread sees progress. The destructor breaks
 * the thread's blocking calls by shutting the sockets down, then joins it.
 */
#include "dictation/raw_ws_peer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace quillora::dictation_tests {
namespace {

// A stream read may return fewer bytes than asked for, hence the loop. End of stream and errors
// both give false, and `into` may then be partly filled.
bool read_exact(int fd, void* into, std::size_t size) {
  auto* at = static_cast<unsigned char*>(into);
  while (size > 0) {
    const auto got = ::read(fd, at, size);
    if (got <= 0) return false;
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool write_all(int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the test process.
    const auto put = ::send(fd, text.data() + at, text.size() - at, MSG_NOSIGNAL);
    if (put <= 0) return false;
    at += static_cast<std::size_t>(put);
  }
  return true;
}

std::string accept_key(const std::string& key) {
  const std::string joined = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
  unsigned char encoded[64] = {};
  // The 20 digest bytes become 28 base64 characters; the returned length leaves out the
  // terminating NUL that is also written.
  const int length = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
  return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
}

}  // namespace

RawWsPeer::RawWsPeer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at 0, so the kernel picks a free one and getsockname reads it back.
  // Listening begins before the thread starts, so a client can connect as soon as the constructor
  // returns.
  socklen_t length = sizeof address;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 1);
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

RawWsPeer::~RawWsPeer() {
  // Set before `client_` is read, while `serve` stores `client_` before it reads this flag.
  // Whichever order the threads run in, either the socket is shut down here or `serve` returns by
  // itself, so the join cannot hang on a fresh connection.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  if (const int fd = client_.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
  if (const int fd = client_.load(); fd >= 0) ::close(fd);
}

void RawWsPeer::serve() {
  const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  client_ = fd;
  if (stopping_) return;
  // Read byte by byte to stop exactly behind the blank line: bytes of a first frame stay in the
  // socket for `read_frame`.
  std::string request;
  char c = 0;
  while (request.find("\r\n\r\n") == std::string::npos && read_exact(fd, &c, 1)) request += c;
  std::string lower = request;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char ch) { return std::tolower(ch); });
  const auto at = lower.find("sec-websocket-key:");
  if (at == std::string::npos) return;
  // 18 is the length of "sec-websocket-key:". Offsets found in `lower` hold in `request` too, and
  // the key is cut from the latter because its case matters.
  const auto begin = request.find_first_not_of(' ', at + 18);
  const std::string key = request.substr(begin, request.find("\r\n", begin) - begin);
  if (!write_all(fd,
                 "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Accept: " +
                     accept_key(key) + "\r\n\r\n")) {
    return;
  }
  while (read_frame(fd)) {
  }
}

bool RawWsPeer::read_frame(int fd) {
  unsigned char head[2];
  if (!read_exact(fd, head, 2)) return false;
  Frame frame{(head[0] & 0x80) != 0, head[0] & 0x0f, (head[1] & 0x80) != 0, {}};
  std::uint64_t size = head[1] & 0x7f;
  if (size >= 126) {
    unsigned char extended[8];
    const std::size_t bytes = size == 126 ? 2 : 8;
    if (!read_exact(fd, extended, bytes)) return false;
    size = 0;
    // Big-endian: a 4800 byte payload arrives as 0x12, 0xC0, and (0x12 << 8) | 0xC0 is 4800. One
    // of 128000 bytes does not fit 16 bits and uses the 8 byte form.
    for (std::size_t i = 0; i < bytes; ++i) size = (size << 8) | extended[i];
  }
  // Stays zero for an unmasked frame, so the XOR below leaves its payload as it came.
  unsigned char mask[4] = {};
  if (frame.masked && !read_exact(fd, mask, 4)) return false;
  frame.payload.resize(size);
  if (size > 0 && !read_exact(fd, frame.payload.data(), size)) return false;
  for (std::size_t i = 0; i < frame.payload.size(); ++i)
    frame.payload[i] = static_cast<char>(frame.payload[i] ^ mask[i % 4]);
  {
    std::lock_guard guard(lock_);
    frames_.push_back(std::move(frame));
  }
  changed_.notify_all();
  return true;
}

bool RawWsPeer::wait_for_frames(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock guard(lock_);
  return changed_.wait_for(guard, limit, [&] { return frames_.size() >= count; });
}

std::vector<RawWsPeer::Frame> RawWsPeer::frames() const {
  std::lock_guard guard(lock_);
  return frames_;
}

}  // namespace quillora::dictation_tests
