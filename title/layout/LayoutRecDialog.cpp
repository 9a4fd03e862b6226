// The property dialog over an editing state.
#include "title/layout/LayoutRecDialog.h"

#include <new>

#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// The lock comes in as a temporary from the caller's argument list, so it stays held until the
// caller's whole return expression is done, which covers the run of pass. With a null state or a
// refused lock, pass is not run and the caller gets kNoValue.
template <class Pass> int32_t UnderLock(LayoutRecState* state, CommonLock&& lock, Pass pass) {
    if (state == nullptr || !lock.IsLocked()) return Result::kNoValue;
    return pass(state);
}

} // namespace

Lumaret::UIDialog* CreateLayoutRecDialog(LayoutRecState* state) {
    return LayoutRecDialog::Create(state);
}

Lumaret::UIDialog* LayoutRecDialog::Create(LayoutRecState* state) {
    if (state == nullptr) return nullptr;
    auto* const dialog = new (std::nothrow) LayoutRecDialog(state);
    if (dialog == nullptr) return nullptr;
    try {
        // Both registrations happen after construction, so a failure here is met by releasing a
        // complete object. The ids tell DestroyCode how far this got: if the second registration
        // throws, changeCheckId_ is still 0 and just the observer is taken off.
        dialog->selectionObserverId_ =
            dialog->state_->AddSelectionObserver(&LayoutRecDialog::MarkDialogChanged, dialog);
        dialog->changeCheckId_ = dialog->AggregateTransactionSafety::AddChangeCheck(
            &LayoutRecDialog::NotifyDialogListener, dialog);
    } catch (const std::bad_alloc&) {
        // No memory to register: the dialog ends, taking off what was registered.
        static_cast<Lumaret::ReferenceCount*>(dialog)->Release();
        return nullptr;
    }
    return dialog;
}

// The state is used without a test because Create has already turned a null one away. The
// reference added here is the one the destructor gives back.
LayoutRecDialog::LayoutRecDialog(LayoutRecState* state)
    : ReferenceCount("LayoutRecDialog"),
      AggregateTransactionSafety(static_cast<Lumaret::TransactionSafety*>(state)), state_(state) {
    state_->AddRef();
}

// The state is released here and not in DestroyCode, which still needs it alive to take off the
// two registrations.
LayoutRecDialog::~LayoutRecDialog() {
    if (state_ != nullptr) static_cast<Lumaret::ReferenceCount*>(state_)->Release();
    state_ = nullptr;
}

void LayoutRecDialog::DestroyCode() {
    if (state_ == nullptr) return;
    // An id of 0 means not registered. Clearing each id after its removal makes a second call
    // harmless.
    if (selectionObserverId_ != 0) state_->RemoveSelectionObserver(selectionObserverId_);
    selectionObserverId_ = 0;
    if (changeCheckId_ != 0)
        static_cast<Lumaret::TransactionNotification*>(this)->RemoveChangeCheck(changeCheckId_);
    changeCheckId_ = 0;
}

Lumaret::ThreadSafety* LayoutRecDialog::Locks() {
    return static_cast<Lumaret::ThreadSafety*>(this);
}

// Reading the size and saving the selection run under the read lock; restoring and pasting, which
// change the state, take the write lock.
int32_t LayoutRecDialog::GetSelectionStateSize(uint32_t* size) {
    return UnderLock(state_, ReadLock(Locks()),
                     [size](LayoutRecState* s) { return s->GetSelectionStateSize(size); });
}

int32_t LayoutRecDialog::SaveSelectionState(Lumaret::DataBlock* block) {
    return UnderLock(state_, ReadLock(Locks()),
                     [block](LayoutRecState* s) { return s->SaveSelectionState(block); });
}

int32_t LayoutRecDialog::RestoreSelectionState(Lumaret::ReadOnlyDataBlock* block) {
    return UnderLock(state_, WriteLock(Locks()),
                     [block](LayoutRecState* s) { return s->RestoreSelectionState(block); });
}

int32_t LayoutRecDialog::PasteFrom(Lumaret::Layout* source, Lumaret::ReadOnlyDataBlock* block,
                                   int32_t unused1, int32_t unused2, const Lumaret::Box* placement) {
    // Capturing by reference is fine because UnderLock runs the pass before it returns and does
    // not keep it.
    return UnderLock(state_, WriteLock(Locks()), [&](LayoutRecState* s) {
        return s->PasteFrom(source, block, unused1, unused2, placement);
    });
}

int32_t LayoutRecDialog::SetChangeListener(Lumaret::UIDialogChangeListener* listener) {
    const WriteLock lock(Locks());
    listener_ = listener; // stored whether or not the lock was granted
    return Result::kOk;
}

// The structure is read through the dialog's own key access, the same path a property reader
// takes, and a failed read becomes null.
Lumaret::Structure* LayoutRecDialog::GetDialogLayout() {
    Lumaret::Structure* structure = nullptr;
    if (static_cast<KeyAccess::Read::HighLevelTypes*>(this)->GetStructure(kLayoutKey, &structure) !=
        Result::kOk)
        return nullptr;
    return structure;
}

Lumaret::Structure* LayoutRecDialog::GetDialogPreferences() {
    Lumaret::Structure* structure = nullptr;
    if (static_cast<KeyAccess::Read::HighLevelTypes*>(this)->GetStructure(kPreferencesKey, &structure) !=
        Result::kOk)
        return nullptr;
    return structure;
}

Lumaret::ReadOnlyStructure* LayoutRecDialog::GetDialogLayoutReadOnly() {
    return GetDialogLayout();
}

Lumaret::ReadOnlyStructure* LayoutRecDialog::GetDialogPreferencesReadOnly() {
    return GetDialogPreferences();
}

// A false answer from SetEditedLayout gives the same kNoValue as a missing state, so the caller
// cannot tell the two apart.
int32_t LayoutRecDialog::AttachLayout(Lumaret::Layout* layout) {
    if (state_ == nullptr) return Result::kNoValue;
    return state_->SetEditedLayout(dynamic_cast<LayoutRecInterface*>(layout)) ? Result::kOk
                                                                              : Result::kNoValue;
}

// Just a flag is set, so several selection changes before the next change check end in one
// DialogChanged call.
void LayoutRecDialog::MarkDialogChanged(LayoutStateSelection*, void* user) {
    if (user != nullptr) static_cast<LayoutRecDialog*>(user)->changed_ = 1;
}

bool LayoutRecDialog::NotifyDialogListener(void* user) {
    if (user == nullptr) return false;
    auto* const dialog = static_cast<LayoutRecDialog*>(user);
    // With no listener the flag is still cleared below, so a listener set later is not told of
    // changes that an earlier check has already passed over.
    if (dialog->changed_ != 0 && dialog->listener_ != nullptr)
        dialog->listener_->DialogChanged(static_cast<Lumaret::UIDialog*>(dialog));
    dialog->changed_ = 0;
    return false;
}

} // namespace Lumaret::Implementation
