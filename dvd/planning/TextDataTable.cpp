// The manager builder's text step: the text data manager TXTDT_MG from the project's text-data units.
#include <cstddef>
#include <stdexcept>
#include <string>

#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/VMGI.h"
#include "dvd/model/TextDataEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/planning/ManagerTableBuilder.h"

namespace {

// A unit's fixed part: its information, the first text pointer and the further ones.
constexpr uint32_t kTxtUnitFixedSize = 208;
// Further text pointers of a unit: one per item of identifier code 2.
constexpr std::size_t kTxtFurtherPointers = 99;
constexpr uint32_t kTxtTitleCode = 2;
// The byte that ends every item text.
constexpr uint32_t kTxtItemEnd = 9;
// The manager's information and one 8-byte unit search pointer per unit come before the first unit.
constexpr uint32_t kTxtManagerInfoSize = 20;

// Fills unit search pointer and unit from one project unit; returns the unit's size.
uint32_t TxtFillUnit(TextDataEditor& source, TXTDT_LU_SRP& pointer, TXTDT_LU& unit) {
    pointer.Clear();
    unit.Clear();
    pointer.language.Set(source.GetTXTDT_LCD());
    pointer.code.Set(source.GetCHRS());
    unit.textPointers[0].Set(kTxtUnitFixedSize);

    TextDataSRPArray items = source.GetItems();
    const uint32_t n = items.GetChildCount();
    uint32_t textBytes = 0;
    std::size_t titleItems = 0;
    for (const TextDataSRPEditor& item : items) {
        const std::string text = item.GetByteText();
        if (!text.empty()) textBytes += static_cast<uint32_t>(text.size()) + 1;
        if (item.GetIDCD() == kTxtTitleCode) ++titleItems;
    }
    if (titleItems > kTxtFurtherPointers)
        throw std::runtime_error("Text data unit has more than 99 items of identifier code 2.");
    BSPResizeCleared(unit.items, n, &unit);
    BSPResizeCleared(unit.text, textBytes, &unit);

    uint32_t b = 0;
    std::size_t f = 0;
    uint32_t s = 0;
    for (const TextDataSRPEditor& item : items) {
        const uint32_t code = item.GetIDCD();
        if (code == kTxtTitleCode) unit.textPointers[++f].Set(kTxtUnitFixedSize + 4 * s);
        IT_TXTDT_SRP& search = unit.items[s];
        search.Clear();
        search.code.Set(code);
        const std::string text = item.GetByteText();
        if (!text.empty()) {
            // Counted from the unit's TXTDTI, 4 bytes before the item search pointers.
            search.start.Set(4 + 4 * n + b);
            for (const char c : text) {
                unit.text[b].Clear();
                unit.text[b++].byte.Set(static_cast<uint8_t>(c));
            }
            unit.text[b].Clear();
            unit.text[b++].byte.Set(kTxtItemEnd);
        }
        ++s;
    }
    return kTxtUnitFixedSize + 4 * n + textBytes;
}

} // namespace

void ManagerTableBuilder::BuildTextData() {
    if (!manager_->GetHasTextDataManager()) return;
    BSPResizeCleared(info_.text, 1, &info_);
    TXTDT_MG& table = info_.text.front();

    const std::string id = manager_->GetId();
    for (std::size_t p = 0; p < table.info.id.size(); ++p)
        table.info.id[p].Set(p < id.size() ? static_cast<uint8_t>(id[p]) : uint8_t{' '});

    TextDataArray units = manager_->GetTXTDT_LUArray();
    const uint32_t u = manager_->GetTextDataLUCount();
    BSPResizeCleared(table.pointers, u, &table);
    BSPResizeCleared(table.units, u, &table);
    std::vector<uint32_t> sizes;
    uint32_t k = 0;
    for (TextDataEditor source : units) {
        sizes.push_back(TxtFillUnit(source, table.pointers[k], table.units[k]));
        ++k;
    }
    uint32_t start = kTxtManagerInfoSize + 8 * u;
    for (uint32_t i = 0; i < u; ++i) {
        table.pointers[i].start.Set(start);
        start += sizes[i];
    }
}
