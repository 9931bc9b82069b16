#pragma once

#include "platform/core/Prefab.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

// The level controller: sets up the chosen level, runs the countdown, pause and resume, and owns
// the two ends of a level.
class GameManager : public engine::Behaviour {
public:
    static engine::Ref<GameManager> instance;

    std::vector<engine::Ref<engine::GameObject>> levelsStuff;
    std::vector<engine::Ref<engine::GameObject>> PlayerSpawnPoints;
    engine::Ref<engine::GameObject> Player;
    std::vector<float> TimerValues;
    engine::Ref<engine::Image> TimerImg;
    // The countdown on its bar in minutes and seconds; "-:--" until it runs.
    engine::Ref<engine::Text> TimerText;
    bool isGameover = false;
    // The phrase the game-over panel gives as the reason; the last cause named wins.
    std::string lossReason;
    bool StartTimer = false;
    engine::Ref<engine::GameObject> pausePanel;
    engine::Prefab enemyStats;
    engine::Ref<engine::GameObject> enemyStatsPanel;
    std::vector<engine::Ref<engine::GameObject>> list;

    void onStart() override;
    void onUpdate() override;
    void onPhysicsStep() override;

    void spawnPlayer();
    void startTimer();
    void GameOver();
    // Ends the level at the next frame, with the phrase that tells the player why.
    void loseBecause(const std::string& reason);
    void levelComplete();
    void SetPauseState(bool pause);
    engine::Routine TimeScale();

    int currentLevel() const { return level; }
    float secondsLeft() const { return timer; }
    // "1:05" for 65 seconds, rounded up so that 0:00 shows only at the end.
    static std::string minutesAndSeconds(float seconds);

    static void reflect(engine::ClassBuilder<GameManager>& c);

private:
    void PopulateEnemyStats();
    bool loadCountdown();
    void showCountdown();
    const std::string& countdownText();

    int level = 0;
    float timer = 0.f;
    float timerSeconds = 0.f;
    bool countdownLoaded = false;
    bool countdownExpired = false;
    bool levelLost = false;
    // The countdown's text for the whole second it was last made for: made again only when that changes.
    int countdownSecond_ = -1;
    std::string countdownText_;
};
