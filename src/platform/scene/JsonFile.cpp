#include "platform/scene/JsonFile.h"

#include "platform/core/FieldCodec.h"
#include "platform/scene/SceneError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::json;

// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::string readDataFile(const std::filesystem::path& file, size_t maxBytes) {
    const std::string name = file.string();
    // Non-blocking, so that opening a FIFO without a writer returns at once and is refused below.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        throw SceneError(name, "",
                         errno == ENOENT ? std::string("cannot be opened")
                                         : std::string("cannot be opened: ") + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw SceneError(name, "", std::string("cannot be read: ") + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw SceneError(name, "", "is a directory, not a file");
    if (!S_ISREG(info.st_mode)) throw SceneError(name, "", "is not a regular file");
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        throw SceneError(name, "", "is larger than " + std::to_string(maxBytes) + " bytes");

    std::string text;
    text.resize(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    // A file that grows while it is read is still cut at the limit.
    while (true) {
        if (filled == text.size()) {
            if (text.size() > maxBytes)
                throw SceneError(name, "", "is larger than " + std::to_string(maxBytes) + " bytes");
            text.resize(text.size() + 4096);
        }
        const ssize_t got = ::read(fd.get(), text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw SceneError(name, "", std::string("cannot be read: ") + std::strerror(errno));
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    text.resize(filled);
    return text;
}

namespace {

// Builds the document as the library's own DOM parser does, while keeping the JSON pointer of the
// value being read, so that every limit and number error names where it is.
class LimitedDomParser {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    LimitedDomParser(Json& root, const std::string& name) : dom_(root), name_(name) {}

    bool null() { return value() && dom_.null(); }
    bool boolean(bool v) { return value() && dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return value() && dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return value() && dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& text) {
        return value() && dom_.number_float(v, text);
    }
    bool string(string_t& v) { return value() && dom_.string(v); }
    bool binary(binary_t& v) { return value() && dom_.binary(v); }

    bool start_object(std::size_t size) {
        openContainer(false);
        return dom_.start_object(size);
    }
    bool key(string_t& k) {
        Frame& object = frames_.back();
        object.key = k;
        // The library keeps the last of two equal keys; a file saying one thing twice is refused instead.
        if (!addKey(object, k)) fail("a key given twice in one object");
        return dom_.key(k);
    }
    bool end_object() {
        keys_.resize(frames_.back().firstKey);
        frames_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t size) {
        openContainer(true);
        return dom_.start_array(size);
    }
    bool end_array() {
        frames_.pop_back();
        return dom_.end_array();
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string& token, const Exception& error) {
        if (error.id == 406) throw SceneError(name_, pointer(true), "number out of range: " + token);
        // The library's message carries the line and column, which say more than a pointer here.
        std::string what = error.what();
        const auto detail = what.find("parse error");
        throw SceneError(name_, "", detail == std::string::npos ? what : what.substr(detail));
    }

private:
    struct Frame {
        bool array;
        size_t count = 0;
        std::string key;
        size_t firstKey = 0;                                     // in keys_, of an object
        std::unique_ptr<std::unordered_set<std::string>> hashed; // of a large object
    };

    // Called for every value before it is added to its container.
    bool value() {
        if (++values_ > JsonLimits::maxValues)
            fail("more than " + std::to_string(JsonLimits::maxValues) + " values in the file");
        if (!frames_.empty() && frames_.back().array) {
            if (frames_.back().count >= JsonLimits::maxArrayLength)
                throw SceneError(name_, pointer(true),
                                 "an array longer than " + std::to_string(JsonLimits::maxArrayLength) +
                                     " entries");
            ++frames_.back().count;
        }
        return true;
    }

    void openContainer(bool array) {
        value();
        if (frames_.size() >= JsonLimits::maxDepth)
            fail("nested deeper than " + std::to_string(JsonLimits::maxDepth));
        frames_.push_back({array, 0, {}, keys_.size(), {}});
    }

    // The pointer of the innermost value: an array entry by its index, an object member by its key.
    // `next`: of the value not yet counted (the one the lexer stopped in) rather than the last one.
    std::string pointer(bool next = false) const {
        std::string at;
        for (size_t i = 0; i < frames_.size(); ++i) {
            const Frame& frame = frames_[i];
            const bool innermost = i + 1 == frames_.size();
            const size_t index = innermost && next ? frame.count : (frame.count == 0 ? 0 : frame.count - 1);
            at += "/" + (frame.array ? std::to_string(index) : pointerToken(frame.key));
        }
        return at;
    }

    // The keys of the open objects share one list, so that reading a file does not allocate for each
    // object; most objects have a few keys, searched in the list, and a large one (a phrase table,
    // saved settings) is hashed as well.
    bool addKey(Frame& object, const std::string& k) {
        constexpr size_t listed = 16;
        const auto first = keys_.begin() + static_cast<std::ptrdiff_t>(object.firstKey);
        if (keys_.size() - object.firstKey < listed) {
            if (std::find(first, keys_.end(), k) != keys_.end()) return false;
            keys_.push_back(k);
            return true;
        }
        if (!object.hashed)
            object.hashed = std::make_unique<std::unordered_set<std::string>>(first, keys_.end());
        return object.hashed->insert(k).second;
    }

    [[noreturn]] void fail(const std::string& reason) const { throw SceneError(name_, pointer(), reason); }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    const std::string& name_;
    std::vector<Frame> frames_;
    std::vector<std::string> keys_;
    size_t values_ = 0;
};

} // namespace

Json parseJsonText(std::string_view text, const std::string& name) {
    Json root;
    LimitedDomParser parser(root, name);
    try {
        Json::sax_parse(text.begin(), text.end(), &parser);
    } catch (const SceneError&) {
        throw;
    } catch (const Json::exception& e) {
        throw SceneError(name, "", e.what());
    }
    return root;
}

Json readJsonFile(const std::filesystem::path& file) {
    return parseJsonText(readDataFile(file, JsonLimits::maxFileBytes), file.string());
}

} // namespace engine
