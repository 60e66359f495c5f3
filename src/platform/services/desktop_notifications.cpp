// The desktop's notifications: freedesktop notifications through libnotify
// for one that comes due while the game runs, and a systemd user timer for
// one that must arrive after the game has closed. Both are optional: a
// desktop without a session bus, without a notification daemon or without a
// systemd user manager loses only that path, said once in the log.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/notifications.hpp"

#ifdef ZV_HAVE_LIBNOTIFY
#include <libnotify/notify.h>
#endif

extern char** environ;

namespace zv {

namespace {

namespace fs = std::filesystem;

std::string envOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The program's full path from PATH, or empty.
std::string findProgram(const std::string& name) {
  std::string path = envOr("PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty()) {
      fs::path p = fs::path(dir) / name;
      if (access(p.c_str(), X_OK) == 0) return p.string();
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

// Runs a program from an argument vector (never a shell) and waits for it a
// short while. Returns its exit code, or -1 when it could not start or was
// stopped for taking too long.
int runAndWait(const std::vector<std::string>& args, double timeoutSeconds) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The helpers' own chatter stays out of the game's terminal.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class DesktopBackend : public NotificationBackend {
 public:
  explicit DesktopBackend(Log& log) : log_(log) {
    const std::string runtime = envOr("XDG_RUNTIME_DIR");
    // systemctl --user talks to the user manager through this socket; without
    // it there is no user session to hand a timer to.
    systemdRun_ = findProgram("systemd-run");
    systemctl_ = findProgram("systemctl");
    notifySend_ = findProgram("notify-send");
    std::error_code ec;
    userManager_ = !runtime.empty() && fs::exists(fs::path(runtime) / "systemd" / "private", ec) &&
                   !systemdRun_.empty() && !systemctl_.empty() && !notifySend_.empty();
    // Without an address and without the runtime directory's bus, GLib would
    // try to start a bus of its own: a game has no business doing that.
    bus_ = !envOr("DBUS_SESSION_BUS_ADDRESS").empty() ||
           (!runtime.empty() && fs::exists(fs::path(runtime) / "bus", ec));
  }

  ~DesktopBackend() override {
#ifdef ZV_HAVE_LIBNOTIFY
    for (auto& [id, n] : shown_) g_object_unref(G_OBJECT(n));
    if (initialised_) notify_uninit();
#endif
  }

  const char* name() const override { return "desktop"; }

  void scheduled(const ScheduledNotification& s, double delaySeconds) override {
    if (!userManager_) {
      sayOnce(handOffSaid_, "notifications: no systemd user session; a notification due after the game closes "
                            "will not arrive");
      return;
    }
    const LocalNotification& n = s.notification;
    // The id's earlier timer goes first, so a new schedule replaces it.
    runAndWait(systemdStopCommand(n.id), 3.0);
    // A little later than the game's own showing, so that a game still
    // running at the due time stops the timer before it fires.
    const int rc = runAndWait(systemdTimerCommand(n, delaySeconds + kHandOffGraceSeconds, notifySend_), 5.0);
    if (rc != 0)
      log_.warning("notifications: the systemd user manager did not take notification " + std::to_string(n.id));
    else
      handedOff_[n.id] = true;
  }

  void cancelled(int id) override { stopTimer(id); }

  bool show(const ScheduledNotification& s) override {
    // The game is here to show it itself: the hand-off is not needed.
    stopTimer(s.notification.id);
#ifdef ZV_HAVE_LIBNOTIFY
    if (!serviceReady()) return false;
    const LocalNotification& n = s.notification;
    NotifyNotification*& shown = shown_[n.id];
    // The same id reuses its notification, so the daemon replaces what it shows.
    if (shown) notify_notification_update(shown, n.title.c_str(), n.text.c_str(), n.largeIcon.c_str());
    else shown = notify_notification_new(n.title.c_str(), n.text.c_str(), n.largeIcon.c_str());
    notify_notification_set_urgency(shown, NOTIFY_URGENCY_NORMAL);
    if (!n.soundName.empty())
      notify_notification_set_hint(shown, "sound-name", g_variant_new_string(n.soundName.c_str()));
    notify_notification_set_hint(shown, "suppress-sound", g_variant_new_boolean(!n.sound));
    GError* error = nullptr;
    if (!notify_notification_show(shown, &error)) {
      sayOnce(serviceSaid_, std::string("notifications: the notification service did not take it: ") +
                                (error ? error->message : "no reason given"));
      if (error) g_error_free(error);
      return false;
    }
    return true;
#else
    (void)s;
    sayOnce(serviceSaid_, "notifications: built without libnotify; nothing is shown");
    return false;
#endif
  }

 private:
  static constexpr double kHandOffGraceSeconds = 2.0;

  void sayOnce(bool& said, const std::string& text) {
    if (said) return;
    said = true;
    log_.warning(text);
  }

  void stopTimer(int id) {
    auto it = handedOff_.find(id);
    if (it == handedOff_.end()) return;
    handedOff_.erase(it);
    runAndWait(systemdStopCommand(id), 3.0);
  }

#ifdef ZV_HAVE_LIBNOTIFY
  bool serviceReady() {
    if (!bus_) {
      sayOnce(serviceSaid_, "notifications: no session bus; no notification service to show them");
      return false;
    }
    if (!initialised_) {
      initialised_ = true;
      ready_ = notify_init("Zarvenko");
      char *name = nullptr, *vendor = nullptr, *version = nullptr, *specVersion = nullptr;
      if (ready_ && notify_get_server_info(&name, &vendor, &version, &specVersion)) {
        log_.info(std::string("notifications: shown by ") + (name ? name : "?") + " " + (version ? version : ""));
      } else {
        ready_ = false;
      }
      g_free(name);
      g_free(vendor);
      g_free(version);
      g_free(specVersion);
      if (!ready_) sayOnce(serviceSaid_, "notifications: no notification service on the session bus");
    }
    return ready_;
  }
  bool initialised_ = false;
  bool ready_ = false;
  std::map<int, NotifyNotification*> shown_;
#endif

  Log& log_;
  std::string systemdRun_, systemctl_, notifySend_;
  bool userManager_ = false;
  bool bus_ = false;
  bool handOffSaid_ = false;
  bool serviceSaid_ = false;
  std::map<int, bool> handedOff_;
};

}  // namespace

std::unique_ptr<NotificationBackend> makeDesktopNotifications(Log& log) {
  return std::make_unique<DesktopBackend>(log);
}

}  // namespace zv
