// The property dialog: the root of the property tree of the layout that one editing state edits. Its
// "layout" key is the state's property root, its "preferences" key the process-wide preferences; its
// locks are the state's. After a write transaction in which the state's selection changed it tells
// its change listener once.
#pragma once

#include <cstdint>

#include "title/editing/LayoutRecState.h"
#include "title/framework/Aggregates.h"
#include "title/framework/ReferenceCount.h"
#include "title/layout/DialogKeyAccess.h"
#include "title/layout/ReportLinks.h"
#include "title/layout/UserInterfaces.h"

namespace Lumaret::Implementation {

class LayoutRecDialog final : public virtual DialogKeyAccessor,
                              public virtual ReferenceCount,
                              public virtual AggregateTransactionSafety,
                              public virtual HasLayoutRecState,
                              public virtual ReportBackerSimple,
                              public virtual Lumaret::UIDialog,
                              public HasDestroyCode {
public:
    // Over state (which gains one reference); the caller owns the one reference. Null for a null state
    // or when memory runs out.
    static Lumaret::UIDialog* Create(LayoutRecState* state);

    // UIDialog
    int32_t GetSelectionStateSize(uint32_t* size) override;
    int32_t SaveSelectionState(Lumaret::DataBlock* block) override;
    int32_t RestoreSelectionState(Lumaret::ReadOnlyDataBlock* block) override;
    int32_t PasteFrom(Lumaret::Layout* source, Lumaret::ReadOnlyDataBlock* block, int32_t unused1,
                      int32_t unused2, const Lumaret::Box* placement) override;
    int32_t SetChangeListener(Lumaret::UIDialogChangeListener* listener) override;
    Lumaret::Structure* GetDialogLayout() override;
    Lumaret::Structure* GetDialogPreferences() override;
    Lumaret::ReadOnlyStructure* GetDialogLayoutReadOnly() override;
    Lumaret::ReadOnlyStructure* GetDialogPreferencesReadOnly() override;
    // UIAttachLayout: the layout (seen as a layout object, else null) goes to the state's
    // SetEditedLayout; 0, or -1 without a state. No lock of the dialog's own.
    int32_t AttachLayout(Lumaret::Layout* layout) override;
    // HasLayoutRecState: the state, without a reference.
    LayoutRecState* GetLayoutRecState() override { return state_; }

    // The selection observer and the change check (the dialog as user value).
    static void MarkDialogChanged(LayoutStateSelection* context, void* user);
    static bool NotifyDialogListener(void* user);

private:
    explicit LayoutRecDialog(LayoutRecState* state);
    ~LayoutRecDialog() override;
    // The selection observer and the change check leave the state.
    void DestroyCode() override;
    Lumaret::ThreadSafety* Locks();

    LayoutRecState* state_ = nullptr; // one reference
    int32_t selectionObserverId_ = 0;
    int32_t changeCheckId_ = 0;
    Lumaret::UIDialogChangeListener* listener_ = nullptr; // neither owned nor counted
    uint8_t changed_ = 0;
};

// The dialog over state, as the environment's user-interface manager makes it (see Create).
Lumaret::UIDialog* CreateLayoutRecDialog(LayoutRecState* state);

} // namespace Lumaret::Implementation
