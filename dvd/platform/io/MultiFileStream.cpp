// The segmented stream: segment bookkeeping, positioning and transfers across segment boundaries.
#include "dvd/platform/io/MultiFileStream.h"

#include <algorithm>
#include <new>

#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"

// The mode is fixed here and gates the operations: reads answer kStreamFailed on a write-mode
// stream and writes do so on a read-mode one. It also decides when files are opened: at once for
// reading, on first use for writing.
multi_rt_stream::multi_rt_stream(bool writeMode) : writeMode_(writeMode) {}

multi_rt_stream::~multi_rt_stream() = default;

// Reading the error clears it, so a second call answers kStreamOK. GetReadPos and GetWritePos also
// reset it, so fetch the error before asking for a position.
int32_t multi_rt_stream::GetError() {
    const int32_t error = error_;
    error_ = kStreamOK;
    return error;
}

// ---- Segments -----------------------------------------------------------------------------------

int32_t multi_rt_stream::AddFile(const char* name, int64_t start) {
    // An end of 0 means "up to the end of the file" in read mode. In write mode it is taken
    // literally, so it gives an empty segment and is refused for a start above 0.
    int64_t end = 0;
    return AddFile(name, start, &end);
}

// The end is both input and output in read mode: the limit wanted goes in, the limit that applies
// comes out. A null end counts as 0.
int32_t multi_rt_stream::AddFile(const char* name, int64_t start, int64_t* end) {
    if (name == nullptr) return kStreamFailed;
    int64_t last = end != nullptr ? *end : 0;
    // The file is not touched yet: the segment is stored with its name and no stream, and
    // OpenSegmentFile opens it when a transfer or a seek reaches it.
    if (writeMode_) return AddSegment(nullptr, start, last, name);

    // The file stream creates a missing file; a read must not, so a missing file is refused here.
    CountedPtr<rt_stream> holder;
    universal_file_rt_stream* file = nullptr;
    try {
        FileSpec spec(name);
        if (!spec.Exists()) {
            openFailure_ = std::string(name) + " cannot be found";
            return kFsFileNotFound;
        }
        file = new universal_file_rt_stream(&spec, kFileStreamRead, false);
        // The counted holder owns the stream from here on; `file` is only a borrowed view of it.
        // Each early return below therefore releases the file.
        holder = CountedPtr<rt_stream>(file);
    } catch (const std::bad_alloc&) {
        return kStreamOutOfMemory;
    } catch (const KV_X& error) {
        openFailure_ = error.what();
        // An exception that carries code 0 must still count as a failure, because 0 would tell the
        // caller that the segment was added.
        return error.GetError() != 0 ? error.GetError() : kStreamFailed;
    }
    if (const int32_t error = file->GetError()) return error;
    // The stream was just opened without the at-end flag, so what remains to read is the whole
    // size. The query answers a number, not a result code, hence the separate error check after
    // it.
    const int64_t size = file->GetReadRemaining();
    if (const int32_t error = file->GetError()) return error;
    // For a file of 1000 bytes, an end of 0 becomes 1000, 1500 becomes 1000 and 400 stays. A start
    // beyond the clipped end is then refused by AddSegment.
    last = last == 0 ? size : std::min(last, size);
    if (end != nullptr) *end = last;

    const int32_t rc = AddSegment(file, start, last, name);
    // The segment keeps a plain pointer, so the holder has to be stored for as long as the segment
    // exists. If the segment was refused, the holder goes out of scope and releases the file.
    if (rc == kStreamOK) holders_.push_back(std::move(holder));
    return rc;
}

int32_t multi_rt_stream::AddSegment(rt_stream* stream, int64_t start, int64_t end, const std::string& name) {
    if (end < start || start < 0) return kStreamFailed;
    // Only a write-mode named file can be opened later; any other segment needs its stream now.
    if (stream == nullptr && (!writeMode_ || name.empty())) return kStreamFailed;
    // Logical positions are int64: a segment that would carry the total past the largest one is
    // refused (end - start cannot overflow, both being at least 0).
    int64_t newTotal = 0;
    if (__builtin_add_overflow(totalLength_, end - start, &newTotal)) return kStreamFailed;
    // The logical start is the total before this segment: file ranges 100-150 and 0-30 get logical
    // starts 0 and 50, and a total of 80. Segments thus stay sorted by logical position, which
    // Seek's binary search needs. One that arrives with a stream is marked settled, so NextSegment
    // never extends its file.
    segments_.push_back({stream, start, end, start, totalLength_, name, stream != nullptr});
    totalLength_ = newTotal;
    current_ = 0;
    if (segments_.size() == 1 && stream != nullptr) (void)stream->SetReadPos(start);
    error_ = kStreamOK;
    return kStreamOK;
}

int32_t multi_rt_stream::AddNamedSegment(rt_stream* stream, int64_t start, int64_t end,
                                         const std::string& name) {
    return AddSegment(stream, start, end, name);
}

// The stream stays the caller's: it is not put in holders_, so it must outlive its segments here.
int32_t multi_rt_stream::AddStream(rt_stream* stream, int64_t start, int64_t end) {
    return AddSegment(stream, start, end, std::string());
}

bool multi_rt_stream::Holds(const rt_stream* stream) const {
    return std::any_of(holders_.begin(), holders_.end(),
                       [stream](const CountedPtr<rt_stream>& h) { return h.Get() == stream; });
}

// Maps a logical range of the other stream to file ranges and appends those. Parts of the range
// that no segment covers are left out without an error, and segments appended before a failure
// stay.
int32_t multi_rt_stream::AppendRange(const multi_rt_stream* other, int64_t from, int64_t to) {
    if (other == nullptr) return kStreamFailed;
    // Copies, so that appending a range of this stream to itself does not walk a growing list.
    const std::vector<Segment> source = other->segments_;
    const std::vector<CountedPtr<rt_stream>> sourceHolders = other->holders_;
    for (const Segment& segment : source) {
        const int64_t logicalEnd = segment.logicalStart + (segment.end - segment.start);
        // Both comparisons are strict, so a segment that merely touches the range at one edge is
        // left out.
        if (segment.logicalStart < to && logicalEnd > from) {
            const int64_t start =
                segment.start + (std::max(from, segment.logicalStart) - segment.logicalStart);
            // Example: a segment over file bytes 100-150 with logical start 50, cut to the range
            // 60-80, gives start 100 + 10 = 110 and end 100 + 30 = 130.
            const int64_t end = segment.start + (std::min(to, logicalEnd) - segment.logicalStart);
            if (const int32_t rc = AddNamedSegment(segment.stream, start, end, segment.name)) return rc;
            // Shares ownership where the source has it, so the stream survives the source being
            // cleared. A stream the source only borrowed is not found among its holders and stays
            // borrowed here too.
            if (segment.stream != nullptr && !Holds(segment.stream)) {
                for (const CountedPtr<rt_stream>& holder : sourceHolders) {
                    if (holder.Get() == segment.stream) {
                        holders_.push_back(holder);
                        break;
                    }
                }
            }
        }
        // Segments are in logical order, so none after this one can overlap the range.
        if (logicalEnd >= to) break;
    }
    return kStreamOK;
}

int32_t multi_rt_stream::Clear() {
    segments_.clear();
    holders_.clear();
    current_ = kNone;
    totalLength_ = 0;
    position_ = 0;
    error_ = kStreamOK;
    return kStreamOK;
}

int64_t multi_rt_stream::GetTotalSize() {
    return totalLength_;
}

// In write mode this answers the offset reached in the segment's file, not a remainder. For a
// segment 100-150 standing at 120, read mode answers 30 and write mode 120. Without a current
// segment the answer is the kStreamNoMoreData code itself.
int64_t multi_rt_stream::GetSegmentRemaining() {
    if (current_ == kNone) return error_ = kStreamNoMoreData;
    const Segment& segment = segments_[current_];
    return writeMode_ ? segment.current : segment.end - segment.current;
}

// ---- Positioning --------------------------------------------------------------------------------

int32_t multi_rt_stream::OpenSegmentFile(Segment& segment) {
    CountedPtr<rt_stream> holder;
    try {
        FileSpec spec(segment.name);
        // Opening for writing creates a missing file but does not truncate an existing one, so
        // bytes outside the segment's range are kept.
        holder = CountedPtr<rt_stream>(new universal_file_rt_stream(&spec, kFileStreamWrite, false));
    } catch (const std::bad_alloc&) {
        return error_ = kStreamOutOfMemory;
    } catch (const KV_X& error) {
        return error_ = error.GetError() != 0 ? error.GetError() : kStreamFailed;
    }
    if (const int32_t error = holder->GetError()) return error_ = error;
    // The plain pointer has to be taken before the holder is moved away in the next statement.
    segment.stream = holder.Get();
    holders_.push_back(std::move(holder));
    return kStreamOK;
}

// Leaves the current segment and enters the next. Running off the last one also answers kStreamOK,
// with current_ set to kNone, so callers must test current_ before they index the segments again.
int32_t multi_rt_stream::NextSegment() {
    if (current_ == kNone) return kStreamNoMoreData;
    Segment& leaving = segments_[current_];
    // Applies only to a named segment left before its end whose stream was not supplied when it
    // was added.
    if (!leaving.settled && !leaving.name.empty() && leaving.current < leaving.end) {
        // The file gets its planned length even where nothing was written.
        auto* file = dynamic_cast<file_rt_stream*>(leaving.stream);
        if (file != nullptr) {
            int64_t size = 0;
            if (const int32_t error = file->GetSize(&size)) return error;
            // The file is only ever lengthened: with a planned end of 500, a size of 200 becomes
            // 500, while a size of 800 stays.
            if (size < leaving.end) {
                if (const int32_t error = file->SetSize(leaving.end)) return error;
            }
        }
        leaving.settled = true;
    }

    rt_stream* left = leaving.stream;
    const size_t next = current_ + 1;
    current_ = next < segments_.size() ? next : kNone;
    // A segment left before its end must not leave the position behind in it.
    position_ = current_ != kNone ? segments_[next].logicalStart : totalLength_;
    if (!writeMode_ && left != nullptr) {
        // Looks two segments ahead, so that files read alternately (A, B, A) keep their read cache
        // across the short detour. The cache is dropped only when neither of the next two segments
        // uses the same stream.
        const bool usedNext = next < segments_.size() && segments_[next].stream == left;
        const bool usedAfter = next + 1 < segments_.size() && segments_[next + 1].stream == left;
        if (!usedNext && !usedAfter) (void)left->DropReadCache();
    }
    if (current_ == kNone) return kStreamOK;

    Segment& segment = segments_[current_];
    if (segment.stream == nullptr) {
        // On failure current_ already names the new segment, which still has no stream, so a later
        // transfer tries the open again.
        if (const int32_t rc = OpenSegmentFile(segment)) return rc;
    }
    if (writeMode_) {
        (void)segment.stream->SetWritePos(segment.start);
    } else {
        (void)segment.stream->SetReadPos(segment.start);
    }
    // A segment may have been partly read before an earlier seek or reset, so entering it rewinds
    // its offset.
    segment.current = segment.start;
    return kStreamOK;
}

// Finds the first segment whose logical end lies beyond pos, which passes over empty segments.
// With lengths 50 and 30, position 49 falls in the first segment and 50 in the second.
int32_t multi_rt_stream::Seek(int64_t pos) {
    if (pos < 0) return error_ = kStreamFailed;
    const auto found =
        std::upper_bound(segments_.begin(), segments_.end(), pos,
                         [](int64_t p, const Segment& s) { return p < s.logicalStart + (s.end - s.start); });
    // A position equal to the total length ends up here as well: the stream then stands at its
    // end, but the answer is kStreamNoMoreData, not kStreamOK.
    if (found == segments_.end()) {
        position_ = totalLength_;
        current_ = kNone;
        return error_ = kStreamNoMoreData;
    }
    current_ = static_cast<size_t>(found - segments_.begin());
    Segment& segment = *found;
    segment.current = segment.start + (pos - segment.logicalStart);
    position_ = pos;
    if (writeMode_) {
        if (segment.stream == nullptr) {
            if (const int32_t rc = OpenSegmentFile(segment)) return rc;
        }
        return segment.stream->SetWritePos(segment.current);
    }
    return segment.stream->SetReadPos(segment.current);
}

int32_t multi_rt_stream::Skip(int64_t n) {
    if (writeMode_) return kStreamFailed;
    int64_t count = 0;
    int64_t left = std::min(n, totalLength_);
    while (left > 0 && current_ != kNone) {
        Segment& segment = segments_[current_];
        // Only the bookkeeping moves; the segment's stream is not repositioned. Transfer sets the
        // stream's position from segment.current before each piece, so the two agree again by
        // then.
        const int64_t piece = std::min(left, segment.end - segment.current);
        segment.current += piece;
        position_ += piece;
        count += piece;
        left -= piece;
        // An empty segment gives a piece of 0 and meets this test at once; without that step the
        // loop would not advance.
        if (segment.current >= segment.end) {
            if (const int32_t rc = NextSegment()) return error_ = rc;
        }
    }
    // Skipping more than is left moves to the end and answers kStreamNoMoreData. So does a
    // negative count, which moves nothing.
    return count == n ? kStreamOK : kStreamNoMoreData;
}

int32_t multi_rt_stream::SetReadPos(int64_t pos) {
    if (writeMode_) return kStreamFailed;
    return error_ = Seek(pos);
}

int64_t multi_rt_stream::GetReadPos() {
    error_ = kStreamOK;
    return position_;
}

int32_t multi_rt_stream::SkipRead(int64_t n) {
    if (writeMode_) return kStreamFailed;
    return Skip(n);
}

int32_t multi_rt_stream::SetWritePos(int64_t pos) {
    if (!writeMode_) return kStreamFailed;
    return error_ = pos > position_ ? SkipWrite(pos - position_) : Seek(pos);
}

int64_t multi_rt_stream::GetWritePos() {
    error_ = kStreamOK;
    return writeMode_ ? position_ : 0;
}

int32_t multi_rt_stream::SkipWrite(int64_t n) {
    if (!writeMode_) return kStreamFailed;
    return Skip(n);
}

// Rewinds only the first segment. The others get their offset set when NextSegment or Seek enters
// them.
void multi_rt_stream::ResetPositions() {
    if (!segments_.empty()) {
        current_ = 0;
        Segment& first = segments_.front();
        // The first file of a write-mode plan may not have been opened yet; Transfer opens and
        // positions it later.
        if (first.stream != nullptr) {
            if (writeMode_) {
                (void)first.stream->SetWritePos(first.start);
            } else {
                (void)first.stream->SetReadPos(first.start);
            }
        }
        first.current = first.start;
    }
    position_ = 0;
    error_ = kStreamOK;
}

int64_t multi_rt_stream::GetMaxSize() {
    return writeMode_ ? totalLength_ - position_ : 0;
}

// With a total of 80 and the position at 30, read mode answers 50, while write mode answers the 30
// bytes before the position.
int64_t multi_rt_stream::GetReadRemaining() {
    return writeMode_ ? position_ : totalLength_ - position_;
}

int32_t multi_rt_stream::GetKind() {
    return kStreamKindOther;
}

// ---- Transfers ----------------------------------------------------------------------------------

int32_t multi_rt_stream::Transfer(Op op, void* data, uint32_t n, uint32_t* count) {
    *count = 0;
    if (segments_.empty()) return error_ = kStreamNoMoreData;
    const bool writing = op == Op::Write || op == Op::CopyFrom || op == Op::WriteZeros;
    // Nothing beyond the total can move, so the loop works on the clipped amount; the final
    // comparison uses the full n and so still reports the shortfall.
    int64_t left = std::min<int64_t>(n, totalLength_);
    while (left > 0 && current_ != kNone) {
        Segment& segment = segments_[current_];
        // The first segment of a write-mode plan is not reached through NextSegment.
        if (segment.stream == nullptr) {
            if (const int32_t rc = OpenSegmentFile(segment)) return rc;
        }
        // Fits in 32 bits because `left` never exceeds n. With segments of 50 and 30 bytes and the
        // position at 40, a read of 20 takes 10 from the first, enters the second and takes 10
        // more.
        const auto piece = static_cast<uint32_t>(std::min(left, segment.end - segment.current));
        rt_stream* stream = segment.stream;
        // Positioned anew for each piece, because several segments can share one stream and Skip
        // leaves the stream where it was.
        if (writing) {
            (void)stream->SetWritePos(segment.current);
        } else {
            (void)stream->SetReadPos(segment.current);
        }
        uint32_t moved = 0;
        int32_t rc = kStreamOK;
        switch (op) {
        case Op::Read:
            // The buffer advances by what has arrived so far. The copy operations need no such
            // offset, as the other stream keeps its own position.
            rc = stream->Read(static_cast<uint8_t*>(data) + *count, piece, &moved);
            break;
        case Op::CopyTo:
            rc = stream->CopyTo(static_cast<rt_stream*>(data), piece, &moved);
            break;
        case Op::Write:
            rc = stream->Write(static_cast<const uint8_t*>(data) + *count, piece, &moved);
            break;
        case Op::CopyFrom:
            rc = stream->CopyFrom(static_cast<rt_stream*>(data), piece, &moved);
            break;
        case Op::WriteZeros:
            rc = stream->WriteZeros(piece, &moved);
            break;
        }
        // Keeps a stream that reports too much from pushing the segment's offset past its end.
        moved = std::min(moved, piece);
        segment.current += moved;
        *count += moved;
        position_ += moved;
        left -= moved;
        // Checked only after the counters are updated, so the caller learns how much moved before
        // the failure.
        if (rc != kStreamOK) return error_ = rc;
        if (segment.current >= segment.end) {
            // The next segment is entered as soon as this one is full. A failure to open it is
            // therefore reported even when all n bytes were transferred.
            if (const int32_t next = NextSegment()) return error_ = next;
        }
        // A short piece without an error ends the transfer; going on could loop forever on a
        // stream that delivers nothing.
        if (moved < piece) break;
    }
    return error_ = *count == n ? kStreamOK : kStreamNoMoreData;
}

int32_t multi_rt_stream::Read(void* buf, uint32_t n, uint32_t* got) {
    if (writeMode_) {
        *got = 0;
        return kStreamFailed;
    }
    return Transfer(Op::Read, buf, n, got);
}

// Moves the stream's one position, so a following Read continues after these bytes.
int32_t multi_rt_stream::ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    if (writeMode_) return kStreamFailed;
    if (const int32_t rc = SetReadPos(pos)) return rc;
    return Read(buf, n, got);
}

int32_t multi_rt_stream::CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) {
    *copied = 0;
    if (writeMode_ || dst == nullptr) return kStreamFailed;
    return Transfer(Op::CopyTo, dst, n, copied);
}

int32_t multi_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    if (!writeMode_) return kStreamFailed;
    // The const is cast away only to fit the shared parameter; the Write branch reads the buffer
    // through a const pointer again.
    return Transfer(Op::Write, const_cast<void*>(buf), n, written);
}

int32_t multi_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    if (!writeMode_) return kStreamFailed;
    if (const int32_t rc = SetWritePos(pos)) return rc;
    return Write(buf, n, written);
}

// The source is read from wherever it stands, and one call may spread its bytes over several
// segments.
int32_t multi_rt_stream::CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    *copied = 0;
    if (!writeMode_ || src == nullptr) return kStreamFailed;
    return Transfer(Op::CopyFrom, src, n, copied);
}

int32_t multi_rt_stream::WriteZeros(uint32_t n, uint32_t* written) {
    *written = 0;
    if (!writeMode_) return kStreamFailed;
    return Transfer(Op::WriteZeros, nullptr, n, written);
}
