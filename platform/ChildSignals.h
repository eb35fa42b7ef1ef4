#pragma once

#include <signal.h>

namespace platform {

// For a child between fork and exec: every signal back to its default and
// none blocked. An ignored signal stays ignored across exec, so without this
// a program started by Norvale would ignore SIGPIPE as Norvale does, and a
// blocked one would stay blocked. Dispositions first, then the mask, so a
// signal already pending never reaches one of Norvale's handlers in the
// child. Only async-signal-safe calls.
inline void ResetSignalsForExec() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  // SIGKILL and SIGSTOP cannot be changed, and the C library refuses its
  // own internal signals; both failures are harmless.
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace platform
