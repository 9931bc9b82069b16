/*
 * Places widgets designed for a reference canvas on the real screen, and routes pointers to
 * buttons, sliders, toggles and joysticks. Layout takes an object's position in canvas units, adds
 * the shift from anchorShift and converts the result to pixels; hit testing uses those same
 * rectangles, so what is hit matches the layout. Input by point and scripted input by object meet
 * in down and up, which share one Hold per pointer in holds_. Rectangles are worked out anew on
 * each request, while automatic anchors are remembered until the scene unloads. A move or an up
 * without an earlier down of that pointer does nothing.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The kinds listed here are also the ones down and up tell apart, so a new control has to be added
// in all three places. The answer also decides which widgets grow to a finger's size in
// grownUnits.
bool reactsToPointer(const Widget& widget) {
    return dynamic_cast<const Button*>(&widget) || dynamic_cast<const Slider*>(&widget) ||
           dynamic_cast<const Toggle*>(&widget) || dynamic_cast<const Joystick*>(&widget);
}

// Guards the divisions by a canvas's scale: zero, infinity and NaN would spread into every
// position and size.
bool usable(float v) {
    return std::isfinite(v) && v != 0.f;
}

} // namespace

// Points exactly on the border count as inside.
bool ScreenRect::contains(glm::vec2 point) const {
    return std::abs(point.x - centre.x) <= halfSize.x && std::abs(point.y - centre.y) <= halfSize.y;
}

void UiSystem::setScreenSize(glm::vec2 pixels) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(pixels.x > 0.f && pixels.y > 0.f && std::isfinite(pixels.x) && std::isfinite(pixels.y))) {
        Log::warning("UiSystem: ignored screen size " + std::to_string(pixels.x) + " x " +
                     std::to_string(pixels.y));
        // The previous size stays in force, so the divisions by a scale taken from it keep a
        // sensible input.
        return;
    }
    screenSize_ = pixels;
}

void UiSystem::setSafeInsets(ScreenInsets insets) {
    // The parameter is a copy, so its sides can be corrected in place before it is stored.
    for (float* side : {&insets.left, &insets.top, &insets.right, &insets.bottom})
        if (!std::isfinite(*side) || *side < 0.f) *side = 0.f;
    safeInsets_ = insets;
}

glm::vec2 UiSystem::screenToCanvas(const Canvas& canvas, glm::vec2 pixels) const {
    const float scale = canvas.scaleFactor(screenSize_);
    // Pixels count from the top left with y down, canvas units from the centre with y up. On a
    // 1280 x 720 screen at scale 2, pixel (0, 0) becomes (-320, 180).
    return {(pixels.x - screenSize_.x * 0.5f) / scale, (screenSize_.y * 0.5f - pixels.y) / scale};
}

glm::vec2 UiSystem::canvasToScreen(const Canvas& canvas, glm::vec2 units) const {
    const float scale = canvas.scaleFactor(screenSize_);
    // The exact inverse of screenToCanvas; a change to one needs the same change in the other.
    return {screenSize_.x * 0.5f + units.x * scale, screenSize_.y * 0.5f - units.y * scale};
}

glm::vec2 UiSystem::canvasSize(const Canvas& canvas) const {
    // A 2400 x 1080 screen at scale 1.5 is 1600 x 720 units.
    return screenSize_ / canvas.scaleFactor(screenSize_);
}

namespace {

// A picture without a widget of its own, away from its canvas centre: a widget's default size.
constexpr glm::vec2 bareImageSize{160.f, 60.f};
// Beyond this part of the reference size from the centre an object belongs to an edge.
constexpr float edgeShare = 1.f / 6.f;
// Room left and right of a button's label, in parts of the label's size.
constexpr float labelPadding = 0.4f;
constexpr float lineSpacing = 1.2f;

// Works on one axis. With a reference of 1200, a position of -300 gives 0, 100 gives 0.5, 300
// gives 1, and 700, beyond the half of 600, gives 0.5 again.
float automaticAnchor(float position, float reference) {
    // Parked beyond the canvas (a panel waiting to glide in) is no edge's.
    if (std::abs(position) > reference * 0.5f) return 0.5f;
    if (position < -reference * edgeShare) return 0.f;
    if (position > reference * edgeShare) return 1.f;
    return 0.5f;
}

// An empty object away from its parent's centre does not pass: its offset was placed on purpose,
// so it is treated as a layout root with an anchor of its own.
bool onlyGroups(const GameObject& object) {
    return object.components().empty() && glm::length(glm::vec2(object.transform().localPosition())) < 0.5f;
}

// Looks at direct children and takes the first active one with an enabled text; deeper labels do
// not widen the button.
const Text* labelOf(const GameObject& object) {
    for (const auto& child : object.children())
        if (child->activeSelf())
            if (const auto* text = child->getComponent<Text>(); text && text->enabled()) return text;
    return nullptr;
}

} // namespace

bool UiSystem::coversScreen(const GameObject& object, const Canvas& canvas) const {
    const auto* widget = object.getComponent<Widget>();
    if (!widget) return false;
    // Only the size counts, not the position. The half unit of tolerance absorbs rounding in the
    // scales: for a reference of 1280 x 720, 1279.6 x 720 still covers.
    const glm::vec2 units = unitsOf(object, widget->size, canvas);
    return units.x >= canvas.referenceResolution.x - 0.5f && units.y >= canvas.referenceResolution.y - 0.5f;
}

// A size in the canvas's units, with the object's scale relative to the canvas's.
glm::vec2 UiSystem::unitsOf(const GameObject& object, glm::vec2 size, const Canvas& canvas) const {
    const Vec3 frameScale = canvas.transform().lossyScale();
    const Vec3 scale = object.transform().lossyScale();
    // A canvas without a usable scale gives its objects no size.
    if (!usable(frameScale.x) || !usable(frameScale.y)) return glm::vec2(0.f);
    // The canvas's own scale cancels out: size 100 on an object of world scale 1 under a canvas of
    // scale 0.5 is 200 units. The absolute value keeps a mirrored object's size positive.
    return glm::abs(size * glm::vec2(scale.x / frameScale.x, scale.y / frameScale.y));
}

glm::vec2 UiSystem::anchorOf(const GameObject& object, const Canvas& canvas) const {
    const auto* widget = object.getComponent<Widget>();
    // One negative coordinate makes the whole anchor automatic, so both axes are then chosen from
    // the position.
    if (widget && !widget->hasAutomaticAnchor()) return glm::clamp(widget->anchor, 0.f, 1.f);
    // The key is a bare address, which a new object can reuse after an old one is gone. The stored
    // reference must therefore lead to this very object; otherwise the entry is replaced below.
    const auto remembered = automaticAnchors_.find(&object);
    if (remembered != automaticAnchors_.end() && remembered->second.object.get() == &object)
        return remembered->second.anchor;
    const Vec3 at = object.transform().localPosition();
    const glm::vec2 anchor(automaticAnchor(at.x, canvas.referenceResolution.x),
                           automaticAnchor(at.y, canvas.referenceResolution.y));
    // Remembered, so that a panel gliding across the screen keeps one anchor on its way.
    automaticAnchors_[&object] = RememberedAnchor{Ref<GameObject>(const_cast<GameObject*>(&object)), anchor};
    return anchor;
}

glm::vec2 UiSystem::anchorShift(const GameObject& object, const Canvas& canvas) const {
    // Collects the object and its ancestors up to, but not including, the canvas. The canvas's own
    // object gives an empty chain and no shift.
    std::vector<const GameObject*> chain;
    for (const GameObject* at = &object; at && at != &canvas.gameObject(); at = at->parent())
        chain.push_back(at);
    const float scale = canvas.scaleFactor(screenSize_);
    const glm::vec2 half = canvasSize(canvas) * 0.5f;
    // Insets are in pixels and are divided by the scale to become units. Canvas y points up, so
    // the bottom inset raises the minimum and the top inset lowers the maximum.
    const glm::vec2 safeMin(-half.x + safeInsets_.left / scale, -half.y + safeInsets_.bottom / scale);
    const glm::vec2 safeMax(half.x - safeInsets_.right / scale, half.y - safeInsets_.top / scale);
    glm::vec2 shift(0.f);
    // From the canvas down: each layout root keeps its distance to its anchor.
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        const GameObject& node = **at;
        // A grouping object adds nothing, which leaves its child to act as the layout root.
        if (onlyGroups(node)) continue;
        const glm::vec2 anchor = anchorOf(node, canvas);
        const glm::vec2 designed = (anchor - 0.5f) * canvas.referenceResolution;
        // Moves the anchor point from its place on the reference canvas to its place in the safe
        // area. With a reference width of 1280, a canvas 1600 units wide, no insets and anchor 1,
        // it goes from 640 to 800, so a button at 540 lands at 700 and stays 100 from the edge.
        shift += safeMin + (safeMax - safeMin) * anchor - designed;
        // An object that covers the screen does not end the walk: the next one down adds the shift
        // of its own anchor.
        if (coversScreen(node, canvas)) continue;
        // A control grown to a finger's size near an edge is kept inside the safe area.
        if (const auto* widget = node.getComponent<Widget>()) {
            // The raw position plus the shift so far is where the control would land; the
            // correction below is added to the shift, so the control's children move along with
            // it.
            const Vec3 at = canvas.transform().inverseTransformPoint(node.transform().position());
            const glm::vec2 centre = glm::vec2(at.x, at.y) + shift;
            const glm::vec2 halfUnits = grownUnits(*widget, canvas) * 0.5f;
            const glm::vec2 low = safeMin + halfUnits, high = safeMax - halfUnits;
            // An axis on which the control is larger than the safe area is left alone, because
            // std::clamp requires low not to exceed high. With safeMax 640 and a half width of 80,
            // a centre at 600 is pulled back to 560.
            for (int axis = 0; axis < 2; ++axis)
                if (low[axis] <= high[axis])
                    shift[axis] += std::clamp(centre[axis], low[axis], high[axis]) - centre[axis];
        }
        // Objects below the first layout root get no shift of their own, so the contents of a
        // small panel keep their arrangement.
        break;
    }
    return shift;
}

std::optional<glm::vec2> UiSystem::placedCentre(const GameObject& object, const Canvas*& canvas) const {
    // The caller's pointer is set even when no centre is returned, so the result has to be checked
    // before the canvas is used.
    canvas = object.getComponentInParent<Canvas>();
    if (!canvas) return std::nullopt;
    const Transform& frame = canvas->transform();
    const Vec3 frameScale = frame.lossyScale();
    // The inverse transform below needs a scale that can be divided by.
    if (!usable(frameScale.x) || !usable(frameScale.y)) return std::nullopt;
    // Positions in the canvas object's own units, so a scaled canvas stays consistent.
    const Vec3 local = frame.inverseTransformPoint(object.transform().position());
    if (&object == &canvas->gameObject()) return glm::vec2(local.x, local.y);
    return glm::vec2(local.x, local.y) + anchorShift(object, *canvas);
}

std::optional<ScreenRect> UiSystem::screenRect(const Widget& widget) const {
    const Canvas* canvas = nullptr;
    const std::optional<glm::vec2> centre = placedCentre(widget.gameObject(), canvas);
    if (!centre) return std::nullopt;
    glm::vec2 units = grownUnits(widget, *canvas);
    // On a canvas wider or taller than the reference, a background is stretched to the edges: 1280
    // units become 1600 on a canvas of that width. Insets play no part in this size.
    if (coversScreen(widget.gameObject(), *canvas)) units = glm::max(units, canvasSize(*canvas));
    const float scale = canvas->scaleFactor(screenSize_);
    ScreenRect rect{canvasToScreen(*canvas, *centre), units * 0.5f * scale};
    // A stick's area is where a finger can land: on the screen, clear of the phone's edges.
    if (dynamic_cast<const Joystick*>(&widget)) rect = clipToSafeArea(rect);
    return rect;
}

ScreenRect UiSystem::clipToSafeArea(const ScreenRect& rect) const {
    // Both the rectangle and the insets are in pixels with y down here, so the top inset belongs
    // to the low corner, unlike in anchorShift. A span of 0 to 400 with a left inset of 60 becomes
    // 60 to 400, with centre 230 and half size 170.
    const glm::vec2 low = glm::max(rect.centre - rect.halfSize, glm::vec2(safeInsets_.left, safeInsets_.top));
    const glm::vec2 high =
        glm::min(rect.centre + rect.halfSize, screenSize_ - glm::vec2(safeInsets_.right, safeInsets_.bottom));
    // With nothing left inside the safe area the rectangle stays as it was, rather than turning
    // empty or inside out.
    if (high.x <= low.x || high.y <= low.y) return rect;
    return ScreenRect{(low + high) * 0.5f, (high - low) * 0.5f};
}

glm::vec2 UiSystem::grownUnits(const Widget& widget, const Canvas& canvas) const {
    glm::vec2 units = unitsOf(widget.gameObject(), widget.size, canvas);
    if (!reactsToPointer(widget)) return units;
    if (dynamic_cast<const Button*>(&widget))
        if (const Text* label = labelOf(widget.gameObject())) {
            const float size = fontSizeOf(*label);
            // Adds padding on both sides: a label 200 units wide at size 28 needs 200 + 2 * 0.4 *
            // 28 = 222.4, so a button of 160 grows to that. Height does not depend on the label.
            units.x = std::max(units.x, Font::shared().width(label->text, size) + 2.f * labelPadding * size);
        }
    return glm::max(units, glm::vec2(canvas.minimumTouchSize));
}

std::optional<ScreenRect> UiSystem::rectOf(const GameObject& object) const {
    if (const auto* widget = object.getComponent<Widget>()) return screenRect(*widget);
    const Canvas* canvas = nullptr;
    const std::optional<glm::vec2> centre = placedCentre(object, canvas);
    if (!centre) return std::nullopt;
    const Transform& frame = canvas->transform();
    // Measured before anchoring, since uneven insets can shift a centred picture away from the
    // centre.
    const Vec3 local = frame.inverseTransformPoint(object.transform().position());
    if (std::abs(local.x) < 0.5f && std::abs(local.y) < 0.5f && object.parent() == &canvas->gameObject())
        return ScreenRect{screenSize_ * 0.5f, screenSize_ * 0.5f};
    if (const GameObject* parent = object.parent())
        if (const auto* holder = parent->getComponent<Widget>();
            holder && glm::length(glm::vec2(object.transform().localPosition())) < 0.5f)
            return screenRect(*holder);
    const float scale = canvas->scaleFactor(screenSize_);
    return ScreenRect{canvasToScreen(*canvas, *centre),
                      unitsOf(object, bareImageSize, *canvas) * 0.5f * scale};
}

float UiSystem::fontSizeOf(const Text& label) const {
    const Canvas* canvas = label.gameObject().getComponentInParent<Canvas>();
    // A label without a canvas keeps its own size. With a minimum of 32, a size of 28 becomes 32.
    return std::max(label.fontSize, canvas ? canvas->minimumFontSize : 0.f);
}

std::optional<TextLayout> UiSystem::layoutText(const Text& label) const {
    const Canvas* canvas = label.gameObject().getComponentInParent<Canvas>();
    std::optional<ScreenRect> box;
    float padding = 0.f;
    const GameObject* parent = label.gameObject().parent();
    const auto* button = parent ? parent->getComponent<Button>() : nullptr;
    // A button's label is laid out in the button.
    if (button && glm::length(glm::vec2(label.transform().localPosition())) < 0.5f) {
        box = screenRect(*button);
        // Takes off the same padding that grownUnits added, so the two must use one constant. At
        // scale 1, the button of 222.4 above leaves 222.4 - 22.4 + 1 = 201 pixels for a label of
        // 200.
        padding = labelPadding;
    } else {
        box = screenRect(label);
    }
    if (!canvas || !box) return std::nullopt;
    const float scale = canvas->scaleFactor(screenSize_);
    TextLayout layout;
    layout.box = *box;
    layout.pixelSize = fontSizeOf(label) * scale;
    layout.lineHeight = layout.pixelSize * lineSpacing;
    // A pixel to spare: a button grown to its label must not wrap it over rounding.
    const float width =
        std::max(2.f * box->halfSize.x - 2.f * padding * layout.pixelSize + 1.f, layout.pixelSize);
    const Font& font = Font::shared();
    // The width passed here is at least one pixelSize, so a box narrower than its padding still
    // leaves room to wrap in.
    layout.lines = font.wrap(label.text, width, layout.pixelSize);
    float widest = 0.f;
    for (const std::string& line : layout.lines)
        widest = std::max(widest, font.width(line, layout.pixelSize));
    // Sized by the widest line and the number of lines, around the box's centre; it can be taller
    // than the box when the text wraps often.
    layout.ink = ScreenRect{
        box->centre, {widest * 0.5f, layout.lineHeight * 0.5f * static_cast<float>(layout.lines.size())}};
    return layout;
}

Panel* UiSystem::modalPanel() const {
    Panel* top = nullptr;
    // Visits the whole world on every call and lets later panels replace earlier ones. hitTest
    // therefore asks once and hands the answer to shownOverModal for each object.
    world_.forEachObject([&](GameObject& object) {
        if (auto* panel = object.getComponent<Panel>();
            panel && panel->modal && panel->isActiveAndEnabled() && object.getComponentInParent<Canvas>())
            top = panel;
    });
    return top;
}

bool UiSystem::shownOverModal(const GameObject& object, const Panel* modal) const {
    if (!modal) return true;
    // Starts at the object itself, so the modal panel counts as part of its own contents.
    for (const GameObject* at = &object; at; at = at->parent())
        if (at == &modal->gameObject()) return true;
    return false;
}

Widget* UiSystem::hitTest(glm::vec2 pixels) const {
    Panel* modal = modalPanel();
    // Pre-order is draw order, so the last hit is the one on top.
    Widget* top = nullptr;
    world_.forEachObject([&](GameObject& object) {
        if (!shownOverModal(object, modal)) return;
        // Several widgets on one object are tested in turn, and the last one hit wins, as between
        // objects.
        for (Widget* widget : object.getComponents<Widget>()) {
            if (!widget->isActiveAndEnabled() || !widget->raycastTarget) continue;
            // This is the grown and shifted rectangle, so a small button can be hit anywhere
            // within its minimum touch size.
            const std::optional<ScreenRect> rect = screenRect(*widget);
            if (rect && rect->contains(pixels)) top = widget;
        }
    });
    // Off the card a press still lands on the modal: it neither reaches the controls under it
    // nor swipes the view.
    return top ? top : modal;
}

Widget* UiSystem::handlerAt(glm::vec2 pixels) const {
    Widget* hit = hitTest(pixels);
    if (!hit) return nullptr;
    // Whether the control is interactable is not asked here. A control that refuses the press is
    // still returned, so the press neither passes to something behind it nor starts a swipe.
    if (reactsToPointer(*hit)) return hit;
    // The walk begins at the hit's own object, where another widget may react. An ancestor need
    // not be a raycast target: its label can catch the hit for it.
    for (GameObject* object = &hit->gameObject(); object; object = object->parent())
        for (Widget* widget : object->getComponents<Widget>())
            if (widget->isActiveAndEnabled() && reactsToPointer(*widget)) return widget;
    return nullptr;
}

void UiSystem::followPointer(Slider& s, glm::vec2 pixels) const {
    const std::optional<ScreenRect> rect = screenRect(s);
    // A slider without a width has no positions to tell apart and would divide by zero.
    if (!rect || rect->halfSize.x <= 0.f) return;
    const float along =
        std::clamp((pixels.x - (rect->centre.x - rect->halfSize.x)) / (2.f * rect->halfSize.x), 0.f, 1.f);
    // For a slider from pixel 100 to 300 with a range of 0 to 10, a pointer at 150 is 0.25 along
    // and gives 2.5. Past either end the clamp holds it at the limit.
    s.drag(s.minValue + (s.maxValue - s.minValue) * along);
}

float UiSystem::scaleAt(const Widget& widget) const {
    const Canvas* canvas = widget.gameObject().getComponentInParent<Canvas>();
    // Without a canvas one unit counts as one pixel.
    return canvas ? canvas->scaleFactor(screenSize_) : 1.f;
}

Widget* UiSystem::pressedBy(PointerId pointer) const {
    const auto hold = holds_.find(pointer);
    // A swiping pointer has a hold with an empty widget, so it gives null here as well; isLooking
    // tells the two apart.
    return hold == holds_.end() ? nullptr : hold->second.widget.get();
}

bool UiSystem::isLooking(PointerId pointer) const {
    const auto hold = holds_.find(pointer);
    return hold != holds_.end() && hold->second.looking;
}

glm::vec2 UiSystem::takeLookSwipe() {
    const glm::vec2 swipe = lookSwipe_;
    // Reading empties the sum of all swiping pointers, so a second reader would get only what
    // moved in between.
    lookSwipe_ = glm::vec2(0.f);
    return swipe;
}

bool UiSystem::down(PointerId pointer, Widget* handler, std::optional<glm::vec2> pixels) {
    // A second press without a release (a lost pointer-up) lets go of the first one over nothing.
    if (holds_.contains(pointer)) up(pointer, nullptr, std::nullopt);
    if (!handler) {
        // Only open view, not a panel or a label, starts a swipe.
        if (pixels && !hitTest(*pixels)) holds_[pointer] = Hold{{}, true, *pixels};
        // A swipe also reports false, because no widget reacted, yet the pointer now has a hold.
        // Scripted input has no point and never gets that far.
        return false;
    }
    // Each branch returns before the hold is stored when its widget refuses, so a refused press
    // leaves the pointer free and its later moves and up are ignored.
    if (auto* button = dynamic_cast<Button*>(handler)) {
        if (!button->press()) return false;
    } else if (auto* slider = dynamic_cast<Slider*>(handler)) {
        if (!slider->beginDrag()) return false;
        // The value jumps to the pressed point at once, before any move. Scripted input leaves it
        // where it was.
        if (pixels) followPointer(*slider, *pixels);
    } else if (auto* toggle = dynamic_cast<Toggle*>(handler)) {
        // A toggle gets no call on the way down; it flips in up, so the check here merely decides
        // whether it can be held.
        if (!toggle->interactable || !toggle->isActiveAndEnabled()) return false;
    } else if (auto* stick = dynamic_cast<Joystick*>(handler)) {
        // Scripted input has no point: the stick then starts at its own centre.
        const std::optional<ScreenRect> rect = screenRect(*stick);
        const glm::vec2 origin = pixels ? *pixels : rect ? rect->centre : glm::vec2(0.f);
        if (!stick->press(origin)) return false;
    } else {
        return false;
    }
    // The stored point matters for swipes alone; moves of a held widget work from the new
    // position.
    holds_[pointer] = Hold{Ref<Widget>(handler), false, pixels.value_or(glm::vec2(0.f))};
    return true;
}

bool UiSystem::up(PointerId pointer, Widget* under, std::optional<glm::vec2> pixels) {
    const auto hold = holds_.find(pointer);
    if (hold == holds_.end()) return false;
    Widget* target = hold->second.widget.get();
    // The hold goes before any release or click runs, so bindings find this pointer free and
    // cancelPointers gets one entry further each time. The target is read first because erasing
    // ends the iterator.
    holds_.erase(hold);
    if (!target) return false;
    if (auto* button = dynamic_cast<Button*>(target)) {
        const bool released = button->release();
        // Both conditions are needed: sliding off the button before letting go releases it without
        // a click.
        if (released && under == button) button->click();
        return released;
    }
    if (auto* slider = dynamic_cast<Slider*>(target)) {
        // Must come before release, whose bindings read the final value.
        if (pixels) followPointer(*slider, *pixels);
        return slider->release();
    }
    // Letting go anywhere else leaves the toggle unchanged and returns false.
    if (auto* toggle = dynamic_cast<Toggle*>(target)) return under == toggle && toggle->click();
    if (auto* stick = dynamic_cast<Joystick*>(target)) {
        stick->release();
        return true;
    }
    return false;
}

bool UiSystem::pointerDown(PointerId pointer, glm::vec2 pixels) {
    return down(pointer, handlerAt(pixels), pixels);
}

bool UiSystem::pointerMove(PointerId pointer, glm::vec2 pixels) {
    const auto hold = holds_.find(pointer);
    if (hold == holds_.end()) return false;
    if (hold->second.looking) {
        // Adds the step since the last event: from (100, 100) to (110, 95) is (10, -5). Storing
        // the new point keeps the same movement from counting twice.
        lookSwipe_ += pixels - hold->second.last;
        hold->second.last = pixels;
        return false;
    }
    Widget* target = hold->second.widget.get();
    // A null target passes through both casts as null and ends in false, as does a held button or
    // toggle, which ignores movement.
    if (auto* stick = dynamic_cast<Joystick*>(target)) return stick->drag(pixels, scaleAt(*stick));
    auto* slider = dynamic_cast<Slider*>(target);
    if (!slider || !slider->isDragging()) return false;
    followPointer(*slider, pixels);
    return true;
}

bool UiSystem::pointerUp(PointerId pointer, glm::vec2 pixels) {
    // The widget under the point is looked up afresh, so up can tell whether the pointer is still
    // over what it pressed.
    return up(pointer, handlerAt(pixels), pixels);
}

void UiSystem::cancelPointers() {
    // Takes the first entry anew each time, since bindings run by up may change the map and leave
    // an iterator stale. Buttons and toggles are not clicked, but a slider's release bindings do
    // run.
    while (!holds_.empty())
        up(holds_.begin()->first, nullptr, std::nullopt);
}

Widget* UiSystem::handlerOn(GameObject& object) const {
    // Unlike handlerAt, this neither looks at ancestors nor checks that the widget is active; down
    // leaves that to the widget's own answer.
    for (Widget* widget : object.getComponents<Widget>())
        if (reactsToPointer(*widget)) return widget;
    Log::warning("UiSystem: \"" + object.path() + "\" has no button, slider or toggle");
    return nullptr;
}

Slider* UiSystem::sliderOn(GameObject& object) const {
    auto* slider = object.getComponent<Slider>();
    if (!slider) Log::warning("UiSystem: \"" + object.path() + "\" has no slider");
    return slider;
}

bool UiSystem::press(GameObject& object) {
    // Without a handler, down still lets go of what the primary pointer held, then returns false.
    return down(primaryPointer, handlerOn(object), std::nullopt);
}

bool UiSystem::release(GameObject& object) {
    Widget* handler = handlerOn(object);
    // Like a finger lifted over the object: whatever is held lets go, and only a held button or
    // toggle on this object is clicked.
    if (!handler || !pressed()) return false;
    // A held slider runs its release bindings even when the object is another one. A swipe never
    // gets here, since pressed() is null for it.
    return up(primaryPointer, handler, std::nullopt);
}

bool UiSystem::click(GameObject& object) {
    // A refused press stops here, so release cannot act on it. On a slider this runs the release
    // bindings with the value unchanged.
    return press(object) && release(object);
}

bool UiSystem::dragSlider(GameObject& object, float value) {
    Slider* slider = sliderOn(object);
    if (!slider) return false;
    // Repeated calls keep the one hold, so a drag can be made of many steps. When something else
    // is held, down lets go of it first.
    if (pressed() != slider && !down(primaryPointer, slider, std::nullopt)) return false;
    return slider->drag(value);
}

bool UiSystem::releaseSlider(GameObject& object) {
    Slider* slider = sliderOn(object);
    if (!slider || pressed() != slider) return false;
    // No point is passed, so the value set by the last drag is the one the release bindings see.
    return up(primaryPointer, slider, std::nullopt);
}

} // namespace engine
