/*
 * Drives a program through WebKitWebDriver, which runs as a child process and is spoken to over
 * HTTP with JSON bodies. start() forks the driver on a port just found free, polls /status until
 * it answers, then creates the session whose id goes into the paths of later commands. Those
 * commands pass through request(), which turns an HTTP exchange into a Reply. The destructor
 * deletes the session while the driver still runs, then stops and reaps the driver.
 */
#include "shell/webdriver_session.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace quillora::testing {
namespace {

// libcurl may hand over one body in several pieces, so each call appends. Returning a count other
// than the one received would make curl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

struct HttpReply {
  long status = 0;
  std::string body;
};

// Empty when the transfer itself failed. An HTTP error status still gives a reply, so callers
// check `status` themselves.
std::optional<HttpReply> http(const std::string& method, const std::string& url, const std::string* body) {
  CURL* curl = curl_easy_init();
  if (!curl) return std::nullopt;
  HttpReply reply;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  // Longer than the 60 s script timeout set in start(), so a script that hangs comes back as the
  // driver's own error, not as a lost connection.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (body) {
    // curl keeps this pointer without copying, so `body` has to outlive curl_easy_perform.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
  }
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) return std::nullopt;
  return reply;
}

// Returns the child's pid, or -1 when fork fails. The child never returns from here: it becomes
// the driver or exits.
pid_t spawn_driver(int port, const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::string> entries;
  // A variable given replaces the inherited one (the first of a name is the one read).
  const auto given = [&](std::string_view entry) {
    return std::any_of(env.begin(), env.end(), [&](const auto& pair) {
      // The size test keeps the index in range, and the '=' test demands the whole name: GDK_SCALE
      // matches "GDK_SCALE=1" but not "GDK_SCALE_X=1".
      return entry.size() > pair.first.size() && entry.starts_with(pair.first) &&
             entry[pair.first.size()] == '=';
    });
  };
  for (char** e = environ; *e; ++e) {
    if (!given(*e)) entries.emplace_back(*e);
  }
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  const std::string port_arg = "--port=" + std::to_string(port);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>("WebKitWebDriver"), const_cast<char*>(port_arg.c_str()), nullptr};
  execvpe("WebKitWebDriver", argv, envp.data());
  // Reached when exec fails. _exit skips the exit handlers and stdio buffers copied from the
  // parent; start() notices the dead child through waitpid.
  _exit(127);
}

}  // namespace

// The zeroed address leaves the port at 0, which asks the kernel to pick one; getsockname then
// reads the choice. The socket is closed so that the driver can bind the port.
int free_loopback_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

std::unique_ptr<WebDriverSession> WebDriverSession::start(const ProgramLaunch& launch, std::string& error) {
  std::unique_ptr<WebDriverSession> session(new WebDriverSession());
  const int port = free_loopback_port();
  session->base_ = "http://127.0.0.1:" + std::to_string(port);
  session->driver_ = spawn_driver(port, launch.env);
  if (session->driver_ < 0) {
    error = "could not start WebKitWebDriver";
    return nullptr;
  }
  // The driver needs a moment to listen; it is ready when /status answers.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (true) {
    if (auto status = http("GET", session->base_ + "/status", nullptr); status && status->status == 200)
      break;
    // With WNOHANG, waitpid gives 0 while the driver runs, so a driver that died early ends the
    // wait before the 30 s are over.
    if (std::chrono::steady_clock::now() > deadline || waitpid(session->driver_, nullptr, WNOHANG) != 0) {
      error = "WebKitWebDriver did not come up on port " + std::to_string(port);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const nlohmann::json capabilities = {
      {"capabilities",
       {{"alwaysMatch",
         {{"webkitgtk:browserOptions", {{"binary", launch.binary}, {"args", launch.args}}}}}}}};
  const Reply created = session->request("POST", "/session", &capabilities);
  if (!created.ok || !created.value.contains("sessionId")) {
    error = "no WebDriver session: " + created.value.dump();
    return nullptr;
  }
  session->session_ = created.value["sessionId"].get<std::string>();
  // In milliseconds. It bounds how long an asynchronous script may take to call its callback.
  const nlohmann::json timeouts = {{"script", 60000}};
  session->request("POST", "/session/" + session->session_ + "/timeouts", &timeouts);
  return session;
}

WebDriverSession::~WebDriverSession() {
  if (!session_.empty()) request("DELETE", "/session/" + session_, nullptr);
  if (driver_ > 0) {
    kill(driver_, SIGTERM);
    waitpid(driver_, nullptr, 0);
  }
}

WebDriverSession::Reply WebDriverSession::request(const std::string& method, const std::string& path,
                                                  const nlohmann::json* body) {
  const std::string text = body ? body->dump() : std::string();
  auto reply = http(method, base_ + path, body ? &text : nullptr);
  if (!reply) return {false, "no answer from WebKitWebDriver"};
  // The `false` turns exceptions off: text that is not JSON gives a discarded value, and the raw
  // body is returned as the error.
  auto parsed = nlohmann::json::parse(reply->body, nullptr, false);
  if (parsed.is_discarded() || !parsed.contains("value")) return {false, reply->body};
  return {reply->status == 200, parsed["value"]};
}

WebDriverSession::Reply WebDriverSession::execute(const std::string& script, nlohmann::json args) {
  const nlohmann::json body = {{"script", script}, {"args", std::move(args)}};
  return request("POST", "/session/" + session_ + "/execute/sync", &body);
}

// Unlike execute(), the script's return value is not the result: the driver adds a callback as the
// last argument and waits for it.
WebDriverSession::Reply WebDriverSession::execute_async(const std::string& script, nlohmann::json args) {
  const nlohmann::json body = {{"script", script}, {"args", std::move(args)}};
  return request("POST", "/session/" + session_ + "/execute/async", &body);
}

std::optional<std::string> WebDriverSession::screenshot_png() {
  const Reply reply = request("GET", "/session/" + session_ + "/screenshot", nullptr);
  if (!reply.ok || !reply.value.is_string()) return std::nullopt;
  const std::string encoded = reply.value.get<std::string>();
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int bits = 0, value = 0;
  // Base64 decoding: each character adds 6 bits, and a byte leaves once 8 are held. For "iV", 34
  // then 21 give 2197 with 12 bits; 2197 >> 4 is 137, or 0x89, the first byte of a PNG. Padding is
  // skipped as it is not in the alphabet.
  for (const char c : encoded) {
    const auto at = kAlphabet.find(c);
    if (at == std::string::npos) continue;
    value = (value << 6) | static_cast<int>(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xff));
    }
  }
  return out;
}

WebDriverSession::Reply WebDriverSession::command(const std::string& method, const std::string& path,
                                                  const nlohmann::json* body) {
  return request(method, "/session/" + session_ + path, body);
}

WebDriverSession::Reply WebDriverSession::close_window() {
  Reply reply = request("DELETE", "/session/" + session_ + "/window", nullptr);
  return reply;
}

}  // namespace quillora::testing
