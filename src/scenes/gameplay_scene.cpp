#include "scenes/gameplay_scene.hpp"

#include <string>

#include "core/game_handler.hpp"
#include "core/game_keys.hpp"
#include "core/game_timer_script.hpp"
#include "core/instructions_panel.hpp"
#include "core/level_check.hpp"
#include "core/save_score.hpp"
#include "platform/app/engine.hpp"
#include "platform/audio/audio_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "scenes/gameplay_world.hpp"
#include "scenes/ui_mission_screens.hpp"

namespace {

// Interface sounds play over a frozen game (pause, result screens).
zv::AudioSource& uiSound(zv::GameObject& parent, const std::string& name, const char* clip) {
  zv::GameObject& g = parent.world().create(name, &parent);
  zv::AudioSource& s = g.addComponent<zv::AudioSource>();
  s.setClip(clip);
  s.ignoreTimeScale = true;
  return s;
}

void bind(zv::Button* b, zv::Component& target, const char* op) {
  if (b) b->bind(target, op);
}

// One finish zone per mission, inside the mission's group so that only the
// running mission's zone starts (the controller reads the last zone that
// started). Its tag makes it the mission's escape point too.
void finishZone(zv::World& world, zv::GameObject& group, int mission) {
  zv::GameObject& zone = world.create("FinishZone_L" + std::to_string(mission), &group);
  // Missions 3 and 6 have no escaping target; their zone carries no escape tag.
  if (mission != 3 && mission != 6) zone.setTag(tags::finish(mission));
  zone.transform().setPosition({40.0f * static_cast<float>(mission - 5), 0.0f, 120.0f});
  zone.addComponent<GameHandler>();
  zv::BoxCollider& volume = zone.addComponent<zv::BoxCollider>();
  volume.isTrigger = true;
  volume.size = {8.0f, 4.0f, 8.0f};
  volume.center = {0.0f, 2.0f, 0.0f};
}

}  // namespace

void buildGameplayScene(zv::World& world) {
  buildWorld(world);

  // The player's rig; the intro cameras switch it on at the hand-over, and the
  // rifle and look controller live on it.
  zv::GameObject& player = world.create(std::string(names::Player));
  player.setTag(std::string(tags::Player));
  player.transform().setPosition({0.0f, 20.0f, -60.0f});
  zv::GameObject& eye = addViewCamera(player);
  eye.addComponent<zv::AudioListener>();

  world.create(std::string(names::MiniMapCircle), &player);

  zv::GameObject& audio = world.create(std::string(names::AudioManager));
  audio.addComponent<zv::AudioManager>();

  MissionScreens s = buildMissionScreens(world);

  // The mission clock, disabled until the briefing is dismissed.
  zv::GameObject& gm = world.create(std::string(names::GameManager));
  GameTimerScript& clock = gm.addComponent<GameTimerScript>();
  clock.gametimertxt = s.timer;
  clock.timeuppanel = s.timeuppanel;
  clock.setEnabled(false);
  bind(s.okbtn, clock, "okbtn");

  zv::GameObject& ctlObj = world.create("MissionController");
  SaveScore& ctl = ctlObj.addComponent<SaveScore>();
  ctl.carhitstxt = s.carhits;
  ctl.gameplaypanel = s.gameplaypanel;
  ctl.pausepanel = s.pausepanel;
  ctl.completepanel = s.completepanel;
  ctl.gameoverpanel = s.gameoverpanel;
  ctl.gameplayinstpanel = s.instpanel;
  ctl.completedlvltxt = s.completedLevel;
  ctl.totalcarshittxt = s.wonCarHits;
  ctl.totalenemieshittxt = s.wonEnemyHits;
  ctl.rewardstxt = s.wonReward;
  ctl.gmovrcrshttxt = s.lostCarHits;
  ctl.gmovrenmshttxt = s.lostEnemyHits;
  ctl.gmovrrewardstxt = s.lostReward;
  ctl.onwtbasisgmovr = s.reason;
  ctl.playerhealthslider = s.health;
  ctl.btnsnd = &uiSound(ctlObj, "ButtonSound", "ButtonClick");
  ctl.msncmpltsnd = &uiSound(ctlObj, "MissionCompleteSound", "MissionComplete");
  ctl.msnfldsnd = &uiSound(ctlObj, "MissionFailedSound", "MissionFailed");
  ctl.blackhittxt = s.colourHits[0];
  ctl.redhittxt = s.colourHits[1];
  ctl.yellowhittxt = s.colourHits[2];
  ctl.bluehittxt = s.colourHits[3];
  ctl.whitehittxt = s.colourHits[4];
  ctl.brownhittxt = s.colourHits[5];
  ctl.greyhittxt = s.colourHits[6];
  ctl.playerdeadpanel = s.playerdeadpanel;
  ctl.wrongcarhitpanel = s.wrongcarhitpanel;
  ctl.Oninstbtn = s.oninstbtn;
  ctl.Offintbtn = s.offintbtn;
  ctl.map = s.map;
  ctl.outenergypanel = s.outenergypanel;
  ctl.outammopanel = s.outammopanel;
  ctl.shootbtn = s.shootbtn;
  bind(s.pausebtn, ctl, "Pausebtn");
  bind(s.resumebtn, ctl, "Resumebtn");
  for (zv::Button* b : {s.pauseRestartbtn, s.wonRestartbtn, s.lostRestartbtn}) bind(b, ctl, "Restart");
  bind(s.nextLevelbtn, ctl, "NextLevel");
  for (zv::Button* b : {s.pauseMenubtn, s.wonMenubtn, s.lostMenubtn}) bind(b, ctl, "MainMenu");
  bind(s.oninstbtn, ctl, "OnInstbtn");
  bind(s.offintbtn, ctl, "OnInstResumebtn");
  bind(s.instClosebtn, ctl, "OnInstbtn2");
  bind(s.outEnergyClosebtn, ctl, "OnCrossOutEnergyPnl");

  zv::GameObject& setupObj = world.create("LevelSetup");
  // Mission groups first: the set-up activates one of them at start.
  std::vector<zv::Ref<zv::GameObject>> groups;
  zv::GameObject& missions = world.create("Missions");
  for (int n = 1; n <= 10; ++n) {
    zv::GameObject& group = world.create("Level" + std::to_string(n), &missions);
    finishZone(world, group, n);
    group.setActive(false);
    groups.push_back(&group);
  }
  LevelCheck& setup = setupObj.addComponent<LevelCheck>();
  setup.level = std::move(groups);
  setup.instructionpanel = s.briefing;
  setup.gameplaypanel = s.gameplaypanel;
  setup.instructiontxt = s.briefText;
  setup.pauseddesctxt = s.pausedText;
  setup.totalenemiestxt = s.enemies;
  setup.institletxt = s.briefTitle;
  setup.insttitletxt1 = s.briefSubtitle;
  setup.pausedtitletxt = s.pausedTitle;
  setup.pausedtitletxt1 = s.pausedSubtitle;
  setup.map = s.map;
  setup.Player = &player;
  setup.skipbtn = s.skipbtn;
  setup.energybars = s.energybars;
  setup.upperbar = s.upperbar;
  setup.totalcoinstxt = s.coins;
  setup.btnstrtmsn = &uiSound(setupObj, "StartMissionSound", "ButtonClick");
  setup.targettxt = s.targetCard;
  setup.magazine = s.magazine;
  setup.plusenrgybtn = s.plusenergybtn;
  setup.pluscoinpanel = s.pluscoinpanel;
  s.briefing->addComponent<InstructionsPanel>();
  bind(s.startbtn, setup, "HideInstructionPanel");
  bind(s.skipbtn, setup, "Skipbtn");
  bind(s.plusenergybtn, setup, "RefOnPlusEnergybtn");
  bind(s.outEnergyVideobtn, setup, "RefOnPlusEnergybtn");
  bind(s.pluscoinsbtn, setup, "OnPlusCoinsPanel");
  bind(s.coinsVideobtn, setup, "RefOnPlusCoinsbtn");
  bind(s.coinsClosebtn, setup, "OnCrossCoinsPanel");

  // No intro flight is placed in the city yet, so the scene opens where the
  // flight would end: the rig on and the briefing up.
  s.skipbtn->gameObject().setActive(false);
  s.briefing->setActive(true);
}
