// The engine's own DVD-R/RW recorder driver: MMC command blocks for recording, its command retry
// policy, and the process-wide counters of a DVD recording cycle.
#pragma once

#include "dvd/platform/devices/Device.h"

#include <cstdint>

// What a DVD recording cycle has counted so far (a snapshot of the process-wide recording state).
struct mt_fuji_recording_stats {
    int32_t pauseAfterCommandMs = 0; // 0 before the first cycle, 50 in a cycle, 100 after one
    int32_t endOfLastCommand = 0;    // tick count; 0 = none
    int32_t longestGapMs = 0;        // largest time between the end of a command and the start of the next
    int32_t writeStart = 0;          // tick of the first Write of the cycle; 0 = none
    int32_t lastWriteEnd = 0;        // tick after the last successful Write
    int32_t blocksWritten = 0;       // 2,048-byte blocks
    int32_t discsWritten = 0;        // EndDVDCycle calls made with the log open; never reset
    int32_t retriesForTimeouts = 0;
    int32_t retriesForMedia = 0;
    int32_t totalRetries = 0;
    bool busy = false; // a command's first attempt is running
};

// A recorder of the Mt. Fuji / MMC command set. Commands executed through ExecuteCommand (slot 24)
// follow the retry policy there; the ones noted as "direct" run once, without retry or pause, and
// decide on the raw result code. Failures raise KV_X 'OSer' with the result code unless noted.
// Multi-byte CDB fields are big-endian. The recorder is used from one thread (the recording
// target's); the recording state it shares with other recorders is safe to touch from any thread.
class mt_fuji_recorder : public block_device::record_device {
public:
    // Pauses and sleeps, in milliseconds; replaceable so that tests take no time.
    using SleepFunction = void (*)(uint32_t milliseconds);

    // Builds the device part from address and inquiry data; sends nothing.
    mt_fuji_recorder(const block_device::device_address& address, const uint8_t* inquiry);
    ~mt_fuji_recorder() override;

    // 1-3: an empty text.
    const char* GetText1() override;
    const char* GetText2() override;
    const char* GetText3() override;
    // 12: MODE SENSE(10) 5A 00 page 00 00 00 00 length(2) 00 into buffer. A data overrun or underrun
    // (-9997, e.g. a drive that answers fewer bytes than asked) is not an error: the buffer keeps
    // what arrived.
    void ModeSense(uint8_t page, void* buffer, uint16_t length) override;
    // 22: WRITE(10) of bytes at lba. While the drive reports a long write in progress (02/04/08) the
    // write is repeated; any other failure prints "<tick>: throw (<sense>) in mt_fuji_recorder::write"
    // and passes on. Counts the blocks written and the times of the cycle's writes.
    void Write(int32_t bytes, const void* buffer, uint32_t lba) override;
    // 24: runs the command with the retry policy of the recorder (see the .cpp); true on success,
    // otherwise raises KV_X 'OSer' with the last result code.
    bool ExecuteCommand(block_device::command& cmd) override;

    // 28: reads mode page 05 (80 bytes), sets its byte 2 to the write type (session at once 02,
    // else 00) plus the test-write bit 10, and selects it back with the length the drive reported.
    virtual void SetWriteParameters(bool testWrite, bool sessionAtOnce);
    // 29: SEND DVD STRUCTURE format 0F; stamp is 14 ASCII digits (year, month, day, hour, minute,
    // second).
    virtual void SendTimeStamp(const uint8_t* stamp);
    // 30: SEND DVD STRUCTURE format 05 (copyright management information). 0 when sent, else the
    // code of the engine exception, after printing it.
    virtual int32_t SendDVDCopyrightStuff(bool cpm, int32_t cgms, int32_t c);
    // 31: SEND DVD STRUCTURE BF ... format length(2) (12 bytes, data out).
    virtual void SendDVDStructure(uint8_t format, const void* buffer, uint16_t length);
    // 32: READ DISC INFORMATION into buffer.
    virtual void ReadDiscInformation(void* buffer, uint16_t length);
    // 33: slot 32; 0, the KV_X code, or -1 for any other exception.
    virtual int32_t TryReadDiscInformation(void* buffer, uint16_t length);
    // 34: the CD capacity in sectors: 359,999 for a disc that is not empty, else the start of the
    // last possible lead-out (minutes * 4500 + seconds * 75 + frames); 0 when the query fails.
    virtual int32_t GetCDCapacity();
    // 35: READ TRACK INFORMATION of track, session or address `number` (type & 3 says which).
    virtual void ReadTrackInformation(uint8_t type, uint32_t number, void* buffer, uint16_t length);
    // 36: slot 35; 0, the KV_X code, or -1 for any other exception.
    virtual int32_t TryReadTrackInformation(uint8_t type, uint32_t number, void* buffer, uint16_t length);
    // 37: CLOSE TRACK/SESSION.
    virtual void CloseTrackSession(bool session, bool track, uint16_t number);
    // 38: RESERVE TRACK of size blocks.
    virtual void ReserveTrack(uint32_t size);
    // 39: START STOP UNIT, direct; answers the result code and never raises.
    virtual int32_t StartStopUnit(bool eject, bool start, bool immediate);
    // 40, 41: slot 39 with (0, 0) and (0, 1).
    virtual int32_t StopUnit(bool immediate);
    virtual int32_t StartUnit(bool immediate);
    // 42: ejects, trying up to 20 times a second apart; gives up silently. In the automated-test mode
    // the tray is closed again after 20 s. Answers 0.
    virtual int32_t OpenTray(bool immediate);
    // 43: slot 39 with (1, 1).
    virtual int32_t CloseTray(bool immediate);
    // 44: MODE SELECT(10) with page format of a parameter list of length bytes.
    virtual void ModeSelect10(const void* buffer, uint16_t length);
    // 45: SYNCHRONIZE CACHE, direct. Success also when the drive refuses the CDB's fields (052400);
    // any other failure raises block_device::io_exception 'DVer' with the code.
    virtual void SynchronizeCache(uint32_t lba, uint16_t count, bool ignored);
    // 46: the vendor write command of bytes / 2048 blocks.
    virtual void VendorWrite(int32_t bytes, const void* buffer);
    // 47: the vendor read command of bytes from address.
    virtual void VendorRead(uint32_t bytes, void* buffer, uint32_t address);
    // 48: GET CONFIGURATION; rt & 3 tells which features the drive reports from firstFeature on.
    virtual void GetConfiguration(uint8_t rt, uint16_t firstFeature, void* buffer, uint16_t length);
    // 49: whether the drive answers GET CONFIGURATION (direct); false for every drive while the
    // support file "fake.fuji.failure" exists.
    virtual bool IsMMCDrive();
    // 50: whether the drive lists the vendor feature FFDE among its features; failures raise.
    virtual bool HasWrenmoorFeature();
    // 51: the low half of the data length of the FFDE answer (direct); 0 when the drive refuses.
    virtual uint16_t WrenmoorFeatureLength();
    // 52: GET CONFIGURATION of the single feature FFDE into buffer.
    virtual void ReadWrenmoorFeature(void* buffer, uint16_t length);
    // 53: PREVENT ALLOW MEDIUM REMOVAL.
    virtual void PreventAllowMediumRemoval(bool prevent, bool persistent);
    // 54: READ DVD STRUCTURE.
    virtual void ReadDVDStructure(uint8_t format, void* buffer, uint16_t length, uint32_t address,
                                  uint8_t layer, uint8_t agid);
    // 55: READ DVD STRUCTURE format C0 (write protection status).
    virtual void ReadWriteProtection(void* buffer, uint16_t length);
    // 56: FORMAT UNIT with a 12-byte parameter list (one format descriptor), then waits for the drive
    // to become ready, polling every second.
    virtual void FormatUnit(bool completeList, uint8_t headerFlags, uint8_t formatType, uint32_t blockCount,
                            uint32_t parameter);
    // 57: READ FORMAT CAPACITIES into buffer; answers the largest block count of the descriptors
    // listed. Only descriptors that lie wholly inside the length asked for are read.
    virtual uint32_t ReadFormatCapacities(void* buffer, uint16_t length);
    // 58: BLANK of a type (type & 7) from address.
    virtual void Blank(uint8_t type, uint32_t address, bool immediate);
    // 59: CLOSE TRACK/SESSION with a close function.
    virtual void CloseTrackSession2(uint8_t function, uint16_t number, bool immediate);
    // 60: GET PERFORMANCE (direct); out = bytes 12-15 of the answer, 0 when the drive refuses.
    virtual void GetWritePerformance(int32_t& out);
    // 61: SET CD SPEED with read and write speed FFFF (the fastest).
    virtual void SetMaximumSpeed();
    // 62: polls TEST UNIT READY while the drive is becoming ready (020400-0204FF), sleeping interval
    // ms between tries, then raises the last code unless it is 0. The total wait is bounded by
    // SetRetryWaitLimit (each try counts at least 1 ms).
    virtual void WaitUntilReady(uint32_t interval);

    // SET CD SPEED with the write speed x times 176.5 kB/s (truncated) and read speed FFFF.
    void SetWriteSpeed(int32_t x);
    // The current write speed of capabilities page 2A as a multiple of 176 kB/s.
    int32_t GetCurrentWriteSpeed();

    // Starts the counters of a DVD recording cycle and takes the debug log file open now as the
    // cycle log, writing "Begin DVD Cycle" to it. Answers 0.
    static int32_t BeginDVDCycle();
    // Writes the cycle's counters to the cycle log and resets them; does nothing without a cycle log
    // or when the debug log has been closed since. Answers 0.
    static int32_t EndDVDCycle();

    // Replaces the sleep between retries and polls (process-wide; null restores the real sleep).
    static void SetSleepFunction(SleepFunction sleep);
    // Replaces the pause after a successful command (process-wide; null restores the busy wait on
    // the tick count).
    static void SetPauseFunction(SleepFunction pause);
    // Bound on the total wait of one command's retries while the drive is not ready or reports a
    // transient medium condition, and of one WaitUntilReady (process-wide, milliseconds; 60 minutes
    // unless set). When it is reached the last result code is raised through CheckResult.
    static void SetRetryWaitLimit(uint32_t milliseconds);
    static uint32_t GetRetryWaitLimit();
    static mt_fuji_recording_stats GetRecordingStats();
    // Back to the state of a new process (no cycle, every counter 0, no cycle log); for tests.
    static void ResetRecordingState();

    // Whether the drive is a virtual device of the recording module (IsModuleVirtualDevice), asked on
    // the first call: its answers need no time, so the recorder's retry sleeps and pauses after
    // commands, and the waits of its callers between polls, are left out for it.
    bool AnswersAtOnce();

private:
    // The sleep between retries and polls (SetSleepFunction's), or nothing for a drive that answers at
    // once.
    void PauseForDrive(uint32_t milliseconds);
    // A command of the given direction with the CDB set; executed through ExecuteCommand unless
    // direct, where the raw result code is answered.
    void Run(int32_t direction, void* buffer, uint32_t length, const uint8_t* cdb, int32_t cdbLength);
    int32_t RunDirect(int32_t direction, void* buffer, uint32_t length, const uint8_t* cdb,
                      int32_t cdbLength);

    // Set by ExecuteCommand when it gave up waiting for a drive that stayed not ready, so that Write
    // passes the code on instead of waiting all over again.
    bool waitLimitReached_ = false;
    // AnswersAtOnce: -1 not asked yet, else 0 or 1.
    int8_t answersAtOnce_ = -1;
};
