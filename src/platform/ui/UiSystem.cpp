#include "platform/ui/UiSystem.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool reactsToPointer(const Widget& widget) {
    return dynamic_cast<const Button*>(&widget) || dynamic_cast<const Slider*>(&widget) ||
           dynamic_cast<const Toggle*>(&widget) || dynamic_cast<const Joystick*>(&widget);
}

bool usable(float v) {
    return std::isfinite(v) && v != 0.f;
}

} // namespace

bool ScreenRect::contains(glm::vec2 point) const {
    return std::abs(point.x - centre.x) <= halfSize.x && std::abs(point.y - centre.y) <= halfSize.y;
}

void UiSystem::setScreenSize(glm::vec2 pixels) {
    if (!(pixels.x > 0.f && pixels.y > 0.f && std::isfinite(pixels.x) && std::isfinite(pixels.y))) {
        Log::warning("UiSystem: ignored screen size " + std::to_string(pixels.x) + " x " +
                     std::to_string(pixels.y));
        return;
    }
    screenSize_ = pixels;
}

void UiSystem::setSafeInsets(ScreenInsets insets) {
    for (float* side : {&insets.left, &insets.top, &insets.right, &insets.bottom})
        if (!std::isfinite(*side) || *side < 0.f) *side = 0.f;
    safeInsets_ = insets;
}

glm::vec2 UiSystem::screenToCanvas(const Canvas& canvas, glm::vec2 pixels) const {
    const float scale = canvas.scaleFactor(screenSize_);
    return {(pixels.x - screenSize_.x * 0.5f) / scale, (screenSize_.y * 0.5f - pixels.y) / scale};
}

glm::vec2 UiSystem::canvasToScreen(const Canvas& canvas, glm::vec2 units) const {
    const float scale = canvas.scaleFactor(screenSize_);
    return {screenSize_.x * 0.5f + units.x * scale, screenSize_.y * 0.5f - units.y * scale};
}

std::optional<ScreenRect> UiSystem::screenRect(const Widget& widget) const {
    const Canvas* canvas = widget.gameObject().getComponentInParent<Canvas>();
    if (!canvas) return std::nullopt;
    const Transform& frame = canvas->transform();
    const Vec3 frameScale = frame.lossyScale();
    if (!usable(frameScale.x) || !usable(frameScale.y)) return std::nullopt;
    // Positions and sizes both in the canvas object's own units, so a scaled canvas stays consistent.
    const Vec3 local = frame.inverseTransformPoint(widget.transform().position());
    const Vec3 scale = widget.transform().lossyScale();
    const glm::vec2 halfUnits =
        glm::abs(widget.size * glm::vec2(scale.x / frameScale.x, scale.y / frameScale.y)) * 0.5f;
    return ScreenRect{canvasToScreen(*canvas, {local.x, local.y}),
                      halfUnits * canvas->scaleFactor(screenSize_)};
}

Widget* UiSystem::hitTest(glm::vec2 pixels) const {
    // Pre-order is draw order, so the last hit is the one on top.
    Widget* top = nullptr;
    world_.forEachObject([&](GameObject& object) {
        for (Widget* widget : object.getComponents<Widget>()) {
            if (!widget->isActiveAndEnabled() || !widget->raycastTarget) continue;
            const std::optional<ScreenRect> rect = screenRect(*widget);
            if (rect && rect->contains(pixels)) top = widget;
        }
    });
    return top;
}

Widget* UiSystem::handlerAt(glm::vec2 pixels) const {
    Widget* hit = hitTest(pixels);
    if (!hit) return nullptr;
    if (reactsToPointer(*hit)) return hit;
    for (GameObject* object = &hit->gameObject(); object; object = object->parent())
        for (Widget* widget : object->getComponents<Widget>())
            if (widget->isActiveAndEnabled() && reactsToPointer(*widget)) return widget;
    return nullptr;
}

void UiSystem::followPointer(Slider& s, glm::vec2 pixels) const {
    const std::optional<ScreenRect> rect = screenRect(s);
    if (!rect || rect->halfSize.x <= 0.f) return;
    const float along =
        std::clamp((pixels.x - (rect->centre.x - rect->halfSize.x)) / (2.f * rect->halfSize.x), 0.f, 1.f);
    s.drag(s.minValue + (s.maxValue - s.minValue) * along);
}

float UiSystem::scaleAt(const Widget& widget) const {
    const Canvas* canvas = widget.gameObject().getComponentInParent<Canvas>();
    return canvas ? canvas->scaleFactor(screenSize_) : 1.f;
}

Widget* UiSystem::pressedBy(PointerId pointer) const {
    const auto hold = holds_.find(pointer);
    return hold == holds_.end() ? nullptr : hold->second.widget.get();
}

bool UiSystem::isLooking(PointerId pointer) const {
    const auto hold = holds_.find(pointer);
    return hold != holds_.end() && hold->second.looking;
}

glm::vec2 UiSystem::takeLookSwipe() {
    const glm::vec2 swipe = lookSwipe_;
    lookSwipe_ = glm::vec2(0.f);
    return swipe;
}

bool UiSystem::down(PointerId pointer, Widget* handler, std::optional<glm::vec2> pixels) {
    // A second press without a release (a lost pointer-up) lets go of the first one over nothing.
    if (holds_.contains(pointer)) up(pointer, nullptr, std::nullopt);
    if (!handler) {
        // Only open view, not a panel or a label, starts a swipe.
        if (pixels && !hitTest(*pixels)) holds_[pointer] = Hold{{}, true, *pixels};
        return false;
    }
    if (auto* button = dynamic_cast<Button*>(handler)) {
        if (!button->press()) return false;
    } else if (auto* slider = dynamic_cast<Slider*>(handler)) {
        if (!slider->beginDrag()) return false;
        if (pixels) followPointer(*slider, *pixels);
    } else if (auto* toggle = dynamic_cast<Toggle*>(handler)) {
        if (!toggle->interactable || !toggle->isActiveAndEnabled()) return false;
    } else if (auto* stick = dynamic_cast<Joystick*>(handler)) {
        // Scripted input has no point: the stick then starts at its own centre.
        const std::optional<ScreenRect> rect = screenRect(*stick);
        const glm::vec2 origin = pixels ? *pixels : rect ? rect->centre : glm::vec2(0.f);
        if (!stick->press(origin)) return false;
    } else {
        return false;
    }
    holds_[pointer] = Hold{Ref<Widget>(handler), false, pixels.value_or(glm::vec2(0.f))};
    return true;
}

bool UiSystem::up(PointerId pointer, Widget* under, std::optional<glm::vec2> pixels) {
    const auto hold = holds_.find(pointer);
    if (hold == holds_.end()) return false;
    Widget* target = hold->second.widget.get();
    holds_.erase(hold);
    if (!target) return false;
    if (auto* button = dynamic_cast<Button*>(target)) {
        const bool released = button->release();
        if (released && under == button) button->click();
        return released;
    }
    if (auto* slider = dynamic_cast<Slider*>(target)) {
        if (pixels) followPointer(*slider, *pixels);
        return slider->release();
    }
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
        lookSwipe_ += pixels - hold->second.last;
        hold->second.last = pixels;
        return false;
    }
    Widget* target = hold->second.widget.get();
    if (auto* stick = dynamic_cast<Joystick*>(target)) return stick->drag(pixels, scaleAt(*stick));
    auto* slider = dynamic_cast<Slider*>(target);
    if (!slider || !slider->isDragging()) return false;
    followPointer(*slider, pixels);
    return true;
}

bool UiSystem::pointerUp(PointerId pointer, glm::vec2 pixels) {
    return up(pointer, handlerAt(pixels), pixels);
}

void UiSystem::cancelPointers() {
    while (!holds_.empty())
        up(holds_.begin()->first, nullptr, std::nullopt);
}

Widget* UiSystem::handlerOn(GameObject& object) const {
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
    return down(primaryPointer, handlerOn(object), std::nullopt);
}

bool UiSystem::release(GameObject& object) {
    Widget* handler = handlerOn(object);
    // Like a finger lifted over the object: whatever is held lets go, and only a held button or
    // toggle on this object is clicked.
    if (!handler || !pressed()) return false;
    return up(primaryPointer, handler, std::nullopt);
}

bool UiSystem::click(GameObject& object) {
    return press(object) && release(object);
}

bool UiSystem::dragSlider(GameObject& object, float value) {
    Slider* slider = sliderOn(object);
    if (!slider) return false;
    if (pressed() != slider && !down(primaryPointer, slider, std::nullopt)) return false;
    return slider->drag(value);
}

bool UiSystem::releaseSlider(GameObject& object) {
    Slider* slider = sliderOn(object);
    if (!slider || pressed() != slider) return false;
    return up(primaryPointer, slider, std::nullopt);
}

} // namespace engine
