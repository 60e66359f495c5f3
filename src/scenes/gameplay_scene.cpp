#include "scenes/gameplay_scene.hpp"


#include <string>

#include "core/animate_camera.hpp"
#include "core/camera_follow.hpp"
#include "core/game_handler.hpp"
#include "core/game_keys.hpp"
#include "core/game_layers.hpp"
#include "core/escape_warning.hpp"
#include "core/game_timer_script.hpp"
#include "core/instructions_panel.hpp"
#include "core/level_check.hpp"
#include "core/missions.hpp"
#include "core/save_score.hpp"
#include "enemies/enemies_archive.hpp"
#include "scenes/screen_layer.hpp"
#include "platform/services/action_camera.hpp"
#include "rifle/score_manager.hpp"
#include "scenes/gunman_prefab.hpp"
#include "platform/engine/engine.hpp"
#include "platform/audio/audio_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/deferred_content.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_factory.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "menus/levels_handler.hpp"
#include "menus/settings_menu.hpp"
#include "rifle/fps_controller.hpp"
#include "rifle/handed_layout.hpp"
#include "scenes/settings_panel.hpp"
#include "platform/render/camera.hpp"
#include "rifle/gun.hpp"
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
  // A mission with no escaping target has a zone with no escape tag.
  if (const Mission* m = missions::find(mission); m && !m->escapeTag.empty()) zone.setTag(std::string(m->escapeTag));
  zone.transform().setPosition({40.0f * static_cast<float>(mission - 5), 0.0f, 120.0f});
  zone.addComponent<GameHandler>();
  zv::BoxCollider& volume = zone.addComponent<zv::BoxCollider>();
  volume.setIsTrigger(true);
  volume.setSize({8.0f, 4.0f, 8.0f});
  volume.setCenter({0.0f, 2.0f, 0.0f});
}

// Missions whose people and places are not authored yet keep a bare finish zone.
void buildGroupContent(zv::World& world, zv::GameObject& group, int mission, const MissionWiring& wiring) {
  if (!buildMissionGroup(world, group, mission, wiring)) finishZone(world, group, mission);
}

void deferGroupContent(zv::GameObject& group, int mission, const MissionWiring& wiring) {
  zv::Ref<zv::Image> chase(wiring.chaseImage);
  zv::Ref<zv::GameObject> player(wiring.player);
  group.addComponent<zv::DeferredContent>().build = [mission, chase, player](zv::GameObject& g) {
    MissionWiring w;
    w.chaseImage = chase.get();
    w.player = player.get();
    buildGroupContent(g.world(), g, mission, w);
  };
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
  touch.setIsTrigger(true);
  touch.setRadius(1.0f);
  AnimateCamera& fly = cam.addComponent<AnimateCamera>();
  fly.Player = &player;
  CameraFollow& orbit = cam.addComponent<CameraFollow>();
  orbit.Player = &player;
  orbit.smoothSpeed = 0.3f;
  orbit.showoff = &buildPresentationCard(s, mission);
  orbit.skipbtn = s.skipButton;
  return cam;
}

}  // namespace

void buildGameplayScene(zv::World& world) {
  buildWorld(world);

  zv::GameObject& audio = world.create(std::string(names::AudioManager));
  audio.addComponent<zv::AudioManager>();

  MissionScreens s = buildMissionScreens(world);
  const int mission = LevelsHandler::lvl;
  if (const Mission* row = missions::find(mission); row && row->texts.look) {
    const std::string look = std::string("Look for: ") + row->texts.look;
    s.briefingLookText->text = look;
    s.pausedLookText->text = look;
  }

  // The player's rig, with its touch controls on the mission screen; the
  // intro cameras place it and switch it on at the hand-over.
  RigSettings rigSettings;
  rigSettings.position = missionSite(mission).firingPosition;
  rigSettings.yaw = 0.0f;
  // Under the mission screen (its fire button, labels and map draw over the
  // scope picture), shown with it.
  zv::GameObject& rigCanvas = screenLayer(world, "RigCanvas", 9);
  rigCanvas.addComponent<ShowWithPanel>().panel = s.missionPanel;
  if (zv::Canvas* map = s.miniMap ? s.miniMap->getComponent<zv::Canvas>() : nullptr) {
    map->sortingOrder = 11;
    // The map belongs to play: it goes with the mission screen at a result.
    s.miniMap->addComponent<ShowWithPanel>().panel = s.missionPanel;
  }
  rigSettings.canvas = &rigCanvas;
  rigSettings.fireButton = s.fireButton;
  zv::GameObject& player = buildPlayerRig(world, rigSettings);
  world.create(std::string(names::MiniMapCircle), &player);
  // The mini-map's markers are for the map alone.
  for (zv::Camera* c : player.getComponentsInChildren<zv::Camera>(true))
    c->cullingMask &= layer::allBut(layer::MiniMap);
  // The settings over the pause card: they reach the rig's look and the
  // controls' sides while the mission waits.
  zv::GameObject& settingsObj = world.create("Settings");
  SettingsMenu& settings = settingsObj.addComponent<SettingsMenu>();
  settings.look = player.getComponent<FPSController>();
  if (HandedLayout* handed = rigCanvas.getComponent<HandedLayout>()) {
    // The bullets box leaves the corner the fire button comes to.
    if (s.ammoBox)
      if (auto* rt = s.ammoBox->getComponent<zv::RectTransform>()) handed->mirrored.emplace_back(rt);
    settings.handed = handed;
  }
  settings.btnsnd = &uiSound(settingsObj, "ButtonSound", "ButtonClick");
  settings.openedover = s.pausePanel;
  SettingsPanel settingsPanel = buildSettingsPanel(*s.canvas, "SettingsPanel", settings);
  bind(settingsPanel.closeButton, settings, "OnCloseSettings");
  bind(s.pauseSettingsButton, settings, "OnSettingsbtn");

  // The hip crosshair is drawn over everything, so it is told which screen
  // it belongs to and which cards cover it.
  if (Gun* gun = player.getComponentInChildren<Gun>(true)) {
    gun->CrosshairScreen = s.missionPanel;
    for (zv::GameObject* card : {s.briefingPanel, s.pausePanel, s.wonPanel, s.lostPanel, s.instructionsPanel,
                                 s.timeUpPanel, s.outOfEnergyPanel, s.plusCoinsPanel, settingsPanel.root})
      gun->CrosshairCovers.push_back(card);
  }
  player.setActive(false);

  // The mission clock, disabled until the briefing is dismissed.
  zv::GameObject& gm = world.create(std::string(names::GameManager));
  GameTimerScript& clock = gm.addComponent<GameTimerScript>();
  clock.gametimertxt = s.clockText;
  clock.timeuppanel = s.timeUpPanel;
  clock.setEnabled(false);
  bind(s.timeUpOkButton, clock, "okbtn");

  zv::GameObject& ctlObj = world.create("MissionController");
  SaveScore& ctl = ctlObj.addComponent<SaveScore>();
  ctl.carhitstxt = s.carHitsText;
  ctl.gameplaypanel = s.missionPanel;
  ctl.pausepanel = s.pausePanel;
  ctl.completepanel = s.wonPanel;
  ctl.gameoverpanel = s.lostPanel;
  ctl.gameplayinstpanel = s.instructionsPanel;
  ctl.completedlvltxt = s.wonLevelText;
  ctl.totalcarshittxt = s.wonCarHitsText;
  ctl.totalenemieshittxt = s.wonEnemyHitsText;
  ctl.rewardstxt = s.wonRewardText;
  ctl.gmovrcrshttxt = s.lostCarHitsText;
  ctl.gmovrenmshttxt = s.lostEnemyHitsText;
  ctl.gmovrrewardstxt = s.lostRewardText;
  ctl.onwtbasisgmovr = s.lostReasonText;
  ctl.playerhealthslider = s.healthSlider;
  ctl.btnsnd = &uiSound(ctlObj, "ButtonSound", "ButtonClick");
  ctl.msncmpltsnd = &uiSound(ctlObj, "MissionCompleteSound", "MissionComplete");
  ctl.msnfldsnd = &uiSound(ctlObj, "MissionFailedSound", "MissionFailed");
  ctl.blackhittxt = s.colourHitTexts[0];
  ctl.redhittxt = s.colourHitTexts[1];
  ctl.yellowhittxt = s.colourHitTexts[2];
  ctl.bluehittxt = s.colourHitTexts[3];
  ctl.whitehittxt = s.colourHitTexts[4];
  ctl.brownhittxt = s.colourHitTexts[5];
  ctl.greyhittxt = s.colourHitTexts[6];
  ctl.playerdeadpanel = s.healthDownPanel;
  ctl.wrongcarhitpanel = s.innocentShotPanel;
  ctl.Oninstbtn = s.openInstructionsButton;
  ctl.Offintbtn = s.closeInstructionsButton;
  ctl.map = s.miniMap;
  ctl.outenergypanel = s.outOfEnergyPanel;
  ctl.outammopanel = s.outOfAmmoPanel;
  ctl.shootbtn = s.fireButton;
  bind(s.pauseButton, ctl, "Pausebtn");
  bind(s.resumeButton, ctl, "Resumebtn");
  for (zv::Button* b : {s.pauseRestartButton, s.wonRestartButton, s.lostRestartButton}) bind(b, ctl, "Restart");
  bind(s.nextLevelButton, ctl, "NextLevel");
  for (zv::Button* b : {s.pauseMenuButton, s.wonMenuButton, s.lostMenuButton}) bind(b, ctl, "MainMenu");
  bind(s.openInstructionsButton, ctl, "OnInstbtn");
  bind(s.closeInstructionsButton, ctl, "OnInstResumebtn");
  bind(s.instructionsPanelCloseButton, ctl, "OnInstbtn2");
  bind(s.outOfEnergyCloseButton, ctl, "OnCrossOutEnergyPnl");

  zv::GameObject& setupObj = world.create("LevelSetup");
  // Mission groups first: the set-up activates one of them at start.
  std::vector<zv::Ref<zv::GameObject>> groups;
  zv::GameObject& missions = world.create("Missions");
  MissionWiring wiring;
  wiring.chaseImage = &buildChaseBadge(s);
  wiring.player = &player;
  for (int n = 1; n <= missions::kCount; ++n) {
    zv::GameObject& group = world.create("Level" + std::to_string(n), &missions);
    group.setActive(false);
    // Only the running mission's people and places are made now; another
    // group is made if something switches it on (or a script or the
    // inspector looks inside it).
    if (n == mission) buildGroupContent(world, group, n, wiring);
    else deferGroupContent(group, n, wiring);
    groups.push_back(&group);
  }
  LevelCheck& setup = setupObj.addComponent<LevelCheck>();
  setup.env = cityPrefab();
  setup.level = std::move(groups);
  setup.instructionpanel = s.briefingPanel;
  setup.gameplaypanel = s.missionPanel;
  setup.instructiontxt = s.briefingText;
  setup.pauseddesctxt = s.pausedBriefingText;
  setup.totalenemiestxt = s.enemiesText;
  setup.institletxt = s.briefingTitle;
  setup.insttitletxt1 = s.briefingSubtitle;
  setup.pausedtitletxt = s.pausedTitleText;
  setup.pausedtitletxt1 = s.pausedSubtitleText;
  setup.map = s.miniMap;
  setup.Player = &player;
  setup.skipbtn = s.skipButton;
  setup.energybars = s.energyBars;
  setup.upperbar = s.topBar;
  setup.totalcoinstxt = s.coinsText;
  setup.btnstrtmsn = &uiSound(setupObj, "StartMissionSound", "ButtonClick");
  setup.targettxt = s.targetCardText;
  setup.magazine = s.ammoBar;
  setup.plusenrgybtn = s.plusEnergyButton;
  // The countdowns hang just under the top bar's energy row.
  attachEnergyRefills(world, *s.energyBars,
                      buildEnergyCountdowns(*s.topBar, zv::ui::Layout{{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f},
                                                                      {-100.0f, -8.0f}, {440.0f, 40.0f}}));
  setup.pluscoinpanel = s.plusCoinsPanel;
  s.briefingPanel->addComponent<InstructionsPanel>();
  bind(s.startMissionButton, setup, "HideInstructionPanel");

  bind(s.plusEnergyButton, setup, "RefOnPlusEnergybtn");
  bind(s.outOfEnergyVideoButton, setup, "RefOnPlusEnergybtn");
  bind(s.plusCoinsButton, setup, "OnPlusCoinsPanel");
  bind(s.coinsVideoButton, setup, "RefOnPlusCoinsbtn");
  bind(s.coinsCloseButton, setup, "OnCrossCoinsPanel");

  // The gunmen's side of the scene: the kill score, the gunfire they share,
  // the watcher that sends them into attack and the action camera it arms.
  world.create("ScoreManager").addComponent<ScoreManager>();
  buildGunfireSound(world);
  zv::GameObject& action = zv::buildActionCamera(world);
  // A shot followed by the action camera is seen without the controls over it.
  if (auto* shown = action.getComponent<zv::ActionCamera>()) {
    // Close behind the bullet, so its streak is in the picture.
    shown->followOffset = {0.1f, 0.06f, -1.2f};
    // Slowing time during a flight would move the frame on which the win is
    // read; the kill camera shows the winning shot again once it is over.
    shown->liveShots = false;
    for (zv::GameObject* layer : {&rigCanvas, static_cast<zv::GameObject*>(s.canvas), s.miniMap})
      if (zv::Canvas* c = layer ? layer->getComponent<zv::Canvas>() : nullptr) shown->hideWhileShowing.emplace_back(c);
  }
  // Neither the held rifle nor the map's markers are in its picture.
  if (auto* view = action.getComponent<zv::Camera>()) view->cullingMask &= ~(layer::bit(layer::Rifle) | layer::bit(layer::MiniMap));
  EnemiesArchive& archive = world.create("EnemiesArchive").addComponent<EnemiesArchive>();
  archive.scopezoom = rigCanvas.findChild("ZoomSliding");
  EscapeWarning& escape = world.create("EscapeWarning").addComponent<EscapeWarning>();
  escape.screen = s.missionPanel;
  for (zv::GameObject* card : {s.pausePanel, s.wonPanel, s.lostPanel, s.timeUpPanel, s.instructionsPanel})
    if (card) escape.covers.emplace_back(card);
  buildShotFeedback(world, &action, {s.pausePanel, s.wonPanel, s.lostPanel, s.timeUpPanel, s.instructionsPanel},
                    true);

  zv::GameObject& intro = buildIntroCamera(world, s, player, mission);
  setup.refcam = &intro;
  // The skip goes through the follow camera's hand-over, which also takes the
  // presentation card away.
  bind(s.skipButton, *intro.getComponent<AnimateCamera>(), "skipbtn");
  s.briefingPanel->setActive(false);
  buildMiniMapView(world, s, player, mission);
}
