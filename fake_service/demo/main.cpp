// quillora-fake-service [--port N]: the demo report service on 127.0.0.1 until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "demo_service.hpp"
#include "fake_service/server.hpp"

namespace {

constexpr std::uint16_t kDefaultPort = 8787;

bool parse_port(std::string_view text, std::uint16_t& port) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  const unsigned long value = std::stoul(std::string(text));
  if (value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

int usage() {
  std::cerr << "usage: quillora-fake-service [--port N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint16_t port = kDefaultPort;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      if (!parse_port(argv[++i], port)) return usage();
    } else {
      return usage();
    }
  }

  // Blocked before the server starts its threads, so that only sigwait() below sees them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    quillora::fake::Server server(quillora::fake::Server::Options{}, port);
    quillora::fake::demo::install_demo_service(server);
    std::cout << "listening on " << server.base_url() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  } catch (const std::exception& e) {
    std::cerr << "quillora-fake-service: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
