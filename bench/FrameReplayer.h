#pragma once

#include "FrameRecording.h"
#include "platform/core/Reflect.h"

// Plays recorded frames into its world, where every other behaviour is switched off: before each
// physics step the tracked objects are put where the recording had them (through the same calls
// scripts make, and only where they differ), before each frame the agents are sent where the
// recording sent them, and after it the frame's queries are asked.
class FrameReplayer : public engine::Behaviour {
public:
    // Switches off every behaviour of the world but colliders, bodies and agents (and their
    // routines and delayed calls), and follows the tracked objects.
    void start(const std::vector<recording::Frame>& frames);
    // Frame `index` of the recording (counted round) is next.
    void beginFrame(size_t index);
    void askQueries() const;

    void onPhysicsStep() override;

    static void reflect(engine::ClassBuilder<FrameReplayer>&) {}

private:
    void apply(engine::GameObject& object, const recording::ObjectState& state) const;

    const std::vector<recording::Frame>* frames_ = nullptr;
    std::vector<engine::GameObject*> objects_;
    const recording::Frame* frame_ = nullptr;
    size_t step_ = 0;
};
