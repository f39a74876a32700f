/*
 * Clears the calling thread's signal mask and gives SIGCHLD and SIGPIPE their default action; the
 * actions of other signals stay as inherited.
 */
#include "shell/program/inherited_signals.hpp"

#include <signal.h>

#include <initializer_list>

namespace quillora::shell {

void reset_inherited_signals() {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int number : {SIGCHLD, SIGPIPE}) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
  }
}

}  // namespace quillora::shell
