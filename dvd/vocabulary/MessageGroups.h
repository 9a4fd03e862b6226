// The list of every message group of the vocabulary, for the message-file checks and the tests.
#pragma once

#include <cstddef>

#include "dvd/tree/diagnostics/TesmarMessage.h"

// One message group: the unit that declares it, its name, and its records in table order.
struct MessageGroupEntry {
    const char* unit;
    const char* name;
    const TesmarMessage* first;
    const TesmarMessage* last;

    const TesmarMessage* begin() const noexcept { return first; }
    const TesmarMessage* end() const noexcept { return last; }
    std::size_t size() const noexcept { return static_cast<std::size_t>(last - first); }
};

// Every message group, unit by unit in declaration order. Constant data; any thread may read it.
const MessageGroupEntry* AllMessageGroupsBegin() noexcept;
const MessageGroupEntry* AllMessageGroupsEnd() noexcept;
