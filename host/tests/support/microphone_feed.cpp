/*
 * Turns samples into bytes and hands them to a thread that writes them to a FIFO, piece by piece,
 * against a steady clock. The thread owns the descriptor and reports back only through shared
 * atomic flags.
 */
#include "support/microphone_feed.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace quillora::testing {
namespace {

// 48000 / 100 = 480 frames, times 2 channels and 2 bytes, gives 1920 bytes.
constexpr std::size_t kPieceBytes =
    kMicrophoneRate / 100 * kMicrophoneChannels * sizeof(std::int16_t);  // 10 ms

// A write may take only part of the data, so it goes on from where the last one ended. An
// interrupted write is retried; a result of zero counts as failure, or the loop might never end.
bool write_all(int fd, const std::uint8_t* data, std::size_t bytes) {
  const auto* at = reinterpret_cast<const char*>(data);
  std::size_t left = bytes;
  while (left > 0) {
    const auto put = ::write(fd, at, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    at += put;
    left -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

std::optional<std::string> test_microphone_fifo() {
  const char* fifo = std::getenv("QUILLORA_TEST_MICROPHONE_FIFO");
  // A variable set to an empty text counts as no microphone.
  if (!fifo || !*fifo) return std::nullopt;
  return std::string(fifo);
}

std::unique_ptr<MicrophoneFeed> MicrophoneFeed::start(std::vector<std::int16_t> frames, bool repeat,
                                                      std::string& error) {
  const auto fifo = test_microphone_fifo();
  if (!fifo) {
    error = "this run has no test microphone (scripts/with-test-services.sh)";
    return nullptr;
  }
  std::vector<std::uint8_t> bytes(frames.size() * sizeof(std::int16_t));
  std::memcpy(bytes.data(), frames.data(), bytes.size());  // s16 in the machine's order, as the source takes
  return start(*fifo, std::move(bytes), kPieceBytes, repeat, error);
}

std::unique_ptr<MicrophoneFeed> MicrophoneFeed::start(const std::string& fifo,
                                                      std::vector<std::uint8_t> bytes,
                                                      std::size_t bytes_per_10ms, bool repeat,
                                                      std::string& error) {
  // Without blocking, so that a FIFO nobody reads is an error rather than a hang.
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the test microphone " + fifo + ": " + std::strerror(errno);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The constructor is private, which rules out make_unique.
  std::unique_ptr<MicrophoneFeed> feed(new MicrophoneFeed());
  // The lambda copies the shared pointers and moves the bytes in, so the thread never reaches into
  // the feed object.
  feed->thread_ = std::thread([fd, frames = std::move(bytes), piece_bytes = bytes_per_10ms, repeat,
                               stop = feed->stop_, failed = feed->failed_, finished = feed->finished_] {
    // A sound server that went away is a failed write, not a signal that ends the tests.
    sigset_t pipe_signal;
    // The mask holds for this thread alone; with SIGPIPE blocked, write returns an error that
    // write_all reports.
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    // Deadlines are added up from one start instead of sleeping 10 ms each time, so delays do not
    // accumulate and late pieces follow at once.
    auto due = std::chrono::steady_clock::now();
    std::size_t at = 0;
    // Without the test for empty input, a repeating feed of nothing would spin without advancing.
    while (!stop->load() && !frames.empty()) {
      if (at >= frames.size()) {
        if (!repeat) {
          // Set once the last piece is written to the FIFO, which says nothing of whether the
          // reader has taken it.
          finished->store(true);
          break;
        }
        at = 0;
      }
      const std::size_t piece = std::min(piece_bytes, frames.size() - at);
      std::this_thread::sleep_until(due);
      if (!write_all(fd, frames.data() + at, piece)) {
        failed->store(true);
        break;
      }
      at += piece;
      // A short last piece moves the deadline by its share: 960 of 1920 bytes add 5000
      // microseconds.
      due += std::chrono::microseconds(10'000 * piece / piece_bytes);
    }
    ::close(fd);
  });
  return feed;
}

// The flag is read once per piece, so join waits for the sleep and write under way. A second call
// finds nothing to join, which lets the destructor follow an explicit stop.
void MicrophoneFeed::stop() {
  stop_->store(true);
  if (thread_.joinable()) thread_.join();
}

MicrophoneFeed::~MicrophoneFeed() { stop(); }

}  // namespace quillora::testing
