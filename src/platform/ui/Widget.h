#pragma once

#include "platform/core/Color.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

#include <glm/vec2.hpp>
#include <string>

namespace engine {

// The part of the interface every widget shares: its rectangle on the reference canvas (centred
// on its object's position, in canvas units), whether it catches pointer hits, and the point of
// the screen it keeps its distance to when the screen is not the reference shape: x 0 left, 0.5
// centre, 1 right; y 0 bottom, 0.5 centre, 1 top. A negative anchor is automatic: the edge or
// corner the widget was placed near on the reference canvas (see UiSystem). A shortcut names the
// action of a key or controller button that works the widget too ("pause", "bomb"), so that a
// front end maps its devices to actions and never to the objects of a scene.
class Widget : public Behaviour {
public:
    glm::vec2 size{160.f, 60.f};
    bool raycastTarget = true;
    glm::vec2 anchor{-1.f, -1.f};
    std::string shortcut;

    bool hasAutomaticAnchor() const { return anchor.x < 0.f || anchor.y < 0.f; }

    static void reflect(ClassBuilder<Widget>& c);
};

template <> struct FieldCodec<glm::vec2> {
    static void read(const Json& j, glm::vec2& out, ReadContext&);
    static Json write(const glm::vec2& v) { return Json::array({v.x, v.y}); }
    static void remap(glm::vec2&, const RemapContext&) {}
};

} // namespace engine
