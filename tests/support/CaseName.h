#pragma once

#include <cctype>
#include <string>

namespace testing_support {

// A parameterised case's readable name as a test name: its letters and digits only.
inline std::string caseName(const char* readable) {
    std::string name;
    for (const char* c = readable; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

} // namespace testing_support
