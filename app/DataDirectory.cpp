/*
 * Chooses the folder for saved data from environment variables and only builds the path; nothing
 * is created here.
 */
#include "DataDirectory.h"

#include <cstdlib>

namespace app {
namespace {

// Treats an empty variable as unset; otherwise an empty HOME would yield the relative path
// .local/share/formshift.
const char* nonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

std::filesystem::path defaultDataDirectory() {
    if (const char* dataHome = nonEmptyVariable("XDG_DATA_HOME"))
        return std::filesystem::path(dataHome) / "formshift";
    if (const char* home = nonEmptyVariable("HOME"))
        return std::filesystem::path(home) / ".local" / "share" / "formshift";
    return std::filesystem::path(".") / "formshift-data";
}

} // namespace app
