// The interactive input path of one host view attached to a layout display: pointer handlers into the
// tool manager, the editing keys, the keyboard shortcuts that run the layout's named actions, and
// typed text. The display creates one per attachment and destroys it when the host detaches.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "title/editing/tools/ActionIndex.h"
#include "title/editing/tools/InteractiveHost.h"
#include "title/editing/tools/ToolManager.h"

// The entry is a class of its own, outside the namespaces, as the display knows it.
class UIProcs {
public:
    // Shortcut keys: (virtual key, modifier flags) to action identifiers, equal keys in table order.
    using ShortcutTable = std::multimap<std::pair<int32_t, uint32_t>, Lumaret::Guid>;
    using ActionIndex = Lumaret::Implementation::ActionIndex;
    using LayoutRecState = Lumaret::Implementation::LayoutRecState;
    using ToolManager = Lumaret::Implementation::ToolManager;

    // Registers with the host in this order: typed text; the key filter; key-down 9, 13, 8, 46;
    // key-up 8, 46; key-down 27; pointer events 1, 2, 3, 100, 5, 21. Then indexes the actions. None of
    // the three is referenced: the display holds them while this object lives.
    UIProcs(Lumaret::InteractiveHost* host, LayoutRecState* state, Lumaret::Structure* actionSource);
    UIProcs(const UIProcs&) = delete;
    UIProcs& operator=(const UIProcs&) = delete;

    // Unregisters every token and frees the action index.
    virtual void Detach();
    // Unregisters nothing; the tool manager ends a gesture in progress and gives back its lock.
    virtual ~UIProcs();

    ToolManager& Tools() { return tools_; }
    Lumaret::InteractiveHost* Host() const { return host_; }
    LayoutRecState* State() const { return state_; }
    Lumaret::Structure* ActionSource() const { return actionSource_; }
    const ShortcutTable& Shortcuts() const { return shortcuts_; }
    ActionIndex* Actions() const { return actionIndex_.get(); }

    // Runs the first runnable entry of exactly this key and these flags, dropping Ctrl, else Alt, else
    // Shift until one runs or no flag is left; true when one ran.
    bool DispatchShortcut(int32_t virtualKey, uint32_t flags);

private:
    struct ShortcutContext {
        ShortcutTable* table;
        ActionIndex* index;
        LayoutRecState* lockTarget;
    };

    static bool Dispatch(const ShortcutTable& table, ActionIndex* index, int32_t virtualKey, uint32_t flags);
    static void OnTypedText(const char16_t* text, int32_t length, void* context);
    static void OnShortcutKey(Lumaret::InteractiveHost* host, int32_t key, void* context);
    static void OnCtrlTab(Lumaret::InteractiveHost* host, int32_t key, void* context);
    static void OnReturnKey(Lumaret::InteractiveHost* host, int32_t key, void* context);
    static void OnBackspaceDown(Lumaret::InteractiveHost* host, int32_t key, void* context);
    static void OnDeleteDown(Lumaret::InteractiveHost* host, int32_t key, void* context);
    static void OnBackspaceUp(Lumaret::InteractiveHost* host, int32_t key, void* context);
    static void OnDeleteUp(Lumaret::InteractiveHost* host, int32_t key, void* context);
    static void OnEscapeKey(Lumaret::InteractiveHost* host, int32_t key, void* context);
    template <void (ToolManager::*Operation)(const Lumaret::PointerEvent*, bool, bool, bool,
                                             Lumaret::InteractiveHost*)>
    static void ForwardPointerEvent(Lumaret::InteractiveHost* host, const Lumaret::PointerEvent* event,
                                    void* context);

    ToolManager tools_;
    Lumaret::InteractiveHost* host_;
    LayoutRecState* state_;
    Lumaret::Structure* actionSource_;
    std::vector<Lumaret::HostToken> textTokens_;
    std::vector<Lumaret::HostToken> keyTokens_;
    std::vector<Lumaret::HostToken> pointerTokens_;
    std::vector<Lumaret::HostToken> unusedTokens_[2]; // kept empty
    std::unique_ptr<ActionIndex> actionIndex_;
    ShortcutTable shortcuts_;
    ShortcutContext shortcutContext_;
};

// A new UIProcs, or null when any argument is null.
UIProcs* CreateUIProcs(Lumaret::InteractiveHost* host, Lumaret::Implementation::LayoutRecState* state,
                       Lumaret::Structure* actionSource);
// Detaches and deletes; null is ignored.
void DestroyUIProcs(UIProcs* procs);

namespace Lumaret::Implementation {

// CreateUIProcs for a display's surface: null when the surface is no interactive host.
UIProcs* CreateUIProcsForSurface(Lumaret::RenderTarget* surface, LayoutRecState* state,
                                 Lumaret::Structure* root);

} // namespace Lumaret::Implementation
