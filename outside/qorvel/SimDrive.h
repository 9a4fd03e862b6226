// Simulator internals shared by the core and the drives: the command a drive executes, its outcome,
// fixed-format sense building and the drive base class. Callers hold the simulator's mutex.
#pragma once

#include "outside/qorvel/Simulator.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

namespace qorvel::detail {

// Sense fields of a CHECK CONDITION answer.
struct SenseFields {
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    bool ili = false;
    bool filemark = false;
    bool endOfMedium = false;
    int32_t information = 0;
};

inline constexpr int kSenseBytes = 32;

// Fixed-format sense: byte 0 F0 (valid, current), byte 2 key | FM 80 | EOM 40 | ILI 20, bytes 3-6 the
// information big-endian, byte 7 additional length 24, byte 12 ASC, byte 13 ASCQ.
void BuildSense(const SenseFields& fields, uint8_t out[kSenseBytes]);
// Sense of "no sense": byte 0 70 (current, information not valid), byte 7 24, the rest zero.
void BuildNoSense(uint8_t out[kSenseBytes]);

// How a drive answered.
struct Outcome {
    bool checkCondition = false;
    SenseFields sense;
    uint32_t dataInBytes = 0; // bytes put into the buffer
};

inline Outcome Good(uint32_t dataInBytes = 0) {
    Outcome outcome;
    outcome.dataInBytes = dataInBytes;
    return outcome;
}

inline Outcome Check(uint8_t key, uint8_t asc, uint8_t ascq) {
    Outcome outcome;
    outcome.checkCondition = true;
    outcome.sense.key = key;
    outcome.sense.asc = asc;
    outcome.sense.ascq = ascq;
    return outcome;
}

// Common answers.
inline Outcome InvalidOpcode() {
    return Check(0x05, 0x20, 0x00);
}
inline Outcome InvalidFieldInCdb() {
    return Check(0x05, 0x24, 0x00);
}
inline Outcome InvalidFieldInParameters() {
    return Check(0x05, 0x26, 0x00);
}
inline Outcome ParameterListLengthError() {
    return Check(0x05, 0x1A, 0x00);
}
inline Outcome LbaOutOfRange() {
    return Check(0x05, 0x21, 0x00);
}

// One executed command: the CDB and the caller's buffer (may be null with length 0).
struct CommandIo {
    const uint8_t* cdb = nullptr;
    uint8_t cdbLength = 0;
    uint8_t* buffer = nullptr;
    uint32_t bufferLength = 0;
    uint64_t nowMs = 0; // the simulator's clock when the command runs

    uint8_t Opcode() const { return cdb[0]; }
    // Big-endian CDB fields; bytes past the CDB length read as 0.
    uint8_t Byte(int at) const { return at < cdbLength ? cdb[at] : 0; }
    uint32_t Be16(int at) const { return uint32_t(Byte(at)) << 8 | Byte(at + 1); }
    uint32_t Be24(int at) const { return uint32_t(Byte(at)) << 16 | Be16(at + 1); }
    uint32_t Be32(int at) const { return uint32_t(Byte(at)) << 24 | Be24(at + 1); }
};

// Copies min(size, allocation, buffer length) answer bytes into the buffer; GOOD with that count.
Outcome Deliver(const CommandIo& io, const uint8_t* data, size_t size, size_t allocation);

// The data-out bytes a command may read: min(wanted, buffer length).
inline size_t DataOutBytes(const CommandIo& io, size_t wanted) {
    if (io.buffer == nullptr) return 0;
    return wanted < io.bufferLength ? wanted : io.bufferLength;
}

inline void PutBe16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 8);
    at[1] = uint8_t(value);
}
inline void PutBe24(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 16);
    PutBe16(at + 1, value);
}
inline void PutBe32(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 24);
    PutBe24(at + 1, value);
}
inline uint32_t GetBe16(const uint8_t* at) {
    return uint32_t(at[0]) << 8 | at[1];
}
inline uint32_t GetBe24(const uint8_t* at) {
    return uint32_t(at[0]) << 16 | GetBe16(at + 1);
}

// The 36 bytes of standard INQUIRY data: type, removable medium, vendor, product and revision
// space padded.
void BuildInquiry(uint8_t type, const std::string& vendor, const std::string& product,
                  const std::string& revision, uint8_t out[36]);

// A file that backs a medium: the named one (created when missing), or an unnamed temporary file
// when the name is empty. Reads past the end give zeros. Writes reserve the file's space ahead of
// them (up to 4 MiB past the last written byte, never changing its size); what was not written is
// given back when the file closes.
class BackingFile {
public:
    explicit BackingFile(const std::string& path);
    BackingFile(const BackingFile&) = delete;
    BackingFile& operator=(const BackingFile&) = delete;
    ~BackingFile();
    bool IsOpen() const { return fd_ >= 0; }
    bool ReadAt(uint64_t offset, uint8_t* out, size_t size) const;
    // False when the bytes could not all be written; LastError then tells why (an errno value).
    bool WriteAt(uint64_t offset, const uint8_t* data, size_t size);
    bool Truncate(uint64_t size);
    uint64_t Size() const;
    // The host room the file may take, in bytes from its start (0: the file system's): a write past it
    // fails with ENOSPC, as one on a full file system does.
    void SetRoom(uint64_t bytes) { room_ = bytes; }
    int LastError() const { return lastError_; }

private:
    static constexpr uint64_t kReserveBytes = uint64_t(4) << 20;
    int fd_ = -1;
    uint64_t room_ = 0;
    int lastError_ = 0;
    uint64_t reservedEnd_ = 0; // the end of the space reserved by writes; 0 none
    bool reserving_ = true;    // false once the file system refused a reservation
};

// A simulated drive behind a target.
class Drive {
public:
    Drive() { BuildNoSense(lastSense); }
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;
    virtual ~Drive() = default;

    // Runs one command (never REQUEST SENSE: the core answers it from lastSense).
    virtual Outcome Execute(const CommandIo& io) = 0;

    std::deque<Fault> faults;
    uint8_t lastSense[kSenseBytes];
    // ASC of the UNIT ATTENTION the next command reports (28 medium changed, 29 reset); 0 none.
    uint8_t pendingAttention = 0;
};

} // namespace qorvel::detail

namespace qorvel::detail {

// The drive kinds; the state readers answer false for a drive of another kind.
std::unique_ptr<Drive> MakeRecorder(const RecorderConfig& config);
std::unique_ptr<Drive> MakeTape(const TapeConfig& config);
bool ReadRecorderState(const Drive& drive, RecorderState& state);
bool ReadTapeState(const Drive& drive, TapeState& state);
// Recorder events: a medium load closes the tray; the next SYNCHRONIZE CACHE answers the sense given.
// Both answer false for a drive of another kind.
bool LoadRecorderMedium(Drive& drive);
// capacityBlocks 0 keeps the capacity the recorder's discs had.
bool LoadBlankRecorderMedium(Drive& drive, const std::string& path, uint32_t capacityBlocks);
bool FailRecorderSync(Drive& drive, const SenseFields& sense);

} // namespace qorvel::detail
