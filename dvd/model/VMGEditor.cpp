// The video manager: menu language units, parental tables, region flags and start-up registration.
#include "dvd/model/VMGEditor.h"

#include "dvd/model/DREditor.h"
#include "dvd/vocabulary/VideoManagerKeys.h"

namespace {

// The name of the country table of a code: high byte first ("US" for 0x5553); empty when either
// byte is 0, which names no table.
std::string VmgCountryTableName(uint16_t country) {
    const char first = static_cast<char>(country >> 8);
    const char second = static_cast<char>(country & 0xFF);
    if (first == '\0' || second == '\0') return std::string();
    return std::string{first, second};
}

} // namespace

// ---- Parental level lists

PTLLevelArray::PTLLevelArray(const EditorLocator& locator) : EditorArray<PTLLevelEditor>(locator) {
    if (GetElementClass() == nullptr) SetElementClass(&LevelElement());
}

ElementClass& PTLLevelArray::LevelElement() {
    static NameRecord element("PTLLevel");
    return element;
}

// ---- Menu language units

LUEditor VMGEditor::GetMenuLU(uint16_t code, bool create) {
    LUEditor unit = GetVMGM_LUArray().FindByLCD(code, create);
    AudioSPUAttributeEditor subpicture = GetMenuStreamAttributes().GetSubpicture();
    // A file may hold a count that disagrees with the records: both are made one.
    if (subpicture.GetStreamCount() != 1 || subpicture.GetStreams().GetChildCount() != 1)
        subpicture.ResizeStreams(1);
    return unit;
}

std::string VMGEditor::FindMenuEntryPGCName(uint16_t code, uint32_t menuID, DREditor& root, bool fallback) {
    LUEditor unit = GetMenuLU(code, false);
    uint32_t count = unit.IsValid() ? unit.GetSRPCount() : 0;
    if (count == 0 && fallback) {
        unit = GetMenuLUAt(0);
        count = unit.GetSRPCount();
    }
    if (count == 0) return std::string();
    const PGCArray pgcs = root.GetPGCArray();
    MenuSRPArray srps = unit.GetLU_PGCI_SRPArray();
    for (uint32_t i = 0; i < count; ++i) {
        const SRPEditor srp = srps.GetAt(i);
        if (srp.GetMenuID() == menuID && srp.IsEntry(pgcs)) return srp.GetBpIDReference();
    }
    return std::string();
}

// ---- Parental management

uint16_t VMGEditor::GetParentalCountry(uint32_t index) {
    const std::string text = GetOverview().GetParentalCountries(index);
    const auto byteAt = [&text](std::size_t i) -> uint16_t {
        return i < text.size() ? static_cast<uint16_t>(static_cast<unsigned char>(text[i])) : 0;
    };
    return static_cast<uint16_t>((byteAt(0) << 8) | byteAt(1));
}

bool VMGEditor::HasCountryTable(uint16_t country) {
    const std::string name = VmgCountryTableName(country);
    if (name.empty()) return false;
    return GetPTL_MAIArray().FindByName(name).IsValid();
}

void VMGEditor::ClearPTL_MAI() {
    PTLCountryArray tables = GetPTL_MAIArray();
    for (uint32_t n = tables.GetChildCount(); n > 0; --n) tables.Erase(n - 1);
}

uint16_t VMGEditor::GetParentalIDField(uint16_t country, int32_t level) {
    // Levels 1 to 8 exist; any other would shift by a negative or too large amount.
    if (level < 1 || level > 8) return 0;
    if (country == kNoCountry) return static_cast<uint16_t>(1u << (2 * level - 2));
    if (!HasCountryTable(country)) return 0;
    const PTLLevelArray table = GetPTL_MAIArray().FindByName(VmgCountryTableName(country));
    return static_cast<uint16_t>(table.GetAt(static_cast<uint32_t>(level - 1)).GetPTL_ID_FLD_VMG());
}

// ---- Regions

bool VMGEditor::GetRegionMask(uint8_t& mask) {
    const VMGIEditor info = GetVMGI();
    mask = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        if (info.GetVMG_CAT(i)) mask = static_cast<uint8_t>(mask | (1u << i));
    }
    return mask != 0xFF;
}

void VMGEditor::SetRegionMask(uint8_t mask) {
    for (uint32_t i = 0; i < 8; ++i) GetVMGI().SetVMG_CAT(i, ((mask >> i) & 1u) != 0);
}

// ---- Registration

void VMGEditor::RegisterPrototypes() {
    VideoAttributeEditor::kSchema.SetPrototype(VideoAttributeEditor());
    StreamAttributesEditor::RegisterPrototypes();
    VMGOverviewEditor::kSchema.SetPrototype(VMGOverviewEditor());
    SetElementPrototype(DravelCore::VMGKeys::PTL_MAIElement, PTLCountryArray());
    PTLLevelEditor::kSchema.SetPrototype(PTLLevelEditor());
    SetElementPrototype(DravelCore::VMGKeys::TXTDT_LUElement, TextDataArray());
    TextDataEditor::RegisterPrototypes();
    VMGIEditor::kSchema.SetPrototype(VMGIEditor());
    SetElementPrototype(DravelCore::VMGKeys::VMGM_LUElement, LUArray());
    LUEditor::RegisterPrototypes();
    kSchema.SetPrototype(VMGEditor());
}
