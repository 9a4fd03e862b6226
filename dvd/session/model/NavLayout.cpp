// Placement of program chains into the navigation records of their domains.
#include "dvd/session/model/NavLayout.h"

#include <utility>

#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/BuildHooks.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/TTEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// The title set of that name; unbound for the empty name or a name no title set carries.
VTSEditor NavLayoutFindTitleSet(DREditor& root, const std::string& name) {
    if (name.empty()) return VTSEditor();
    return root.GetVTSByName(name);
}

// An appended title set does not receive `name`, so callers must read the name back with GetName()
// instead of reusing the one they passed in.
VTSEditor NavLayoutTitleSetOrNew(DREditor& root, const std::string& name) {
    VTSEditor vts = NavLayoutFindTitleSet(root, name);
    return vts.IsValid() ? vts : root.AppendVTS();
}

// Takes the program chain out of the records of its current domain.
void NavLayoutRemoveFromDomain(DREditor& root, PGCEditor& pgc) {
    int32_t domain = 0;
    std::string vtsName;
    // The records to clean are found from what the chain itself stores, so this has to run before
    // PlacePGC rewrites the chain's domain and references.
    pgc.GetDomainAndVTS(domain, vtsName);
    const std::string name = pgc.GetName();
    switch (domain) {
    case 1:
        root.GetVMG().SetBpIDFirstPlayReference("");
        break;
    case 2:
        root.GetVMG().RemoveMenuSRPByReference(name);
        break;
    case 3: {
        VTSEditor vts = NavLayoutFindTitleSet(root, vtsName);
        if (vts.IsValid()) vts.RemoveMenuSRPByReference(name);
        break;
    }
    case 4: {
        VTSEditor vts = NavLayoutFindTitleSet(root, vtsName);
        // Titles are removed through the stored search-pointer name, where menus are matched by
        // the chain's own name. An empty or stale name changes nothing, because EraseByName runs
        // only after FindByName has found the pointer.
        const std::string srpName = pgc.GetSrpIDReference();
        if (vts.IsValid() && !srpName.empty()) {
            TitleSRPArray srps = vts.GetVTS_PGCI_SRPArray();
            if (srps.FindByName(srpName).IsValid()) srps.EraseByName(srpName);
        }
        break;
    }
    case 6:
        if (root.HasAMG()) root.GetAMG().RemoveMenuSRPByReference(name);
        break;
    default:
        break;
    }
}

// Demotes the named entry chain and moves its search pointer to its sorted place again.
void NavLayoutDemote(DREditor& root, const std::string& name, int32_t domain, const std::string& setName,
                     uint16_t language) {
    PGCEditor old = root.GetPGCByName(name);
    if (!old.IsValid()) return;
    // The flag is cleared before the move, so the chain array handed to MoveToSortedPlace already
    // shows the chain in its new role.
    old.SetEntryType(false);
    old.SetNeedsRefresh(true);
    const std::string srpName = old.GetSrpIDReference();
    if (srpName.empty()) return;
    PGCArray pgcs = root.GetPGCArray();
    if (domain == 2 || domain == 3) {
        // Passing false looks the language unit up without creating it; a demotion must not add
        // navigation records, and an unbound unit ends the work below.
        LUEditor unit = domain == 2 ? root.GetVMG().GetMenuLU(language, false)
                                    : NavLayoutFindTitleSet(root, setName).GetMenuLU(language, false);
        if (!unit.IsValid()) return;
        SRPEditor srp = unit.GetSRPByName(srpName);
        if (srp.IsValid()) unit.GetLU_PGCI_SRPArray().MoveToSortedPlace(srp, pgcs);
    } else if (domain == 4) {
        TitleSRPArray srps = NavLayoutFindTitleSet(root, setName).GetVTS_PGCI_SRPArray();
        SRPEditor srp = srps.FindByName(srpName);
        if (srp.IsValid()) srps.MoveToSortedPlace(srp, root);
    }
}

// Erases the last track of the type; false when there is none.
bool NavLayoutEraseLastOfType(TrackArray& tracks, int32_t type) {
    // The false result matters to SyncTracks: it ends its erase loop once no track of the type is
    // left.
    const TrackEditor last = tracks.FindLastByType(type);
    if (!last.IsValid()) return false;
    tracks.EraseChildAt(static_cast<uint32_t>(last.GetIndexInParent()));
    return true;
}

// The logical track count of a type: consecutive tracks of one logical sequence count once.
uint32_t NavLayoutLogicalCount(const TrackArray& tracks, int32_t type) {
    // For one type, sequences 1, 1, 2 count as 2, while 0, 0 also count as 2 because sequence 0
    // never merges with its neighbour. A track of another type in between breaks the run, so 1,
    // other, 1 counts as 2.
    uint32_t count = 0;
    bool previousOfType = false;
    uint32_t previousSequence = 0;
    const uint32_t total = tracks.GetChildCount();
    for (uint32_t i = 0; i < total; ++i) {
        const TrackEditor track = tracks.GetAt(i);
        if (track.GetTrackTypeCode() != type) {
            previousOfType = false;
            continue;
        }
        const uint32_t sequence = track.GetLogicalSequence();
        if (!previousOfType || sequence != previousSequence || sequence == 0) ++count;
        previousOfType = true;
        previousSequence = sequence;
    }
    return count;
}

// Erases, last first, the search pointers of the list whose program chain is missing, of another
// domain or (with a title-set name) of another title set; each chain a kept one names is pointed
// back at it through its `srpIDReference`.
void NavLayoutKeepPlacedSRPs(DREditor& root, SRPArray& list, int32_t domain, const std::string& setName) {
    // Counting down keeps the indexes still to be visited valid after an erase. An empty list ends
    // at the first test, before the wrapped index is used.
    for (uint32_t i = list.GetCount(); i-- > 0;) {
        SRPEditor srp = list.GetAt(i);
        PGCEditor pgc = root.GetPGCByName(srp.GetBpIDReference());
        // An empty `setName` switches the title-set test off, as the manager's menus need. If two
        // kept pointers name the same chain, the one with the lower index is visited last and its
        // name stays in the chain.
        const bool placed = pgc.IsValid() && pgc.GetDomainType() == domain &&
                            (setName.empty() || pgc.GetVtsIDReference() == setName);
        if (placed)
            pgc.SetSrpIDReference(srp.GetName());
        else
            list.Erase(i);
    }
}

} // namespace

namespace NavLayout {

// This is a pure lookup: language units are requested with false, so a missing one yields an empty
// name instead of being created. Domains 1, 5 and 7 have no entry slot here and also yield an
// empty name.
std::string FindEntryPGC(DREditor& root, int32_t domain, const std::string& setName, uint32_t titleNumber,
                         uint16_t language, uint32_t menuID) {
    PGCArray pgcs = root.GetPGCArray();
    LUEditor unit;
    switch (domain) {
    case 2:
        unit = root.GetVMG().GetMenuLU(language, false);
        break;
    case 6:
        if (root.HasAMG()) unit = root.GetAMG().GetMenuLU(language, false);
        break;
    case 3: {
        VTSEditor vts = NavLayoutFindTitleSet(root, setName);
        if (vts.IsValid()) unit = vts.GetMenuLU(language, false);
        break;
    }
    case 4: {
        VTSEditor vts = NavLayoutFindTitleSet(root, setName);
        // Title numbers start at 1, so 0 must be refused before the subtraction below wraps. Title
        // 3 of a set with two titles has no entry yet, and PlacePGC then has nothing to demote.
        if (!vts.IsValid() || titleNumber == 0 || vts.GetTitleCount() < titleNumber) return std::string();
        PGCEditor entry;
        vts.GetVTS_PGCI_SRPArray().FindEntryPGCOfTitle(vts.GetTTAt(titleNumber - 1).GetName(), pgcs, entry);
        return entry.IsValid() ? entry.GetName() : std::string();
    }
    default:
        return std::string();
    }
    if (!unit.IsValid()) return std::string();
    PGCEditor entry;
    unit.GetLU_PGCI_SRPArray().FindEntryPGCByMenuID(menuID, pgcs, entry);
    return entry.IsValid() ? entry.GetName() : std::string();
}

void PlacePGC(DREditor& root, PGCEditor& pgc, int32_t domain, bool isEntry, const std::string& setName,
              uint32_t titleNumber, uint32_t menuID, uint16_t language, bool removeFirst) {
    // Removal comes first because it needs the old domain, title-set name and search-pointer name,
    // which the next lines overwrite.
    if (removeFirst) NavLayoutRemoveFromDomain(root, pgc);
    pgc.SetEntryType(isEntry);
    // All three references are emptied whatever the target is, and the switch below fills in only
    // those the new domain uses. A title chain moved to a manager menu thus keeps no title or
    // title-set name.
    pgc.SetTtIDReference("");
    pgc.SetVtsIDReference("");
    pgc.SetSrpIDReference("");
    pgc.SetDomainType(domain);
    if (isEntry) {
        // The old entry is demoted before the new search pointer is added, so the slot does not
        // hold two entry chains at that moment. The name test keeps a chain that already is the
        // entry from demoting itself.
        const std::string current = FindEntryPGC(root, domain, setName, titleNumber, language, menuID);
        if (!current.empty() && current != pgc.GetName())
            NavLayoutDemote(root, current, domain, setName, language);
    }
    PGCArray pgcs = root.GetPGCArray();
    const std::string name = pgc.GetName();
    SRPEditor srp;
    switch (domain) {
    case 1: {
        VMGEditor vmg = root.GetVMG();
        // The manager holds a single first-play name, so a different chain found there is moved to
        // domain 5 instead of being left in domain 1 without a reference.
        const std::string previous = vmg.GetBpIDFirstPlayReference();
        if (!previous.empty() && previous != name) {
            PGCEditor old = root.GetPGCByName(previous);
            if (old.IsValid()) {
                // The recursion is one level deep, since domain 5 matches no case of the switch.
                // Its removal step clears the first-play reference, which is why the new name is
                // written only afterwards.
                PlacePGC(root, old, 5, false, std::string(), 0, 0, 0, true);
                old.SetNeedsRefresh(true);
            }
        }
        vmg.SetBpIDFirstPlayReference(name);
        break;
    }
    case 2:
        srp = root.GetVMG().GetMenuLU(language, true).GetLU_PGCI_SRPArray().AddSRP(menuID, name, pgcs);
        break;
    case 3: {
        VTSEditor vts = NavLayoutTitleSetOrNew(root, setName);
        LUEditor unit = vts.GetMenuLU(language, true);
        // The name comes from the set actually used, not from `setName`, because the set may just
        // have been appended under another name.
        pgc.SetVtsIDReference(vts.GetName());
        srp = unit.GetLU_PGCI_SRPArray().AddSRP(menuID, name, pgcs);
        break;
    }
    case 4: {
        VTSEditor vts = NavLayoutTitleSetOrNew(root, setName);
        // A number past the end appends one title, not as many as the number asks for: title 5 in
        // a set of two titles becomes the third title. The same holds for 0.
        TTArray titles = vts.GetVTSTTArray();
        const TTEditor title = titles.GetChildCount() < titleNumber || titleNumber == 0
                                   ? titles.Append()
                                   : titles.GetAt(titleNumber - 1);
        // AddSRP for titles is given only the chain name and the root, not the title, so the chain
        // must carry its title and title-set references before the call.
        pgc.SetTtIDReference(title.GetName());
        pgc.SetVtsIDReference(vts.GetName());
        srp = vts.GetVTS_PGCI_SRPArray().AddSRP(name, root);
        break;
    }
    case 6:
        srp = root.GetAMG().GetMenuLU(language, true).GetLU_PGCI_SRPArray().AddSRP(menuID, name, pgcs);
        break;
    default:
        break;
    }
    // `srp` stays unbound for first play and for domains without search pointers, and the
    // reference then remains empty as set above.
    if (srp.IsValid()) pgc.SetSrpIDReference(srp.GetName());
    // The tracks come last because SyncTracks reads the domain, title set and title back from the
    // chain.
    SyncTracks(pgc);
}

bool SyncTracks(PGCEditor& pgc) {
    int32_t domain = 0;
    std::string vtsName;
    pgc.GetDomainAndVTS(domain, vtsName);
    TrackArray tracks = pgc.GetTrackArray();
    if (domain == 1) {
        tracks.Clear();
        return false;
    }
    // Chains of domains 5, 6 and 7 keep their tracks untouched.
    if (domain != 2 && domain != 3 && domain != 4) return false;
    StreamAttributesEditor attributes;
    pgc.GetStreamAttributes(attributes);
    // A chain without a valid title, or a title with an angle count of 0, still gets one video
    // track; a title with three angles gets three.
    uint32_t videoCount = 1;
    if (domain == 4) {
        const TTEditor title = pgc.GetTT();
        if (title.IsValid() && title.GetAGL_Ns() > 0) videoCount = title.GetAGL_Ns();
    }
    // The array is indexed by track type minus one: type 1 video, 2 audio, 3 subpicture, 4
    // highlight. The limits are checked before the first edit, so a throw leaves the tracks
    // unchanged.
    const uint32_t wanted[4] = {videoCount, attributes.GetAudio().GetStreamCount(),
                                attributes.GetSubpicture().GetStreamCount(), 1};
    // The counts come from the project: beyond what a disc holds (9 angles, 8 audio and 32 subpicture
    // streams) they are damaged, and filling them would add tracks without end.
    if (wanted[0] > 9 || wanted[1] > 8 || wanted[2] > 32)
        ThrowDVDErrMsg(-1, "Stream count beyond what a disc holds.");
    bool changed = false;
    // Suppose one audio stream is wanted and the audio sequences are 1, 2, 2, a logical count of
    // 2. The first erase leaves 1, 2, still 2; the second leaves 1, and the loop stops.
    for (int32_t type = 1; type <= 4; ++type) {
        // The logical count is taken once and then stepped, so each inserted track is taken as one
        // more logical track.
        for (uint32_t have = NavLayoutLogicalCount(tracks, type); have < wanted[type - 1]; ++have) {
            TrackEditor track = tracks.InsertTrackAt(tracks.GetChildCount(), type, false);
            if (type == 3) track.SetDecodeTypeCode(0);
            changed = true;
        }
        // Erasing one track of a logical track shared by several leaves the count unchanged: count again
        // after every erase.
        while (NavLayoutLogicalCount(tracks, type) > wanted[type - 1] &&
               NavLayoutEraseLastOfType(tracks, type))
            changed = true;
    }
    // Renumbering waits until every type is done, because the counting above depends on the stored
    // sequence numbers.
    if (changed) tracks.RenumberLogicalSequences();
    return changed;
}

// Call this while the chain still has its search pointer and references: the heir is found by its
// position after that pointer. The chain itself is not changed.
void HandOverEntry(DREditor& root, PGCEditor& pgc) {
    int32_t domain = 0;
    std::string vtsName;
    pgc.GetDomainAndVTS(domain, vtsName);
    const std::string name = pgc.GetName();
    PGCArray pgcs = root.GetPGCArray();
    if (domain == 2 || domain == 3) {
        VTSEditor vts;
        if (domain == 3) {
            vts = NavLayoutFindTitleSet(root, vtsName);
            if (!vts.IsValid()) return;
        }
        LUArray units = domain == 2 ? root.GetVMG().GetVMGM_LUArray() : vts.GetVTSM().GetVTSM_LUArray();
        const uint32_t unitCount = units.GetChildCount();
        for (uint32_t u = 0; u < unitCount; ++u) {
            MenuSRPArray srps = units.GetAt(u).GetLU_PGCI_SRPArray();
            // An index at or past the count means this unit does not name the chain, so the next
            // unit is tried before GetAt is reached.
            const auto own = static_cast<uint32_t>(srps.IndexOfReference(name));
            const uint32_t count = srps.GetChildCount();
            if (own >= count) continue;
            const uint32_t menuID = srps.GetAt(own).GetMenuID();
            for (uint32_t next = own + 1; next < count; ++next) {
                const SRPEditor srp = srps.GetAt(next);
                // In a title set, a chain at index 0 with menu ID 3 followed by IDs 4 and 3 hands
                // over to index 2. In the manager's menus the pointer directly after it is taken,
                // whatever its ID.
                if (domain == 3 && srp.GetMenuID() != menuID) continue;
                PGCEditor heir = srp.GetPGC(pgcs);
                if (heir.IsValid()) heir.SetEntryType(true);
                // Sorting follows the change of role, and no index into the list is used after it.
                if (domain == 3) vts.SortSRPs(root);
                break;
            }
            return;
        }
        return;
    }
    if (domain == 4) {
        VTSEditor vts = NavLayoutFindTitleSet(root, vtsName);
        const std::string srpName = pgc.GetSrpIDReference();
        if (!vts.IsValid() || srpName.empty()) return;
        TitleSRPArray srps = vts.GetVTS_PGCI_SRPArray();
        const SRPEditor own = srps.FindByName(srpName);
        // The last pointer of the list has no successor, and this test keeps the index below in
        // range.
        if (!own.IsValid() || own.GetPosition() + 1 >= srps.GetChildCount()) return;
        PGCEditor heir = srps.GetAt(own.GetPosition() + 1).GetPGC(pgcs);
        // The following pointer may already belong to the next title; comparing title references
        // keeps that title's chain from being promoted.
        if (heir.IsValid() && heir.GetTtIDReference() == pgc.GetTtIDReference()) heir.SetEntryType(true);
    }
}

void PlaceTitleInOwnTitleSet(DREditor& root, PGCEditor& pgc, VTSEditor* titleSet) {
    VTSEditor vts =
        root.GetVTSCount() == 0 || root.GetVTSAt(0).GetTitleCount() > 0 ? root.AppendVTS() : root.GetVTSAt(0);
    // The stream count must be set before PlacePGC, whose SyncTracks fits the chain's audio tracks
    // to these attributes. Set later, it would come after tracks had been added or erased to match
    // the old count.
    vts.GetTitleStreamAttributes().GetAudio().ResizeStreams(pgc.CountTracksOfType(2));
    PlacePGC(root, pgc, 4, true, vts.GetName(), 1, 0, 0, true);
    if (titleSet != nullptr) *titleSet = vts;
}

void PlaceTitleInFirstTitleSet(DREditor& root, PGCEditor& pgc, VTSEditor* titleSet) {
    // An existing set keeps its stream count, and the chain adapts: with one audio stream in the
    // set, a chain with two logical audio tracks loses the last.
    if (root.GetVTSCount() == 0)
        root.AppendVTS().GetTitleStreamAttributes().GetAudio().ResizeStreams(pgc.CountTracksOfType(2));
    VTSEditor vts = root.GetVTSAt(0);
    // One more than the title count makes PlacePGC append a title, and since that title has no
    // entry yet, no other chain is demoted.
    PlacePGC(root, pgc, 4, true, vts.GetName(), vts.GetTitleCount() + 1, 0, 0, true);
    if (titleSet != nullptr) *titleSet = vts;
}

void PlaceTitle(DREditor& root, PGCEditor& pgc) {
    if (root.IsSubProjectType2())
        PlaceTitleInFirstTitleSet(root, pgc);
    else
        PlaceTitleInOwnTitleSet(root, pgc);
}

void PlaceRootMenu(DREditor& root, PGCEditor& pgc) {
    // The language code is the two ASCII letters of "en", high byte first: 0x65 is e and 0x6E is
    // n.
    constexpr uint16_t kEnglish = 0x656E;
    constexpr uint32_t kRootMenu = 3;
    VTSEditor vts = root.GetVTSCount() == 0 ? root.AppendVTS() : root.GetVTSAt(0);
    const std::string setName = vts.GetName();
    // This is decided before placement. Passing true regardless would make PlacePGC demote the
    // root menu the set already has.
    const bool isEntry = FindEntryPGC(root, 3, setName, 0, kEnglish, kRootMenu).empty();
    vts.GetMenuStreamAttributes().GetAudio().ResizeStreams(pgc.CountTracksOfType(2));
    PlacePGC(root, pgc, 3, isEntry, setName, 0, kRootMenu, kEnglish, true);
}

void RebuildSearchPointers(DREditor& root) {
    PGCArray pgcs = root.GetPGCArray();
    VMGEditor vmg = root.GetVMG();
    for (uint32_t u = 0; u < vmg.GetMenuLUCount(); ++u) {
        MenuSRPArray list = vmg.GetMenuLUAt(u).GetLU_PGCI_SRPArray();
        NavLayoutKeepPlacedSRPs(root, list, 2, std::string());
        list.Sort(pgcs);
    }
    VTSArray titleSets = root.GetVTSArray();
    for (uint32_t i = 0; i < titleSets.GetChildCount(); ++i) {
        VTSEditor vts = titleSets.GetAt(i);
        const std::string setName = vts.GetName();
        for (uint32_t u = 0; u < vts.GetMenuLUCount(); ++u) {
            MenuSRPArray list = vts.GetMenuLUAt(u).GetLU_PGCI_SRPArray();
            NavLayoutKeepPlacedSRPs(root, list, 3, setName);
        }
        TitleSRPArray titles = vts.GetVTS_PGCI_SRPArray();
        // Stale pointers must go before the loop below, which takes any pointer naming a chain as
        // proof that the chain is listed.
        NavLayoutKeepPlacedSRPs(root, titles, 4, setName);
        for (uint32_t n = 0; n < pgcs.GetChildCount(); ++n) {
            PGCEditor pgc = pgcs.GetAt(n);
            if (pgc.GetDomainType() != 4 || pgc.GetVtsIDReference() != setName) continue;
            // An index below the count means the chain already has its title pointer, so a second
            // one is not added.
            if (titles.IndexOfReference(pgc.GetName()) < static_cast<int32_t>(titles.GetCount())) continue;
            pgc.SetSrpIDReference(titles.AddSRP(pgc.GetName(), root).GetName());
        }
        // The set is sorted once, after its menu lists are cleaned and its title list is
        // completed.
        vts.SortSRPs(root);
    }
}

bool CompactTitleSets(DREditor& root) {
    PGCArray pgcs = root.GetPGCArray();
    VTSArray titleSets = root.GetVTSArray();
    // This pass must finish a set's cleanup before the counts below can show it as empty. A set
    // that still has a menu unit survives even without titles.
    for (uint32_t i = 0; i < titleSets.GetChildCount(); ++i) {
        VTSEditor vts = titleSets.GetAt(i);
        vts.RemoveUnreferencedTitles(pgcs);
        vts.RemoveEmptyMenuLUs();
    }
    bool erased = false;
    // Going from the last set down keeps the remaining indexes valid, because RemoveVTS shifts
    // only the sets behind the erased one.
    for (uint32_t n = titleSets.GetChildCount(); n-- > 0;) {
        VTSEditor vts = titleSets.GetAt(n);
        if (vts.GetTitleCount() == 0 && vts.GetMenuLUCount() == 0) {
            root.RemoveVTS(n);
            erased = true;
        }
    }
    return erased;
}

void PlaceDuplicate(DREditor& root, PGCEditor& source, PGCEditor& copy, int32_t sourceDomain) {
    uint32_t menuID = 0;
    uint16_t language = 0;
    switch (sourceDomain) {
    case 2:
        // The menu ID and language are not stored in the chain, so they are read through the
        // source's search pointer. The copy is placed as non-entry, which leaves the source's role
        // alone.
        root.GetVMG().FindMenuSRP(source.GetSrpIDReference(), menuID, language);
        PlacePGC(root, copy, 2, false, std::string(), 0, menuID, language, true);
        break;
    case 3: {
        const std::string setName = source.GetVtsIDReference();
        VTSEditor vts = NavLayoutFindTitleSet(root, setName);
        // Without this stop, PlacePGC would answer the unknown name by appending a new title set
        // for the copy.
        if (!vts.IsValid()) ThrowDVDErrMsg(-1, "The title set of the menu to copy does not exist.");
        vts.FindMenuSRP(source.GetSrpIDReference(), menuID, language);
        PlacePGC(root, copy, 3, false, setName, 0, menuID, language, true);
        break;
    }
    case 4:
        // The copy becomes the entry of a title of its own and does not join the source's title.
        PlaceTitle(root, copy);
        break;
    default:
        break;
    }
}

void InstallNavLayoutBuildHooks() {
    BuildHooks hooks = GetBuildHooks();
    hooks.addPGC = [](DREditor& root) {
        PGCEditor pgc;
        root.AddPGC(pgc);
        return pgc;
    };
    hooks.placePGC = [](DREditor& root, PGCEditor& pgc, int32_t domain, const std::string& vtsName) {
        // Each chain placed this way asks to be the entry of title 1, so a second one put into the
        // same title set demotes the first.
        PlacePGC(root, pgc, domain, true, vtsName, 1, 0, 0, true);
    };
    InstallBuildHooks(std::move(hooks));
}

} // namespace NavLayout
