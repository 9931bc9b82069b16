/*
 * Forwards each button method to the animator as one play call with a fixed name. The names do not
 * all match the methods: PersonToBee plays "Bee" and BeeToPerson plays "Person". Robot must be
 * assigned before a button is used.
 */
#include "player/CharacterSelection.h"

void CharacterSelection::PersonToCar() {
    Robot->play("PersonToCar");
}
void CharacterSelection::CarToPerson() {
    Robot->play("CarToPerson");
}
void CharacterSelection::PersonToBee() {
    Robot->play("Bee");
}
void CharacterSelection::BeeToPerson() {
    Robot->play("Person");
}

void CharacterSelection::reflect(engine::ClassBuilder<CharacterSelection>& c) {
    c.field("Robot", &CharacterSelection::Robot);
    c.method("PersonToCar", &CharacterSelection::PersonToCar);
    c.method("CarToPerson", &CharacterSelection::CarToPerson);
    c.method("PersonToBee", &CharacterSelection::PersonToBee);
    c.method("BeeToPerson", &CharacterSelection::BeeToPerson);
}

ENGINE_REGISTER(CharacterSelection)
