// Local notifications: one message scheduled to arrive a delay after it is
// asked for, as a phone's notification service does. An id names a
// notification; scheduling an id again replaces the earlier schedule instead
// of stacking a second one. Due times run on the device clock, so a script's
// `clock advance` brings a notification due.
//
// Where it goes depends on the run:
//   headless  - recorded only (requests(), and a log line each): nothing shows;
//   a window  - shown on the desktop's notification service (freedesktop
//               notifications through libnotify) when it comes due while the
//               game runs, and handed to the systemd user manager as a timer
//               so that it still arrives after the game has closed.
// Where no service is present it says so once in the log and the game goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"

namespace zv {

struct Rgba8 {
  int r = 255, g = 255, b = 255, a = 255;
};

struct LocalNotification {
  int id = 0;
  int64_t delayMs = 0;       // from the moment it is scheduled
  std::string title;
  std::string text;
  Rgba8 accent;
  bool sound = false, vibration = false, lights = false;
  std::string largeIcon;     // icon name
  std::string smallIcon;
  std::string soundName;     // empty: the channel's sound
  std::string channel = "default";
};

struct ScheduledNotification {
  LocalNotification notification;
  int64_t askedUtcMicros = 0;  // device clock when scheduled
  int64_t dueUtcMicros = 0;
};

// Where notifications go. The service keeps the schedule; a backend only
// hands over and shows.
class NotificationBackend {
 public:
  virtual ~NotificationBackend() = default;
  virtual const char* name() const = 0;
  // A schedule was made or replaced (same id): hand it to whatever delivers
  // it when the game is not running. `delaySeconds` from now, real time.
  virtual void scheduled(const ScheduledNotification&, double /*delaySeconds*/) {}
  virtual void cancelled(int /*id*/) {}
  // It came due while the game runs: show it now. False when it could not.
  virtual bool show(const ScheduledNotification&) { return true; }
};

class Notifications : public EngineService {
 public:
  explicit Notifications(Engine& engine);
  ~Notifications() override;

  // Schedules `n` for n.delayMs from now; an earlier schedule of its id goes.
  void schedule(const LocalNotification& n);
  void cancel(int id);

  // Every schedule asked for this run, oldest first (the record of a headless run).
  const std::vector<ScheduledNotification>& requests() const { return requests_; }
  // Waiting to come due, at most one per id.
  const std::vector<ScheduledNotification>& pending() const { return pending_; }
  // Shown (or, headless, come due), oldest first.
  const std::vector<ScheduledNotification>& delivered() const { return delivered_; }

  // Replaces the backend (tests); the service keeps its schedule.
  void setBackend(std::unique_ptr<NotificationBackend> backend);
  const NotificationBackend& backend() const { return *backend_; }

  void endOfFrame() override;

 private:
  Engine& engine_;
  std::unique_ptr<NotificationBackend> backend_;
  std::vector<ScheduledNotification> requests_, pending_, delivered_;
};

// The backend that only records (headless runs).
std::unique_ptr<NotificationBackend> makeRecordingNotifications();
// The desktop backend (libnotify and the systemd user manager where present).
std::unique_ptr<NotificationBackend> makeDesktopNotifications(Log& log);

// The command that hands a notification to the systemd user manager: a
// transient timer unit named after the id (so a new schedule of the id can
// stop the old one) that runs notify-send once. Arguments only, never a shell.
std::vector<std::string> systemdTimerCommand(const LocalNotification& n, double delaySeconds,
                                             const std::string& notifySendPath);
std::vector<std::string> systemdStopCommand(int id);
std::string notificationUnitName(int id);

}  // namespace zv
