#pragma once

#include "platform/core/World.h"
#include "platform/localization/Localization.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"
#include "story/DialogueManager.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <string>

// What the story scripts talk to, in a small scene: the in-level interface with its level-complete
// panel, a dialogue box with thirty phrases "p0".."p29", a main camera with a follow camera and a
// cut-scene camera driver, and a hero form tagged "Player" and an untagged rock with colliders.
namespace story_fixture {

inline std::string base() {
    std::string phrases, refs;
    for (int i = 0; i < 30; ++i) {
        phrases += R"({"id": )" + std::to_string(900 + i) + R"(, "name": "p)" + std::to_string(i) + "\"},";
        refs += (i ? ", \"#" : "\"#") + std::to_string(900 + i) + "\"";
    }
    phrases.pop_back();
    return R"(
  {"id": 800, "name": "UI", "components": [
    {"type": "UIManager", "LevelCompletePanel": "#801", "LevelCompletePanelRef": "#802", "rewardedstars": "#800:RewardedStars"},
    {"type": "RewardedStars", "stars": ["#803", "#804", "#805"], "playerhealth": "#806:Health"}]},
  {"id": 801, "name": "LevelCompletePanel", "active": false},
  {"id": 802, "name": "LevelCompletePanelRef"},
  {"id": 803, "name": "Star0", "active": false}, {"id": 804, "name": "Star1", "active": false},
  {"id": 805, "name": "Star2", "active": false},
  {"id": 806, "name": "HeroHealth", "components": [{"type": "Health"}]},
  {"id": 810, "name": "MainCamera", "components": [{"type": "Camera"}, {"type": "PlayerCamera"},
                                                   {"type": "CutsceneCameraDriver", "enabled": false}]},
  {"id": 811, "name": "Box", "components": [
    {"type": "Animator", "controller": {"states": [{"name": "Closed"}], "parameters": [{"name": "IsOpen", "type": "bool"}]}},
    {"type": "Text"}, {"type": "LocalizedText"},
    {"type": "DialogueManager", "Anim": "#811:Animator", "nameText": "#812:Text", "dialogueText": "#811:Text",
     "localizedText": "#811:LocalizedText", "phrases": [)" +
           refs + R"(], "mainCamera": "#810"}]},
  {"id": 812, "name": "Speaker", "components": [{"type": "Text"}]},
  {"id": 813, "name": "Phrases", "active": false, "children": [)" +
           phrases + R"(]},
  {"id": 820, "name": "Form", "tag": "Player", "position": [0, -50, 0], "components": [
    {"type": "SphereCollider", "radius": 0.5}, {"type": "RigidBody", "useGravity": false}]},
  {"id": 821, "name": "Rock", "position": [0, -50, 5], "components": [
    {"type": "SphereCollider", "radius": 0.5}, {"type": "RigidBody", "useGravity": false}]})";
}

class StoryTest : public ::testing::Test {
protected:
    static constexpr float frame = 1.f / 30.f;

    // `objects`: the scene's own objects (JSON array entries), put before the fixture's.
    void load(const std::string& objects) {
        world.system<engine::Localization>().setDirectory(dir.path() / "no-phrases");
        testing_support::loadSceneText(world, R"({"objects": [)" + objects + "," + base() + "]}", dir);
        log.clear();
    }
    engine::GameObject& at(const std::string& path) { return testing_support::objectAt(world, path); }
    DialogueManager& dialogues() { return *at("Box").getComponent<DialogueManager>(); }
    std::string speaker() { return at("Speaker").getComponent<engine::Text>()->text; }
    // Pages shown so far (every page takes the next phrase).
    int pagesShown() { return dialogues().count; }
    bool levelComplete() { return at("LevelCompletePanel").activeSelf(); }
    engine::Collider& hero() { return *at("Form").getComponent<engine::Collider>(); }
    engine::Collider& rock() { return *at("Rock").getComponent<engine::Collider>(); }
    template <class T> T& component(const std::string& path) { return *at(path).getComponent<T>(); }
    void run(float seconds) {
        testing_support::runFrames(world, static_cast<int>(seconds / frame + 0.5f), frame);
    }
    // Errors other than the missing phrase tables of this fixture.
    std::vector<std::string> errors() const { return log.errors(); }

    testing_support::TempDir dir;
    engine::World world;
    engine::LogCapture log;
};

} // namespace story_fixture
