// A numbered set of command components: the element of the command builder's component lists.
#pragma once

#include <cstdint>

#include "dvd/tree/AVTree.h"

class ComponentsEditor;

class NumberedComponents {
public:
    // The number and a new "Components" tree bound to its key table: every component at its default.
    explicit NumberedComponents(int32_t number);
    // Copies the number and the tree's values; the copies are independent.
    NumberedComponents(const NumberedComponents& other);
    NumberedComponents& operator=(const NumberedComponents& other);
    // Takes over the other's tree without copying it (cheap inside containers); the moved-from object may
    // only be assigned to or destroyed.
    NumberedComponents(NumberedComponents&& other) noexcept;
    NumberedComponents& operator=(NumberedComponents&& other) noexcept;
    ~NumberedComponents();

    int32_t GetNumber() const noexcept { return number_; }
    void SetNumber(int32_t number) noexcept { number_ = number; }
    // An editor over the components (the tree is its own document root).
    ComponentsEditor GetComponents() const;

private:
    int32_t number_;
    NodePtr tree_;
};
