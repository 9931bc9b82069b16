/*
 * Converts a dialogue to and from scene JSON; a missing name reads as empty and missing sentences
 * as no pages.
 */
#include "story/Dialogue.h"

#include "platform/animation/DataReading.h"

void engine::FieldCodec<Dialogue>::read(const Json& j, Dialogue& out, ReadContext& ctx) {
    using namespace engine::reading;
    expectObject(j, {"name", "sentences"}, "a dialogue");
    // Filled separately and moved out last, so an exception while reading leaves the caller's
    // dialogue untouched.
    Dialogue dialogue;
    dialogue.name = stringOr(j, "name", "");
    if (j.contains("sentences"))
        at("sentences",
           [&] { FieldCodec<std::vector<std::string>>::read(j["sentences"], dialogue.sentences, ctx); });
    out = std::move(dialogue);
}

engine::Json engine::FieldCodec<Dialogue>::write(const Dialogue& dialogue) {
    return Json{{"name", dialogue.name}, {"sentences", dialogue.sentences}};
}
