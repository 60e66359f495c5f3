#include "platform/engine/quit_signals.hpp"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace zv {

namespace {

volatile std::sig_atomic_t gSignal = 0;

extern "C" void noteQuitSignal(int signo) { gSignal = signo; }

}  // namespace

void installQuitSignals() {
  struct sigaction sa {};
  sa.sa_handler = noteQuitSignal;
  sigemptyset(&sa.sa_mask);
  // The handler is reset once it runs: a second signal takes the default way out.
  sa.sa_flags = SA_RESETHAND | SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
}

int pendingQuitSignal() { return gSignal; }

void clearQuitSignal() { gSignal = 0; }

}  // namespace zv
