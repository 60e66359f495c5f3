#include "scenes/gameplay_scene.hpp"

#include <string>

#include "core/animate_camera.hpp"
#include "core/camera_follow.hpp"
#include "core/game_handler.hpp"
#include "core/game_keys.hpp"
#include "core/game_layers.hpp"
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
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_factory.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "menus/levels_handler.hpp"
#include "platform/render/camera.hpp"
#include "scenes/city/city.hpp"
#include "scenes/energy_wiring.hpp"
#include "scenes/gameplay_world.hpp"
#include "scenes/missions/mission_kit.hpp"
#include "scenes/missions/mission_screen_extras.hpp"
#include "scenes/player_rig.hpp"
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

// Missions whose people and places are authored; the others keep a bare finish zone.
bool hasAuthoredGroup(int mission) {
  return mission == 1 || mission == 2 || mission == 4 || mission == 5 || mission == 7 || mission == 8 ||
         mission == 9;
}

// The intro camera: it starts over the city where the running mission's group
// marks, flies to the mission's flight point and orbits the target.
zv::GameObject& buildIntroCamera(zv::World& world, MissionScreens& s, zv::GameObject& player, int mission) {
  zv::World::BuildScope scope(world);
  zv::GameObject& cam = world.create("IntroCamera");
  const MissionSite& site = missionSite(mission);
  cam.transform().setPosition(site.flightStart);
  cam.transform().lookAt(site.focus);
  zv::Camera& view = cam.addComponent<zv::Camera>();
  view.fieldOfView = 55.0f;
  view.cullingMask &= layer::allBut(layer::MiniMap);
  cam.addComponent<zv::AudioListener>();
  auto& touch = cam.addComponent<zv::SphereCollider>();
  touch.isTrigger = true;
  touch.radius = 1.0f;
  AnimateCamera& fly = cam.addComponent<AnimateCamera>();
  fly.Player = &player;
  CameraFollow& orbit = cam.addComponent<CameraFollow>();
  orbit.Player = &player;
  orbit.smoothSpeed = 0.3f;
  orbit.showoff = &buildPresentationCard(s, mission);
  orbit.skipbtn = s.skipbtn;
  return cam;
}

}  // namespace

void buildGameplayScene(zv::World& world) {
  buildWorld(world);

  zv::GameObject& audio = world.create(std::string(names::AudioManager));
  audio.addComponent<zv::AudioManager>();

  MissionScreens s = buildMissionScreens(world);
  const int mission = LevelsHandler::lvl;

  // The player's rig, with its touch controls on the mission screen; the
  // intro cameras place it and switch it on at the hand-over.
  RigSettings rigSettings;
  rigSettings.position = missionSite(mission).firingPosition;
  rigSettings.yaw = 0.0f;
  // Under the mission screen (its fire button, labels and map draw over the
  // scope picture), shown with it.
  zv::GameObject& rigCanvas = zv::ui::canvas(world, "RigCanvas", 9);
  rigCanvas.addComponent<ShowWithPanel>().panel = s.gameplaypanel;
  if (zv::Canvas* map = s.map ? s.map->getComponent<zv::Canvas>() : nullptr) {
    map->sortingOrder = 11;
    // The map belongs to play: it goes with the mission screen at a result.
    s.map->addComponent<ShowWithPanel>().panel = s.gameplaypanel;
  }
  rigSettings.canvas = &rigCanvas;
  rigSettings.fireButton = s.shootbtn;
  zv::GameObject& player = buildPlayerRig(world, rigSettings);
  world.create(std::string(names::MiniMapCircle), &player);
  // The mini-map's markers are for the map alone.
  for (zv::Camera* c : player.getComponentsInChildren<zv::Camera>(true))
    c->cullingMask &= layer::allBut(layer::MiniMap);
  player.setActive(false);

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
  MissionWiring wiring;
  wiring.chaseImage = &buildChaseBadge(s);
  for (int n = 1; n <= 10; ++n) {
    zv::GameObject& group = world.create("Level" + std::to_string(n), &missions);
    group.setActive(false);
    if (hasAuthoredGroup(n)) buildMissionGroup(world, group, n, wiring);
    else finishZone(world, group, n);
    groups.push_back(&group);
  }
  LevelCheck& setup = setupObj.addComponent<LevelCheck>();
  setup.env = cityPrefab();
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
  // The countdowns hang just under the top bar's energy row.
  attachEnergyRefills(world, *s.energybars,
                      buildEnergyCountdowns(*s.upperbar, zv::ui::Layout{{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f},
                                                                        {-100.0f, -8.0f}, {440.0f, 40.0f}}));
  setup.pluscoinpanel = s.pluscoinpanel;
  s.briefing->addComponent<InstructionsPanel>();
  bind(s.startbtn, setup, "HideInstructionPanel");

  bind(s.plusenergybtn, setup, "RefOnPlusEnergybtn");
  bind(s.outEnergyVideobtn, setup, "RefOnPlusEnergybtn");
  bind(s.pluscoinsbtn, setup, "OnPlusCoinsPanel");
  bind(s.coinsVideobtn, setup, "RefOnPlusCoinsbtn");
  bind(s.coinsClosebtn, setup, "OnCrossCoinsPanel");

  zv::GameObject& intro = buildIntroCamera(world, s, player, mission);
  setup.refcam = &intro;
  // The skip goes through the follow camera's hand-over, which also takes the
  // presentation card away.
  bind(s.skipbtn, *intro.getComponent<AnimateCamera>(), "skipbtn");
  s.briefing->setActive(false);
  buildMiniMapView(world, s, player, mission);
}
