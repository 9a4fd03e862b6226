// The menu editor with its operations, the colour and style editors, and their registration.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

namespace MenuCore {

// The editor of a menu node (an "sf" entry's `menu` child). Item 0 of "MenuItems" is the background
// item. Reading operations create nothing; the operations that make several changes run under one
// undo action with their code (kUndo*), kept as one step or, when an exception leaves them, rolled
// back before the exception goes on.
class MenuEditor : public MenuEditorBase {
public:
    using MenuEditorBase::MenuEditorBase;
    EditorBase* Clone() const override { return new MenuEditor(*this); }

    // ---- Items (GetMenuItems and GetMenuItem are generated: "MenuItems" is created when missing,
    // an index past the end raises BadEditorExcept "Not multi-node in container.")
    // The item of that node name; unbound when none; an empty name raises "Node name is empty".
    MenuItemEditor GetMenuItemByName(std::string_view name) { return GetMenuItems().FindByName(name); }
    uint32_t GetMenuItemCount() const;
    // A top-level item whose "Label" equals the label, ignoring case.
    bool HasItemWithLabel(const std::string& label) const;
    // The first such item; none raises KV_X 'DVer' -19024 "Internal Software Error".
    MenuItemEditor GetItemByLabel(const std::string& label);

    // ---- Creation
    // Appends an item selected alone, with `rect` in the current menu frame ((0, 0, 0, 0): a 32 by
    // 32 item at the corner), limited to the frame and moved inside it; with the menu defaults'
    // shadow, switched on, when asked. Undo code kUndoAddMenuItem.
    MenuItemEditor AddMenuItem(const PixelRect& rect, bool withShadow);
    // As AddMenuItem, with the left and top of `position` in the current menu frame and `size` in
    // the project's picture frame (720 by 480, or 576 when the project overview's "isNTSC" is false).
    MenuItemEditor AddMenuItemScaled(const PixelRect& position, const PixelSize& size, bool withShadow);
    // Appends an item covering the current frame, unselected and locked; true.
    bool AddBackgroundItem();

    // ---- Background and motion
    // False, changing nothing, when the menu is locked and not forced. Otherwise the background
    // item covers the frame and shows the stream from its start position; its "notifyID" goes up
    // by 1. Undo code kUndoSetBackground. A menu without items raises BadEditorExcept
    // "Not multi-node in container." and changes nothing.
    bool SetBackground(const std::string& sessionFileRef, uint32_t streamId, double streamPos, bool force);
    bool IsBackgroundMotion() const;
    void SetBackgroundMotion(bool value);
    bool HasMotionThumbs() const;
    void SetMotionThumbs(bool value);
    bool IsMotionMenu() const;

    // ---- Selection and buttons
    // Selects or deselects every shown item but the background item.
    void SetAllSelected(bool value);
    // Copies every item the predicate accepts (enabled top-level items; group items give their
    // grouped items) to the end of `scratch`, under the item's own name.
    void CollectButtons(MenuItemArray& scratch, const HasSomething& predicate);
    // Whether the numbered buttons (collected into `scratch`, an empty list outside the menu)
    // form one run from `first` to `last`.
    void GetButtonNumberRange(MenuItemArray& scratch, bool& consecutive, uint32_t& first, uint32_t& last);
    uint32_t GetHighestButtonNumber() const;
    MenuItemEditor FindButton(uint32_t number) const;
    // The numbered buttons keep the lowest number and follow it one by one, in number order.
    void RenumberButtons();

    // ---- Stream references of the top-level items (MenuItemEditor::CollectStreamRefs).
    void CollectStreamRefs(std::set<std::string>* refs) const;
    void RemapStreamRefs(const std::map<std::string, std::string>& map);

    // ---- Hit testing: the topmost shown item (not the background) whose extent holds the point;
    // with a mask, among those the one with the most of the masked features (the latest on a tie).
    // `handle` gets the id of the item's handle under the point, 0 when none.
    bool HitTest(const PixelPoint& point, MenuItemEditor& item, int32_t& handle, uint32_t mask);
};

} // namespace MenuCore

// Registers the prototypes of the menu classes: the style records (RegisterStyleRecordPrototypes),
// the item and layer editors, the "MenuItem" list prototype of a menu's items and the menu editor.
// None is registered for the colour information, the alpha mask, "GroupedItems" or "Commands".
// Called at engine start-up; a second run replaces each prototype by an equal one.
void RegisterMenuEditorPrototypes();
