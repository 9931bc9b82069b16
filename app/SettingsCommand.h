#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace app {

// `formshift settings ...`: reads and edits the saved settings from the command line.
// `args` are the words after `settings`. Returns the process exit code: 0 on success, 1 when the
// store cannot be used or saved, 2 on wrong usage (with the usage text on `err`).
int runSettingsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace app
