// The project root's navigation queries: title and search-pointer numbers, domain attributes, copyright.
#include <string>

#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"

namespace {

// The title set of the node name; unbound for the empty name and for a name no title set has.
VTSEditor FindTitleSetByName(DREditor& root, const std::string& name) {
    if (name.empty()) return VTSEditor();
    return root.GetVTSByName(name);
}

// The program chain of the node name; unbound for the empty name and for a name no chain has.
PGCEditor FindProgramChainByName(DREditor& root, const std::string& name) {
    if (name.empty()) return PGCEditor();
    return root.GetPGCByName(name);
}

// 1 + the position of the named search pointer of a menu language unit; 0 when the unit is
// unbound or holds no search pointer of that name.
uint32_t MenuSRPNumber(LUEditor unit, const std::string& srpName) {
    if (!unit.IsValid() || srpName.empty()) return 0;
    const SRPEditor srp = unit.GetSRPByName(srpName);
    return srp.IsValid() ? srp.GetPosition() + 1 : 0;
}

} // namespace

// ---- Titles -------------------------------------------------------------------------------------------

uint32_t DREditor::GetTitleNumber(const std::string& titleName) {
    uint32_t count = 0;
    for (VTSEditor vts : GetVTSArray()) {
        for (const TTEditor& title : vts.GetVTSTTArray()) {
            ++count;
            if (title.GetName() == titleName) return count;
        }
    }
    return 0;
}

uint32_t DREditor::GetTitleNumberOfPGC(const std::string& pgcName) {
    const PGCEditor pgc = FindProgramChainByName(*this, pgcName);
    if (!pgc.IsValid()) return 0;
    return GetTitleNumber(pgc.GetTtIDReference());
}

uint32_t DREditor::GetTitleNumberInVTS(const std::string& vtsName, const std::string& titleName) {
    VTSEditor vts = FindTitleSetByName(*this, vtsName);
    if (!vts.IsValid()) return 0;
    const TTEditor title = vts.GetTTByName(titleName);
    return title.IsValid() ? static_cast<uint32_t>(title.GetIndexInParent()) + 1 : 0;
}

uint32_t DREditor::GetTitleNumberInVTSOfPGC(const std::string& vtsName, const std::string& pgcName) {
    const PGCEditor pgc = FindProgramChainByName(*this, pgcName);
    if (!pgc.IsValid()) return 0;
    return GetTitleNumberInVTS(vtsName, pgc.GetTtIDReference());
}

void DREditor::GetTitleEntryPGCName(std::string& out, uint32_t titleNumber) {
    out.clear();
    if (titleNumber == 0) return;
    uint32_t count = 0;
    for (VTSEditor vts : GetVTSArray()) {
        TTArray titles = vts.GetVTSTTArray();
        const uint32_t inSet = titles.GetChildCount();
        if (titleNumber > count + inSet) {
            count += inSet;
            continue;
        }
        const TTEditor title = titles.GetAt(titleNumber - count - 1);
        PGCArray pgcs = GetPGCArray();
        out = vts.FindEntryPGCNameOfTitle(title.GetName(), pgcs);
        return;
    }
}

void DREditor::GetTitleNameInVTS(std::string& out, const std::string& vtsName, uint32_t titleNumber) {
    out.clear();
    VTSEditor vts = FindTitleSetByName(*this, vtsName);
    if (!vts.IsValid() || titleNumber == 0 || titleNumber > vts.GetTitleCount()) return;
    out = vts.GetTTAt(titleNumber - 1).GetName();
}

int32_t DREditor::GetPTTNumberInVTS(const std::string& vtsName, const std::string& pgcName,
                                    const std::string& entryPointName) {
    VTSEditor vts = FindTitleSetByName(*this, vtsName);
    if (!vts.IsValid()) return 0;
    PGCArray pgcs = GetPGCArray();
    return vts.GetPTTNumber(pgcName, entryPointName, pgcs);
}

uint32_t DREditor::GetTitleCount() {
    return GetVTSArray().GetTotalTitleCount();
}

// ---- Search pointers ----------------------------------------------------------------------------------

uint32_t DREditor::GetSRPNumber(int32_t domain, const std::string& vtsName, uint32_t language,
                                const std::string& srpName) {
    const uint16_t code = static_cast<uint16_t>(language & 0xFFFFu);
    switch (domain) {
    case 2:
        return MenuSRPNumber(GetVMG().GetVMGM_LUArray().FindByLCD(code, false), srpName);
    case 3: {
        VTSEditor vts = FindTitleSetByName(*this, vtsName);
        if (!vts.IsValid()) return 0;
        return MenuSRPNumber(vts.GetVTSM().GetVTSM_LUArray().FindByLCD(code, false), srpName);
    }
    case 4: {
        VTSEditor vts = FindTitleSetByName(*this, vtsName);
        if (!vts.IsValid()) return 0;
        const SRPEditor srp = vts.GetTitleSRPByName(srpName);
        return srp.IsValid() ? srp.GetPosition() + 1 : 0;
    }
    case 6:
        // A project without an audio manager has no unit to look in; none is made for the query.
        if (!HasAMG()) return 0;
        return MenuSRPNumber(GetAMG().GetAMGM_LUArray().FindByLCD(code, false), srpName);
    default:
        return 0;
    }
}

uint32_t DREditor::GetSRPNumberOfPGC(int32_t domain, const std::string& vtsName, uint32_t language,
                                     const std::string& pgcName) {
    const PGCEditor pgc = FindProgramChainByName(*this, pgcName);
    if (!pgc.IsValid()) return 0;
    return GetSRPNumber(domain, vtsName, language, pgc.GetSrpIDReference());
}

// ---- Stream attributes and copyright ------------------------------------------------------------------

void DREditor::GetStreamAttributes(int32_t domain, const std::string& vtsName, StreamAttributesEditor& out) {
    out = StreamAttributesEditor();
    if (domain == 1) return;
    if (domain == 2) {
        out = GetVMG().GetMenuStreamAttributes();
        return;
    }
    VTSEditor vts = FindTitleSetByName(*this, vtsName);
    if (!vts.IsValid()) return;
    out = domain == 3 ? vts.GetMenuStreamAttributes() : vts.GetTitleStreamAttributes();
}

StreamAttributesEditor DREditor::GetCopyrightAttributes(int32_t domain, const std::string& vtsName) {
    if (domain == 2) return GetVMG().GetMenuStreamAttributes();
    if (domain == 3 || domain == 4) {
        VTSEditor vts = FindTitleSetByName(*this, vtsName);
        if (vts.IsValid()) return vts.GetTitleStreamAttributes();
    }
    return StreamAttributesEditor();
}

bool DREditor::GetIsCopyrighted(int32_t domain, const std::string& vtsName) {
    StreamAttributesEditor attributes = GetCopyrightAttributes(domain, vtsName);
    return attributes.IsValid() && attributes.GetVideo().GetIsCopyrighted();
}

uint32_t DREditor::GetCopyrights(int32_t domain, const std::string& vtsName) {
    StreamAttributesEditor attributes = GetCopyrightAttributes(domain, vtsName);
    return attributes.IsValid() ? attributes.GetVideo().GetCopyrights() : 0;
}

// ---- Project kind -------------------------------------------------------------------------------------

bool DREditor::IsSubProjectType2() {
    return static_cast<uint32_t>(GetProjectType()) == 0 &&
           static_cast<uint32_t>(GetOverview().GetSubProjectType()) == 2;
}

// ---- Sweep --------------------------------------------------------------------------------------------

void DREditor::PrepareTitleNavigation() {
    PGCArray pgcs = GetPGCArray();
    if (!GetVMG().GetInitialHasPTL()) pgcs.ResetParentalFields();
    GetVTSArray().UpdateTitleTypes(pgcs);
}
