#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/localization/LocalizedText.h"
#include "platform/render/MeshRenderer.h"

#include <string>

// The showcase buttons: each plays one change of form on the showcase model, which then shows the
// new form's model (`model`, when set), and says what happened on `caption` (when set).
class CharacterSelection : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> Robot;
    engine::Ref<engine::MeshRenderer> model;
    engine::Ref<engine::LocalizedText> caption;

    void PersonToCar();
    void CarToPerson();
    void PersonToBee();
    void BeeToPerson();

    static void reflect(engine::ClassBuilder<CharacterSelection>& c);

private:
    enum class Form { Person, Fish, Bee };
    void change(const char* state, Form to, const char* phrase);
};
