// What the host holds of the engine's interactive objects: attaching a layout to a dialog or a
// display, and the property dialog, a structure with the two keys "layout" and "preferences" and the
// pass-through operations on its editing state.
#pragma once

#include <cstdint>

#include "title/framework/DataBlocks.h"
#include "title/framework/Structures.h"
#include "title/framework/WritableStructures.h"
#include "title/framework/document/LayoutInterfaces.h"

namespace Lumaret {

class UIAttachLayout {
public:
    // 0, or -1. A layout that is no layout object of the engine (or null) detaches.
    virtual int32_t AttachLayout(Layout* layout) = 0;
    virtual ~UIAttachLayout() = default;
};

class UIDialog;

// Told once after a write transaction in which the dialog's selection changed; the result is not
// looked at.
class UIDialogChangeListener {
public:
    virtual int32_t DialogChanged(UIDialog* dialog) = 0;
    virtual ~UIDialogChangeListener() = default;
};

class UIDialog : public virtual Structure, public virtual UIAttachLayout {
public:
    // The editing state's operations of the same names: their codes, -1 when the lock is refused
    // or there is no state.
    virtual int32_t GetSelectionStateSize(uint32_t* size) = 0;
    virtual int32_t SaveSelectionState(DataBlock* block) = 0;
    virtual int32_t RestoreSelectionState(ReadOnlyDataBlock* block) = 0;
    virtual int32_t PasteFrom(Layout* source, ReadOnlyDataBlock* block, int32_t unused1, int32_t unused2,
                              const Box* placement) = 0;
    // Null removes the listener; 0.
    virtual int32_t SetChangeListener(UIDialogChangeListener* listener) = 0;
    // The structures of "layout" and "preferences", each with one reference for the caller; null
    // when the read fails. The read-only forms hand out that same reference.
    virtual Structure* GetDialogLayout() = 0;
    virtual Structure* GetDialogPreferences() = 0;
    virtual ReadOnlyStructure* GetDialogLayoutReadOnly() = 0;
    virtual ReadOnlyStructure* GetDialogPreferencesReadOnly() = 0;
};

} // namespace Lumaret
