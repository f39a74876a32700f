// quillora-fake-service [--port N] [--hold METHOD PATH MS]... [--live-dictation]
// [--report-pages=N] [--seed-records=N[,PATIENTS,CLINICS]]: the demo report service on 127.0.0.1
// until SIGINT or SIGTERM. A held route waits MS milliseconds before the service acts on a request,
// as a slow network or a busy service would (the window walks slow a check so). With
// --live-dictation the dictation socket sends the report's text as it grows. With --report-pages
// every report's PDF, issued or copied, has N pages (1 to 2000; 1 by default), so that a long copy
// can be measured in the viewer. With --seed-records every account holds N more reports, and as
// many patients and clinics (or the counts given), than the demo's handful, as years of work
// leave them.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "demo_service.hpp"
#include "demo_state.hpp"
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

bool parse_milliseconds(std::string_view text, std::chrono::milliseconds& wait) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  wait = std::chrono::milliseconds(std::stol(std::string(text)));
  return true;
}

bool parse_report_pages(std::string_view text, int& pages) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  pages = std::stoi(std::string(text));
  return pages >= 1 && pages <= 2000;
}

bool parse_count(std::string_view text, std::size_t& count) {
  if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  count = std::stoul(std::string(text));
  return true;
}

// "N" (reports, patients and clinics alike) or "REPORTS,PATIENTS,CLINICS".
bool parse_seeded(std::string_view text, quillora::fake::demo::SeededRecords& seeded) {
  const auto first = text.find(',');
  if (first == std::string_view::npos) {
    if (!parse_count(text, seeded.reports)) return false;
    seeded.patients = seeded.clinics = seeded.reports;
    return true;
  }
  const auto second = text.find(',', first + 1);
  return second != std::string_view::npos && parse_count(text.substr(0, first), seeded.reports) &&
         parse_count(text.substr(first + 1, second - first - 1), seeded.patients) &&
         parse_count(text.substr(second + 1), seeded.clinics);
}

struct Hold {
  std::string method;
  std::string path;
  std::chrono::milliseconds wait;
};

// The route's own handler runs only after the wait, so that nothing it does (an emission
// charged, a session ended) happens before then.
void hold(quillora::fake::Server& server, const Hold& held) {
  quillora::fake::Handler handler = server.handler_for(held.method, held.path);
  server.on(held.method, held.path, [handler, wait = held.wait](const quillora::fake::Request& request) {
    std::this_thread::sleep_for(wait);
    return handler(request);
  });
}

int usage() {
  std::cerr << "usage: quillora-fake-service [--port N] [--hold METHOD PATH MS]... [--live-dictation]"
               " [--report-pages=N] [--seed-records=N[,PATIENTS,CLINICS]]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint16_t port = kDefaultPort;
  std::vector<Hold> holds;
  bool live_dictation = false;
  int report_pages = 1;
  quillora::fake::demo::DemoOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      if (!parse_port(argv[++i], port)) return usage();
    } else if (arg == "--hold" && i + 3 < argc) {
      Hold held{argv[i + 1], argv[i + 2], {}};
      if (!parse_milliseconds(argv[i + 3], held.wait)) return usage();
      holds.push_back(std::move(held));
      i += 3;
    } else if (arg == "--live-dictation") {
      live_dictation = true;
    } else if (arg.starts_with("--report-pages=")) {
      if (!parse_report_pages(arg.substr(std::string_view("--report-pages=").size()), report_pages))
        return usage();
    } else if (arg.starts_with("--seed-records=")) {
      if (!parse_seeded(arg.substr(std::string_view("--seed-records=").size()), options.seeded))
        return usage();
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
    const auto state = quillora::fake::demo::install_demo_service(server, options);
    {
      std::lock_guard lock(state->mutex);
      state->live_dictation_text = live_dictation;
      state->report_pages = report_pages;
    }
    for (const Hold& held : holds) hold(server, held);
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
