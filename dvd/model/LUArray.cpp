// Menu language units and their lists: look-ups by language code and search pointer, removals, sorts.
#include "dvd/model/LUArray.h"

#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/TitleSetKeys.h"

namespace {

// The text both search-pointer look-ups fail with.
std::string LuMissingSRPText(const std::string& srpName) {
    return "Failed to find PGC SRP " + srpName;
}

uint16_t LuCode(const LUEditor& unit) {
    return static_cast<uint16_t>(unit.GetLCD() & 0xFFFFu);
}

} // namespace

// ---- LUEditor

SRPEditor LUEditor::GetSRPByName(const std::string& name) {
    if (name.empty()) return SRPEditor();
    return GetLU_PGCI_SRPArray().FindByName(name);
}

void LUEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::LUKeys::LU_PGCI_SRPElement, MenuSRPArray());
    SRPEditor::RegisterPrototypes();
    kSchema.SetPrototype(LUEditor());
}

// ---- LUArray

LUEditor LUArray::FindByLCD(uint16_t code, bool create) {
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        LUEditor unit = GetAt(i);
        if (LuCode(unit) == code) return unit;
    }
    if (!create) return LUEditor();
    LUEditor unit = Append();
    unit.SetLCD(code);
    return unit;
}

uint16_t LUArray::GetLCDOfSRP(const std::string& srpName) {
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        LUEditor unit = GetAt(i);
        if (unit.GetSRPByName(srpName).IsValid()) return LuCode(unit);
    }
    throw LuMissingSRPText(srpName);
}

void LUArray::FindSRP(const std::string& srpName, uint32_t& menuID, uint16_t& lcd) {
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        LUEditor unit = GetAt(i);
        const SRPEditor srp = unit.GetSRPByName(srpName);
        if (srp.IsValid()) {
            menuID = srp.GetMenuID();
            lcd = LuCode(unit);
            return;
        }
    }
    ThrowIfEditError(-1, LuMissingSRPText(srpName).c_str());
}

void LUArray::RemoveSRPByReference(const std::string& pgcName) {
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        MenuSRPArray srps = GetAt(i).GetLU_PGCI_SRPArray();
        const int32_t index = srps.IndexOfReference(pgcName);
        if (static_cast<uint32_t>(index) < srps.GetChildCount()) {
            srps.Erase(static_cast<uint32_t>(index));
            return;
        }
    }
}

void LUArray::RemoveEmptyLUs() {
    for (uint32_t n = GetChildCount(); n > 0; --n) {
        if (GetAt(n - 1).GetSRPCount() == 0) Erase(n - 1);
    }
}

void LUArray::SortSRPs(const PGCArray& pgcs) {
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) GetAt(i).SortSRPs(pgcs);
}

bool LUArray::HasLine21Data(int32_t field, const PGCArray& pgcs) {
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (GetAt(i).GetLU_PGCI_SRPArray().HasLine21Data(field, pgcs)) return true;
    }
    return false;
}
