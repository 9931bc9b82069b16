/*
 * Runs a scene load behind a progress bar. loadingScreen() is the way in: it activates the object,
 * fills in the level's name, advice and picture, then starts the Loading routine, which polls the
 * load once a frame and releases it at the hold point. The background slide show is a separate
 * routine started from onStart, and it shares no state with the load.
 */
#include "level/LoadingScreenBarSystem.h"

#include "level/LevelManager.h"
#include "platform/core/World.h"
#include "platform/localization/Localization.h"
#include "platform/scene/SceneManager.h"

#include <cmath>

engine::Ref<LoadingScreenBarSystem> LoadingScreenBarSystem::LoadingScreeen;

namespace {
constexpr float holdPoint = 0.9f; // where an async load waits for its release
constexpr float barHeight = 0.9f;
} // namespace

void LoadingScreenBarSystem::onCreate() {
    // Published at creation for callers that have no reference of their own; a later instance
    // replaces an earlier one.
    LoadingScreeen = this;
}

void LoadingScreenBarSystem::onStart() {
    engine::GameObject* vignette = gameObject().findChild("VignetteEfect");
    vignetteEfect = vignette ? vignette->getComponent<engine::Image>() : nullptr;
    engine::Image& image = *vignetteEfect;
    image.color.a = vignetteEfectVolue;
    if (backGroundImageAndLoop) startRoutine(transitionImage(), "transitionImage");
}

void LoadingScreenBarSystem::showLevel() {
    // Read once so that name, advice and picture agree. Level 7 with five lines of advice and the
    // default prefixes looks up "level.7" and "tip.2", as 7 % 5 is 2.
    const int level = LevelManager::storedLevel();
    engine::Localization& language = world().system<engine::Localization>();
    if (levelName) levelName->text = language.text(levelPhrase + std::to_string(level));
    // Each level has its own line, so that a replay of the same choice reads the same.
    if (advice && adviceCount > 0)
        advice->text = language.text(advicePhrase + std::to_string(level % adviceCount));
    // Every picture is set, not just the chosen one, so that the one from an earlier choice goes
    // dark. A level past the end of the list leaves them all hidden.
    for (size_t i = 0; i < levelPictures.size(); ++i)
        if (engine::GameObject* picture = levelPictures[i].get())
            picture->setActive(static_cast<int>(i) == level);
}

void LoadingScreenBarSystem::loadingScreen(int sceneNo) {
    gameObject().setActive(true);
    showLevel();
    startRoutine(Loading(sceneNo), "Loading");
}

std::string LoadingScreenBarSystem::percentText(float fraction) {
    // Rounds to the nearest whole: 0.456 gives "46%", while 0.004 rounds to 0 and gives a bare
    // "%".
    const long percent = std::lround(fraction * 100.f);
    return (percent == 0 ? std::string() : std::to_string(percent)) + "%";
}

engine::Routine LoadingScreenBarSystem::Loading(int sceneNo) {
    async = world().scenes().loadSceneAsync(sceneNo);
    // Held back before the first poll, so that the new scene cannot take over until the loop below
    // has filled the bar.
    async->allowSceneActivation = false;
    while (!async->isDone()) {
        bar->transform().setLocalScale({async->progress(), barHeight, 1.f});
        // The label takes its number from the bar's width before the jump to full below, so it
        // reads "90%" while the bar is already complete.
        if (loadingText) loadingText->text = percentText(bar->transform().localScale().x);
        // The comparison has no tolerance, and this is the one place that releases the load:
        // holdPoint must equal the waiting progress exactly.
        if (async->progress() == holdPoint) {
            bar->transform().setLocalScale({1.f, barHeight, 1.f});
            async->allowSceneActivation = true;
        }
        co_await engine::nextFrame();
    }
}

engine::Routine LoadingScreenBarSystem::transitionImage() {
    for (size_t i = 0; i < backgroundImages.size(); ++i) {
        // The wait comes first, so whatever the scene shows at the start stays for one LoopTime.
        // With three pictures and 2 seconds they appear at 2, 4 and 6 seconds; the routine then
        // ends and the last one stays up.
        co_await engine::waitSeconds(LoopTime);
        for (const auto& picture : backgroundImages)
            picture->setActive(false);
        backgroundImages[i]->setActive(true);
    }
}

// Loading is not registered as a method: loadingScreen is the entry, since it activates the object
// and fills the texts first.
void LoadingScreenBarSystem::reflect(engine::ClassBuilder<LoadingScreenBarSystem>& c) {
    c.field("bar", &LoadingScreenBarSystem::bar);
    c.field("loadingText", &LoadingScreenBarSystem::loadingText);
    c.field("backGroundImageAndLoop", &LoadingScreenBarSystem::backGroundImageAndLoop);
    c.field("LoopTime", &LoadingScreenBarSystem::LoopTime);
    c.field("backgroundImages", &LoadingScreenBarSystem::backgroundImages);
    c.field("vignetteEfectVolue", &LoadingScreenBarSystem::vignetteEfectVolue);
    c.field("levelName", &LoadingScreenBarSystem::levelName);
    c.field("advice", &LoadingScreenBarSystem::advice);
    c.field("levelPictures", &LoadingScreenBarSystem::levelPictures);
    c.field("levelPhrase", &LoadingScreenBarSystem::levelPhrase);
    c.field("advicePhrase", &LoadingScreenBarSystem::advicePhrase);
    c.field("adviceCount", &LoadingScreenBarSystem::adviceCount);
    c.method("loadingScreen", &LoadingScreenBarSystem::loadingScreen);
}

ENGINE_REGISTER(LoadingScreenBarSystem)
