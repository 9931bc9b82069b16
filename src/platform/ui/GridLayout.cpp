/*
 * Turns a running count of the active children into a column and a row, and those into a local
 * position; the same pass runs at start and on every update.
 */
#include "platform/ui/GridLayout.h"

#include <algorithm>

namespace engine {

void GridLayout::arrange() {
    // A column count of 0 or less becomes 1, since it divides below.
    const int perRow = std::max(columns, 1);
    int index = 0;
    for (const auto& child : gameObject().children()) {
        if (!child->activeSelf()) continue;
        const int column = index % perRow, row = index / perRow;
        // With cells 200 wide and a spacing of 10, column 1 is centred at 210 + 100 = 310.
        const float x = static_cast<float>(column) * (cellSize.x + spacing.x) + cellSize.x * 0.5f;
        const float y = static_cast<float>(row) * (cellSize.y + spacing.y) + cellSize.y * 0.5f;
        // Canvas units, y up: rows go down from the top edge.
        child->transform().setLocalPosition({x, -y, child->transform().localPosition().z});
        ++index;
    }
}

void GridLayout::reflect(ClassBuilder<GridLayout>& c) {
    c.field("cellSize", &GridLayout::cellSize);
    c.field("spacing", &GridLayout::spacing);
    c.field("columns", &GridLayout::columns);
    c.method("arrange", &GridLayout::arrange);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::GridLayout, "GridLayout")
