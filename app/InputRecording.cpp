/*
 * Converts a recorded run between memory and its JSON file, and checks a file completely before
 * anyone replays it. Reading goes from read through fromJson to RecordingReader, which takes the
 * document apart field by field and throws a SceneError at the first one it cannot use. Writing
 * goes through toJson, but write lays the text out itself. Frame times are kept as runs of equal
 * length, and the total of those runs is the limit against which the frame numbers of the inputs
 * are checked.
 */
#include "InputRecording.h"

#include "WindowInput.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

namespace app {
namespace {

using Json = nlohmann::json;
using engine::SceneError;

// Reads the fields of a recording, failing with the pointer of the field at fault.
class RecordingReader {
public:
    // Keeps a reference to the document, which must outlive the reader; fromJson uses the reader
    // within a single expression.
    RecordingReader(const Json& document, std::string file) : doc_(document), file_(std::move(file)) {}

    InputRecording read() const {
        if (!doc_.is_object()) fail("", "a recording is a JSON object");
        if (!doc_.contains("format") || doc_["format"] != InputRecording::formatName)
            fail("/format", std::string("not a recording (expected \"") + InputRecording::formatName + "\")");
        if (!doc_.contains("version") || doc_["version"] != InputRecording::formatVersion)
            fail("/version",
                 "this program reads recordings of version " + std::to_string(InputRecording::formatVersion));
        InputRecording recording;
        // A missing field is read as null, which then fails the type check, so absent and mistyped
        // fields share one error.
        recording.seed = unsignedAt("/seed", doc_.value("seed", Json()));
        const Json& scene = doc_.value("scene", Json());
        if (!scene.is_string() || scene.get<std::string>().empty())
            fail("/scene", "expected a non-empty string");
        recording.scene = scene.get<std::string>();
        if (doc_.contains("level")) {
            if (!doc_["level"].is_number_integer()) fail("/level", "expected a whole number");
            recording.level = intAt("/level", doc_["level"]);
        }
        readSettings(recording);
        // Must come before readInputs, which compares each input's frame with the frameCount of
        // the times read here.
        readFrameTimes(recording);
        readStartInputs(recording);
        readInputs(recording);
        return recording;
    }

private:
    [[noreturn]] void fail(const std::string& pointer, const std::string& reason) const {
        throw SceneError(file_, pointer, reason);
    }
    uint64_t unsignedAt(const std::string& pointer, const Json& value) const {
        if (!value.is_number_unsigned()) fail(pointer, "expected a whole number of at least 0");
        return value.get<uint64_t>();
    }
    int intAt(const std::string& pointer, const Json& value) const {
        if (!value.is_number_integer()) fail(pointer, "expected a whole number");
        const int64_t wide = value.get<int64_t>();
        if (wide < INT32_MIN || wide > INT32_MAX) fail(pointer, "out of range");
        return static_cast<int>(wide);
    }
    void readSettings(InputRecording& recording) const {
        const Json& settings = doc_.value("settings", Json::object());
        if (!settings.is_object()) fail("/settings", "expected an object of saved settings");
        for (const auto& [key, value] : settings.items())
            recording.settings[key] = intAt("/settings/" + key, value);
    }
    void readFrameTimes(InputRecording& recording) const {
        const Json& times = doc_.value("frameTimes", Json());
        if (!times.is_array() || times.empty())
            fail("/frameTimes", "expected a non-empty array of [count, seconds]");
        uint64_t total = 0;
        for (size_t i = 0; i < times.size(); ++i) {
            const std::string at = "/frameTimes/" + std::to_string(i);
            const Json& run = times[i];
            if (!run.is_array() || run.size() != 2) fail(at, "expected [count, seconds]");
            const uint64_t count = unsignedAt(at + "/0", run[0]);
            // Written as a negated range so that a NaN, for which both comparisons are false, is
            // refused too.
            if (!run[1].is_number() || !(run[1].get<double>() > 0.0 && run[1].get<double>() <= 1.0))
                fail(at + "/1", "expected a frame time above 0 and at most 1 second");
            total += count;
            // The total is checked at each run, so the error names the run that crosses the limit:
            // with runs of 60,000,000 and 50,000,000 frames it points to /frameTimes/1/0.
            if (count == 0 || total > InputRecording::maximumFrames)
                fail(at + "/0",
                     "expected 1 to " + std::to_string(InputRecording::maximumFrames) + " frames in all");
            recording.frameTimes.emplace_back(count, run[1].get<float>());
        }
    }
    void readInputs(InputRecording& recording) const {
        const Json& inputs = doc_.value("inputs", Json::array());
        if (!inputs.is_array()) fail("/inputs", "expected an array");
        uint64_t last = 0;
        for (size_t i = 0; i < inputs.size(); ++i) {
            const std::string at = "/inputs/" + std::to_string(i);
            const Json& input = inputs[i];
            if (!input.is_object()) fail(at, "expected an object");
            const uint64_t frame = unsignedAt(at + "/frame", input.value("frame", Json()));
            // Equal frames are allowed, since several inputs may come in one frame. The replay
            // walks the list once from front to back, so an input that went back would never be
            // reached.
            if (frame < last) fail(at + "/frame", "frames must not go back");
            // Frames count from 0: with frameTimes [[300, 0.03]] the last usable frame is 299.
            if (frame >= recording.frameCount()) fail(at + "/frame", "after the last recorded frame");
            last = frame;
            checkWindowInput(at, input);
            recording.inputs.push_back(input);
        }
    }
    void readStartInputs(InputRecording& recording) const {
        const Json& inputs = doc_.value("startInputs", Json::array());
        if (!inputs.is_array()) fail("/startInputs", "expected an array");
        for (size_t i = 0; i < inputs.size(); ++i) {
            const std::string at = "/startInputs/" + std::to_string(i);
            // A scenario step is refused here, because before the scene loads there is nothing
            // with a frame for it to run in.
            if (!inputs[i].is_object() || !isWindowInput(inputs[i]))
                fail(at, "expected one of the window's inputs (its size or safe area)");
            checkWindowInput(at, inputs[i]);
            recording.startInputs.push_back(inputs[i]);
        }
    }
    void checkWindowInput(const std::string& at, const Json& input) const {
        // Scenario steps pass unchecked at this point; the replay parses them with Scenario::parse
        // before it starts.
        if (!isWindowInput(input)) return;
        const InputProblem problem = windowInputProblem(input);
        if (!problem.field.empty()) fail(at + "/" + problem.field, problem.reason);
    }

    const Json& doc_;
    std::string file_;
};

} // namespace

uint64_t InputRecording::frameCount() const {
    uint64_t total = 0;
    for (const auto& [count, seconds] : frameTimes)
        total += count;
    return total;
}

void InputRecording::addFrame(float seconds) {
    // Compares the floats exactly, since any rounding would change the replay. Frames of 0.03,
    // 0.03 and 0.05 seconds become [2, 0.03] and [1, 0.05]; a later 0.03 starts a new run, which
    // keeps the order.
    if (!frameTimes.empty() && frameTimes.back().second == seconds)
        ++frameTimes.back().first;
    else
        frameTimes.emplace_back(1, seconds);
}

Json InputRecording::toJson() const {
    Json document = {{"format", formatName}, {"version", formatVersion}, {"seed", seed}, {"scene", scene}};
    // Left out when the run had no level, so that reading the file gives an empty optional again.
    if (level) document["level"] = *level;
    document["settings"] = settings;
    Json times = Json::array();
    for (const auto& [count, seconds] : frameTimes)
        times.push_back(Json::array({count, seconds}));
    document["frameTimes"] = std::move(times);
    if (!startInputs.empty()) document["startInputs"] = startInputs;
    document["inputs"] = inputs;
    return document;
}

InputRecording InputRecording::fromJson(const Json& document, const std::string& file) {
    return RecordingReader(document, file).read();
}

InputRecording InputRecording::read(const std::filesystem::path& file) {
    return fromJson(engine::readJsonFile(file), file.string());
}

bool InputRecording::checkWritable(const std::filesystem::path& file, std::ostream& err) {
    std::error_code ec;
    // Asked before the open below, which creates a missing file; the answer decides whether that
    // file is removed again.
    const bool existed = std::filesystem::exists(file, ec);
    // Cleared so that the message cannot show an error left over from an earlier call.
    errno = 0;
    // Append mode leaves the content of an existing recording alone, where truncating would empty
    // it.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    const bool opened = out.is_open();
    const int reason = errno;
    out.close();
    if (!existed && opened) std::filesystem::remove(file, ec);
    if (opened && !std::filesystem::is_directory(file, ec)) return true;
    err << "formshift: cannot write the recording " << file.string() << " ("
        << (reason ? std::strerror(reason) : "not a file") << ")\n";
    return false;
}

bool InputRecording::write(const std::filesystem::path& file, std::ostream& err) const {
    // One input a line keeps long recordings readable and easy to compare.
    const Json document = toJson();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) {
        out << "{\n";
        bool first = true;
        for (const auto& [key, value] : document.items()) {
            // Held back to be written last, one input a line; the other keys come in the sorted
            // order of the JSON object.
            if (key == "inputs") continue;
            out << (first ? "  " : ",\n  ") << Json(key).dump() << ": " << value.dump();
            first = false;
        }
        out << ",\n  \"inputs\": [";
        for (size_t i = 0; i < inputs.size(); ++i)
            out << (i ? ",\n    " : "\n    ") << inputs[i].dump();
        // A run without inputs ends as "inputs": [] on one line; otherwise the bracket closes on a
        // line of its own.
        out << (inputs.empty() ? "]\n}\n" : "\n  ]\n}\n");
    }
    // Closing flushes what is still buffered, so a disk that fills up at the end is noticed by the
    // test that follows.
    out.close();
    if (out) return true;
    err << "formshift: cannot write the recording " << file.string() << " (" << std::strerror(errno) << ")\n";
    return false;
}

} // namespace app
