// Delayed calls and timed sequences: due at their time in game time, frozen
// with the time scale, ended with their object, and bounded when a frozen
// game asks for the same call on every frame.
#include <gtest/gtest.h>

#include <string>

#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/schedule/messages.hpp"
#include "platform/schedule/task.hpp"
#include "support/headless_fixture.hpp"

// Counts the calls it gets by name, with the frame they came in.
class Timed : public zv::Component {
  ZV_COMPONENT(Timed)
 public:
  int rings = 0, ticks = 0, shouts = 0;
  long firstRingFrame = -1;
  std::string heard;
  std::string steps;  // what the sequence got through
  bool askEveryFrame = false;
  bool startSequence = false;  // starts the sequence in its next frame step

  void Ring() {
    ++rings;
    if (firstRingFrame < 0) firstRingFrame = engine().time().frameCount();
  }
  void Tick() { ++ticks; }
  void Shout(std::string s) { heard += s + ";"; ++shouts; }
  void StopTicking() { cancelInvoke("Tick"); }
  void update() override {
    if (askEveryFrame) invoke("Ring", 1.0f);
    if (startSequence) {
      startSequence = false;
      startCoroutine(sequence());
    }
  }

  // Ends itself in one of four ways, at once or after a frame.
  zv::Task endsItself(int how, bool atOnce) {
    steps += "x";
    if (!atOnce) co_await zv::nextFrame();
    steps += "y";
    switch (how) {
      case 0: world().destroyImmediate(gameObject()); break;
      case 1: gameObject().setActive(false); break;
      case 2: stopAllCoroutines(); break;
      default: world().destroyImmediate(*this); break;
    }
    co_await zv::nextFrame();
    steps += "z";  // never reached
  }

  zv::Task sequence() {
    steps += "a";
    co_await zv::nextFrame();
    steps += "b";
    co_await zv::waitSeconds(0.5f);
    steps += "c";
    co_await zv::waitSeconds(1.0f);
    steps += "d";
  }
};

ZV_REGISTER(Timed) {
  b.op("Ring", &Timed::Ring);
  b.op("Tick", &Timed::Tick);
  b.op("Shout", &Timed::Shout);
  b.op("StopTicking", &Timed::StopTicking);
}

namespace {

constexpr float kStep = 0.02f;

class Schedule : public zvtest::HeadlessFixture {
 protected:
  Schedule() { t_ = &engine->world().create("T").addComponent<Timed>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->step(kStep);
  }
  Timed* t_;
};

TEST_F(Schedule, AOnceCallRunsInTheFrameItComesDue) {
  struct Case {
    float delay;
    int frame;  // the frame (of 0.02 s) it runs in
  };
  const Case cases[] = {{0.0f, 1}, {0.01f, 1}, {0.02f, 1}, {0.1f, 5}, {0.105f, 6}, {1.0f, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    zv::Engine e(zvtest::quietOptions());
    Timed& t = e.world().create("T").addComponent<Timed>();
    ASSERT_TRUE(t.invoke("Ring", c.delay));
    for (int i = 0; i < 60; ++i) e.step(kStep);
    EXPECT_EQ(t.rings, 1);
    EXPECT_EQ(t.firstRingFrame, c.frame);
  }
}

TEST_F(Schedule, RepeatingCallsKeepTheirRateUntilCancelled) {
  t_->invokeRepeating("Tick", 0.1f, 0.25f);
  EXPECT_TRUE(t_->isInvoking("Tick"));
  frames(50);  // one second: at 0.1, 0.35, 0.6, 0.85
  EXPECT_EQ(t_->ticks, 4);
  t_->invoke("StopTicking", 0.0f);  // cancelled from inside a call
  frames(50);
  EXPECT_EQ(t_->ticks, 4);
  EXPECT_FALSE(t_->isInvoking("Tick"));
}

TEST_F(Schedule, ARepeatingCallWithoutARateRunsOncePerFrame) {
  t_->invokeRepeating("Tick", 0.0f, 0.0f);
  frames(10);
  EXPECT_EQ(t_->ticks, 10);
}

TEST_F(Schedule, UnknownOperationsAreRefusedWithALogLine) {
  EXPECT_FALSE(t_->invoke("Fly", 1.0f));
  EXPECT_FALSE(t_->invokeRepeating("Fly", 1.0f, 1.0f));
  EXPECT_EQ(engine->scheduler().pendingCalls(), 0u);
  EXPECT_TRUE(engine->log().contains("Timed.Fly"));
}

TEST_F(Schedule, CallsAndSequencesStandStillAtTimeScaleZero) {
  t_->invoke("Ring", 0.12f);
  t_->startSequence = true;
  frames(1);
  EXPECT_EQ(t_->steps, "a") << "runs at once up to its first wait";
  frames(1);
  EXPECT_EQ(t_->steps, "ab") << "the next frame";
  engine->time().setTimeScale(0.0f);
  frames(200);
  EXPECT_EQ(t_->rings, 0);
  EXPECT_EQ(t_->steps, "ab");
  engine->time().setTimeScale(1.0f);
  frames(4);
  EXPECT_EQ(t_->rings, 1);
  frames(25);
  EXPECT_EQ(t_->steps, "abc");
  frames(50);
  EXPECT_EQ(t_->steps, "abcd");
  EXPECT_EQ(engine->scheduler().runningSequences(), 0u);
}

TEST_F(Schedule, AFrozenGameAskingEveryFrameKeepsOneCallDueAtTheFirstTime) {
  engine->time().setTimeScale(0.0f);
  t_->askEveryFrame = true;
  frames(1000);
  EXPECT_EQ(engine->scheduler().pendingCalls(), 1u) << "asked 1000 times, waiting once";
  engine->time().setTimeScale(1.0f);
  t_->askEveryFrame = false;
  frames(50);  // the first ask came due one second of game time later
  EXPECT_EQ(t_->rings, 1);
  EXPECT_EQ(t_->firstRingFrame, 1000 + 50);
  frames(100);
  EXPECT_EQ(t_->rings, 1);
  EXPECT_EQ(engine->scheduler().pendingCalls(), 0u);
}

TEST_F(Schedule, AnotherCallPerRequestEachComingDueAtItsOwnTimeButNoneForAFrozenFrame) {
  // Asked on ten running frames: ten calls wait, and each rings a second
  // after its own request.
  for (int i = 0; i < 10; ++i) {
    t_->invokeAnother("Ring", 1.0f);
    frames(1);
  }
  EXPECT_EQ(engine->scheduler().pendingCalls(), 10u);
  // Asked again and again while frozen: these would all come due at the same
  // moment, so they are one call.
  engine->time().setTimeScale(0.0f);
  for (int i = 0; i < 500; ++i) {
    t_->invokeAnother("Ring", 1.0f);
    frames(1);
  }
  EXPECT_EQ(engine->scheduler().pendingCalls(), 11u);
  engine->time().setTimeScale(1.0f);
  frames(35);  // 0.9 s of game time since the first request
  EXPECT_EQ(t_->rings, 0) << "the frozen frames count for nothing";
  frames(20);
  EXPECT_EQ(t_->rings, 11);
  EXPECT_EQ(engine->scheduler().pendingCalls(), 0u);
  EXPECT_FALSE(t_->invokeAnother("NoSuchOperation", 1.0f));
}

TEST_F(Schedule, CallsAndSequencesEndWithTheirObject) {
  struct Case {
    const char* how;
    void (*end)(zv::World&, Timed&);
    int ringsLater;
  };
  const Case cases[] = {
      {"destroyed", [](zv::World& w, Timed& t) { w.destroy(t.gameObject()); }, 0},
      {"destroyed at once", [](zv::World& w, Timed& t) { w.destroyImmediate(t.gameObject()); }, 0},
      {"component destroyed", [](zv::World& w, Timed& t) { w.destroyImmediate(t); }, 0},
      // Switching off stops sequences; delayed calls still come, as phone engines do.
      {"switched off", [](zv::World&, Timed& t) { t.gameObject().setActive(false); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    zv::Engine e(zvtest::quietOptions());
    Timed& t = e.world().create("T").addComponent<Timed>();
    zv::Ref<Timed> ref(&t);
    t.invoke("Ring", 0.5f);
    t.startSequence = true;
    e.step(kStep);
    e.step(kStep);
    c.end(e.world(), t);
    for (int i = 0; i < 100; ++i) e.step(kStep);
    EXPECT_EQ(e.scheduler().runningSequences(), 0u);
    if (Timed* alive = ref.get()) {
      EXPECT_EQ(alive->rings, c.ringsLater);
      EXPECT_EQ(alive->steps, "ab");
    } else {
      EXPECT_EQ(c.ringsLater, 0);
    }
  }
}

TEST_F(Schedule, ASequenceMayEndItsOwnObjectFromInside) {
  const char* ways[] = {"destroys its object at once", "switches its object off", "stops its own sequences",
                        "destroys its component at once"};
  for (int how = 0; how < 4; ++how) {
    for (bool atOnce : {false, true}) {
      SCOPED_TRACE(std::string(ways[how]) + (atOnce ? ", before its first wait" : ", after a frame"));
      zv::Engine e(zvtest::quietOptions());
      Timed& t = e.world().create("T").addComponent<Timed>();
      zv::Ref<Timed> ref(&t);
      e.step(kStep);
      t.startCoroutine(t.endsItself(how, atOnce));
      for (int i = 0; i < 5; ++i) e.step(kStep);
      EXPECT_EQ(e.scheduler().runningSequences(), 0u);
      if (Timed* alive = ref.get()) {
        EXPECT_EQ(alive->steps, "xy");
      }
    }
  }
}

TEST_F(Schedule, MessagesReachEveryReceiverOnTheWay) {
  zv::World& w = engine->world();
  zv::GameObject& child = w.create("Child", &t_->gameObject());
  Timed& c = child.addComponent<Timed>();
  zv::GameObject& grand = w.create("Grand", &child);
  Timed& g = grand.addComponent<Timed>();
  w.create("Silent", &child);  // no receiver there: skipped

  EXPECT_EQ(zv::sendMessage(child, "Shout", zv::Value{std::string("only")}), 1);
  EXPECT_EQ(zv::sendMessageUpwards(grand, "Shout", zv::Value{std::string("up")}), 3);
  EXPECT_EQ(zv::broadcastMessage(t_->gameObject(), "Shout", zv::Value{std::string("down")}), 3);
  grand.setActive(false);
  EXPECT_EQ(zv::broadcastMessage(t_->gameObject(), "Shout", zv::Value{std::string("again")}), 2);
  EXPECT_EQ(zv::sendMessage(child, "NobodyHasThis"), 0);
  EXPECT_EQ(t_->heard, "up;down;again;");
  EXPECT_EQ(c.heard, "only;up;down;again;");
  EXPECT_EQ(g.heard, "up;down;");
}

}  // namespace
