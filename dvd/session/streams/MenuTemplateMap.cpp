// The template map of a menu: its items by button (category, index) from their labels, the button
// operations on a menu and on a menu chain, and the item helpers they use.
#include "dvd/session/streams/MenuTemplate.h"

#include <algorithm>
#include <stdexcept>

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/streams/pixmaps/Drawing.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/LinkKeywords.h"
#include "dvd/vocabulary/MenuItemKeys.h"

namespace {

// The frame in which captions are measured: 720 x 540 pixels.
constexpr double kMeasureWidth = 720.0;
constexpr double kMeasureHeight = 540.0;
constexpr uint32_t kMaxCountedButtons = 20;

using Items = std::vector<MenuCore::MenuItemEditor>;
using Key = MenuTemplate::ButtonKey;

struct ItemLabel {
    Key key;
    uint32_t letters = 0;
};

ItemLabel LabelOf(const MenuCore::MenuItemEditor& item) {
    ItemLabel label;
    MenuTemplate::ParseLabel(item.GetLabel(), label.key.category, label.key.index, &label.letters);
    return label;
}

bool Matches(const Key& key, const Key& of) {
    return of.category == key.category && (key.index == MenuTemplate::kAnyIndex || of.index == key.index);
}

Items AllItems(MenuCore::MenuEditor& menu) {
    Items items;
    const uint32_t count = menu.GetMenuItemCount();
    for (uint32_t i = 0; i < count; ++i) items.push_back(menu.GetMenuItem(i));
    return items;
}

template <class Test> Items ItemsWhere(MenuCore::MenuEditor& menu, Test test) {
    Items items;
    for (MenuCore::MenuItemEditor& item : AllItems(menu))
        if (test(LabelOf(item))) items.push_back(item);
    return items;
}

MenuCore::MenuItemEditor FirstWithLetter(const Items& items, const Key& key, uint32_t letter) {
    for (const MenuCore::MenuItemEditor& item : items) {
        const ItemLabel label = LabelOf(item);
        if ((label.letters & letter) != 0 && Matches(key, label.key)) return item;
    }
    return MenuCore::MenuItemEditor();
}

MenuTemplate::TemplateButton* Button(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    return MenuTemplate::GetTemplateMap(menu).FindButton(Key{category, index});
}

} // namespace

// ---- Labels and the map ------------------------------------------------------------------------

void MenuTemplate::ParseLabel(const std::string& label, int32_t& category, uint32_t& index,
                              uint32_t* letters) {
    const LinkKeywords::Link link = LinkKeywords::ReadLink(label);
    category = link.kind;
    index = static_cast<uint32_t>(link.number);
    if (letters != nullptr) *letters = link.flags;
}

std::string MenuTemplate::FormatLabel(int32_t category, uint32_t index, uint32_t letters) {
    return LinkKeywords::WriteLink({category, static_cast<int32_t>(index), letters});
}

void MenuTemplate::TemplateButton::AddItem(const MenuCore::MenuItemEditor& item, uint32_t letters) {
    items.push_back(item);
    if ((letters & kCaptionLetter) != 0) textItem = item;
    if ((letters & kLinkLetter) != 0) {
        linkItem = item;
        MenuCore::HLILayerEditor layer;
        linkItem.GetHLILayer(layer);
        commands = layer.GetCommands();
    }
}

MenuTemplate::TemplateMap::TemplateMap(MenuCore::MenuEditor& menu) {
    Rebuild(menu);
}

MenuTemplate::TemplateMap::~TemplateMap() = default;

void MenuTemplate::TemplateMap::Rebuild(MenuCore::MenuEditor& menu) {
    buttons_.clear();
    for (MenuCore::MenuItemEditor& item : AllItems(menu)) {
        const ItemLabel label = LabelOf(item);
        buttons_[label.key].AddItem(item, label.letters);
    }
}

MenuTemplate::TemplateButton& MenuTemplate::TemplateMap::GetButton(const ButtonKey& key) {
    TemplateButton* button = FindButton(key);
    if (button == nullptr) throw std::range_error("Button category not available.");
    return *button;
}

MenuTemplate::TemplateButton* MenuTemplate::TemplateMap::FindButton(const ButtonKey& key) {
    const auto found = buttons_.find(key);
    return found == buttons_.end() ? nullptr : &found->second;
}

MenuTemplate::TemplateMap& MenuTemplate::GetTemplateMap(MenuCore::MenuEditor& menu) {
    AVUndo::ClientCache* cache = menu.GetCache();
    if (cache == nullptr) {
        auto* made = new TemplateMap(menu);
        menu.SetCache(made);
        return *made;
    }
    auto* map = dynamic_cast<TemplateMap*>(cache);
    if (map == nullptr) throw std::runtime_error("Could not set MenuEditor cache.");
    return *map;
}

void InstallTemplateMapFactory() {
    (void)MenuTemplate::InstallFactory([](MenuCore::MenuEditor& menu) -> std::unique_ptr<MenuTemplate> {
        return std::make_unique<MenuTemplate::TemplateMap>(menu);
    });
}

// ---- The slot interface over the map -----------------------------------------------------------

bool MenuTemplate::TemplateMap::HasSlot(uint32_t category, uint32_t index) {
    return FindButton(Key{static_cast<int32_t>(category), index}) != nullptr;
}

MenuSlotRecord MenuTemplate::TemplateMap::GetSlotRecord(uint32_t category, uint32_t index) {
    const TemplateButton* button = FindButton(Key{static_cast<int32_t>(category), index});
    if (button == nullptr) return MenuSlotRecord();
    return MenuSlotRecord{button->commands, button->linkItem};
}

std::u16string MenuTemplate::TemplateMap::GetSlotText(uint32_t category, uint32_t index) {
    const TemplateButton* button = FindButton(Key{static_cast<int32_t>(category), index});
    return button == nullptr || !button->textItem.IsValid() ? std::u16string() : button->textItem.GetText();
}

void MenuTemplate::TemplateMap::SetSlotText(uint32_t category, uint32_t index, const std::u16string& text) {
    TemplateButton* button = FindButton(Key{static_cast<int32_t>(category), index});
    if (button != nullptr) SetItemText(text, button->textItem);
}

bool MenuTemplate::TemplateMap::GetSlotTextUserEdited(uint32_t category, uint32_t index) {
    const TemplateButton* button = FindButton(Key{static_cast<int32_t>(category), index});
    return button != nullptr && button->textItem.IsValid() && button->textItem.IsTextUserEdited();
}

void MenuTemplate::TemplateMap::SetSlotTextUserEdited(uint32_t category, uint32_t index, bool value) {
    TemplateButton* button = FindButton(Key{static_cast<int32_t>(category), index});
    if (button == nullptr || !button->textItem.IsValid() || button->textItem.GetLocked()) return;
    button->textItem.SetTextUserEdited(value);
}

bool MenuTemplate::TemplateMap::IsSlotEnabled(uint32_t category, uint32_t index) {
    const TemplateButton* button = FindButton(Key{static_cast<int32_t>(category), index});
    return button != nullptr && !button->items.empty() && !button->items.front().GetDisabled();
}

void MenuTemplate::TemplateMap::EnableSlot(uint32_t category, uint32_t index) {
    TemplateButton* button = FindButton(Key{static_cast<int32_t>(category), index});
    if (button == nullptr) return;
    for (MenuCore::MenuItemEditor& item : button->items) item.SetDisabled(false);
    if (category >= 3 && category <= 5 && button->linkItem.IsValid())
        button->linkItem.SetNotifyID(button->linkItem.GetNotifyID() + 1);
}

void MenuTemplate::TemplateMap::DisableSlot(uint32_t category, uint32_t index) {
    TemplateButton* button = FindButton(Key{static_cast<int32_t>(category), index});
    if (button == nullptr) return;
    SetItemText(std::u16string(), button->textItem);
    ClearSlotLink(category, index);
    if (button->linkItem.IsValid()) {
        MenuCore::ThumbLayerEditor thumb;
        button->linkItem.GetThumbLayer(thumb);
        thumb.SetStreamPos(0.0);
    }
    for (MenuCore::MenuItemEditor& item : button->items) {
        item.SetDisabled(true);
        item.SetSelected(false);
    }
}

void MenuTemplate::TemplateMap::ClearSlotLink(uint32_t category, uint32_t index) {
    TemplateButton* button = FindButton(Key{static_cast<int32_t>(category), index});
    if (button == nullptr || !button->commands.IsValid()) return;
    if (button->commands.GetChildCount() == 0) button->commands.Append();
    CommandEditor first = button->commands.GetAt(0);
    CommandLinks::MakeDefaultLink(first);
}

// ---- Button operations on a menu ---------------------------------------------------------------

bool MenuTemplate::HasButton(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    return Button(menu, category, index) != nullptr;
}

bool MenuTemplate::IsButtonEnabled(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    return GetTemplateMap(menu).IsSlotEnabled(static_cast<uint32_t>(category), index);
}

void MenuTemplate::EnableButton(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    GetTemplateMap(menu).EnableSlot(static_cast<uint32_t>(category), index);
}

uint32_t MenuTemplate::CountButtons(MenuCore::MenuEditor& menu, int32_t category) {
    uint32_t count = 0;
    while (count < kMaxCountedButtons && HasButton(menu, category, count + 1)) ++count;
    return count;
}

uint32_t MenuTemplate::CountEnabledButtons(MenuCore::MenuEditor& menu, int32_t category) {
    const uint32_t present = CountButtons(menu, category);
    uint32_t enabled = 0;
    for (uint32_t index = 1; index <= present; ++index)
        if (IsButtonEnabled(menu, category, index)) ++enabled;
    return enabled;
}

std::u16string MenuTemplate::GetButtonText(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    return GetTemplateMap(menu).GetSlotText(static_cast<uint32_t>(category), index);
}

void MenuTemplate::SetButtonText(const std::u16string& text, MenuCore::MenuEditor& menu, int32_t category,
                                 uint32_t index) {
    GetTemplateMap(menu).SetSlotText(static_cast<uint32_t>(category), index, text);
}

bool MenuTemplate::IsButtonTextUserEdited(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    return GetTemplateMap(menu).GetSlotTextUserEdited(static_cast<uint32_t>(category), index);
}

void MenuTemplate::SetButtonTextUserEdited(bool value, MenuCore::MenuEditor& menu, int32_t category,
                                           uint32_t index) {
    GetTemplateMap(menu).SetSlotTextUserEdited(static_cast<uint32_t>(category), index, value);
}

DoublePoint MenuTemplate::GetButtonAnchor(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    const TemplateButton* button = Button(menu, category, index);
    if (button == nullptr) return DoublePoint{};
    const MenuCore::MenuItemEditor link = FirstWithLetter(button->items, Key{category, index}, kLinkLetter);
    return link.IsValid() ? link.GetBounds().GetCentre() : DoublePoint{};
}

void MenuTemplate::MoveButton(const DoublePoint& point, MenuCore::MenuEditor& menu, int32_t category,
                              uint32_t index) {
    TemplateButton* button = Button(menu, category, index);
    if (button == nullptr) return;
    const DoublePoint anchor = GetButtonAnchor(menu, category, index);
    const double dx = point.x - anchor.x;
    const double dy = point.y - anchor.y;
    for (MenuCore::MenuItemEditor& item : button->items) {
        DoubleRect bounds = item.GetBounds();
        bounds.x += dx;
        bounds.y += dy;
        item.StoreBounds(bounds);
    }
}

DoubleRect MenuTemplate::GetButtonExtent(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    const TemplateButton* button = Button(menu, category, index);
    DoubleRect extent;
    if (button == nullptr) return extent;
    for (const MenuCore::MenuItemEditor& item : button->items)
        extent.Union(GetItemLayoutRect(item, category));
    return extent;
}

DoubleRect MenuTemplate::GetButtonExtentFromAnchor(MenuCore::MenuEditor& menu, int32_t category,
                                                   uint32_t index) {
    DoubleRect extent = GetButtonExtent(menu, category, index);
    const DoublePoint anchor = GetButtonAnchor(menu, category, index);
    extent.x -= anchor.x;
    extent.y -= anchor.y;
    return extent;
}

CommandArray MenuTemplate::GetButtonCommands(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    const TemplateButton* button = Button(menu, category, index);
    return button == nullptr ? CommandArray() : button->commands;
}

void MenuTemplate::GetButtonLink(MenuCore::MenuEditor& menu, int32_t category, uint32_t index,
                                 CommandArray& commands, MenuCore::MenuItemEditor& linkItem) {
    const TemplateButton* button = Button(menu, category, index);
    commands = button == nullptr ? CommandArray() : button->commands;
    linkItem = button == nullptr ? MenuCore::MenuItemEditor() : button->linkItem;
}

void MenuTemplate::SetButtonLink(PGCEditor& target, EntryPointEditor& entryPoint, uint32_t highlightButton,
                                 MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    TemplateButton* button = Button(menu, category, index);
    if (button == nullptr || !button->commands.IsValid()) return;
    if (!target.IsValid()) {
        GetTemplateMap(menu).ClearSlotLink(static_cast<uint32_t>(category), index);
        return;
    }
    if (button->commands.GetChildCount() == 0) button->commands.Append();
    CommandEditor first = button->commands.GetAt(0);
    CommandLinks::SetJumpAnywhere(first, target.GetName(), entryPoint.IsValid() ? entryPoint.GetName() : "");
    first.GetComponents().SetSetSysHL_BTNN(highlightButton);
}

void MenuTemplate::ClearButtonLink(MenuCore::MenuEditor& menu, int32_t category, uint32_t index) {
    PGCEditor none;
    EntryPointEditor noEntry;
    SetButtonLink(none, noEntry, 0, menu, category, index);
}

bool MenuTemplate::HasPageButtons(MenuCore::MenuEditor& menu) {
    return HasButton(menu, kNext, 0) && HasButton(menu, kPrevious, 0);
}

void MenuTemplate::DisableCategory(MenuCore::MenuEditor& menu, int32_t category) {
    for (MenuCore::MenuItemEditor& item : ItemsOfCategory(menu, category)) item.SetDisabled(true);
}

// ---- The subpicture overlay ---------------------------------------------------------------------

namespace {

// The frame rectangle of a stream of the project.
DoubleRect StreamFrame(DREditor& root, const std::string& sessionFile, uint32_t streamId) {
    BasicSessionFileMgr mgr(root, sessionFile, streamId);
    Stream::StreamInfoEditor info = mgr.GetStream().GetStreamInfo();
    RectEditor frame;
    info.GetFrameRect(frame);
    return DoubleRect::FromEdges(frame.GetLeft(), frame.GetTop(), frame.GetRight(), frame.GetBottom());
}

double Fraction(double value, double origin, double extent) {
    return std::clamp((value - origin) / extent, 0.0, 1.0);
}

} // namespace

bool MenuTemplate::SetSubpictureOverlay(MenuCore::MenuEditor& menu, const std::string& sessionFile,
                                        uint32_t streamId, bool force) {
    if (menu.GetLocked() && !force) return false;
    AVUndo::Action action(menu, MenuCore::kUndoSetBackground);
    MenuCore::MenuItemEditor background = menu.GetMenuItem(0);
    const PixelRect frame{0, 0, 720, 480};
    if (!background.GetLocked()) background.SetPixelBounds(frame, frame);
    MenuCore::SubpictureLayerEditor layer;
    background.GetSubpictureLayer(layer);
    StreamRefEditor stream;
    layer.GetStream(stream);
    stream.SetSFRef(sessionFile);
    stream.SetStreamID(streamId);
    layer.SetSource(4);
    DoubleRect sub{0.0, 0.0, 1.0, 1.0};
    // Looked up, not made: an item without an image layer keeps none.
    MenuCore::ImageLayerEditor image;
    StreamRefEditor imageStream;
    if (background.HasChild(MenuCore::MenuItemKeys::ImageLayer.GetName().Text())) {
        background.GetImageLayer(image);
        image.GetStream(imageStream);
    }
    if (imageStream.IsValid() && !imageStream.GetSFRef().empty()) {
        DREditor root = GetDREditor(menu);
        const DoubleRect outer = StreamFrame(root, imageStream.GetSFRef(), imageStream.GetStreamID());
        const DoubleRect inner = StreamFrame(root, sessionFile, streamId);
        if (outer.width > 0 && outer.height > 0) {
            const double left = Fraction(inner.x, outer.x, outer.width);
            const double top = Fraction(inner.y, outer.y, outer.height);
            sub = DoubleRect{left, top, Fraction(inner.x + inner.width, outer.x, outer.width) - left,
                             Fraction(inner.y + inner.height, outer.y, outer.height) - top};
        }
    }
    MenuCore::SubRectEditor rect;
    layer.GetSubRect(rect);
    rect.SetRect(sub.x, sub.y, sub.width, sub.height);
    layer.SetOn(true);
    action.Commit();
    return true;
}

// ---- Items -------------------------------------------------------------------------------------

void MenuTemplate::SetItemText(const std::u16string& text, MenuCore::MenuItemEditor& item) {
    if (!item.IsValid()) return;
    item.SetNotifyID(item.GetNotifyID() + 1);
    DoubleRect bounds = item.GetBounds();
    uint32_t script = 0;
    uint32_t charSet = 0;
    std::string face;
    uint32_t size = 0;
    uint32_t style = 0;
    MenuCore::HSLEditor colour;
    item.GetTextFont(script, charSet, face, size, style, colour);
    const int32_t height = MeasureTextHeight(bounds.width * kMeasureWidth, kMeasureHeight, WideToNarrow(text),
                                             face, static_cast<uint8_t>(style), static_cast<double>(size));
    if (height != 0) {
        bounds.height = std::max(0.0, height / kMeasureHeight);
        bounds.width = std::max(0.0, bounds.width);
    }
    if (item.GetLocked()) return;
    item.SetText(text);
    item.SetBounds(bounds);
}

int32_t MenuTemplate::GetItemRoles(const MenuCore::MenuItemEditor& item, uint32_t& index, bool& isCaption,
                                   bool& isLink) {
    const ItemLabel label = LabelOf(item);
    index = label.key.index;
    isCaption = (label.letters & kCaptionLetter) != 0;
    isLink = (label.letters & kLinkLetter) != 0;
    return label.key.category;
}

DoubleRect MenuTemplate::GetItemLayoutRect(const MenuCore::MenuItemEditor& item, int32_t category) {
    DoubleRect rect = item.GetBounds();
    if ((LabelOf(item).letters & kCaptionLetter) != 0) {
        rect.width = std::max(0.0, rect.width * 0.8);
        rect.height = category == kTitle ? 0.14 : 0.08;
    }
    return rect;
}

std::vector<MenuCore::MenuItemEditor> MenuTemplate::ItemsOfCategory(MenuCore::MenuEditor& menu,
                                                                    int32_t category) {
    return ItemsWhere(menu, [&](const ItemLabel& label) { return label.key.category == category; });
}

std::vector<MenuCore::MenuItemEditor> MenuTemplate::ItemsOfButton(MenuCore::MenuEditor& menu,
                                                                  const ButtonKey& key) {
    return ItemsWhere(menu, [&](const ItemLabel& label) { return Matches(key, label.key); });
}

std::vector<MenuCore::MenuItemEditor> MenuTemplate::TextItemsOfButton(MenuCore::MenuEditor& menu,
                                                                      const ButtonKey& key) {
    return ItemsWhere(menu, [&](const ItemLabel& label) {
        return Matches(key, label.key) && (label.letters & kCaptionLetter) != 0;
    });
}

MenuCore::MenuItemEditor MenuTemplate::FindTextItem(const std::vector<MenuCore::MenuItemEditor>& items,
                                                    const ButtonKey& key) {
    return FirstWithLetter(items, key, kCaptionLetter);
}

MenuCore::MenuItemEditor MenuTemplate::FindLinkItem(const std::vector<MenuCore::MenuItemEditor>& items,
                                                    const ButtonKey& key) {
    return FirstWithLetter(items, key, kLinkLetter);
}

// ---- The twins on a menu chain -----------------------------------------------------------------

namespace {

MenuCore::MenuEditor MenuOfChain(PGCEditor& pgc) {
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(pgc, menu);
    return menu;
}

} // namespace

void MenuPGC::InvalidateTemplateMap(PGCEditor& pgc) {
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    if (menu.IsValid() && dynamic_cast<MenuTemplate::TemplateMap*>(menu.GetCache()) != nullptr)
        menu.SetCache(nullptr);
}

bool MenuPGC::HasButton(PGCEditor& pgc, int32_t category, uint32_t index) {
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    return MenuTemplate::HasButton(menu, category, index);
}

bool MenuPGC::IsButtonEnabled(PGCEditor& pgc, int32_t category, uint32_t index) {
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    return MenuTemplate::IsButtonEnabled(menu, category, index);
}

void MenuPGC::EnableButton(PGCEditor& pgc, int32_t category, uint32_t index) {
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    MenuTemplate::EnableButton(menu, category, index);
}

uint32_t MenuPGC::CountButtons(PGCEditor& pgc, int32_t category) {
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    return MenuTemplate::CountButtons(menu, category);
}

uint32_t MenuPGC::CountEnabledButtons(PGCEditor& pgc, int32_t category) {
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    return MenuTemplate::CountEnabledButtons(menu, category);
}

std::u16string MenuPGC::GetButtonText(PGCEditor& pgc, int32_t category, uint32_t index) {
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    return MenuTemplate::GetButtonText(menu, category, index);
}

void MenuPGC::SetButtonText(const std::u16string& text, PGCEditor& pgc, int32_t category, uint32_t index) {
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    MenuTemplate::SetButtonText(text, menu, category, index);
}

bool MenuPGC::HasPageButtons(PGCEditor& pgc) {
    if (!pgc.IsValid() || !pgc.IsMenu()) return false;
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    return MenuTemplate::HasPageButtons(menu);
}

void MenuPGC::DisableCategory(PGCEditor& pgc, int32_t category) {
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    MenuTemplate::DisableCategory(menu, category);
}

void MenuPGC::GetButtonDestination(std::string& mainDestination, std::string& subDestination, PGCEditor& pgc,
                                   int32_t category, uint32_t index) {
    mainDestination.clear();
    subDestination.clear();
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    CommandArray commands = MenuTemplate::GetButtonCommands(menu, category, index);
    if (!commands.IsValid() || commands.GetChildCount() == 0) return;
    CommandEditor first = commands.GetAt(0);
    if (!first.IsJumpAnywhere()) return;
    mainDestination = first.GetComponents().GetMainDestination();
    subDestination = first.GetComponents().GetSubDestination();
}

void MenuPGC::SetButtonLinkToEntryPoint(PGCEditor& target, EntryPointEditor& entryPoint, PGCEditor& pgc,
                                        int32_t category, uint32_t index) {
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    MenuTemplate::SetButtonLink(target, entryPoint, 0, menu, category, index);
}

void MenuPGC::SetButtonLinkToPGC(PGCEditor& target, PGCEditor& pgc, int32_t category, uint32_t index) {
    EntryPointEditor none;
    SetButtonLinkToEntryPoint(target, none, pgc, category, index);
}

void MenuPGC::SetButtonLinkWithHighlight(PGCEditor& target, uint32_t highlightButton, PGCEditor& pgc,
                                         int32_t category, uint32_t index) {
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    EntryPointEditor none;
    MenuTemplate::SetButtonLink(target, none, highlightButton, menu, category, index);
}

namespace {

MenuCore::MenuItemEditor FirstItemOfButton(PGCEditor& pgc, const Key& key, uint32_t letter) {
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    if (!menu.IsValid()) return MenuCore::MenuItemEditor();
    return FirstWithLetter(MenuTemplate::ItemsOfButton(menu, key), key, letter);
}

} // namespace

void MenuPGC::GetButtonFont(PGCEditor& pgc, int32_t category, uint32_t index, uint32_t& script,
                            uint32_t& charSet, std::string& face, uint32_t& size, uint32_t& style,
                            MenuCore::HSLEditor& colour, uint32_t& alignment) {
    MenuCore::MenuItemEditor item =
        FirstItemOfButton(pgc, Key{category, index}, MenuTemplate::kCaptionLetter);
    if (!item.IsValid()) return;
    item.GetTextFont(script, charSet, face, size, style, colour);
    alignment = item.GetTextAlignment();
}

void MenuPGC::SetButtonFont(uint32_t script, uint32_t charSet, const std::string& face, uint32_t size,
                            uint32_t style, const MenuCore::HSLEditor& colour, uint8_t mask,
                            uint32_t alignment, PGCEditor& pgc, int32_t category, uint32_t index) {
    MenuCore::MenuEditor menu = MenuOfChain(pgc);
    if (!menu.IsValid()) return;
    MenuCore::FontRecord record;
    record.script = script;
    record.uniCharSet = charSet;
    record.face = face;
    record.size = size;
    record.style = style;
    record.color = colour;
    record.mask = mask;
    for (MenuCore::MenuItemEditor& item : MenuTemplate::TextItemsOfButton(menu, Key{category, index})) {
        if (!item.GetLocked()) item.SetTextFont(record);
        item.SetTextAlignment(alignment, true);
        MenuTemplate::SetItemText(item.GetText(), item);
    }
}

double MenuPGC::GetChapterThumbPosition(PGCEditor& pgc, uint32_t n, bool& userEdited) {
    userEdited = false;
    MenuCore::MenuItemEditor item =
        FirstItemOfButton(pgc, Key{MenuTemplate::kChapter, n}, MenuTemplate::kLinkLetter);
    if (!item.IsValid()) return 0.0;
    MenuCore::ThumbLayerEditor thumb;
    item.GetThumbLayer(thumb);
    userEdited = thumb.GetUserEditedSreamPos();
    return thumb.GetStreamPos();
}

void MenuPGC::GetChapterLinkItem(PGCEditor& pgc, uint32_t n, MenuCore::MenuItemEditor& item) {
    item = FirstItemOfButton(pgc, Key{MenuTemplate::kChapter, n}, MenuTemplate::kLinkLetter);
}

void MenuPGC::SetChapterThumbPosition(double position, bool userEdited, PGCEditor& pgc, uint32_t n) {
    MenuCore::MenuItemEditor item =
        FirstItemOfButton(pgc, Key{MenuTemplate::kChapter, n}, MenuTemplate::kLinkLetter);
    if (!item.IsValid()) return;
    MenuCore::ThumbLayerEditor thumb;
    item.GetThumbLayer(thumb);
    thumb.SetStreamPos(position);
    thumb.SetUserEditedSreamPos(userEdited);
    item.SetNotifyID(item.GetNotifyID() + 1);
}

bool MenuPGC::GetTitleTextItem(PGCEditor& pgc, MenuCore::MenuItemEditor& item) {
    item = FirstItemOfButton(pgc, Key{MenuTemplate::kTitle, 0}, MenuTemplate::kCaptionLetter);
    return item.IsValid();
}
