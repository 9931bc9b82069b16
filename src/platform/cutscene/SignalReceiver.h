#pragma once

#include "platform/core/Reflect.h"
#include "platform/ui/Binding.h"

#include <set>
#include <string>
#include <vector>

namespace engine {

// What one named signal does: the methods it calls, in order.
struct SignalReaction {
    std::string name;
    std::vector<Binding> reactions;
};

// Receives the signals of cut-scene signal tracks and calls the methods bound to each by name
// (a car's Blast with its force, say). A signal it has no reaction for writes one warning.
class SignalReceiver : public Behaviour {
public:
    std::vector<SignalReaction> signals;

    void receive(const std::string& signal);

    static void reflect(ClassBuilder<SignalReceiver>& c);

private:
    std::set<std::string> warned_;
};

// Scene form: {"name": "blast", "reactions": [{"target": "#id:Type", "method": "Name", "arg": 1}]}.
template <> struct FieldCodec<SignalReaction> {
    static void read(const Json& j, SignalReaction& out, ReadContext& ctx);
    static Json write(const SignalReaction& reaction);
    static void remap(SignalReaction& reaction, const RemapContext& ctx) {
        FieldCodec<std::vector<Binding>>::remap(reaction.reactions, ctx);
    }
};

} // namespace engine
