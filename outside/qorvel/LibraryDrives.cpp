// The recording library's writer and reader over the simulated recorders: MMC commands sent
// through the simulator's request blocks for writing parameters, block writes and reads, flushes
// and closes.
#include "outside/qorvel/Aspi.h"
#include "outside/qorvel/FileSys.h"
#include "outside/qorvel/Layout.h"
#include "outside/qorvel/Library.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/Kernel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace qorvel {

namespace {

constexpr uint32_t kWriterBlockBytes = 2048;
constexpr uint32_t kMaxTransferBlocks = 32; // 64 KiB a WRITE(10)
constexpr uint8_t kPage05Length = 0x32;
constexpr int32_t kReaderWithoutUnit = -1;
constexpr uint32_t kCommandWaitMs = 5000; // a command not done by then is taken back

// The tree of the image a medium carries when a file-system builder laid it out; null otherwise.
const CCdpFileSysNode* ImageTreeOf(const CCdxMedium& medium) {
    const CCdpImageData* image = medium.DataBase();
    return image != nullptr && image->fileSystem != nullptr ? image->fileSystem->Root() : nullptr;
}

void PutBe16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 8);
    at[1] = uint8_t(value);
}

void PutBe32(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    PutBe16(at + 2, value);
}

// Runs one command on the drive at (adapter, target); true when it answers GOOD.
// The block lives on this stack, so it is not left before the simulator has let go of it: the block
// carries a completion event, which the simulator sets only once it has written the last field
// (status, sense, data) and dropped the block from its queues. Polling the status alone would race
// with those writes, and leave a block behind that a later completion writes into.
bool RunCommand(int32_t adapter, int32_t target, const uint8_t* cdb, uint8_t cdbLength, uint8_t* data,
                uint32_t dataBytes, bool dataOut) {
    struct Event {
        win32::Handle handle = win32::CreateEvent(true, false);
        ~Event() {
            if (handle != nullptr) win32::CloseHandle(handle);
        }
    } done;
    if (done.handle == nullptr) return false;
    SrbExecScsi block;
    block.header.command = kScExecScsiCmd;
    block.header.hostAdapter = uint8_t(adapter);
    block.header.flags = uint8_t((dataBytes == 0 ? 0 : dataOut ? kSrbDirOut : kSrbDirIn) | kSrbEventNotify);
    block.target = uint8_t(target);
    block.buffer = data;
    block.bufferLength = dataBytes;
    block.senseLength = kSenseLength;
    block.cdbLength = cdbLength;
    block.completion = done.handle;
    std::memcpy(block.cdb, cdb, cdbLength);
    // A block refused at once (no such adapter or device, a bad block) is not queued and sets no event.
    if (PassThrough(&block) != kSsPending)
        return block.header.status == kSsComp && block.targetStatus == kStatusGood;
    if (win32::WaitForSingleObject(done.handle, kCommandWaitMs) != win32::kWaitObject0) {
        // Taken back from the drive's queue (its event is then set), or, when the abort comes too
        // late, the drive is running it and sets the event a moment later.
        SrbAbort abort;
        abort.header.command = kScAbortSrb;
        abort.header.hostAdapter = uint8_t(adapter);
        abort.blockToAbort = &block;
        PassThrough(&abort);
        win32::WaitForSingleObject(done.handle, win32::kInfinite);
    }
    return block.header.status == kSsComp && block.targetStatus == kStatusGood;
}

uint32_t GetBe32(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

// What a drive tells of its disc: READ DISC INFORMATION and READ TRACK INFORMATION of the last track.
struct DiscFacts {
    bool present = false;
    int32_t status = 0; // 0 blank, 1 appendable, 2 complete
    bool erasable = false;
    uint32_t recorded = 0;   // blocks written from block 0
    uint32_t freeBlocks = 0; // blocks still writable
    int32_t leadOut = 0;     // block address of the last possible lead-out
    int32_t error = 0;       // the library's error state of the medium, 0 when usable
};

// Asks the drive; a drive that is not ready (no disc, tray open) or fails a command gives a fact
// record without a disc.
DiscFacts ReadDisc(int32_t adapter, int32_t target) {
    DiscFacts facts;
    const uint8_t testUnitReady[6] = {0x00};
    if (!RunCommand(adapter, target, testUnitReady, 6, nullptr, 0, false)) return facts;
    uint8_t disc[34] = {};
    uint8_t discInformation[10] = {0x51};
    PutBe16(discInformation + 7, sizeof disc);
    if (!RunCommand(adapter, target, discInformation, 10, disc, sizeof disc, false)) return facts;
    uint8_t track[36] = {};
    uint8_t trackInformation[10] = {0x52, 0x01}; // by track number: the last (invisible) track
    PutBe32(trackInformation + 2, 0xFF);
    PutBe16(trackInformation + 7, sizeof track);
    if (!RunCommand(adapter, target, trackInformation, 10, track, sizeof track, false)) return facts;
    facts.present = true;
    facts.status = (disc[2] & 0x03) == 0 ? 0 : (disc[2] & 0x03) == 1 ? 1 : 2;
    facts.erasable = (disc[2] & 0x10) != 0;
    facts.leadOut = int32_t(CdxHexMSFToBlocks(disc + 21, 1));
    const bool blank = (track[6] & 0x40) != 0;
    facts.recorded = blank ? 0 : GetBe32(track + 28) + 1;
    facts.freeBlocks = GetBe32(track + 16);
    facts.error = GetRecorderState(adapter, target).mediumError;
    return facts;
}

void FillMedium(const DiscFacts& facts, CCdxMedium& medium) {
    medium.id = !facts.present ? kMediumNotExisting : facts.error != 0 ? facts.error : facts.status;
    medium.erasable = facts.present && facts.erasable ? 1 : 0;
    medium.size = facts.present ? facts.freeBlocks : 0;
}

// Action 1 wants a blank disc, 2 a written one, any other a usable one.
bool SuitsAction(const CCdxMedium& medium, int32_t action) {
    if (action == 1) return medium.id == kMediumBlank;
    if (action == 2) return medium.id > kMediumBlank;
    return medium.id >= kMediumBlank;
}

// The layout the simulated discs carry: one data track of the recorded blocks in session 1, and a
// trailing open session while more may be written.
void FillToc(const DiscFacts& facts, const CCdxMedium& medium, CCdxTOC& toc) {
    toc.Clear();
    toc.UpdateMedium(medium);
    toc.outerLeadOut = facts.leadOut;
    if (facts.recorded != 0) {
        CCdxSession session;
        CCdxTrack track;
        track.medium = medium;
        track.mode = 1;
        track.session = 1;
        track.track = 1;
        track.address = 0;
        track.size = int32_t(facts.recorded);
        track.ctrl = 0x04; // data track
        session.tracks.push_back(track);
        toc.sessions.push_back(session);
    }
    if (facts.status != 2) {
        CCdxSession open;
        open.type = kSessionOpen;
        toc.sessions.push_back(open);
    }
}

} // namespace

CCdxCDWriter::CCdxCDWriter(std::vector<int32_t> units) {
    for (const int32_t index : units) {
        Unit unit;
        DeviceInfoValues values;
        if (GetDeviceListEntry(index, unit.adapter, unit.target, values)) units_.push_back(unit);
    }
}

bool CCdxCDWriter::Command(const uint8_t* cdb, uint8_t cdbLength, uint8_t* data, uint32_t dataBytes,
                           bool dataOut) {
    if (units_.empty()) return false;
    for (const Unit& unit : units_) {
        if (!RunCommand(unit.adapter, unit.target, cdb, cdbLength, data, dataBytes, dataOut)) return false;
    }
    return true;
}

int32_t CCdxCDWriter::UnitInfo(int32_t unit, CCdxDeviceInfo& info, int32_t /*rescan*/) const {
    if (unit < 0 || size_t(unit) >= units_.size()) return 0;
    info.Clear();
    info.param1 = units_[size_t(unit)].adapter;
    info.param2 = units_[size_t(unit)].target;
    return 1;
}

int32_t CCdxCDWriter::Reset() {
    trackOpen_ = false;
    buffer_.clear();
    return 1;
}

int32_t CCdxCDWriter::Initialize(int32_t /*quick*/) {
    const uint8_t testUnitReady[6] = {0x00};
    return Command(testUnitReady, 6, nullptr, 0, false) ? 1 : 0;
}

int32_t CCdxCDWriter::MediumLoad() {
    const uint8_t load[6] = {0x1B, 0, 0, 0, 0x03, 0};
    return Command(load, 6, nullptr, 0, false) ? 1 : 0;
}

int32_t CCdxCDWriter::MediumUnload() {
    const uint8_t eject[6] = {0x1B, 0, 0, 0, 0x02, 0};
    return Command(eject, 6, nullptr, 0, false) ? 1 : 0;
}

int32_t CCdxCDWriter::MediumUnmount(const CCdxActiveCluster* /*cluster*/) {
    return 1;
}

int32_t CCdxCDWriter::Control(int32_t /*command*/, int32_t /*parameter*/, int32_t /*parameter2*/,
                              int32_t /*parameter3*/) {
    return 0; // no vendor controls on these drives
}

int32_t CCdxCDWriter::TOCClear() {
    return 1;
}

int32_t CCdxCDWriter::Ready(int32_t /*timeout*/, CCdxMedium& medium, int32_t /*logError*/,
                            const int32_t* /*mounted*/) {
    if (units_.empty()) return 0;
    const DiscFacts facts = ReadDisc(units_[0].adapter, units_[0].target);
    FillMedium(facts, medium);
    return facts.present ? 1 : 0; // a present but unusable medium is ready; its state tells why
}

int32_t CCdxCDWriter::MediumMount(CCdxMedium& medium, int32_t action) {
    if (Ready(0, medium, 0, nullptr) == 0 || !SuitsAction(medium, action)) return 0;
    mounted_ = medium;
    hasMounted_ = true;
    return 1;
}

int32_t CCdxCDWriter::MediumGet(CCdxMedium& medium) const {
    if (!hasMounted_) return 0;
    medium = mounted_;
    return 1;
}

int32_t CCdxCDWriter::TOC(CCdxTOC& toc, int32_t /*flags*/) {
    if (units_.empty()) return 0;
    const DiscFacts facts = ReadDisc(units_[0].adapter, units_[0].target);
    if (!facts.present) return 0;
    CCdxMedium medium;
    FillMedium(facts, medium);
    FillToc(facts, medium, toc);
    return 1;
}

int32_t CCdxCDWriter::MediumErase(int32_t action, const CCdxActiveCluster& cluster) {
    const uint8_t blank[12] = {0xA1, uint8_t(action == 1 ? 0x01 : 0x00)};
    bool done = !units_.empty();
    for (size_t i = 0; i < units_.size() && done; ++i) {
        if (cluster.IsAnyUnitActive() != 0 && cluster.IsUnitActive(int32_t(i)) == 0) continue;
        done = RunCommand(units_[i].adapter, units_[i].target, blank, 12, nullptr, 0, false);
    }
    if (done && hasMounted_) mounted_.id = kMediumBlank;
    return done ? 1 : 0;
}

int32_t CCdxCDWriter::MediumUpdateLabel(const CCdxMediumLabel& label) {
    if (!hasMounted_) return 0;
    CCdxMediumLabel copy = label;
    return mounted_.Label(1, copy);
}

int32_t CCdxCDWriter::WriteMedium(int32_t start, const void* toc, int32_t format, void* /*queue*/,
                                  int32_t /*flags*/, CCdxActiveCluster* cluster) {
    TraceWriterCall(start != 0 ? "medium+" : "medium-");
    if (start != 0) {
        const auto* layout = static_cast<const CCdxTOC*>(toc);
        if (layout != nullptr && !layout->sessions.empty() && !layout->sessions[0].tracks.empty())
            TraceStartedTrack(layout->sessions[0].tracks[0].size, layout->sessions[0].tracks[0].ctrl);
        else
            TraceStartedTrack(-1, -1);
    }
    if (start == 0) {
        // Ends the medium: the last session is closed (function 2).
        const uint8_t close[10] = {0x5B, 0, 0x02};
        const bool closed = Command(close, 10, nullptr, 0, false);
        // The cluster learns which units completed the medium.
        if (closed && cluster != nullptr) cluster->SetTotActiveUnit(int32_t(units_.size()));
        return closed ? 1 : 0;
    }
    uint8_t parameters[8 + 2 + kPage05Length] = {};
    PutBe16(parameters, sizeof parameters - 2);
    uint8_t* page = parameters + 8;
    page[0] = 0x05;
    page[1] = kPage05Length;
    const uint8_t writeType = format == 3 ? 0x02 : 0x01;               // session at once, else track at once
    page[2] = uint8_t(0x40 | writeType | (format == 5 ? 0x10 : 0x00)); // BUFE, test write for the dummy
    page[3] = 0x05;                                                    // data track, copy not allowed
    page[4] = 0x08;                                                    // mode 1, 2048-byte blocks
    uint8_t select[10] = {0x55, 0x10};
    PutBe16(select + 7, sizeof parameters);
    if (!Command(select, 10, parameters, sizeof parameters, true)) return 0;
    nextBlock_ = 0;
    return 1;
}

int32_t CCdxCDWriter::WriteSession(int32_t start, int32_t /*index*/) {
    TraceWriterCall(start != 0 ? "session+" : "session-");
    return start != 0 || !trackOpen_ ? 1 : 0; // a session ends after its last track
}

int32_t CCdxCDWriter::WriteTrack(int32_t start, int32_t /*index*/, int32_t* blockType) {
    TraceWriterCall(start != 0 ? "track+" : "track-");
    if (start != 0) {
        if (blockType != nullptr) *blockType = 0;
        trackOpen_ = true;
        return 1;
    }
    if (!trackOpen_) return 0;
    trackOpen_ = false;
    const uint8_t synchronize[10] = {0x35};
    if (!Command(synchronize, 10, nullptr, 0, false)) return 0;
    const uint8_t close[10] = {0x5B, 0, 0x01}; // the track
    return Command(close, 10, nullptr, 0, false) ? 1 : 0;
}

void* CCdxCDWriter::BufferGet(int32_t* blocks) {
    if (blocks == nullptr || !trackOpen_) return nullptr;
    if (*blocks <= 0) return nullptr;
    if (uint32_t(*blocks) > kMaxTransferBlocks) *blocks = int32_t(kMaxTransferBlocks);
    buffer_.assign(size_t(*blocks) * kWriterBlockBytes, 0);
    return buffer_.data();
}

int32_t CCdxCDWriter::BufferRelease() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    return 1;
}

int32_t CCdxCDWriter::BufferWrite(const void* buffer, int32_t blocks) {
    if (buffer == nullptr || blocks < 0 || !trackOpen_) return 0;
    const auto* data = static_cast<const uint8_t*>(buffer);
    for (uint32_t done = 0; done < uint32_t(blocks);) {
        const uint32_t count =
            uint32_t(blocks) - done < kMaxTransferBlocks ? uint32_t(blocks) - done : kMaxTransferBlocks;
        uint8_t write[10] = {0x2A};
        PutBe32(write + 2, nextBlock_);
        PutBe16(write + 7, count);
        if (!Command(write, 10, const_cast<uint8_t*>(data + size_t(done) * kWriterBlockBytes),
                     count * kWriterBlockBytes, true))
            return 0;
        nextBlock_ += count;
        done += count;
    }
    return 1;
}

int32_t CCdxCDWriter::CacheStatus(int32_t* percent) const {
    if (percent == nullptr) return 0;
    *percent = 0; // the simulated buffer drains at once
    return 1;
}

CCdxCDWriter* CCdxDeviceMgr::CDWriterOpen(const std::vector<int32_t>& units, int32_t /*minimum*/,
                                          int32_t /*maximum*/, int32_t /*maxTransfer*/,
                                          CCdxCDChangerRange* /*range*/, CCdxLog* /*log*/, void* /*abort*/) {
    if (units.empty()) return nullptr;
    for (const int32_t index : units) {
        int32_t adapter = 0, target = 0;
        DeviceInfoValues values;
        if (index <= 0 || !GetDeviceListEntry(index, adapter, target, values)) return nullptr;
    }
    writers_.push_back(std::make_unique<CCdxCDWriter>(units));
    return writers_.back().get();
}

int32_t CCdxDeviceMgr::CDWriterClose(CCdxCDWriter* writer, CCdxLog* /*log*/) {
    for (size_t i = 0; i < writers_.size(); ++i) {
        if (writers_[i].get() == writer) {
            writers_.erase(writers_.begin() + std::ptrdiff_t(i));
            return 1;
        }
    }
    return 0;
}

} // namespace qorvel

namespace qorvel {

int32_t CCdxCDReader::UnitInfo(CCdxDeviceInfo& info, int32_t /*rescan*/) const {
    info.Clear();
    info.param1 = adapter_;
    info.param2 = target_;
    return 1;
}

int32_t CCdxCDReader::Initialize(int32_t /*quick*/) {
    const uint8_t testUnitReady[6] = {0x00};
    return RunCommand(adapter_, target_, testUnitReady, 6, nullptr, 0, false) ? 1 : 0;
}

int32_t CCdxCDReader::MediumLoad() {
    const uint8_t load[6] = {0x1B, 0, 0, 0, 0x03, 0};
    return RunCommand(adapter_, target_, load, 6, nullptr, 0, false) ? 1 : 0;
}

int32_t CCdxCDReader::MediumUnload() {
    const uint8_t eject[6] = {0x1B, 0, 0, 0, 0x02, 0};
    return RunCommand(adapter_, target_, eject, 6, nullptr, 0, false) ? 1 : 0;
}

int32_t CCdxCDReader::MediumUnmount(int32_t unload) {
    if (adapter_ < 0) return 1; // an image reader has no drive to unload
    return unload != 0 ? MediumUnload() : 1;
}

int32_t CCdxCDReader::Control(int32_t /*command*/, int32_t /*parameter*/, int32_t /*parameter2*/,
                              int32_t /*parameter3*/) {
    return 0;
}

int32_t CCdxCDReader::Ready(int32_t /*timeout*/, CCdxMedium& medium, int32_t /*logError*/,
                            const int32_t* /*mounted*/) {
    FillMedium(ReadDisc(adapter_, target_), medium);
    return medium.id >= kMediumBlank ? 1 : 0;
}

int32_t CCdxCDReader::MediumMount(CCdxMedium& medium, int32_t action) {
    if (ImageTreeOf(medium) != nullptr) return 1;
    if (adapter_ < 0) return 0;
    return Ready(0, medium, 0, nullptr) != 0 && SuitsAction(medium, action) ? 1 : 0;
}

int32_t CCdxCDReader::MediumGet(CCdxMedium& medium) {
    return Ready(0, medium, 0, nullptr);
}

int32_t CCdxCDReader::TOC(CCdxTOC& toc, int32_t /*flags*/) {
    const DiscFacts facts = ReadDisc(adapter_, target_);
    if (!facts.present) return 0;
    CCdxMedium medium;
    FillMedium(facts, medium);
    FillToc(facts, medium, toc);
    return 1;
}

int32_t CCdxCDReader::ReadTrack(int32_t start, const CCdxTrack* track, int32_t blockType,
                                int32_t /*blocks*/) {
    if (start == 0) {
        reading_ = false;
        return 1;
    }
    if (blockType != 0) return 0; // 2048-byte blocks only
    if (track != nullptr && track->address < 0) return 0;
    image_ = track != nullptr ? ImageTreeOf(track->medium) : nullptr;
    if (image_ == nullptr && adapter_ < 0) return 0;
    reading_ = true;
    nextBlock_ = track != nullptr && image_ == nullptr ? uint32_t(track->address) : 0;
    endBlock_ = track != nullptr && track->size > 0 ? nextBlock_ + uint32_t(track->size) : UINT32_MAX;
    if (image_ != nullptr && endBlock_ == UINT32_MAX) return 0; // an image is read to its size
    return 1;
}

void* CCdxCDReader::BufferGet(int32_t* blocks) {
    if (blocks == nullptr || *blocks <= 0 || !reading_) return nullptr;
    if (uint32_t(*blocks) > kMaxTransferBlocks) *blocks = int32_t(kMaxTransferBlocks);
    buffer_.assign(size_t(*blocks) * kWriterBlockBytes, 0);
    return buffer_.data();
}

int32_t CCdxCDReader::BufferRelease() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    return 1;
}

int32_t CCdxCDReader::BufferRead(void* buffer, int32_t* blocks) {
    if (buffer == nullptr || blocks == nullptr || *blocks < 0 || !reading_) return 0;
    uint32_t count = uint32_t(*blocks) < kMaxTransferBlocks ? uint32_t(*blocks) : kMaxTransferBlocks;
    if (count > endBlock_ - nextBlock_) count = endBlock_ - nextBlock_; // the track's end
    if (count != 0 && image_ != nullptr) {
        if (ReadFileSystemBlocks(image_, nextBlock_, count, static_cast<uint8_t*>(buffer)) == 0) return 0;
    } else if (count != 0 && ReadBlocks(nextBlock_, int32_t(count), buffer) == 0) {
        return 0;
    }
    nextBlock_ += count;
    *blocks = int32_t(count);
    return 1;
}

int32_t CCdxCDReader::ReadBlocks(uint32_t address, int32_t blocks, void* buffer) {
    if (buffer == nullptr || blocks <= 0 || uint32_t(blocks) > kMaxTransferBlocks) return 0;
    uint8_t read[10] = {0x28};
    PutBe32(read + 2, address);
    PutBe16(read + 7, uint16_t(blocks));
    return RunCommand(adapter_, target_, read, 10, static_cast<uint8_t*>(buffer),
                      uint32_t(blocks) * kWriterBlockBytes, false)
               ? 1
               : 0;
}

CCdxCDReader* CCdxDeviceMgr::CDReaderOpen(int32_t index, int32_t /*maxTransfer*/,
                                          CCdxCDChangerRange* /*range*/, CCdxLog* /*log*/, void* /*abort*/) {
    int32_t adapter = -1, target = -1;
    DeviceInfoValues values;
    if (index != kReaderWithoutUnit && (index <= 0 || !GetDeviceListEntry(index, adapter, target, values)))
        return nullptr;
    readers_.push_back(std::make_unique<CCdxCDReader>(adapter, target));
    return readers_.back().get();
}

int32_t CCdxDeviceMgr::CDReaderClose(CCdxCDReader* reader, CCdxLog* /*log*/) {
    for (size_t i = 0; i < readers_.size(); ++i) {
        if (readers_[i].get() == reader) {
            readers_.erase(readers_.begin() + std::ptrdiff_t(i));
            return 1;
        }
    }
    return 0;
}

} // namespace qorvel
