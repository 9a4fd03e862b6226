// The least creators and setters of a layout read from a file, over the model's records.
#include "title/document/model/LayoutBuilding.h"

#include <algorithm>
#include <cmath>

#include "title/document/model/Bytes.h"
#include "title/document/model/ChainObjects.h"
#include "title/document/model/GraphicKinds.h"
#include "title/document/model/Groups.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/References.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"

namespace restrel {

namespace building {

TE_RECORD* Line(LayoutRecord& layout, uint32_t id) {
    return id ? LookupTextObject(layout, id) : nullptr;
}
GE_RECORD* Graphic(LayoutRecord& layout, uint32_t id) {
    return id ? LookupGraphicObject(layout, id) : nullptr;
}

void Invalidate(TE_RECORD& line) {
    for (CachedBox& box : line.boxes) box.valid = 0;
    line.remeasure |= 3;
    line.contentChanged = 1;
}

void RelayoutChainOf(LayoutRecord& layout, int32_t key) {
    if (TextChain* chain = FindChainOfObject(layout, key)) {
        chain->relayout = 1;
        chain->boundsStale = 1;
    }
}

std::vector<TabStop> TabList(const uint8_t* tabs, uint32_t count) {
    std::vector<TabStop> list;
    for (uint32_t i = 0; tabs && i < count; ++i) {
        TabStop stop;
        if (!ReadTabRecord(tabs + size_t(i) * tabrecord::kSize, stop)) break;
        list.push_back(stop);
    }
    return list;
}

} // namespace building

using building::Graphic;
using building::Invalidate;
using building::Line;
using building::RelayoutChainOf;
using building::TabList;

void ClearLayout(LayoutRecord& layout) {
    LayoutRecord* empty = ConstructLayout();
    if (empty == nullptr) {
        ResetLayout(layout);
        return;
    }
    static_cast<void>(CopyLayout(&layout, empty, nullptr, nullptr, 0));
    DestroyLayout(empty);
}

bool SetChainDefaults(LayoutRecord* layout, uint32_t row, const TextChainDefaults* record) {
    if (!layout || !record || row >= layout->defaults.chainDefaults.size()) return false;
    ChainDefaultRow& r = layout->defaults.chainDefaults[row];
    r.leading = record->leading;
    r.wordWrap = uint8_t(record->wordWrap != 0);
    r.lockedLinesX = uint8_t(record->lockedLinesX != 0);
    r.lockedLinesY = uint8_t(record->lockedLinesY != 0);
    r.boxCanGrow = uint8_t(record->boxCanGrow != 0);
    r.Alignment = record->Alignment;
    r.tabModeStyle = record->tabModeStyle;
    r.implicitTabSpacing = record->implicitTabSpacing;
    r.implicitTabType = record->implicitTabType;
    return true;
}

bool SetChainDefaultsEx(LayoutRecord* layout, uint32_t row, const TextChainDefaults* record,
                        const uint8_t* tabs, uint32_t count) {
    if (!layout || row >= layout->defaults.chainDefaults.size()) return false;
    if (record && !SetChainDefaults(layout, row, record)) return false;
    layout->defaults.chainDefaults[row].tabs = TabList(tabs, count);
    return true;
}

int32_t CreateTextChain(LayoutRecord& layout, uint32_t layer) {
    return CreateChain(layout, layer, 0);
}

uint32_t CreateTextObject(LayoutRecord& layout, uint32_t layer, uint32_t requested, int32_t chain) {
    const uint32_t id = AddChainLine(layout, layer, chain, requested);
    // A line made here belongs to no render group until one takes it.
    if (id != 0) RemoveObjectFromGroup(layout, layer, uint16_t(id), true);
    // The empty text's one record holds its style and text description as every record does.
    if (TE_RECORD* line = Line(layout, id))
        for (const TextCharacter& record : line->characters) {
            static_cast<void>(RetainStyle(&layout, record.style, kContentUse));
            static_cast<void>(RetainTextDescription(&layout, record.textDescription, 1));
        }
    return id;
}

uint32_t CreateGraphicObject(LayoutRecord& layout, uint32_t layer, double x, double y, uint32_t primitive,
                             uint32_t requested) {
    if (layer >= layout.pages.size()) return 0;
    const uint16_t id = AllocateObjectId(layout, requested);
    GE_RECORD* graphic = id ? CreateGraphicObjectRecord(layout, id) : nullptr;
    if (!graphic) return 0;
    graphic->cursor = {x, y};
    graphic->primitive = primitive;
    layout.pages[layer]->drawObjects.push_back(graphic);
    return id;
}

uint32_t CreateRenderGroup(LayoutRecord& layout, uint32_t layer) {
    return NewGroup(layout, layer, 0);
}

namespace building {

// Records of the codes as copies of the model record (no logo, no advance), each holding its style and
// text description; with dropControls the codes below U+0020 but the tab are left out.
std::vector<TextCharacter> Copies(LayoutRecord& layout, TextCharacter model, const char16_t* text,
                                  size_t length, bool dropControls) {
    model.logoReference = 0;
    model.advance = 0.0;
    std::vector<TextCharacter> records;
    for (size_t i = 0; text && i < length; ++i) {
        if (dropControls && text[i] != 0x09 && text[i] < 0x20) continue;
        model.code = text[i];
        records.push_back(model);
        static_cast<void>(RetainStyle(&layout, model.style, kContentUse));
        static_cast<void>(RetainTextDescription(&layout, model.textDescription, 1));
    }
    return records;
}

} // namespace building

bool SetTextObjectText(LayoutRecord& layout, uint32_t id, const char16_t* text, size_t length) {
    TE_RECORD* line = Line(layout, id);
    if (!line) return false;
    if (line->characters.empty()) {
        line->characters.emplace_back(uint16_t(0), layout.tables.defaultStyle,
                                      layout.tables.defaultTextDescription);
        static_cast<void>(RetainStyle(&layout, layout.tables.defaultStyle, kContentUse));
        static_cast<void>(RetainTextDescription(&layout, layout.tables.defaultTextDescription, 1));
    }
    while (line->characters.size() > 1) RemoveCharacter(layout, *line, 0);
    const std::vector<TextCharacter> records =
        building::Copies(layout, line->characters.back(), text, length, true);
    line->characters.insert(line->characters.begin(), records.begin(), records.end());
    Invalidate(*line);
    return true;
}

bool InsertLineText(LayoutRecord& layout, uint32_t id, uint32_t offset, const char16_t* text, size_t length) {
    TE_RECORD* line = Line(layout, id);
    if (!line || line->characters.empty() || !text) return false;
    const size_t at = std::min<size_t>(offset, line->characters.size() - 1);
    const std::vector<TextCharacter> records =
        building::Copies(layout, line->characters[at], text, length, false);
    line->characters.insert(line->characters.begin() + ptrdiff_t(at), records.begin(), records.end());
    Invalidate(*line);
    return true;
}

bool SetLineMarker(LayoutRecord& layout, uint32_t id) {
    TE_RECORD* line = Line(layout, id);
    if (!line || line->characters.empty()) return false;
    SetLineHardEnd(*line);
    return true;
}

bool SetCharacterValues(LayoutRecord& layout, uint32_t id, uint32_t flags, const double* values, uint32_t n) {
    TE_RECORD* line = Line(layout, id);
    if (!line) return false;
    SetCharacterArrays(layout, *line, flags, values, n);
    return true;
}

double TopLeftXToBaseX(LayoutRecord& layout, uint32_t id, double x) {
    TE_RECORD* line = Line(layout, id);
    const TextChain* chain = line ? FindChainOfTextObject(layout, line->GetId(), nullptr) : nullptr;
    return chain && !chain->tabs.empty() ? x - chain->tabs.front().tabPos : x;
}

bool SetTextObjectLeading(LayoutRecord& layout, uint32_t id, double leading) {
    TE_RECORD* line = Line(layout, id);
    if (!line) return false;
    SetObjectLeading(*line, leading);
    return true;
}

bool SetLayoutTag(LayoutRecord& layout, uint32_t id, const LayoutTagData* record) {
    if (!Line(layout, id) || !record) return false;
    LayoutTag* tag = AccessObjectTag(layout, kObjectTagKind, uint16_t(id), 1);
    tag->fileString.clear();
    for (size_t i = 0; i < kLayoutTagUnits - 1 && record->fileString[i] != 0; ++i)
        tag->fileString.push_back(record->fileString[i]);
    tag->seClass = record->seClass;
    tag->seCode = record->seCode;
    return true;
}

bool SetChainTabMode(LayoutRecord& layout, int32_t key, int32_t mode) {
    TextChain* chain = FindChainOfObject(layout, key);
    if (!chain) return false;
    chain->tabModeStyle = mode;
    chain->relayout = 1;
    return true;
}

bool SetChainTabCount(LayoutRecord& layout, int32_t key, uint32_t count) {
    TextChain* chain = FindChainOfObject(layout, key);
    if (!chain) return false;
    if (count != chain->tabs.size()) {
        chain->tabs.resize(count);
        chain->relayout = 1;
    }
    return true;
}

bool SetChainTab(LayoutRecord& layout, int32_t key, uint32_t index, const uint8_t* record) {
    TextChain* chain = FindChainOfObject(layout, key);
    TabStop stop;
    if (!chain || !record || index > chain->tabs.size() || !ReadTabRecord(record, stop)) return false;
    if (index == chain->tabs.size())
        chain->tabs.push_back(stop);
    else
        chain->tabs[index] = stop;
    chain->relayout = 1;
    return true;
}

bool SetGraphicDefaultStyle(LayoutRecord& layout, uint32_t id) {
    return Graphic(layout, id) && SetGraphicStyle(&layout, id, GetDefaultStyle(&layout)) != 0;
}

} // namespace restrel
