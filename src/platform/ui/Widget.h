#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Color.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

namespace engine {

// The part of the interface every widget shares: its rectangle on the reference canvas (centred
// on its object's position, in canvas units) and whether it catches pointer hits.
class Widget : public Behaviour {
public:
    glm::vec2 size{160.f, 60.f};
    bool raycastTarget = true;

    static void reflect(ClassBuilder<Widget>& c);
};

template <>
struct FieldCodec<glm::vec2> {
    static void read(const Json& j, glm::vec2& out, ReadContext&);
    static Json write(const glm::vec2& v) { return Json::array({v.x, v.y}); }
    static void remap(glm::vec2&, const RemapContext&) {}
};

} // namespace engine
