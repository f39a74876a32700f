// The connecting race's abandon when a connect has already completed: its completion waits in
// the I/O queue ahead of anything posted after it, as an opening that runs out of time just
// as the service accepts. Nothing of the race may go on after abandon() has returned.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <thread>

#include "dictation/address_race.hpp"

namespace quillora::dictation_tests {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

TEST(AddressRace, AbandonHoldsAgainstAConnectWhoseCompletionIsAlreadyQueued) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    net::io_context io{1};
    tcp::acceptor listener(io, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    tcp::socket winner(io);
    bool abandoned = false;
    bool done_after_abandon = false;
    auto race = AddressRace::start(io, {listener.local_endpoint()}, winner,
                                   [&](bool) { done_after_abandon = abandoned; });
    // The kernel completes the loopback connect at once; the reactor sees it when it next
    // runs, which queues the completion behind the handler posted here and ahead of anything
    // that handler posts.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    net::post(io, [&] {
      race->abandon();
      abandoned = true;
    });
    io.run_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(done_after_abandon) << "the race went on after it was abandoned";
  }
}

}  // namespace
}  // namespace quillora::dictation_tests
