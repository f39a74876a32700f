// The real program under Xvfb, driven through WebDriver: it starts to a rendered page, the
// page reaches the host only through the page interface, the policy the host serves is what
// the web view enforces (in workers too), report PDFs come through the private scheme, and
// closing the window ends the program and cancels a running dictation.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include "fake_service/server.hpp"
#include "images/data_url.hpp"
#include "shell/assets/content_security_policy.hpp"
#include "shell/webdriver_session.hpp"
#include "support/file_bytes.hpp"

namespace quillora::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The form a Content-Security-Policy lists a script hash in: single quotes included, around
// `sha256-` and the base64 of the 32 digest bytes.
std::string script_digest(const std::string& bytes) {
  unsigned char digest[32];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  return "'sha256-" + images::base64_encode(std::string(reinterpret_cast<char*>(digest), length)) + "'";
}

// Waits (at most a minute) until `ready` holds; false if it never does.
template <class Condition>
bool eventually(Condition ready) {
  // The condition is tried at least once, and the deadline is looked at only after a failed try,
  // so a slow condition can run past the minute.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return true;
}

// Calls WebDriver's callback once the document is complete and the page interface exists, looking
// again every 20 ms. Without this wait a test could call `invoke` before it is there.
constexpr const char* kWaitForPage = R"(
  const done = arguments[arguments.length - 1];
  const check = () => document.readyState === 'complete' && window.__QUILLORA_INTERNALS__ ? done(true)
                                                                                        : setTimeout(check, 20);
  check();)";

// A rejected command also goes through `done`, as ok: false. That keeps two failures apart: the
// outer Reply.ok tells whether the script ran, the inner `ok` whether the command succeeded.
constexpr const char* kInvoke = R"(
  const [command, args, done] = arguments;
  window.__QUILLORA_INTERNALS__.invoke(command, args).then(
    (value) => done({ ok: true, value }),
    (failure) => done({ ok: false, value: failure }));)";

// Gives a test its own fake service, fixture directory and program. SetUp only prepares the files;
// the test calls open() itself, so it can add page files or environment variables before the
// program starts.
class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here also skips the test body, but TearDown still runs, which is why it checks for
    // an empty `fixture_`.
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
    fixture_ = fs::path(::testing::TempDir()) / ("quillora-window-" + std::to_string(getpid()));
    // The name depends only on the process id, so tests run in one process share the path, and an
    // earlier process may have left it behind. Stale files such as exit.json would answer for the
    // new run.
    fs::remove_all(fixture_);
    fs::create_directories(fixture_);
    pdf_ =
        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Count 0/Kids[]>>endobj\n"
        "trailer<</Root 1 0 R>>\n%%EOF\n";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program starts.
    std::ofstream(fixture_ / "seed.pdf", std::ios::binary) << pdf_;
  }

  void TearDown() override {
    // Ends the session and the driver first, so that the directory is not removed under a program
    // still using it.
    session_.reset();
    if (!fixture_.empty()) fs::remove_all(fixture_);
  }

  // An ASSERT here returns from open() alone, not from the test. Callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE so that they stop too, instead of using a null `session_`.
  void open(std::vector<std::pair<std::string, std::string>> env = {}) {
    env.emplace_back("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
    std::string error;
    session_ = WebDriverSession::start({QUILLORA_AUTOMATION_BINARY,
                                        {"--fixture-dir=" + fixture_.string(), "--fixture-dictation",
                                         "--api-base-url=" + service_.base_url()},
                                        std::move(env)},
                                       error);
    ASSERT_TRUE(session_) << error;
    const auto ready = session_->execute_async(kWaitForPage);
    ASSERT_TRUE(ready.ok) << ready.value.dump();
  }

  // The body must call its last argument, even when it fails; otherwise the call lasts until the
  // script timeout and comes back with ok false.
  WebDriverSession::Reply script(const std::string& body, json args = json::array()) {
    return session_->execute_async(body, std::move(args));
  }

  // Returns the {ok, value} object built by kInvoke, so expected failures can be compared like
  // results. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
  json invoke(const std::string& command, json args = json::object()) {
    const auto reply = script(kInvoke, json::array({command, std::move(args)}));
    EXPECT_TRUE(reply.ok) << reply.value.dump();
    return reply.value;
  }

  // Declared before `session_` and so destroyed after it: the service outlives the program that
  // was given its address.
  fake::Server service_;
  fs::path fixture_;
  std::string pdf_;
  std::unique_ptr<WebDriverSession> session_;
};

TEST_F(ProgramWindowTest, StartsToARenderedPageThatReachesTheHostOnlyThroughThePageInterface) {
  ASSERT_NO_FATAL_FAILURE(open());
  const auto png = session_->screenshot_png();
  ASSERT_TRUE(png);
  // The eight bytes of the PNG signature. The length is passed explicitly, so the comparison
  // covers exactly those bytes.
  EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // Written outside the fixture directory, so the picture is still there after TearDown.
  const fs::path shot = fs::path(QUILLORA_TEST_OUTPUT_DIR) / "main-window.png";
  std::ofstream(shot, std::ios::binary) << *png;
  std::cout << "screenshot of the main window: " << shot.string() << "\n";

  // The script first tries to overwrite the interface and then looks at what the page still sees.
  // `kept` is true only if the assignment had no effect.
  const auto page = session_->execute(R"(
    const internals = window.__QUILLORA_INTERNALS__;
    window.__QUILLORA_INTERNALS__ = { invoke: () => 'replaced' };
    return {
      title: document.title,
      mounted: document.getElementById('app')?.childElementCount ?? 0,
      enumerable: Object.keys(window).includes('__QUILLORA_INTERNALS__'),
      frozen: Object.isFrozen(internals),
      kept: window.__QUILLORA_INTERNALS__ === internals,
      members: Object.keys(internals).sort(),
    };)");
  ASSERT_TRUE(page.ok) << page.value.dump();
  EXPECT_EQ(page.value["title"], "Quillora");
  EXPECT_GT(page.value["mounted"].get<int>(), 0) << "the front end did not mount";
  EXPECT_EQ(page.value["enumerable"], false);
  EXPECT_EQ(page.value["frozen"], true);
  EXPECT_EQ(page.value["kept"], true);
  // The script sorts the names, so the order in which the interface defines them does not matter.
  EXPECT_EQ(page.value["members"], json::array({"invoke", "transformCallback", "unregisterCallback"}));

  struct Case {
    std::string command;
    json args;
    json expected;
  };
  // Covers the different ways a call can end: an unknown argument is ignored, command names are
  // case-sensitive, an unknown command is "not found" while these plugin commands are "not
  // allowed", and a missing or malformed argument is named in the message. The expected values are
  // compared whole, so a changed wording fails the test.
  const std::vector<Case> cases = {
      {"runtime_info",
       json::object(),
       {{"ok", true}, {"value", {{"version", "0.1.0"}, {"target", "linux"}}}}},
      {"runtime_info",
       {{"ignored", 1}},
       {{"ok", true}, {"value", {{"version", "0.1.0"}, {"target", "linux"}}}}},
      {"no_such_command", json::object(), {{"ok", false}, {"value", "Command no_such_command not found"}}},
      {"Runtime_Info", json::object(), {{"ok", false}, {"value", "Command Runtime_Info not found"}}},
      {"plugin:window|set_size",
       {{"width", 10}, {"height", 10}},
       {{"ok", false}, {"value", "Command plugin:window|set_size not allowed by ACL"}}},
      {"plugin:webview|create_webview_window",
       json::object(),
       {{"ok", false}, {"value", "Command plugin:webview|create_webview_window not allowed by ACL"}}},
      {"stop_dictation",
       json::object(),
       {{"ok", false},
        {"value",
         "invalid args `cancel` for command `stop_dictation`: command stop_dictation missing required key "
         "cancel"}}},
      {"discard_report_pdf",
       {{"handle", "x"}},
       {{"ok", false},
        {"value",
         "invalid args `handle` for command `discard_report_pdf`: invalid value: string \"x\", expected a "
         "UUID string"}}},
      {"plugin:app|name", json::object(), {{"ok", true}, {"value", "Quillora"}}},
      {"plugin:window|title", json::object(), {{"ok", true}, {"value", "Quillora"}}},
      {"plugin:window|theme", json::object(), {{"ok", true}, {"value", "light"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(invoke(c.command, c.args), c.expected);
  }

  // 1280 x 800 and centred on the 1600 x 1000 screen (no window manager: no frame).
  EXPECT_TRUE(eventually([&] {
    // (1600 - 1280) / 2 = 160 and (1000 - 800) / 2 = 100. The position is polled because the
    // window may still be moving when the page is ready.
    return invoke("plugin:window|outer_position")["value"] == json{{"x", 160}, {"y", 100}};
  })) << invoke("plugin:window|outer_position").dump();
  // The outer parentheses keep the commas inside the braces from being read as separators of the
  // macro's arguments.
  EXPECT_EQ(invoke("plugin:window|inner_size")["value"], (json{{"width", 1280}, {"height", 800}}));
}

TEST_F(ProgramWindowTest, ChannelItemsAndAnswersReachThePageInOrder) {
  ASSERT_NO_FATAL_FAILURE(open());
  // The command's answer and the channel's last item may arrive in either order, so the script
  // waits for both before it reports. The callback unregisters itself on the item marked `end`.
  const auto streamed = script(R"(
    const [count, done] = arguments;
    const internals = window.__QUILLORA_INTERNALS__;
    const items = [];
    let ended;
    const end = new Promise((resolve) => { ended = resolve; });
    const id = internals.transformCallback((item) => {
      items.push(item);
      if (item.end) { internals.unregisterCallback(id); ended(); }
    }, false);
    const answer = internals.invoke('automation_stream', { events: { __channel__: id }, count });
    Promise.all([answer, end]).then(([value]) => done({ value, items }), (e) => done({ failed: e }));)",
                               json::array({300}));
  ASSERT_TRUE(streamed.ok) << streamed.value.dump();
  // The command itself answers null; its data travels through the channel alone.
  EXPECT_EQ(streamed.value["value"], nullptr);
  const json& items = streamed.value["items"];
  // The 300 items asked for and one end marker.
  ASSERT_EQ(items.size(), 301u);
  // Both the channel's index and the payload's own number must equal the position, so a lost,
  // repeated or swapped item fails here.
  for (std::size_t i = 0; i < 300; ++i) EXPECT_EQ(items[i], (json{{"index", i}, {"message", {{"n", i}}}}));
  // The end marker takes the next index, 300 after items 0 to 299, and carries no message.
  EXPECT_EQ(items[300], (json{{"index", 300}, {"end", true}}));

  // Arguments given as bytes reach the command as a bytes payload.
  const auto bytes = script(R"(
    const done = arguments[0];
    window.__QUILLORA_INTERNALS__.invoke('discard_report_pdf', new Uint8Array([1, 2, 3])).then(
      (v) => done({ ok: true, value: v }), (e) => done({ ok: false, value: e }));)");
  // The message names the bytes payload, which sets this failure apart from a missing key or a
  // malformed UUID.
  EXPECT_EQ(bytes.value,
            (json{{"ok", false},
                  {"value",
                   "invalid args `handle` for command `discard_report_pdf`: command discard_report_pdf "
                   "expected a value for key handle but the IPC call used a bytes payload"}}));
}

TEST_F(ProgramWindowTest, ServesThePolicyWithTheScriptDigestsAndTheWebViewEnforcesIt) {
  ASSERT_NO_FATAL_FAILURE(open());
  // Sets are compared, so neither the order of the files nor two files with the same bytes matter.
  // A digest without a file fails the test just as a file without a digest does.
  std::set<std::string> digests;
  for (const auto& item : fs::recursive_directory_iterator(QUILLORA_UI_DIST)) {
    const auto name = item.path().string();
    if (item.is_regular_file() && (name.ends_with(".js") || name.ends_with(".mjs"))) {
      digests.insert(script_digest(read_file(item.path())));
    }
  }
  // The page fetches its own index.html, a same-origin request, so the script may read the
  // response headers.
  const auto served = script(R"(
    const done = arguments[0];
    fetch('/index.html').then((r) => done({
      type: r.headers.get('content-type'),
      policy: r.headers.get('content-security-policy'),
      sniff: r.headers.get('x-content-type-options') }), (e) => done({ error: String(e) }));)");
  ASSERT_TRUE(served.ok) << served.value.dump();
  EXPECT_EQ(served.value["type"], "text/html; charset=utf-8");
  EXPECT_EQ(served.value["sniff"], "nosniff");
  const std::string policy = served.value["policy"].get<std::string>();
  const auto at = policy.find("script-src 'self'");
  ASSERT_NE(at, std::string::npos) << policy;
  // "script-src 'self'" has 17 characters, so this takes what follows it up to the next ';'. If
  // the directive is the last one, find() gives npos and the huge length makes substr run to the
  // end.
  const std::string sources = policy.substr(at + 17, policy.find(';', at) - at - 17);
  std::set<std::string> listed;
  std::istringstream words(sources);
  for (std::string word; words >> word;) listed.insert(word);
  EXPECT_EQ(listed, digests);
  std::string without = policy;
  // Cutting the digests out, with the space before them, must leave exactly the constant policy:
  // the host may add digests and nothing else.
  without.erase(at + 17, sources.size());
  EXPECT_EQ(without, shell::kAppCsp);

  // The listener is in place before the element is added, or the violation could be missed. If the
  // inline script were allowed, no violation would be reported and the call would end in the
  // script timeout.
  const auto inline_script = script(R"(
    const done = arguments[0];
    document.addEventListener('securitypolicyviolation', (e) => done({ ran: window.__inlineRan === true,
                                                                       directive: e.effectiveDirective }), { once: true });
    const element = document.createElement('script');
    element.textContent = 'window.__inlineRan = true;';
    document.head.appendChild(element);)");
  ASSERT_TRUE(inline_script.ok) << inline_script.value.dump();
  EXPECT_EQ(inline_script.value["ran"], false);
  // The violation names the more specific directive for script elements, although the policy is
  // written with script-src.
  EXPECT_EQ(inline_script.value["directive"], "script-src-elem");

  // A policy without 'unsafe-eval' makes eval throw, and the script returns the name of the
  // exception.
  const auto evaluated =
      session_->execute("try { eval('1 + 1'); return 'ran'; } catch (e) { return e.name; }");
  EXPECT_EQ(evaluated.value, "EvalError");

  const auto fetched = script(R"(
    const [url, done] = arguments;
    fetch(url).then(() => done('loaded'), (e) => done('blocked: ' + e.name));)",
                              json::array({service_.base_url() + "me"}));
  ASSERT_TRUE(fetched.ok) << fetched.value.dump();
  EXPECT_EQ(fetched.value, "blocked: TypeError");
  // fetch rejects with the same TypeError for a policy block and for a cross-origin refusal. The
  // empty request log shows that nothing was sent at all.
  EXPECT_TRUE(service_.requests().empty()) << "the page reached the service directly";
}

// A worker takes its policy from its own script's response, not from the page: a probe served
// by the page scheme (from the fixture's page files) reports what it was let do.
TEST_F(ProgramWindowTest, AWorkerFromThePageSchemeIsHeldToThePolicyToo) {
  fs::create_directories(fixture_ / "page-files");
  // `(0, eval)` calls eval indirectly, in the global scope. The worker catches each failure on its
  // own, so one refusal does not hide the results after it.
  std::ofstream(fixture_ / "page-files" / "probe-worker.js") << R"(
    self.onmessage = async (event) => {
      const report = {};
      try { report.function = String(new Function('return 6 * 7')()); } catch (e) { report.function = e.name; }
      try { report.eval = String((0, eval)('6 * 7')); } catch (e) { report.eval = e.name; }
      for (const [name, url] of Object.entries(event.data)) {
        // no-cors: a request that leaves is answered (opaquely) rather than refused.
        try { report[name] = 'loaded ' + (await fetch(url, { mode: 'no-cors' })).status; }
        catch (e) { report[name] = 'blocked: ' + e.name; }
      }
      self.postMessage(report);
    };)";
  ASSERT_NO_FATAL_FAILURE(open());
  // Module and classic workers are loaded in different ways, so both are held to the same result.
  for (const std::string type : {"module", "classic"}) {
    SCOPED_TRACE(type);
    const auto probed =
        script(R"(
      const [type, urls, done] = arguments;
      const worker = new Worker('/probe-worker.js', { type });
      worker.onmessage = (event) => { done(event.data); worker.terminate(); };
      worker.onerror = (event) => done({ failed: String(event.message) });
      worker.postMessage(urls);)",
               json::array({type, {{"service", service_.base_url() + "me"}, {"own", "/index.html"}}}));
    ASSERT_TRUE(probed.ok) << probed.value.dump();
    // The page's own file loading with 200 shows that fetch works in the worker, so the refusal is
    // particular to the service's address. A no-cors request that got out would read "loaded 0",
    // since an opaque response has status 0.
    EXPECT_EQ(probed.value, (json{{"function", "EvalError"},
                                  {"eval", "EvalError"},
                                  {"service", "blocked: TypeError"},
                                  {"own", "loaded 200"}}));
  }
  EXPECT_TRUE(service_.requests().empty()) << "a worker reached the service directly";
}

TEST_F(ProgramWindowTest, LoadsAReportPdfFromThePrivateSchemeUntilItIsDiscarded) {
  ASSERT_NO_FATAL_FAILURE(open());
  // The test does not write this file: the program must have left it in the fixture directory by
  // the time the page is ready. It holds the handle and the address of a PDF made from seed.pdf.
  const json issued = json::parse(read_file(fixture_ / "issued.json"));
  const std::string url = issued["url"];
  EXPECT_EQ(url, "quillora-pdf://localhost/" + issued["handle"].get<std::string>());
  // The bytes come back as base64 because the result travels as JSON text. btoa takes one
  // character per byte, with codes up to 255, hence the loop through String.fromCharCode.
  constexpr const char* kLoad = R"(
    const [url, done] = arguments;
    fetch(url).then(async (r) => {
      const bytes = new Uint8Array(await r.arrayBuffer());
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      done({ status: r.status, type: r.headers.get('content-type'), length: r.headers.get('content-length'),
             base64: btoa(text) });
    }, (e) => done({ failed: e.name }));)";
  const auto loaded = script(kLoad, json::array({url}));
  ASSERT_TRUE(loaded.ok) << loaded.value.dump();
  EXPECT_EQ(loaded.value["status"], 200);
  EXPECT_EQ(loaded.value["type"], "application/pdf");
  EXPECT_EQ(loaded.value["length"], std::to_string(pdf_.size()));
  EXPECT_EQ(loaded.value["base64"], images::base64_encode(pdf_));
  // The handle in braces, which the web view sends percent-encoded.
  const std::string braced = "quillora-pdf://localhost/{" + issued["handle"].get<std::string>() + "}";
  const auto in_braces = script(kLoad, json::array({braced}));
  // value() falls back to 0 or an empty string when the load failed and the page sent `failed`
  // alone, so the test reports a mismatch and prints the reply.
  EXPECT_EQ(in_braces.value.value("status", 0), 200) << in_braces.value.dump();
  EXPECT_EQ(in_braces.value.value("base64", ""), images::base64_encode(pdf_));

  // A call without the page interface's token is refused, and nothing runs.
  const auto forged = script(R"(
    const [handle, done] = arguments;
    fetch('ipc://localhost/discard_report_pdf', { method: 'POST', body: JSON.stringify({ handle }),
                                                  headers: { 'Content-Type': 'application/json' } })
      .then((r) => done('answered ' + r.status), (e) => done('refused: ' + e.name));)",
                             json::array({issued["handle"]}));
  EXPECT_EQ(forged.value, "refused: TypeError");
  // The PDF still loads, which shows that the forged discard had no effect.
  EXPECT_EQ(script(kLoad, json::array({url})).value["status"], 200);

  EXPECT_EQ(invoke("discard_report_pdf", {{"handle", issued["handle"]}}),
            (json{{"ok", true}, {"value", nullptr}}));
  // Gone: the scheme answers 404 without the page's origin, so the load fails.
  EXPECT_EQ(script(kLoad, json::array({url})).value, (json{{"failed", "TypeError"}}));
}

TEST_F(ProgramWindowTest, ClosingTheWindowEndsTheProgramAndCancelsTheRunningDictation) {
  ASSERT_NO_FATAL_FAILURE(open());
  // The program is the driver's child, not the test's, so the test cannot wait for it and follows
  // it by the pid the program left in its fixture directory.
  const pid_t program = std::stoi(read_file(fixture_ / "pid"));
  // Signal 0 delivers nothing; it only checks that the process exists, so that its later absence
  // means something.
  ASSERT_EQ(kill(program, 0), 0);
  session_->close_window();
  // The file is the sign that the program went through its own shutdown; being killed would not
  // leave it.
  ASSERT_TRUE(eventually([&] { return fs::exists(fixture_ / "exit.json"); })) << "the window did not close";
  EXPECT_EQ(json::parse(read_file(fixture_ / "exit.json")), (json{{"dictation", "cancel"}}));
  EXPECT_TRUE(eventually([&] {
    // The driver reaps its child; until then it may linger as a zombie.
    const std::string status = read_file("/proc/" + std::to_string(program) + "/stat");
    // In /proc/<pid>/stat the state letter follows the name in parentheses, so ") Z " marks a
    // zombie. An empty read counts as a process that is gone.
    return status.empty() || status.find(") Z ") != std::string::npos;
  })) << "the program did not end";
}

TEST_F(ProgramWindowTest, OnAScreenSmallerThanTheWindowTheWindowShrinksToFitItAtScale2) {
  // At scale 2 the 1280 x 800 window needs 2560 x 1600 physical pixels; the screen has 1600 x 1000.
  ASSERT_NO_FATAL_FAILURE(open({{"GDK_SCALE", "2"}}));
  EXPECT_EQ(invoke("plugin:window|scale_factor")["value"], 2.0);
  EXPECT_TRUE(eventually([&] {
    // These are physical pixels: the window fills the 1600 x 1000 screen, which at scale 2 is 800
    // x 500 logical ones.
    return invoke("plugin:window|inner_size")["value"] == json{{"width", 1600}, {"height", 1000}};
  })) << invoke("plugin:window|inner_size").dump();
  // A window as large as the screen leaves no margin to centre it in, so it starts at the corner.
  EXPECT_EQ(invoke("plugin:window|outer_position")["value"], (json{{"x", 0}, {"y", 0}}));
}

// ---- the program without a window ----------------------------------------------------------

struct Exit {
  // Stays -1 when the pipe could not be made, and is -1 too for a program ended by a signal.
  int status = -1;
  std::string output;
};

// Runs the program to its end and gathers standard output and standard error in one string, in the
// order they were written to the shared pipe.
Exit run_program(const std::vector<std::string>& args) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], STDERR_FILENO);
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    std::vector<char*> argv{const_cast<char*>(QUILLORA_AUTOMATION_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUILLORA_AUTOMATION_BINARY, argv.data());
    // 127 tells a program that could not be executed from one that stopped with 101.
    _exit(127);
  }
  // The parent's copy of the write end must be closed, or read() would never see the end of the
  // output.
  close(pipe_fds[1]);
  Exit exit;
  char buffer[4096];
  // The output is drained before waitpid: a program that filled the pipe would otherwise block on
  // writing while the parent waited for it to exit.
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    exit.output.append(buffer, std::size_t(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exit;
}

// A plain TEST without the window fixture, so it also runs where DISPLAY is not set.
TEST(ProgramStartTest, ABadServiceAddressStopsTheProgramBeforeAnyWindowWithStatus101) {
  struct Case {
    std::string address, message;
  };
  // An address of blanks counts as none at all and gets the same message as the empty one; a plain
  // http address to a remote host gets its own.
  const std::vector<Case> cases = {
      {"", "A URL segura do Quillora não foi configurada neste pacote."},
      {"   ", "A URL segura do Quillora não foi configurada neste pacote."},
      {"http://example.com", "O servidor remoto precisa usar HTTPS."},
  };
  for (const auto& c : cases) {
    // The quotes make the empty and the blank address visible in a failure's trace.
    SCOPED_TRACE("'" + c.address + "'");
    const Exit exit = run_program({"--api-base-url=" + c.address});
    EXPECT_EQ(exit.status, 101);
    EXPECT_NE(exit.output.find("configuração inválida do Quillora desktop"), std::string::npos)
        << exit.output;
    EXPECT_NE(exit.output.find(c.message), std::string::npos) << exit.output;
  }
}

// Searches the raw bytes of the file. A program that links to a library function carries its name
// in the dynamic symbol table, so no symbol tool is needed.
bool mentions(const char* binary, std::string_view name) {
  return read_file(binary).find(name) != std::string::npos;
}

TEST(ProgramStartTest, OnlyTheTestProgramCanAllowAutomation) {
  // Finding the name in the test program shows that the search works, which gives the absence in
  // the release program its meaning.
  EXPECT_TRUE(mentions(QUILLORA_AUTOMATION_BINARY, "webkit_web_context_set_automation_allowed"));
  EXPECT_FALSE(mentions(QUILLORA_RELEASE_BINARY, "webkit_web_context_set_automation_allowed"));
}

}  // namespace
}  // namespace quillora::testing
