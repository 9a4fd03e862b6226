// The navigation pack of a VOBU: PCI and DSI filled from the VOBU's plan, its multiplex, the volume's
// settings and the VOB's NAV sync tracker.
#include "dvd/build/NavPacker.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "dvd/build/BlockLists.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/NavSyncTracker.h"
#include "dvd/build/PackList.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/BitEngine.h"
#include "dvd/operations/compilation/StreamSourceReader.h"
#include "dvd/planning/PackWriters.h"
#include "dvd/planning/VobuSearch.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Fills one VOBU's navigation pack in a buffer that the caller owns. Pack checks that its cursor
// stands on a planned VOBU, then hands the plan's times, ids, unit links, angle table and search
// data to a record writer attached to that buffer. Highlight data takes another way: a reader
// writes it straight into the same buffer. Init must have set the video standard first, since it
// shapes the cell time. NavSyncTracker::OnNavPack must already have run for this same pack,
// because the sync addresses are read from the results it left in the VOB's tracker.
constexpr int kNavDumpChannel = 48;
constexpr int32_t kNavLogLevel = 3;
constexpr int64_t kNavTicksPerSecond = 27000000;
constexpr uint32_t kHighlightOffset = NavPackOffsets::kHighlightStatus;
// The highlight record: its general part (22 bytes), the colour sets (24) and 36 buttons of 18.
constexpr uint32_t kHighlightRecordBytes = 22 + 24 + 36 * 18;
// The record's button count, within its general part.
constexpr uint32_t kHighlightButtonCount = 17;

// The volume above a VOB (block, block list, domain content, domain node); null where the chain breaks.
const CVolumeNode* VolumeOf(const CVNode& vob) {
    const CBlockNode* block = vob.Block();
    const VOBSNode* set = block ? block->Owner() : nullptr;
    const DomainContent* content = set ? set->Owner() : nullptr;
    const CDomainNode* domain = content ? content->owner : nullptr;
    return domain ? domain->Volume() : nullptr;
}

} // namespace

CNavPacker::~CNavPacker() = default;

void CNavPacker::Init(int32_t apsMode, int32_t videoStandard) {
    apsMode_ = apsMode;
    videoStandard_ = videoStandard;
}

uint32_t CNavPacker::CellElapsedTime(int64_t ticks, int32_t videoStandard) {
    if (ticks < 0) ticks = 0;
    const bool pal = videoStandard == 1;
    // One frame in 27 MHz ticks: 27,000,000 / 25 = 1,080,000 for 625 lines, and 27,000,000 * 1001
    // / 30000 = 900,900 for 525 lines.
    const int64_t framePeriod = pal ? 1080000 : 900900;
    const int64_t framesPerSecond = pal ? 25 : 30;
    const int64_t seconds = ticks / kNavTicksPerSecond;
    // Frames are counted from the start of the running second. With 525 lines, 13,513,500 ticks
    // are 0 seconds and frame 15.
    int64_t frame = (ticks % kNavTicksPerSecond) / framePeriod;
    if (frame >= framesPerSecond) frame = framesPerSecond - 1;
    // Hours of 100 or more have no two-digit BCD form: refused, not written as other digits.
    const int64_t hours = std::min<int64_t>(seconds / 3600, 100);
    // The highest frame number is 29, in BCD 0x29, so bits 7-6 are free for the rate mark.
    const uint8_t frameByte =
        static_cast<uint8_t>((pal ? 0x40 : 0xC0) | ToTwoDigitBCD(uint32_t(frame), "A frame"));
    // Worked case for 625 lines: 100,587,960,000 ticks are 3725 seconds and 12 frames, so 1 h 2
    // min 5 s, packed as 0x01020552.
    return uint32_t{ToTwoDigitBCD(uint32_t(hours), "A cell's elapsed hours")} << 24 |
           uint32_t{ToTwoDigitBCD(uint32_t((seconds / 60) % 60), "A cell's elapsed minutes")} << 16 |
           uint32_t{ToTwoDigitBCD(uint32_t(seconds % 60), "A cell's elapsed seconds")} << 8 | frameByte;
}

void CNavPacker::Pack(PackCursor& packEntry, uint8_t /*scramblingControl*/, uint8_t* packBuffer,
                      StreamSourceReader* highlightReader) {
    NavPackWriter record;
    record.Attach(packBuffer);

    // A null entry also casts to null, so this one test covers both a missing entry and one that
    // is not a VOBU.
    const auto* vobu = dynamic_cast<const CVobuNode*>(packEntry.Entry());
    if (vobu == nullptr || vobu->Cell() == nullptr || vobu->Cell()->VOB() == nullptr)
        ThrowDVDErrMsg(-1, "NAV pack without a planned VOBU.");
    const CCellNode& cell = *vobu->Cell();
    CVNode& vob = *cell.VOB();
    const CVolumeNode* volume = VolumeOf(vob);
    // Set before the checks and calls below that can throw, so after a failure LBN() names the
    // pack that failed.
    lbn_ = vobu->LBNumber;

    {
        DebugLogLevel log(kNavLogLevel);
        if (log.IsEnabled()) log.Stream() << TimeStamp() << "Writing NavPack: " << lbn_ << std::endl;
    }

    if (packEntry.Index() >= packEntry.List().SCRs().size())
        throw std::out_of_range("invalid vector<T> subscript");
    const int64_t scr = packEntry.SCR();

    record.SetSCR(scr, vob.AudioTrackCount, false);
    record.SetLBN(lbn_);
    record.SetAPS(apsMode_);
    record.SetUOPs(vobu->UserOperations);
    // The end time is the start plus the play time. The sequence end is passed as 0 unless the
    // VOBU carries one.
    const int64_t start = vobu->StartTime;
    record.SetPTMs(start, start + vobu->PlayTime, vobu->SeqEnd ? start + vobu->SeqEndOffset : 0);
    // Elapsed time counts from the cell's own start, so the cell's first VOBU gets 0 when both
    // start together.
    record.SetCellTime(CellElapsedTime(start - cell.StartTime, videoStandard_));

    if (highlightReader != nullptr) {
        // The reader writes into packBuffer itself, so the button count can only be tested
        // afterwards, in the buffer. A record without buttons is wiped over all its 694 bytes,
        // colours included, as the reader may have filled other parts of it.
        const int32_t result = highlightReader->FillHighlight(packBuffer + kHighlightOffset, vobu->PlayTime);
        // The end of the track's last segment is reported with the record it has filled: a menu's
        // highlight ends with its VOBU, and that is no error.
        if (result != 0 && result != kStreamEndReached) ThrowDVDErr(result);
        // A record without buttons is no highlight at all: players refuse a highlight status (or a
        // button group) without buttons, so the pack carries none.
        if (packBuffer[kHighlightOffset + kHighlightButtonCount] == 0)
            std::memset(packBuffer + kHighlightOffset, 0, kHighlightRecordBytes);
        else
            record.SetHighlight(static_cast<int>(packEntry.HLIKind()), packEntry.HLIPTS());
    }

    // PackCount includes the NAV pack, so the last pack lies PackCount - 1 sectors on: 200 packs
    // give 199. The test keeps a count of 0 from going below zero.
    record.SetVOBUEnd(vobu->PackCount == 0 ? 0 : vobu->PackCount - 1);
    record.SetIds(static_cast<uint16_t>(vob.VOBID()), vobu->CellID(),
                  volume != nullptr && volume->ADPFlag() != 0 ? 1 : 0);

    const CBlockNode* block = vob.Block();
    // A VOB without a block is treated as contiguous.
    FillSeamlessInfo(*vobu, vob, block ? block->BlockType : kBlockContiguous, record);
    FillAngleInfo(*vobu, record);

    SearchInformation search{};
    ComputeSearchInformation(*vobu, search);
    record.SetSearch(search);

    const NavSyncTracker& tracker = vob.Tracker();
    for (uint32_t n = 0; n < kSyncReferencePictures; ++n)
        record.SetRefEnd(static_cast<int>(n), tracker.ReferenceEndAddress(n));
    for (uint32_t n = 0; n < kSyncAudioStreams; ++n)
        record.SetAudioSync(static_cast<int>(n), tracker.AudioSyncAddress(n));
    for (uint32_t n = 0; n < kSyncSubpictureStreams; ++n)
        record.SetSubpictureSync(static_cast<int>(n), tracker.SubpictureSyncAddress(n));

    // Dumped last, so that the log shows the pack with all its fields set.
    LogChannelScope dump(kNavDumpChannel);
    if (dump.IsEnabled()) DumpNavPack(dump.Stream(), packBuffer);
}

void CNavPacker::FillSeamlessInfo(const CVobuNode& vobu, const CVNode& vob, int32_t blockKind,
                                  NavPackWriter& record) {
    NavSeamlessInfo info;
    // The two flags exclude each other: only outside kinds 2 and 3 can a VOBU be marked as
    // preunit, and then only with ILVUNum 1.
    if (blockKind == 2 || blockKind == 3)
        info.interleavedUnit = true;
    else
        info.preunit = vobu.ILVUNum == 1;
    info.unitStart = vobu.UnitStart;
    info.unitEnd = vobu.UnitEnd;
    info.unitEndAddress = vobu.ILVUEnd;
    info.nextUnitStart = vobu.NextILVUStart;
    info.nextUnitSize = vobu.NextILVUSize;
    // Tested before the calls of back() below, which are undefined on an empty container.
    if (vob.Cells().empty() || vob.Cells().back().VOBUs().empty())
        ThrowDVDErrMsg(-1, "Unexpected error while computing seamles playback info.");
    const CVobuNode& last = vob.Cells().back().VOBUs().back();
    // Dividing by 300 turns 27 MHz ticks into 90 kHz units: one second, 27,000,000, becomes
    // 90,000. Both times span the whole VOB, so they are the same in each of its NAV packs.
    info.videoStart = static_cast<uint32_t>(vob.StartTime() / 300);
    info.videoEnd = static_cast<uint32_t>(last.StopTime() / 300);
    record.SetSeamless(info);
}

void CNavPacker::FillAngleInfo(const CVobuNode& vobu, NavPackWriter& record) {
    std::array<uint32_t, kMaxAngles> addresses{};
    std::array<uint16_t, kMaxAngles> sizes{};
    const CCellNode* cell = vobu.Cell();
    const CVNode* vob = cell ? cell->VOB() : nullptr;
    const CBlockNode* block = vob ? vob->Block() : nullptr;
    // Without a block the VOBU still fills entry 0 from its own table, which the repeats below
    // copy from.
    const std::size_t vobs = block ? block->VOBCount() : 1;
    const std::size_t angles = cell ? cell->AngleCount : 1;
    for (std::size_t i = 0; i < kMaxAngles; ++i) {
        if (i < vobs) {
            addresses[i] = vobu.AngleAddress(i);
            sizes[i] = vobu.AngleSize(i);
        } else if (i < angles) {
            // Relies on the loop running upwards, with entry 0 filled in its first round. With 3
            // VOBs and an angle count of 5, entries 0-2 are the VOBU's own, 3 and 4 repeat entry
            // 0, and the rest stay 0.
            addresses[i] = addresses[0];
            sizes[i] = sizes[0];
        }
    }
    record.SetAngles(addresses, sizes);
}
