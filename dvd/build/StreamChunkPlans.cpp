// Pack layouts of the video, audio, subpicture, navigation and DIVX streams.
#include "dvd/build/StreamChunkPlans.h"

#include <algorithm>
#include <limits>

#include "dvd/build/VobNodes.h"
#include "dvd/planning/AUList.h"
#include "dvd/planning/PackHeaders.h"

namespace {

constexpr int32_t kPackRoom = int32_t(kPackBytes);
// Pack header and PES header without time stamps; the PTS, PTS and DTS, and P-STD extension sizes.
constexpr int32_t kPlainHeaderBytes = 23;
constexpr int32_t kPTSBytes = 5;
constexpr int32_t kPTSDTSBytes = 10;
constexpr int32_t kBufferExtensionBytes = 3;
// Pack header, system header and the PCI packet header of a navigation pack; its substream id.
constexpr int32_t kNavHeaderBytes = 44;
constexpr int32_t kNavSubstreamBytes = 1;
constexpr int32_t kSPUSubstreamBytes = 1;
// No audio unit is started this long (2 s, 27 MHz) after the unit under the cursor.
constexpr int64_t kAudioPackTimeSpan = 54000000;
constexpr int32_t kIPicture = 1;

int64_t StopTimeOf(const ProgramStreamEntry* entry) {
    return entry != nullptr ? entry->StopTime() : std::numeric_limits<int64_t>::max();
}

bool AtStreamStart(const AUByteCursor& cursor) {
    return !cursor.Iterator().AtEnd() && cursor.Iterator().Index() == 0 && cursor.Offset() == 0;
}

int32_t UnitSizeAt(const AUByteCursor& cursor) {
    return cursor.Iterator().AtEnd() ? 0 : int32_t(cursor.Iterator()->Size());
}

// Time of the unit under the cursor: its presentation time; 0 at the end of the list.
int64_t UnitTimeAt(const AUByteCursor& cursor) {
    return cursor.Iterator().AtEnd() ? 0 : cursor.Iterator().AbsolutePTS();
}

} // namespace

// ---- Video

std::unique_ptr<ChunkPlan> VideoChunkPlan::Clone() const {
    return std::make_unique<VideoChunkPlan>(*this);
}

void VideoChunkPlan::Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t budget) {
    const int32_t headers =
        AtStreamStart(cursor) ? kPlainHeaderBytes + kBufferExtensionBytes : kPlainHeaderBytes;
    const int64_t limit = StopTimeOf(entry);
    mayTakePTS_ = true;
    ChunkRequest first{cursor, headers, 0, std::min(kPackRoom - headers, budget), limit};
    Fill(first);
    if (!hasPTS) return;
    const int32_t pictureStart = ptsStart_;
    ChunkRequest withPTS{cursor, headers + kPTSDTSBytes, 0,
                         std::min(kPackRoom - kPTSDTSBytes - headers, budget), limit};
    Fill(withPTS);
    if (hasPTS) return;
    // The picture start no longer fits behind the larger header: end the pack before it, so that the
    // picture opens the next pack together with its time stamps.
    mayTakePTS_ = false;
    ChunkRequest without{cursor, headers, 0, std::min({kPackRoom - headers, budget, pictureStart}), limit};
    Fill(without);
    mayTakePTS_ = true;
}

bool VideoChunkPlan::AddAU(ChunkRequest& request, int32_t bytes) {
    const AUList::Iterator& unit = request.cursor.Iterator();
    if (!hasPTS && !unit.AtEnd() && unit->PictureType() == kIPicture) {
        const int64_t start = int64_t(unit->FrameStartOffset()) - request.cursor.Offset();
        if (start >= 0 && start < bytes) {
            // A packet's stamps belong to the first picture that starts in it: an I picture behind
            // another picture's start opens the next pack, which carries its stamps.
            if (auStarts >= 1) return false;
            if (mayTakePTS_) {
                hasPTS = true;
                hasDTS = true;
                pts = unit.AbsolutePTS();
                dts = unit.DecodingTime();
                ptsStart_ = auBytes + int32_t(start);
            }
        }
    }
    return ChunkPlan::AddAU(request, bytes);
}

// ---- Audio

std::unique_ptr<ChunkPlan> AC3ChunkPlan::Clone() const {
    return std::make_unique<AC3ChunkPlan>(*this);
}

void AC3ChunkPlan::Plan(const ProgramStreamEntry*, const AUByteCursor& cursor, int32_t budget) {
    const int32_t privateBytes = PrivateHeaderSize();
    const bool firstUnit = !cursor.Iterator().AtEnd() && cursor.Iterator().Index() == 0;
    const int32_t headers = kPlainHeaderBytes + kPTSBytes + (firstUnit ? kBufferExtensionBytes : 0);
    const int64_t limit = UnitTimeAt(cursor) + kAudioPackTimeSpan;
    ChunkRequest request{cursor, headers, privateBytes, std::min(kPackRoom - privateBytes - headers, budget),
                         limit};
    Fill(request);
    if (hasPTS) return;
    ChunkRequest plain{cursor, kPlainHeaderBytes, privateBytes,
                       std::min(kPackRoom - kPlainHeaderBytes - privateBytes, budget), limit};
    Fill(plain);
}

bool AC3ChunkPlan::AddAU(ChunkRequest& request, int32_t bytes) {
    const AUList::Iterator& unit = request.cursor.Iterator();
    if (!hasPTS && !unit.AtEnd() && request.cursor.Offset() == 0) {
        hasPTS = true;
        pts = unit.AbsolutePTS();
    }
    return ChunkPlan::AddAU(request, bytes);
}

std::unique_ptr<ChunkPlan> MPAChunkPlan::Clone() const {
    return std::make_unique<MPAChunkPlan>(*this);
}

std::unique_ptr<ChunkPlan> PCMChunkPlan::Clone() const {
    return std::make_unique<PCMChunkPlan>(*this);
}

std::unique_ptr<ChunkPlan> DTSChunkPlan::Clone() const {
    return std::make_unique<DTSChunkPlan>(*this);
}

// ---- Subpicture, navigation, DIVX

std::unique_ptr<ChunkPlan> SPUChunkPlan::Clone() const {
    return std::make_unique<SPUChunkPlan>(*this);
}

void SPUChunkPlan::Plan(const ProgramStreamEntry*, const AUByteCursor& cursor, int32_t budget) {
    const bool startsUnit = !cursor.Iterator().AtEnd() && cursor.Offset() == 0;
    int32_t headers = kPlainHeaderBytes;
    if (startsUnit) headers += kPTSBytes + (cursor.Iterator().Index() == 0 ? kBufferExtensionBytes : 0);
    const int64_t unitTime = UnitTimeAt(cursor);
    ChunkRequest request{cursor, headers, kSPUSubstreamBytes,
                         std::min(kPackRoom - kSPUSubstreamBytes - headers, budget), unitTime + 1};
    Fill(request);
    if (startsUnit) {
        hasPTS = true;
        pts = unitTime;
    }
}

std::unique_ptr<ChunkPlan> NAVChunkPlan::Clone() const {
    return std::make_unique<NAVChunkPlan>(*this);
}

void NAVChunkPlan::Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t budget) {
    ChunkRequest request{cursor, kNavHeaderBytes, kNavSubstreamBytes, std::min(UnitSizeAt(cursor), budget),
                         StopTimeOf(entry)};
    Fill(request);
}

std::unique_ptr<ChunkPlan> DIVXChunkPlan::Clone() const {
    return std::make_unique<DIVXChunkPlan>(*this);
}

void DIVXChunkPlan::Plan(const ProgramStreamEntry* entry, const AUByteCursor& cursor, int32_t budget) {
    ChunkRequest request{cursor, kPlainHeaderBytes, 0, std::min(UnitSizeAt(cursor), budget),
                         StopTimeOf(entry)};
    Fill(request);
}
