// The recording library's classes over the simulated drives: the log, the device manager and its
// device records, the free conversion functions, and the small value classes (cluster, changer
// range). Operations answer an int, non-zero on success, unless told otherwise.
#pragma once

#include "outside/qorvel/Layout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qorvel {

// Signal types that the log's signal hook receives (the type library's ECdxSignal values).
inline constexpr int32_t kSignalProcess = 0;
inline constexpr int32_t kSignalCache = 2;
inline constexpr int32_t kSignalStop = 4;

// A message the library reports: allocated by the library (AllocateMessage), handed to the log's
// message hook, which frees it with FreeMessage.
struct CdxMessage {
    uint32_t serial = 0; // library data the hook does not read
    int32_t eventType = 0;
    int32_t filterLevel = 0;
    char source[40] = {};    // NUL-terminated within the field
    std::string description; // the rest of the record
};
CdxMessage* AllocateMessage(int32_t eventType, int32_t filterLevel, const char* source,
                            const char* description);
void FreeMessage(CdxMessage* message);

// The library's log. The library reports through the two hooks; a derived log overrides them.
class CCdxLog {
public:
    explicit CCdxLog(void* instance);
    CCdxLog(const CCdxLog&) = delete;
    CCdxLog& operator=(const CCdxLog&) = delete;
    // The hook takes the record over and must free it.
    virtual void OnMessage(CdxMessage* message);
    virtual int32_t MessageBoxA(const char* text, const char* caption, uint32_t type);
    virtual int32_t MessageBoxKill();
    virtual void OnSignal(int32_t type, int32_t value);
    virtual int32_t Copies();
    virtual ~CCdxLog();

    // Progress in percent and cache fill level: signals SignalProcess and SignalCache.
    void Progress(int32_t percent);
    void Cache(int32_t percent);
    // Reports a message through the message hook.
    void Message(int32_t eventType, int32_t filterLevel, const char* source, const char* description);

private:
    [[maybe_unused]] void* instance_; // the module instance the log was made for, kept as given
};

// A device record: what the device list says of one device. Texts are fixed-width fields.
class CCdxDeviceInfo {
public:
    void Clear();
    int32_t Read(std::string& text);
    // Combines this record's abilities with other's (the weaker of each): into other.
    int32_t Minimum(CCdxDeviceInfo& other) const;
    // "vendor product", the alias instead when asked and set; with fSuffix " (adapter:target)".
    int32_t Name(std::string& text, int32_t alias, int32_t suffix) const;
    int32_t GetVersion(std::string& text, int32_t withV, int32_t newest) const;
    int32_t AffinityReader(CCdxDeviceInfo& info) const;
    int32_t AffinityWriter(CCdxDeviceInfo& info) const;
    int32_t AffinityRobotics(CCdxDeviceInfo& info) const;
    int32_t Virtual() const { return virtualAnswer; }
    int32_t Network() const { return networkAnswer; }
    // Abilities from lFlags: bit 0 writer, bit 1 reader, bit 2 rewriter; `exclude` masks bits away.
    int32_t Reader(int32_t exclude) const;
    int32_t Writer(int32_t exclude) const;
    int32_t Rewritable(int32_t exclude) const;
    // Medium abilities from lFlagsRead (reading) and lFlagsWrite (writing): bit 0 CD, 1 DDCD, 2 DVD
    // (reading); CD bit 0, DDCD 1, DVD-R 2, DVD+R 3, rewriting CD 4, DDCD 5, DVD-RW 6, DVD+RW 7,
    // DVD-RAM 8 (writing).
    int32_t ReaderCD() const { return (flagsRead & 0x1) != 0; }
    int32_t ReaderDDCD() const { return (flagsRead & 0x2) != 0; }
    int32_t ReaderDVD() const { return (flagsRead & 0x4) != 0; }
    int32_t WriterCD() const { return (flagsWrite & 0x1) != 0; }
    int32_t WriterDDCD() const { return (flagsWrite & 0x2) != 0; }
    int32_t WriterDVDMinusR() const { return (flagsWrite & 0x4) != 0; }
    int32_t WriterDVDPlusR() const { return (flagsWrite & 0x8) != 0; }
    int32_t RewritableCD() const { return (flagsWrite & 0x10) != 0; }
    int32_t RewritableDDCD() const { return (flagsWrite & 0x20) != 0; }
    int32_t RewritableDVDMinusRW() const { return (flagsWrite & 0x40) != 0; }
    int32_t RewritableDVDPlusRW() const { return (flagsWrite & 0x80) != 0; }
    int32_t RewritableDVDRAM() const { return (flagsWrite & 0x100) != 0; }
    void RemoveCDRead() { flagsRead &= ~0x3; }
    void RemoveDVDRead() { flagsRead &= ~0x4; }
    void RemoveCDWrite() { flagsWrite &= ~0x33; }
    void RemoveDVDWrite() { flagsWrite &= ~0x1CC; }
    // Changer abilities from lFlags bits 8 to 14.
    int32_t HasChanger() const { return (flags & 0x100) != 0; }
    int32_t HasPrinter() const { return (flags & 0x200) != 0; }
    int32_t HasMailSlot() const { return (flags & 0x400) != 0; }
    int32_t HasBarcodeReader() const { return (flags & 0x800) != 0; }
    int32_t HasAlarm() const { return (flags & 0x1000) != 0; }
    int32_t IsPrintBeforeOnly() const { return (flags & 0x2000) != 0; }
    int32_t RandomChanger() const { return (flags & 0x4000) != 0; }
    int32_t Changer() const { return changer; }
    int32_t Cluster() const { return cluster; }
    // Speeds in kB/s: a factor times 176 (CD) or 1385 (DVD).
    int32_t WriteSpeedFlag(int32_t speed, int32_t rewrite, int32_t dvd) const;
    int32_t IsWriteSpeedValid(int32_t speed, int32_t rewrite, int32_t dvd) const;
    int32_t ReadSpeedMax(int32_t audio, int32_t dvd) const;
    int32_t WriteSpeedRange(int32_t minimum, int32_t rewrite, int32_t dvd) const;

    int32_t param1 = 0; // host adapter
    int32_t param2 = 0; // target
    int32_t param3 = 0; // logical unit
    char idVendor[9] = {};
    char idProduct[17] = {};
    char idRom[5] = {};
    int32_t idx = 0;
    int32_t cluster = 0;
    int32_t changer = 0;
    int32_t io = 0;
    char version[16] = {};
    char alias[64] = {};
    char location[64] = {};
    int32_t deviceClass = 0;
    int32_t affinity = 0;
    char description[64] = {};
    char lastVersion[16] = {};
    int32_t driveLetter = 0;
    int32_t flags = 0;
    int32_t flagsRead = 0;
    int32_t flagsWrite = 0;
    int32_t speedRead = 0;
    int32_t speedWrite = 0;
    int32_t speedRewrite = 0;
    int32_t seekTime = 0;
    int32_t cacheSize = 0;
    int32_t blocksMax = 0;
    int32_t mediumMax = 0;
    int32_t driveMax = 0;
    int32_t magazineSize = 0;
    int32_t rejectMax = 0;
    int32_t virtualAnswer = 0;
    int32_t networkAnswer = 0;
};

// The set of units of a writer that take part in an operation (indices 0 to 31).
class CCdxActiveCluster {
public:
    int32_t IsUnitActive(int32_t unit) const;
    int32_t IsAnyUnitActive() const { return active_ != 0 ? 1 : 0; }
    void ActivateUnit(int32_t unit);
    void DeactivateUnit(int32_t unit);
    // Turns every unit below `units` to the other state.
    void ReverseStatus(int32_t units);
    void SetTotActiveUnit(int32_t total); // activates units 0 .. total - 1 only
    int32_t GetTotActiveUnit() const;

private:
    uint32_t active_ = 0;
};

// A changer's main and reject disc ranges: a maximum and a first element each.
class CCdxCDChangerRange {
public:
    int32_t MainSet(int32_t maximum, int32_t from);
    int32_t RejectSet(int32_t maximum, int32_t from);
    int32_t MainGet(int32_t* maximum, int32_t* from) const;
    int32_t RejectGet(int32_t* maximum, int32_t* from) const;
    int32_t RejectIsValid() const { return rejectMax_ > 0 ? 1 : 0; }

private:
    int32_t mainMax_ = 0, mainFrom_ = 0, rejectMax_ = 0, rejectFrom_ = 0;
};

// A writer over one or more recorders of the device list, driven with MMC commands: writing
// parameters page 05 when a medium write starts, WRITE(10) from the next block on, SYNCHRONIZE CACHE
// and CLOSE TRACK/SESSION when a track or session ends. Owned by the device manager that opened it.
class CCdxCDWriter {
public:
    // units: device-list indices; every one must name an entry with a drive behind it.
    explicit CCdxCDWriter(std::vector<int32_t> units);
    CCdxCDWriter(const CCdxCDWriter&) = delete;
    CCdxCDWriter& operator=(const CCdxCDWriter&) = delete;

    int32_t UnitTot() const { return int32_t(units_.size()); }
    int32_t UnitInfo(int32_t unit, CCdxDeviceInfo& info, int32_t rescan) const;
    int32_t Reset();
    int32_t Initialize(int32_t quick);
    int32_t MediumLoad();
    int32_t MediumUnload();
    int32_t MediumUnmount(const CCdxActiveCluster* cluster);
    int32_t Control(int32_t command, int32_t parameter, int32_t parameter2, int32_t parameter3);
    int32_t TOCClear();
    // The disc in the first unit: TEST UNIT READY, then READ DISC INFORMATION and READ TRACK
    // INFORMATION fill medium (state code 0 blank, 1 appendable, 2 complete, -5 without a disc; the
    // erasable flag; free blocks in size). Ready answers 1 for a usable disc; `mounted` is not read.
    int32_t Ready(int32_t timeout, CCdxMedium& medium, int32_t logError, const int32_t* mounted);
    // As Ready, and the disc must suit the action (0 any usable disc, 1 blank, 2 not blank); a disc
    // that suits becomes the writer's mounted medium.
    int32_t MediumMount(CCdxMedium& medium, int32_t action);
    // A copy of the mounted medium; 0 when none is mounted.
    int32_t MediumGet(CCdxMedium& medium) const;
    // The disc's layout read afresh: one track of the recorded blocks in a closed session, and a
    // trailing open session while the disc is blank or appendable; 0 without a disc.
    int32_t TOC(CCdxTOC& toc, int32_t flags);
    // BLANK of the active units (all of them for an empty cluster): action 1 blanks the minimal
    // area, any other the whole disc. The mounted medium, if any, becomes blank.
    int32_t MediumErase(int32_t action, const CCdxActiveCluster& cluster);
    // The mounted medium takes the label's settings; 0 when none is mounted.
    int32_t MediumUpdateLabel(const CCdxMediumLabel& label);
    // Starts (writing parameters for `format`: 0 track at once, 3 session at once, 5 test write)
    // or ends (closes the session) a medium write on the active units; an end that succeeds marks the
    // units active in cluster (may be null).
    int32_t WriteMedium(int32_t start, const void* toc, int32_t format, void* queue, int32_t flags,
                        CCdxActiveCluster* cluster);
    int32_t WriteSession(int32_t start, int32_t index);
    // Starting a track takes its block type (ECdxCDBlock; 2048-byte blocks only on these drives:
    // another type is changed to Size2048); ending flushes and closes it.
    int32_t WriteTrack(int32_t start, int32_t index, int32_t* blockType);
    // A buffer of *blocks blocks (cut to what one transfer may carry); null before a track starts.
    void* BufferGet(int32_t* blocks);
    int32_t BufferRelease();
    // Writes `blocks` blocks of the buffer at the next block of the track; false on any failure.
    int32_t BufferWrite(const void* buffer, int32_t blocks);
    int32_t CacheStatus(int32_t* percent) const;
    void SetCallback(uint64_t address) { callback_ = address; }
    uint64_t Callback() const { return callback_; }

private:
    struct Unit {
        int32_t adapter = -1;
        int32_t target = -1;
    };
    // Runs one command on every unit; false when any unit does not answer GOOD.
    bool Command(const uint8_t* cdb, uint8_t cdbLength, uint8_t* data, uint32_t dataBytes, bool dataOut);

    std::vector<Unit> units_;
    std::vector<uint8_t> buffer_;
    uint32_t nextBlock_ = 0;
    bool trackOpen_ = false;
    uint64_t callback_ = 0;
    CCdxMedium mounted_;
    bool hasMounted_ = false;
};

class CCdpFileSysNode;

// A reader over one device of the list: READ(10) of 2048-byte blocks from the start of a track
// read. A reader opened without a unit (adapter -1) reads only tracks whose medium carries an image
// data laid out by a file-system builder: it mounts such a medium and reads the files' blocks.
// Owned by the device manager that opened it.
class CCdxCDReader {
public:
    CCdxCDReader(int32_t adapter, int32_t target) : adapter_(adapter), target_(target) {}
    CCdxCDReader(const CCdxCDReader&) = delete;
    CCdxCDReader& operator=(const CCdxCDReader&) = delete;

    int32_t UnitInfo(CCdxDeviceInfo& info, int32_t rescan) const;
    int32_t Initialize(int32_t quick);
    int32_t MediumLoad();
    int32_t MediumUnload();
    int32_t MediumUnmount(int32_t unload);
    int32_t Control(int32_t command, int32_t parameter, int32_t parameter2, int32_t parameter3);
    // As the writer's, on this reader's device.
    int32_t Ready(int32_t timeout, CCdxMedium& medium, int32_t logError, const int32_t* mounted);
    int32_t MediumMount(CCdxMedium& medium, int32_t action);
    // The disc in the drive read afresh; 0 without a disc.
    int32_t MediumGet(CCdxMedium& medium);
    int32_t TOC(CCdxTOC& toc, int32_t flags);
    // Starts a read from the track's first block, ending after its `size` blocks (a size of 0 or
    // less: no end; without a track from block 0), or ends a track read. A track whose medium
    // carries a laid-out image is read from that image (from its block 0) on any reader.
    int32_t ReadTrack(int32_t start, const CCdxTrack* track, int32_t blockType, int32_t blocks);
    void* BufferGet(int32_t* blocks);
    int32_t BufferRelease();
    // Reads up to *blocks blocks into the buffer from the next block; *blocks becomes the count read.
    int32_t BufferRead(void* buffer, int32_t* blocks);
    // Reads `blocks` 2048-byte blocks from block `address` on into the buffer, whatever the track read;
    // 1 on success, 0 for a null buffer, a count outside 1 .. the largest transfer, or a failed read.
    int32_t ReadBlocks(uint32_t address, int32_t blocks, void* buffer);

private:
    int32_t adapter_;
    int32_t target_;
    std::vector<uint8_t> buffer_;
    uint32_t nextBlock_ = 0;
    uint32_t endBlock_ = UINT32_MAX;
    bool reading_ = false;
    const CCdpFileSysNode* image_ = nullptr; // the tree read instead of the drive; not owned
};

// The library's device manager over the simulator's device list.
class CCdxDeviceMgr {
public:
    // *success receives 1 when the list could be read. options: 24 includes network devices.
    CCdxDeviceMgr(int32_t* success, uint32_t deviceMask, CCdxLog* log, uint32_t options);
    CCdxDeviceMgr(const CCdxDeviceMgr&) = delete;
    CCdxDeviceMgr& operator=(const CCdxDeviceMgr&) = delete;
    ~CCdxDeviceMgr();

    // Entries of the list including the placeholder at index 0 (changers: entries with a changer).
    int32_t DeviceTot(int32_t changer, CCdxLog* log) const;
    // 0 for an index without entry.
    int32_t DeviceGet(int32_t index, CCdxDeviceInfo& info, int32_t changer, CCdxLog* log) const;
    int32_t DeviceIsLocked(int32_t index, CCdxLog* log) const;
    int32_t FilterDrive(int32_t index, int32_t start, CCdxLog* log);
    int32_t ChangerDescription(const CCdxDeviceInfo& info, std::string& text, CCdxLog* log) const;
    int32_t NetService(int32_t start, int32_t background);
    int32_t IsWMAAvailable(int32_t write, int32_t memory) const;
    int32_t IsMP3Available(int32_t write, int32_t memory) const;
    // Prepares the CD-database look-up: info receives the database's settings (SetCddbDatabase);
    // 0, info untouched, when they name no source (neither a server nor a local database).
    int32_t CDDBInit(CCdxCDDBInfo& info, CCdxLog* log);
    int32_t CDDBDeinit();
    // The database records for the disc of toc (idDisc equal to CddbDiscId as eight lower-case hex
    // digits) replace entries; 0 before CDDBInit, after CDDBDeinit, for a null or trackless toc and
    // when nothing matches. fly is not read.
    int32_t CDDBQuery(const CCdxTOC* toc, std::vector<CCdxCDDBEntry>& entries, int32_t fly);
    // A reader over the device of a list index; null for an index without entry. Index -1 gives a
    // reader without a unit (images only). The reader stays the manager's until CDReaderClose.
    CCdxCDReader* CDReaderOpen(int32_t index, int32_t maxTransfer, CCdxCDChangerRange* range, CCdxLog* log,
                               void* abort);
    int32_t CDReaderClose(CCdxCDReader* reader, CCdxLog* log);
    // A writer over the units (device-list indices); null when an index names no entry. The writer
    // stays the manager's until CDWriterClose.
    CCdxCDWriter* CDWriterOpen(const std::vector<int32_t>& units, int32_t minimum, int32_t maximum,
                               int32_t maxTransfer, CCdxCDChangerRange* range, CCdxLog* log, void* abort);
    // False for a writer this manager does not hold.
    int32_t CDWriterClose(CCdxCDWriter* writer, CCdxLog* log);
    // A transfer queue of chunkTotal chunks of chunkSize bytes each, aligned to `alignment` bytes;
    // null for sizes out of range (each 1 to 0x100000, at most 64 MiB in all).
    void* QueueAllocate(int32_t chunkTotal, int32_t chunkSize, int32_t alignment, CCdxLog* log,
                        int32_t burnProof);
    int32_t QueueFree(void* queue, CCdxLog* log);
    // Runs a request block of the simulator; answers its request status.
    uint32_t DevicePassThrough(void* block);

    int32_t driveFilteringAvailable = 0;
    int32_t aspiUsed = 1;
    int32_t broadcastUsed = 0;
    int32_t networkScan = 0;
    int32_t networkDevices = 0;

private:
    bool cddbReady_ = false;
    std::vector<void*> queues_;
    std::vector<std::unique_ptr<CCdxCDWriter>> writers_;
    std::vector<std::unique_ptr<CCdxCDReader>> readers_;
};

// What the library saw, for tests: the option flags of the last manager built, the alignment and
// size of the last queue asked for, the number of library calls of QueueFree, the drive filter
// calls, the writers' medium, session and track calls, and the first track of the table of contents
// a medium was started with.
struct LibraryTrace {
    int32_t managersBuilt = 0;
    uint32_t lastOptions = 0;
    int32_t lastQueueAlignment = 0;
    int32_t queueFrees = 0;
    int32_t lastQueueChunks = 0;    // chunk count of the last QueueAllocate
    int32_t lastQueueChunkSize = 0; // bytes per chunk of the last QueueAllocate
    int32_t filterCalls = 0;
    int32_t lastFilterIndex = -1;
    int32_t lastFilterStart = -1; // 1 switched on, 0 off
    // One word per writer call, in order: "medium+", "session+", "track+" for a start, the same with
    // "-" for an end, separated by single spaces.
    std::string writerCalls;
    // Session 0, track 0 of the table of contents of the last started medium (-1 when it had none).
    int32_t startedTrackSize = -1;
    int32_t startedTrackCtrl = -1;
};
LibraryTrace GetLibraryTrace();
void ResetLibraryTrace();
// Entries of the trace, made by the writer.
void TraceWriterCall(const char* call);
void TraceStartedTrack(int32_t size, int32_t ctrl);

// The CD database the library's look-up reaches on this machine (none until set): the settings
// CDDBInit hands out and the disc records a query may find.
struct CddbDatabase {
    CCdxCDDBInfo settings;
    std::vector<CCdxCDDBEntry> records;
};
void SetCddbDatabase(const CddbDatabase& database);
// The CD-database disc id of a TOC's tracks (every session, in order): the digit sums of the
// tracks' start seconds (addresses + 150 blocks, 75 blocks a second) modulo 255 in bits 24-31, the
// seconds from the first track's start to the lead-out after the last track in bits 8-23, the
// track count in bits 0-7. 0 for a TOC without tracks.
uint32_t CddbDiscId(const CCdxTOC& toc);

// ---- Free conversion functions. MSF addresses: 75 frames a second, 60 seconds a minute; with
// wrap, block numbers count from the 2-second pregap (150 blocks) and addresses past 90 minutes
// are the negative lead-in. Hex MSF bytes are binary, plain MSF bytes BCD. Speeds: 176 kB/s per
// CD factor, 1385 kB/s per DVD factor. A multiple of 0 leaves the value as it is.
uint8_t CdxBCDToBin(uint8_t bcd);
uint8_t CdxBinToBCD(uint8_t value);
uint32_t CdxMSFToBlocks(const uint8_t* msf, int32_t wrap);    // reads 3 bytes
uint32_t CdxHexMSFToBlocks(const uint8_t* msf, int32_t wrap); // reads 3 bytes
void CdxBlocksToMSF(int32_t blocks, uint8_t* minute, uint8_t* second, uint8_t* frame);
void CdxBlocksToHexMSF(int32_t blocks, uint8_t* msf); // writes 3 bytes
void CdxBlocksToHMSF(int32_t blocks, uint8_t* hour, uint8_t* minute, uint8_t* second, uint8_t* frame);
uint32_t CdxSpeedToKBSec(int32_t speed, int32_t dvd);
uint32_t CdxKBSecToSpeed(int32_t kbPerSecond, int32_t dvd);
uint32_t CdxRoundToNearMultiple(int32_t value, int32_t multiple);
uint32_t CdxRoundToPrevMultiple(int32_t value, int32_t multiple);
uint32_t CdxRoundToNextMultiple(int32_t value, int32_t multiple);
// Bytes of a block type: the number in its name (2048, 2336, 2352, 2368, 2448, 2340; the fake
// types 2368 and 2448); 0 for an unknown type.
uint32_t CdxBlockSizeFromType(int32_t blockType);

} // namespace qorvel
