// One case of a generated dispatcher: a key (a title, jump or end-action number) and the case's own list
// of navigation commands, kept in a small command-table tree of its own.
#pragma once

#include <cstdint>

#include "dvd/tree/AVTree.h"

class CommandArray;

class DispatchCase {
public:
    // A case of that key with an empty command list.
    explicit DispatchCase(int32_t key);
    // Copies the key and the whole command tree: the two cases are independent afterwards.
    DispatchCase(const DispatchCase& other);
    DispatchCase& operator=(const DispatchCase& other);
    // Takes over the other's tree without copying it (cheap inside containers); the moved-from object may
    // only be assigned to or destroyed.
    DispatchCase(DispatchCase&& other) noexcept;
    DispatchCase& operator=(DispatchCase&& other) noexcept;
    ~DispatchCase();

    int32_t GetKey() const noexcept { return key_; }
    // The case's commands ("Commands" of its tree). New commands are named within the case's tree.
    CommandArray GetCommands() const;

private:
    int32_t key_;
    NodePtr tree_;
};
