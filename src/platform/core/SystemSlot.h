#pragma once

#include <cstddef>

namespace engine {

// A small number per engine system type, handed out on first use, so that a world finds its system
// of a type by index instead of comparing type names.
class SystemSlot {
public:
    template <class T> static size_t of() {
        static const size_t slot = next();
        return slot;
    }

private:
    static size_t next();
};

} // namespace engine
