// The simulated drives of the recording library: host adapters with MMC recorders and SCSI tape drives
// that answer the request blocks the engine sends, keep written blocks in files, report failures with
// sense data, and log every command for tests. Process-wide; tests call Reset between cases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qorvel {

// When an executed block completes.
enum class Completion {
    Immediate, // status filled and the event set before the pass-through returns
    Threaded,  // pass-through answers pending; the simulator's own thread completes it a little later
    Never,     // stays pending until aborted
};

// One simulated host adapter.
struct AdapterConfig {
    std::string identifier = "Ostrel SimBus"; // up to 16 characters, the adapter identifier text
    uint8_t maxTargets = 8;                   // 0 is answered as it stands
    uint32_t maxTransfer = 0x20000;           // bytes; larger transfers end with request status E6
};

// What the recording library's device list says of a device.
struct DeviceInfoValues {
    DeviceInfoValues(int32_t flagsValue = 0x7, int32_t speedWriteValue = 0x1C)
        : flags(flagsValue), speedWrite(speedWriteValue) {}
    int32_t flags;             // lFlags
    int32_t speedWrite;        // lSpeedWrite
    int32_t flagsRead = 0;     // lFlagsRead
    int32_t flagsWrite = 0;    // lFlagsWrite
    int32_t speedRead = 0;     // lSpeedRead
    int32_t speedRewrite = 0;  // lSpeedRewrite
    int32_t deviceClass = 3;   // enClass (SCSI-3)
    int32_t io = 0;            // enIO (SCSI)
    int32_t changer = 0;       // lChanger: 0 none
    int32_t virtualAnswer = 0; // what the library's Virtual answers (0 real, 1 virtual, others odd)
    int32_t networkAnswer = 0; // what the library's Network answers
    bool locked = false;       // DeviceIsLocked
    int32_t driveLetter = -1;  // lDriveLetter: 0 for A:, 1 for B:, ...; -1 when the library cannot tell
    int32_t blocksMax = 0;     // lBlocksMax: blocks the recorder takes in one transfer
    std::string vendor;        // identification texts; a recorder's inquiry texts when empty
    std::string product;
    std::string revision;
};

// A failure to answer instead of executing a command, taken from the device's queue in order.
struct Fault {
    int16_t opcode = -1;          // CDB byte 0 it applies to; -1 any
    int32_t times = 1;            // how many matching commands it answers
    uint8_t requestStatus = 0x04; // kSsErr unless set
    uint8_t adapterStatus = 0x00;
    uint8_t targetStatus = 0x02; // CHECK CONDITION
    // Fixed-format sense (valid bit set) when targetStatus is CHECK CONDITION.
    uint8_t senseKey = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    bool ili = false;
    bool filemark = false;
    bool endOfMedium = false;
    int32_t information = 0; // sense bytes 3-6, big-endian, signed
    bool execute = false;    // also run the command (data moves) before answering the fault
};

// One command as the simulator saw it.
struct LoggedCommand {
    uint8_t adapter = 0;
    uint8_t target = 0;
    std::vector<uint8_t> cdb;     // cdbLength bytes
    std::vector<uint8_t> dataOut; // the data-out block, empty for other directions
    uint32_t bufferLength = 0;
    uint8_t flags = 0;
};

struct RecorderConfig {
    std::string vendor = "SIMCORP";      // inquiry bytes 8-15, space padded
    std::string product = "SIMWRITER 1"; // inquiry bytes 16-31
    std::string revision = "1.00";       // inquiry bytes 32-35
    std::string imagePath;               // sparse backing file of the medium; created when missing
    // The room the backing file may take on the host, in bytes (0: what the host file system gives).
    // A write that the host cannot store (its disk full, or this room used up) records nothing and
    // answers ILLEGAL REQUEST 05/63/01 (packet does not fit in available space): the disc takes no
    // more; any other failure of the file answers MEDIUM ERROR 03/0C/00 (write error).
    uint64_t hostRoomBytes = 0;
    uint32_t blockLength = 2048;
    uint32_t capacityBlocks = 2295104; // readable/writable LBAs 0 .. capacityBlocks - 1
    // The loaded medium's profile, GET CONFIGURATION header bytes 6-7. While the tray is open there
    // is no medium: the header says 0000 and no profile or feature is current.
    uint16_t currentProfile = 0x0011;
    std::vector<uint16_t> profiles = {0x0011, 0x0014, 0x0010}; // feature 0000 descriptors
    std::vector<uint16_t> currentProfiles = {0x0011};          // descriptors flagged current
    // Vendor feature FFDE: present when either list is not empty; entries are kilobytes per second.
    std::vector<uint16_t> wrenmoorList1;
    std::vector<uint16_t> wrenmoorList2;
    // Write speeds (kB/s) a SET CD SPEED snaps down to; the current speed page reports the result.
    std::vector<uint16_t> writeSpeeds = {1385, 2770, 5540, 11080};
    uint8_t capabilitiesPageLength = 0x20; // page 2A byte 1: > 24 puts the current speed at 28-29
                                           // (use >= 0x1C), else at 20-21 (use 0x12 .. 0x18)
    uint8_t discStatus = 0;                // READ DISC INFORMATION byte 2 & 3
    // A DVD-R/-RW (profile 11, 14) written session at once (page 05 write type 2) is closed
    // (complete) by the SYNCHRONIZE CACHE that follows writes filling the zone of RESERVE TRACK.
    // READ DISC INFORMATION byte 7 bits 0-1: the background format status of a DVD+RW (0 never
    // formatted, 1 stopped part way, 2 in progress, 3 complete).
    uint8_t backgroundFormat = 0;
    // READ DISC STRUCTURE format C0 byte 4: write protection (bit 0 by the drive, 1 persistent, 2 by
    // the tab, 3 for another reason).
    uint8_t writeProtection = 0;
    // READ TRACK INFORMATION bytes 16-19 when not negative; otherwise the blocks past the next
    // writable address.
    int64_t freeBlocks = -1;
    uint8_t leadOutMinutes = 79, leadOutSeconds = 59, leadOutFrames = 74;
    uint32_t writePerformance = 11080; // GET PERFORMANCE descriptor bytes 12-15
    std::vector<uint32_t> formatCapacities = {2295104};
    // An immediate CLOSE TRACK/SESSION (CDB byte 1 bit 0), FORMAT UNIT (parameter header byte 1 bit
    // 1), BLANK (CDB byte 1 bit 4) or START STOP UNIT (CDB byte 1 bit 0) answers GOOD at once and goes
    // on running: until it ends, every command that needs the medium (TEST UNIT READY, READ/WRITE(10),
    // SYNCHRONIZE CACHE, READ DISC/TRACK INFORMATION, ...) does not run and answers NOT READY, 02/04/08
    // (long write in progress) while closing, 02/04/07 (operation in progress) otherwise. INQUIRY,
    // REQUEST SENSE, MODE SENSE/SELECT, GET CONFIGURATION and SET CD SPEED still answer. The operation
    // lasts `immediatePolls` such answers, or, when `immediateMilliseconds` is not 0, that long on the
    // simulator's clock (AdvanceClock) whatever is asked meanwhile.
    int32_t immediatePolls = 2;
    uint32_t immediateMilliseconds = 0;
    // A sequentially recorded medium (CD-R, DVD-R, DVD-RW in sequential recording): a WRITE(10) must
    // start at the next writable address of the open track (in test-write mode at the address the
    // previous test write ended, until a flush, a close or a loss of streaming), and a complete
    // (finalised) disc takes no write at all; both are refused with 05/21/02 (invalid address for
    // write) and nothing is recorded. Off (the default): any address inside the capacity is taken.
    bool sequential = false;
    // The drive's write buffer, in bytes. It drains at the current write speed (kB/s, i.e. bytes per
    // millisecond of the simulator's clock) from the first WRITE(10) on until a SYNCHRONIZE CACHE or
    // CLOSE ends the stream. A WRITE(10) that comes later than the buffer lasted finds it run dry:
    // with BUFE (write parameters page byte 2 bit 6) off it is refused with 03/0C/09 (write error,
    // loss of streaming) and nothing of it is recorded; with BUFE on the drive resumes without error.
    // Either way a new stream starts with the next write.
    uint32_t bufferBytes = 2 * 1024 * 1024;
    // MMC features reported besides 0000 (profile list) and FFDE (vendor): any of 0004 (Write
    // Protect), 001F (DVD Read), 0023 (Formattable), 002D (CD Track at Once), 002E (CD Mastering),
    // 002F (DVD-R/-RW Write) and 0107 (Real Time Streaming); other codes are ignored. Each is current while a
    // medium it applies to is loaded (see GET CONFIGURATION).
    std::vector<uint16_t> features;
    bool answersMmc = true; // GET CONFIGURATION works at all
    // Raw bytes appended after the built feature descriptors of GET CONFIGURATION (return types 0
    // and 1), counted in the header's data length: duplicate or overrunning descriptors for tests.
    std::vector<uint8_t> extraFeatureBytes;
    DeviceInfoValues info;
    // The recording library's error state of a loaded medium (-1 to -5) when not 0: the library's
    // writer finds the drive ready but the medium unusable, and the medium reports this state.
    int32_t mediumError = 0;
};

struct TapeConfig {
    std::string vendor = "SIMTAPE";
    std::string product = "SIMTAPE 1";
    std::string revision = "1.00";
    std::string imagePath; // file holding records and filemarks
    bool compressionCapable = true;
    uint32_t blockLength = 0; // 0 variable mode
    DeviceInfoValues info;

    // Medium limits and write protection. The tape holds `capacityBytes` bytes of records (0: no
    // limit; filemarks take no room, but none is written on a full tape). A WRITE or WRITE FILEMARKS
    // that ends within the last `earlyWarningBytes` of it is done and answers the early warning
    // (NO SENSE, EOM, 00/02); data that does not fit is not recorded and the command answers VOLUME
    // OVERFLOW (0D, EOM, 00/02, the residue in the information). A write-protected cartridge refuses
    // both with DATA PROTECT 07/27/00 and reports WP in the MODE SENSE header.
    uint64_t capacityBytes = 0;
    uint64_t earlyWarningBytes = 0;
    bool writeProtected = false;
    // What MODE SENSE(6) reports of the cartridge: the medium type (header byte 1) and its capacity
    // code in byte 4 of the block descriptor (byte 8 of an answer that carries the descriptor).
    uint8_t mediumType = 0;
    uint8_t capacityCode = 0;
};

// A SEND DVD STRUCTURE the recorder took: its format (05 copy control, 0F time stamp), the data-out
// bytes and the next writable address when it came.
struct SentStructure {
    uint8_t format = 0;
    std::vector<uint8_t> bytes;
    uint32_t atBlock = 0;
};

// What a test can see of a simulated recorder after the fact.
struct RecorderState {
    std::vector<SentStructure> structures; // in the order sent
    bool trayOpen = false;
    bool removalPrevented = false;
    // The current write parameters page 05 from its page code byte on (byte 2 write type, bit 4 test
    // write): the drive's defaults until a MODE SELECT(10) replaces them.
    uint8_t writeParametersPage[80] = {};
    uint16_t currentWriteSpeed = 0; // kB/s
    int32_t blocksWritten = 0;      // blocks WRITE(10) put into the image
    int32_t syncCount = 0;
    int32_t testBlocksWritten = 0;    // blocks WRITE(10) discarded in test-write mode
    uint8_t discStatus = 0;           // 0 empty, 1 incomplete, 2 complete
    uint32_t nextWritableAddress = 0; // one past the highest block written since the last blank
    int32_t tracksClosed = 0;
    int32_t sessionsClosed = 0;
    int32_t formats = 0;     // FORMAT UNIT commands accepted
    int32_t blanks = 0;      // BLANK commands accepted
    int32_t mediumError = 0; // the configured library error state of the medium
};

// What a test can see of a simulated tape drive.
struct TapeState {
    bool loaded = true;
    uint32_t position = 0;    // objects (records and filemarks) before the head
    uint32_t blockLength = 0; // 0 variable mode
    bool compressionEnabled = false;
    std::vector<int32_t> objects; // the tape from its start: record lengths, -1 for a filemark
};

// Whole-process simulator state. Reset forgets adapters, drives, faults, the log and every switch,
// and stops the completion thread; blocks still queued for that thread are completed first, blocks
// that never complete are forgotten without being touched.
void Reset();
void SetCompletion(Completion mode);
// Adds an adapter and answers its index (from 0).
int AddAdapter(const AdapterConfig& config = {});
// Adds a drive at (adapter, target) and a device-list entry for it (lParam1 adapter, lParam2 target);
// answers its device-list index (from 1; index 0 is a placeholder), or -1 when the adapter does not
// exist or the target already holds a drive.
int AddRecorder(int adapter, int target, const RecorderConfig& config);
int AddTape(int adapter, int target, const TapeConfig& config);
// Adds a device-list entry without a drive behind it.
int AddListEntry(int adapter, int target, const DeviceInfoValues& values);
// Queues a fault for the drive at (adapter, target); ignored when there is none or times < 1.
void QueueFault(int adapter, int target, const Fault& fault);
// Whether an executed data-in command that delivers fewer bytes than asked reports adapter status 12.
void SetReportShortDataIn(bool report);
// At most this many data-out bytes of each command are kept in the log (default 256, again after
// Reset: parameter lists whole, written blocks by their head only, so that a long recording keeps its
// log small); a test that reads whole written blocks asks for more.
void SetDataOutLogLimit(uint32_t bytes);

// Drive events outside the command stream. A medium load (the operator closing the tray on a disc)
// closes a recorder's tray; the next command but INQUIRY and REQUEST SENSE is then answered with
// UNIT ATTENTION 28/00 (medium may have changed), once. A reset (power on or bus reset, also the
// reset device request block) makes the next such command answer UNIT ATTENTION 29/00 instead; a
// pending reset attention is not replaced by a later load. REQUEST SENSE reports a pending attention
// and clears it. Ignored when there is no drive at (adapter, target).
void LoadMedium(int adapter, int target);
// A disc change: the recorder's disc is replaced by a blank one whose blocks go to the file at
// imagePath (created, or emptied), and the tray closes as for LoadMedium. The file of the disc taken
// out keeps what was written on it. A capacity not 0 is the new disc's, in blocks (another size of
// disc; its format capacity too); 0 keeps the capacity the recorder's discs had. Ignored for anything
// but a recorder.
void LoadBlankMedium(int adapter, int target, const std::string& imagePath, uint32_t capacityBlocks = 0);
// The simulator's clock in milliseconds since Reset. It moves only when advanced (a test, or a sleep
// function a test installs in the code under test), never with wall time; timed immediate operations
// and the recorders' write buffers run on it. Advancing saturates at the largest value.
void AdvanceClock(uint64_t milliseconds);
uint64_t ClockMilliseconds();
void ResetDrive(int adapter, int target);
// The next SYNCHRONIZE CACHE of the recorder at (adapter, target) is answered with CHECK CONDITION
// and this sense instead of flushing; later ones flush again. Ignored for other drives.
void FailNextSynchronizeCache(int adapter, int target, uint8_t key, uint8_t asc, uint8_t ascq);

std::vector<LoggedCommand> GetCommandLog();
void ClearCommandLog();
// The state of the recorder (tape) at (adapter, target); default values when there is none.
RecorderState GetRecorderState(int adapter, int target);
TapeState GetTapeState(int adapter, int target);

// The recording library's side: device list and pass-through.
int32_t DeviceListCount(); // entries including the placeholder
bool GetDeviceListEntry(int32_t index, int32_t& adapter, int32_t& target, DeviceInfoValues& values);
// Runs a request block (SrbHeader first); answers the request status after the call. With
// Completion::Threaded the block's fields are written by the simulator's thread, which then sets the
// block's event: the sender decides "pending" from this answer and reads the block only after the
// event. A null block answers kSsInvalidSrb.
uint8_t PassThrough(void* block);

} // namespace qorvel
