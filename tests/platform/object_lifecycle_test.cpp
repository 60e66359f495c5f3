// The lifecycle of components: which calls come, in which order, for objects
// made, activated, disabled and destroyed before or during a frame; weak
// references after a destroy; finding objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/object/deferred_content.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "support/headless_fixture.hpp"

namespace {

std::string& journal() {
  static std::string j;
  return j;
}

}  // namespace

// Writes every call it gets into the journal as "Name:hook ".
class LifeProbe : public zv::Component {
  ZV_COMPONENT(LifeProbe)
 public:
  std::string label;  // set by the builder; awake writes it when not empty
  std::function<void(LifeProbe&)> onFrame;  // a test's action inside the frame step
  int frames = 0;
  zv::Vec3 awakePos{-1.0f};

  void note(const char* hook) { journal() += gameObject().name() + ":" + hook + " "; }
  void awake() override {
    awakePos = transform().position();
    note("awake");
    if (!label.empty()) journal() += "(" + label + ") ";
  }
  void onEnable() override { note("onEnable"); }
  void start() override { note("start"); }
  void fixedUpdate() override { note("fixedUpdate"); }
  void update() override {
    note("update");
    ++frames;
    if (onFrame) onFrame(*this);
  }
  void onGui() override { note("onGui"); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }
};

ZV_REGISTER(LifeProbe) { b.field("frames", &LifeProbe::frames); }

namespace {

// One physics step per frame keeps the journal easy to read.
constexpr float kStep = zv::Time::kFixedDeltaTime;

LifeProbe& makeIn(zv::World& w, const std::string& name, zv::GameObject* parent = nullptr) {
  return w.create(name, parent).addComponent<LifeProbe>();
}

class Lifecycle : public zvtest::HeadlessFixture {
 protected:
  Lifecycle() { journal().clear(); }
  zv::World& w() { return engine->world(); }
  LifeProbe& make(const std::string& name, zv::GameObject* parent = nullptr) { return makeIn(w(), name, parent); }
  // The journal of one more frame.
  std::string frame() {
    journal().clear();
    engine->step(kStep);
    std::string j = journal();
    if (!j.empty()) j.pop_back();
    return j;
  }
  std::string taken() {
    std::string j = journal();
    journal().clear();
    if (!j.empty()) j.pop_back();
    return j;
  }
};

TEST_F(Lifecycle, AnObjectMadeBeforeTheFirstFrameRunsEveryStepInOrder) {
  LifeProbe& a = make("A");
  EXPECT_EQ(taken(), "A:awake A:onEnable") << "creation calls come at once";
  EXPECT_EQ(frame(), "A:start A:fixedUpdate A:update A:onGui");
  EXPECT_EQ(frame(), "A:fixedUpdate A:update A:onGui");
  a.onFrame = [](LifeProbe& self) { self.world().destroy(self.gameObject()); };
  EXPECT_EQ(frame(), "A:fixedUpdate A:update A:onGui A:onDisable A:onDestroy") << "destroyed at the end of the frame";
  EXPECT_EQ(frame(), "");
}

TEST(LifecycleMidFrame, ObjectsMadeOrChangedMidFrameStartBeforeTheirFirstStep) {
  struct Case {
    const char* name;
    std::function<void(zv::World&, LifeProbe& host)> arrange;  // before frame 1
    std::vector<std::string> frames;                           // journal of frames 1, 2, 3
  };
  const Case cases[] = {
      {"made in another's frame step",
       [](zv::World& w, LifeProbe& host) {
         host.onFrame = [&w](LifeProbe& self) {
           if (self.frames == 1) makeIn(w, "B");
         };
       },
       {"H:start H:fixedUpdate H:update B:awake B:onEnable H:onGui",
        "B:start H:fixedUpdate B:fixedUpdate H:update B:update H:onGui B:onGui",
        "H:fixedUpdate B:fixedUpdate H:update B:update H:onGui B:onGui"}},
      {"added to an inactive object, activated later",
       [](zv::World& w, LifeProbe& host) {
         zv::GameObject& c = w.create("C");
         c.setActive(false);
         c.addComponent<LifeProbe>();
         host.onFrame = [&c](LifeProbe& self) {
           if (self.frames == 2) c.setActive(true);
         };
       },
       {"H:start H:fixedUpdate H:update H:onGui",
        "H:fixedUpdate H:update C:awake C:onEnable H:onGui",
        "C:start H:fixedUpdate C:fixedUpdate H:update C:update H:onGui C:onGui"}},
      {"made and destroyed in the same frame",
       [](zv::World& w, LifeProbe& host) {
         host.onFrame = [&w](LifeProbe& self) {
           if (self.frames == 1) w.destroy(makeIn(w, "D").gameObject());
         };
       },
       {"H:start H:fixedUpdate H:update D:awake D:onEnable H:onGui D:onDisable D:onDestroy",
        "H:fixedUpdate H:update H:onGui", "H:fixedUpdate H:update H:onGui"}},
      {"destroyed at once by another mid-step",
       [](zv::World& w, LifeProbe& host) {
         zv::GameObject& d = makeIn(w, "E").gameObject();
         host.onFrame = [&w, &d](LifeProbe& self) {
           if (self.frames == 2) w.destroyImmediate(d);
         };
       },
       {"H:start E:start H:fixedUpdate E:fixedUpdate H:update E:update H:onGui E:onGui",
        "H:fixedUpdate E:fixedUpdate H:update E:onDisable E:onDestroy H:onGui",
        "H:fixedUpdate H:update H:onGui"}},
      {"disabled and enabled again",
       [](zv::World& w, LifeProbe& host) {
         LifeProbe& f = makeIn(w, "F");
         host.onFrame = [&f](LifeProbe& self) {
           if (self.frames == 1) f.setEnabled(false);
           if (self.frames == 2) f.setEnabled(true);
         };
       },
       {"H:start F:start H:fixedUpdate F:fixedUpdate H:update F:onDisable H:onGui",
        // Switched on again during the frame step, later in creation order: it steps this frame.
        "H:fixedUpdate H:update F:onEnable F:update H:onGui F:onGui",
        "H:fixedUpdate F:fixedUpdate H:update F:update H:onGui F:onGui"}},
      {"a parent switched off and on",
       [](zv::World& w, LifeProbe& host) {
         LifeProbe& p = makeIn(w, "P");
         makeIn(w, "K", &p.gameObject());
         host.onFrame = [&p](LifeProbe& self) {
           if (self.frames == 1) p.gameObject().setActive(false);
           if (self.frames == 2) p.gameObject().setActive(true);
         };
       },
       {"H:start P:start K:start H:fixedUpdate P:fixedUpdate K:fixedUpdate H:update P:onDisable K:onDisable H:onGui",
        "H:fixedUpdate H:update P:onEnable K:onEnable P:update K:update H:onGui P:onGui K:onGui",
        "H:fixedUpdate P:fixedUpdate K:fixedUpdate H:update P:update K:update H:onGui P:onGui K:onGui"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zv::Engine e(zvtest::quietOptions());
    LifeProbe& host = makeIn(e.world(), "H");
    c.arrange(e.world(), host);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      journal().clear();
      e.step(kStep);
      std::string j = journal();
      if (!j.empty()) j.pop_back();
      EXPECT_EQ(j, c.frames[i]) << "frame " << i + 1;
    }
  }
}

TEST_F(Lifecycle, FieldsSetInsideABuildScopeAreInPlaceForAwake) {
  {
    zv::World::BuildScope scope(w());
    LifeProbe& a = make("A");
    a.label = "authored";
    EXPECT_EQ(taken(), "") << "no creation call inside the scope";
    make("B", &a.gameObject()).label = "child";
  }
  EXPECT_EQ(taken(), "A:awake (authored) A:onEnable B:awake (child) B:onEnable");
}

TEST_F(Lifecycle, AnInstantiatedCopyWakesWhereItWasPlaced) {
  auto prefab = zv::makePrefab("Bullet", [](zv::World& w) -> zv::GameObject& {
    zv::GameObject& g = w.create("Bullet");
    g.addComponent<LifeProbe>().label = "from the template";
    w.create("Tip", &g).addComponent<LifeProbe>();
    return g;
  });
  zv::GameObject* a = w().instantiate(prefab, {1, 2, 3}, zv::fromEuler(0, 90, 0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(taken(), "Bullet:awake (from the template) Bullet:onEnable Tip:awake Tip:onEnable");
  EXPECT_EQ(a->getComponent<LifeProbe>()->awakePos, zv::Vec3(1, 2, 3)) << "placed before it wakes";
  zv::GameObject* b = w().instantiate(prefab, {0, 0, 0}, zv::Quat(1, 0, 0, 0));
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->transform().position(), zv::Vec3(1, 2, 3)) << "copies are independent";
  EXPECT_EQ(w().instantiate(nullptr), nullptr);
  EXPECT_TRUE(engine->log().contains("The object you want to instantiate is null."));
}

TEST_F(Lifecycle, ARefEmptiesWhenItsObjectGoes) {
  LifeProbe& a = make("A");
  zv::Ref<LifeProbe> comp(&a);
  zv::Ref<zv::GameObject> obj(&a.gameObject());
  zv::Ref<zv::GameObject> never;
  w().destroy(a.gameObject());
  EXPECT_TRUE(comp) << "a destroy waits for the end of the frame";
  engine->step(kStep);
  EXPECT_FALSE(comp);
  EXPECT_FALSE(obj);
  EXPECT_EQ(obj.get(), nullptr);
  EXPECT_TRUE(obj.wasDestroyed());
  EXPECT_FALSE(never.wasDestroyed());

  LifeProbe& later = make("Later");
  zv::Ref<LifeProbe> r(&later);
  w().destroy(later.gameObject(), 0.1f);  // five frames of 0.02 s
  for (int i = 0; i < 4; ++i) engine->step(kStep);
  EXPECT_TRUE(r);
  engine->step(kStep);
  EXPECT_FALSE(r);

  LifeProbe& part = make("Part");
  LifeProbe& other = part.gameObject().addComponent<LifeProbe>();
  zv::Ref<LifeProbe> pr(&part), po(&other);
  w().destroyImmediate(part);
  EXPECT_FALSE(pr) << "destroying a component leaves the object and its others";
  EXPECT_TRUE(po);
  zv::Ref<LifeProbe> late(&part);
  EXPECT_FALSE(late) << "a Ref taken after the destroy is empty";
  EXPECT_FALSE(late.wasDestroyed());
}

// Objects that go free their place for the ones made after them: a Ref to a
// gone object must stay empty however many newcomers take its place, and
// the newcomers' own Refs must hold.
TEST_F(Lifecycle, ARefToAGoneObjectStaysEmptyWhileNewObjectsTakeItsPlace) {
  std::vector<zv::Ref<zv::GameObject>> gone;
  for (int round = 0; round < 3; ++round) {
    std::vector<zv::GameObject*> made;
    for (int i = 0; i < 50; ++i) made.push_back(&make("Round" + std::to_string(round)).gameObject());
    std::vector<zv::Ref<zv::GameObject>> live(made.begin(), made.end());
    for (auto& r : gone) EXPECT_FALSE(r) << "round " << round;
    for (auto& r : live) EXPECT_TRUE(r) << "round " << round;
    for (zv::GameObject* g : made) w().destroyImmediate(*g);
    engine->step(kStep);
    for (auto& r : live) {
      EXPECT_FALSE(r) << "round " << round;
      EXPECT_TRUE(r.wasDestroyed());
      gone.push_back(r);
    }
  }
}

TEST_F(Lifecycle, FindingByNameAndTagSeesActiveObjectsOnly) {
  zv::GameObject& root = w().create("Root");
  zv::GameObject& kid = w().create("Kid", &root);
  kid.setTag("Enemy");
  zv::GameObject& other = w().create("Kid");
  other.setTag("Enemy");
  root.setActive(false);  // hides Kid under it

  EXPECT_EQ(w().find("Kid"), &other);
  EXPECT_EQ(w().find("Root"), nullptr);
  EXPECT_EQ(w().findAny("Root"), &root);
  EXPECT_EQ(w().findAny("Kid"), &kid) << "the first made, active or not";
  EXPECT_EQ(w().findWithTag("Enemy"), &other);
  EXPECT_EQ(w().findAllWithTag("Enemy").size(), 1u);
  EXPECT_EQ(w().findPath("/Root/Kid"), &kid);
  EXPECT_EQ(w().findPath("/Kid"), &other);
  EXPECT_EQ(w().findPath("/Root/Nobody"), nullptr);
  EXPECT_EQ(w().findPath("Root"), nullptr);
  EXPECT_EQ(kid.path(), "/Root/Kid");

  root.setActive(true);
  EXPECT_EQ(w().findAllWithTag("Enemy").size(), 2u);
  w().destroy(other);
  engine->step(kStep);
  EXPECT_EQ(w().find("Kid"), &kid);
  EXPECT_EQ(w().findWithTag("Enemy"), &kid);
}

// A tag is asked for again and again (each walker of a crowd asks for its
// escape point): every change between two asks must show in the answer.
TEST_F(Lifecycle, ATagAnswerFollowsEveryChangeBetweenAsks) {
  EXPECT_EQ(w().findWithTag("Exit"), nullptr);
  zv::GameObject& first = w().create("First");
  zv::GameObject& second = w().create("Second");
  second.setTag("Exit");
  EXPECT_EQ(w().findWithTag("Exit"), &second) << "a new tag after a miss";
  EXPECT_EQ(w().findWithTag("Exit"), &second);
  first.setTag("Exit");
  EXPECT_EQ(w().findWithTag("Exit"), &first) << "the first made wins";
  first.setActive(false);
  EXPECT_EQ(w().findWithTag("Exit"), &second) << "switched off";
  first.setActive(true);
  EXPECT_EQ(w().findWithTag("Exit"), &first) << "switched on";
  zv::GameObject& holder = w().create("Holder");
  first.setParent(&holder);
  holder.setActive(false);
  EXPECT_EQ(w().findWithTag("Exit"), &second) << "a parent switched off";
  holder.setActive(true);
  first.setTag("Untagged");
  EXPECT_EQ(w().findWithTag("Exit"), &second) << "tag taken away";
  w().destroyImmediate(second);
  EXPECT_EQ(w().findWithTag("Exit"), nullptr) << "destroyed";
  zv::GameObject& third = w().create("Third");
  third.setTag("Exit");
  EXPECT_EQ(w().findWithTag("Exit"), &third) << "made after a destroy";
}

}  // namespace

// Classes that override only some of the step hooks, one through its base.
class OnlyFixed : public zv::Component {
  ZV_COMPONENT(OnlyFixed)
 public:
  void fixedUpdate() override { journal() += gameObject().name() + ":fixedUpdate "; }
};
ZV_REGISTER(OnlyFixed) {}

class FrameAndGui : public zv::Component {
  ZV_COMPONENT(FrameAndGui)
 public:
  void update() override { journal() += gameObject().name() + ":update "; }
  void onGui() override { journal() += gameObject().name() + ":onGui "; }
};
ZV_REGISTER(FrameAndGui) {}

// Declares no hook of its own: it steps through its base's.
class InheritsFrame : public FrameAndGui {
  ZV_COMPONENT(InheritsFrame)
};
ZV_REGISTER(InheritsFrame) { b.base<FrameAndGui>(); }

class Silent : public zv::Component {
  ZV_COMPONENT(Silent)
};
ZV_REGISTER(Silent) {}

TEST_F(Lifecycle, EachStepHookReachesItsOverridersInCreationOrder) {
  EXPECT_EQ(Silent::staticClass().hooks, 0u);
  EXPECT_EQ(OnlyFixed::staticClass().hooks, unsigned(zv::kHookFixedUpdate));
  EXPECT_EQ(InheritsFrame::staticClass().hooks, unsigned(zv::kHookUpdate | zv::kHookGui));

  w().create("a").addComponent<InheritsFrame>();
  w().create("b").addComponent<OnlyFixed>();
  w().create("s").addComponent<Silent>();
  auto& c = w().create("c").addComponent<FrameAndGui>();
  LifeProbe& d = make("d");
  w().create("e").addComponent<OnlyFixed>();
  frame();  // the start calls
  EXPECT_EQ(frame(), "b:fixedUpdate d:fixedUpdate e:fixedUpdate a:update c:update d:update a:onGui c:onGui d:onGui");

  // Switched off and on again: it keeps its place, not the end of the list.
  c.setEnabled(false);
  EXPECT_EQ(frame(), "b:fixedUpdate d:fixedUpdate e:fixedUpdate a:update d:update a:onGui d:onGui");
  c.setEnabled(true);
  EXPECT_EQ(frame(), "b:fixedUpdate d:fixedUpdate e:fixedUpdate a:update c:update d:update a:onGui c:onGui d:onGui");

  // Gone objects leave every list.
  w().destroy(d.gameObject());
  w().destroy(*w().findAny("b"));
  frame();
  EXPECT_EQ(frame(), "e:fixedUpdate a:update c:update a:onGui c:onGui");
}

// Every class the game registers, checked against what its objects really
// do: a class whose hook bits miss an override would silently stop stepping.
// The answer comes from the component's own table of virtual calls, read
// through GCC's bound member pointers, so this runs where GCC builds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
TEST_F(Lifecycle, EveryRegisteredClassStepsThroughEachHookItOverrides) {
  using Fn = void (*)(zv::Component*);
  auto hooksOf = [](zv::Component& c, zv::Component& plain) {
    unsigned m = 0;
    if (Fn(c.*(&zv::Component::fixedUpdate)) != Fn(plain.*(&zv::Component::fixedUpdate))) m |= zv::kHookFixedUpdate;
    if (Fn(c.*(&zv::Component::update)) != Fn(plain.*(&zv::Component::update))) m |= zv::kHookUpdate;
    if (Fn(c.*(&zv::Component::onGui)) != Fn(plain.*(&zv::Component::onGui))) m |= zv::kHookGui;
    return m;
  };
  int checked = 0;
  // Made inside a build scope and gone before it closes: no class wakes.
  zv::World::BuildScope scope(w());
  zv::GameObject& holder = w().create("holder");
  zv::Component& plain = holder.addComponent<Silent>();
  for (const zv::ClassInfo* cls : zv::ClassRegistry::get().all()) {
    if (!cls->add) continue;
    zv::Component* c = holder.addComponent(*cls);
    ASSERT_NE(c, nullptr) << cls->name;
    EXPECT_EQ(cls->hooks, hooksOf(*c, plain)) << cls->name;
    ++checked;
  }
  w().destroyImmediate(holder);
  EXPECT_GT(checked, 100);  // the game's classes are linked in, not only this file's
}
#pragma GCC diagnostic pop
#endif

// Content left unmade until needed: made the first time its object comes on,
// in creation order like any build, and only once; a tool's ask for all of it
// makes what is still waiting, switched on or not, nested content too.
TEST_F(Lifecycle, DeferredContentIsMadeOnceWhenItsObjectFirstComesOnOrWhenAllIsAskedFor) {
  int builds = 0;
  auto defer = [&](zv::GameObject& holder, std::function<void(zv::GameObject&)> more) {
    holder.addComponent<zv::DeferredContent>().build = [&builds, more](zv::GameObject& g) {
      ++builds;
      LifeProbe& a = makeIn(g.world(), g.name() + ".A", &g);
      a.label = "field in place";
      makeIn(g.world(), g.name() + ".B", &g);
      if (more) more(g);
    };
  };
  zv::GameObject& group = w().create("Group");
  group.setActive(false);
  defer(group, nullptr);
  engine->step(kStep);
  EXPECT_TRUE(group.children().empty()) << "nothing is made while the object is off";
  EXPECT_EQ(builds, 0);

  journal().clear();
  group.setActive(true);
  EXPECT_EQ(taken(), "Group.A:awake (field in place) Group.A:onEnable Group.B:awake Group.B:onEnable");
  ASSERT_EQ(group.children().size(), 2u);
  group.setActive(false);
  group.setActive(true);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(group.children().size(), 2u);

  // Asked for by a tool: made where they are, still off, nested ones as well.
  zv::GameObject& outer = w().create("Outer");
  outer.setActive(false);
  defer(outer, [&](zv::GameObject& g) {
    zv::GameObject& inner = g.world().create("Inner", &g);
    defer(inner, nullptr);
  });
  journal().clear();
  EXPECT_TRUE(zv::DeferredContent::makeAll(w()));
  EXPECT_EQ(builds, 3);
  EXPECT_NE(w().findPath("/Outer/Inner/Inner.A"), nullptr);
  EXPECT_FALSE(outer.activeInHierarchy());
  EXPECT_EQ(taken(), "") << "made switched off: nothing wakes";
  EXPECT_FALSE(zv::DeferredContent::makeAll(w())) << "nothing left to make";
}

// Objects and parts that go in one frame leave every list at its end; what
// stays keeps its creation order (the first "Twin" made is the one found).
TEST_F(Lifecycle, WhatGoesInAFrameLeavesEveryListAndTheRestKeepTheirOrder) {
  make("Twin").label = "first";
  zv::GameObject& second = make("Twin").gameObject();
  zv::GameObject& third = make("Twin").gameObject();
  zv::GameObject& keeper = w().create("Keeper");
  for (const char* l : {"p1", "p2", "p3"}) keeper.addComponent<LifeProbe>().label = l;
  zv::GameObject& child = make("Child", &keeper).gameObject();
  engine->step(kStep);
  const size_t before = w().componentCount();

  zv::GameObject& first = *w().findAny("Twin");
  w().destroy(first);
  w().destroy(*keeper.getComponents<LifeProbe>()[1]);
  w().destroy(child);
  engine->step(kStep);

  EXPECT_EQ(w().findAny("Twin"), &second);
  EXPECT_EQ(w().componentCount(), before - 3);
  std::vector<std::string> labels;
  for (LifeProbe* p : keeper.getComponents<LifeProbe>()) labels.push_back(p->label);
  EXPECT_EQ(labels, (std::vector<std::string>{"p1", "p3"}));
  EXPECT_TRUE(keeper.children().empty());
  std::vector<zv::GameObject*> order;
  for (auto& o : w().objects()) order.push_back(o.get());
  EXPECT_EQ(order, (std::vector<zv::GameObject*>{&second, &third, &keeper}));
  EXPECT_EQ(frame(), "Twin:fixedUpdate Twin:fixedUpdate Keeper:fixedUpdate Keeper:fixedUpdate Twin:update Twin:update "
                     "Keeper:update Keeper:update Twin:onGui Twin:onGui Keeper:onGui Keeper:onGui");
}
