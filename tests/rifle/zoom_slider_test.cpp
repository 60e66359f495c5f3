// The zoom slider's bands, the stepper and the choice between them.
#include <vector>

#include "platform/ui/slider.hpp"
#include "rifle/gun.hpp"
#include "rifle/rifle_holder.hpp"
#include "rifle/zoom_slider.hpp"
#include "rifle_fixture.hpp"

namespace {

// Checks how a slider value becomes the rifle's IndexZoom, by writing the value and calling
// onSlide() directly rather than through UI events. build() wires a holder, a camera and one rifle
// to both slider behaviours, and a frame runs before the first slide. The last test needs no
// rifle: its selector acts as the build scope closes.
class ZoomSliderTest : public RifleFixture {
 public:
  struct Controls {
    Gun* gun;
    zv::Slider* slider;
    ZoomSlider* band;
    ZoomSliderStepper* stepper;
    GunHanddle* holder;
  };
  Controls build(int levels) {
    zv::World::BuildScope s(world());
    zv::GameObject& rig = world().create("Player");
    zv::GameObject& eye = world().create("Eye", &rig);
    auto& cam = eye.addComponent<zv::Camera>();
    auto& holder = rig.addComponent<GunHanddle>();
    holder.FPScamera = &cam;
    zv::GameObject& m = world().create("Rifle", &eye);
    Gun& gun = m.addComponent<Gun>();
    // Six levels give 20, 17, 14, 11, 8 and 5; the tests read the index, so the list's length is
    // what matters.
    for (int i = 0; i < levels; ++i) gun.ZoomFOVLists.push_back(20.0f - static_cast<float>(i) * 3.0f);
    zv::GameObject& ui = world().create("Zoom");
    auto& slider = ui.addComponent<zv::Slider>();
    // The range is wider than the band cases, -0.5 to 120.5, so clamping cannot turn a gap value
    // into an edge.
    slider.minValue = -10.0f;
    slider.maxValue = 200.0f;
    auto& band = ui.addComponent<ZoomSlider>();
    band.mSlider = &slider;
    band.mGunHanddle = &holder;
    auto& stepper = ui.addComponent<ZoomSliderStepper>();
    stepper.mSlider = &slider;
    stepper.mGunHanddle = &holder;
    return {&gun, &slider, &band, &stepper, &holder};
  }
};

TEST_F(ZoomSliderTest, BandEdgesGiveTheirLevelAndGapsChangeNothing) {
  Controls c = build(6);
  frame();
  struct Case {
    float value;
    int level;  // the level afterwards, starting from 3
  };
  for (const Case& k : std::vector<Case>{{20.0f, 0}, {20.5f, 3}, {21.0f, 1}, {120.0f, 5}, {120.5f, 3}, {0.0f, 0},
                                         {-0.5f, 3}, {60.0f, 2}, {60.5f, 3}, {81.0f, 4}}) {
    // No band in the table yields 3, so a 3 afterwards means the value fell in a gap: 20 ends
    // level 0, 21 begins level 1, and 20.5 belongs to neither.
    c.gun->IndexZoom = 3;
    c.slider->value = k.value;
    c.band->onSlide();
    EXPECT_EQ(c.gun->IndexZoom, k.level) << k.value;
  }
}

TEST_F(ZoomSliderTest, LevelsBeyondTheRiflesListAreIgnored) {
  Controls c = build(4);
  frame();
  c.gun->IndexZoom = 2;
  // With six levels 81 picks level 4 and 120 level 5; four levels end at index 3, so the 2 must
  // survive.
  for (float v : {81.0f, 100.0f, 101.0f, 120.0f}) {
    c.slider->value = v;
    c.band->onSlide();
    EXPECT_EQ(c.gun->IndexZoom, 2) << v;
  }
}

TEST_F(ZoomSliderTest, StepperTruncatesTowardZero) {
  Controls c = build(6);
  frame();
  struct Case {
    float value;
    int level;
  };
  // The level carries over between rows: 6.2 truncates to 6, past the last index, and 5 is what
  // the row before left.
  for (const Case& k : std::vector<Case>{{3.99f, 3}, {2.9f, 2}, {-0.5f, 0}, {5.0f, 5}, {6.2f, 5}}) {
    c.slider->value = k.value;
    c.stepper->onSlide();
    EXPECT_EQ(c.gun->IndexZoom, k.level) << k.value;
  }
}

TEST_F(ZoomSliderTest, NoRifleInTheHolderMeansNoEffect) {
  Controls c = build(6);
  frame();
  // Cleared after the frame, since build() never sets CurrentGun and leaves that to the holder.
  c.holder->CurrentGun = nullptr;
  c.gun->IndexZoom = 1;
  c.slider->value = 110.0f;
  c.band->onSlide();
  c.stepper->onSlide();
  EXPECT_EQ(c.gun->IndexZoom, 1);
}

TEST_F(ZoomSliderTest, SelectorShowsOnePanel) {
  struct Case {
    int type;
    bool sliding, stepping;
  };
  // Type 7 matches neither panel, so both keep the active state they were created with.
  for (const Case& k : std::vector<Case>{{0, true, false}, {1, false, true}, {7, true, true}}) {
    fresh();
    zv::GameObject* a;
    zv::GameObject* b;
    {
      zv::World::BuildScope s(world());
      a = &world().create("Sliding");
      b = &world().create("Stepping");
      auto& sel = world().create("Selector").addComponent<SliderSelector>();
      sel.sliderType = static_cast<sliders>(k.type);
      sel.sliderSliding = a;
      sel.sliderSteping = b;
    }  // enabled here
    EXPECT_EQ(a->activeSelf(), k.sliding) << k.type;
    EXPECT_EQ(b->activeSelf(), k.stepping) << k.type;
  }
}

}  // namespace
