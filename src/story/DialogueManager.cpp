/*
 * Runs paged dialogues: StartDialogue queues one entry per page and opens the box, each
 * DisplayNextSentence shows a page or, with none left, closes the box, and TypeSentence writes the
 * page out over several frames. The text normally comes from one phrase list at position count,
 * which runs on from dialogue to dialogue, so they have to open in the list's order. While the box
 * is open, the listed controls and the follow camera are off.
 */
#include "story/DialogueManager.h"

#include "camera/PlayerCamera.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/localization/Localization.h"
#include "platform/localization/TypedText.h"

#include <array>
#include <utility>

namespace {
// The first phrase of each level's pages in the one list; levels[i] stands for level i + 1.
constexpr std::array<int, 4> levelPhraseOffsets{0, 8, 13, 15};
constexpr float offsetDelay = 1.f;
constexpr const char* openParameter = "IsOpen";
} // namespace

engine::Ref<DialogueManager> DialogueManager::latest;

void DialogueManager::onCreate() {
    latest = this;
}

void DialogueManager::onStart() {
    setences.clear();
    startRoutine(setCountForLocalization(), "setCountForLocalization");
}

engine::Routine DialogueManager::setCountForLocalization() {
    co_await engine::waitSeconds(offsetDelay);
    const size_t tested = std::min(levels.size(), levelPhraseOffsets.size());
    // The first active level wins: with levels[1] active, count becomes 8, and a three-page
    // dialogue then shows phrases 8, 9 and 10 and leaves count at 11. With no active level, count
    // keeps its value.
    for (size_t i = 0; i < tested; ++i) {
        if (!levels[i] || !levels[i]->activeInHierarchy()) continue;
        count = levelPhraseOffsets[i];
        if (count >= static_cast<int>(phrases.size()))
            warnPastEnd("the phrase list holds " + std::to_string(phrases.size()) +
                        " phrases, fewer than level " + std::to_string(i + 1) + "'s offset " +
                        std::to_string(count));
        co_return;
    }
}

void DialogueManager::StartDialogue(const Dialogue& dialogue) {
    traceCall("StartDialogue", dialogue.name);
    // Opened, a record without pages would leave an empty box over hidden controls.
    if (dialogue.sentences.empty()) {
        engine::Log::warning("DialogueManager: the dialogue \"" + dialogue.name +
                             "\" has no pages; nothing opens");
        return;
    }
    TurnOffUi();
    setFollowCamera(false);
    // A speaker with a phrase of its own ("speaker.Coach") is named in the player's language.
    engine::Localization& language = world().system<engine::Localization>();
    const std::string speakerPhrase = "speaker." + dialogue.name;
    nameText->text = language.has(speakerPhrase) ? language.text(speakerPhrase) : dialogue.name;
    speaker_ = dialogue.name;
    setences.clear();
    if (!phrases.empty()) localizedText->setTranslationName(phraseName(0));
    for (const std::string& sentence : dialogue.sentences)
        setences.push_back(sentence);
    // The empty check above guarantees a page here, so this call cannot take the branch that
    // closes the dialogue.
    DisplayNextSentence();
    Anim->setBool(openParameter, true);
}

void DialogueManager::DisplayNextSentence() {
    engine::Log::message("123");
    if (setences.empty()) {
        EndDialogue();
        return;
    }
    const std::string entry = std::move(setences.front());
    setences.erase(setences.begin());
    // Ends the typing of the previous page, as two such routines would append to the same text. A
    // stopped routine does not reach its own reset, so typing_ is cleared here.
    stopAllRoutines();
    typing_ = false;
    std::string page;
    if (count >= 0 && count < static_cast<int>(phrases.size())) {
        const std::string name = phraseName(count);
        // The page is read back from dialogueText below, which relies on this call having put the
        // translated phrase there.
        localizedText->setTranslationName(name);
        engine::Log::message(name);
        page = dialogueText->text;
    } else {
        // Past the end of the list the page falls back to the dialogue's own entry.
        warnPastEnd("page " + std::to_string(count) + " of the dialogue \"" + speaker_ +
                    "\" is past the end of the phrase list (" + std::to_string(phrases.size()) +
                    " phrases); such pages show the dialogue's own text");
        page = entry;
    }
    // Cleared only after the phrase has been read from it, since TypeSentence appends to whatever
    // is there.
    dialogueText->text = "";
    startRoutine(TypeSentence(std::move(page)), "TypeSentence");
    ++count;
}

// Adds one unit per frame, so the time a page takes follows the frame rate.
engine::Routine DialogueManager::TypeSentence(std::string sentence) {
    typing_ = true;
    engine::TypedText typed(sentence);
    while (!typed.done()) {
        dialogueText->text += typed.typeUnit();
        co_await engine::nextFrame();
    }
    typing_ = false;
}

// Leaves count alone, so the next dialogue goes on with the phrase after the last one shown.
void DialogueManager::EndDialogue() {
    Anim->setBool(openParameter, false);
    TurnOnUi();
    setFollowCamera(true);
}

void DialogueManager::TurnOffUi() {
    for (const auto& object : UINeedToOff)
        object->setActive(false);
}

// Activates each listed object, even one that was off before the dialogue, so the list should hold
// only what is meant to be visible in play.
void DialogueManager::TurnOnUi() {
    for (const auto& object : UINeedToOff)
        object->setActive(true);
}

void DialogueManager::OnTestCallback(const std::string& test) {
    engine::Log::message(test);
}

void DialogueManager::setFollowCamera(bool enabled) {
    PlayerCamera* camera = mainCamera->getComponent<PlayerCamera>();
    if (!camera)
        throw engine::MissingReferenceError("the main camera \"" + mainCamera->name() +
                                            "\" has no PlayerCamera");
    camera->setEnabled(enabled);
}

std::string DialogueManager::phraseName(int index) const {
    // A negative index turns into a huge size_t, so at() throws for it just as for one past the
    // end.
    return phrases.at(static_cast<size_t>(index))->name();
}

void DialogueManager::warnPastEnd(const std::string& why) {
    // Both callers share the flag: after a warning about the level offset, pages past the end are
    // not logged.
    if (warnedPastEnd_) return;
    warnedPastEnd_ = true;
    engine::Log::warning("DialogueManager: " + why);
}

void DialogueManager::reflect(engine::ClassBuilder<DialogueManager>& c) {
    c.field("Anim", &DialogueManager::Anim);
    c.field("nameText", &DialogueManager::nameText);
    c.field("dialogueText", &DialogueManager::dialogueText);
    c.field("setences", &DialogueManager::setences);
    c.field("levels", &DialogueManager::levels);
    c.field("phrases", &DialogueManager::phrases);
    c.field("localizedText", &DialogueManager::localizedText);
    c.field("UINeedToOff", &DialogueManager::UINeedToOff);
    c.field("mainCamera", &DialogueManager::mainCamera);
    c.field("count", &DialogueManager::count);
    c.method("DisplayNextSentence", &DialogueManager::DisplayNextSentence);
    c.method("EndDialogue", &DialogueManager::EndDialogue);
    c.method("TurnOffUi", &DialogueManager::TurnOffUi);
    c.method("TurnOnUi", &DialogueManager::TurnOnUi);
    c.method("OnTestCallback", &DialogueManager::OnTestCallback);
}

ENGINE_REGISTER(DialogueManager)
