#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string_view>
#include <vector>

namespace combat {

// The parts of one screen marker that show it (its picture, its children's pictures, its 3D text),
// found once instead of searched for every frame. Shows and hides the marker as ScreenMarker does.
class MarkerParts {
public:
    // Follows `marker`: the parts are found again when it is another object or its children changed.
    void bind(engine::GameObject* marker);
    engine::GameObject* object() const { return object_.get(); }
    engine::Text3D* label() const { return label_.get(); }

    // Shows or hides the marker without switching its object on or off (which the game's traces and
    // hooks would see): its pictures, here and in its children, or its 3D text, emptied.
    void show(bool shown);
    bool shown() const;
    // Sets the label to `mark`, a space and `metres` " m", writing only when that changes the text.
    void setLabel(std::string_view mark, int metres);

private:
    void find(engine::GameObject& marker);

    engine::Ref<engine::GameObject> object_;
    engine::Ref<engine::Image> picture_;
    engine::Ref<engine::Text3D> label_;
    std::vector<engine::Ref<engine::Image>> childPictures_;
    size_t childCount_ = 0;
};

} // namespace combat
