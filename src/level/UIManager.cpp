/*
 * Switches panels and control layouts and moves between scenes, for both the menu and the level.
 * The scene's controller is reached through the static `instance`, set in onCreate. A win goes
 * through levelComplete, which raises its panel and starts the star rating; a loss goes through
 * GameOver. There is no separate record of a win: the active flag of the level-complete panel is
 * that state, and levelWon() reads it.
 */
#include "level/UIManager.h"

#include "level/LevelManager.h"
#include "platform/app/Application.h"
#include "platform/app/SystemLinks.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Settings.h"
#include "platform/tween/Tween.h"

using engine::Ref;

engine::Ref<UIManager> UIManager::instance;

namespace {
constexpr float panelGlideSeconds = 2.f;
// LevelSelection.cpp holds the same index in its own constant; if the level scene moves, both must
// change.
constexpr int levelSceneIndex = 1;
} // namespace

void UIManager::onCreate() {
    // Published as the scene is made, so that a press that arrives before the first frame of a
    // reloaded level (a finger on the form slider while the replay button reloads) finds it.
    instance = this;
}

void UIManager::onStart() {
    // Replay, NextLevel and MainMenu load scenes without touching the time scale, so a slowed or
    // stopped scale left from before is put right here.
    engine::Time::setTimeScale(1.f);
}

// The reference object serves as a position marker: the panel travels to where it stands at the
// moment of the call, over two seconds. Moving the reference later does not redirect the glide.
void UIManager::glideTo(engine::GameObject& panel, const engine::GameObject& reference) {
    engine::Tween::moveTo(panel, {.position = reference.transform().position(), .time = panelGlideSeconds});
}

// Each layout sets the same three widgets, so the layouts can follow one another in any sequence
// without leftovers. This one pairs the joystick with the beam.
void UIManager::PersonControls() {
    joystick->setActive(true);
    HelicopterAndCarControls->setActive(false);
    BeamButton->setActive(true);
}

void UIManager::FishControls() {
    joystick->setActive(true);
    HelicopterAndCarControls->setActive(true);
    BeamButton->setActive(false);
}

// Shares the fish layout, so a change there alters the helicopter's controls as well.
void UIManager::HeliCopterControls() {
    FishControls();
}

void UIManager::TurnOnBombButton() {
    bombButton->setActive(true);
}
void UIManager::TurnOffBombButton() {
    bombButton->setActive(false);
}

void UIManager::StartButton() {
    MainPanel->setActive(false);
    levelSelectionPanel->setActive(true);
}

void UIManager::LevelSelectionBack() {
    levelSelectionPanel->setActive(false);
}

void UIManager::levelComplete() {
    traceCall("levelComplete");
    // From here on levelWon() answers true, before the glide has finished or the stars have
    // appeared.
    LevelCompletePanel->setActive(true);
    glideTo(*LevelCompletePanel, *LevelCompletePanelRef);
    rewardedstars->StarAcheived();
}

bool UIManager::levelWon() const {
    // A scene without this panel counts as not won. activeSelf looks at the panel's own flag, so a
    // hidden parent does not undo a win.
    const engine::GameObject* panel = LevelCompletePanel.get();
    return panel && panel->activeSelf();
}

void UIManager::GameOver() {
    traceCall("GameOver");
    engine::Log::message("GameOver");
    GameOverPanel->setActive(true);
    glideTo(*GameOverPanel, *GameOverPanelRef);
}

// Differs from MainMenu in restoring normal time and lowering the level-complete panel, which also
// turns levelWon() false, before the load is requested.
void UIManager::Home() {
    engine::Time::setTimeScale(1.f);
    LevelCompletePanel->setActive(false);
    world().scenes().loadScene("Main Menu");
}

void UIManager::MainMenu() {
    world().scenes().loadScene("Main Menu");
}

void UIManager::CharacterPowerPanel(bool isReform) {
    // Only true is written: a call with false leaves an earlier "Reform" value as it was.
    if (isReform) engine::Settings::setInt("Reform", 1);
    world().scenes().loadScene("CharacterPower");
}

// Records the completion and unlocks the next level before asking for the scene, so the progress
// is in place when that scene starts. It leads to "CharacterPower", not straight into the next
// level.
void UIManager::NextLevel() {
    engine::Settings::setInt("LevelComplete", 1);
    LevelManager::instance->UnlockNextLevel();
    world().scenes().loadScene("CharacterPower");
}

// Loads the level scene again and leaves the chosen level alone, so the same level is played.
void UIManager::Replay() {
    world().scenes().loadScene(levelSceneIndex);
}

// The links are scene data; the system opener takes only web addresses and never a shell.
void UIManager::RateUS() {
    engine::SystemLinks::open(RateURL);
}
void UIManager::MoreGames() {
    engine::SystemLinks::open(MoreURL);
}

void UIManager::QuitGame() {
    engine::Application::quit();
}

// The quoted names are the ones reflection knows, so renaming a C++ member need not change them.
// levelWon and glideTo are left out and can be called from code alone.
void UIManager::reflect(engine::ClassBuilder<UIManager>& c) {
    c.field("joystick", &UIManager::joystick);
    c.field("HelicopterAndCarControls", &UIManager::HelicopterAndCarControls);
    c.field("MainPanel", &UIManager::MainPanel);
    c.field("levelSelectionPanel", &UIManager::levelSelectionPanel);
    c.field("LevelCompletePanel", &UIManager::LevelCompletePanel);
    c.field("LevelCompletePanelRef", &UIManager::LevelCompletePanelRef);
    c.field("GameOverPanel", &UIManager::GameOverPanel);
    c.field("GameOverPanelRef", &UIManager::GameOverPanelRef);
    c.field("bombButton", &UIManager::bombButton);
    c.field("rewardedstars", &UIManager::rewardedstars);
    c.field("UpButton", &UIManager::UpButton);
    c.field("BeamButton", &UIManager::BeamButton);
    c.field("RateURL", &UIManager::RateURL);
    c.field("MoreURL", &UIManager::MoreURL);
    c.field("Person", &UIManager::Person);
    c.field("car", &UIManager::car);
    c.field("Helicopter", &UIManager::Helicopter);
    c.method("PersonControls", &UIManager::PersonControls);
    c.method("FishControls", &UIManager::FishControls);
    c.method("HeliCopterControls", &UIManager::HeliCopterControls);
    c.method("TurnOnBombButton", &UIManager::TurnOnBombButton);
    c.method("TurnOffBombButton", &UIManager::TurnOffBombButton);
    c.method("StartButton", &UIManager::StartButton);
    c.method("LevelSelectionBack", &UIManager::LevelSelectionBack);
    c.method("levelComplete", &UIManager::levelComplete);
    c.method("GameOver", &UIManager::GameOver);
    c.method("Home", &UIManager::Home);
    c.method("MainMenu", &UIManager::MainMenu);
    c.method("CharacterPowerPanel", &UIManager::CharacterPowerPanel);
    c.method("NextLevel", &UIManager::NextLevel);
    c.method("Replay", &UIManager::Replay);
    c.method("RateUS", &UIManager::RateUS);
    c.method("MoreGames", &UIManager::MoreGames);
    c.method("QuitGame", &UIManager::QuitGame);
}

ENGINE_REGISTER(UIManager)
