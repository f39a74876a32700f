#include "dictation/address_race.hpp"

namespace quillora {

using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

std::vector<tcp::endpoint> interleave_families(const std::vector<tcp::endpoint>& endpoints) {
  if (endpoints.empty()) return {};
  std::vector<tcp::endpoint> first;
  std::vector<tcp::endpoint> other;
  const bool first_v6 = endpoints.front().address().is_v6();
  for (const auto& endpoint : endpoints)
    (endpoint.address().is_v6() == first_v6 ? first : other).push_back(endpoint);
  std::vector<tcp::endpoint> ordered;
  for (std::size_t i = 0; i < first.size() || i < other.size(); ++i) {
    if (i < first.size()) ordered.push_back(first[i]);
    if (i < other.size()) ordered.push_back(other[i]);
  }
  return ordered;
}

AddressRace::AddressRace(boost::asio::io_context& io, std::vector<tcp::endpoint> endpoints,
                         tcp::socket& winner, std::function<void(bool)> done)
    : io_(io), endpoints_(std::move(endpoints)), winner_(winner), done_(std::move(done)), delay_(io) {}

std::shared_ptr<AddressRace> AddressRace::start(boost::asio::io_context& io,
                                                const std::vector<tcp::endpoint>& endpoints,
                                                tcp::socket& winner, std::function<void(bool)> done) {
  auto race = std::make_shared<AddressRace>(io, interleave_families(endpoints), winner, std::move(done));
  race->attempt_next();
  return race;
}

void AddressRace::attempt_next() {
  if (over_) return;
  const std::size_t index = attempts_.size();
  if (index >= endpoints_.size()) {
    if (in_flight_ == 0) {
      end();
      if (auto done = std::move(done_)) done(false);
    }
    return;
  }
  attempts_.push_back(std::make_unique<tcp::socket>(io_));
  ++in_flight_;
  attempts_.back()->async_connect(
      endpoints_[index],
      [self = shared_from_this(), index](const error_code& ec) { self->attempted(index, ec); });
  // The next address gets its turn after the delay unless this attempt settles first; moving
  // the expiry ends the earlier wait with an error, which starts nothing.
  delay_.expires_after(kConnectionAttemptDelay);
  delay_.async_wait([self = shared_from_this()](const error_code& ec) {
    if (!ec) self->attempt_next();
  });
}

void AddressRace::attempted(std::size_t index, const error_code& ec) {
  --in_flight_;
  if (over_) return;
  if (ec) {
    error_code ignored;
    attempts_[index]->close(ignored);
    attempt_next();
    return;
  }
  winner_ = std::move(*attempts_[index]);
  end();
  if (auto done = std::move(done_)) done(true);
}

void AddressRace::abandon() {
  // At once, not by a posted handler: a connect's completion already queued would run before
  // one and still call `done`, starting the rest of an opening that ran out of time.
  done_ = nullptr;
  end();
}

void AddressRace::end() {
  over_ = true;
  delay_.cancel();
  for (auto& attempt : attempts_) {
    error_code ignored;
    if (attempt->is_open()) attempt->close(ignored);
  }
}

}  // namespace quillora
