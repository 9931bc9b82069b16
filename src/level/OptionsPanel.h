#pragma once

#include <vector>

#include "platform/core/Reflect.h"
#include "platform/ui/Toggle.h"

// The options: frame rate (30 or 60) and traffic (0 or 1), each a pair of toggles, and the reset
// of all saved progress.
class OptionsPanel : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Toggle>> FpsToggles;     // 0: 30 frames per second, 1: 60
    std::vector<engine::Ref<engine::Toggle>> TrafficToggles; // 0: traffic 0, 1: traffic 1

    void onStart() override;
    void SetData();
    void SaveData();
    void ResetGameProgress();

    static void reflect(engine::ClassBuilder<OptionsPanel>& c);
};
