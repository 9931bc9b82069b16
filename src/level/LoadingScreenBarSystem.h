#pragma once

#include "platform/core/Reflect.h"
#include "platform/scene/AsyncLoad.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

// The loading screen: loads a scene in steps behind a progress bar and a per-cent label, with a
// vignette and an optional slide show of background pictures. Over them it names the chosen level
// (the phrase `levelPhrase` + its number), shows its picture (the chosen one of `levelPictures`)
// and a line of advice (the phrase `advicePhrase` + a number under `adviceCount`).
class LoadingScreenBarSystem : public engine::Behaviour {
public:
    static engine::Ref<LoadingScreenBarSystem> LoadingScreeen; // the unusual spelling is the established name

    engine::Ref<engine::GameObject> bar;
    engine::Ref<engine::Text> loadingText;
    bool backGroundImageAndLoop = false;
    float LoopTime = 2.f;
    std::vector<engine::Ref<engine::GameObject>> backgroundImages;
    float vignetteEfectVolue = 0.5f;
    engine::Ref<engine::Text> levelName;
    engine::Ref<engine::Text> advice;
    std::vector<engine::Ref<engine::GameObject>> levelPictures;
    std::string levelPhrase = "level.";
    std::string advicePhrase = "tip.";
    int adviceCount = 0;

    void onCreate() override;
    void onStart() override;
    void loadingScreen(int sceneNo);
    engine::Routine Loading(int sceneNo);
    engine::Routine transitionImage();

    // "45%" for 0.45; 0 has no digits at all, so it reads "%".
    static std::string percentText(float fraction);
    // Names the stored level, shows its picture and its line of advice.
    void showLevel();

    static void reflect(engine::ClassBuilder<LoadingScreenBarSystem>& c);

private:
    std::shared_ptr<engine::AsyncLoad> async;
    engine::Ref<engine::Image> vignetteEfect;
};
