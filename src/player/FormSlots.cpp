/*
 * Keeps the idle forms where the active one stands, so a form that is switched on appears in the
 * same place. A repeating call copies the active form's pose into PlayerPos and playerRot, from
 * there to the other slots, and then places and turns the aiming object. ChangePlayer picks one of
 * the change routines that derived classes supply, and turnOnPlayerChecker separately watches the
 * bee's height.
 */
#include "player/FormSlots.h"

#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "player/PlayerChecker.h"

namespace {
constexpr float updatePeriod = 0.15f;
constexpr float raycasterHeight = 2.f;
constexpr float sweepSpeed = 700.f; // degrees per second of the frame the step runs in
constexpr float sweepLimit = -2.f;
constexpr float checkerArmingHeight = 55.f;
constexpr float checkerPollSeconds = 0.1f;
} // namespace

engine::Ref<engine::GameObject>
FormSlots::formInPlay(const std::vector<engine::Ref<engine::GameObject>>& slots) {
    // An empty list gives an empty reference, and slot 0 may itself be unset, so callers have to
    // test the result.
    if (slots.empty()) return {};
    engine::Ref<engine::GameObject> result = slots[0];
    for (const auto& form : slots)
        if (form && form->activeSelf()) result = form;
    return result;
}

// Waits before the first look. Each look that fails starts a fresh routine and lets this one end;
// a height of exactly 55 does not arm yet.
engine::Routine FormSlots::turnOnPlayerChecker() {
    co_await engine::waitSeconds(checkerPollSeconds);
    if (player.at(Helicopter)->transform().position().y > checkerArmingHeight)
        PlayerChecker::instance->setArmed(true);
    else
        startRoutine(turnOnPlayerChecker(), "turnOnPlayerChecker");
}

// An index out of range and an unset slot both give nullptr, so callers need one test for both.
engine::GameObject* FormSlots::slot(int index) const {
    if (index < 0 || index >= static_cast<int>(player.size())) return nullptr;
    return player[index].get();
}

void FormSlots::onStart() {
    enemies.clear();
    for (engine::GameObject* enemy : world().findAllWithTag("Enemy"))
        enemies.emplace_back(enemy);
    // The callback is given by name, so this string must stay equal to the one registered in
    // reflect.
    invokeRepeating("UpdateModified", 0.f, updatePeriod);
}

void FormSlots::UpdateModified() {
    engine::GameObject* person = slot(Person);
    engine::GameObject* fish = slot(car);
    engine::GameObject* bee = slot(Helicopter);
    // A scene may give fewer slots than three (a level without the vehicles); missing ones are skipped.
    auto place = [this](engine::GameObject* target, bool withRotation) {
        if (!target) return;
        target->transform().setPosition(PlayerPos);
        if (withRotation) target->transform().setRotation(playerRot);
    };
    auto follow = [&](engine::GameObject* source, engine::GameObject* first, engine::GameObject* second,
                      bool withRotation) {
        // This asks for activity in the hierarchy, not the own flag that formInPlay reads: a form
        // under a switched-off parent is not followed.
        if (!source || !source->activeInHierarchy()) return;
        PlayerPos = source->transform().position();
        if (withRotation) playerRot = source->transform().rotation();
        place(first, withRotation);
        place(second, withRotation);
        if (raycaster) raycaster->setActive(true);
    };
    // If two forms are active at once, the earlier call wins: it has already moved the other form
    // to its own place, so the later call reads that same place back.
    follow(person, fish, bee, true);
    follow(fish, person, bee, true);
    follow(bee, person, fish, false); // the bee's own heading stays its own

    if (!raycaster) return;
    engine::Transform& aim = raycaster->transform();
    aim.setPosition({PlayerPos.x, PlayerPos.y + raycasterHeight, PlayerPos.z});
    const engine::Ref<engine::GameObject> active = ActiveGameObject();
    if (!active) return;
    const engine::Vec3 own = aim.eulerAngles();
    // Only the yaw changes; a form heading of 90 with a sweep value of -14 gives 76.
    aim.setEulerAngles({own.x, active->transform().eulerAngles().y + UpDownValues(), own.z});
}

// Advances the sweep by one step per call and turns round only after a limit has been passed, so
// it overshoots. With a frame time of 0.02 s the step is 14 and the values run 14, 0, -14, 0, 14.
// A positive value with Up set matches neither branch and would hold the sweep still, so the two
// fields must be changed together.
float FormSlots::UpDownValues() {
    const float step = sweepSpeed * engine::Time::deltaTime();
    float v = UpDownValue;
    if (v <= 0.f && Up) {
        v += step;
        UpDownValue = v;
        if (v > 0.f) Up = false;
    } else if (v >= sweepLimit && !Up) {
        v -= step;
        UpDownValue = v;
        if (v < sweepLimit) Up = true;
    }
    return v;
}

void FormSlots::ChangePlayer(int i) {
    switch (i) {
    case 2:
        startRoutine(PersonToBee(), "PersonToBee");
        break;
    case 1:
        startRoutine(PersonToFish(), "PersonToFish");
        break;
    case 0:
        // Code 0 reads slot 2 even on the way back from the fish, so it needs all three slots,
        // unlike UpdateModified.
        if (player.at(2)->activeSelf())
            startRoutine(BeeToPerson(), "BeeToPerson");
        else
            startRoutine(CarToPerson(), "CarToPerson");
        break;
    default:
        break;
    }
}

void FormSlots::reflect(engine::ClassBuilder<FormSlots>& c) {
    c.field("player", &FormSlots::player);
    c.field("raycaster", &FormSlots::raycaster);
    c.field("enemies", &FormSlots::enemies);
    c.field("Person", &FormSlots::Person);
    c.field("car", &FormSlots::car);
    c.field("Helicopter", &FormSlots::Helicopter);
    c.field("PlayerPos", &FormSlots::PlayerPos);
    c.field("playerRot", &FormSlots::playerRot);
    c.field("UpDownValue", &FormSlots::UpDownValue);
    c.field("Up", &FormSlots::Up);
    c.method("UpdateModified", &FormSlots::UpdateModified);
    c.method("ChangePlayer", &FormSlots::ChangePlayer);
    c.method("turnOnPlayerChecker", &FormSlots::turnOnPlayerChecker);
}

ENGINE_REGISTER(FormSlots)
