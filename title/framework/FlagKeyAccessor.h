// Flag keys: presence-only keys (type 110) that a structure answers beside the keys of its table.
#pragma once

#include <cstring>
#include <vector>

namespace Lumaret::Implementation {

class FlagKeyAccessor {
public:
    // names: an array of static key texts ended by a null entry; null for none. The texts are kept
    // as pointers.
    explicit FlagKeyAccessor(const char* const* names) {
        for (const char* const* name = names; name != nullptr && *name != nullptr; ++name)
            names_.push_back(*name);
    }

    bool Holds(const char* key) const {
        if (key == nullptr) return false;
        for (const char* name : names_) {
            if (std::strcmp(name, key) == 0) return true;
        }
        return false;
    }
    const std::vector<const char*>& Names() const { return names_; }

private:
    std::vector<const char*> names_;
};

} // namespace Lumaret::Implementation
