// The notification service's schedule (one per id, due on the device clock)
// and the command that hands a notification to the systemd user manager.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "energy_fixture.hpp"

namespace {

using NotificationTest = EnergyFixture;

// Remembers what reached it, as a desktop would.
class FakeDesktop : public zv::NotificationBackend {
 public:
  explicit FakeDesktop(std::vector<std::string>& said) : said_(said) {}
  const char* name() const override { return "fake"; }
  void scheduled(const zv::ScheduledNotification& s, double delay) override {
    said_.push_back("handed " + std::to_string(s.notification.id) + " in " + std::to_string(static_cast<int>(delay)));
  }
  bool show(const zv::ScheduledNotification& s) override {
    said_.push_back("shown " + s.notification.title);
    return showWorks;
  }
  bool showWorks = true;

 private:
  std::vector<std::string>& said_;
};

TEST_F(NotificationTest, AnIdReplacesItsEarlierScheduleAndComesDueOnTheDeviceClock) {
  std::vector<std::string> said;
  notifications().setBackend(std::make_unique<FakeDesktop>(said));
  zv::LocalNotification a = EnergyTag1::fullNotification();
  notifications().schedule(a);
  engine->clock().advance(3600);
  a.title = "later";
  notifications().schedule(a);  // same id, an hour on
  zv::LocalNotification other = a;
  other.id = 2;
  other.delayMs = 1000;
  other.title = "other";
  notifications().schedule(other);
  ASSERT_EQ(notifications().pending().size(), 2u);

  engine->clock().advance(2);
  steps(1);
  engine->clock().advance(18000 - 3600 - 2 + 1);  // the first schedule's time: it is gone
  steps(1);
  engine->clock().advance(3600);
  steps(1);
  EXPECT_EQ(said, (std::vector<std::string>{"handed 1 in 18000", "handed 1 in 18000", "handed 2 in 1",
                                            "shown other", "shown later"}));
  EXPECT_TRUE(notifications().pending().empty());
  EXPECT_EQ(notifications().requests().size(), 3u);
  EXPECT_EQ(notifications().delivered().size(), 2u);
}

TEST_F(NotificationTest, HeadlessRunsRecordAndLog) {
  EXPECT_STREQ(notifications().backend().name(), "recording");
  notifications().schedule(EnergyTag1::fullNotification());
  EXPECT_TRUE(engine->log().contains("notification 1 \"Energy Bar is full!\" scheduled in 18000000 ms"));
  // A delay below zero is now; one past any horizon cannot overflow.
  zv::LocalNotification n = EnergyTag1::fullNotification();
  n.id = 7;
  n.delayMs = -5;
  notifications().schedule(n);
  n.id = 8;
  n.delayMs = std::numeric_limits<int64_t>::max();
  notifications().schedule(n);
  steps(1);
  ASSERT_EQ(notifications().delivered().size(), 1u);
  EXPECT_EQ(notifications().delivered()[0].notification.id, 7);
  EXPECT_GT(notifications().pending()[1].dueUtcMicros, notifications().pending()[1].askedUtcMicros);
}

TEST_F(NotificationTest, WithNoServiceOnTheDesktopItIsSaidOnceAndTheGameGoesOn) {
  // No bus address and a runtime directory with neither a bus nor a user manager.
  const std::filesystem::path runtime = std::filesystem::path(::testing::TempDir()) / ("zv_rt-" + std::to_string(getpid()));
  std::filesystem::create_directories(runtime);
  std::optional<std::string> oldBus, oldRuntime;
  if (const char* v = std::getenv("DBUS_SESSION_BUS_ADDRESS")) oldBus = v;
  if (const char* v = std::getenv("XDG_RUNTIME_DIR")) oldRuntime = v;
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  notifications().setBackend(zv::makeDesktopNotifications(engine->log()));
  if (oldBus) setenv("DBUS_SESSION_BUS_ADDRESS", oldBus->c_str(), 1);
  if (oldRuntime) setenv("XDG_RUNTIME_DIR", oldRuntime->c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");

  zv::LocalNotification n = EnergyTag1::fullNotification();
  for (int i = 0; i < 3; ++i) {
    n.delayMs = 0;
    notifications().schedule(n);
    steps(1);
  }
  EXPECT_EQ(engine->log().count("no systemd user session"), 1u);
  // A build without libnotify (the arm64 one, the phone library's) has no
  // bus to look for and says that instead, once all the same.
  EXPECT_EQ(engine->log().count("no session bus") + engine->log().count("built without libnotify"), 1u);
  EXPECT_TRUE(notifications().delivered().empty());
  EXPECT_TRUE(notifications().pending().empty());
  std::filesystem::remove_all(runtime);
}

TEST(SystemdHandOff, AnArgumentVectorWithTheTextsAfterTheOptions) {
  zv::LocalNotification n = EnergyTag1::fullNotification();
  n.title = "--help; rm -rf ~";  // a text is never an option nor a command
  const auto cmd = zv::systemdTimerCommand(n, 18000.4, "/usr/bin/notify-send");
  const std::vector<std::string> want = {"systemd-run",
                                         "--user",
                                         "--quiet",
                                         "--collect",
                                         "--unit=zarvenko-notification-1",
                                         "--description=Zarvenko notification 1",
                                         "--on-active=18001s",
                                         "--timer-property=AccuracySec=1s",
                                         "--",
                                         "/usr/bin/notify-send",
                                         "--app-name=Zarvenko",
                                         "--icon=app_icon",
                                         "--",
                                         "--help; rm -rf ~",
                                         "Come and clear out enemies by taking them down, and clean the city"};
  EXPECT_EQ(cmd, want);
  EXPECT_EQ(zv::systemdStopCommand(1), (std::vector<std::string>{"systemctl", "--user", "--quiet", "stop",
                                                                 "zarvenko-notification-1.timer",
                                                                 "zarvenko-notification-1.service"}));
  // Never in the past.
  EXPECT_EQ(zv::systemdTimerCommand(n, -3, "/n")[6], "--on-active=1s");
}

}  // namespace
