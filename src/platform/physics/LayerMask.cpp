/*
 * Builds layer masks from layer names and reads them from scene data, where a mask is either one
 * integer of bits or a list of names and numbers. Both routes look names up through
 * Physics::layerFromName, so the result depends on the layer names at that moment. A mask built in
 * code skips an unknown name, while scene data with one raises a FieldError.
 */
#include "platform/physics/LayerMask.h"

#include "platform/physics/Physics.h"

#include <cstdint>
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
        // 32 bits, written unsigned or as a signed word (-1: every layer); a wider number would wrap.
        const bool fits = j.is_number_unsigned()
                              ? j.get<uint64_t>() <= UINT32_MAX
                              : j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= UINT32_MAX;
        if (!fits) throw FieldError("expected a layer mask of 32 bits, got " + j.dump());
        out = LayerMask(static_cast<uint32_t>(j.get<int64_t>()));
        return;
    }
    if (!j.is_array()) throwFieldType(j, "a layer mask (an integer or a list of layer names)");
    LayerMask mask;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& item = j[i];
        // Stays -1 for a wrong type, a number out of range or an unknown name, so that one check
        // below refuses them all.
        int layer = -1;
        if (item.is_number_integer()) {
            // Read wide, so that 4294967304 is refused instead of wrapping to layer 8.
            const bool inRange = item.is_number_unsigned()
                                     ? item.get<uint64_t>() <= 31
                                     : item.get<int64_t>() >= 0 && item.get<int64_t>() <= 31;
            if (inRange) layer = static_cast<int>(item.get<int64_t>());
        } else if (item.is_string())
            layer = Physics::layerFromName(item.get<std::string>());
        if (layer < 0 || layer > 31)
            throw FieldError("expected a layer name or a layer number 0 to 31, got " + item.dump(),
                             "/" + std::to_string(i));
        mask = mask | LayerMask::only(layer);
    }
    // Assigned only once every item has passed, so a throw midway leaves the caller's mask as it
    // was.
    out = mask;
}

} // namespace engine
