// Figures whose limbs share one broadphase box: every query, trigger event
// and contact must come out exactly as it does for the same limbs as lone
// colliders. Each case plays one scene twice, limbs as figure parts and as
// lone colliders, and compares what the game would see, to the last bit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "physics_fixture.hpp"

namespace {

using phystest::PhysicsFixture;
using zv::Vec3;

std::string bits(const Vec3& v) {
  char s[96];
  std::snprintf(s, sizeof s, "(%a %a %a)", static_cast<double>(v.x), static_cast<double>(v.y),
                static_cast<double>(v.z));
  return s;
}

std::string describe(const zv::RaycastHit& h) {
  char d[32];
  std::snprintf(d, sizeof d, " %a ", static_cast<double>(h.distance));
  return h.gameObject()->name() + d + bits(h.point) + bits(h.normal);
}

// Every hit, nearest first (a ray's own order is the broadphase's, which the
// callers sort), ties by name.
std::vector<std::string> describeAll(std::vector<zv::RaycastHit> hits) {
  std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.gameObject()->name() < b.gameObject()->name();
  });
  std::vector<std::string> out;
  for (const auto& h : hits) out.push_back(describe(h));
  return out;
}

// Every trigger enter of every object that has one, in the order they came.
std::vector<std::string> journal;

class EnterJournal : public zv::Component {
  ZV_COMPONENT(EnterJournal)
 public:
  void onTriggerEnter(zv::Collider& other) override {
    journal.push_back(gameObject().name() + " <- " + other.gameObject().name());
  }
};

class FigureParts : public PhysicsFixture {
 protected:
  bool parts = false;  // the limbs as figure parts, or as lone colliders
  std::vector<zv::GameObject*> made;

  zv::GameObject& top(const std::string& name, const Vec3& at) {
    zv::GameObject& g = object(name, at);
    made.push_back(&g);
    return g;
  }

  // A person as the game builds one: a trigger on the root, solid limbs on
  // bones below it, nested and overlapping.
  zv::GameObject& figure(const std::string& name, const Vec3& at, float yaw) {
    zv::World::BuildScope scope(world());
    auto& root = top(name, at);
    root.transform().setRotation(zv::fromEuler(0.0f, yaw, 0.0f));
    auto& t = root.addComponent<zv::CapsuleCollider>();
    t.setIsTrigger(true);
    t.setRadius(0.3f);
    t.setHeight(1.8f);
    t.setCenter(zv::Vec3{0, 0.9f, 0});
    root.addComponent<EnterJournal>();
    auto limb = [&](const char* part, const Vec3& local, zv::GameObject& parent, bool box) -> zv::GameObject& {
      auto& g = world().create(name + "." + part, &parent);
      g.transform().setLocalPosition(local);
      zv::Collider* c;
      if (box) {
        auto& b = g.addComponent<zv::BoxCollider>();
        b.setSize(zv::Vec3{0.34f, 0.22f, 0.2f});
        c = &b;
      } else {
        auto& cap = g.addComponent<zv::CapsuleCollider>();
        cap.setRadius(0.08f);
        cap.setHeight(0.5f);
        cap.setCenter(zv::Vec3{0, -0.2f, 0});
        c = &cap;
      }
      c->figurePart = parts;
      g.addComponent<EnterJournal>();
      return g;
    };
    auto& hips = limb("hips", {0, 0.95f, 0}, root, true);
    auto& chest = limb("chest", {0, 0.3f, 0}, hips, true);
    auto& head = limb("head", {0, 0.45f, 0}, chest, false);
    head.getComponent<zv::CapsuleCollider>()->setRadius(0.12f);
    for (float side : {-1.0f, 1.0f}) {
      const bool left = side < 0;
      auto& arm = limb(left ? "armL" : "armR", {0.22f * side, 0.1f, 0}, chest, false);
      limb(left ? "handL" : "handR", {0, -0.45f, 0}, arm, false);
      auto& leg = limb(left ? "legL" : "legR", {0.1f * side, -0.05f, 0}, hips, false);
      limb(left ? "footL" : "footR", {0, -0.45f, 0.05f}, leg, true);
    }
    return root;
  }

  // Root a little further and limbs swung, as a walk does.
  void walk(zv::GameObject& root, const Vec3& by, int n) {
    for (int i = 1; i <= n; ++i) {
      root.transform().setPosition(root.transform().position() + by);
      for (const char* limb : {".legL", ".armR", ".legR"})
        world().find(root.name() + limb)->transform().setLocalEulerAngles({28.0f * std::sin(0.4f * i), 0, 7.0f});
      steps(1);
    }
  }

  void clear() {
    for (zv::GameObject* g : made) world().destroyImmediate(*g);
    made.clear();
    steps(1);
  }

  // Plays `scene` with the limbs as lone colliders, then as figure parts,
  // and expects the same record from both.
  template <class Scene>
  void expectSameBothWays(Scene scene) {
    parts = false;
    const std::vector<std::string> lone = scene();
    clear();
    parts = true;
    const std::vector<std::string> shared = scene();
    clear();
    ASSERT_FALSE(lone.empty());
    if (std::getenv("FIGURE_TEST_DUMP"))
      for (const std::string& l : lone) std::printf("%s\n", l.c_str());
    ASSERT_EQ(lone.size(), shared.size());
    for (size_t i = 0; i < lone.size(); ++i) EXPECT_EQ(lone[i], shared[i]) << "record line " << i;
  }
};

TEST_F(FigureParts, RaysAndSweepsFindTheSamePartAtTheSamePoint) {
  expectSameBothWays([&] {
    figure("walker", {0, 0, 0}, 25.0f);
    figure("bystander", {0.9f, 0, 1.6f}, -70.0f);
    walk(*world().find("walker"), {0.02f, 0, 0.01f}, 6);
    std::vector<std::string> r;
    // A fan of rays across both people from head to feet, from three sides,
    // nearest hit with and without triggers, and every hit.
    for (int side = 0; side < 3; ++side) {
      const float a = zv::kDeg2Rad * (40.0f + 110.0f * static_cast<float>(side));
      const Vec3 dir{std::cos(a), 0, std::sin(a)};
      for (int k = 0; k < 40; ++k) {
        const float y = 0.05f + 0.045f * static_cast<float>(k);
        const float across = -0.5f + 0.05f * static_cast<float>(k % 21);
        const Vec3 from = Vec3{0.3f, y, 0.6f} - dir * 6.0f + Vec3{-dir.z, 0, dir.x} * across;
        zv::RaycastHit hit;
        for (auto q : {zv::QueryTriggers::Ignore, zv::QueryTriggers::Collide})
          r.push_back(physics().raycast(from, dir, hit, 20.0f, zv::layers::kDefaultRaycast, q) ? describe(hit) : "-");
        for (const std::string& s : describeAll(physics().raycastAll(from, dir, 20.0f))) r.push_back("all " + s);
        if (k % 4 == 0) {
          // Flat faces side by side (hips and chest) can meet a sweep at one
          // distance; which of them a nearest-hit sweep names is the
          // broadphase's order, so it is compared by distance, and every
          // hit of the sweep by name.
          for (const std::string& s : describeAll(physics().sphereCastAll(from, 0.05f, dir, 20.0f)))
            r.push_back("sphere " + s);
          char d[32] = "-";
          if (physics().capsuleCast(from, from + Vec3{0, 0.3f, 0}, 0.04f, dir, hit, 20.0f, zv::layers::kDefaultRaycast,
                                    zv::QueryTriggers::Ignore))
            std::snprintf(d, sizeof d, "%a", static_cast<double>(hit.distance));
          r.push_back(std::string("capsule ") + d);
        }
      }
    }
    // Straight down onto the head, and from inside the chest.
    zv::RaycastHit hit;
    const Vec3 head = world().find("walker.head")->transform().position();
    r.push_back(physics().raycast(head + Vec3{0, 3, 0}, {0, -1, 0}, hit) ? describe(hit) : "-");
    const Vec3 chest = world().find("walker.chest")->transform().position();
    for (const std::string& s : describeAll(physics().raycastAll(chest, {0, 0, 1}, 5.0f))) r.push_back("in " + s);
    return r;
  });
}

TEST_F(FigureParts, OverlapsAndLayerMasksSeeEachPart) {
  expectSameBothWays([&] {
    auto& w = figure("walker", {0, 0, 0}, 10.0f);
    walk(w, {0.03f, 0, 0}, 3);
    world().find("walker.head")->setLayer(5);
    world().find("walker.handR")->setLayer(2);  // ignored by default rays
    steps(1);
    std::vector<std::string> r;
    auto names = [](std::vector<zv::Collider*> cs) {
      std::vector<std::string> n;
      for (zv::Collider* c : cs) n.push_back(c->gameObject().name());
      std::sort(n.begin(), n.end());
      return n;
    };
    for (float y : {0.1f, 0.6f, 1.0f, 1.4f, 1.7f})
      for (float radius : {0.05f, 0.2f, 0.6f}) {
        for (const std::string& n : names(physics().overlapSphere({0.1f, y, 0.05f}, radius))) r.push_back(n);
        for (const std::string& n : names(physics().overlapSphere({0.1f, y, 0.05f}, radius, ~zv::layers::bit(5),
                                                                  zv::QueryTriggers::Ignore)))
          r.push_back("solid " + n);
        r.push_back("|");
      }
    for (int mask : {zv::layers::kDefaultRaycast, zv::layers::bit(5), zv::layers::kAll}) {
      for (const std::string& s : describeAll(physics().raycastAll({0.1f, 1.75f, -3}, {0, -0.3f, 1}, 10.0f, mask)))
        r.push_back(s);
      for (const std::string& s : describeAll(physics().raycastAll({0.6f, 1.05f, 0}, {-1, 0, 0}, 10.0f, mask)))
        r.push_back(s);
    }
    return r;
  });
}

TEST_F(FigureParts, TriggerEventsComeInTheSameOrder) {
  expectSameBothWays([&] {
    {
      zv::World::BuildScope scope(world());
      auto& ground = top("ground", {0, -0.5f, 0});
      ground.addComponent<zv::BoxCollider>().setSize(zv::Vec3{40, 1, 40});
      auto& alarm = top("alarm", {3, 1, 0});
      auto& volume = alarm.addComponent<zv::SphereCollider>();
      volume.setIsTrigger(true);
      volume.setRadius(1.5f);
      alarm.addComponent<EnterJournal>();
    }
    auto& a = figure("A", {0, 0, 0}, 90.0f);
    auto& b = figure("B", {6, 0, 0.3f}, -90.0f);
    {
      // Made after the people: its pairs name the limbs first, the alarm's
      // name the alarm first, and each side hears in that order.
      zv::World::BuildScope scope(world());
      auto& zone = top("zone", {-2, 0.5f, 0});
      auto& box = zone.addComponent<zv::BoxCollider>();
      box.setIsTrigger(true);
      box.setSize(zv::Vec3{1, 1, 3});
      zone.addComponent<EnterJournal>();
      // A wide volume round where A starts, made after the people too: its
      // pairs name the limbs first, and A stands wholly inside it.
      auto& square = top("square", {-1, 1, 0});
      auto& round = square.addComponent<zv::SphereCollider>();
      round.setIsTrigger(true);
      round.setRadius(3.0f);
      square.addComponent<EnterJournal>();
    }
    std::vector<std::string> r;
    journal.clear();
    auto note = [&](const char* when) {
      r.push_back(when);
      r.insert(r.end(), journal.begin(), journal.end());
      journal.clear();
    };
    walk(a, {0.05f, 0, 0}, 50);  // into the alarm, then into B coming the other way
    note("met");
    walk(b, {-0.1f, 0, 0}, 30);
    note("passed");
    walk(a, {-0.12f, 0, 0}, 60);  // back out through the alarm into the zone
    note("back");
    // A limb let go where it is leaves its figure and meets its old trigger.
    world().find("A.armL")->setParent(nullptr);
    made.push_back(world().find("A.armL"));
    steps(2);
    note("let go");
    return r;
  });
}

TEST_F(FigureParts, PartsThatLeaveOrTakeABodyAreFoundAsTheyAreNow) {
  parts = true;
  auto& w = figure("walker", {0, 0, 0}, 0.0f);
  walk(w, {0.01f, 0, 0}, 2);
  auto nearestAt = [&](float y) {
    zv::RaycastHit hit;
    return physics().raycast({-3, y, 0}, {1, 0, 0}, hit, 10.0f, zv::layers::kDefaultRaycast,
                             zv::QueryTriggers::Ignore)
               ? hit.gameObject()->name()
               : std::string("-");
  };
  const float headY = world().find("walker.head")->transform().position().y - 0.2f;
  EXPECT_EQ(nearestAt(headY), "walker.head");

  // Switched off: rays pass; on again: hit again.
  zv::GameObject& head = *world().find("walker.head");
  head.setActive(false);
  steps(1);
  EXPECT_EQ(nearestAt(headY), "-");
  head.setActive(true);
  steps(1);
  EXPECT_EQ(nearestAt(headY), "walker.head");

  // A ragdoll's body on the hips takes them and everything below out of the
  // figure: the ray now hits a collider of that body.
  {
    zv::World::BuildScope scope(world());
    world().find("walker.hips")->addComponent<zv::Rigidbody>().isKinematic = true;
  }
  steps(1);
  zv::RaycastHit hit;
  ASSERT_TRUE(physics().raycast({-3, headY, 0}, {1, 0, 0}, hit, 10.0f, zv::layers::kDefaultRaycast,
                                zv::QueryTriggers::Ignore));
  EXPECT_EQ(hit.gameObject()->name(), "walker.head");
  EXPECT_EQ(hit.rigidbody(), world().find("walker.hips")->getComponent<zv::Rigidbody>());

  // Every part destroyed: the figure is gone and nothing is hit.
  world().destroyImmediate(*world().find("walker.hips"));
  steps(1);
  EXPECT_EQ(nearestAt(headY), "-");
  EXPECT_EQ(nearestAt(1.0f), "-");
  clear();
}

// A person who stood still until one arm was raised, once: the arm is found
// where it went, by a ray along it and across it, the step after and later.
TEST_F(FigureParts, ALimbMovedOnceIsFoundWhereItWent) {
  expectSameBothWays([&] {
    figure("waver", {0, 0, 0}, 0.0f);
    steps(2);
    world().find("waver.armR")->transform().setLocalEulerAngles({0, 0, 100.0f});
    std::vector<std::string> r;
    for (int n = 0; n < 2; ++n) {
      steps(1);
      const Vec3 hand = world().find("waver.handR")->transform().position();
      zv::RaycastHit hit;
      for (const Vec3& dir : {Vec3{0, -1, 0}, Vec3{0, 0, 1}, Vec3{-1, 0, 0}})
        r.push_back(physics().raycast(hand - dir * 3.0f, dir, hit, 6.0f, zv::layers::kDefaultRaycast,
                                      zv::QueryTriggers::Ignore)
                        ? describe(hit)
                        : "-");
      for (const std::string& s : describeAll(physics().raycastAll(hand + Vec3{0, 2, 0.02f}, {0, -1, 0}, 4.0f)))
        r.push_back("all " + s);
    }
    return r;
  });
}

TEST_F(FigureParts, ABodyRestsOnAPartAsOnALoneCollider) {
  expectSameBothWays([&] {
    auto& w = figure("walker", {0, 0, 0}, 0.0f);
    walk(w, {0.01f, 0, 0}, 2);  // the limbs now count as moving
    {
      zv::World::BuildScope scope(world());
      auto& crate = top("crate", world().find("walker.chest")->transform().position() + Vec3{0.05f, 1.5f, 0.02f});
      crate.addComponent<zv::BoxCollider>().setSize(zv::Vec3{0.3f, 0.3f, 0.3f});
      crate.addComponent<zv::Rigidbody>().mass = 2.0f;
    }
    std::vector<std::string> r;
    for (int i = 0; i < 60; ++i) {
      steps(1);
      if (i % 10 == 9) r.push_back(bits(world().find("crate")->transform().position()));
    }
    return r;
  });
}

}  // namespace

ZV_REGISTER_AS(EnterJournal, "EnterJournal") {}

namespace {

const bool kFigureScenes = zv::SceneRegistry::get().add({-1, "figtest-plaza", nullptr}) &&
                           zv::SceneRegistry::get().add({-1, "figtest-market", nullptr});

// A walker kept across two scene loads (the old scene's Bullet world goes
// whole each time) and one left behind: the kept one's limbs are found in
// the new scene as before, where they stood and after walking on, and the
// other one is gone.
TEST_F(FigureParts, AFigureKeptAcrossASceneLoadIsFoundInTheNewScene) {
  ASSERT_TRUE(kFigureScenes);
  expectSameBothWays([&] {
    EXPECT_TRUE(engine->scenes().loadNow("figtest-plaza"));
    made.clear();
    auto& kept = figure("kept", {0, 0, 0}, 20.0f);
    figure("left", {0, 0, 4}, 0.0f);
    world().dontDestroyOnLoad(kept);
    walk(kept, {0.02f, 0, 0}, 3);
    std::vector<std::string> r;
    auto look = [&] {
      for (float y : {0.3f, 1.1f, 1.45f, 1.6f}) {
        zv::RaycastHit hit;
        r.push_back(physics().raycast({-3, y, 0.02f}, {1, 0, 0}, hit, 10.0f, zv::layers::kDefaultRaycast,
                                      zv::QueryTriggers::Ignore)
                        ? describe(hit)
                        : "-");
        r.push_back(physics().raycast({0, y, 7}, {0, 0, -1}, hit, 10.0f, zv::layers::kDefaultRaycast,
                                      zv::QueryTriggers::Ignore)
                        ? describe(hit)
                        : "-");
      }
    };
    look();
    for (const char* next : {"figtest-market", "figtest-plaza"}) {
      EXPECT_TRUE(engine->scenes().loadNow(next));
      EXPECT_EQ(world().find("left"), nullptr);
      look();
      walk(kept, {0.02f, 0, 0}, 2);
      look();
    }
    made = {&kept};
    return r;
  });
}

}  // namespace
