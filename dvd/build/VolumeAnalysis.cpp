// The volume analysis: title plan, title-set order, domain attributes and navigation records.
#include "dvd/build/VolumeAnalysis.h"

#include <cstdint>
#include <ostream>
#include <string>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/TitlePlan.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/PrepareCommands.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/DomainVideoTracks.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/compilation/VariantProject.h"
#include "dvd/planning/VideoFillIn.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// One line of the build's report at a level (1 = errors). Written on the any-channel of the debug log
// until the level-filtered build log is at hand.
void ReportToBuildLog(int32_t level, const std::string& line) {
    DebugLogLevel log(level);
    if (log.IsEnabled()) log.Stream() << line << std::endl;
}

// The PGC a search pointer names; KV_X 'DVer' -1 when the project has none of that name.
PGCEditor PGCOfPointer(PGCArray& pgcs, const SRPEditor& pointer) {
    const std::string name = pointer.GetBpIDReference();
    PGCEditor pgc = pgcs.FindByName(name);
    if (!pgc.IsValid())
        ThrowDVDErrMsg(-1, ("Search pointer " + pointer.GetName() + " names no PGC '" + name + "'.").c_str());
    return pgc;
}

// The four protection attributes of a domain's video attributes onto its node.
void CopyProtection(StreamAttributesEditor attributes, CDomainNode& node) {
    VideoAttributeEditor video = attributes.GetVideo();
    node.Copyrighted = video.GetIsCopyrighted();
    node.IsCSSEnabled = video.GetCss();
    node.CGMS = static_cast<uint8_t>(video.GetCopyrights());
    node.APS = static_cast<uint8_t>(video.GetApsLevel());
}

// A title set comes before another when it has titles in the plan and the other has none, or when
// both have and its first title has the lower disc number. Strict: two title sets without titles (or
// of one name) never change places.
bool ComesBefore(TitlePlan& plan, const std::string& a, const std::string& b) {
    const bool aHas = plan.CountTitles(a) > 0;
    const bool bHas = plan.CountTitles(b) > 0;
    if (!aHas) return false;
    if (!bHas) return true;
    return plan.GetTitle(a, 1).GetTitleNumber() < plan.GetTitle(b, 1).GetTitleNumber();
}

} // namespace

void VolumeAnalysis::Run(int prepareFlag) {
    DREditor root = volume_.ProjectTree();
    PrepareNavigationForBuild(root);
    if (prepareFlag) PrepareVariantProject(root);

    PGCArray pgcs = root.GetPGCArray();
    TitlePlan& plan = TitlePlan::Get(volume_.TitlePlanHolder());
    const uint32_t pgcCount = pgcs.GetChildCount();
    for (uint32_t i = 0; i < pgcCount; ++i) plan.AddPGC(pgcs.GetAt(i));
    plan.AssignTitleNumbers();

    VTSArray titleSets = root.GetVTSArray();
    if (titleSets.GetChildCount() >= 2) SortTitleSets(titleSets, plan);

    // Before the navigation records: the generated menus and trampolines are program chains too, and
    // with a still encoder every chain of a domain then plays video of the domain's format (a blank
    // still where it has none).
    PrepareCommands(root);
    if (stills_ != nullptr) FillEmptyVideo(root, *stills_);

    VMGEditor vmg = root.GetVMG();
    CVMGNode& manager = volume_.Manager();
    CopyProtection(vmg.GetMenuStreamAttributes(), manager);
    LUArray managerUnits = vmg.GetVMGM_LUArray();
    manager.Menu().vobs.Flag1 = DomainHasVideoTrackOfKind(1, pgcs, managerUnits);
    manager.Menu().vobs.Flag2 = DomainHasVideoTrackOfKind(2, pgcs, managerUnits);
    FillMenuLUs(managerUnits, manager.Menu().nav);

    const uint32_t setCount = titleSets.GetChildCount();
    for (uint32_t i = 0; i < setCount; ++i) {
        VTSEditor vts = titleSets.GetAt(i);
        vts.RemoveUnreferencedTitles(pgcs);
        CVTSNode& node = volume_.AppendTitleSet(vts.GetName());
        CopyProtection(vts.GetTitleStreamAttributes(), node);
        LUArray menuUnits = vts.GetVTSM().GetVTSM_LUArray();
        node.Menu().vobs.Flag1 = DomainHasVideoTrackOfKind(1, pgcs, menuUnits);
        node.Menu().vobs.Flag2 = DomainHasVideoTrackOfKind(2, pgcs, menuUnits);
        TitleSRPArray titlePointers = vts.GetVTS_PGCI_SRPArray();
        node.Title().vobs.Flag1 = DomainHasVideoTrackOfKind(1, pgcs, titlePointers);
        node.Title().vobs.Flag2 = DomainHasVideoTrackOfKind(2, pgcs, titlePointers);
        node.Title().vobs.AssetCompliance = root.GetAssetCompliance();
        FillMenuLUs(menuUnits, node.Menu().nav);
        FillTitlePGCs(vts, node.Title().nav);
    }
}

void VolumeAnalysis::FillMenuLUs(LUArray& units, CNavNode& nav) {
    PGCArray pgcs = volume_.ProjectTree().GetPGCArray();
    const uint32_t unitCount = units.GetChildCount();
    for (uint32_t u = 0; u < unitCount; ++u) {
        LUEditor unit = units.GetAt(u);
        CLUNode& record = nav.AppendLU();
        record.LangCode = unit.GetLCD();
        MenuSRPArray pointers = unit.GetLU_PGCI_SRPArray();
        uint16_t entries = 0;
        const uint32_t pointerCount = pointers.GetChildCount();
        for (uint32_t p = 0; p < pointerCount; ++p) {
            PGCEditor pgc = PGCOfPointer(pgcs, pointers.GetAt(p));
            if (pgc.GetEntryType()) ++entries;
            CPGCNode& chain = record.AppendPGC();
            chain.Ref = pgc.GetName();
            chain.TitleNum = entries;
        }
    }
}

void VolumeAnalysis::FillTitlePGCs(VTSEditor& vts, CNavNode& nav) {
    PGCArray pgcs = volume_.ProjectTree().GetPGCArray();
    TitleSRPArray pointers = vts.GetVTS_PGCI_SRPArray();
    std::string current;
    uint16_t count = 0;
    const uint32_t pointerCount = pointers.GetChildCount();
    for (uint32_t p = 0; p < pointerCount; ++p) {
        const SRPEditor pointer = pointers.GetAt(p);
        PGCEditor pgc = PGCOfPointer(pgcs, pointer);
        const std::string title = pgc.GetTtIDReference();
        if (pgc.GetEntryType()) {
            ++count;
            current = title;
        }
        if (title != current) {
            ReportToBuildLog(1,
                             "Error!  Authoring script inconsistency.  The SRP ordering is wrong, should be "
                             "correct.");
            ReportToBuildLog(1, "VTS: " + pgc.GetVtsIDReference());
            ReportToBuildLog(1, "We expected PGC: " + pointer.GetBpIDReference() +
                                    " (SRP: " + pointer.GetName() + ") ");
            ReportToBuildLog(1, "  to be in TT: " + current + " but was instead in TT: " + title);
            ThrowDVDErrMsg(-1, "SRP ordering error.  See build log.");
        }
        CPGCNode& chain = nav.AppendPGCToFirstLU();
        chain.Ref = pgc.GetName();
        chain.TitleNum = count;
    }
}

void VolumeAnalysis::SortTitleSets(VTSArray& titleSets, TitlePlan& plan) {
    const uint32_t count = titleSets.GetChildCount();
    for (uint32_t i = 0; i + 1 < count; ++i) {
        uint32_t best = i;
        std::string bestName = titleSets.GetAt(i).GetName();
        for (uint32_t j = i + 1; j < count; ++j) {
            const std::string name = titleSets.GetAt(j).GetName();
            if (ComesBefore(plan, name, bestName)) {
                best = j;
                bestName = name;
            }
        }
        // The chosen set moves to position i and the ones between shift up by one, so title sets that
        // compare equal (those without titles) keep their order.
        if (best != i) titleSets.MoveChild(best, i);
    }
}
