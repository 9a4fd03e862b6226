// Tape drive commands, ANSI label records and the label writer.
#include "dvd/platform/devices/TapeDevice.h"

#include "dvd/operations/devices/TapeSense.h"
#include "dvd/platform/devices/DeviceBytes.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

using block_device::command;
using block_device::GetBE24;
using block_device::GetBE32;
using block_device::PutBE24;
using block_device::PutBE32;

// A zero-length transfer, or a length or count that the command cannot carry.
constexpr int32_t kTapeBadTransfer = -9990;

constexpr uint32_t kTapeMax24 = 0xFFFFFF;

bool SenseValid(const block_device::sense_data& sense) {
    return (sense.GetBytes()[0] & 0x80) != 0;
}

bool SenseIncorrectLength(const block_device::sense_data& sense) {
    return (sense.GetBytes()[2] & 0x20) != 0;
}

// Bytes a record held when the drive reports `information` bytes missing from a request of
// `bytes`; a residue larger than the request gives 0.
int32_t ShorterCount(int32_t bytes, int32_t information) {
    const int32_t count = bytes - information; // both positive: no overflow
    return count < 0 ? 0 : count;
}

AnsiLabelDate LocalLabelDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_yday + 1};
}

std::atomic<ANSITapeLabel::Clock> g_labelClock{&LocalLabelDate};

} // namespace

// ---- tape_device

tape_device::tape_device(const block_device::device_address& address, const uint8_t* inquiry)
    : block_device::device(address, inquiry) {}

tape_device::~tape_device() {
    sense_ = block_device::sense_data();
}

int32_t tape_device::GetClassConstant() {
    return 1;
}

void tape_device::SetBlockLength(int32_t length) {
    if (length < 0 || uint32_t(length) > kTapeMax24) ThrowOSErr(kTapeBadTransfer);
    // Mode parameter header (buffered mode, one 8-byte block descriptor), then the descriptor:
    // density 7F (unchanged), no block count, the block length.
    uint8_t list[12] = {0x00, 0x00, 0x10, 0x08, 0x7F, 0x00, 0x00, 0x00, 0x00};
    PutBE24(list + 9, uint32_t(length));
    ModeSelect6(list, sizeof list, false);
    blockLength_ = length;
}

void tape_device::FormatTransfer(command& cmd, uint8_t opcode, int32_t bytes) {
    if (bytes <= 0) ThrowOSErr(kTapeBadTransfer);
    const int32_t blockLength = GetBlockLength();
    if (blockLength < 0) ThrowOSErr(kTapeBadTransfer);
    uint8_t fixed = 0;
    int32_t count = bytes;
    if (blockLength != 0) {
        fixed = 1;
        count = bytes / blockLength;
    }
    if (count == 0 || uint32_t(count) > kTapeMax24) ThrowOSErr(kTapeBadTransfer);
    uint8_t cdb[6] = {opcode, fixed, 0, 0, 0, 0x00};
    PutBE24(cdb + 2, uint32_t(count));
    cmd.SetCDB(cdb, sizeof cdb);
}

void tape_device::FormatRead(command& cmd, int32_t bytes, uint32_t) {
    FormatTransfer(cmd, 0x08, bytes);
}

void tape_device::FormatWrite(command& cmd, int32_t bytes, uint32_t) {
    FormatTransfer(cmd, 0x0A, bytes);
}

void tape_device::ReadCapacityFromModeSense() {
    uint8_t answer[28] = {};
    // The allocation length asks for 40 bytes; the command carries the buffer's own length, so the
    // transfer stops at 28.
    const uint8_t cdb[6] = {0x1A, 0x00, 0x02, 0x00, 0x28, 0x00};
    command cmd(this, block_device::kDirectionIn, answer, sizeof answer);
    cmd.SetCDB(cdb, sizeof cdb);
    ExecuteCommand(cmd);
    capacity_ = static_cast<int32_t>(GetBE32(answer + 4));
    blockLength_ = static_cast<int32_t>(GetBE24(answer + 9));
}

void tape_device::ModeSelect6(const void* buffer, uint8_t length, bool pageFormat) {
    const uint8_t cdb[6] = {0x15, uint8_t(pageFormat ? 0x10 : 0x00), 0x00, 0x00, length, 0x00};
    command cmd(this, block_device::kDirectionOut, const_cast<void*>(buffer), length);
    cmd.SetCDB(cdb, sizeof cdb);
    ExecuteCommand(cmd);
}

void tape_device::SetCompression(bool enable) {
    uint8_t data[20] = {};
    {
        // MODE SENSE(6) of the data compression page without block descriptors.
        const uint8_t cdb[6] = {0x1A, 0x08, 0x0F, 0x00, 0x14, 0x00};
        command cmd(this, block_device::kDirectionIn, data, sizeof data);
        cmd.SetCDB(cdb, sizeof cdb);
        ExecuteCommand(cmd);
    }
    const uint8_t header[6] = {0x00, 0x00, 0x10, 0x00, 0x0F, 0x0E};
    std::memcpy(data, header, sizeof header);
    uint8_t* page = data + 4;
    if ((page[2] & 0x40) == 0) return; // the drive cannot compress
    page[2] = enable ? 0xC0 : 0x40;    // DCE as asked, DCC kept
    page[3] = 0x80;                    // DDE: decompress on read
    std::memset(page + 12, 0, 4);
    ModeSelect6(data, sizeof data, true);
}

void tape_device::FormatReadVariable(command& cmd, int32_t bytes) {
    if (bytes <= 0 || uint32_t(bytes) > kTapeMax24) ThrowOSErr(kTapeBadTransfer);
    uint8_t cdb[6] = {0x08, 0x00, 0, 0, 0, 0x00};
    PutBE24(cdb + 2, uint32_t(bytes));
    cmd.SetCDB(cdb, sizeof cdb);
}

void tape_device::ReadBlock(int32_t bytes, void* buffer, int32_t* count) {
    if (count != nullptr) *count = 0;
    if (count == nullptr || bytes <= 0) ThrowOSErr(kTapeBadTransfer);
    command cmd(this, block_device::kDirectionIn, buffer, uint32_t(bytes));
    FormatReadVariable(cmd, bytes);
    *count = bytes;
    try {
        ExecuteTapeCommand(cmd);
    } catch (const KV_X&) {
        const int32_t information = GetSenseInformation(sense_);
        if (SenseValid(sense_) && SenseIncorrectLength(sense_) && information != 0) {
            // A shorter record (positive residue) gives its length; a longer one fills the
            // buffer and the rest of it is lost.
            *count = information > 0 ? ShorterCount(bytes, information) : bytes;
            return;
        }
        *count = 0;
        throw;
    }
    if (!SenseValid(sense_)) return;
    const int32_t information = GetSenseInformation(sense_);
    if (SenseIncorrectLength(sense_) && information > 0) {
        *count = ShorterCount(bytes, information);
    } else if (SenseIncorrectLength(sense_) && information < 0) {
        *count = bytes;
    } else {
        *count = 0; // filemark, end of data or a boundary: no data
    }
}

void tape_device::Locate(uint32_t block) {
    uint8_t cdb[10] = {0x2B, 0x00, 0x00, 0, 0, 0, 0, 0x00, 0x00, 0x00};
    PutBE32(cdb + 3, block);
    command cmd(this, block_device::kDirectionNone, nullptr, 0);
    cmd.SetCDB(cdb, sizeof cdb);
    ExecuteTapeCommand(cmd);
}

void tape_device::Rewind() {
    const uint8_t cdb[6] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    command cmd(this, block_device::kDirectionNone, nullptr, 0);
    cmd.SetCDB(cdb, sizeof cdb);
    ExecuteCommand(cmd);
}

void tape_device::Unload() {
    const uint8_t cdb[6] = {0x1B, 0x00, 0x00, 0x00, 0x00, 0x00};
    command cmd(this, block_device::kDirectionNone, nullptr, 0);
    cmd.SetCDB(cdb, sizeof cdb);
    ExecuteCommand(cmd);
}

void tape_device::Space(uint8_t code, int32_t count) {
    // The count is a 24-bit two's complement value; negative counts space backward.
    uint8_t cdb[6] = {0x11, code, 0, 0, 0, 0x00};
    PutBE24(cdb + 2, uint32_t(count) & kTapeMax24);
    command cmd(this, block_device::kDirectionNone, nullptr, 0);
    cmd.SetCDB(cdb, sizeof cdb);
    ExecuteTapeCommand(cmd);
}

void tape_device::WriteFilemarks(int32_t count) {
    if (count < 0 || uint32_t(count) > kTapeMax24) ThrowOSErr(kTapeBadTransfer);
    uint8_t cdb[6] = {0x10, 0x00, 0, 0, 0, 0x00};
    PutBE24(cdb + 2, uint32_t(count));
    command cmd(this, block_device::kDirectionNone, nullptr, 0);
    cmd.SetCDB(cdb, sizeof cdb);
    ExecuteCommand(cmd);
}

int32_t tape_device::ReadPosition() {
    uint8_t answer[20] = {};
    const uint8_t cdb[10] = {0x34, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    command cmd(this, block_device::kDirectionIn, answer, sizeof answer);
    cmd.SetCDB(cdb, sizeof cdb);
    ExecuteCommand(cmd);
    return static_cast<int32_t>(GetBE32(answer + 4));
}

void tape_device::ExecuteTapeCommand(command& cmd) {
    // A command that fails before it reaches the drive must not leave the last one's sense.
    sense_ = block_device::sense_data();
    (void)cmd.Execute(block_device::kTimeoutUnlimited);
    const int32_t code = cmd.GetResult(&sense_);
    if (SenseValid(sense_) && SenseIncorrectLength(sense_)) ThrowOSErr(block_device::kResultIncorrectLength);
    if (code != 0 && IsTapePositionCondition(sense_)) return;
    CheckResult(code);
}

const block_device::sense_data* tape_device::GetSense() {
    return &sense_;
}

// ---- ANSITapeLabel

ANSITapeLabel::ANSITapeLabel() {
    std::memset(bytes_, ' ', sizeof bytes_);
}

void ANSITapeLabel::PutText(int offset, int width, const char* text) {
    std::memset(bytes_ + offset, ' ', size_t(width));
    if (text == nullptr) return;
    for (int i = 0; i < width && text[i] != '\0'; ++i) bytes_[offset + i] = uint8_t(text[i]);
}

void ANSITapeLabel::PutNumber(int offset, int width, int32_t value) {
    if (value < 0) ThrowOSErr(kTapeBadTransfer);
    int64_t modulus = 1;
    for (int i = 0; i < width; ++i) modulus *= 10;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%0*lld", width, static_cast<long long>(value % modulus));
    std::memcpy(bytes_ + offset, digits, size_t(width));
}

void ANSITapeLabel::MakeVolumeLabel() {
    PutText(0, 4, "VOL1");
    PutText(4, 6, "REEL1");
    PutText(37, 14, "Owner");
    PutText(79, 1, "4");
}

void ANSITapeLabel::MakeFileLabel1(const char* kind, const char* fileIdentifier, int32_t fileNumber,
                                   int32_t blockCount, const AnsiLabelDate& date) {
    PutText(0, 4, kind);
    PutText(4, 17, fileIdentifier);
    PutText(21, 6, "DVD");
    PutText(27, 4, "0001");
    PutNumber(31, 4, fileNumber);
    PutText(35, 4, "0001");
    PutText(39, 2, "01");
    // Creation date: a space before 2000 and "0" from 2000 on, the year in the century, the day.
    PutText(41, 1, date.year < 2000 ? " " : "0");
    PutNumber(42, 2, date.year); // last two digits
    PutNumber(44, 3, date.dayOfYear);
    PutText(47, 6, " 00000");
    PutText(53, 1, " ");
    PutNumber(54, 6, blockCount);
}

void ANSITapeLabel::MakeFileLabel2(const char* kind, int32_t blockLength, int32_t recordLength) {
    PutText(0, 4, kind);
    PutText(4, 1, "F");
    PutNumber(5, 5, blockLength);
    PutNumber(10, 5, recordLength);
    PutText(50, 2, "00");
}

void ANSITapeLabel::MakeRawVolumeBlock(int32_t number, const char* text) {
    PutBE32(bytes_, uint32_t(number));
    PutText(4, 6, text);
}

AnsiLabelDate ANSITapeLabel::Today() {
    return g_labelClock.load()();
}

void ANSITapeLabel::SetClock(Clock clock) {
    g_labelClock.store(clock != nullptr ? clock : &LocalLabelDate);
}

// ---- ansi_device

ansi_device::ansi_device(tape_device* tape) : tape_(tape) {
    if (tape_ == nullptr) ThrowKVErr(kErrOutOfMemory);
}

ansi_device::~ansi_device() = default;

void ansi_device::WriteLabel(const ANSITapeLabel& label) {
    tape_->SetBlockLength(kAnsiLabelBytes);
    tape_->Write(kAnsiLabelBytes, label.GetBytes(), 0);
}

void ansi_device::WriteRawVolumeBlock(int32_t number, const char* text) {
    ANSITapeLabel label;
    label.MakeRawVolumeBlock(number, text);
    WriteLabel(label);
}

void ansi_device::WriteVolumeLabel() {
    ANSITapeLabel label;
    label.MakeVolumeLabel();
    WriteLabel(label);
}

void ansi_device::WriteHDR2(int32_t blockLength, int32_t recordLength) {
    ANSITapeLabel label;
    label.MakeFileLabel2("HDR2", blockLength, recordLength);
    WriteLabel(label);
}

void ansi_device::WriteHDR1(const char* fileIdentifier, int32_t fileNumber) {
    ANSITapeLabel label;
    label.MakeFileLabel1("HDR1", fileIdentifier, fileNumber, 0, ANSITapeLabel::Today());
    WriteLabel(label);
}

void ansi_device::WriteEOF2(int32_t blockLength, int32_t recordLength) {
    ANSITapeLabel label;
    label.MakeFileLabel2("EOF2", blockLength, recordLength);
    WriteLabel(label);
}

void ansi_device::WriteEOF1(const char* fileIdentifier, int32_t fileNumber, int32_t blockCount) {
    ANSITapeLabel label;
    label.MakeFileLabel1("EOF1", fileIdentifier, fileNumber, blockCount, ANSITapeLabel::Today());
    WriteLabel(label);
}
