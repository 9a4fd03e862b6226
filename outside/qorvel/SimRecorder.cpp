// The simulated MMC recorder: inquiry, readiness, mode pages 05 and 2A, capacity, features and
// profiles with the vendor speed feature, write speeds, disc and track information, track and session
// closing, DVD structures, formatting, blanking, tray and removal lock, and WRITE/READ(10) over a
// sparse image file; with state over time: immediate operations that keep the drive not ready, the
// next writable address of sequential media, and a write buffer that can run dry.
#include "outside/qorvel/SimDrive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qorvel::detail {

namespace {

constexpr uint8_t kWriteParametersPageLength = 0x32;
constexpr uint16_t kWrenmoorFeature = 0xFFDE;
constexpr uint8_t kBufferUnderrunFree = 0x40; // write parameters page byte 2: BUFE
constexpr uint8_t kTestWrite = 0x10;          // write parameters page byte 2: test write
// NOT READY 04/xx causes of the immediate operations.
constexpr uint8_t kLongWriteInProgress = 0x08;
constexpr uint8_t kOperationInProgress = 0x07;

// Profiles of rewritable media: the disc information reports them erasable.
bool IsRewritableProfile(uint16_t profile) {
    return profile == 0x0A || profile == 0x12 || profile == 0x13 || profile == 0x14 || profile == 0x1A;
}

// DVD media: DVD-ROM, -R, -RAM, -RW, -R DL, +RW, +R and +R DL.
bool IsDvdProfile(uint16_t profile) {
    return (profile >= 0x10 && profile <= 0x16) || profile == 0x1A || profile == 0x1B || profile == 0x2A ||
           profile == 0x2B;
}

// Media written with the CD track-at-once feature (CD-R, CD-RW) and the DVD-R/-RW write feature
// (DVD-R and DVD-RW sequential, DVD-R DL sequential and layer jump).
bool IsCdWritableProfile(uint16_t profile) {
    return profile == 0x09 || profile == 0x0A;
}
bool IsDvdMinusWritableProfile(uint16_t profile) {
    return profile == 0x11 || profile == 0x14 || profile == 0x15 || profile == 0x16;
}

bool Lists(const std::vector<uint16_t>& codes, uint16_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

class RecorderDrive final : public Drive {
public:
    explicit RecorderDrive(const RecorderConfig& config)
        : config_(config), image_(std::make_unique<BackingFile>(config.imagePath)) {
        image_->SetRoom(config.hostRoomBytes);
        BuildInquiry(0x05, config.vendor, config.product, config.revision, inquiry_);
        page05_[0] = 0x05;
        page05_[1] = kWriteParametersPageLength;
        page05_[2] = 0x00;         // incremental (packet) writing
        page05_[3] = 0x05;         // track mode
        page05_[4] = 0x08;         // data block type: 2048-byte user data
        PutBe32(page05_ + 10, 16); // packet size in blocks
        currentWriteSpeed_ = MaxWriteSpeed();
        discStatus_ = config.discStatus & 3;
    }

    Outcome Execute(const CommandIo& io) override;

    void LoadMedium() {
        trayOpen_ = false;
        EndStream();
    }
    // Another disc, blank, backed by the file at path (emptied); the written one's file stays. A
    // capacity not 0 is the new disc's (its format capacity too); 0 keeps the one discs had.
    void LoadBlankMedium(const std::string& path, uint32_t capacityBlocks) {
        if (capacityBlocks != 0) {
            config_.capacityBlocks = capacityBlocks;
            config_.formatCapacities = {capacityBlocks};
        }
        image_ = std::make_unique<BackingFile>(path);
        image_->SetRoom(config_.hostRoomBytes);
        (void)image_->Truncate(0);
        discStatus_ = 0;
        nextWritable_ = 0;
        testNext_ = 0;
        reserved_ = 0;
        LoadMedium();
    }
    void FailNextSync(const SenseFields& sense) {
        syncFailurePending_ = true;
        syncFailure_ = sense;
    }

    void FillState(RecorderState& state) const {
        state.trayOpen = trayOpen_;
        state.removalPrevented = removalPrevented_;
        std::memcpy(state.writeParametersPage, page05_, sizeof state.writeParametersPage);
        state.currentWriteSpeed = currentWriteSpeed_;
        state.blocksWritten = blocksWritten_;
        state.syncCount = syncCount_;
        state.testBlocksWritten = testBlocksWritten_;
        state.discStatus = discStatus_;
        state.structures = structures_;
        state.nextWritableAddress = nextWritable_;
        state.tracksClosed = tracksClosed_;
        state.sessionsClosed = sessionsClosed_;
        state.formats = formats_;
        state.blanks = blanks_;
        state.mediumError = config_.mediumError;
    }

private:
    uint16_t MaxWriteSpeed() const {
        uint16_t best = 0;
        for (uint16_t speed : config_.writeSpeeds) best = std::max(best, speed);
        return best;
    }
    // Starts an immediate operation that keeps the drive answering NOT READY 04/ascq.
    void StartImmediate(uint8_t ascq, uint64_t nowMs);
    // Whether an immediate operation still runs; counts one answer of a counted operation.
    bool StillBusy(uint64_t nowMs);
    // Ends the write stream: the host said all is sent (flush, close) or the medium changed.
    void EndStream() {
        streaming_ = false;
        bufferFill_ = 0;
        testNext_ = nextWritable_;
    }
    // Whether the write buffer ran dry since the last write; drains it to nowMs either way.
    bool RanDry(uint64_t nowMs);
    static bool NeedsMedium(uint8_t opcode);

    Outcome TestUnitReady();
    Outcome Inquiry(const CommandIo& io);
    std::vector<uint8_t> CapabilitiesPage() const;
    // Mode pages for MODE SENSE: 00 none, 05, 2A, 3F all; false for any other page.
    bool ModePages(uint8_t page, std::vector<uint8_t>& out) const;
    Outcome ModeSense6(const CommandIo& io);
    Outcome ModeSense10(const CommandIo& io);
    Outcome ModeSelect10(const CommandIo& io);
    Outcome ReadCapacity(const CommandIo& io);
    Outcome GetConfiguration(const CommandIo& io);
    Outcome SetSpeed(const CommandIo& io);
    Outcome GetPerformance(const CommandIo& io);
    Outcome ReadDiscInformation(const CommandIo& io);
    Outcome ReadTrackInformation(const CommandIo& io);
    Outcome CloseTrackSession(const CommandIo& io);
    Outcome SendDvdStructure(const CommandIo& io);
    Outcome ReadDvdStructure(const CommandIo& io);
    Outcome ReadFormatCapacities(const CommandIo& io);
    Outcome FormatUnit(const CommandIo& io);
    Outcome Blank(const CommandIo& io);
    Outcome StartStop(const CommandIo& io);
    Outcome SynchronizeCache();
    Outcome Write10(const CommandIo& io);
    Outcome Read10(const CommandIo& io);
    Outcome VendorRead(const CommandIo& io);

    RecorderConfig config_;
    std::unique_ptr<BackingFile> image_; // the loaded medium's blocks
    uint8_t inquiry_[36];
    uint8_t page05_[80] = {};
    uint16_t currentWriteSpeed_ = 0;
    bool trayOpen_ = false;
    bool removalPrevented_ = false;
    uint8_t discStatus_ = 0;
    uint32_t nextWritable_ = 0;
    // The immediate operation running: its NOT READY cause (0 none), the answers it still gives (a
    // counted operation) or the clock time it ends at (a timed one).
    uint8_t busyAscq_ = 0;
    int32_t pollsLeft_ = 0;
    uint64_t busyUntilMs_ = 0;
    // The write stream: bytes in the buffer at bufferTimeMs_; where the next test write must start.
    bool streaming_ = false;
    uint64_t bufferFill_ = 0;
    uint64_t bufferTimeMs_ = 0;
    uint32_t testNext_ = 0;
    int32_t blocksWritten_ = 0;
    int32_t testBlocksWritten_ = 0;
    int32_t syncCount_ = 0;
    int32_t tracksClosed_ = 0;
    int32_t sessionsClosed_ = 0;
    int32_t formats_ = 0;
    int32_t blanks_ = 0;
    std::vector<SentStructure> structures_;
    uint32_t reserved_ = 0; // end of the zone RESERVE TRACK reserved; 0 none
    bool syncFailurePending_ = false;
    SenseFields syncFailure_;
};

bool RecorderDrive::NeedsMedium(uint8_t opcode) {
    // clang-format off
    switch (opcode) {
    case 0x00: case 0x04: case 0x23: case 0x25: case 0x28: case 0x2A: case 0x35: case 0x51:
    case 0x52: case 0x53: case 0x5B: case 0xA1: case 0xAD: case 0xBF:
        return true;
    default:
        return false;
    }
    // clang-format on
}

void RecorderDrive::StartImmediate(uint8_t ascq, uint64_t nowMs) {
    busyAscq_ = ascq;
    pollsLeft_ = std::max(config_.immediatePolls, 0);
    // Saturates: an operation started at the end of the clock ends there.
    const uint64_t room = std::numeric_limits<uint64_t>::max() - nowMs;
    busyUntilMs_ = nowMs + std::min<uint64_t>(config_.immediateMilliseconds, room);
    if (config_.immediateMilliseconds == 0 && pollsLeft_ == 0) busyAscq_ = 0;
}

bool RecorderDrive::StillBusy(uint64_t nowMs) {
    if (busyAscq_ == 0) return false;
    if (config_.immediateMilliseconds != 0) {
        if (nowMs < busyUntilMs_) return true;
    } else if (pollsLeft_ > 0) {
        --pollsLeft_;
        return true;
    }
    busyAscq_ = 0;
    return false;
}

bool RecorderDrive::RanDry(uint64_t nowMs) {
    if (!streaming_) return false;
    // kB/s is bytes per millisecond. elapsed * speed > fill exactly when elapsed > fill / speed
    // (integer division), which cannot overflow however far the clock moved.
    const uint64_t elapsed = nowMs - std::min(nowMs, bufferTimeMs_);
    const uint64_t speed = currentWriteSpeed_;
    bufferTimeMs_ = nowMs;
    if (speed == 0 || elapsed <= bufferFill_ / speed) {
        bufferFill_ -= elapsed * speed;
        return false;
    }
    EndStream();
    return true;
}

Outcome RecorderDrive::Execute(const CommandIo& io) {
    if (trayOpen_ && NeedsMedium(io.Opcode()))
        return Check(0x02, 0x3A, 0x02); // medium not present, tray open
    if (NeedsMedium(io.Opcode()) && StillBusy(io.nowMs)) return Check(0x02, 0x04, busyAscq_);
    // clang-format off
    switch (io.Opcode()) {
    case 0x00: return TestUnitReady();
    case 0x04: return FormatUnit(io);
    case 0x12: return Inquiry(io);
    case 0x1A: return ModeSense6(io);
    case 0x1B: return StartStop(io);
    case 0x1E:
        removalPrevented_ = (io.Byte(4) & 0x01) != 0;
        return Good();
    case 0x23: return ReadFormatCapacities(io);
    case 0x25: return ReadCapacity(io);
    case 0x28: return Read10(io);
    case 0x2A: return Write10(io);
    case 0x35: return SynchronizeCache();
    case 0x46: return GetConfiguration(io);
    case 0x51: return ReadDiscInformation(io);
    case 0x52: return ReadTrackInformation(io);
    case 0x53:
        if (io.Be32(5) > config_.capacityBlocks) return InvalidFieldInCdb();
        reserved_ = nextWritable_ + io.Be32(5);
        return Good();
    case 0x55: return ModeSelect10(io);
    case 0x5A: return ModeSense10(io);
    case 0x5B: return CloseTrackSession(io);
    case 0xA1: return Blank(io);
    case 0xAC: return GetPerformance(io);
    case 0xAD: return ReadDvdStructure(io);
    case 0xBB: return SetSpeed(io);
    case 0xBF: return SendDvdStructure(io);
    case 0xF0: return Good();
    case 0xF1: return VendorRead(io);
    default: return InvalidOpcode();
    }
    // clang-format on
}

Outcome RecorderDrive::TestUnitReady() {
    return Good(); // an immediate operation still running was answered before
}

Outcome RecorderDrive::Inquiry(const CommandIo& io) {
    if ((io.Byte(1) & 0x01) != 0) return InvalidFieldInCdb(); // no vital product data pages
    return Deliver(io, inquiry_, sizeof inquiry_, io.Be16(3));
}

std::vector<uint8_t> RecorderDrive::CapabilitiesPage() const {
    const size_t length = size_t(config_.capabilitiesPageLength) + 2;
    // Built at full size, then cut to the length the page reports.
    std::vector<uint8_t> page(std::max<size_t>(length, 32), 0);
    page[0] = 0x2A;
    page[1] = config_.capabilitiesPageLength;
    page[2] = 0x3F; // reads CD-R, CD-RW, method 2, DVD-ROM, DVD-R, DVD-RAM
    page[3] = 0x37; // writes CD-R, CD-RW, test write, DVD-R, DVD-RAM
    page[4] = 0x70;
    page[6] = uint8_t(0x29 | (removalPrevented_ ? 0x02 : 0)); // tray, eject, lock (and its state)
    const uint16_t maxSpeed = MaxWriteSpeed();
    PutBe16(&page[8], maxSpeed);
    PutBe16(&page[10], 0x0100);
    PutBe16(&page[12], 2048);
    PutBe16(&page[14], maxSpeed);
    PutBe16(&page[18], maxSpeed);
    if (config_.capabilitiesPageLength > 24) {
        PutBe16(&page[28], currentWriteSpeed_);
        // Write speed descriptors, fastest first, as many as the page holds.
        std::vector<uint16_t> speeds = config_.writeSpeeds;
        std::sort(speeds.rbegin(), speeds.rend());
        const size_t room = length > 32 ? (length - 32) / 4 : 0;
        const size_t count = std::min(room, speeds.size());
        PutBe16(&page[30], uint32_t(count));
        for (size_t i = 0; i < count; ++i) PutBe16(&page[32 + 4 * i + 2], speeds[i]);
    } else {
        PutBe16(&page[20], currentWriteSpeed_);
    }
    page.resize(length);
    return page;
}

bool RecorderDrive::ModePages(uint8_t page, std::vector<uint8_t>& out) const {
    const bool all = page == 0x3F;
    if (page != 0x00 && page != 0x05 && page != 0x2A && !all) return false;
    if (page == 0x05 || all) out.insert(out.end(), page05_, page05_ + 2 + kWriteParametersPageLength);
    if (page == 0x2A || all) {
        const std::vector<uint8_t> capabilities = CapabilitiesPage();
        out.insert(out.end(), capabilities.begin(), capabilities.end());
    }
    return true;
}

Outcome RecorderDrive::ModeSense6(const CommandIo& io) {
    const bool blockDescriptor = (io.Byte(1) & 0x08) == 0;
    std::vector<uint8_t> answer(4, 0);
    if (blockDescriptor) {
        answer[3] = 8;
        uint8_t descriptor[8] = {};
        PutBe24(descriptor + 1, std::min<uint32_t>(config_.capacityBlocks, 0xFFFFFF));
        PutBe24(descriptor + 5, config_.blockLength);
        answer.insert(answer.end(), descriptor, descriptor + 8);
    }
    if (!ModePages(io.Byte(2) & 0x3F, answer)) return InvalidFieldInCdb();
    answer[0] = uint8_t(std::min<size_t>(answer.size() - 1, 0xFF));
    return Deliver(io, answer.data(), answer.size(), io.Byte(4));
}

Outcome RecorderDrive::ModeSense10(const CommandIo& io) {
    // The recorder reports no block descriptors here: pages start at byte 8.
    std::vector<uint8_t> answer(8, 0);
    if (!ModePages(io.Byte(2) & 0x3F, answer)) return InvalidFieldInCdb();
    PutBe16(answer.data(), uint32_t(answer.size() - 2));
    return Deliver(io, answer.data(), answer.size(), io.Be16(7));
}

Outcome RecorderDrive::ModeSelect10(const CommandIo& io) {
    const size_t length = io.Be16(7);
    if (length == 0) return Good();
    if (DataOutBytes(io, length) < length || length < 8) return ParameterListLengthError();
    const uint8_t* data = io.buffer;
    // Checks every page first, then takes page 05; page 2A is accepted and left as it is.
    const uint8_t* newPage05 = nullptr;
    for (size_t at = 8 + GetBe16(data + 6); at < length;) {
        if (at + 2 > length) return ParameterListLengthError();
        const uint8_t code = data[at] & 0x3F;
        const size_t pageLength = data[at + 1];
        if (at + 2 + pageLength > length) return ParameterListLengthError();
        if (code == 0x05) {
            if (pageLength != kWriteParametersPageLength) return InvalidFieldInParameters();
            // Write types 0 packet, 1 track at once, 2 session at once, 3 raw, 4 layer jump; the
            // rest are reserved.
            if ((data[at + 2] & 0x0F) > 4) return InvalidFieldInParameters();
            newPage05 = data + at;
        } else if (code != 0x2A) {
            return InvalidFieldInParameters();
        }
        at += 2 + pageLength;
    }
    if (newPage05 != nullptr) {
        std::memcpy(page05_, newPage05, 2 + kWriteParametersPageLength);
        page05_[0] = 0x05; // the saveable bit is the drive's to report
    }
    return Good();
}

Outcome RecorderDrive::ReadCapacity(const CommandIo& io) {
    uint8_t answer[8];
    PutBe32(answer, config_.capacityBlocks == 0 ? 0 : config_.capacityBlocks - 1);
    PutBe32(answer + 4, config_.blockLength);
    return Deliver(io, answer, sizeof answer, sizeof answer);
}

Outcome RecorderDrive::GetConfiguration(const CommandIo& io) {
    if (!config_.answersMmc) return InvalidOpcode();
    const uint8_t returnType = io.Byte(1) & 0x03;
    if (returnType == 3) return InvalidFieldInCdb();
    const uint16_t start = uint16_t(io.Be16(2));

    struct Descriptor {
        uint16_t code;
        bool current;
        std::vector<uint8_t> bytes;
    };
    std::vector<Descriptor> descriptors;
    // The loaded medium decides what is current; with the tray open there is none.
    const uint16_t medium = trayOpen_ ? 0 : config_.currentProfile;
    if (!config_.profiles.empty()) {
        std::vector<uint8_t> bytes(4, 0);
        bytes[2] = 0x03; // persistent, current
        // A descriptor's additional length is one byte: at most 63 profiles fit.
        const size_t count = std::min<size_t>(config_.profiles.size(), 63);
        for (size_t i = 0; i < count; ++i) {
            const uint16_t profile = config_.profiles[i];
            const bool current = !trayOpen_ && Lists(config_.currentProfiles, profile);
            bytes.push_back(uint8_t(profile >> 8));
            bytes.push_back(uint8_t(profile));
            bytes.push_back(current ? 0x01 : 0x00);
            bytes.push_back(0);
        }
        bytes[3] = uint8_t(std::min<size_t>(bytes.size() - 4, 0xFC));
        descriptors.push_back({0x0000, true, std::move(bytes)});
    }
    // The MMC features the drive has, in ascending code order: a 4-byte header (code, version in
    // byte 2 bits 2-5, persistent bit 1, current bit 0, additional length) and 4 bytes of flags.
    auto add = [&](uint16_t code, uint8_t version, bool current, uint8_t flags4, uint16_t bytes6) {
        if (!Lists(config_.features, code)) return;
        std::vector<uint8_t> bytes = {uint8_t(code >> 8),
                                      uint8_t(code),
                                      uint8_t(version << 2 | (current ? 0x01 : 0x00)),
                                      0x04,
                                      flags4,
                                      0x00,
                                      uint8_t(bytes6 >> 8),
                                      uint8_t(bytes6)};
        descriptors.push_back({code, current, std::move(bytes)});
    };
    // DVD Read: MULTI110 (byte 4 bit 7), DualRW (byte 6 bit 1), DualR (byte 6 bit 0) all clear.
    // Write Protect: SPWP (byte 4 bit 1) readable through READ DISC STRUCTURE C0.
    add(0x0004, 0, medium != 0, 0x02, 0x0000);
    add(0x001F, 2, IsDvdProfile(medium), 0x00, 0x0000);
    // Formattable: current for the media a FORMAT UNIT applies to (rewritables).
    add(0x0023, 0, IsRewritableProfile(medium), 0x00, 0x0000);
    // CD Track at Once: BUF 40, test write 04, CD-RW 02 when the drive writes CD-RW; data block types
    // 0 (raw) and 8 (mode 1) in bytes 6-7.
    add(0x002D, 2, IsCdWritableProfile(medium),
        uint8_t(0x40 | 0x04 | (Lists(config_.profiles, 0x0A) ? 0x02 : 0x00)), 0x0101);
    // CD Mastering: BUF 40, test write 04.
    add(0x002E, 1, IsCdWritableProfile(medium), uint8_t(0x40 | 0x04), 0x0000);
    // DVD-R/-RW Write: BUF 40, RDL 08 when the drive writes dual-layer DVD-R, test write 04, DVD-RW
    // 02 when it writes DVD-RW.
    const bool dualLayer = Lists(config_.profiles, 0x15) || Lists(config_.profiles, 0x16);
    const bool rewritable = Lists(config_.profiles, 0x13) || Lists(config_.profiles, 0x14);
    add(0x002F, 2, IsDvdMinusWritableProfile(medium),
        uint8_t(0x40 | (dualLayer ? 0x08 : 0x00) | 0x04 | (rewritable ? 0x02 : 0x00)), 0x0000);
    // Real Time Streaming: SET CD SPEED 08 always, write speeds in page 2A (MP2A 04) when the page is
    // long enough to carry them; no stream writing (SW 01), no GET PERFORMANCE write speed
    // descriptors (WSPD 02), no read buffer capacity block (RBCB 10).
    add(0x0107, 3, medium != 0, uint8_t(0x08 | (config_.capabilitiesPageLength > 24 ? 0x04 : 0x00)), 0x0000);
    if (!config_.wrenmoorList1.empty() || !config_.wrenmoorList2.empty()) {
        // Vendor speed feature: 8 bytes of its own, list 1 (at byte 20 of the whole answer), list 2, and
        // 4 reserved bytes, so that reading as many bytes as the header's data length (4 short of the
        // whole answer) still takes in both lists.
        std::vector<uint8_t> bytes(4 + 8, 0);
        bytes[0] = uint8_t(kWrenmoorFeature >> 8);
        bytes[1] = uint8_t(kWrenmoorFeature & 0xFF);
        bytes[2] = 0x01; // current
        // The additional length is one byte: 16 bytes of its own leave room for 59 entries in all.
        size_t room = 59;
        for (const std::vector<uint16_t>* list : {&config_.wrenmoorList1, &config_.wrenmoorList2}) {
            const size_t count = std::min(list->size(), room);
            room -= count;
            bytes.push_back(uint8_t(count >> 8));
            bytes.push_back(uint8_t(count));
            for (size_t i = 0; i < count; ++i) {
                const uint16_t speed = (*list)[i];
                bytes.insert(bytes.end(), {0x00, 0x00, uint8_t(speed >> 8), uint8_t(speed)});
            }
        }
        bytes.insert(bytes.end(), 4, 0);
        bytes[3] = uint8_t(bytes.size() - 4);
        descriptors.push_back({kWrenmoorFeature, true, std::move(bytes)});
    }

    std::vector<uint8_t> answer(8, 0);
    for (const Descriptor& descriptor : descriptors) {
        const bool wanted = returnType == 2
                                ? descriptor.code == start
                                : descriptor.code >= start && (returnType == 0 || descriptor.current);
        if (wanted) answer.insert(answer.end(), descriptor.bytes.begin(), descriptor.bytes.end());
    }
    if (returnType != 2) {
        answer.insert(answer.end(), config_.extraFeatureBytes.begin(), config_.extraFeatureBytes.end());
    }
    PutBe32(answer.data(), uint32_t(answer.size() - 4));
    PutBe16(answer.data() + 6, medium);
    return Deliver(io, answer.data(), answer.size(), io.Be16(7));
}

Outcome RecorderDrive::SetSpeed(const CommandIo& io) {
    const uint16_t asked = uint16_t(io.Be16(4));
    if (config_.writeSpeeds.empty()) {
        if (asked != 0xFFFF) currentWriteSpeed_ = asked;
        return Good();
    }
    if (asked == 0xFFFF) {
        currentWriteSpeed_ = MaxWriteSpeed();
        return Good();
    }
    // The highest speed not above the one asked; the lowest when all are above it.
    uint16_t chosen = 0;
    uint16_t lowest = 0xFFFF;
    for (uint16_t speed : config_.writeSpeeds) {
        lowest = std::min(lowest, speed);
        if (speed <= asked) chosen = std::max(chosen, speed);
    }
    currentWriteSpeed_ = chosen != 0 ? chosen : lowest;
    return Good();
}

Outcome RecorderDrive::GetPerformance(const CommandIo& io) {
    if (io.Byte(10) != 0) return InvalidFieldInCdb(); // performance data only
    const size_t descriptors = std::min<uint32_t>(io.Be16(8), 1);
    std::vector<uint8_t> answer(8 + 16 * descriptors, 0);
    PutBe32(answer.data(), uint32_t(answer.size() - 4));
    answer[4] = (io.Byte(1) & 0x04) != 0 ? 0x02 : 0x00; // write performance
    if (descriptors != 0) {
        const uint32_t last = config_.capacityBlocks == 0 ? 0 : config_.capacityBlocks - 1;
        PutBe32(&answer[12], config_.writePerformance);
        PutBe32(&answer[16], last);
        PutBe32(&answer[20], config_.writePerformance);
    }
    return Deliver(io, answer.data(), answer.size(), answer.size());
}

Outcome RecorderDrive::ReadDiscInformation(const CommandIo& io) {
    uint8_t answer[34] = {};
    PutBe16(answer, sizeof answer - 2);
    static constexpr uint8_t kSessionState[4] = {0, 1, 3, 3}; // empty, incomplete, complete
    answer[2] = uint8_t((IsRewritableProfile(config_.currentProfile) ? 0x10 : 0) |
                        kSessionState[discStatus_ & 3] << 2 | (discStatus_ & 3));
    answer[3] = 1; // first track on disc
    answer[4] = 1; // sessions
    answer[5] = 1; // first track in last session
    answer[6] = 1; // last track in last session
    answer[7] = uint8_t(config_.backgroundFormat & 0x03);
    answer[21] = config_.leadOutMinutes;
    answer[22] = config_.leadOutSeconds;
    answer[23] = config_.leadOutFrames;
    return Deliver(io, answer, sizeof answer, io.Be16(7));
}

Outcome RecorderDrive::ReadTrackInformation(const CommandIo& io) {
    const uint8_t type = io.Byte(1) & 0x03;
    const uint32_t number = io.Be32(2);
    if (type == 0 && number >= config_.capacityBlocks) return LbaOutOfRange();
    if (type == 1 && number > 1 && number != 0xFF) return InvalidFieldInCdb();
    if (type == 2 && number != 1 && number != 0xFF) return InvalidFieldInCdb();
    if (type == 3) return InvalidFieldInCdb();
    uint8_t answer[36] = {};
    PutBe16(answer, sizeof answer - 2);
    answer[2] = 1;    // track
    answer[3] = 1;    // session
    answer[5] = 0x04; // data track, recorded uninterrupted
    answer[6] = uint8_t(0x01 | (nextWritable_ == 0 && discStatus_ == 0 ? 0x40 : 0)); // data mode 1, blank
    answer[7] = discStatus_ != 2 ? 0x01 : 0x00; // next writable address valid
    PutBe32(answer + 12, nextWritable_);
    PutBe32(answer + 16, config_.freeBlocks >= 0
                             ? uint32_t(config_.freeBlocks)
                             : config_.capacityBlocks - std::min(nextWritable_, config_.capacityBlocks));
    PutBe32(answer + 20, 16);
    PutBe32(answer + 24, config_.capacityBlocks);
    PutBe32(answer + 28, nextWritable_ == 0 ? 0 : nextWritable_ - 1);
    return Deliver(io, answer, sizeof answer, io.Be16(7));
}

Outcome RecorderDrive::CloseTrackSession(const CommandIo& io) {
    const uint8_t function = io.Byte(2) & 0x07;
    if (function == 0 || function == 7) return InvalidFieldInCdb();
    if (function == 1) {
        ++tracksClosed_;
    } else {
        ++sessionsClosed_;
        discStatus_ = 2;
    }
    EndStream();
    if ((io.Byte(1) & 0x01) != 0) StartImmediate(kLongWriteInProgress, io.nowMs);
    return Good();
}

Outcome RecorderDrive::SendDvdStructure(const CommandIo& io) {
    const size_t length = io.Be16(8);
    if (length != 0 && (length < 4 || DataOutBytes(io, length) < length)) return ParameterListLengthError();
    SentStructure sent;
    sent.format = uint8_t(io.Byte(7));
    sent.bytes.assign(io.buffer, io.buffer + DataOutBytes(io, length));
    sent.atBlock = nextWritable_;
    structures_.push_back(std::move(sent));
    return Good();
}

Outcome RecorderDrive::ReadDvdStructure(const CommandIo& io) {
    const uint8_t format = io.Byte(7);
    std::vector<uint8_t> answer;
    if (format == 0x00) {
        // Physical format information of a single-layer recordable disc.
        answer.assign(4 + 2048, 0);
        answer[4] = 0x25; // book type DVD-R, version 5
        answer[5] = 0x0F; // 120 mm, no maximum rate given
        answer[6] = 0x02; // one layer, recordable
        PutBe32(&answer[8], 0x030000);
        PutBe32(&answer[12], 0x030000 + config_.capacityBlocks - 1);
    } else if (format == 0xC0) {
        answer.assign(4 + 4, 0); // write protection status
        answer[4] = config_.writeProtection;
    } else {
        return InvalidFieldInCdb();
    }
    PutBe16(answer.data(), uint32_t(answer.size() - 2));
    return Deliver(io, answer.data(), answer.size(), io.Be16(8));
}

Outcome RecorderDrive::ReadFormatCapacities(const CommandIo& io) {
    const size_t formattable = std::min<size_t>(config_.formatCapacities.size(), 30);
    std::vector<uint8_t> answer(4 + 8 * (1 + formattable), 0);
    answer[3] = uint8_t(8 * (1 + formattable));
    PutBe32(&answer[4], config_.capacityBlocks);
    answer[8] = 0x02; // formatted medium
    PutBe24(&answer[9], config_.blockLength);
    for (size_t i = 0; i < formattable; ++i) {
        uint8_t* descriptor = &answer[12 + 8 * i];
        PutBe32(descriptor, config_.formatCapacities[i]);
        descriptor[4] = 0x00; // format type 0: full format
        PutBe24(descriptor + 5, config_.blockLength);
    }
    return Deliver(io, answer.data(), answer.size(), io.Be16(7));
}

Outcome RecorderDrive::FormatUnit(const CommandIo& io) {
    bool immediate = false;
    if ((io.Byte(1) & 0x10) != 0) {
        // Parameter list: 4-byte header (byte 1 bit 1 immediate) and one 8-byte format descriptor.
        if (DataOutBytes(io, 12) < 12) return ParameterListLengthError();
        if (GetBe16(io.buffer + 2) != 8) return InvalidFieldInParameters();
        immediate = (io.buffer[1] & 0x02) != 0;
    }
    ++formats_;
    discStatus_ = 0;
    nextWritable_ = 0;
    reserved_ = 0;
    EndStream();
    if (immediate) StartImmediate(kOperationInProgress, io.nowMs);
    return Good();
}

Outcome RecorderDrive::Blank(const CommandIo& io) {
    const uint8_t type = io.Byte(1) & 0x07;
    if (type == 0) image_->Truncate(0); // full blank: nothing of the old contents stays
    ++blanks_;
    discStatus_ = 0;
    nextWritable_ = 0;
    reserved_ = 0;
    EndStream();
    if ((io.Byte(1) & 0x10) != 0) StartImmediate(kOperationInProgress, io.nowMs);
    return Good();
}

Outcome RecorderDrive::StartStop(const CommandIo& io) {
    const uint8_t operation = io.Byte(4) & 0x03;
    if (operation == 0x02) {                                   // eject
        if (removalPrevented_) return Check(0x05, 0x53, 0x02); // medium removal prevented
        trayOpen_ = true;
        EndStream();
    } else if (operation == 0x03) { // load
        trayOpen_ = false;
    }
    if ((io.Byte(1) & 0x01) != 0) StartImmediate(kOperationInProgress, io.nowMs);
    return Good();
}

Outcome RecorderDrive::SynchronizeCache() {
    if (syncFailurePending_) {
        syncFailurePending_ = false;
        Outcome outcome;
        outcome.checkCondition = true;
        outcome.sense = syncFailure_;
        return outcome;
    }
    ++syncCount_;
    EndStream();
    // Session at once on a DVD-R/-RW: once the reserved zone is written, the flush closes the disc.
    if ((page05_[2] & 0x0F) == 2 && IsDvdMinusWritableProfile(config_.currentProfile) && reserved_ != 0 &&
        nextWritable_ >= reserved_) {
        discStatus_ = 2;
        ++sessionsClosed_;
    }
    return Good();
}

Outcome RecorderDrive::Write10(const CommandIo& io) {
    const uint32_t lba = io.Be32(2);
    const uint32_t blocks = io.Be16(7);
    if (uint64_t(lba) + blocks > config_.capacityBlocks) return LbaOutOfRange();
    const uint64_t bytes = uint64_t(blocks) * config_.blockLength;
    if (DataOutBytes(io, bytes) < bytes) return InvalidFieldInCdb(); // the buffer cannot hold the transfer
    if (blocks == 0) return Good();
    const bool testWrite = (page05_[2] & kTestWrite) != 0;
    if (config_.sequential) {
        // A complete disc has no next writable address; otherwise the write must go on where the
        // track (or the test writes since the last flush) ended.
        if (discStatus_ == 2 || lba != (testWrite ? testNext_ : nextWritable_))
            return Check(0x05, 0x21, 0x02); // invalid address for write
    }
    if (RanDry(io.nowMs) && (page05_[2] & kBufferUnderrunFree) == 0)
        return Check(0x03, 0x0C, 0x09); // write error: loss of streaming
    if (testWrite) {                    // nothing reaches the medium
        testBlocksWritten_ += int32_t(blocks);
        testNext_ = lba + blocks;
    } else {
        if (!image_->IsOpen()) return Check(0x03, 0x0C, 0x00); // write error
        if (!image_->WriteAt(uint64_t(lba) * config_.blockLength, io.buffer, size_t(bytes))) {
            // The disc's file has no more room on the host: the disc takes nothing more, and the
            // recorder says so as one whose medium is full does (packet does not fit in available space).
            const int why = image_->LastError();
            if (why == ENOSPC || why == EDQUOT || why == EFBIG) return Check(0x05, 0x63, 0x01);
            return Check(0x03, 0x0C, 0x00); // write error
        }
        blocksWritten_ += int32_t(blocks);
        nextWritable_ = std::max(nextWritable_, lba + blocks);
        testNext_ = nextWritable_;
        if (discStatus_ == 0) discStatus_ = 1;
    }
    // The host can run ahead of the medium only as far as the buffer holds.
    streaming_ = true;
    bufferTimeMs_ = io.nowMs;
    bufferFill_ = std::min<uint64_t>(bufferFill_ + bytes, config_.bufferBytes);
    return Good();
}

Outcome RecorderDrive::Read10(const CommandIo& io) {
    const uint32_t lba = io.Be32(2);
    const uint32_t blocks = io.Be16(7);
    if (uint64_t(lba) + blocks > config_.capacityBlocks) return LbaOutOfRange();
    const size_t bytes = size_t(std::min<uint64_t>(uint64_t(blocks) * config_.blockLength, io.bufferLength));
    if (bytes == 0) return Good();
    if (!image_->IsOpen() || !image_->ReadAt(uint64_t(lba) * config_.blockLength, io.buffer, bytes)) {
        return Check(0x03, 0x11, 0x00); // unrecovered read error
    }
    return Good(uint32_t(bytes));
}

Outcome RecorderDrive::VendorRead(const CommandIo& io) {
    const size_t bytes = std::min<size_t>(io.Be32(6), io.bufferLength);
    if (bytes != 0) std::memset(io.buffer, 0, bytes);
    return Good(uint32_t(bytes));
}

} // namespace

std::unique_ptr<Drive> MakeRecorder(const RecorderConfig& config) {
    return std::make_unique<RecorderDrive>(config);
}

bool ReadRecorderState(const Drive& drive, RecorderState& state) {
    const auto* recorder = dynamic_cast<const RecorderDrive*>(&drive);
    if (recorder == nullptr) return false;
    recorder->FillState(state);
    return true;
}

bool LoadRecorderMedium(Drive& drive) {
    auto* recorder = dynamic_cast<RecorderDrive*>(&drive);
    if (recorder == nullptr) return false;
    recorder->LoadMedium();
    return true;
}

bool LoadBlankRecorderMedium(Drive& drive, const std::string& path, uint32_t capacityBlocks) {
    auto* recorder = dynamic_cast<RecorderDrive*>(&drive);
    if (recorder == nullptr) return false;
    recorder->LoadBlankMedium(path, capacityBlocks);
    return true;
}

bool FailRecorderSync(Drive& drive, const SenseFields& sense) {
    auto* recorder = dynamic_cast<RecorderDrive*>(&drive);
    if (recorder == nullptr) return false;
    recorder->FailNextSync(sense);
    return true;
}

} // namespace qorvel::detail
