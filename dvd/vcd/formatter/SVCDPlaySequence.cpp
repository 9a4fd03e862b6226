// The play sequence's lists: selection lists of menus and chapters, play lists of title entries and
// pictures, the list-ID table, and the sizes that place the segment area on the disc.
#include <cstdint>
#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/formatter/SVCDPlaySequenceLinks.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

// List offsets count units of this size, not bytes; only FinishPlaySequence turns them back into
// bytes.
constexpr uint32_t kListUnitBytes = 8;
constexpr uint32_t kSegmentUnitSectors = 150;
constexpr uint32_t kSegmentAreaLead = 334; // sectors before the segment area besides the PSD
constexpr uint32_t kEntryDefaultListOffset = 0xFFFD;
constexpr uint32_t kPictureWaitDefault = 5;

uint32_t ListUnits(uint32_t bytes) {
    // Rounds up, so that a list of 26 bytes takes 4 units and one of 24 takes 3.
    return (bytes + kListUnitBytes - 1) / kListUnitBytes;
}
uint32_t SegmentUnitsOf(uint32_t sectors) {
    return SVCDSegmentUnits(sectors);
}

// A new list of the kind: appended, numbered, entered in the list-ID table at the current positions.
template <class List> void StartList(SVCDEditor& svcd, List& list, uint32_t pgcIndex, SVCDListPositions& at) {
    // Must run before the caller moves the positions on, because the table entry records where
    // this list begins. Each list raises the counter once and appends one entry, and later code
    // finds a list's offsets by using its ID as the table index.
    list.SetListID(++at.listCounter);
    ListIDEditor id = svcd.GetSVCDLot().Append();
    id.SetListIDOffset(at.psdOffset);
    id.SetListIDOffsetX(at.psdXOffset);
    list.SetThisPGCIndex(pgcIndex);
}

// The chain's first track of "SVCDTracks" (its index in `index`); past the end, the list's index
// error.
SVCDTrackEditor FindChainTrack(SVCDEditor& svcd, uint32_t pgcIndex, uint32_t& index) {
    EditorArray<SVCDTrackEditor> tracks = svcd.GetSVCDTracks();
    const uint32_t count = tracks.GetCount();
    // The index is left at the chain's first track, which AddTitlePlayList uses to reach the
    // tracks that follow it.
    for (index = 0; index < count; ++index) {
        SVCDTrackEditor track = tracks.GetAt(index);
        if (track.GetPGCRefNo() == pgcIndex) return track;
    }
    return tracks.GetAt(count);
}

template <class List> void OpenPlayLinks(List& list) {
    // Open is the mark for a link not yet set. The linking steps test for it before filling
    // certain links, so a new list must have it everywhere before any linking starts.
    list.SetNextPGCIndex(kSVCDOpenLink);
    list.SetPrevPGCIndex(kSVCDOpenLink);
    list.SetRetPGCIndex(kSVCDOpenLink);
    list.SetNextListOffset(kSVCDOpenLink);
    list.SetNextListOffsetX(kSVCDOpenLink);
    list.SetPrevListOffset(kSVCDOpenLink);
    list.SetPrevListOffsetX(kSVCDOpenLink);
    list.SetRetListOffset(kSVCDOpenLink);
    list.SetRetListOffsetX(kSVCDOpenLink);
}

} // namespace

void CSVCDFormatter::AddMenuSelectList(PGCEditor& pgc, uint32_t pgcIndex, SVCDListPositions& at,
                                       SVCDSelectListEditor& out) {
    SVCDEditor svcd = plan_->GetProject().GetSVCD();
    uint32_t index = 0;
    const SVCDTrackEditor track = FindChainTrack(svcd, pgcIndex, index);
    svcd.AddSelectList(out);
    StartList(svcd, out, pgcIndex, at);
    const uint32_t n = MenuButtonCount(pgc);
    // The list plays the segment at the current number, and the counter then skips all units the
    // menu's track fills. A menu of two units at 1000 leaves 1002 for the next item.
    out.SetPlayItemNo(nextSegmentItem);
    nextSegmentItem += SegmentUnitsOf(track.GetNoOfSectors());
    if (plan_->IsSVCD()) {
        // The size grows with the button count. Three buttons take 36 + 18 = 54 bytes, or 7 units,
        // on an SVCD. On a VCD the plain list takes 20 + 6 = 26 bytes, or 4 units, and the
        // extended one 7.
        at.psdOffset += ListUnits(36 + 6 * n);
    } else {
        at.psdOffset += ListUnits(20 + 2 * n);
        at.psdXOffset += ListUnits(36 + 6 * n);
    }
    OpenPlayLinks(out);
    out.SetDefaultPGCIndex(kSVCDOpenLink);
    out.SetTimeoutPGCIndex(kSVCDOpenLink);
    out.SetDefaultListOffset(kSVCDOpenLink);
    out.SetDefaultListOffsetX(kSVCDOpenLink);
    out.SetTimeoutListOffset(kSVCDOpenLink);
    out.SetTimeoutListOffsetX(kSVCDOpenLink);
}

void CSVCDFormatter::AddEntrySelectList(PGCEditor&, uint32_t pgcIndex, uint32_t entryIndex,
                                        SVCDListPositions& at, SVCDSelectListEditor& out) {
    SVCDEditor svcd = plan_->GetProject().GetSVCD();
    svcd.AddSelectList(out);
    StartList(svcd, out, pgcIndex, at);
    // nextEntryItem stands at the title's first entry and is not moved here; the caller adds the
    // whole entry count once the title is done.
    out.SetPlayItemNo(nextEntryItem + entryIndex);
    out.SetThisEntryNumber(entryIndex);
    at.psdOffset += 3;
    if (!plan_->IsSVCD()) at.psdXOffset += 3;
    OpenPlayLinks(out);
    out.SetDefaultPGCIndex(kSVCDOpenLink);
    out.SetTimeoutPGCIndex(kSVCDOpenLink);
    out.SetDefaultListOffset(kEntryDefaultListOffset);
    out.SetDefaultListOffsetX(kEntryDefaultListOffset);
}

void CSVCDFormatter::AddTitlePlayList(PGCEditor& pgc, uint32_t pgcIndex, uint32_t entryIndex,
                                      SVCDListPositions& at, SVCDPlayListEditor& out) {
    SVCDEditor svcd = plan_->GetProject().GetSVCD();
    uint32_t first = 0;
    const SVCDTrackEditor track = FindChainTrack(svcd, pgcIndex, first);
    svcd.AddPlayList(out);
    StartList(svcd, out, pgcIndex, at);
    EditorArray<PINEditor> items = out.GetPlayItemNos();
    if (track.GetIsSPItem()) {
        EditorArray<SVCDTrackEditor> tracks = svcd.GetSVCDTracks();
        const uint32_t count = tracks.GetCount();
        uint32_t n = 0;
        // A slideshow has one track per picture, stored side by side, so the run of tracks with
        // the same chain index gives the item count. Other stills are counted by the segments of
        // their video track.
        if (track.GetIsSlideShow()) {
            while (first + n < count && tracks.GetAt(first + n).GetPGCRefNo() == pgcIndex) ++n;
        } else {
            n = pgc.GetVideoTrack().GetSegmentCount();
        }
        uint32_t wait = kPictureWaitDefault;
        // One wait time serves the whole list. It is the second picture's play time rounded to
        // whole seconds, so 2.6 becomes 3; a single picture waits the default 5.
        if (n > 1) wait = static_cast<uint32_t>(tracks.GetAt(first + 1).GetPlayTime() + 0.5);
        out.SetNoOfItems(n);
        out.SetPlayItemWaitTime(wait);
        for (uint32_t j = 0; j < n; ++j) {
            items.Append().SetPlayItemNo(nextSegmentItem);
            nextSegmentItem += SegmentUnitsOf(tracks.GetAt(first + j).GetNoOfSectors());
        }
        // Five pictures take 14 + 10 = 24 bytes, or 3 units. One item takes 16 bytes, which is the
        // fixed 2 units added for single-item lists.
        at.psdOffset += ListUnits(14 + 2 * n);
        at.psdXOffset += ListUnits(14 + 2 * n);
    } else {
        out.SetNoOfItems(1);
        out.SetPlayItemWaitTime(0);
        // With at least two entry points and no default menu, each chapter is played by its entry
        // number; otherwise the title is played as a whole track.
        const bool byEntry = pgc.GetEntryPointCount() >= 2 && !svcd.GetHasDefaultMenu();
        items.Append().SetPlayItemNo(byEntry ? nextEntryItem : nextTrackItem);
        // The track number moves once per title, on its first entry, while the entry number moves
        // on every call. The entries of a title must therefore be added in order, starting with 0.
        if (entryIndex == 0) ++nextTrackItem;
        ++nextEntryItem;
        at.psdOffset += 2;
        at.psdXOffset += 2;
    }
    out.SetThisEntryNumber(entryIndex);
    OpenPlayLinks(out);
}

void CSVCDFormatter::AddItemPlayList(PGCEditor&, uint32_t pgcIndex, uint32_t entryIndex,
                                     SVCDListPositions& at, SVCDPlayListEditor& out) {
    SVCDEditor svcd = plan_->GetProject().GetSVCD();
    EditorArray<SVCDTrackEditor> tracks = svcd.GetSVCDTracks();
    const uint32_t count = tracks.GetCount();
    uint32_t index = 0;
    // A picture is found by chain and stream number together. When no track matches, index ends at
    // the count and GetAt raises the index error, before any list has been added.
    while (index < count &&
           (tracks.GetAt(index).GetPGCRefNo() != pgcIndex || tracks.GetAt(index).GetStreamNo() != entryIndex))
        ++index;
    const SVCDTrackEditor track = tracks.GetAt(index);
    svcd.AddPlayList(out);
    StartList(svcd, out, pgcIndex, at);
    out.SetNoOfItems(1);
    out.SetPlayItemWaitTime(static_cast<uint32_t>(track.GetPlayTime() + 0.5));
    out.GetPlayItemNos().Append().SetPlayItemNo(nextSegmentItem);
    nextSegmentItem += SegmentUnitsOf(track.GetNoOfSectors());
    at.psdOffset += 2;
    at.psdXOffset += 2;
    out.SetThisEntryNumber(entryIndex);
    OpenPlayLinks(out);
}

void CSVCDFormatter::StartPlaySequence(SVCDListPositions& at) {
    SVCDEditor svcd = plan_->GetProject().GetSVCD();
    if (svcd.GetSVCDSelectListCount() != 0) svcd.ClearSVCDSelectLists();
    if (svcd.GetSVCDPlayListCount() != 0) svcd.ClearSVCDPlayLists();
    at = SVCDListPositions{};
    // Tracks, entries and segments are numbered in separate ranges, each with its own running
    // counter. They restart here so that a new build does not go on from the last one.
    nextTrackItem = 2;
    nextEntryItem = 100;
    nextSegmentItem = 1000;
    // This entry belongs to no list. List IDs are raised before use, so it takes up the place
    // ahead of the first list's entry.
    ListIDEditor first = svcd.GetSVCDLot().Append();
    first.SetListIDOffset(0);
    first.SetListIDOffsetX(0);
}

// Call this after the last list is added, since the table sizes come from the final positions. It
// also needs the sector counts from Multiplex to count segments.
void CSVCDFormatter::FinishPlaySequence(const SVCDListPositions& at) {
    SVCDEditor svcd = plan_->GetProject().GetSVCD();
    svcd.SetMaxListID(at.listCounter);
    EditorArray<SVCDTrackEditor> tracks = svcd.GetSVCDTracks();
    uint32_t segments = 0;
    for (uint32_t j = 0; j < tracks.GetCount(); ++j) {
        const SVCDTrackEditor track = tracks.GetAt(j);
        if (track.GetIsSPItem()) segments += SegmentUnitsOf(track.GetNoOfSectors());
    }
    svcd.SetMaxSegmentNumber(segments);
    const uint32_t psdSize = (at.psdOffset + 1) * kListUnitBytes;
    svcd.SetPSDSize(psdSize);
    svcd.SetPSD_XSize((at.psdXOffset + 1) * kListUnitBytes);
    // The list data is rounded up to whole 2048-byte sectors. A final offset of 20 gives 21 * 8 =
    // 168 bytes, so one sector, and a lead of 335. Going through segment units makes the address a
    // multiple of 150.
    const uint32_t lead = (psdSize + 2047) / 2048 + kSegmentAreaLead;
    svcd.SetFirstSegmentAddress(SVCDSegmentUnits(lead) * kSegmentUnitSectors);
}

void CSVCDFormatter::BuildPlaySequence() {
    if (HasPGCChaining()) {
        BuildChainedPlaySequence();
        return;
    }
    DREditor& project = plan_->GetProject();
    SVCDEditor svcd = project.GetSVCD();
    SVCDListPositions at;
    StartPlaySequence(at);
    const bool defaultMenu = svcd.GetHasDefaultMenu();
    const uint32_t chains = project.GetPGCCount();

    for (uint32_t k = 0; k < chains; ++k) {
        PGCEditor pgc = project.GetPGCAt(k);
        // Menu lists come first because the return links of the play lists look them up below.
        // Menus without buttons have no track and would fail in AddMenuSelectList.
        if (pgc.GetDomainType() != kSVCDDomainMenu || MenuButtonCount(pgc) == 0) continue;
        SVCDSelectListEditor list;
        AddMenuSelectList(pgc, k, at, list);
    }

    // Titles whose chapters a menu may select: movies of more than one entry point, no slideshow.
    auto chapterTitle = [&](PGCEditor& pgc) {
        return !defaultMenu && pgc.GetDomainType() == kSVCDDomainTitle && IsMoviePGC(pgc) &&
               pgc.GetEntryPointCount() > 1 && !pgc.IsSlideshow();
    };
    if (!defaultMenu) {
        for (uint32_t k = 0; k < chains; ++k) {
            PGCEditor pgc = project.GetPGCAt(k);
            if (pgc.GetDomainType() != kSVCDDomainTitle || !IsMoviePGC(pgc)) continue;
            const uint32_t entries = pgc.GetEntryPointCount();
            if (entries > 1 && !pgc.IsSlideshow()) {
                for (uint32_t e = 0; e < entries; ++e) {
                    // Only chapters that a menu button leads to get a selection list; the others
                    // are reached through their play lists.
                    if (!FindMenuLinkingTo(pgc, pgc.GetEntryPointAt(e)).IsValid()) continue;
                    SVCDSelectListEditor list;
                    AddEntrySelectList(pgc, k, e, at, list);
                }
            }
            // Counts all entries of the title, linked or not, so that numbers stay in step with
            // the play lists. After a title of three entries at 100 to 102, the next title starts
            // at 103.
            if (!pgc.IsSlideshow()) nextEntryItem += entries;
        }
    }
    // The play lists count the same entries again from the start, which gives a chapter's
    // selection list and play list the same item number.
    nextEntryItem = 100;

    for (uint32_t k = 0; k < chains; ++k) {
        PGCEditor pgc = project.GetPGCAt(k);
        if (pgc.GetDomainType() != kSVCDDomainTitle) continue;
        const uint32_t entries = pgc.GetEntryPointCount();
        SVCDPlayListEditor previous;
        for (uint32_t e = 0; e < entries; ++e) {
            PGCEditor menu = FindMenuLinkingTo(pgc, pgc.GetEntryPointAt(e));
            ListIDEditor menuList;
            if (menu.IsValid()) menuList = GetMenuListID(menu);
            SVCDPlayListEditor list;
            AddTitlePlayList(pgc, k, e, at, list);
            if (menu.IsValid() && menuList.IsValid()) {
                list.SetRetListOffset(menuList.GetListIDOffset());
                list.SetRetListOffsetX(menuList.GetListIDOffsetX());
                list.SetRetPGCIndex(static_cast<uint32_t>(FindPGCIndex(menu)));
            }
            if (previous.IsValid()) {
                if (e > 0) SVCDLinkPrevious(list, svcd, previous, k, true);
                SVCDLinkNext(previous, svcd, list, k, true);
            }
            previous = list;
            // A slideshow, or a title on a disc with the default menu, is played by a single list,
            // made for entry 0.
            if (pgc.IsSlideshow() || defaultMenu) break;
        }
    }

    // Linking waits until all lists exist, since links point forward as well as back. Chapters go
    // before menus: LinkMenuSelectList picks chapter lists by their return index, which
    // LinkEntrySelectList copies from the play lists.
    for (uint32_t k = 0; k < chains; ++k) {
        PGCEditor pgc = project.GetPGCAt(k);
        if (!chapterTitle(pgc)) continue;
        const uint32_t entries = pgc.GetEntryPointCount();
        for (uint32_t e = 0; e < entries; ++e)
            if (FindMenuLinkingTo(pgc, pgc.GetEntryPointAt(e)).IsValid()) LinkEntrySelectList(pgc, k, e);
    }
    for (uint32_t k = 0; k < chains; ++k) {
        PGCEditor pgc = project.GetPGCAt(k);
        if (pgc.GetDomainType() == kSVCDDomainTitle) LinkTitlePlayList(pgc);
    }
    for (uint32_t k = 0; k < chains; ++k) {
        PGCEditor pgc = project.GetPGCAt(k);
        if (pgc.GetDomainType() == kSVCDDomainMenu && MenuButtonCount(pgc) != 0) LinkMenuSelectList(pgc);
    }

    // A title's list without a previous link replays itself.
    auto replaysItself = [&](uint32_t pgcIndex) {
        if (pgcIndex >= chains) return false;
        PGCEditor pgc = project.GetPGCAt(pgcIndex);
        return pgc.IsTitle() && !pgc.IsSlideshow();
    };
    auto previousToSelf = [&](auto& list) {
        // Runs after all linking, so it touches only lists whose previous link nobody has set,
        // such as the first chapter of a title that no other title leads to.
        if (!replaysItself(list.GetThisPGCIndex()) || list.GetPrevListOffset() != kSVCDOpenLink) return;
        const ListIDEditor own = svcd.GetSVCDLotEntryAt(list.GetListID());
        list.SetPrevListOffset(own.GetListIDOffset());
        if (!plan_->IsSVCD()) list.SetPrevListOffsetX(own.GetListIDOffsetX());
    };
    for (uint32_t i = 0; i < svcd.GetSVCDSelectListCount(); ++i) {
        SVCDSelectListEditor list;
        svcd.GetSelectList(i, list);
        previousToSelf(list);
    }
    for (uint32_t i = 0; i < svcd.GetSVCDPlayListCount(); ++i) {
        SVCDPlayListEditor list;
        svcd.GetPlayList(i, list);
        previousToSelf(list);
    }

    FinishPlaySequence(at);

    for (uint32_t i = 0; i < svcd.GetSVCDSelectListCount(); ++i) {
        SVCDSelectListEditor list;
        svcd.GetSelectList(i, list);
        PGCEditor pgc = project.GetPGCAt(list.GetThisPGCIndex());
        // Menus wait 255 unless the disc has the default menu; chapter lists get 0.
        list.SetWaitTimeForTimeout(pgc.IsMenu() && !defaultMenu ? 255 : 0);
        SVCDSetSelectTiming(list, pgc);
    }
    for (uint32_t i = 0; i < svcd.GetSVCDPlayListCount(); ++i) {
        SVCDPlayListEditor list;
        svcd.GetPlayList(i, list);
        list.SetPlayingTime(0);
        list.SetAutoPauseWaitTime(5);
    }
}
