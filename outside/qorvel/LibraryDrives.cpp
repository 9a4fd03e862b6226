// The recording library's writer and reader over the simulated recorders: MMC commands sent
// through the simulator's request blocks for writing parameters, block writes and reads, flushes
// and closes.
#include "outside/qorvel/Aspi.h"
#include "outside/qorvel/Library.h"
#include "outside/qorvel/Simulator.h"

#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <thread>

namespace qorvel {

namespace {

constexpr uint32_t kWriterBlockBytes = 2048;
constexpr uint32_t kMaxTransferBlocks = 32; // 64 KiB a WRITE(10)
constexpr uint8_t kPage05Length = 0x32;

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
bool RunCommand(int32_t adapter, int32_t target, const uint8_t* cdb, uint8_t cdbLength, uint8_t* data,
                uint32_t dataBytes, bool dataOut) {
    SrbExecScsi block;
    block.header.command = kScExecScsiCmd;
    block.header.hostAdapter = uint8_t(adapter);
    block.header.flags = dataBytes == 0 ? 0 : dataOut ? kSrbDirOut : kSrbDirIn;
    block.target = uint8_t(target);
    block.buffer = data;
    block.bufferLength = dataBytes;
    block.senseLength = kSenseLength;
    block.cdbLength = cdbLength;
    std::memcpy(block.cdb, cdb, cdbLength);
    PassThrough(&block);
    // A block completed by the simulator's own thread is waited for.
    for (int wait = 0; block.header.status == kSsPending && wait < 5000; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return block.header.status == kSsComp && block.targetStatus == kStatusGood;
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

int32_t CCdxCDWriter::WriteMedium(int32_t start, const void* /*toc*/, int32_t format, void* /*queue*/,
                                  int32_t /*flags*/, CCdxActiveCluster* /*cluster*/) {
    if (start == 0) {
        // Ends the medium: the last session is closed (function 2).
        const uint8_t close[10] = {0x5B, 0, 0x02};
        return Command(close, 10, nullptr, 0, false) ? 1 : 0;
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
    return start != 0 || !trackOpen_ ? 1 : 0; // a session ends after its last track
}

int32_t CCdxCDWriter::WriteTrack(int32_t start, int32_t /*index*/, int32_t* blockType) {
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
    return unload != 0 ? MediumUnload() : 1;
}

int32_t CCdxCDReader::Control(int32_t /*command*/, int32_t /*parameter*/, int32_t /*parameter2*/,
                              int32_t /*parameter3*/) {
    return 0;
}

int32_t CCdxCDReader::ReadTrack(int32_t start, const void* /*track*/, int32_t blockType, int32_t /*blocks*/) {
    if (start == 0) {
        reading_ = false;
        return 1;
    }
    if (blockType != 0) return 0; // 2048-byte blocks only
    reading_ = true;
    nextBlock_ = 0;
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
    const uint32_t count = uint32_t(*blocks) < kMaxTransferBlocks ? uint32_t(*blocks) : kMaxTransferBlocks;
    if (count != 0 && ReadBlocks(nextBlock_, int32_t(count), buffer) == 0) return 0;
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
    int32_t adapter = 0, target = 0;
    DeviceInfoValues values;
    if (index <= 0 || !GetDeviceListEntry(index, adapter, target, values)) return nullptr;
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
