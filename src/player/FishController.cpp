#include "player/FishController.h"

void FishController::reflect(engine::ClassBuilder<FishController>& c) {
    c.field("speedUp", &FishController::speedUp);
    c.field("speedDown", &FishController::speedDown);
    c.method("SpeedUpTrue", &FishController::SpeedUpTrue);
    c.method("SpeedUpFalse", &FishController::SpeedUpFalse);
    c.method("SpeedDownTrue", &FishController::SpeedDownTrue);
    c.method("SpeedDownFalse", &FishController::SpeedDownFalse);
}

ENGINE_REGISTER(FishController)
