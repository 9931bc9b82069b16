#pragma once

#include "platform/core/FieldCodec.h"

#include <string>
#include <vector>

// A dialogue as scene data: the speaker shown above the box, and one entry per page. The entries
// only count the pages; what a page shows comes from the dialogue manager's phrase list.
struct Dialogue {
    std::string name;
    std::vector<std::string> sentences;
};

// Scene form: {"name": "Coach", "sentences": ["pier", "turret"]}.
template <> struct engine::FieldCodec<Dialogue> {
    static void read(const Json& j, Dialogue& out, ReadContext& ctx);
    static Json write(const Dialogue& dialogue);
    static void remap(Dialogue&, const RemapContext&) {}
};
