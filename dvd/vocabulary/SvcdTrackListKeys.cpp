// Key definitions of the (S)VCD tracks and of the selection, play and command lists of the play sequence.
#include "dvd/vocabulary/SvcdTrackListKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::SVCDTrackKeys {
// Defines the keys that describe (S)VCD track nodes and the list nodes of the play sequence, one
// namespace per kind of node. Within a namespace each key has its own slot number, kKeys lists the
// key addresses in slot order, and kElements, where there are arrays, ties each array key to the
// name of its elements. kGroup gathers the node name, the prototype slot and these ranges into one
// description of the node kind. Element names lead from one namespace to another: "SVCDTrack"
// reaches "AVTrack" through AVTracks, and "AVTrack" reaches "EStream" through EStreams.
PrototypeSlot kPrototype;
NameRecord kNodeName("SVCDTrack");
// The last argument is the slot. Slots run from 0 to 21 in alphabetical order without regard to
// case, so AudioDescription precedes AVTrackNo. A key inserted in the middle moves the slot of
// each key after it, and kKeys has to follow.
const AVTreeKey AudioDescription = AVTreeKey::MakeInt("AudioDescription", 2, 0, 0);
const AVTreeKey AVTrackNo = AVTreeKey::MakeInt("AVTrackNo", 0, 0, 1);
// An array key takes only a name and a slot, with no value argument as the scalar keys have. What
// its elements are called is recorded apart from it, in kElements.
const AVTreeKey AVTracks = AVTreeKey::MakeArray("AVTracks", 2);
const AVTreeKey EntryPoints = AVTreeKey::MakeArray("EntryPoints", 3);
const AVTreeKey IsHighRes = AVTreeKey::MakeBool("IsHighRes", false, 0, 4);
const AVTreeKey IsMotionSPItem = AVTreeKey::MakeBool("IsMotionSPItem", false, 0, 5);
const AVTreeKey IsNotFirstSPItem = AVTreeKey::MakeBool("IsNotFirstSPItem", false, 0, 6);
const AVTreeKey IsPal = AVTreeKey::MakeBool("IsPal", false, 0, 7);
const AVTreeKey IsSlideShow = AVTreeKey::MakeBool("IsSlideShow", false, 0, 8);
const AVTreeKey IsSPItem = AVTreeKey::MakeBool("IsSPItem", false, 0, 9);
const AVTreeKey IsStillMovie = AVTreeKey::MakeBool("IsStillMovie", false, 0, 10);
const AVTreeKey MPEGType = AVTreeKey::MakeInt("MPEGType", 0, 0, 11);
const AVTreeKey NoOfSectors = AVTreeKey::MakeInt("NoOfSectors", 0, 0, 12);
const AVTreeKey NumOfButtons = AVTreeKey::MakeInt("NumOfButtons", 0, 0, 13);
const AVTreeKey OGTDescription = AVTreeKey::MakeInt("OGTDescription", 0, 0, 14);
// The text PGCRef and the integer PGCRefNo are separate keys with slots 15 and 16; nothing in
// these definitions derives one from the other.
const AVTreeKey PGCRef = AVTreeKey::MakeString("PGCRef", "", 0, 15);
const AVTreeKey PGCRefNo = AVTreeKey::MakeInt("PGCRefNo", 0, 0, 16);
const AVTreeKey PlayTime = AVTreeKey::MakeDouble("PlayTime", 0.0, 0, 17);
const AVTreeKey SPItemNo = AVTreeKey::MakeInt("SPItemNo", 0, 0, 18);
const AVTreeKey StartSector = AVTreeKey::MakeInt("StartSector", 0, 0, 19);
const AVTreeKey StreamNo = AVTreeKey::MakeInt("StreamNo", 0, 0, 20);
// Declared with 6, as AudioDescription is with 2; the other integer keys of this node are declared
// with 0.
const AVTreeKey VideoDescription = AVTreeKey::MakeInt("VideoDescription", 6, 0, 21);
// This text has to equal kNodeName in AVTrackKeys. The two are separate records, so a change to
// one does not carry over to the other.
NameRecord AVTracksElement("AVTrack");
NameRecord EntryPointsElement("EP");
// The position in this table equals the slot: &PGCRef is entry 15 and has slot 15. A new key also
// needs its extern declaration in the header, because a namespace-scope const without one is
// visible only in this file.
constinit const AVTreeKey* const kKeys[] = {
    &AudioDescription, &AVTrackNo, &AVTracks, &EntryPoints, &IsHighRes, &IsMotionSPItem, &IsNotFirstSPItem,
    &IsPal, &IsSlideShow, &IsSPItem, &IsStillMovie, &MPEGType, &NoOfSectors, &NumOfButtons, &OGTDescription,
    &PGCRef, &PGCRefNo, &PlayTime, &SPItemNo, &StartSector, &StreamNo, &VideoDescription,
};
// One row for each array key, found by the key's address and not by its text. An array key added
// above needs a row here and an element name record.
constinit const ElementRecord kElements[] = {
    {&AVTracks, &AVTracksElement},
    {&EntryPoints, &EntryPointsElement},
};
// The ranges are half open, and their ends come from the arrays themselves, so a new row needs no
// count to be changed. constinit makes the compiler reject the group unless it can be initialised
// statically; it holds addresses only, so it does not depend on the keys being constructed first.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::SVCDTrackKeys

namespace DravelCore::AVTrackKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AVTrack");
// Second step down from a track: the elements of this array are "EStream" nodes, which EStreamKeys
// describes.
const AVTreeKey EStreams = AVTreeKey::MakeArray("EStreams", 0);
const AVTreeKey TrackType = AVTreeKey::MakeInt("TrackType", 0, 0, 1);
NameRecord EStreamsElement("EStream");
constinit const AVTreeKey* const kKeys[] = {
    &EStreams, &TrackType,
};
constinit const ElementRecord kElements[] = {
    {&EStreams, &EStreamsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::AVTrackKeys

namespace DravelCore::EStreamKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("EStream");
const AVTreeKey StreamBytes = AVTreeKey::MakeInt("StreamBytes", 0, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &StreamBytes,
};
// This node has no array key, so the element range is a pair of null pointers. Begin equals end,
// and a loop over the range runs zero times.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::EStreamKeys

namespace DravelCore::EPKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("EP");
// The time is a double key and the sector address an integer key, so the two need accessors of
// different types.
const AVTreeKey RelativeTime = AVTreeKey::MakeDouble("RelativeTime", 0.0, 0, 0);
const AVTreeKey SectorAddress = AVTreeKey::MakeInt("SectorAddress", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &RelativeTime, &SectorAddress,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::EPKeys

namespace DravelCore::SVCDSelectListKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SVCDSelectList");
// BaseSelectionNo, ListID, NoOfSelctions and PlayItemNo are declared with 1; the other integer
// keys of this node are declared with 0.
const AVTreeKey BaseSelectionNo = AVTreeKey::MakeInt("BaseSelectionNo", 1, 0, 0);
// Default, Next, Prev and Ret each have the same four keys in adjacent slots: ListOffset,
// ListOffsetX, ListSelectionArea and PGCIndex. They occupy slots 1 to 4, 8 to 11, 14 to 17 and 18
// to 21.
const AVTreeKey DefaultListOffset = AVTreeKey::MakeInt("DefaultListOffset", 0, 0, 1);
const AVTreeKey DefaultListOffsetX = AVTreeKey::MakeInt("DefaultListOffsetX", 0, 0, 2);
const AVTreeKey DefaultListSelectionArea = AVTreeKey::MakeInt("DefaultListSelectionArea", 0, 0, 3);
const AVTreeKey DefaultPGCIndex = AVTreeKey::MakeInt("DefaultPGCIndex", 0, 0, 4);
const AVTreeKey JumpTimeing = AVTreeKey::MakeBool("JumpTimeing", false, 0, 5);
const AVTreeKey ListID = AVTreeKey::MakeInt("ListID", 1, 0, 6);
const AVTreeKey LoopCount = AVTreeKey::MakeInt("LoopCount", 0, 0, 7);
const AVTreeKey NextListOffset = AVTreeKey::MakeInt("NextListOffset", 0, 0, 8);
const AVTreeKey NextListOffsetX = AVTreeKey::MakeInt("NextListOffsetX", 0, 0, 9);
const AVTreeKey NextListSelectionArea = AVTreeKey::MakeInt("NextListSelectionArea", 0, 0, 10);
const AVTreeKey NextPGCIndex = AVTreeKey::MakeInt("NextPGCIndex", 0, 0, 11);
// The string, letter for letter, is the name the key carries. Renaming the C++ identifier alone
// leaves that name as it is.
const AVTreeKey NoOfSelctions = AVTreeKey::MakeInt("NoOfSelctions", 1, 0, 12);
const AVTreeKey PlayItemNo = AVTreeKey::MakeInt("PlayItemNo", 1, 0, 13);
const AVTreeKey PrevListOffset = AVTreeKey::MakeInt("PrevListOffset", 0, 0, 14);
const AVTreeKey PrevListOffsetX = AVTreeKey::MakeInt("PrevListOffsetX", 0, 0, 15);
const AVTreeKey PrevListSelectionArea = AVTreeKey::MakeInt("PrevListSelectionArea", 0, 0, 16);
const AVTreeKey PrevPGCIndex = AVTreeKey::MakeInt("PrevPGCIndex", 0, 0, 17);
const AVTreeKey RetListOffset = AVTreeKey::MakeInt("RetListOffset", 0, 0, 18);
const AVTreeKey RetListOffsetX = AVTreeKey::MakeInt("RetListOffsetX", 0, 0, 19);
const AVTreeKey RetListSelectionArea = AVTreeKey::MakeInt("RetListSelectionArea", 0, 0, 20);
const AVTreeKey RetPGCIndex = AVTreeKey::MakeInt("RetPGCIndex", 0, 0, 21);
const AVTreeKey SelectionAreaEntries = AVTreeKey::MakeArray("SelectionAreaEntries", 22);
// A Boolean key in spite of the plural name: it holds one true or false, not a set of bits.
const AVTreeKey SelectionListFlags = AVTreeKey::MakeBool("SelectionListFlags", false, 0, 23);
const AVTreeKey SelectionOffsets = AVTreeKey::MakeArray("SelectionOffsets", 24);
const AVTreeKey ThisEntryNumber = AVTreeKey::MakeInt("ThisEntryNumber", 0, 0, 25);
const AVTreeKey ThisPGCIndex = AVTreeKey::MakeInt("ThisPGCIndex", 0, 0, 26);
// The timeout target has three keys, slots 27 to 29, and no ListSelectionArea key like the four
// targets above. Code that treats all targets alike has to allow for that.
const AVTreeKey TimeoutListOffset = AVTreeKey::MakeInt("TimeoutListOffset", 0, 0, 27);
const AVTreeKey TimeoutListOffsetX = AVTreeKey::MakeInt("TimeoutListOffsetX", 0, 0, 28);
const AVTreeKey TimeoutPGCIndex = AVTreeKey::MakeInt("TimeoutPGCIndex", 0, 0, 29);
const AVTreeKey WaitTimeForTimeout = AVTreeKey::MakeInt("WaitTimeForTimeout", 0, 0, 30);
NameRecord SelectionAreaEntriesElement("SA");
NameRecord SelectionOffsetsElement("SOF");
// 31 entries for slots 0 to 30. With a table this long, check a new entry by position:
// &SelectionAreaEntries is entry 22, the same as its slot.
constinit const AVTreeKey* const kKeys[] = {
    &BaseSelectionNo, &DefaultListOffset, &DefaultListOffsetX, &DefaultListSelectionArea, &DefaultPGCIndex,
    &JumpTimeing, &ListID, &LoopCount, &NextListOffset, &NextListOffsetX, &NextListSelectionArea,
    &NextPGCIndex, &NoOfSelctions, &PlayItemNo, &PrevListOffset, &PrevListOffsetX, &PrevListSelectionArea,
    &PrevPGCIndex, &RetListOffset, &RetListOffsetX, &RetListSelectionArea, &RetPGCIndex,
    &SelectionAreaEntries, &SelectionListFlags, &SelectionOffsets, &ThisEntryNumber, &ThisPGCIndex,
    &TimeoutListOffset, &TimeoutListOffsetX, &TimeoutPGCIndex, &WaitTimeForTimeout,
};
// The two arrays have different element kinds: "SA" nodes carry an area, while "SOF" nodes carry
// an offset pair.
constinit const ElementRecord kElements[] = {
    {&SelectionAreaEntries, &SelectionAreaEntriesElement},
    {&SelectionOffsets, &SelectionOffsetsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::SVCDSelectListKeys

namespace DravelCore::SAKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SA");
const AVTreeKey SelectionArea = AVTreeKey::MakeInt("SelectionArea", 0, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &SelectionArea,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::SAKeys

namespace DravelCore::SOFKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SOF");
// The same pairing of an offset with an OffsetX key as in the list targets of SVCDSelectListKeys,
// here once for each array element.
const AVTreeKey SelectionOffset = AVTreeKey::MakeInt("SelectionOffset", 0, 0, 0);
const AVTreeKey SelectionOffsetX = AVTreeKey::MakeInt("SelectionOffsetX", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &SelectionOffset, &SelectionOffsetX,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::SOFKeys

namespace DravelCore::SVCDPlayListKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SVCDPlayList");
const AVTreeKey AutoPauseWaitTime = AVTreeKey::MakeInt("AutoPauseWaitTime", 0, 0, 0);
// ListID occurs in three list kinds with different slots: 1 here, 6 in the selection list and 2 in
// the command list. A key therefore belongs to its namespace and cannot stand in for its namesake.
const AVTreeKey ListID = AVTreeKey::MakeInt("ListID", 1, 0, 1);
// Next, Prev and Ret have three keys each here, in slots 2 to 4, 9 to 11 and 12 to 14. Unlike in
// the selection list, there is no ListSelectionArea key among them.
const AVTreeKey NextListOffset = AVTreeKey::MakeInt("NextListOffset", 0, 0, 2);
const AVTreeKey NextListOffsetX = AVTreeKey::MakeInt("NextListOffsetX", 0, 0, 3);
const AVTreeKey NextPGCIndex = AVTreeKey::MakeInt("NextPGCIndex", 0, 0, 4);
// A stored number of its own, declared with 1. Nothing in these definitions ties it to the length
// of PlayItemNos.
const AVTreeKey NoOfItems = AVTreeKey::MakeInt("NoOfItems", 1, 0, 5);
const AVTreeKey PlayingTime = AVTreeKey::MakeInt("PlayingTime", 0, 0, 6);
const AVTreeKey PlayItemNos = AVTreeKey::MakeArray("PlayItemNos", 7);
const AVTreeKey PlayItemWaitTime = AVTreeKey::MakeInt("PlayItemWaitTime", 0, 0, 8);
const AVTreeKey PrevListOffset = AVTreeKey::MakeInt("PrevListOffset", 0, 0, 9);
const AVTreeKey PrevListOffsetX = AVTreeKey::MakeInt("PrevListOffsetX", 0, 0, 10);
const AVTreeKey PrevPGCIndex = AVTreeKey::MakeInt("PrevPGCIndex", 0, 0, 11);
const AVTreeKey RetListOffset = AVTreeKey::MakeInt("RetListOffset", 0, 0, 12);
const AVTreeKey RetListOffsetX = AVTreeKey::MakeInt("RetListOffsetX", 0, 0, 13);
const AVTreeKey RetPGCIndex = AVTreeKey::MakeInt("RetPGCIndex", 0, 0, 14);
const AVTreeKey ThisEntryNumber = AVTreeKey::MakeInt("ThisEntryNumber", 0, 0, 15);
const AVTreeKey ThisPGCIndex = AVTreeKey::MakeInt("ThisPGCIndex", 0, 0, 16);
// Must match kNodeName in PINKeys, where each element has a single PlayItemNo.
NameRecord PlayItemNosElement("PIN");
constinit const AVTreeKey* const kKeys[] = {
    &AutoPauseWaitTime, &ListID, &NextListOffset, &NextListOffsetX, &NextPGCIndex, &NoOfItems, &PlayingTime,
    &PlayItemNos, &PlayItemWaitTime, &PrevListOffset, &PrevListOffsetX, &PrevPGCIndex, &RetListOffset,
    &RetListOffsetX, &RetPGCIndex, &ThisEntryNumber, &ThisPGCIndex,
};
constinit const ElementRecord kElements[] = {
    {&PlayItemNos, &PlayItemNosElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::SVCDPlayListKeys

namespace DravelCore::PINKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("PIN");
// Shares its text and its declared value 1 with the PlayItemNo of the selection list, but has slot
// 0 here and slot 13 there.
const AVTreeKey PlayItemNo = AVTreeKey::MakeInt("PlayItemNo", 1, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &PlayItemNo,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::PINKeys

namespace DravelCore::SVCDCommandListKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SVCDCommandList");
const AVTreeKey CommandCount = AVTreeKey::MakeInt("CommandCount", 1, 0, 0);
// The commands are the elements of this array, named "CommLst"; CommandCount is a separate integer
// key beside it.
const AVTreeKey CommandLists = AVTreeKey::MakeArray("CommandLists", 1);
const AVTreeKey ListID = AVTreeKey::MakeInt("ListID", 1, 0, 2);
NameRecord CommandListsElement("CommLst");
constinit const AVTreeKey* const kKeys[] = {
    &CommandCount, &CommandLists, &ListID,
};
constinit const ElementRecord kElements[] = {
    {&CommandLists, &CommandListsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::SVCDCommandListKeys

namespace DravelCore::CommLstKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("CommLst");
const AVTreeKey CommandType = AVTreeKey::MakeInt("CommandType", 0, 0, 0);
// The lower-case name still sorts after CommandType because the slot order disregards case. The
// strings keep their case as written.
const AVTreeKey condition = AVTreeKey::MakeInt("condition", 0, 0, 1);
const AVTreeKey dddd = AVTreeKey::MakeInt("dddd", 0, 0, 2);
const AVTreeKey i = AVTreeKey::MakeInt("i", 0, 0, 3);
const AVTreeKey idx = AVTreeKey::MakeInt("idx", 0, 0, 4);
const AVTreeKey j = AVTreeKey::MakeInt("j", 0, 0, 5);
const AVTreeKey k = AVTreeKey::MakeInt("k", 0, 0, 6);
const AVTreeKey l = AVTreeKey::MakeInt("l", 0, 0, 7);
const AVTreeKey xxx = AVTreeKey::MakeInt("xxx", 0, 0, 8);
// Each key of this node is an integer declared with 0, so only the slot and the name tell the
// entries apart.
constinit const AVTreeKey* const kKeys[] = {
    &CommandType, &condition, &dddd, &i, &idx, &j, &k, &l, &xxx,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::CommLstKeys

// clang-format on
