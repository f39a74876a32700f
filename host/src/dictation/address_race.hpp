#pragma once
// Connecting to the first of a name's addresses that answers, as RFC 8305 ("Happy Eyeballs")
// does: the addresses are tried in the lookup's order with the families interleaved, each
// next one 250 ms after the one before (or at once when that one fails) while earlier attempts
// go on; the first to connect wins and the others are closed. A dead address (one that drops
// connection attempts without refusing them) then costs 250 ms, not the whole opening limit.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace quillora {

inline constexpr std::chrono::milliseconds kConnectionAttemptDelay{250};

// The lookup's order with the two families alternating, starting with the first one's.
std::vector<boost::asio::ip::tcp::endpoint> interleave_families(
    const std::vector<boost::asio::ip::tcp::endpoint>& endpoints);

class AddressRace : public std::enable_shared_from_this<AddressRace> {
 public:
  // `winner` receives the connected socket; `done` is called once, on the I/O thread, with
  // whether one connected, unless the race is abandoned first.
  static std::shared_ptr<AddressRace> start(boost::asio::io_context& io,
                                            const std::vector<boost::asio::ip::tcp::endpoint>& endpoints,
                                            boost::asio::ip::tcp::socket& winner,
                                            std::function<void(bool)> done);
  // Closes every attempt under way; `done` is not called after it, even for a connect whose
  // completion is already queued. Call it on the I/O thread, or while the context is not run.
  void abandon();

  AddressRace(boost::asio::io_context& io, std::vector<boost::asio::ip::tcp::endpoint> endpoints,
              boost::asio::ip::tcp::socket& winner, std::function<void(bool)> done);

 private:
  void attempt_next();
  void attempted(std::size_t index, const boost::system::error_code& ec);
  void end();

  boost::asio::io_context& io_;
  std::vector<boost::asio::ip::tcp::endpoint> endpoints_;
  boost::asio::ip::tcp::socket& winner_;
  std::function<void(bool)> done_;
  boost::asio::steady_timer delay_;
  std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> attempts_;
  std::size_t in_flight_ = 0;
  bool over_ = false;
};

}  // namespace quillora
