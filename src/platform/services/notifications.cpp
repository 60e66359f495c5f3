/*
 * Keeps a list of timed notifications and hands each to a replaceable backend. A schedule is added
 * to a permanent request record and to the pending list, then passed to the backend. The end of
 * each frame compares pending due times with the engine's clock and moves what the backend manages
 * to show into the delivered list. The command builders at the end only assemble argument lists
 * and run nothing.
 */
#include "platform/services/notifications.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zv {

namespace {

// Inherits the base class's empty hand-over and its show(), which returns true, so a due
// notification counts as delivered although nothing appears.
class RecordingBackend : public NotificationBackend {
 public:
  const char* name() const override { return "recording"; }
};

std::string describe(const LocalNotification& n) {
  return "notification " + std::to_string(n.id) + " \"" + n.title + "\"";
}

}  // namespace

std::unique_ptr<NotificationBackend> makeRecordingNotifications() { return std::make_unique<RecordingBackend>(); }

Notifications::Notifications(Engine& engine) : engine_(engine) {
  backend_ = engine.headless() ? makeRecordingNotifications() : makeDesktopNotifications(engine.log());
}

Notifications::~Notifications() = default;

void Notifications::setBackend(std::unique_ptr<NotificationBackend> backend) {
  // Null installs the recorder, so the other methods can use backend_ without a check.
  backend_ = backend ? std::move(backend) : makeRecordingNotifications();
}

void Notifications::schedule(const LocalNotification& n) {
  const int64_t now = engine_.clock().utcMicros();
  // A negative delay is "now"; a delay past any sensible horizon is clamped
  // so that the due time cannot overflow.
  const int64_t delayMs = std::clamp<int64_t>(n.delayMs, 0, int64_t{1} << 40);
  ScheduledNotification s{n, now, now + delayMs * 1000};
  // The copy in `s` still holds the caller's raw delay; store the clamped one so it agrees with
  // the due time. A delay of -500 is kept as 0 and comes due at the next endOfFrame().
  s.notification.delayMs = delayMs;
  requests_.push_back(s);
  std::erase_if(pending_, [&](const ScheduledNotification& p) { return p.notification.id == n.id; });
  pending_.push_back(s);
  engine_.log().info(describe(n) + " scheduled in " + std::to_string(delayMs) + " ms");
  backend_->scheduled(s, static_cast<double>(delayMs) / 1000.0);
}

void Notifications::cancel(int id) {
  const size_t before = pending_.size();
  std::erase_if(pending_, [&](const ScheduledNotification& p) { return p.notification.id == id; });
  if (pending_.size() != before) engine_.log().info("notification " + std::to_string(id) + " cancelled");
  // The backend is told even when nothing was pending here, as it may hold a schedule of its own.
  backend_->cancelled(id);
}

void Notifications::endOfFrame() {
  if (pending_.empty()) return;
  const int64_t now = engine_.clock().utcMicros();
  for (size_t i = 0; i < pending_.size();) {
    if (pending_[i].dueUtcMicros > now) {
      ++i;
      continue;
    }
    // Copied out because the erase destroys the entry. `i` stays put afterwards, since the next
    // entry slides into its place.
    ScheduledNotification due = pending_[i];
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    // The entry has already left pending_, so a failed show is not tried again and is not recorded
    // as delivered.
    if (backend_->show(due)) {
      delivered_.push_back(due);
      engine_.log().info(describe(due.notification) + " shown (" + backend_->name() + ")");
    }
  }
}

std::string notificationUnitName(int id) { return "zarvenko-notification-" + std::to_string(id); }

std::vector<std::string> systemdStopCommand(int id) {
  // systemd-run makes a timer and a service under one name: stopping the first prevents a later
  // start, stopping the second ends one already running.
  return {"systemctl", "--user", "--quiet", "stop", notificationUnitName(id) + ".timer",
          notificationUnitName(id) + ".service"};
}

std::vector<std::string> systemdTimerCommand(const LocalNotification& n, double delaySeconds,
                                             const std::string& notifySendPath) {
  // Whole seconds, at least one: the timer cannot fire in the past.
  const long long secs = std::max(1LL, static_cast<long long>(std::ceil(std::max(0.0, delaySeconds))));
  // --collect unloads the unit even after a failure, which frees its name for the next schedule of
  // the id. The first "--" ends systemd-run's own options. A delay of 2.1 seconds gives
  // --on-active=3s, and 0 gives 1s.
  std::vector<std::string> cmd = {"systemd-run",
                                  "--user",
                                  "--quiet",
                                  "--collect",
                                  "--unit=" + notificationUnitName(n.id),
                                  "--description=Zarvenko notification " + std::to_string(n.id),
                                  "--on-active=" + std::to_string(secs) + "s",
                                  "--timer-property=AccuracySec=1s",
                                  "--",
                                  notifySendPath,
                                  "--app-name=Zarvenko"};
  if (!n.largeIcon.empty()) cmd.push_back("--icon=" + n.largeIcon);
  // The title and text go after "--" so that no text can read as an option.
  cmd.push_back("--");
  cmd.push_back(n.title);
  cmd.push_back(n.text);
  return cmd;
}

}  // namespace zv
