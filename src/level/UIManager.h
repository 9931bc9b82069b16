#pragma once

#include "level/RewardedStars.h"
#include "platform/core/Reflect.h"

#include <string>

// The interface controller of the main menu and the level: control layouts, end panels and the
// targets of the interface buttons.
class UIManager : public engine::Behaviour {
public:
    static engine::Ref<UIManager> instance;

    engine::Ref<engine::GameObject> joystick;
    engine::Ref<engine::GameObject> HelicopterAndCarControls;
    engine::Ref<engine::GameObject> MainPanel;
    engine::Ref<engine::GameObject> levelSelectionPanel;
    engine::Ref<engine::GameObject> LevelCompletePanel;
    engine::Ref<engine::GameObject> LevelCompletePanelRef;
    engine::Ref<engine::GameObject> GameOverPanel;
    engine::Ref<engine::GameObject> GameOverPanelRef;
    engine::Ref<engine::GameObject> bombButton;
    engine::Ref<RewardedStars> rewardedstars;
    engine::Ref<engine::GameObject> UpButton;
    engine::Ref<engine::GameObject> BeamButton;
    std::string RateURL;
    std::string MoreURL;
    int Person = 0;
    int car = 1;
    int Helicopter = 2;

    void onCreate() override;
    void onStart() override;

    void PersonControls();
    void FishControls();
    void HeliCopterControls();
    void TurnOnBombButton();
    void TurnOffBombButton();
    void StartButton();
    void LevelSelectionBack();
    void levelComplete();
    void GameOver();
    // The level-complete panel is up: the level is won and can no longer be lost.
    bool levelWon() const;
    void Home();
    void MainMenu();
    void CharacterPowerPanel(bool isReform);
    void NextLevel();
    void Replay();
    void RateUS();
    void MoreGames();
    void QuitGame();

    static void reflect(engine::ClassBuilder<UIManager>& c);

private:
    static void glideTo(engine::GameObject& panel, const engine::GameObject& reference);
};
