// The menu-template slot map of a menu and the slot operations built on it: slot commands, the target
// a slot jumps to, and copying a slot between menus.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/schemas/menu/MenuItemEditor.h"

class EntryPointEditor;
class PGCArray;
class PGCEditor;

namespace MenuCore {
class MenuEditor;
} // namespace MenuCore

// A slot's command list and highlight item; both unbound for a slot that does not exist.
struct MenuSlotRecord {
    CommandArray commands;
    MenuCore::MenuItemEditor highlight;
};

// The slot map of one menu: its items grouped into slots keyed by (category, index), made from the
// items' labels by the menu-template builder, which derives from this class and installs a factory
// (InstallFactory). The primitive operations below are the builder's; on a slot that does not exist
// each is a no-op (reads give empty, false or unbound values). The static operations are built on
// them.
class MenuTemplate {
public:
    using Factory = std::function<std::unique_ptr<MenuTemplate>(MenuCore::MenuEditor& menu)>;

    virtual ~MenuTemplate();

    virtual bool HasSlot(uint32_t category, uint32_t index) = 0;
    virtual MenuSlotRecord GetSlotRecord(uint32_t category, uint32_t index) = 0;
    virtual std::u16string GetSlotText(uint32_t category, uint32_t index) = 0;
    virtual void SetSlotText(uint32_t category, uint32_t index, const std::u16string& text) = 0;
    // The text layer's "UserEdited" of the slot's text item; the setter leaves a locked item alone.
    virtual bool GetSlotTextUserEdited(uint32_t category, uint32_t index) = 0;
    virtual void SetSlotTextUserEdited(uint32_t category, uint32_t index, bool value) = 0;
    // The slot's first button item is not disabled.
    virtual bool IsSlotEnabled(uint32_t category, uint32_t index) = 0;
    virtual void EnableSlot(uint32_t category, uint32_t index) = 0;
    // Clears the slot's text, link and thumbnail, and disables and deselects its button items.
    virtual void DisableSlot(uint32_t category, uint32_t index) = 0;
    // Writes a link without target into the slot's commands.
    virtual void ClearSlotLink(uint32_t category, uint32_t index) = 0;

    // Replaces the installed factory and returns the one installed before (none at first). Installed
    // once at start-up; tests install fakes and put the previous one back.
    static Factory InstallFactory(Factory factory);
    // The slot map of the menu through the installed factory; without one KV_X ('KVer', 1).
    static std::unique_ptr<MenuTemplate> ForMenu(MenuCore::MenuEditor& menu);

    // The slot's highlight item (when bound) gets 1 more "notifyID". When the slot has a command list:
    // a bound, non-empty `commands` is copied over it; otherwise the slot is disabled.
    static void SetSlotCommands(CommandArray& commands, MenuCore::MenuEditor& menu, uint32_t category,
                                uint32_t index);
    // The chain (of `pgcs`) and entry point the slot's first command jumps to when it is a
    // jump-anywhere link; both unbound otherwise (the entry point also for an empty
    // "subDestination"). A link that cannot be followed (an empty chain name, a chain or entry point
    // that no longer exists) is repaired: the slot's link is cleared and the slot disabled, and both
    // outputs are unbound. No error reaches the caller.
    static void GetSlotTarget(PGCEditor& pgc, EntryPointEditor& entryPoint, PGCArray& pgcs,
                              MenuCore::MenuEditor& menu, uint32_t category, uint32_t index);
    static void GetSlotTargetPGC(PGCEditor& pgc, PGCArray& pgcs, MenuCore::MenuEditor& menu,
                                 uint32_t category, uint32_t index);
    // Copies slot (a, b) of `source` to slot (c, d) of `target`: commands with the thumbnail position,
    // text, text "UserEdited" and enabled state. Nothing when the target has no such slot; a source
    // without its slot disables the target slot.
    static void CopySlot(MenuCore::MenuEditor& source, uint32_t a, uint32_t b, MenuCore::MenuEditor& target,
                         uint32_t c, uint32_t d);
};

// The slot operations on the menu of a menu chain (MenuPGC::GetMenu), with the chain array that holds it.
namespace MenuTemplatePGC {

// As MenuTemplate::GetSlotTarget; a slot that jumps to the menu chain itself gives unbound outputs.
void GetSlotTarget(PGCEditor& pgc, EntryPointEditor& entryPoint, PGCEditor& menuPGC, uint32_t category,
                   uint32_t index);
void GetSlotTargetPGC(PGCEditor& pgc, PGCEditor& menuPGC, uint32_t category, uint32_t index);
bool GetSlotTextUserEdited(PGCEditor& menuPGC, uint32_t category, uint32_t index);
void SetSlotTextUserEdited(bool value, PGCEditor& menuPGC, uint32_t category, uint32_t index);

} // namespace MenuTemplatePGC
