/*
 * Measures the interface a World holds and turns breaches of the layout limits into lines of text
 * for tests. seenItems() walks the objects once, gathering controls and labels in one list and
 * panels in another, then drops or veils each item by the panels drawn after it. layoutProblems()
 * holds the result against the open modal card, the safe area, the minimum sizes and, pair by
 * pair, the other items. Physical sizes rest on pixelsPerMillimetre(), which gives every shape a
 * 6-inch diagonal.
 */
#include "support/ScreenLayout.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <cmath>
#include <sstream>

namespace testing_support {

using engine::ScreenRect;

namespace {

constexpr float millimetresPerInch = 25.4f;
// A point is 1/72 inch, so this is 12 / 72 * 25.4 = 4.23 mm.
constexpr float twelvePoints = 12.f / 72.f * millimetresPerInch;
constexpr float fingerMillimetres = 7.f;
// Half a pixel of rounding.
constexpr float slack = 0.5f;

// The casts accept derived classes too. The answer decides twice in seenItems(): whether a widget
// is a Control, and whether a label's parent makes it a button's own label.
bool reacts(const engine::Widget& widget) {
    return dynamic_cast<const engine::Button*>(&widget) || dynamic_cast<const engine::Slider*>(&widget) ||
           dynamic_cast<const engine::Toggle*>(&widget) || dynamic_cast<const engine::Joystick*>(&widget);
}

float left(const ScreenRect& r) {
    return r.centre.x - r.halfSize.x;
}
float right(const ScreenRect& r) {
    return r.centre.x + r.halfSize.x;
}
// Screen y grows downwards, so the top edge has the smaller y.
float top(const ScreenRect& r) {
    return r.centre.y - r.halfSize.y;
}
float bottom(const ScreenRect& r) {
    return r.centre.y + r.halfSize.y;
}

// Both axes must overlap by more than the slack, so pieces that merely touch do not count. With
// half widths of 10 and 10 the centres must be under 19.5 apart: at 19.6 the 0.4 shared pixels are
// taken as rounding.
bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return std::abs(a.centre.x - b.centre.x) < a.halfSize.x + b.halfSize.x - slack &&
           std::abs(a.centre.y - b.centre.y) < a.halfSize.y + b.halfSize.y - slack;
}

bool inside(const ScreenRect& r, float x0, float y0, float x1, float y1) {
    return left(r) >= x0 - slack && top(r) >= y0 - slack && right(r) <= x1 + slack && bottom(r) <= y1 + slack;
}

std::string describe(const ScreenRect& r) {
    std::ostringstream out;
    out << "[" << left(r) << ", " << top(r) << " .. " << right(r) << ", " << bottom(r) << "]";
    return out.str();
}

// Strict: an object is not its own ancestor, as the walk starts at the parent.
bool isAncestor(const engine::GameObject& maybe, const engine::GameObject& of) {
    for (const engine::GameObject* at = of.parent(); at; at = at->parent())
        if (at == &maybe) return true;
    return false;
}

} // namespace

// The vector is static, so references to its elements stay valid and callers may tell a shape's
// index from its address.
const std::vector<ScreenShape>& phoneShapes() {
    static const std::vector<ScreenShape> shapes = {
        {"4:3", {1440, 1080}, {}},
        {"16:9", {1920, 1080}, {}},
        {"19.5:9", {2340, 1080}, {100, 0, 0, 40}},
        {"20:9", {2400, 1080}, {0, 0, 110, 40}},
        {"21:9", {2520, 1080}, {120, 0, 120, 0}},
    };
    return shapes;
}

// 1920 x 1080 has a diagonal of 2202.9 pixels over 152.4 mm, about 14.45 pixels per mm.
float pixelsPerMillimetre(const ScreenShape& shape) {
    return std::hypot(shape.pixels.x, shape.pixels.y) / (6.f * millimetresPerInch);
}

// Works in two passes, because what hides an item is drawn after it and is unknown when the item
// is met. Rectangles come from the world's UiSystem as it is currently set up.
std::vector<SeenItem> seenItems(engine::World& world) {
    engine::UiSystem& ui = world.system<engine::UiSystem>();
    struct Drawn {
        engine::GameObject* object;
        SeenItem item;
    };
    std::vector<Drawn> drawn;
    // Opaque panels in drawing order: each hides what was drawn before it where it lies.
    std::vector<std::pair<size_t, Drawn>> covers;
    // An open modal card hides everything else.
    const engine::Panel* modal = ui.modalPanel();
    world.forEachObject([&](engine::GameObject& object) {
        if (!object.activeInHierarchy() || !object.getComponentInParent<engine::Canvas>() ||
            !ui.shownOverModal(object, modal))
            return;
        for (engine::Widget* widget : object.getComponents<engine::Widget>()) {
            if (!widget->isActiveAndEnabled()) continue;
            const std::optional<ScreenRect> rect = ui.screenRect(*widget);
            if (!rect) continue;
            if (auto* panel = dynamic_cast<engine::Panel*>(widget)) {
                SeenItem cover{object.path(), SeenItem::Kind::Picture, *rect};
                cover.veils.push_back(panel->color);
                // drawn.size() is the number of items that came before this panel. A panel stored
                // with 3 can hide items 0, 1 and 2, but not item 3 or later.
                covers.push_back({drawn.size(), {&object, cover}});
            }
            SeenItem item{object.path(), SeenItem::Kind::Picture, *rect};
            if (reacts(*widget)) {
                item.kind = SeenItem::Kind::Control;
            } else if (auto* label = dynamic_cast<engine::Text*>(widget)) {
                const std::optional<engine::TextLayout> layout = ui.layoutText(*label);
                // A label without text or layout shows nothing, so it must not reach the size and
                // overlap checks.
                if (!layout || label->text.empty()) continue;
                item.kind = SeenItem::Kind::Label;
                // The ink may be wider than the box. Keeping both lets layoutProblems() notice
                // text that runs out.
                item.rect = layout->ink;
                item.box = layout->box;
                item.textPixels = layout->pixelSize;
                const engine::GameObject* parent = object.parent();
                // Only the direct parent is asked, so a label nested deeper in a control does not
                // count as its own.
                if (parent)
                    for (const engine::Widget* holder : parent->getComponents<engine::Widget>())
                        if (reacts(*holder)) item.inButton = true;
            } else {
                continue;
            }
            drawn.push_back({&object, item});
        }
    });
    std::vector<SeenItem> seen;
    for (size_t i = 0; i < drawn.size(); ++i) {
        bool hidden = false;
        for (const auto& [before, cover] : covers) {
            // Panels drawn earlier lie beneath the item, and a panel never hides its own
            // descendants.
            if (before <= i || isAncestor(*cover.object, *drawn[i].object) ||
                !overlap(cover.item.rect, drawn[i].item.rect))
                continue;
            // An opaque panel hides what lies under it; a see-through one veils it.
            const engine::Color& veil = cover.item.veils.front();
            // Any overlap with a panel of alpha 0.9 or more drops the whole item, even if part of
            // it sticks out. Fainter panels add their colour, in drawing order.
            if (veil.a >= 0.9f)
                hidden = true;
            else
                drawn[i].item.veils.push_back(veil);
        }
        if (!hidden) seen.push_back(drawn[i].item);
    }
    return seen;
}

// The shape only sets the limits here. The world's UiSystem must already have the same screen size
// and insets, or the rectangles and the limits belong to different screens.
std::vector<std::string> layoutProblems(engine::World& world, const ScreenShape& shape) {
    std::vector<std::string> problems;
    const std::vector<SeenItem> seen = seenItems(world);
    const float mm = pixelsPerMillimetre(shape);
    const float safeX0 = shape.safe.left, safeY0 = shape.safe.top;
    const float safeX1 = shape.pixels.x - shape.safe.right, safeY1 = shape.pixels.y - shape.safe.bottom;
    // What an open modal card holds stays on it.
    const engine::Panel* modal = world.system<engine::UiSystem>().modalPanel();
    // Stays empty without an open modal panel or a rectangle for it, and the card check is then
    // skipped.
    const std::optional<ScreenRect> card =
        modal ? world.system<engine::UiSystem>().screenRect(*modal) : std::nullopt;
    for (size_t i = 0; i < seen.size(); ++i) {
        const SeenItem& a = seen[i];
        if (a.kind == SeenItem::Kind::Picture) continue;
        if (card && !inside(a.rect, left(*card), top(*card), right(*card), bottom(*card)))
            problems.push_back(a.path + " leaves its card: " + describe(a.rect) + " on " + describe(*card));
        if (!inside(a.rect, safeX0, safeY0, safeX1, safeY1))
            problems.push_back(a.path + " leaves the safe area: " + describe(a.rect));
        // The shorter side decides. At 1920 x 1080, 7 mm is 101.2 pixels, so a control 100 pixels
        // high is reported and one of 101 passes.
        if (a.kind == SeenItem::Kind::Control &&
            std::min(a.rect.halfSize.x, a.rect.halfSize.y) * 2.f < fingerMillimetres * mm - slack)
            problems.push_back(a.path + " is under 7 mm: " + describe(a.rect));
        // Only the width is compared with the box, not the height.
        if (a.kind == SeenItem::Kind::Label && a.rect.halfSize.x > a.box.halfSize.x + slack)
            problems.push_back(a.path + " runs out of its box: " + describe(a.rect) + " in " +
                               describe(a.box));
        // At 1920 x 1080, 12 pt is 61.2 pixels, so a 60-pixel font is reported.
        if (a.kind == SeenItem::Kind::Label && a.textPixels < twelvePoints * mm - slack)
            problems.push_back(a.path + " is under 12 pt: " + std::to_string(a.textPixels / mm) + " mm");
        // Starting after i reports each pair once and never compares an item with itself.
        for (size_t j = i + 1; j < seen.size(); ++j) {
            const SeenItem& b = seen[j];
            if (b.kind == SeenItem::Kind::Picture || !overlap(a.rect, b.rect)) continue;
            // A button's own label lies on it.
            const bool ownLabel =
                (a.kind == SeenItem::Kind::Control && b.inButton && b.path.starts_with(a.path + "/")) ||
                (b.kind == SeenItem::Kind::Control && a.inButton && a.path.starts_with(b.path + "/"));
            // Either of the two may come first in the list, hence both directions above. The slash
            // in the prefix keeps a label under "Menu/PlayAgain" from passing as the own label of
            // "Menu/Play".
            if (ownLabel) continue;
            problems.push_back(a.path + " " + describe(a.rect) + " overlaps " + b.path + " " +
                               describe(b.rect));
        }
    }
    return problems;
}

} // namespace testing_support
