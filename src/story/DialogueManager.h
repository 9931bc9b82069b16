#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/localization/LocalizedText.h"
#include "platform/ui/Text.h"
#include "story/Dialogue.h"

#include <string>
#include <vector>

// Drives the level scene's one dialogue box: opens it with a dialogue, types each page out one text
// unit a frame, pages on with the box's continue control and closes after the last page, hiding the
// in-level controls and stopping the follow camera while it is open. The pages' texts are the
// phrases of one flat list, taken in order by a running index that starts at the level's offset.
class DialogueManager : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> Anim;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> dialogueText;
    std::vector<std::string> setences; // the pages not yet shown, front first (the spelling is intended)
    std::vector<engine::Ref<engine::GameObject>> levels;
    std::vector<engine::Ref<engine::GameObject>> phrases;
    engine::Ref<engine::LocalizedText> localizedText;
    std::vector<engine::Ref<engine::GameObject>> UINeedToOff;
    engine::Ref<engine::GameObject> mainCamera;
    int count = 0;

    // The box made last (a level scene has one), so that opening a dialogue need not search the
    // scene for it; DialogueTrigger checks that it is still active and in its world.
    static engine::Ref<DialogueManager> latest;

    void StartDialogue(const Dialogue& dialogue);
    void DisplayNextSentence();
    void EndDialogue();
    void TurnOffUi();
    void TurnOnUi();
    void OnTestCallback(const std::string& test);

    // Whether a page is still being typed.
    bool isTyping() const { return typing_; }

    void onCreate() override;
    void onStart() override;
    static void reflect(engine::ClassBuilder<DialogueManager>& c);

private:
    engine::Routine setCountForLocalization();
    engine::Routine TypeSentence(std::string sentence);
    void setFollowCamera(bool enabled);
    std::string phraseName(int index) const;
    void warnPastEnd(const std::string& why);

    std::string speaker_; // the open dialogue's name, for log lines
    bool typing_ = false;
    bool warnedPastEnd_ = false;
};
