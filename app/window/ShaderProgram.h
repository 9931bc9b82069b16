#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace app {

// Builds an OpenGL program from its two stages and looks its uniforms up once, by name, in the
// order given (so that a renderer indexes them with its own enumeration). Needs a current context.
class ShaderProgram {
public:
    // The program, or 0 with the compiler's and linker's reports added to `problem`.
    static unsigned link(const char* vertex, const char* fragment, std::string& problem);
    // Each name's location (-1 for a uniform the program does not use).
    static std::vector<int> locations(unsigned program, std::initializer_list<const char*> names);
};

} // namespace app
