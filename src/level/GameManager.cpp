/*
 * Runs a level from setup to its win or loss. Starting restores the time scale, reads the stored
 * level, switches on that level's objects, places the hero and fills the enemy list. The physics
 * step drives the countdown, while losses named elsewhere wait in a flag for the next update; both
 * paths end in GameOver, which acts once. LevelManager's instance must be set before this object
 * starts, and the panel, UI, player and ad instances before a level ends.
 */
#include "level/GameManager.h"

#include "ads/adds.h"
#include "level/GameOverPanel.h"
#include "level/LevelManager.h"
#include "level/UIManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "player/PlayerController.h"

#include <algorithm>
#include <cmath>

engine::Ref<GameManager> GameManager::instance;

namespace {
constexpr int levelCount = 4;
constexpr float freezeDelayAfterWin = 1.2f;
// A loss nobody named (a scene's own binding, a test) is a lost fight.
constexpr const char* defaultLoss = "loss.health";
constexpr const char* timeLoss = "loss.time";
} // namespace

void GameManager::onStart() {
    // Pausing and winning both leave the scale at 0, so a level started after either would stand
    // still without this.
    engine::Time::setTimeScale(1.f);
    instance = this;
    level = LevelManager::instance->level();
    // Only the chosen level's entry is switched on and the others are left as they are. A stored
    // level of 4 or more switches on nothing.
    for (int index = 0; index < levelCount; ++index)
        if (index == level && index < static_cast<int>(levelsStuff.size()))
            levelsStuff[index]->setActive(true);
    spawnPlayer();
    PopulateEnemyStats();
    showCountdown();
}

std::string GameManager::minutesAndSeconds(float seconds) {
    // Rounding up turns 64.2 into 65, shown as "1:05", and the clamp turns a timer just below zero
    // into "0:00".
    const int whole = std::max(static_cast<int>(std::ceil(seconds)), 0);
    const int rest = whole % 60;
    return std::to_string(whole / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

void GameManager::showCountdown() {
    engine::Text* label = TimerText.get();
    if (!label) return;
    // Every physics step: the text is compared, and written only when it changed.
    if (const std::string& text = countdownText(); label->text != text) label->text = text;
}

// Returns a reference to either the fixed placeholder or the cached member, so no string is built
// on steps within the same second. The cached second starts at -1, which the clamped value can't
// equal, so the first call builds the text.
const std::string& GameManager::countdownText() {
    static const std::string noCountdown = "-:--";
    if (!countdownLoaded || timerSeconds <= 0.f) return noCountdown;
    const int second = std::max(static_cast<int>(std::ceil(timer)), 0);
    if (second != countdownSecond_) {
        countdownSecond_ = second;
        countdownText_ = minutesAndSeconds(timer);
    }
    return countdownText_;
}

void GameManager::spawnPlayer() {
    // A level without a start point, or no hero, keeps the place the scene gave it.
    if (level < 0 || level >= static_cast<int>(PlayerSpawnPoints.size())) return;
    engine::GameObject* spawnPoint = PlayerSpawnPoints[level].get();
    engine::GameObject* hero = Player.get();
    if (!spawnPoint || !hero) return;
    hero->transform().setPosition(spawnPoint->transform().position());
    hero->transform().setRotation(spawnPoint->transform().rotation());
}

void GameManager::PopulateEnemyStats() {
    const size_t count = world().findAllWithTag("Enemy").size();
    list.clear();
    for (size_t i = 0; i < count; ++i) {
        engine::GameObject& entry = enemyStats.instantiate(&*enemyStatsPanel);
        // The number is the link to the enemy: EnemyStatsLabel::onStart looks up the enemy object
        // with the entry's own name, and shows "Enemy 1" for "0".
        entry.setName(std::to_string(i));
        list.emplace_back(entry);
    }
}

bool GameManager::loadCountdown() {
    // Set before the check, so a level without a length warns once and is not looked up again on
    // later steps.
    countdownLoaded = true;
    if (level < 0 || level >= static_cast<int>(TimerValues.size()) || TimerValues[level] <= 0.f) {
        engine::Log::warning("GameManager: no countdown length for level " + std::to_string(level) +
                             "; the countdown does not run");
        return false;
    }
    timerSeconds = TimerValues[level];
    timer = timerSeconds;
    return true;
}

void GameManager::onPhysicsStep() {
    if (countdownExpired) return;
    // The timer starts at 0, which must not count as expired before a length is loaded. Expiry
    // needs a value below zero: 0.01 left with a step of 0.02 gives -0.01, and the following step
    // ends the level.
    if (timer >= 0.f) {
        if (!StartTimer) return;
        // The length of this level's countdown is loaded when the countdown first runs.
        if (!countdownLoaded && !loadCountdown()) return;
        // After a failed load the length is still 0; this keeps the countdown idle and the
        // division below away from zero.
        if (timerSeconds <= 0.f) return;
        timer -= engine::Time::fixedDeltaTime();
        // The bar shows the share left: 30 of 120 seconds fills 0.25.
        TimerImg->fillAmount = timer / timerSeconds;
        showCountdown();
        return;
    }
    // Expired: the level ends once, whatever StartTimer says now.
    countdownExpired = true;
    lossReason = timeLoss;
    GameOver();
}

void GameManager::onUpdate() {
    if (!isGameover) return;
    // Cleared before the call, so one request leads to one attempt even when GameOver refuses it
    // because the level is won.
    isGameover = false;
    GameOver();
}

void GameManager::startTimer() {
    StartTimer = true;
}

// Reached from the expired countdown, from onUpdate, or by its registered name. The win check
// comes before the loss flag, so a refused call leaves levelLost unset.
void GameManager::GameOver() {
    // A shell or a warning that lands behind the level-complete panel would otherwise put the
    // game-over panel over a won level.
    if (UIManager::instance && UIManager::instance->levelWon()) {
        engine::Log::message("the level is won: no game over");
        return;
    }
    // Two warnings (or a warning and a shell) may both end the level: one loss, one panel, one ad.
    if (levelLost) return;
    levelLost = true;
    PlayerController::instance->ActiveGameObject()->setActive(false);
    ::GameOverPanel::instance->showGameOverpanel();
    ::GameOverPanel::instance->showReason(lossReason.empty() ? defaultLoss : lossReason);
    UIManager::instance->GameOver();
    adds::instance->ShowInterstitial();
}

// Only records the loss. GameOver switches the hero's object off, and leaving that to onUpdate
// keeps it out of the caller's own call.
void GameManager::loseBecause(const std::string& reason) {
    lossReason = reason;
    isGameover = true;
}

void GameManager::levelComplete() {
    adds::instance->ShowInterstitial();
    UIManager::instance->levelComplete();
    // The freeze runs as a routine so that this call returns at once and the game keeps moving for
    // the 1.2 seconds before the scale drops to 0.
    startRoutine(TimeScale(), "TimeScale");
}

engine::Routine GameManager::TimeScale() {
    co_await engine::waitSeconds(freezeDelayAfterWin);
    engine::Time::setTimeScale(0.f);
}

void GameManager::SetPauseState(bool pause) {
    if (pause) {
        pausePanel->setActive(true);
        adds::instance->ShowInterstitial();
        engine::Time::setTimeScale(0.f);
    } else {
        pausePanel->setActive(false);
        // Resuming sets normal speed outright; a different scale in force before the pause is not
        // restored.
        engine::Time::setTimeScale(1.f);
    }
}

void GameManager::reflect(engine::ClassBuilder<GameManager>& c) {
    c.field("levelsStuff", &GameManager::levelsStuff);
    c.field("PlayerSpawnPoints", &GameManager::PlayerSpawnPoints);
    c.field("Player", &GameManager::Player);
    // Registered like the other fields, but onStart replaces its value with the stored level.
    c.field("level", &GameManager::level);
    c.field("TimerValues", &GameManager::TimerValues);
    c.field("timer", &GameManager::timer);
    c.field("TimerImg", &GameManager::TimerImg);
    c.field("TimerText", &GameManager::TimerText);
    c.field("timerSeconds", &GameManager::timerSeconds);
    c.field("isGameover", &GameManager::isGameover);
    c.field("lossReason", &GameManager::lossReason);
    c.field("StartTimer", &GameManager::StartTimer);
    c.field("pausePanel", &GameManager::pausePanel);
    c.field("enemyStats", &GameManager::enemyStats);
    c.field("enemyStatsPanel", &GameManager::enemyStatsPanel);
    c.field("list", &GameManager::list);
    c.method("spawnPlayer", &GameManager::spawnPlayer);
    c.method("startTimer", &GameManager::startTimer);
    c.method("GameOver", &GameManager::GameOver);
    c.method("loseBecause", &GameManager::loseBecause);
    c.method("levelComplete", &GameManager::levelComplete);
    c.method("SetPauseState", &GameManager::SetPauseState);
    c.method("TimeScale", &GameManager::TimeScale);
}

ENGINE_REGISTER(GameManager)
