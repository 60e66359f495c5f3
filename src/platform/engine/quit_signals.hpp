// Termination signals (SIGTERM, SIGINT, SIGHUP) as a polite request to quit:
// the handler only notes the signal, and the engine quits at the end of the
// frame it arrives in, through the same shutdown as any other quit, so the
// store's unsaved values are saved. A second signal of the same kind ends the
// process at once, for a game that no longer reaches the end of its frame.
#pragma once

namespace zv {

// Installs the handlers (the app does this once, before the window opens).
void installQuitSignals();
// The signal number that asked the game to quit, 0 while none has.
int pendingQuitSignal();
// For tests: forget a noted signal.
void clearQuitSignal();
// The exit code of a run that a signal ended: 128 + its number, as shells report it.
inline int exitCodeForSignal(int signo) { return 128 + signo; }

}  // namespace zv
