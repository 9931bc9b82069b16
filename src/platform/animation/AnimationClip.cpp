/*
 * Turns an animation clip into JSON and back. Reading fills a local clip field by field, checks
 * each event against the clip's length, puts the events in time order and hands the clip over as
 * its last act. Writing leaves out what carries no information, so a clip without a pose or event
 * arguments stays short.
 */
#include "platform/animation/AnimationClip.h"

#include "platform/animation/DataReading.h"
#include "platform/ui/Binding.h"

#include <algorithm>

namespace engine {

void FieldCodec<AnimationClip>::read(const Json& j, AnimationClip& out, ReadContext& ctx) {
    using namespace reading;
    expectObject(j, {"name", "length", "loop", "pose", "events"}, "a clip");
    AnimationClip clip;
    clip.name = requiredName(j, "name");
    clip.length = nonNegativeOr(j, "length", 1.f);
    clip.loop = boolOr(j, "loop", false);
    // Looping wraps time by the length, which a length of 0 cannot do.
    if (clip.loop && clip.length <= 0.f) fail("a looping clip needs a length above 0", "/length");
    if (j.contains("pose")) at("pose", [&] { FieldCodec<AnimationPose>::read(j["pose"], clip.pose, ctx); });
    if (j.contains("events")) {
        at("events", [&] {
            const Json& list = j["events"];
            expectArray(list);
            for (size_t i = 0; i < list.size(); ++i) {
                at(i, [&] {
                    const Json& e = list[i];
                    expectObject(e, {"time", "method", "arg"}, "an animation event");
                    AnimationEvent event;
                    event.time = nonNegativeOr(e, "time", 0.f);
                    // Needs the length read above. An event exactly at the end is allowed: with
                    // length 0.8, time 0.8 passes and 0.9 is refused.
                    if (event.time > clip.length)
                        fail("the event comes after the clip's end (" + jsonNumber(clip.length).dump() +
                                 " s)",
                             "/time");
                    event.method = requiredName(e, "method");
                    if (e.contains("arg")) event.arg = at("arg", [&] { return argFromJson(e["arg"]); });
                    clip.events.push_back(std::move(event));
                });
            }
        });
    }
    // A stable sort keeps events with equal times in file order.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // Assigned only once everything has passed, so refused data leaves the caller's clip
    // untouched.
    out = std::move(clip);
}

Json FieldCodec<AnimationClip>::write(const AnimationClip& clip) {
    Json events = Json::array();
    for (const AnimationEvent& e : clip.events) {
        Json event{{"time", jsonNumber(e.time)}, {"method", e.method}};
        if (kindOf(e.arg) != ArgKind::None) event["arg"] = argToJson(e.arg);
        events.push_back(std::move(event));
    }
    Json out{
        {"name", clip.name}, {"length", jsonNumber(clip.length)}, {"loop", clip.loop}, {"events", events}};
    const Json pose = FieldCodec<AnimationPose>::write(clip.pose);
    // A pose with no parts is written as an empty object, which is dropped here.
    if (!pose.empty()) out["pose"] = pose;
    return out;
}

} // namespace engine
