// SCSI sequential-access (tape) drives, the ANSI standard labels that frame each file written to
// them, and the 80-byte label records.
#pragma once

#include "dvd/platform/devices/Command.h"
#include "dvd/platform/devices/Device.h"

#include <cstdint>

// A tape drive. Transfers are READ(6)/WRITE(6) of whole blocks in fixed-block mode (block length
// not 0) or of one variable-length record (block length 0). Commands that position the tape
// (Locate, Space, ReadBlock) treat filemark, end-of-data and medium-boundary answers as normal.
// Failures raise KV_X 'OSer' with the command's result code; the sense bytes of the last command
// stay in the tape sense record. One thread at a time.
class tape_device : public block_device::device {
public:
    // Builds the device part from address and inquiry (sends nothing); the sense record starts
    // cleared.
    tape_device(const block_device::device_address& address, const uint8_t* inquiry);
    ~tape_device() override;

    int32_t GetClassConstant() override; // 4: 1
    // 9: MODE SELECT(6) of a block descriptor with the length, then stores it; 0 is variable mode.
    // A length below 0 or above 0xFFFFFF raises KV_X 'OSer' -9990 and sends nothing.
    void SetBlockLength(int32_t length) override;
    // 17: READ(6) for bytes (the lba is not used: a tape reads where it stands). Fixed mode counts
    // bytes / block length blocks. A count of 0 (or one beyond 24 bits) and a negative block length
    // raise KV_X 'OSer' -9990.
    void FormatRead(block_device::command& cmd, int32_t bytes, uint32_t lba) override;
    // 18: the same with WRITE(6).
    void FormatWrite(block_device::command& cmd, int32_t bytes, uint32_t lba) override;
    // 26: MODE SENSE(6) page 02; capacity = bytes 4-7, block length = bytes 9-11 of the answer. The
    // drive is asked for 40 bytes; the transfer is bounded by the 28-byte buffer.
    void ReadCapacityFromModeSense() override;

    // 28: sends a mode parameter list of length bytes (data out).
    virtual void ModeSelect6(const void* buffer, uint8_t length, bool pageFormat);
    // 29: turns the drive's data compression on or off when the compression page says the drive
    // can compress; otherwise only reads the page.
    virtual void SetCompression(bool enable);
    // 30: READ(6) of one variable-length record of up to bytes.
    virtual void FormatReadVariable(block_device::command& cmd, int32_t bytes);
    // 31: reads one record into buffer (bytes long) and sets count to the bytes it holds: shorter
    // when the record was shorter, bytes when the record was longer (the rest is lost), 0 at a
    // filemark or end of data. 0 bytes raises KV_X 'OSer' -9990; other failures set count to 0 and
    // raise.
    virtual void ReadBlock(int32_t bytes, void* buffer, int32_t* count);
    // 32: positions the tape before a logical block.
    virtual void Locate(uint32_t block);
    // 33, 34
    virtual void Rewind();
    virtual void Unload();
    // 35: spaces count units (negative: backward) of a kind: 0 blocks, 1 filemarks, ...
    virtual void Space(uint8_t code, int32_t count);
    // 36
    virtual void WriteFilemarks(int32_t count);
    // 37: the logical block the tape stands at.
    virtual int32_t ReadPosition();
    // 38: runs a command without time limit, keeps its sense in the sense record, and raises: KV_X
    // 'OSer' -9991 for an incorrect-length block, nothing for a position condition, else the
    // result code through CheckResult.
    virtual void ExecuteTapeCommand(block_device::command& cmd);
    // 39: the sense bytes of the last command run by slot 38.
    virtual const block_device::sense_data* GetSense();

private:
    // 17 and 18 share this: opcode 08 or 0A.
    void FormatTransfer(block_device::command& cmd, uint8_t opcode, int32_t bytes);

    block_device::sense_data sense_;
};

// Bytes of one label record.
inline constexpr int kAnsiLabelBytes = 80;

// The date a label is created on: the year (e.g. 2003) and the day of the year from 1.
struct AnsiLabelDate {
    int32_t year = 0;
    int32_t dayOfYear = 0;
};

// One 80-byte ANSI label (VOL1, HDR1/EOF1, HDR2/EOF2), all spaces when constructed. Numbers are
// decimal ASCII, zero padded; a number wider than its field keeps its last digits (the block count
// of a large file is written modulo 1,000,000); a negative number raises KV_X 'OSer' -9990.
class ANSITapeLabel {
public:
    // The local date; tests replace it.
    using Clock = AnsiLabelDate (*)();

    ANSITapeLabel();

    // VOL1: volume "REEL1", owner "Owner", label standard version 4.
    void MakeVolumeLabel();
    // HDR1 or EOF1 (kind is the four label characters): the file identifier cut to 17 characters
    // (null is empty), file set "DVD", the file number, the creation date of `date` and the block
    // count.
    void MakeFileLabel1(const char* kind, const char* fileIdentifier, int32_t fileNumber, int32_t blockCount,
                        const AnsiLabelDate& date);
    // HDR2 or EOF2: fixed records, block and record lengths.
    void MakeFileLabel2(const char* kind, int32_t blockLength, int32_t recordLength);
    // The block nothing in the system writes: number big-endian in bytes 0-3, up to six characters
    // of the text (null is empty) in bytes 4-9, spaces after.
    void MakeRawVolumeBlock(int32_t number, const char* text);

    const uint8_t* GetBytes() const { return bytes_; }

    // The date new labels carry: the clock's answer (the local date unless replaced).
    static AnsiLabelDate Today();
    // Replaces the clock process-wide; null restores the local date.
    static void SetClock(Clock clock);

private:
    void PutText(int offset, int width, const char* text);
    void PutNumber(int offset, int width, int32_t value);

    uint8_t bytes_[kAnsiLabelBytes];
};

// Writes ANSI labels, each as one 80-byte block, to a tape it does not own. Each operation sets the
// tape's block length to 80 and writes one block; device failures pass on as KV_X.
class ansi_device {
public:
    // A null tape raises KV_X 'KVer' 1.
    explicit ansi_device(tape_device* tape);
    ansi_device(const ansi_device&) = delete;
    ansi_device& operator=(const ansi_device&) = delete;
    virtual ~ansi_device();                                                                     // 0
    virtual void WriteRawVolumeBlock(int32_t number, const char* text);                         // 1
    virtual void WriteVolumeLabel();                                                            // 2
    virtual void WriteHDR2(int32_t blockLength, int32_t recordLength);                          // 3
    virtual void WriteHDR1(const char* fileIdentifier, int32_t fileNumber);                     // 4
    virtual void WriteEOF2(int32_t blockLength, int32_t recordLength);                          // 5
    virtual void WriteEOF1(const char* fileIdentifier, int32_t fileNumber, int32_t blockCount); // 6

private:
    void WriteLabel(const ANSITapeLabel& label);

    tape_device* tape_;
};
