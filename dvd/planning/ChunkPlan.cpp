// The generic pack filler shared by every stream kind's chunk plan.
#include "dvd/planning/ChunkPlan.h"

#include "dvd/tree/diagnostics/KV_X.h"

const char* ChunkSegmentKindName(int32_t kind) {
    switch (kind) {
    case kChunkHeader:
        return "Header";
    case kChunkStuffing:
        return "Stuffing";
    case kChunkPrivateHeader:
        return "Private Header";
    case kChunkAUData:
        return "AU Data";
    case kChunkSequenceEnd:
        return "Sequence End Code";
    case kChunkPESPadding:
        return "PES Padding";
    default:
        return "Empty";
    }
}

ChunkPlan::~ChunkPlan() = default;

void ChunkPlan::Reset() {
    auBytes = 0;
    segments.clear();
    endsSequence = false;
    hasPTS = false;
    hasDTS = false;
    pts = 0;
    dts = 0;
    auStarts = 0;
}

void ChunkPlan::InsertStuffing(int32_t bytes) {
    auto at = segments.begin();
    if (at != segments.end() && at->kind == kChunkHeader) ++at;
    segments.insert(at, ChunkSegment{kChunkStuffing, bytes});
}

bool ChunkPlan::AddAU(ChunkRequest& request, int32_t bytes) {
    if (bytes == 0) ThrowDVDErrMsg(-1, "Adding empty chunk.");
    AddSegment(kChunkAUData, bytes);
    auBytes += bytes;
    const AUList::Iterator& unit = request.cursor.Iterator();
    if (unit.AtEnd()) return true;
    const int64_t o = request.cursor.Offset();
    const int64_t h = unit->FrameStartOffset();
    if (h - o >= 0 && h - o < bytes) ++auStarts;
    if (o + bytes == int64_t(unit->Size()) && unit->HasSequenceEnd()) endsSequence = true;
    return true;
}

namespace {

// Bytes of the current unit not yet packed; 0 at the end of the list (adding them then raises the
// empty-chunk error instead of reading past the list).
int64_t ChunkBytesLeftOfUnit(const AUByteCursor& cursor) {
    if (cursor.Iterator().AtEnd()) return 0;
    return int64_t(cursor.Iterator()->Size()) - cursor.Offset();
}

} // namespace

void ChunkPlan::Fill(ChunkRequest& request) {
    Reset();
    const int32_t headerBytes = request.headerBytes;
    const int32_t privateBytes = request.privateHeaderBytes;
    int64_t n = request.maxPayload;
    int64_t free = int64_t(kPackBytes) - headerBytes - privateBytes - n;

    AddSegment(kChunkHeader, headerBytes);
    if (privateBytes != 0) AddSegment(kChunkPrivateHeader, privateBytes);

    const int64_t r = ChunkBytesLeftOfUnit(request.cursor);
    if (n <= r) {
        if (AddAU(request, int32_t(n))) n = 0;
    } else if (AddAU(request, int32_t(r))) {
        n -= r;
        request.cursor.Advance(r);
        // A unit that a sequence end code follows closes the pack's data: the code goes right behind it,
        // and no later unit may come between them.
        while (!endsSequence) {
            const AUList::Iterator& unit = request.cursor.Iterator();
            if (unit.AtEnd()) break;
            if (unit.AbsolutePTS() >= request.timeLimit) break;
            const int64_t m = unit->Size();
            if (m < n) {
                if (!AddAU(request, int32_t(m))) break;
                n -= m;
                request.cursor.Advance(m);
                continue;
            }
            if (AddAU(request, int32_t(n))) n = 0;
            break;
        }
    }
    free += n;

    if (endsSequence) {
        if (free >= 4) {
            AddSegment(kChunkSequenceEnd, 4);
            free -= 4;
        } else {
            // Too little room for the code: the unit's last byte goes to the next pack, which then ends
            // the unit and carries the code. A data run emptied by this is dropped, as re-planning the
            // pack with its shorter byte count would not make it.
            ChunkSegment& last = segments.back();
            --last.bytes;
            if (last.bytes == 0) segments.pop_back();
            --auBytes;
            request.cursor.Retreat(1);
            endsSequence = false;
            ++free;
        }
    }

    if (free >= 1 && free <= 7)
        InsertStuffing(int32_t(free));
    else if (free >= 8)
        AddSegment(kChunkPESPadding, int32_t(free));
}
