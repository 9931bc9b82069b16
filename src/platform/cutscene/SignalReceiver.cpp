/*
 * Maps signal names to lists of bound calls, and holds the codec that reads and writes these
 * reactions in a scene.
 */
#include "platform/cutscene/SignalReceiver.h"

#include "platform/animation/DataReading.h"
#include "platform/core/Log.h"

namespace engine {

void SignalReceiver::receive(const std::string& signal) {
    for (const SignalReaction& reaction : signals) {
        // The first reaction with the name is the one that runs; a second one of the same name is
        // never reached.
        if (reaction.name != signal) continue;
        invokeAll(reaction.reactions);
        return;
    }
    // insert reports true only for a name not yet in the set, so each unknown signal is logged
    // once per receiver.
    if (warned_.insert(signal).second)
        Log::warning("SignalReceiver on \"" + gameObject().name() + "\": no reaction to the signal \"" +
                     signal + "\"");
}

void SignalReceiver::reflect(ClassBuilder<SignalReceiver>& c) {
    c.field("signals", &SignalReceiver::signals);
    c.method("receive", &SignalReceiver::receive);
}

void FieldCodec<SignalReaction>::read(const Json& j, SignalReaction& out, ReadContext& ctx) {
    using namespace reading;
    expectObject(j, {"name", "reactions"}, "a signal reaction");
    SignalReaction reaction;
    reaction.name = requiredName(j, "name");
    // Reactions may be left out; the signal then counts as known, so it calls nothing and logs no
    // warning.
    if (j.contains("reactions"))
        at("reactions",
           [&] { FieldCodec<std::vector<Binding>>::read(j["reactions"], reaction.reactions, ctx); });
    out = std::move(reaction);
}

Json FieldCodec<SignalReaction>::write(const SignalReaction& reaction) {
    return Json{{"name", reaction.name},
                {"reactions", FieldCodec<std::vector<Binding>>::write(reaction.reactions)}};
}

} // namespace engine

ENGINE_REGISTER_AS(engine::SignalReceiver, "SignalReceiver")
