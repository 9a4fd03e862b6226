// The play sequence descriptor (PSD.SVD, PSD.VCD, PSD_X.VCD): selection lists with their button
// areas, play lists and the end list, from the lists of the project's "SVCD" node.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/control/SVCDMenuButtons.h"
#include "dvd/vcd/control/SVCDTableRecords.h"
#include "dvd/vcd/control/SVCDWriterSupport.h"
#include "dvd/vcd/formatter/SVCDMenuButtonList.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"
#include "dvd/vocabulary/LinkKeywords.h"
#include "dvd/vocabulary/MenuCommonKeys.h"

namespace {

// Every list starts on a multiple of this, matching the default 8 of SVD_INFO::offsetMultiplier
// and the 8-byte units of the list-ID table. It also sizes the zero buffer in PsdZeros.
constexpr uint32_t kPsdListAlign = 8;
// Replaces the 0x18 that the SELECT_LIST layout gives by default, in the extended file only.
constexpr uint32_t kPsdSelectListTypeX = 0x1A;
constexpr uint32_t kPsdAreaHeaderBytes = 16; // the areas of the previous, next, return and default keys
constexpr uint8_t kPsdEndListType = 0x1F;

// The result is 0 to 7: 26 bytes need 6 more to reach 32, and 32 bytes need none.
uint32_t PsdPadding(std::size_t bytes) {
    return SVCDPaddingTo(bytes, kPsdListAlign);
}

// n may be at most kPsdListAlign, the size of the local buffer; PsdPadding stays below that.
void PsdZeros(std::ostream& out, uint32_t n) {
    const char zeros[kPsdListAlign] = {};
    out.write(zeros, n);
}

// The product is formed in 64 bits so that a large coordinate times 255 can't overflow. In a frame
// 720 wide, 360 gives 91800 / 720 = 127 and the right edge 720 gives 255.
uint8_t AreaCoordinate(int32_t at, int32_t extent) {
    if (extent == 0) return 0;
    return static_cast<uint8_t>(static_cast<int64_t>(at) * 255 / extent);
}

} // namespace

// Four passes over the same kinds build the order, and each pass walks the indices upward, which
// keeps the given order inside a group. Kinds 4, 0, 3, 5 give the indices 1, 2, 3, 0.
std::vector<uint32_t> SVCDButtonSelectionOrder(const std::vector<std::string>& labels) {
    std::vector<int32_t> kinds;
    kinds.reserve(labels.size());
    // Each label is parsed once here, so the passes compare plain numbers.
    for (const std::string& label : labels) kinds.push_back(LinkKeywords::ReadLink(label).kind);
    std::vector<uint32_t> order;
    auto pass = [&](auto takes) {
        for (uint32_t i = 0; i < kinds.size(); ++i)
            if (takes(kinds[i])) order.push_back(i);
    };
    // This pass must exclude exactly the kinds the later passes take; otherwise an index would
    // appear twice or be lost.
    pass([](int32_t kind) {
        return kind != kButtonKindReturn && kind != kButtonKindNext && kind != kButtonKindPrevious;
    });
    pass([](int32_t kind) { return kind == kButtonKindReturn; });
    pass([](int32_t kind) { return kind == kButtonKindPrevious; });
    pass([](int32_t kind) { return kind == kButtonKindNext; });
    return order;
}

// The far edges are scaled from the sum, not by adding a scaled width: left 100 and width 50 in a
// frame 720 wide give 35 and 53, where adding the scaled width 17 would give 52. The frame's own
// left and top play no part, so button positions count from its corner.
std::array<uint8_t, 4> SVCDButtonArea(const PixelRect& button, const PixelRect& frame) {
    return {AreaCoordinate(button.left, frame.width), AreaCoordinate(button.top, frame.height),
            AreaCoordinate(button.left + button.width, frame.width),
            AreaCoordinate(button.top + button.height, frame.height)};
}

SVCDPSDWriter::SVCDPSDWriter(SVCDVolumePlan* plan) : SVCDPSDWriter(plan, false) {}

// The kind of disc is read from the plan once, here. Together with the extended flag it decides
// the file name, which offsets are read and whether menus get button areas.
SVCDPSDWriter::SVCDPSDWriter(SVCDVolumePlan* plan, bool extendedFile)
    : SVCDBaseWriter(plan), isSVCD(plan->IsSVCD()), extended(extendedFile) {}

SVCDPSDWriter::~SVCDPSDWriter() = default;

// Appends the bounds in selection order, so that element k of `out` belongs to selection k. The
// order holds indices into `labels`, which is filled in the button list's own order, so the same
// index fetches the button again.
void SVCDPSDWriter::CollectButtonBounds(PGCEditor& pgc, std::vector<PixelRect>& out) {
    const SVCDMenuButtonList buttons(pgc);
    std::vector<std::string> labels;
    for (uint32_t i = 0; i < buttons.GetCount(); ++i) labels.push_back(buttons.GetAt(i).GetLabel());
    const PixelRect frame = GetDefaultFrameRect();
    for (const uint32_t i : SVCDButtonSelectionOrder(labels))
        out.push_back(buttons.GetAt(i).GetPixelBounds(frame, MenuItemMinSize));
}

// Turns one list of the project into a record plus its area bytes. The offsets are read from the
// project, not worked out here, so they have to be stored there before Prepare runs.
void SVCDPSDWriter::AddSelectionList(SVCDSelectListEditor& source) {
    PGCEditor pgc = plan->GetProject().GetPGCAt(source.GetThisPGCIndex());
    const bool menu = pgc.IsMenu();
    std::vector<PixelRect> buttons;
    // A list that isn't a menu keeps no buttons, which makes its count 0 and leaves it without
    // selections or areas.
    if (menu) CollectButtonBounds(pgc, buttons);

    // The selection entries are bound with this record as their parent; on the heap its address
    // stays the same when the pointer moves into selectionLists.
    auto list = std::make_shared<SELECT_LIST>();
    uint8_t* own = nullptr;
    list->Bind(&own, nullptr);
    // Needs the buffer from Bind, and has to come before the first Set because it wipes the fixed
    // part.
    ResetSVCDRecord(*list);
    // A menu in PSD.VCD gets no areas, while the same menu in PSD_X.VCD does. Its length therefore
    // differs between the two files, and list positions with it, which is why each file has its
    // own set of offsets.
    const bool withAreas = menu && (isSVCD || extended);
    list->count.Set(static_cast<uint32_t>(buttons.size()));
    list->baseSelection.Set(1);
    list->listID.Set(source.GetListID());
    list->flags.Set(withAreas ? 1 : 0);
    if (extended) {
        list->listType.Set(kPsdSelectListTypeX);
        list->prevOffset.Set(source.GetPrevListOffsetX());
        list->nextOffset.Set(source.GetNextListOffsetX());
        list->returnOffset.Set(source.GetRetListOffsetX());
        list->defaultOffset.Set(source.GetDefaultListOffsetX());
        list->timeoutOffset.Set(source.GetTimeoutListOffsetX());
    } else {
        list->prevOffset.Set(source.GetPrevListOffset());
        list->nextOffset.Set(source.GetNextListOffset());
        list->returnOffset.Set(source.GetRetListOffset());
        list->defaultOffset.Set(source.GetDefaultListOffset());
        list->timeoutOffset.Set(source.GetTimeoutListOffset());
    }
    list->waitTime.Set(menu ? source.GetWaitTimeForTimeout() : 0);
    // Loop count and jump timing share one byte, 7 bits and 1 bit, so the loop count has room for
    // 0 to 127.
    list->loopCount.Set(source.GetLoopCount());
    list->jumpTiming.Set(source.GetJumpTimeing() ? 1 : 0);
    list->playItem.Set(source.GetPlayItemNo());

    MakeSVCDRecordEntries(list->selections, buttons.size(), *list);
    EditorArray<SOFEditor> offsets = source.GetSelectionOffsets();
    // Stored offset k goes to the k-th button in selection order, so the project's offsets must
    // follow the order of SVCDButtonSelectionOrder.
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        const SOFEditor offset = offsets.GetAt(static_cast<uint32_t>(k));
        list->selections[k].listOffset.Set(extended ? offset.GetSelectionOffsetX()
                                                    : offset.GetSelectionOffset());
    }

    SelectionEntry entry{list, {}};
    if (withAreas) {
        // The areas of the four keys stay zero and the buttons follow at 4 bytes each: three
        // buttons make 16 + 12 = 28 bytes. These bytes lie outside the record's layout, so WriteTo
        // and GetSize add them separately.
        entry.areas.assign(kPsdAreaHeaderBytes, 0);
        const PixelRect frame = GetDefaultFrameRect();
        for (const PixelRect& button : buttons) {
            const std::array<uint8_t, 4> area = SVCDButtonArea(button, frame);
            entry.areas.insert(entry.areas.end(), area.begin(), area.end());
        }
    }
    selectionLists.push_back(std::move(entry));
}

// Builds a play list record the same way, but with the default list type in both the plain and the
// extended file; only the three list offsets differ.
void SVCDPSDWriter::AddPlayList(SVCDPlayListEditor& source) {
    auto list = std::make_shared<PLAY_LIST>();
    uint8_t* own = nullptr;
    list->Bind(&own, nullptr);
    ResetSVCDRecord(*list);
    list->count.Set(source.GetNoOfItems());
    list->listID.Set(source.GetListID());
    list->prevOffset.Set(extended ? source.GetPrevListOffsetX() : source.GetPrevListOffset());
    list->nextOffset.Set(extended ? source.GetNextListOffsetX() : source.GetNextListOffset());
    list->returnOffset.Set(extended ? source.GetRetListOffsetX() : source.GetRetListOffset());
    list->playingTime.Set(source.GetPlayingTime());
    list->itemWaitTime.Set(source.GetPlayItemWaitTime());
    list->autoPauseWaitTime.Set(source.GetAutoPauseWaitTime());
    // As many items as the count field now holds (its low 8 bits).
    const uint32_t items = list->count.Get();
    MakeSVCDRecordEntries(list->items, items, *list);
    for (uint32_t k = 0; k < items; ++k)
        list->items[k].playItem.Set(source.GetPlayItemNoAt(k).GetPlayItemNo());
    playLists.push_back(std::move(list));
}

// Fills the lists that GetSize and WriteTo use, so it must run before them. It appends without
// emptying selectionLists or playLists and so expects to run once per writer.
void SVCDPSDWriter::Prepare() {
    SVCDEditor svcd = plan->GetProject().GetSVCD();
    const uint32_t ids = svcd.GetSVCDLotCount();
    const uint32_t selectCount = svcd.GetSVCDSelectListCount();
    const uint32_t playCount = svcd.GetSVCDPlayListCount();
    // Entry 0 of the list-ID table belongs to no list. A selection list wins over a play list of the
    // same id, the first of each kind over later ones; an id with neither is skipped. One pass over
    // each kind finds the lists by id, so the cost is linear in the lists.
    std::unordered_map<uint32_t, uint32_t> selectById, playById;
    for (uint32_t i = 0; i < selectCount; ++i) {
        SVCDSelectListEditor select;
        svcd.GetSelectList(i, select);
        const uint32_t id = select.GetListID();
        // emplace keeps the entry already there, which is what makes the first list of an id win;
        // assigning through operator[] would let the last one win. With a count of 4, ids 1 to 3
        // are accepted.
        if (id >= 1 && id < ids) selectById.emplace(id, i);
    }
    for (uint32_t i = 0; i < playCount; ++i) {
        SVCDPlayListEditor play;
        svcd.GetPlayList(i, play);
        const uint32_t id = play.GetListID();
        // Relies on the selection pass being finished, since it looks up ids in selectById.
        if (id >= 1 && id < ids && selectById.count(id) == 0) playById.emplace(id, i);
    }
    for (uint32_t id = 1; id < ids; ++id) {
        if (const auto select = selectById.find(id); select != selectById.end()) {
            SVCDSelectListEditor list;
            svcd.GetSelectList(select->second, list);
            AddSelectionList(list);
        } else if (const auto play = playById.find(id); play != playById.end()) {
            SVCDPlayListEditor list;
            svcd.GetPlayList(play->second, list);
            AddPlayList(list);
        }
    }
    endList[0] = kPsdEndListType;
}

// All selection lists come first, then all play lists, each group by rising id: play list 1,
// selection list 2 and play list 3 are written as 2, 1, 3. The stored offsets must describe this
// order.
void SVCDPSDWriter::WriteTo(std::ostream& out) {
    for (SelectionEntry& entry : selectionLists) {
        const uint32_t size = entry.list->Size(0);
        entry.list->Write(out, true);
        out.write(reinterpret_cast<const char*>(entry.areas.data()),
                  static_cast<std::streamsize>(entry.areas.size()));
        // Padding counts record and areas together, because no gap lies between them.
        PsdZeros(out, PsdPadding(size + entry.areas.size()));
    }
    for (const std::shared_ptr<PLAY_LIST>& list : playLists) {
        const uint32_t size = list->Size(0);
        list->Write(out, true);
        PsdZeros(out, PsdPadding(size));
    }
    out.write(reinterpret_cast<const char*>(endList), sizeof endList);
}

// The extended file is chosen first, whatever the kind of disc.
void SVCDPSDWriter::Write() {
    if (extended)
        WriteFileAt(plan->GetExtFilePath("PSD_X.VCD"), true);
    else
        WriteFileAt(plan->GetControlFilePath(isSVCD ? "PSD.SVD" : "PSD.VCD"), true);
}

// Must add up exactly what WriteTo puts out, padding included and none after the end list. A
// selection list without selections or areas takes 20 + 4 = 24 bytes.
uint32_t SVCDPSDWriter::GetSize() {
    uint64_t size = sizeof endList;
    for (const SelectionEntry& entry : selectionLists) {
        const std::size_t bytes = entry.list->Size(0) + entry.areas.size();
        size += bytes + PsdPadding(bytes);
    }
    for (const std::shared_ptr<PLAY_LIST>& list : playLists) {
        const uint32_t bytes = list->Size(0);
        size += bytes + PsdPadding(bytes);
    }
    return static_cast<uint32_t>(size);
}
