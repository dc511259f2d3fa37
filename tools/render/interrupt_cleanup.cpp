#include "interrupt_cleanup.hpp"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstring>

namespace render {
namespace {

// Read by the handler, so plain data: an empty name means nothing to remove.
int g_folder = AT_FDCWD;
char g_name[NAME_MAX + 1] = {};
volatile std::sig_atomic_t g_line_open = 0;

// The asynchronous signals whose default action ends the process. The faults (SEGV, BUS, ILL,
// FPE, TRAP, SYS, ABRT) keep their defaults and the sanitizers' handlers; main() ignores PIPE
// and XFSZ, so that a write fails with its reason.
constexpr int k_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGALRM, SIGTERM, SIGUSR1,
    SIGUSR2,   SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Those and the real-time signals, whose range is known only at run time.
sigset_t handled_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : k_signals) sigaddset(&signals, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&signals, signal);
  return signals;
}

void on_interrupt(int signal) {
  if (g_line_open != 0) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, "\n", 1);
  }
  if (g_name[0] != '\0') ::unlinkat(g_folder, g_name, 0);
  // The handler was reset to the default action on entry, which ends the tool.
  ::raise(signal);
}

}  // namespace

void clean_up_on_interrupt() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  const sigset_t handled = handled_signals();
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    struct sigaction current {};
    if (sigismember(&handled, signal) != 1 || ::sigaction(signal, nullptr, &current) != 0) {
      continue;
    }
    // Only a default: one the caller ignores stays ignored, a runtime's handler stays its own.
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
      ::sigaction(signal, &action, nullptr);
    }
  }
}

void remove_on_interrupt(int folder, const std::string& name) {
  if (name.empty() || name.size() >= sizeof g_name) return;
  g_name[0] = '\0';
  g_folder = folder;
  std::memcpy(g_name + 1, name.c_str() + 1, name.size());
  // The first byte last, so that a handler running in between never sees half a name.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_name[0] = name[0];
}

void forget_on_interrupt() {
  g_name[0] = '\0';
}

void end_line_on_interrupt(bool line_open) {
  g_line_open = line_open ? 1 : 0;
}

InterruptsHeld::InterruptsHeld() {
  const sigset_t held = handled_signals();
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

InterruptsHeld::~InterruptsHeld() {
  ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace render
