// Shared pieces of the play sequence builders: the open-link mark, the link setters between lists and
// the selection-list timing.
#pragma once

#include <cstdint>

#include "dvd/model/PGCEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/tree/editors/EditorArray.h"

// A link field no list has been given yet (all 32 bits set).
inline constexpr uint32_t kSVCDOpenLink = 0xFFFFFFFFu;
// Program-chain domains the play sequence tells apart.
inline constexpr int32_t kSVCDDomainMenu = 3;
inline constexpr int32_t kSVCDDomainTitle = 4;

// The "ListID" element of a list: the positions at which it begins.
template <class List> ListIDEditor SVCDListIDOf(SVCDEditor& svcd, const List& list) {
    return svcd.GetSVCDLotEntryAt(list.GetListID());
}

// `from`'s next, previous or return link goes to `to` of chain `pgcIndex`; `withX` also copies the
// extended-file offset.
template <class From, class To>
void SVCDLinkNext(From& from, SVCDEditor& svcd, const To& to, uint32_t pgcIndex, bool withX) {
    const ListIDEditor id = SVCDListIDOf(svcd, to);
    from.SetNextListOffset(id.GetListIDOffset());
    if (withX) from.SetNextListOffsetX(id.GetListIDOffsetX());
    from.SetNextPGCIndex(pgcIndex);
}
template <class From, class To>
void SVCDLinkPrevious(From& from, SVCDEditor& svcd, const To& to, uint32_t pgcIndex, bool withX) {
    const ListIDEditor id = SVCDListIDOf(svcd, to);
    from.SetPrevListOffset(id.GetListIDOffset());
    if (withX) from.SetPrevListOffsetX(id.GetListIDOffsetX());
    from.SetPrevPGCIndex(pgcIndex);
}
template <class From, class To>
void SVCDLinkReturn(From& from, SVCDEditor& svcd, const To& to, uint32_t pgcIndex, bool withX) {
    const ListIDEditor id = SVCDListIDOf(svcd, to);
    from.SetRetListOffset(id.GetListIDOffset());
    if (withX) from.SetRetListOffsetX(id.GetListIDOffsetX());
    from.SetRetPGCIndex(pgcIndex);
}
// Only the offsets: the caller sets "TimeoutPGCIndex".
template <class To> void SVCDLinkTimeout(SVCDSelectListEditor& from, SVCDEditor& svcd, const To& to) {
    const ListIDEditor id = SVCDListIDOf(svcd, to);
    from.SetTimeoutListOffset(id.GetListIDOffset());
    from.SetTimeoutListOffsetX(id.GetListIDOffsetX());
}

// One more selection of `from`, leading to `to`: an "SOF" with the target's offset, and on a VCD its
// extended offset; on an SVCD an empty "SA" instead.
template <class To>
void SVCDAppendSelection(SVCDSelectListEditor& from, SVCDEditor& svcd, const To& to, bool isSVCD) {
    const ListIDEditor id = SVCDListIDOf(svcd, to);
    SOFEditor offset = from.GetSelectionOffsets().Append();
    offset.SetSelectionOffset(id.GetListIDOffset());
    if (isSVCD) {
        from.GetSelectionAreaEntries().Append();
    } else {
        offset.SetSelectionOffsetX(id.GetListIDOffsetX());
    }
}

// A motion menu's list loops without waiting; any other list plays once and waits for a jump.
inline void SVCDSetSelectTiming(SVCDSelectListEditor& list, PGCEditor& pgc) {
    if (pgc.IsMotionMenu()) {
        list.SetLoopCount(0);
        list.SetJumpTimeing(false);
        list.SetWaitTimeForTimeout(0);
    } else {
        list.SetLoopCount(1);
        list.SetJumpTimeing(true);
    }
}
