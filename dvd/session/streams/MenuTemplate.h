// The menu-template slot map of a menu and the slot operations built on it: slot commands, the target
// a slot jumps to, and copying a slot between menus.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dvd/model/CommandEditor.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/tree/undo/TreeCache.h"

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

    // Button categories of the label keywords (LinkKeywords::kKeywords): 1 "TITLE", 2 "ROOT", 3
    // "GOUP", 4 "NEXT", 5 "PREVIOUS", 6 "CHAPTER", 7 "FOLDER", 8 "INDEX", 9 "INDEXSELF" and the
    // others to 14; 0 no button.
    static constexpr int32_t kTitle = 1;
    static constexpr int32_t kNext = 4;
    static constexpr int32_t kPrevious = 5;
    static constexpr int32_t kChapter = 6;
    // The index that matches every index where an operation says so; index -1 ("X") reads as
    // 4294967295.
    static constexpr uint32_t kAnyIndex = 2147483647;
    // Role letters: 'J' the link item, 'T' the caption item (bit n for letter 'A' + n).
    static constexpr uint32_t kLinkLetter = 1u << ('J' - 'A');
    static constexpr uint32_t kCaptionLetter = 1u << ('T' - 'A');

    // A button: category, then index (compared unsigned).
    struct ButtonKey {
        int32_t category = 0;
        uint32_t index = 0;
        bool operator<(const ButtonKey& other) const {
            return category != other.category ? category < other.category : index < other.index;
        }
        bool operator==(const ButtonKey&) const = default;
    };
    // The items of one button, as views on the menu's items (the map owns no node).
    struct TemplateButton {
        CommandArray commands;                       // the link item's highlight "Commands"
        MenuCore::MenuItemEditor linkItem;           // the last item with 'J', in menu order
        MenuCore::MenuItemEditor textItem;           // the last item with 'T'
        std::vector<MenuCore::MenuItemEditor> items; // every item of the key, in menu order
        void AddItem(const MenuCore::MenuItemEditor& item, uint32_t letters);
    };
    class TemplateMap;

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

    // ---- Labels (LinkKeywords::ReadLink and WriteLink): "CHAPTER 3 JT" is category 6, index 3, the
    // letters J and T. `letters` may be null.
    static void ParseLabel(const std::string& label, int32_t& category, uint32_t& index, uint32_t* letters);
    static std::string FormatLabel(int32_t category, uint32_t index, uint32_t letters);

    // The map attached to the menu node as its client cache, built and attached when the node has
    // none; std::runtime_error "Could not set MenuEditor cache." when it holds a cache of another
    // class. The map is not updated when items change (TemplateMap::Rebuild,
    // MenuPGC::InvalidateTemplateMap).
    static TemplateMap& GetTemplateMap(MenuCore::MenuEditor& menu);

    // ---- Button operations on a menu (through GetTemplateMap). On an absent button each does
    // nothing or answers its default (false, 0, empty, unbound).
    static bool HasButton(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);
    // The first item of the button is not disabled.
    static bool IsButtonEnabled(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);
    // Every item of the button gets Disabled false; for categories 3, 4 and 5 the link item's
    // "notifyID" also rises by 1.
    static void EnableButton(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);
    // The indexes 1, 2, ... present without a gap, at most 20; of those, how many are enabled.
    static uint32_t CountButtons(MenuCore::MenuEditor& menu, int32_t category);
    static uint32_t CountEnabledButtons(MenuCore::MenuEditor& menu, int32_t category);
    // The caption item's text (empty when its text layer is off or there is none); SetItemText.
    static std::u16string GetButtonText(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);
    static void SetButtonText(const std::u16string& text, MenuCore::MenuEditor& menu, int32_t category,
                              uint32_t index);
    // The caption item's text-layer "UserEdited"; the setter leaves a locked item alone.
    static bool IsButtonTextUserEdited(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);
    static void SetButtonTextUserEdited(bool value, MenuCore::MenuEditor& menu, int32_t category,
                                        uint32_t index);
    // The centre of the first item of the button that carries 'J'; (0, 0) when none.
    static DoublePoint GetButtonAnchor(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);
    // Moves every item of the button by (point - anchor), writing "Bounds" whatever the items' lock.
    static void MoveButton(const DoublePoint& point, MenuCore::MenuEditor& menu, int32_t category,
                           uint32_t index);
    // The union of GetItemLayoutRect of the button's items (all zero when absent); the same with its
    // origin relative to the anchor.
    static DoubleRect GetButtonExtent(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);
    static DoubleRect GetButtonExtentFromAnchor(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);
    static CommandArray GetButtonCommands(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);
    static void GetButtonLink(MenuCore::MenuEditor& menu, int32_t category, uint32_t index,
                              CommandArray& commands, MenuCore::MenuItemEditor& linkItem);
    // The button's first command (appended to an empty list) becomes, for a bound target, the
    // jump-anywhere link to it (and the entry point, when bound) with "SetSysHL_BTNN" the highlight
    // button; for an unbound target the default link (type 2, command 1, "linkSIns" 5).
    static void SetButtonLink(PGCEditor& target, EntryPointEditor& entryPoint, uint32_t highlightButton,
                              MenuCore::MenuEditor& menu, int32_t category, uint32_t index);
    static void ClearButtonLink(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);
    // Both (4, 0) and (5, 0) are present.
    static bool HasPageButtons(MenuCore::MenuEditor& menu);
    // Every item of the menu whose label category is `category` gets Disabled true.
    static void DisableCategory(MenuCore::MenuEditor& menu, int32_t category);

    // Lays the subpicture stream (session-file entry name, stream id) over the menu's first item (the
    // background) under one undo action: the item then covers the whole frame (unless locked), its
    // subpicture layer shows the stream (Source 4, On), and the layer's SubRect is the stream's frame
    // placed within, and clipped to, the frame of the item's background stream as fractions of it
    // (the whole item when the image layer names no stream). A locked menu is left alone unless
    // `force`; the answer is whether the overlay was laid. A menu without items raises the editors'
    // BadEditorExcept; a stream that cannot be opened, the session layer's error (nothing is kept).
    static bool SetSubpictureOverlay(MenuCore::MenuEditor& menu, const std::string& sessionFile,
                                     uint32_t streamId, bool force);

    // ---- Items
    // Raises the item's "notifyID" by 1, measures the text in the item's font in a box of the
    // item's width x 720 by 540 pixels, makes the item's height that height / 540 (kept when the
    // text cannot be measured), then writes text and rectangle (both skipped for a locked item).
    // Nothing for an unbound item.
    static void SetItemText(const std::u16string& text, MenuCore::MenuItemEditor& item);
    // The category of the item's label, with its index and whether it carries 'T' and 'J'.
    static int32_t GetItemRoles(const MenuCore::MenuItemEditor& item, uint32_t& index, bool& isCaption,
                                bool& isLink);
    // The item's "Bounds"; a caption item's keeps x and y with 0.8 of its width and a height of 0.14
    // in category 1, else 0.08.
    static DoubleRect GetItemLayoutRect(const MenuCore::MenuItemEditor& item, int32_t category);
    // The menu's items, in menu order, of the label category; of the key (the index kAnyIndex
    // matching any); of the key with 'T'.
    static std::vector<MenuCore::MenuItemEditor> ItemsOfCategory(MenuCore::MenuEditor& menu,
                                                                 int32_t category);
    static std::vector<MenuCore::MenuItemEditor> ItemsOfButton(MenuCore::MenuEditor& menu,
                                                               const ButtonKey& key);
    static std::vector<MenuCore::MenuItemEditor> TextItemsOfButton(MenuCore::MenuEditor& menu,
                                                                   const ButtonKey& key);
    // The first of the items with 'T' ('J') that matches the key as above; unbound when none.
    static MenuCore::MenuItemEditor FindTextItem(const std::vector<MenuCore::MenuItemEditor>& items,
                                                 const ButtonKey& key);
    static MenuCore::MenuItemEditor FindLinkItem(const std::vector<MenuCore::MenuItemEditor>& items,
                                                 const ButtonKey& key);
};

// The buttons of one menu by key, built from the items' labels: items without a button are kept
// under (0, 0). Attached to the menu node as its client cache (MenuTemplate::GetTemplateMap), or
// made on its own by the installed slot-map factory (InstallTemplateMapFactory).
class MenuTemplate::TemplateMap : public MenuTemplate, public AVUndo::ClientCache {
public:
    explicit TemplateMap(MenuCore::MenuEditor& menu);
    ~TemplateMap() override;

    // Empties the map and adds every item of the menu's "MenuItems", in order.
    void Rebuild(MenuCore::MenuEditor& menu);
    // std::range_error "Button category not available." for an absent key.
    TemplateButton& GetButton(const ButtonKey& key);
    // Null for an absent key.
    TemplateButton* FindButton(const ButtonKey& key);

    bool HasSlot(uint32_t category, uint32_t index) override;
    MenuSlotRecord GetSlotRecord(uint32_t category, uint32_t index) override;
    std::u16string GetSlotText(uint32_t category, uint32_t index) override;
    void SetSlotText(uint32_t category, uint32_t index, const std::u16string& text) override;
    bool GetSlotTextUserEdited(uint32_t category, uint32_t index) override;
    void SetSlotTextUserEdited(uint32_t category, uint32_t index, bool value) override;
    bool IsSlotEnabled(uint32_t category, uint32_t index) override;
    void EnableSlot(uint32_t category, uint32_t index) override;
    // Clears the text, the link and the link item's thumbnail position; every item of the button
    // gets Disabled true and selected false.
    void DisableSlot(uint32_t category, uint32_t index) override;
    void ClearSlotLink(uint32_t category, uint32_t index) override;

private:
    std::map<ButtonKey, TemplateButton> buttons_;
};

// Makes MenuTemplate::ForMenu build a TemplateMap over the menu (start-up).
void InstallTemplateMapFactory();

// The button operations on the menu of a menu chain (MenuPGC::GetMenu): the same as MenuTemplate's.
namespace MenuPGC {
// Detaches the template map of the chain's menu, so that the next use builds it again.
void InvalidateTemplateMap(PGCEditor& pgc);
bool HasButton(PGCEditor& pgc, int32_t category, uint32_t index);
bool IsButtonEnabled(PGCEditor& pgc, int32_t category, uint32_t index);
void EnableButton(PGCEditor& pgc, int32_t category, uint32_t index);
uint32_t CountButtons(PGCEditor& pgc, int32_t category);
uint32_t CountEnabledButtons(PGCEditor& pgc, int32_t category);
std::u16string GetButtonText(PGCEditor& pgc, int32_t category, uint32_t index);
void SetButtonText(const std::u16string& text, PGCEditor& pgc, int32_t category, uint32_t index);
// False unless the chain is bound and a menu.
bool HasPageButtons(PGCEditor& pgc);
void DisableCategory(PGCEditor& pgc, int32_t category);
// From the button's first command when it is a jump-anywhere link: "mainDestination", and
// "subDestination" when not empty; both empty otherwise.
void GetButtonDestination(std::string& mainDestination, std::string& subDestination, PGCEditor& pgc,
                          int32_t category, uint32_t index);
void SetButtonLinkToEntryPoint(PGCEditor& target, EntryPointEditor& entryPoint, PGCEditor& pgc,
                               int32_t category, uint32_t index);
void SetButtonLinkToPGC(PGCEditor& target, PGCEditor& pgc, int32_t category, uint32_t index);
void SetButtonLinkWithHighlight(PGCEditor& target, uint32_t highlightButton, PGCEditor& pgc, int32_t category,
                                uint32_t index);
// The font fields and the text alignment of the first item of the key with 'T'; the outputs are left
// as they were when there is none.
void GetButtonFont(PGCEditor& pgc, int32_t category, uint32_t index, uint32_t& script, uint32_t& charSet,
                   std::string& face, uint32_t& size, uint32_t& style, MenuCore::HSLEditor& colour,
                   uint32_t& alignment);
// For every item of the key with 'T' (the index kAnyIndex: of every index), in menu order: the font
// fields of the mask (bit 0 script, 1 face, 2 size, 3 style, 4 colour, 5 character set; not on a
// locked item), the text alignment (also on a locked item), then SetItemText with its own text so
// that its height is measured again.
void SetButtonFont(uint32_t script, uint32_t charSet, const std::string& face, uint32_t size, uint32_t style,
                   const MenuCore::HSLEditor& colour, uint8_t mask, uint32_t alignment, PGCEditor& pgc,
                   int32_t category, uint32_t index);
// The thumbnail "StreamPos" of the first item with 'J' of chapter button n, with its
// "UserEditedSreamPos"; 0.0 and false when the menu or the item is missing.
double GetChapterThumbPosition(PGCEditor& pgc, uint32_t n, bool& userEdited);
void GetChapterLinkItem(PGCEditor& pgc, uint32_t n, MenuCore::MenuItemEditor& item);
// When that item exists: both thumbnail fields, and its "notifyID" rises by 1.
void SetChapterThumbPosition(double position, bool userEdited, PGCEditor& pgc, uint32_t n);
// The first item with 'T' of (1, 0); true when found.
bool GetTitleTextItem(PGCEditor& pgc, MenuCore::MenuItemEditor& item);
} // namespace MenuPGC

// The slot operations on the menu of a menu chain (MenuPGC::GetMenu), with the chain array that holds it.
namespace MenuTemplatePGC {

// As MenuTemplate::GetSlotTarget; a slot that jumps to the menu chain itself gives unbound outputs.
void GetSlotTarget(PGCEditor& pgc, EntryPointEditor& entryPoint, PGCEditor& menuPGC, uint32_t category,
                   uint32_t index);
void GetSlotTargetPGC(PGCEditor& pgc, PGCEditor& menuPGC, uint32_t category, uint32_t index);
bool GetSlotTextUserEdited(PGCEditor& menuPGC, uint32_t category, uint32_t index);
void SetSlotTextUserEdited(bool value, PGCEditor& menuPGC, uint32_t category, uint32_t index);

} // namespace MenuTemplatePGC
