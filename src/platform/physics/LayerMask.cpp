#include "platform/physics/LayerMask.h"

#include "platform/physics/Physics.h"

#include <string>

namespace engine {

LayerMask LayerMask::named(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view name : names)
        mask = mask | only(Physics::layerFromName(name));
    return mask;
}

void FieldCodec<LayerMask>::read(const Json& j, LayerMask& out, ReadContext&) {
    if (j.is_number_integer()) {
        out = LayerMask(static_cast<uint32_t>(j.get<int64_t>()));
        return;
    }
    if (!j.is_array()) throwFieldType(j, "a layer mask (an integer or a list of layer names)");
    LayerMask mask;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& item = j[i];
        int layer = -1;
        if (item.is_number_integer())
            layer = item.get<int>();
        else if (item.is_string())
            layer = Physics::layerFromName(item.get<std::string>());
        if (layer < 0 || layer > 31)
            throw FieldError("expected a layer name or a layer number 0 to 31, got " + item.dump(),
                             "/" + std::to_string(i));
        mask = mask | LayerMask::only(layer);
    }
    out = mask;
}

} // namespace engine
