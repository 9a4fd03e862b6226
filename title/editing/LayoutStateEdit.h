// The editing part of an editing state: the selection, the collected changes and typing at the caret
// meet here, with the flags of the delete operations.
#pragma once

#include <cstdint>

#include "title/editing/LayoutStateChanges.h"
#include "title/editing/LayoutStateInterfaces.h"
#include "title/editing/LayoutStateSelection.h"

namespace Lumaret::Implementation {

class LayoutStateEdit : public virtual LayoutStateSelection,
                        public virtual LayoutStateChanges,
                        public virtual LayoutStateTextInsert {
public:
    LayoutStateEdit() = default;
    LayoutStateEdit(const LayoutStateEdit&) = delete;
    LayoutStateEdit& operator=(const LayoutStateEdit&) = delete;

    // Typing waits for the text operations of the editing group: nothing goes in yet (false).
    bool InsertText(const char16_t* text, uint32_t length) override;

protected:
    ~LayoutStateEdit() override = default;

    uint8_t deleteNext_ = 0;
    uint8_t deletePrevious_ = 0;
    // Whether the next delete-next or delete-previous is the first keystroke of a run.
    uint8_t deleteNextFirstKeystroke_ = 0;
    uint8_t deletePreviousFirstKeystroke_ = 0;
};

} // namespace Lumaret::Implementation
