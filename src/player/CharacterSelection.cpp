/*
 * Switches the player between person, fish and bee. Each public method names a state to play, the
 * form to show and the phrase for the caption, and change() applies all three. It does not check
 * which form is showing now.
 */
#include "player/CharacterSelection.h"

namespace {
struct FormLook {
    const char* model;
    engine::PrimitiveMesh mesh;
};
// Indexed by the value of Form, so the rows have to stay in the order of that enum.
constexpr FormLook looks[] = {{"person.gltf", engine::PrimitiveMesh::Capsule},
                              {"fish.gltf", engine::PrimitiveMesh::Ellipsoid},
                              {"bee.gltf", engine::PrimitiveMesh::Ellipsoid}};
} // namespace

// Despite its name this leads to the fish, as CarToPerson() leads back from it.
void CharacterSelection::PersonToCar() {
    change("PersonToCar", Form::Fish, "forms.fish");
}
void CharacterSelection::CarToPerson() {
    change("CarToPerson", Form::Person, "forms.fromFish");
}
void CharacterSelection::PersonToBee() {
    change("Bee", Form::Bee, "forms.bee");
}
void CharacterSelection::BeeToPerson() {
    change("Person", Form::Person, "forms.fromBee");
}

void CharacterSelection::change(const char* state, Form to, const char* phrase) {
    Robot->play(state);
    // The renderer and the caption are optional and skipped when unset; Robot is used unchecked
    // and has to be set.
    if (engine::MeshRenderer* shown = model.get()) {
        const FormLook& look = looks[static_cast<int>(to)];
        shown->model = look.model;
        shown->mesh = look.mesh;
    }
    if (engine::LocalizedText* line = caption.get()) line->setTranslationName(phrase);
}

void CharacterSelection::reflect(engine::ClassBuilder<CharacterSelection>& c) {
    c.field("Robot", &CharacterSelection::Robot);
    c.field("model", &CharacterSelection::model);
    c.field("caption", &CharacterSelection::caption);
    c.method("PersonToCar", &CharacterSelection::PersonToCar);
    c.method("CarToPerson", &CharacterSelection::CarToPerson);
    c.method("PersonToBee", &CharacterSelection::PersonToBee);
    c.method("BeeToPerson", &CharacterSelection::BeeToPerson);
}

ENGINE_REGISTER(CharacterSelection)
