// The music manager: its four stored settings, the buses they drive, and the
// fades between tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "assets/game_sounds.hpp"
#include "audio_fixture.hpp"

using namespace audiotest;

namespace {

// Checks how the music manager loads four settings from the preference store, drives the music and
// effects buses with them, saves them back, and fades between tracks. Loading happens as the
// component is added, so a test that wants stored values must write them before calling
// makeManager. Saving is checked at destruction, on pause, at shutdown and across a scene load.
// The sound tests record the device's output while frames run and compare its mean level with clip
// level times volume. Frames are 1/60 s, so frame counts stand for exact stretches of a fade.
zv::AudioManager& makeManager(zv::World& w) {
  zv::GameObject& g = w.create("AudioManager");
  return g.addComponent<zv::AudioManager>();
}

}  // namespace

TEST_F(AudioTest, ManagerOnAFreshStoreIsFullVolumeAndUnmuted) {
  auto& m = makeManager(world());
  EXPECT_FLOAT_EQ(m.musicVolume, 1.0f);
  EXPECT_FLOAT_EQ(m.sfxVolume, 1.0f);
  EXPECT_FALSE(m.musicMute);
  EXPECT_FALSE(m.sfxMute);
  // Reading writes nothing.
  EXPECT_FALSE(engine->prefs().hasKey("BGMVol"));
}

// The first four numbers go into the store, and the want fields are what the manager must hold
// after cleaning them up. Mutes are stored as integers but compared as booleans.
struct StoredCase {
  const char* what;
  float bgm, sfx;
  int bgmMute, sfxMute;
  float wantBgm, wantSfx;
  bool wantBgmMute, wantSfxMute;
};

class ManagerReads : public AudioTest, public ::testing::WithParamInterface<StoredCase> {};

// All four keys are set before the manager exists, because a later write to the store would not be
// seen by the load at wake.
TEST_P(ManagerReads, TheStoredSettingsAtWake) {
  const StoredCase c = GetParam();
  engine->prefs().setFloat("BGMVol", c.bgm);
  engine->prefs().setFloat("SFXVol", c.sfx);
  engine->prefs().setInt("BGMMute", c.bgmMute);
  engine->prefs().setInt("SFXMute", c.sfxMute);
  auto& m = makeManager(world());
  EXPECT_FLOAT_EQ(m.musicVolume, c.wantBgm) << c.what;
  EXPECT_FLOAT_EQ(m.sfxVolume, c.wantSfx) << c.what;
  EXPECT_EQ(m.musicMute, c.wantBgmMute) << c.what;
  EXPECT_EQ(m.sfxMute, c.wantSfxMute) << c.what;
  // The fields alone would not prove that the loaded values are heard, so one volume and one mute
  // are also read back from the device, one from each bus.
  EXPECT_FLOAT_EQ(device().bus(zv::AudioBus::Music).volume, c.wantBgm) << c.what;
  EXPECT_EQ(device().bus(zv::AudioBus::Effects).mute, c.wantSfxMute) << c.what;
}

// Volumes end up within 0 to 1: 5.0 becomes 1.0 and -2.0 becomes 0.0, while NaN and infinity both
// become full volume. A stored volume of 0 with mute 0 must stay unmuted, since volume and mute
// are separate settings. Any non-zero integer, negative ones included, counts as muted.
INSTANTIATE_TEST_SUITE_P(
    Stores, ManagerReads,
    ::testing::Values(StoredCase{"plain", 0.3f, 0.6f, 1, 0, 0.3f, 0.6f, true, false},
                      StoredCase{"silent but not muted", 0.0f, 0.0f, 0, 1, 0.0f, 0.0f, false, true},
                      // A damaged store: out of range or not a number falls back sensibly.
                      StoredCase{"too loud", 5.0f, 1.5f, 0, 0, 1.0f, 1.0f, false, false},
                      StoredCase{"negative", -2.0f, -0.1f, 0, 0, 0.0f, 0.0f, false, false},
                      StoredCase{"not a number", std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(), 0, 0, 1.0f, 1.0f, false, false},
                      StoredCase{"any non-zero mute", 1.0f, 1.0f, 7, -1, 1.0f, 1.0f, true, true}));

TEST_F(AudioTest, ManagerWritesItsSettingsWhenDestroyed) {
  auto& m = makeManager(world());
  m.setMusicVolume(0.25f);
  m.sfxVolume = 0.5f;  // a direct write counts too
  m.setSfxMute(true);
  // The setters change the live values but leave the store alone until the manager goes.
  EXPECT_FALSE(engine->prefs().hasKey("SFXVol"));
  // Immediate destruction is needed because the store is read on the next line, with no frame run
  // in between.
  world().destroyImmediate(m.gameObject());
  // The fallback of -1 is a value the manager would not save, so a missing key fails the check
  // instead of passing by luck. The music mute was not touched above, yet it must be stored as 0,
  // which shows that unchanged settings are saved too.
  EXPECT_FLOAT_EQ(engine->prefs().getFloat("BGMVol", -1.0f), 0.25f);
  EXPECT_FLOAT_EQ(engine->prefs().getFloat("SFXVol", -1.0f), 0.5f);
  EXPECT_EQ(engine->prefs().getInt("BGMMute", -1), 0);
  EXPECT_EQ(engine->prefs().getInt("SFXMute", -1), 1);
}

TEST_F(AudioTest, ManagerWritesItsSettingsWhenTheAppGoesToTheBackground) {
  auto& m = makeManager(world());
  engine->runFrames(1);
  m.setMusicMute(true);
  // The manager stays alive here, so the value can reach the store only through the pause itself.
  engine->setPaused(true);
  EXPECT_EQ(engine->prefs().getInt("BGMMute", 0), 1);
}

// Two engines run one after the other on the same data directory. The inner scopes matter: the
// first engine must be gone before the second opens the store.
TEST(AudioManagerRun, SettingsOutliveTheAppThroughTheStoreFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("zv_audio_" + std::to_string(::getpid()));
  // A store left by an earlier process with the same id would feed old settings into the first
  // engine.
  std::filesystem::remove_all(dir);
  {
    zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
    auto& m = e.world().create("AudioManager").addComponent<zv::AudioManager>();
    m.setMusicVolume(0.4f);
    m.setSfxMute(true);
    e.runFrames(3);
    e.shutdown();  // the app exits: the manager is still alive here
  }
  {
    zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
    auto& m = e.world().create("AudioManager").addComponent<zv::AudioManager>();
    EXPECT_FLOAT_EQ(m.musicVolume, 0.4f);
    EXPECT_TRUE(m.sfxMute);
    // This volume was not changed in the first run, so it must come back as the default.
    EXPECT_FLOAT_EQ(m.sfxVolume, 1.0f);
  }
  std::filesystem::remove_all(dir);
}

// The value 0.3 is set on the outgoing manager alone. The new one can hold it only if the old one
// saves before the new one wakes.
TEST_F(AudioTest, SceneLoadHandsTheSettingsToTheNextManager) {
  zv::SceneRegistry::get().add({-1, "AudioTestWithManager", [](zv::World& w) {
                                  w.create("AudioManager").addComponent<zv::AudioManager>();
                                }});
  makeManager(world()).setSfxVolume(0.3f);
  engine->scenes().loadNow("AudioTestWithManager");
  auto* m = world().find("AudioManager")->getComponent<zv::AudioManager>();
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->sfxVolume, 0.3f);
}

TEST_F(AudioTest, EffectsAndMusicFollowTheirOwnBus) {
  auto& m = makeManager(world());
  auto& effect = source(levelClip(1.0, 0.5f), "Effect");
  auto& tune = source(levelClip(1.0, 0.5f), "Tune");
  tune.bus = zv::AudioBus::Music;
  device().startCapture();
  effect.play();
  engine->runFrames(3);
  EXPECT_NEAR(meanLevels(device().takeCapture(), 100).first, 0.5, 1e-3);

  m.setSfxVolume(0.2f);
  engine->runFrames(3);
  EXPECT_NEAR(meanLevels(device().takeCapture(), 900).first, 0.1, 1e-3);

  m.setSfxMute(true);
  engine->runFrames(3);
  EXPECT_NEAR(meanLevels(device().takeCapture(), 900).first, 0.0, 1e-3);
  EXPECT_TRUE(effect.isPlaying());  // muted, not stopped

  // The effect is stopped so that the tune is heard alone. The effects mute is still on, so a
  // level of 0.25 also shows that it does not reach the music bus.
  effect.stop();
  tune.play();
  m.setMusicVolume(0.5f);
  engine->runFrames(3);
  EXPECT_NEAR(meanLevels(device().takeCapture(), 900).first, 0.25, 1e-3);
}

// Adding the manager also puts an audio source on its object, and game code may find that source
// and set its volume directly. That volume multiplies the clip level, giving 0.5 * 0.2 = 0.1.
TEST_F(AudioTest, MusicSourceOnTheManagerIsTheLevelTheGameTurnsDown) {
  auto& m = makeManager(world());
  zv::AudioSource* s = world().find("AudioManager")->getComponent<zv::AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s, m.musicSource());
  EXPECT_EQ(s->bus, zv::AudioBus::Music);
  m.playMusic(levelClip(4.0, 0.5f), 0.0f);
  device().startCapture();
  engine->runFrames(3);
  EXPECT_NEAR(meanLevels(device().takeCapture(), 100).first, 0.5, 1e-3);
  s->volume = 0.2f;  // the mission's set-up does this
  engine->runFrames(3);
  EXPECT_NEAR(meanLevels(device().takeCapture(), 900).first, 0.1, 1e-3);
}

TEST_F(AudioTest, CrossfadeOverlapsBothTracksThenKeepsTheNewOne) {
  auto& m = makeManager(world());
  // The two clips sound the same but are separate objects, so comparing pointers can tell which
  // one is current.
  auto a = levelClip(10.0, 0.5f);
  auto b = levelClip(10.0, 0.5f);
  m.playMusic(a, 0.0f);
  engine->runFrames(30);
  m.playMusic(b, 1.0f);
  // The new track counts as current from the moment the fade starts, not when it ends.
  EXPECT_EQ(m.currentMusic(), b);
  engine->runFrames(30);
  EXPECT_EQ(device().mixer().voiceCount(), 2);
  // Equal-power halfway: each track at about 0.71 of its level.
  device().startCapture();
  engine->runFrames(1);
  const double mid = meanLevels(device().takeCapture()).first;
  // A linear fade would give 0.25 + 0.25 = 0.5 here, well outside the tolerance. The margin covers
  // the one frame by which the recording runs past the exact middle.
  EXPECT_NEAR(mid, 2 * 0.5 * 0.7071, 0.03);
  // With the 31 frames before it this makes 62, just past the 60 of the one-second fade, so the
  // old voice must have been released.
  engine->runFrames(31);
  EXPECT_EQ(device().mixer().voiceCount(), 1);
  // Drops the sound recorded during the fade, which would spoil the steady level measured next.
  device().takeCapture();
  engine->runFrames(2);
  EXPECT_NEAR(meanLevels(device().takeCapture(), 100).first, 0.5, 1e-3);

  m.playMusic(b);  // already playing: nothing changes
  engine->runFrames(2);
  EXPECT_EQ(device().mixer().voiceCount(), 1);
}

TEST_F(AudioTest, StopMusicFadesOutAndMusicPlaysThroughAFreeze) {
  auto& m = makeManager(world());
  m.fadeSeconds = 0.5f;
  m.playMusic(levelClip(10.0, 0.5f));
  engine->time().setTimeScale(0.0f);  // the result screens freeze the game; the music goes on
  engine->runFrames(60);
  EXPECT_TRUE(m.musicPlaying());
  EXPECT_NEAR(m.musicSource()->time(), 1.0f, 0.02f);
  m.stopMusic();
  // Playing turns false at once although the old voice is still heard. The fade takes 0.5 s, or 30
  // frames, and must finish with the time scale still at zero.
  EXPECT_FALSE(m.musicPlaying());
  EXPECT_EQ(device().mixer().voiceCount(), 1);  // still fading
  engine->runFrames(31);
  EXPECT_EQ(device().mixer().voiceCount(), 0);
}

TEST_F(AudioTest, ManagerStartsItsStartMusic) {
  zv::AudioManager* m = nullptr;
  {
    // The build scope holds back waking until it closes. Without it the manager would wake before
    // its start music is set.
    zv::World::BuildScope scope(world());
    m = &makeManager(world());
    m->startMusic = "MenuMusic";
  }
  engine->runFrames(1);
  ASSERT_TRUE(m->musicPlaying());
  EXPECT_EQ(m->currentMusic(), zv::SynthClips::get("MenuMusic"));
  engine->runFrames(600);  // the loop goes round
  EXPECT_TRUE(m->musicPlaying());
}
