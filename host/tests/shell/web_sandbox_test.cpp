// The sandbox check's trial with programs whose ends are known: only a trial that exits
// refusing turns the sandbox off; one killed, one that outlives its limit and one that cannot
// be waited for leave it on. The trial starts with default signals whatever its parent has.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/program/web_sandbox.hpp"

namespace quillora::shell {
namespace {

using namespace std::chrono_literals;

struct TrialCase {
  const char* name;
  std::vector<std::string> argv;
  bool sandbox;
  const char* note;  // a part of the line said, or nullptr for none
};

TEST(WebSandboxCheck, OnlyAPlainRefusalTurnsTheSandboxOff) {
  const std::vector<TrialCase> cases = {
      {"exits 0", {"/bin/true"}, true, nullptr},
      {"exits refusing",
       {"/bin/false"},
       false,
       "sem o isolamento do processo web: /usr/bin/bwrap não pôde criar"},
      {"killed", {"/bin/sh", "-c", "kill -KILL $$"}, true, "foi interrompido; o isolamento segue ligado"},
      {"outlives its limit", {"/bin/sleep", "30"}, true, "não terminou a tempo; o isolamento segue ligado"},
      {"cannot start", {"/nonexistent/trial"}, true, "o isolamento segue ligado"},
  };
  for (const auto& trial : cases) {
    SCOPED_TRACE(trial.name);
    const auto started = std::chrono::steady_clock::now();
    auto check = WebSandboxCheck::start_trial(trial.argv, 300ms);
    const auto answer = check.answer();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(answer.sandbox, trial.sandbox);
    if (trial.note) {
      ASSERT_TRUE(answer.note.has_value());
      EXPECT_NE(answer.note->find(trial.note), std::string::npos) << *answer.note;
    } else {
      EXPECT_FALSE(answer.note.has_value()) << *answer.note;
    }
    EXPECT_EQ(check.answer().sandbox, trial.sandbox) << "asked again";
  }
}

// The disposition a test sets for one signal, put back as it ends.
class SignalSetting {
 public:
  SignalSetting(int number, void (*handler)(int)) : number_(number) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigaction(number_, &action, &before_);
  }
  ~SignalSetting() { sigaction(number_, &before_, nullptr); }
  SignalSetting(const SignalSetting&) = delete;
  SignalSetting& operator=(const SignalSetting&) = delete;

 private:
  int number_;
  struct sigaction before_ = {};
};

// With SIGCHLD ignored here the kernel reaps the trial and waitpid fails (ECHILD).
TEST(WebSandboxCheck, ATrialThatCannotBeWaitedForLeavesTheSandboxOn) {
  SignalSetting ignored(SIGCHLD, SIG_IGN);
  auto check = WebSandboxCheck::start_trial({"/bin/false"});
  const auto answer = check.answer();
  EXPECT_TRUE(answer.sandbox);
  ASSERT_TRUE(answer.note.has_value());
  EXPECT_NE(answer.note->find("não pôde ser acompanhado"), std::string::npos) << *answer.note;
}

// The trial exits 0 only when it ignores neither SIGPIPE nor SIGCHLD (bits 12 and 16; glibc's
// own two real-time signals may stay ignored) and blocks no signal.
TEST(WebSandboxCheck, TheTrialStartsWithDefaultSignals) {
  SignalSetting ignored(SIGPIPE, SIG_IGN);
  sigset_t blocked, mask_before;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &blocked, &mask_before);
  auto check = WebSandboxCheck::start_trial({"/bin/sh", "-c",
                                             "ign=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status); "
                                             "blk=$(sed -n 's/^SigBlk:[[:space:]]*//p' /proc/self/status); "
                                             "[ $((0x$ign & 0x11000)) -eq 0 ] && [ $((0x$blk)) -eq 0 ]"});
  const auto answer = check.answer();
  pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
  EXPECT_TRUE(answer.sandbox);
  EXPECT_FALSE(answer.note.has_value()) << *answer.note;
}

}  // namespace
}  // namespace quillora::shell
