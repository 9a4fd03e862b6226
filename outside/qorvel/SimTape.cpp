// The simulated SCSI tape drive: fixed and variable records and filemarks kept in a file, READ(6) and
// WRITE(6), filemarks, SPACE, LOCATE and READ POSITION, the block length and compression mode pages,
// load and unload, the end of the tape (early warning and volume overflow) and write protection.
//
// Tape file: the 8 bytes "QVTAPE01", then one entry per object from the start of the tape: a 4-byte
// big-endian length followed by the record's bytes, or FFFFFFFF for a filemark. Writing at a position
// drops everything after it, as writing on a tape does.
#include "outside/qorvel/SimDrive.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qorvel::detail {

namespace {

// Answers SCSI commands for one tape drive by keeping an in-memory index of the tape's records and
// filemarks over a backing file that holds the bytes. The constructor fills the index by scanning
// the file, after which Execute picks a handler by opcode and the handler moves a shared position
// through the index. A write first measures the room left, then cuts off what follows the
// position, then appends, so index, file end and byte total change together. Conditions such as a
// filemark, a wrong length or the end of data come back as sense data whose information field
// carries what was left undone.
constexpr char kMagic[8] = {'Q', 'V', 'T', 'A', 'P', 'E', '0', '1'};
constexpr uint32_t kFilemarkTag = 0xFFFFFFFF;
// One more than the largest 24-bit number, 16777215, so neither a WRITE(6) count nor a block
// length can produce a record that Load would reject.
constexpr uint32_t kMaxRecord = 16u << 20; // bytes of one variable-length record

// SPACE and READ sense answers.
Outcome PositionCheck(uint8_t key, uint8_t ascq, int32_t residue, bool filemark, bool endOfMedium) {
    // Additional sense code 0x00 is shared by the positional conditions; the qualifier and the
    // flags tell them apart. The residue goes into the information field and may be negative.
    Outcome outcome = Check(key, 0x00, ascq);
    outcome.sense.information = residue;
    outcome.sense.filemark = filemark;
    outcome.sense.endOfMedium = endOfMedium;
    return outcome;
}
// Sense key 0: meeting a filemark is a report, not an error, and the position has already moved
// across it when this is returned.
Outcome FilemarkReached(int32_t residue) {
    return PositionCheck(0x00, 0x01, residue, true, false);
}
Outcome EndOfData(int32_t residue) {
    return PositionCheck(0x08, 0x05, residue, false, false);
}
Outcome BeginningOfMedium(int32_t residue) {
    return PositionCheck(0x00, 0x04, residue, false, true);
}
Outcome NoMedium() {
    return Check(0x02, 0x3A, 0x00);
}
Outcome WriteError() {
    return Check(0x03, 0x0C, 0x00);
}
Outcome WriteProtected() {
    return Check(0x07, 0x27, 0x00);
}
// A write done inside the early-warning zone: everything was recorded, nothing is left over.
Outcome EarlyWarning() {
    return PositionCheck(0x00, 0x02, 0, false, true);
}
// A write that met the end of the medium: `residue` bytes (variable), blocks or filemarks were not
// recorded.
Outcome VolumeOverflow(int32_t residue) {
    return PositionCheck(0x0D, 0x02, residue, false, true);
}

// A 24-bit two's-complement count.
int32_t SignedCount24(uint32_t value) {
    // Bit 23 is the sign: 0xFFFFFE is 16777214, less 16777216 gives -2.
    return (value & 0x800000) != 0 ? int32_t(value) - 0x1000000 : int32_t(value);
}

// Holds that position_ never exceeds objects_.size(); being equal to it means the end of data,
// where reads find nothing and writes append.
class TapeDrive final : public Drive {
public:
    explicit TapeDrive(const TapeConfig& config)
        : config_(config), file_(config.imagePath), blockLength_(config.blockLength & 0xFFFFFF) {
        // Load runs in the body because it needs file_ open and the starting values of end_,
        // recordBytes_ and objects_ in place. The block length is masked to 24 bits since the mode
        // block descriptor has only three bytes for it.
        BuildInquiry(0x01, config.vendor, config.product, config.revision, inquiry_);
        Load();
    }

    Outcome Execute(const CommandIo& io) override;

    // Replaces whatever list the caller's state held; a filemark shows as -1, so a record of
    // length 0 stays distinct from it.
    void FillState(TapeState& state) const {
        state.loaded = loaded_;
        state.position = position_;
        state.blockLength = blockLength_;
        state.compressionEnabled = compression_;
        state.objects.clear();
        for (const Object& object : objects_)
            state.objects.push_back(object.IsFilemark() ? -1 : object.length);
    }

private:
    struct Object {
        // File offset, not a tape position: a 10-byte record first on the tape has its tag at 8,
        // its bytes at 12 and the next tag at 22.
        uint64_t tagOffset; // of the 4-byte length; the record's bytes follow it
        int32_t length;     // -1 filemark
        bool IsFilemark() const { return length < 0; }
    };

    void Load();
    // Drops every object from the position on.
    bool CutAtPosition();
    bool AppendObject(const uint8_t* data, int32_t length);
    // Record bytes before the position, what a write there starts from.
    uint64_t BytesBeforePosition() const;
    // Record bytes a write at the position can still put on the tape (unlimited without a capacity).
    uint64_t RoomAtPosition() const;
    // GOOD, or the early warning when the tape now holds bytes inside its early-warning zone.
    Outcome WriteDone() const;
    // The 4 skips the length tag. Callers keep size within the record's length, or the read would
    // run on into the next entry.
    bool ReadRecord(const Object& object, uint8_t* out, size_t size) const {
        return file_.ReadAt(object.tagOffset + 4, out, size);
    }

    Outcome Read6(const CommandIo& io);
    Outcome Write6(const CommandIo& io);
    Outcome WriteFilemarks(const CommandIo& io);
    Outcome Space(const CommandIo& io);
    Outcome Locate(const CommandIo& io);
    Outcome ReadPosition(const CommandIo& io);
    Outcome ModeSelect6(const CommandIo& io);
    Outcome ModeSense6(const CommandIo& io);
    void CompressionPage(uint8_t page[16]) const;

    TapeConfig config_;
    BackingFile file_;
    uint8_t inquiry_[36];
    // Mirrors the file entry for entry, in tape order; the index of an object is its logical
    // position.
    std::vector<Object> objects_;
    // The next entry is written here. It equals the file size after a successful load, cut or
    // append.
    uint64_t end_ = sizeof kMagic; // file offset after the last object
    // Counts neither tags nor filemarks, so capacity is measured in record data alone.
    uint64_t recordBytes_ = 0;     // bytes of all records on the tape
    uint32_t position_ = 0;
    uint32_t blockLength_;
    // Only reported by the mode page and FillState; record bytes are stored exactly as they were
    // sent.
    bool compression_ = false;
    bool loaded_ = true;
};

void TapeDrive::Load() {
    if (!file_.IsOpen()) return;
    const uint64_t size = file_.Size();
    uint8_t magic[sizeof kMagic] = {};
    // The size test comes first because ReadAt fills bytes past the end with zeros instead of
    // failing.
    if (size < sizeof kMagic || !file_.ReadAt(0, magic, sizeof magic) ||
        std::memcmp(magic, kMagic, sizeof magic) != 0) {
        // A new or foreign file: a blank tape.
        file_.Truncate(0);
        // Returning here leaves end_ at its initial 8, just behind the magic, with an empty index.
        file_.WriteAt(0, reinterpret_cast<const uint8_t*>(kMagic), sizeof kMagic);
        return;
    }
    uint64_t offset = sizeof kMagic;
    while (offset + 4 <= size) {
        uint8_t tag[4];
        if (!file_.ReadAt(offset, tag, sizeof tag)) break;
        const uint32_t length = GetBe16(tag) << 16 | GetBe16(tag + 2);
        // Must precede the length limit below, which the filemark tag would exceed and so end the
        // scan early.
        if (length == kFilemarkTag) {
            objects_.push_back({offset, -1});
            offset += 4;
            continue;
        }
        // With a file of 20 bytes and a tag at 8 claiming 100, 8 + 4 + 100 exceeds 20, so the scan
        // stops and the tape ends at 8.
        if (length > kMaxRecord || offset + 4 + length > size) break; // a torn last entry
        objects_.push_back({offset, int32_t(length)});
        recordBytes_ += length;
        offset += 4 + length;
    }
    end_ = offset;
    // Drops the unreadable tail so that the file ends where the next append will begin.
    if (end_ != size) file_.Truncate(end_);
}

// Has to run before AppendObject, which writes at end_ whatever the position is.
bool TapeDrive::CutAtPosition() {
    if (position_ >= objects_.size()) return true;
    // Read before the resize, while the object at the position still exists. Its tag offset is the
    // end of everything before it.
    end_ = objects_[position_].tagOffset;
    for (size_t i = position_; i < objects_.size(); ++i) {
        if (!objects_[i].IsFilemark()) recordBytes_ -= uint64_t(objects_[i].length);
    }
    objects_.resize(position_);
    return file_.Truncate(end_);
}

// A negative length writes a filemark, and data is then not touched. The index, end_ and the byte
// total change only after both writes succeed, so after a failure the next append starts at the
// same offset.
bool TapeDrive::AppendObject(const uint8_t* data, int32_t length) {
    uint8_t tag[4];
    PutBe32(tag, length < 0 ? kFilemarkTag : uint32_t(length));
    if (!file_.WriteAt(end_, tag, sizeof tag)) return false;
    if (length > 0 && !file_.WriteAt(end_ + 4, data, size_t(length))) return false;
    objects_.push_back({end_, length});
    recordBytes_ += uint64_t(std::max(length, 0));
    end_ += 4 + uint64_t(std::max(length, 0));
    // The position follows the new object, so a loop of appends needs no cut between them.
    position_ = uint32_t(objects_.size());
    return true;
}

uint64_t TapeDrive::BytesBeforePosition() const {
    // At the end of data the running total is already the answer, which spares consecutive writes
    // a walk over the whole index.
    if (position_ >= objects_.size()) return recordBytes_;
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < position_; ++i) bytes += uint64_t(std::max(objects_[i].length, 0));
    return bytes;
}

// Objects after the position do not count as used, because a write there drops them. Rewinding a
// full tape therefore gives the whole capacity back.
uint64_t TapeDrive::RoomAtPosition() const {
    if (config_.capacityBytes == 0) return UINT64_MAX;
    const uint64_t used = BytesBeforePosition();
    return used >= config_.capacityBytes ? 0 : config_.capacityBytes - used;
}

// Relies on being called after appends, when nothing lies behind the position and recordBytes_ is
// what the tape holds. With a capacity of 1000 and a warning zone of 200, the warning starts at
// 800 bytes.
Outcome TapeDrive::WriteDone() const {
    if (config_.capacityBytes == 0) return Good();
    const uint64_t warning =
        config_.capacityBytes - std::min(config_.earlyWarningBytes, config_.capacityBytes);
    return recordBytes_ >= warning ? EarlyWarning() : Good();
}

Outcome TapeDrive::Execute(const CommandIo& io) {
    const uint8_t opcode = io.Opcode();
    // INQUIRY is answered before the file and medium checks, so the drive identifies itself even
    // when unloaded or without an open file. Vital product data pages are refused.
    if (opcode == 0x12) {
        if ((io.Byte(1) & 0x01) != 0) return InvalidFieldInCdb();
        return Deliver(io, inquiry_, sizeof inquiry_, io.Be16(3));
    }
    if (opcode == 0x1B) { // LOAD/UNLOAD: either way the tape is at its start
        loaded_ = (io.Byte(4) & 0x01) != 0;
        position_ = 0;
        return Good();
    }
    // An opcode added to the switch must be added here too, or it is refused before it gets there.
    const bool known = opcode == 0x00 || opcode == 0x01 || opcode == 0x08 || opcode == 0x0A ||
                       opcode == 0x10 || opcode == 0x11 || opcode == 0x15 || opcode == 0x1A ||
                       opcode == 0x2B || opcode == 0x34;
    if (!known) return InvalidOpcode();
    if (!file_.IsOpen()) return Check(0x04, 0x44, 0x00); // internal target failure
    // Both mode commands work without a medium, since they touch only drive settings.
    if (!loaded_ && opcode != 0x15 && opcode != 0x1A) return NoMedium();
    // clang-format off
    switch (opcode) {
    case 0x00: return Good();
    case 0x01:
        position_ = 0;
        return Good();
    case 0x08: return Read6(io);
    case 0x0A: return Write6(io);
    case 0x10: return WriteFilemarks(io);
    case 0x11: return Space(io);
    case 0x15: return ModeSelect6(io);
    case 0x1A: return ModeSense6(io);
    case 0x2B: return Locate(io);
    case 0x34: return ReadPosition(io);
    default: return InvalidOpcode();
    }
    // clang-format on
}

Outcome TapeDrive::Read6(const CommandIo& io) {
    const bool fixed = (io.Byte(1) & 0x01) != 0;
    const bool suppressIli = (io.Byte(1) & 0x02) != 0;
    const uint32_t count = io.Be24(2);
    // A block length of 0 means variable records, so a fixed transfer has no unit to count in.
    if (fixed && (suppressIli || blockLength_ == 0)) return InvalidFieldInCdb();
    if (count == 0) return Good();

    if (!fixed) {
        if (position_ >= objects_.size()) return EndOfData(int32_t(count));
        // Steps over the object before looking at it, so a read that meets a filemark leaves the
        // next one starting behind it.
        const Object object = objects_[position_++];
        if (object.IsFilemark()) return FilemarkReached(int32_t(count));
        // The transfer is bounded by the request and the buffer; the rest of a longer record is lost.
        const size_t bytes = std::min<size_t>({size_t(object.length), count, io.bufferLength});
        if (bytes != 0 && !ReadRecord(object, io.buffer, bytes)) return Check(0x03, 0x11, 0x00);
        // Suppression covers only records shorter than the request; a longer one is still reported
        // because data was lost.
        if (uint32_t(object.length) == count || (suppressIli && uint32_t(object.length) < count)) {
            return Good(uint32_t(bytes));
        }
        // The information is requested minus actual: asking for 100 gives 40 for a 60-byte record
        // and -50 for a 150-byte one.
        Outcome outcome = PositionCheck(0x00, 0x00, int32_t(count) - object.length, false, false);
        outcome.sense.ili = true;
        outcome.dataInBytes = uint32_t(bytes);
        return outcome;
    }

    uint32_t delivered = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Blocks not yet read, including the current one: a filemark met as the third of 4 blocks
        // reports 2.
        const int32_t residue = int32_t(count - i);
        if (position_ >= objects_.size()) return EndOfData(residue);
        const Object object = objects_[position_++];
        if (object.IsFilemark()) return FilemarkReached(residue);
        // The record of another length is passed over without copying any of it, and is counted in
        // the residue.
        if (uint32_t(object.length) != blockLength_) {
            Outcome outcome = PositionCheck(0x00, 0x00, residue, false, false);
            outcome.sense.ili = true;
            outcome.dataInBytes = delivered;
            return outcome;
        }
        const uint64_t at = uint64_t(i) * blockLength_;
        // Blocks beyond the buffer still move the position. With 512-byte blocks and a 1200-byte
        // buffer, the third block delivers 1200 - 1024 = 176 bytes.
        if (at < io.bufferLength) {
            const size_t bytes = size_t(std::min<uint64_t>(blockLength_, io.bufferLength - at));
            if (!ReadRecord(object, io.buffer + at, bytes)) return Check(0x03, 0x11, 0x00);
            delivered += uint32_t(bytes);
        }
    }
    return Good(delivered);
}

Outcome TapeDrive::Write6(const CommandIo& io) {
    const bool fixed = (io.Byte(1) & 0x01) != 0;
    const uint32_t count = io.Be24(2);
    if (fixed && blockLength_ == 0) return InvalidFieldInCdb();
    // Computed in 64 bits, as two 24-bit factors can overflow 32.
    const uint64_t bytes = fixed ? uint64_t(count) * blockLength_ : count;
    if (!fixed && count > kMaxRecord) return InvalidFieldInCdb();
    if (DataOutBytes(io, bytes) < bytes) return InvalidFieldInCdb(); // the buffer cannot hold the transfer
    if (config_.writeProtected) return WriteProtected();
    if (count == 0) return Good();
    // Measured before the cut, so a write refused for lack of room leaves the objects after the
    // position in place.
    const uint64_t room = RoomAtPosition();
    if (!fixed) {
        // A record is never split: one that does not fit is not written at all.
        if (count > room) return VolumeOverflow(int32_t(count));
        if (!CutAtPosition()) return WriteError();
        return AppendObject(io.buffer, int32_t(count)) ? WriteDone() : WriteError();
    }
    // Whole blocks only: 2500 bytes of room and 1024-byte blocks take 2 of 4, and the overflow
    // below reports 2 left over.
    const uint32_t fitting = uint32_t(std::min<uint64_t>(count, room / blockLength_));
    if (fitting == 0) return VolumeOverflow(int32_t(count));
    if (!CutAtPosition()) return WriteError();
    for (uint32_t i = 0; i < fitting; ++i) {
        if (!AppendObject(io.buffer + uint64_t(i) * blockLength_, int32_t(blockLength_))) return WriteError();
    }
    // Overflow takes precedence over the early warning, although the fitting blocks are on the
    // tape.
    return fitting < count ? VolumeOverflow(int32_t(count - fitting)) : WriteDone();
}

Outcome TapeDrive::WriteFilemarks(const CommandIo& io) {
    const uint32_t count = io.Be24(2);
    if (config_.writeProtected) return WriteProtected();
    if (count == 0) return Good(); // only flushes
    // Filemarks use no capacity themselves but are refused once records have filled it.
    if (RoomAtPosition() == 0) return VolumeOverflow(int32_t(count));
    if (!CutAtPosition()) return WriteError();
    for (uint32_t i = 0; i < count; ++i) {
        if (!AppendObject(nullptr, -1)) return WriteError();
    }
    return WriteDone();
}

// Code 0 moves over records and stops at a filemark, code 1 moves over filemarks, and a count of 0
// moves nothing. From the start of record, record, filemark, record, spacing 3 records stops at
// position 3 with a residue of 1.
Outcome TapeDrive::Space(const CommandIo& io) {
    const uint8_t code = io.Byte(1) & 0x07;
    const int32_t count = SignedCount24(io.Be24(2));
    const uint32_t size = uint32_t(objects_.size());
    if (code == 3) { // to the end of data
        position_ = size;
        return Good();
    }
    if (code != 0 && code != 1) return InvalidFieldInCdb();
    const int32_t steps = count < 0 ? -count : count;
    for (int32_t i = 0; i < steps; ++i) {
        const int32_t residue = steps - i;
        if (count > 0) {
            // Skips records up to the next filemark; the shared step below then crosses it,
            // leaving the position behind the mark.
            if (code == 1) {
                while (position_ < size && !objects_[position_].IsFilemark()) ++position_;
            }
            if (position_ >= size) return EndOfData(residue);
            const bool filemark = objects_[position_++].IsFilemark();
            if (code == 0 && filemark) return FilemarkReached(residue); // now past the filemark
        } else {
            // The mirror image: going back ends in front of the filemark, so a following read
            // meets it again.
            if (code == 1) {
                while (position_ > 0 && !objects_[position_ - 1].IsFilemark()) --position_;
            }
            if (position_ == 0) return BeginningOfMedium(residue);
            const bool filemark = objects_[--position_].IsFilemark();
            if (code == 0 && filemark) return FilemarkReached(residue); // now before the filemark
        }
    }
    return Good();
}

Outcome TapeDrive::Locate(const CommandIo& io) {
    const uint32_t target = io.Be32(3);
    // A target equal to the object count is valid and means the end of data. Beyond that the
    // position stays at the end and the command fails.
    if (target > objects_.size()) {
        position_ = uint32_t(objects_.size());
        return Check(0x08, 0x00, 0x05);
    }
    position_ = target;
    return Good();
}

Outcome TapeDrive::ReadPosition(const CommandIo& io) {
    if ((io.Byte(1) & 0x1F) != 0) return InvalidFieldInCdb(); // the short form only
    uint8_t answer[20] = {};
    answer[0] = position_ == 0 ? 0x80 : 0x00; // beginning of partition
    // First and last location are the same because no object waits in a buffer; filemarks count as
    // positions too.
    PutBe32(answer + 4, position_);
    PutBe32(answer + 8, position_);
    return Deliver(io, answer, sizeof answer, sizeof answer);
}

void TapeDrive::CompressionPage(uint8_t page[16]) const {
    std::memset(page, 0, 16);
    page[0] = 0x0F;
    page[1] = 0x0E;
    page[2] = uint8_t((compression_ ? 0x80 : 0) | (config_.compressionCapable ? 0x40 : 0));
    page[3] = 0x80; // decompression enabled
    if (config_.compressionCapable) {
        PutBe32(page + 4, 1);
        PutBe32(page + 8, 1);
    }
}

Outcome TapeDrive::ModeSense6(const CommandIo& io) {
    const bool blockDescriptor = (io.Byte(1) & 0x08) == 0;
    const uint8_t page = io.Byte(2) & 0x3F;
    std::vector<uint8_t> answer(4, 0);
    answer[1] = config_.mediumType;
    answer[2] = uint8_t((config_.writeProtected ? 0x80 : 0x00) | 0x10); // WP, buffered mode 1
    // The bit in the command disables the descriptor, so a clear bit means it is included.
    if (blockDescriptor) {
        answer[3] = 8;
        uint8_t descriptor[8] = {};
        descriptor[4] = config_.capacityCode;
        PutBe24(descriptor + 5, blockLength_);
        answer.insert(answer.end(), descriptor, descriptor + 8);
    }
    if (page == 0x02 || page == 0x3F) {
        uint8_t disconnect[16] = {0x02, 0x0E};
        answer.insert(answer.end(), disconnect, disconnect + 16);
    }
    if (page == 0x0F || page == 0x3F) {
        uint8_t compression[16];
        CompressionPage(compression);
        answer.insert(answer.end(), compression, compression + 16);
    }
    if (page != 0x00 && page != 0x02 && page != 0x0F && page != 0x3F) return InvalidFieldInCdb();
    // The length byte does not count itself: all pages with a descriptor make 4 + 8 + 16 + 16 = 44
    // bytes, reported as 43. It keeps the full size even when the allocation length cuts the
    // answer short.
    answer[0] = uint8_t(answer.size() - 1);
    return Deliver(io, answer.data(), answer.size(), io.Byte(4));
}

Outcome TapeDrive::ModeSelect6(const CommandIo& io) {
    const size_t length = io.Byte(4);
    if (length == 0) return Good();
    if (length < 4 || DataOutBytes(io, length) < length) return ParameterListLengthError();
    const uint8_t* data = io.buffer;
    const size_t descriptorLength = data[3];
    if (descriptorLength != 0 && descriptorLength != 8) return InvalidFieldInParameters();
    if (4 + descriptorLength > length) return ParameterListLengthError();
    // Everything is checked before anything is taken.
    int64_t newBlockLength = -1;
    int newCompression = -1;
    if (descriptorLength == 8) newBlockLength = GetBe24(data + 4 + 5);
    // Each turn requires the two header bytes, then the whole page body, before reading any of it.
    // A list of 28 bytes is header 4, descriptor 8 and one page of 2 + 14.
    for (size_t at = 4 + descriptorLength; at < length;) {
        if (at + 2 > length) return ParameterListLengthError();
        const uint8_t code = data[at] & 0x3F;
        const size_t pageLength = data[at + 1];
        if (at + 2 + pageLength > length) return ParameterListLengthError();
        if (code == 0x0F) {
            if (pageLength < 0x0E) return InvalidFieldInParameters();
            const bool enable = (data[at + 2] & 0x80) != 0;
            if (enable && !config_.compressionCapable) return InvalidFieldInParameters();
            newCompression = enable ? 1 : 0;
        } else if (code != 0x02) {
            return InvalidFieldInParameters();
        }
        at += 2 + pageLength;
    }
    if (newBlockLength >= 0) blockLength_ = uint32_t(newBlockLength);
    if (newCompression >= 0) compression_ = newCompression != 0;
    return Good();
}

} // namespace

std::unique_ptr<Drive> MakeTape(const TapeConfig& config) {
    return std::make_unique<TapeDrive>(config);
}

bool ReadTapeState(const Drive& drive, TapeState& state) {
    // The pointer form of the cast yields null for any other kind of drive, and state is then left
    // untouched.
    const auto* tape = dynamic_cast<const TapeDrive*>(&drive);
    if (tape == nullptr) return false;
    tape->FillState(state);
    return true;
}

} // namespace qorvel::detail
