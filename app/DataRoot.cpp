#include "DataRoot.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace app {
namespace {

namespace fs = std::filesystem;

fs::path executableDirectory(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // A bare program name was found through PATH, so it says nothing about where the file is.
    if (ec && argv0 && std::string_view(argv0).find('/') != std::string_view::npos)
        exe = fs::weakly_canonical(fs::absolute(argv0, ec), ec);
    return ec ? fs::path() : exe.parent_path();
}

} // namespace

fs::path findDataRoot(const char* argv0) {
    if (const char* fromEnvironment = std::getenv("FORMSHIFT_DATA"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    std::error_code ec;
    for (fs::path dir = executableDirectory(argv0); !dir.empty(); dir = dir.parent_path()) {
        if (fs::is_regular_file(dir / "scenes" / "build.json", ec)) return dir;
        if (dir == dir.parent_path()) break;
    }
    return FORMSHIFT_SOURCE_DIR;
}

} // namespace app
