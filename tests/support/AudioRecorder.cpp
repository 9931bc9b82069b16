/*
 * Records sounds in a list instead of playing them. start() uses an entry's position plus one as
 * its id, and the other methods turn that back into an index, which holds because entries are
 * never removed or reordered. Stopping and finishing only set flags.
 */
#include "support/AudioRecorder.h"

#include <algorithm>

namespace testing_support {

int AudioRecorder::start(const std::string& clip, float gain, float pan, bool loop) {
    const int id = static_cast<int>(voices_.size()) + 1;
    voices_.push_back({id, clip, gain, pan, loop});
    return id;
}

// Null for an unknown id. The pointer lasts until the next start(), which may reallocate the list.
AudioRecorder::Voice* AudioRecorder::find(int voice) {
    return voice >= 1 && voice <= static_cast<int>(voices_.size()) ? &voices_[static_cast<size_t>(voice - 1)]
                                                                   : nullptr;
}

void AudioRecorder::adjust(int voice, float gain, float pan) {
    if (Voice* v = find(voice)) {
        v->gain = gain;
        v->pan = pan;
    }
}

void AudioRecorder::stop(int voice) {
    if (Voice* v = find(voice)) v->stopped = true;
}

bool AudioRecorder::playing(int voice) const {
    if (voice < 1 || voice > static_cast<int>(voices_.size())) return false;
    const Voice& v = voices_[static_cast<size_t>(voice - 1)];
    return !v.stopped && !v.finished;
}

// Loops play on until stop().
void AudioRecorder::finishOneShots() {
    for (Voice& v : voices_)
        if (!v.loop) v.finished = true;
}

// Counts ended voices too.
int AudioRecorder::started(const std::string& clip) const {
    return static_cast<int>(std::ranges::count(voices_, clip, &Voice::clip));
}

std::vector<const AudioRecorder::Voice*> AudioRecorder::playingNow(const std::string& clip) const {
    std::vector<const Voice*> out;
    for (const Voice& v : voices_)
        if (v.clip == clip && playing(v.id)) out.push_back(&v);
    return out;
}

// Searches from the newest back; null if the clip never started.
const AudioRecorder::Voice* AudioRecorder::last(const std::string& clip) const {
    for (auto it = voices_.rbegin(); it != voices_.rend(); ++it)
        if (it->clip == clip) return &*it;
    return nullptr;
}

} // namespace testing_support
