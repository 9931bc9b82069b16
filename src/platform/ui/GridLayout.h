#pragma once

#include "platform/core/Reflect.h"
#include "platform/ui/Widget.h"

namespace engine {

// Lays its object's active children out in rows of `columns` cells, left to right and then
// downwards, from the object's position as the top-left corner: each child is centred in its
// cell. Children that come and go (copies made at run time, entries switched off) are laid out
// again every frame, so the list closes up around a missing one.
class GridLayout : public Behaviour {
public:
    glm::vec2 cellSize{200.f, 60.f};
    glm::vec2 spacing{10.f, 10.f};
    int columns = 1;

    void onStart() override { arrange(); }
    void onUpdate() override { arrange(); }
    void arrange();

    static void reflect(ClassBuilder<GridLayout>& c);
};

} // namespace engine
