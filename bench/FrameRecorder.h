#pragma once

#include "FrameRecording.h"
#include "platform/core/Reflect.h"
#include "platform/physics/PhysicsQueryListener.h"

// Records, while installed, each frame of its world: the state of every tracked object as each
// physics step begins (it runs last among the step hooks), the physics queries and the agents'
// new destinations.
class FrameRecorder : public engine::Behaviour, public engine::PhysicsQueryListener {
public:
    ~FrameRecorder() override;
    // Starts recording into `frames`, which gains one frame at each beginFrame.
    void start(std::vector<recording::Frame>& frames);
    void beginFrame();
    // After the frame's tick: the destinations the frame set.
    void endFrame();
    void stop();

    void onPhysicsStep() override;
    void raycast(const engine::Vec3& origin, const engine::Vec3& direction, float maxDistance,
                 engine::LayerMask mask) override;
    void sphereCast(const engine::Vec3& origin, float radius, const engine::Vec3& direction,
                    float maxDistance, engine::LayerMask mask) override;
    void overlapSphere(const engine::Vec3& center, float radius, engine::LayerMask mask) override;
    void checkSphere(const engine::Vec3& center, float radius, engine::LayerMask mask) override;

    static void reflect(engine::ClassBuilder<FrameRecorder>&) {}

private:
    void query(const recording::Query& query);

    std::vector<recording::Frame>* frames_ = nullptr;
    std::vector<engine::Ref<engine::GameObject>> objects_;
    std::vector<recording::ObjectState> last_;
    std::vector<engine::Vec3> destinations_;
};
