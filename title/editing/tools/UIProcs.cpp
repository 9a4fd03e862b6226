// The tool entry of a host view: registrations, key handlers, shortcut dispatch and typed text.
#include "title/editing/tools/UIProcs.h"

#include <atomic>
#include <cmath>

#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/ToolServices.h"

using namespace Lumaret::Implementation;

namespace {

// Connects a host view's keyboard, pointer and typed text to the layout state and the tool
// manager. The constructor registers callbacks, each with a context pointer that the callback
// casts back: the state for text and editing keys, the tool manager for pointer events and Escape,
// the shortcut context for the key filter. Text and key handlers take the state's write lock
// themselves, while pointer events and Escape leave locking to the tool manager. The host holds
// these raw pointers until the tokens are unregistered, so Detach has to run before deletion.
bool KeyHeld(Lumaret::InteractiveHost* host, int32_t key) {
    return host != nullptr && static_cast<Lumaret::HostKeyboard*>(host)->IsKeyDown(key);
}

// Well-formed UTF-16: every high surrogate followed by a low one, no low one alone.
bool WellFormed(const char16_t* text, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // The bounds test comes first so that a high surrogate in the last unit is rejected
            // without reading past the text.
            if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            // Steps over the low half just checked, which would otherwise be rejected as standing
            // alone. For D83D DE00 the index goes from 0 to 2 and the text passes.
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

LayoutRecState* StateOf(void* context) {
    return static_cast<LayoutRecState*>(context);
}

} // namespace

// The state, the tool manager and the shortcut context are handed to the host as raw pointers, so
// they must stay at their addresses until Detach. The host must outlive that call too, since
// Detach unregisters through it.
UIProcs::UIProcs(Lumaret::InteractiveHost* host, LayoutRecState* state, Lumaret::Structure* actionSource)
    : tools_(state), host_(host), state_(state),
      actionSource_(actionSource), shortcutContext_{&shortcuts_, nullptr, state} {
    // The key is the virtual key followed by its flags, the same pair and order that Dispatch
    // looks up.
    for (const ShortcutEntry& entry : kShortcutEntries)
        shortcuts_.emplace(std::make_pair(entry.virtualKey, entry.flags), entry.action);

    auto* const keyboard = static_cast<Lumaret::HostKeyboard*>(host);
    auto* const pointer = static_cast<Lumaret::HostPointer*>(host);
    textTokens_.push_back(
        static_cast<Lumaret::HostTextInput*>(host)->RegisterTextHandler(OnTypedText, state));
    // The filter's context still has a null index at this point, and OnShortcutKey ignores keys
    // until the index is set at the end of the constructor.
    keyTokens_.push_back(keyboard->RegisterKeyFilter(OnShortcutKey, &shortcutContext_));
    keyTokens_.push_back(keyboard->RegisterKeyDown(OnCtrlTab, Lumaret::kKeyTab, state));
    keyTokens_.push_back(keyboard->RegisterKeyDown(OnReturnKey, Lumaret::kKeyReturn, state));
    keyTokens_.push_back(keyboard->RegisterKeyDown(OnBackspaceDown, Lumaret::kKeyBackspace, state));
    keyTokens_.push_back(keyboard->RegisterKeyDown(OnDeleteDown, Lumaret::kKeyDelete, state));
    keyTokens_.push_back(keyboard->RegisterKeyUp(OnBackspaceUp, Lumaret::kKeyBackspace, state));
    keyTokens_.push_back(keyboard->RegisterKeyUp(OnDeleteUp, Lumaret::kKeyDelete, state));
    // Escape gets the tool manager as its context, unlike the editing keys above; OnEscapeKey
    // casts to that type, so the two must change together.
    keyTokens_.push_back(keyboard->RegisterKeyDown(OnEscapeKey, Lumaret::kKeyEscape, &tools_));
    pointerTokens_.push_back(pointer->RegisterPointerHandler(ForwardPointerEvent<&ToolManager::MouseDown>,
                                                             &tools_, Lumaret::kPointerPress));
    pointerTokens_.push_back(pointer->RegisterPointerHandler(ForwardPointerEvent<&ToolManager::MouseDrag>,
                                                             &tools_, Lumaret::kPointerDrag));
    pointerTokens_.push_back(pointer->RegisterPointerHandler(ForwardPointerEvent<&ToolManager::MouseUp>,
                                                             &tools_, Lumaret::kPointerRelease));
    pointerTokens_.push_back(pointer->RegisterPointerHandler(ForwardPointerEvent<&ToolManager::MouseHover>,
                                                             &tools_, Lumaret::kPointerHover));
    pointerTokens_.push_back(pointer->RegisterPointerHandler(ForwardPointerEvent<&ToolManager::DoubleClick>,
                                                             &tools_, Lumaret::kPointerDoubleClick));
    pointerTokens_.push_back(pointer->RegisterPointerHandler(ForwardPointerEvent<&ToolManager::ClickAtPoint>,
                                                             &tools_, Lumaret::kPointerClickAtPoint));

    actionIndex_ = std::make_unique<ActionIndex>(actionSource);
    shortcutContext_.index = actionIndex_.get();
}

// Each token goes back to the interface that issued it, which is why the three lists are kept
// apart. Clearing them makes a second call unregister nothing.
void UIProcs::Detach() {
    for (Lumaret::HostToken token : textTokens_)
        static_cast<Lumaret::HostTextInput*>(host_)->UnregisterTextHandler(token);
    for (Lumaret::HostToken token : keyTokens_)
        static_cast<Lumaret::HostKeyboard*>(host_)->UnregisterKeyHandler(token);
    for (Lumaret::HostToken token : pointerTokens_)
        static_cast<Lumaret::HostPointer*>(host_)->UnregisterPointerHandler(token);
    textTokens_.clear();
    keyTokens_.clear();
    pointerTokens_.clear();
    // Cleared before the index is destroyed, so the shortcut context never points at a freed
    // index.
    shortcutContext_.index = nullptr;
    actionIndex_.reset();
}

UIProcs::~UIProcs() = default;

bool UIProcs::DispatchShortcut(int32_t virtualKey, uint32_t flags) {
    return Dispatch(shortcuts_, actionIndex_.get(), virtualKey, flags);
}

// Tries the exact flags first, then drops one held modifier per round in the order Ctrl, Alt,
// Shift, until an action reports success. Flags 7 are looked up as 7, 3, 2 and 0; Ctrl+Shift, 6,
// as 6, 2 and 0. An entry with fewer modifiers can therefore answer a press with more, but never
// the reverse. False means that no round ran an action, or that there is no index.
bool UIProcs::Dispatch(const ShortcutTable& table, ActionIndex* index, int32_t virtualKey, uint32_t flags) {
    if (index == nullptr) return false;
    for (;;) {
        const auto range = table.equal_range({virtualKey, flags});
        // An action that answers false does not end the search: the next one under the same key
        // and flags is tried, then the next smaller set of flags.
        for (auto it = range.first; it != range.second; ++it)
            if (index->RunActionByGuid(it->second)) return true;
        if ((flags & kShortcutCtrl) != 0)
            flags &= ~kShortcutCtrl;
        else if ((flags & kShortcutAlt) != 0)
            flags &= ~kShortcutAlt;
        else if ((flags & kShortcutShift) != 0)
            flags &= ~kShortcutShift;
        else
            return false;
    }
}

// The operation is a template argument, so each instance is a plain function that fits the host's
// callback and needs only the tool manager as context. The modifiers are read from the host while
// the event is being delivered, because the operations expect them as separate arguments.
template <void (ToolManager::*Operation)(const Lumaret::PointerEvent*, bool, bool, bool,
                                         Lumaret::InteractiveHost*)>
void UIProcs::ForwardPointerEvent(Lumaret::InteractiveHost* host, const Lumaret::PointerEvent* event,
                                  void* context) {
    // A position that is not a finite number would defeat the drag change test and reach the
    // document as a coordinate: the event is dropped here.
    if (context == nullptr || event == nullptr || !std::isfinite(event->x) || !std::isfinite(event->y))
        return;
    const bool ctrl = KeyHeld(host, Lumaret::kKeyControl);
    const bool shift = KeyHeld(host, Lumaret::kKeyShift);
    const bool alt = KeyHeld(host, Lumaret::kKeyAlt);
    (static_cast<ToolManager*>(context)->*Operation)(event, ctrl, shift, alt, host);
}

// Ill-formed text is refused whole, before the lock is taken, so no part of it reaches the state.
void UIProcs::OnTypedText(const char16_t* text, int32_t length, void* context) {
    LayoutRecState* const state = StateOf(context);
    if (state == nullptr || text == nullptr || length <= 0 || !WellFormed(text, length)) return;
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(state));
    if (!lock.IsLocked()) return;
    state->InsertText(text, uint32_t(length));
    // Runs after the insertion and under the same lock, so the tool is chosen from the selection
    // as the insertion left it.
    SyncToolWithSelection(state);
}

void UIProcs::OnShortcutKey(Lumaret::InteractiveHost* host, int32_t key, void* context) {
    auto* const shortcut = static_cast<ShortcutContext*>(context);
    if (host == nullptr || shortcut == nullptr || shortcut->table == nullptr || shortcut->index == nullptr ||
        shortcut->lockTarget == nullptr)
        return;
    // The lock is held until the handler returns, so the modifier checks and the action itself run
    // under it.
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(shortcut->lockTarget));
    if (!lock.IsLocked()) return;
    uint32_t flags = 0;
    if (KeyHeld(host, Lumaret::kKeyControl)) flags |= kShortcutCtrl;
    if (KeyHeld(host, Lumaret::kKeyShift)) flags |= kShortcutShift;
    if (KeyHeld(host, Lumaret::kKeyAlt)) flags |= kShortcutAlt;
    Dispatch(*shortcut->table, shortcut->index, key, flags);
}

// Tab without Ctrl is left alone. With Ctrl, the selection moves to the next object of the layer,
// or to the previous one when Shift is held too, but only from a single selected object:
// GetSingleSelectedObject answering 0 ends the call.
void UIProcs::OnCtrlTab(Lumaret::InteractiveHost* host, int32_t, void* context) {
    LayoutRecState* const state = StateOf(context);
    if (state == nullptr || !KeyHeld(host, Lumaret::kKeyControl)) return;
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(state));
    if (!lock.IsLocked()) return;
    const uint16_t only = state->GetSingleSelectedObject();
    if (only == 0) return;
    state->SelectObject(KeyHeld(host, Lumaret::kKeyShift) ? state->GetPreviousObjectInLayer(only)
                                                          : state->GetNextObjectInLayer(only));
}

namespace {

// Runs a text operation of the state under its write lock; nothing when the lock is refused.
template <typename Operation> void WithWrittenState(void* context, Operation operation) {
    LayoutRecState* const state = StateOf(context);
    if (state == nullptr) return;
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(state));
    if (lock.IsLocked()) operation(state);
}

} // namespace

void UIProcs::OnReturnKey(Lumaret::InteractiveHost* host, int32_t, void* context) {
    const bool ctrl = KeyHeld(host, Lumaret::kKeyControl);
    // Ctrl is read before the lock is taken and captured by value, so the line break uses the key
    // as it was on entry.
    WithWrittenState(context, [ctrl](LayoutRecState* state) { state->InsertLineBreak(ctrl); });
}
void UIProcs::OnBackspaceDown(Lumaret::InteractiveHost*, int32_t, void* context) {
    WithWrittenState(context, [](LayoutRecState* state) { state->DeletePreviousCharacter(); });
}
void UIProcs::OnDeleteDown(Lumaret::InteractiveHost*, int32_t, void* context) {
    WithWrittenState(context, [](LayoutRecState* state) { state->DeleteNextCharacter(); });
}
// The release handlers pair with the press handlers: a press deletes one character, and letting go
// resets the flag of the same direction. Both halves take the write lock, so a refused lock on
// release leaves the reset undone.
void UIProcs::OnBackspaceUp(Lumaret::InteractiveHost*, int32_t, void* context) {
    WithWrittenState(context, [](LayoutRecState* state) { state->ResetDeletePreviousFlag(); });
}
void UIProcs::OnDeleteUp(Lumaret::InteractiveHost*, int32_t, void* context) {
    WithWrittenState(context, [](LayoutRecState* state) { state->ResetDeleteNextFlag(); });
}

// No lock is taken here because Cancel takes the state's write lock itself.
void UIProcs::OnEscapeKey(Lumaret::InteractiveHost*, int32_t, void* context) {
    if (context != nullptr) static_cast<ToolManager*>(context)->Cancel();
}

// Answers null, with nothing registered, when any argument is null. Otherwise the caller owns the
// object and gives it back through DestroyUIProcs, not a bare delete.
UIProcs* CreateUIProcs(Lumaret::InteractiveHost* host, LayoutRecState* state,
                       Lumaret::Structure* actionSource) {
    if (host == nullptr || state == nullptr || actionSource == nullptr) return nullptr;
    return new UIProcs(host, state, actionSource);
}

void DestroyUIProcs(UIProcs* procs) {
    if (procs == nullptr) return;
    // Must come before the delete: it withdraws the callbacks whose contexts point into this
    // object.
    procs->Detach();
    delete procs;
}

namespace Lumaret::Implementation {

UIProcs* CreateUIProcsForSurface(Lumaret::RenderTarget* surface, LayoutRecState* state,
                                 Lumaret::Structure* root) {
    // A surface that is null or not an interactive host casts to null, which CreateUIProcs turns
    // into a null result.
    return CreateUIProcs(dynamic_cast<Lumaret::InteractiveHost*>(surface), state, root);
}

} // namespace Lumaret::Implementation
