// The recording library's log, device manager, device records, value classes and conversion
// functions over the simulator's device list and request blocks.
#include "outside/qorvel/Library.h"
#include "outside/qorvel/Simulator.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace qorvel {

namespace {

// Guards g_trace, which callers and managers may touch from several threads. It is not recursive:
// code holding it must not call a trace function.
std::mutex g_traceMutex;
LibraryTrace g_trace;
// Atomic, so messages can be numbered from several threads without taking g_traceMutex.
std::atomic<uint32_t> g_messageSerial{0};

// Fills a fixed-width field, cutting text to width - 1 bytes and zeroing the rest, so the field
// ends in a zero byte and keeps nothing of its old contents. "ABCDE" in a field of 4 is stored as
// "ABC" and a zero. The width must be at least 1, as width - 1 is unsigned.
void CopyField(char* field, size_t width, const std::string& text) {
    const size_t bytes = text.size() < width - 1 ? text.size() : width - 1;
    std::memcpy(field, text.data(), bytes);
    std::memset(field + bytes, 0, width - bytes);
}

// Stops at the first zero byte or at the field's end, so a field filled to its last byte without a
// terminator is not read past.
std::string FieldText(const char* field, size_t width) {
    return std::string(field, strnlen(field, width));
}

} // namespace

// Returns a copy made while the lock is held, so later calls do not change what the caller got.
LibraryTrace GetLibraryTrace() {
    std::lock_guard lock(g_traceMutex);
    return g_trace;
}

void ResetLibraryTrace() {
    std::lock_guard lock(g_traceMutex);
    g_trace = LibraryTrace{};
}

void TraceWriterCall(const char* call) {
    std::lock_guard lock(g_traceMutex);
    // Calls are joined by single blanks in the order they came, with none before the first.
    if (!g_trace.writerCalls.empty()) g_trace.writerCalls += ' ';
    g_trace.writerCalls += call;
}

// Keeps the last started track only; an earlier one is overwritten.
void TraceStartedTrack(int32_t size, int32_t ctrl) {
    std::lock_guard lock(g_traceMutex);
    g_trace.startedTrackSize = size;
    g_trace.startedTrackCtrl = ctrl;
}

// ---- Messages and the log.

CdxMessage* AllocateMessage(int32_t eventType, int32_t filterLevel, const char* source,
                            const char* description) {
    // Out of memory gives null instead of an exception; Message then drops the text silently.
    auto* message = new (std::nothrow) CdxMessage;
    if (message == nullptr) return nullptr;
    // Incremented before use, so the first message gets serial 1.
    message->serial = ++g_messageSerial;
    message->eventType = eventType;
    message->filterLevel = filterLevel;
    // The source goes into a fixed field and may be cut, while the description is kept whole. A
    // null for either becomes an empty text.
    CopyField(message->source, sizeof message->source, source != nullptr ? source : "");
    message->description = description != nullptr ? description : "";
    return message;
}

void FreeMessage(CdxMessage* message) {
    delete message;
}

CCdxLog::CCdxLog(void* instance) : instance_(instance) {}
CCdxLog::~CCdxLog() = default;

// The message belongs to this method once it is handed over, so it is released here; Message does
// not touch it afterwards.
void CCdxLog::OnMessage(CdxMessage* message) {
    FreeMessage(message);
}

int32_t CCdxLog::MessageBoxA(const char* /*text*/, const char* /*caption*/, uint32_t /*type*/) {
    return 1; // as if confirmed: nobody is there to answer
}

int32_t CCdxLog::MessageBoxKill() {
    return 1;
}

void CCdxLog::OnSignal(int32_t /*type*/, int32_t /*value*/) {}

int32_t CCdxLog::Copies() {
    return 1;
}

// Progress and Cache share the one OnSignal entry and differ just in the signal type they pass.
void CCdxLog::Progress(int32_t percent) {
    OnSignal(kSignalProcess, percent);
}

void CCdxLog::Cache(int32_t percent) {
    OnSignal(kSignalCache, percent);
}

void CCdxLog::Message(int32_t eventType, int32_t filterLevel, const char* source, const char* description) {
    CdxMessage* message = AllocateMessage(eventType, filterLevel, source, description);
    if (message != nullptr) OnMessage(message);
}

// ---- Device records.

void CCdxDeviceInfo::Clear() {
    *this = CCdxDeviceInfo();
}

int32_t CCdxDeviceInfo::Read(std::string& text) {
    text.clear();
    return 1;
}

// The result is written into other while this record stays as it is. Flag masks are combined with
// AND, so a bit survives only where both devices have it: 0x7 and 0x5 leave 0x5.
int32_t CCdxDeviceInfo::Minimum(CCdxDeviceInfo& other) const {
    other.flags &= flags;
    other.flagsRead &= flagsRead;
    other.flagsWrite &= flagsWrite;
    other.speedRead = other.speedRead < speedRead ? other.speedRead : speedRead;
    // Write speeds are a bit set of factors, so AND keeps the common ones: factors 4 and 8 (0x110)
    // against 8 and 16 (0x10100) leave 8 (0x100).
    other.speedWrite &= speedWrite;
    other.speedRewrite = other.speedRewrite < speedRewrite ? other.speedRewrite : speedRewrite;
    return 1;
}

int32_t CCdxDeviceInfo::Name(std::string& text, int32_t useAlias, int32_t suffix) const {
    const std::string aliasText = FieldText(alias, sizeof alias);
    // An empty alias falls back to vendor and product, even when the alias was asked for.
    if (useAlias != 0 && !aliasText.empty()) {
        text = aliasText;
    } else {
        text = FieldText(idVendor, sizeof idVendor) + " " + FieldText(idProduct, sizeof idProduct);
    }
    // With param1 1 and param2 4 the text ends in " (1:4)", which tells two devices of the same
    // model apart.
    if (suffix != 0) text += " (" + std::to_string(param1) + ":" + std::to_string(param2) + ")";
    return 1;
}

int32_t CCdxDeviceInfo::GetVersion(std::string& text, int32_t withV, int32_t newest) const {
    const std::string found =
        newest != 0 ? FieldText(lastVersion, sizeof lastVersion) : FieldText(idRom, sizeof idRom);
    // Without a version the caller's text is left untouched, so the answer has to be checked
    // before the text is used.
    if (found.empty()) return 0;
    text = withV != 0 ? "V" + found : found;
    return 1;
}

int32_t CCdxDeviceInfo::AffinityReader(CCdxDeviceInfo& /*info*/) const {
    return 0; // no linked devices in the simulator
}
int32_t CCdxDeviceInfo::AffinityWriter(CCdxDeviceInfo& /*info*/) const {
    return 0;
}
int32_t CCdxDeviceInfo::AffinityRobotics(CCdxDeviceInfo& /*info*/) const {
    return 0;
}

// Reader, Writer and Rewritable each test one bit of flags after removing the bits in exclude:
// with flags 0x3 and exclude 0x2, Reader answers 0 and Writer 1.
int32_t CCdxDeviceInfo::Reader(int32_t exclude) const {
    return (flags & ~exclude & 0x2) != 0;
}
int32_t CCdxDeviceInfo::Writer(int32_t exclude) const {
    return (flags & ~exclude & 0x1) != 0;
}
int32_t CCdxDeviceInfo::Rewritable(int32_t exclude) const {
    return (flags & ~exclude & 0x4) != 0;
}

namespace {
constexpr int32_t kKbPerCdSpeed = 176;
constexpr int32_t kKbPerDvdSpeed = 1385;
} // namespace

int32_t CCdxDeviceInfo::WriteSpeedFlag(int32_t speed, int32_t /*rewrite*/, int32_t /*dvd*/) const {
    // lSpeedWrite is a bit set of factors: bit n stands for factor n.
    if (speed < 0 || speed > 30) return 0;
    // Speeds 0 to 30 are accepted, so the bit stays clear of the sign bit of the int32_t answer.
    // Factor 8 gives 0x100.
    return int32_t(1u << speed);
}

int32_t CCdxDeviceInfo::IsWriteSpeedValid(int32_t speed, int32_t rewrite, int32_t dvd) const {
    const int32_t bit = WriteSpeedFlag(speed, rewrite, dvd);
    // A speed out of range has no bit and is therefore reported as not valid.
    return bit != 0 && ((rewrite != 0 ? speedRewrite : speedWrite) & bit) != 0;
}

int32_t CCdxDeviceInfo::ReadSpeedMax(int32_t /*audio*/, int32_t dvd) const {
    // speedRead is a rate in kilobytes per second, unlike the write speed bit set, and is divided
    // down to a whole factor: 7040 / 176 gives 40 for a CD.
    return speedRead / (dvd != 0 ? kKbPerDvdSpeed : kKbPerCdSpeed);
}

// Finds the lowest set factor when minimum is non-zero, else the highest: for 0x110 these are 4
// and 8. An answer of 0 can mean factor 0 or no speeds at all.
int32_t CCdxDeviceInfo::WriteSpeedRange(int32_t minimum, int32_t rewrite, int32_t /*dvd*/) const {
    // Unsigned, so that the shifts below do not drag in copies of the sign bit.
    const uint32_t bits = uint32_t(rewrite != 0 ? speedRewrite : speedWrite);
    if (bits == 0) return 0;
    if (minimum != 0) {
        for (int32_t n = 0; n < 32; ++n) {
            if ((bits >> n & 1u) != 0) return n;
        }
    }
    for (int32_t n = 31; n >= 0; --n) {
        if ((bits >> n & 1u) != 0) return n;
    }
    return 0;
}

// ---- Cluster and changer range.

int32_t CCdxActiveCluster::IsUnitActive(int32_t unit) const {
    // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined, hence the range
    // test here and in the two methods below.
    if (unit < 0 || unit > 31) return 0;
    return (active_ >> unit & 1u) != 0 ? 1 : 0;
}

void CCdxActiveCluster::ActivateUnit(int32_t unit) {
    if (unit >= 0 && unit <= 31) active_ |= 1u << unit;
}

void CCdxActiveCluster::DeactivateUnit(int32_t unit) {
    if (unit >= 0 && unit <= 31) active_ &= ~(1u << unit);
}

void CCdxActiveCluster::ReverseStatus(int32_t units) {
    if (units <= 0) return;
    // The full mask is a case of its own because a shift by 32 is undefined. For 3 units the mask
    // is 0x7, so active units 0 and 2 (0x5) become unit 1 (0x2).
    const uint32_t mask = units >= 32 ? 0xFFFFFFFFu : (1u << units) - 1;
    active_ ^= mask;
}

void CCdxActiveCluster::SetTotActiveUnit(int32_t total) {
    // Replaces the whole set rather than adding to it: a total of 3 activates units 0 to 2 and
    // switches off the others.
    active_ = total <= 0 ? 0 : total >= 32 ? 0xFFFFFFFFu : (1u << total) - 1;
}

int32_t CCdxActiveCluster::GetTotActiveUnit() const {
    int32_t count = 0;
    // bits & (bits - 1) clears the lowest set bit, so the loop runs once per active unit: 0xA,
    // 0x8, 0.
    for (uint32_t bits = active_; bits != 0; bits &= bits - 1) ++count;
    return count;
}

int32_t CCdxCDChangerRange::MainSet(int32_t maximum, int32_t from) {
    // Both values are checked before either is stored, so a refused call leaves the old range
    // whole.
    if (maximum < 0 || from < 0) return 0;
    mainMax_ = maximum;
    mainFrom_ = from;
    return 1;
}

int32_t CCdxCDChangerRange::RejectSet(int32_t maximum, int32_t from) {
    if (maximum < 0 || from < 0) return 0;
    rejectMax_ = maximum;
    rejectFrom_ = from;
    return 1;
}

int32_t CCdxCDChangerRange::MainGet(int32_t* maximum, int32_t* from) const {
    // Both pointers are required; with one of them null nothing is written.
    if (maximum == nullptr || from == nullptr) return 0;
    *maximum = mainMax_;
    *from = mainFrom_;
    return 1;
}

int32_t CCdxCDChangerRange::RejectGet(int32_t* maximum, int32_t* from) const {
    if (maximum == nullptr || from == nullptr) return 0;
    *maximum = rejectMax_;
    *from = rejectFrom_;
    return 1;
}

// ---- Device manager.

CCdxDeviceMgr::CCdxDeviceMgr(int32_t* success, uint32_t /*deviceMask*/, CCdxLog* log, uint32_t options) {
    // Both option bits have to be set: 24 turns network devices on, 8 or 16 alone does not.
    networkDevices = (options & 24u) == 24u ? 1 : 0;
    {
        // The inner block releases the lock before the scan starts, so a log handler may itself
        // call GetLibraryTrace without a deadlock.
        std::lock_guard lock(g_traceMutex);
        ++g_trace.managersBuilt;
        g_trace.lastOptions = options;
    }
    // The library scans on a thread of its own and reports what it found from there.
    if (log != nullptr) {
        // The handler runs on another thread while the constructor waits in join. The log must be
        // ready for that, and a handler that waits for the constructing thread would never return.
        std::thread scan([log] { log->Message(0, 3, "DeviceMgr", "Device scan complete"); });
        scan.join();
    }
    if (success != nullptr) *success = 1;
}

CCdxDeviceMgr::~CCdxDeviceMgr() {
    // Releases the queues that QueueFree has not given back, so no queue pointer may be used once
    // its manager is gone.
    for (void* queue : queues_) std::free(queue);
}

int32_t CCdxDeviceMgr::DeviceTot(int32_t changer, CCdxLog* /*log*/) const {
    // The plain count includes entry 0, which DeviceGet refuses; usable indexes run from 1 to the
    // total minus 1.
    const int32_t total = DeviceListCount();
    if (changer == 0) return total;
    int32_t changers = 0;
    for (int32_t index = 1; index < total; ++index) {
        int32_t adapter = 0, target = 0;
        DeviceInfoValues values;
        if (GetDeviceListEntry(index, adapter, target, values) && values.changer != 0) ++changers;
    }
    return changers;
}

int32_t CCdxDeviceMgr::DeviceGet(int32_t index, CCdxDeviceInfo& info, int32_t /*changer*/,
                                 CCdxLog* /*log*/) const {
    int32_t adapter = 0, target = 0;
    DeviceInfoValues values;
    // A refused index leaves info as the caller passed it, because clearing comes after this test.
    if (index <= 0 || !GetDeviceListEntry(index, adapter, target, values)) return 0;
    // Fields not filled below, alias and lastVersion among them, must not carry over from a device
    // read into the same record before.
    info.Clear();
    info.param1 = adapter;
    info.param2 = target;
    info.idx = index;
    info.flags = values.flags;
    info.flagsRead = values.flagsRead;
    info.flagsWrite = values.flagsWrite;
    info.speedRead = values.speedRead;
    info.speedWrite = values.speedWrite;
    info.speedRewrite = values.speedRewrite;
    info.deviceClass = values.deviceClass;
    info.io = values.io;
    info.changer = values.changer;
    info.virtualAnswer = values.virtualAnswer;
    info.networkAnswer = values.networkAnswer;
    info.driveLetter = values.driveLetter;
    info.blocksMax = values.blocksMax;
    CopyField(info.idVendor, sizeof info.idVendor, values.vendor);
    CopyField(info.idProduct, sizeof info.idProduct, values.product);
    // The simulator has one revision text, which serves both as idRom, the source for GetVersion,
    // and as version.
    CopyField(info.idRom, sizeof info.idRom, values.revision);
    CopyField(info.version, sizeof info.version, values.revision);
    CopyField(info.description, sizeof info.description, values.vendor + " " + values.product);
    return 1;
}

int32_t CCdxDeviceMgr::DeviceIsLocked(int32_t index, CCdxLog* /*log*/) const {
    int32_t adapter = 0, target = 0;
    DeviceInfoValues values;
    if (!GetDeviceListEntry(index, adapter, target, values)) return 0;
    return values.locked ? 1 : 0;
}

// Only records the request in the trace; the answer is the driveFilteringAvailable setting,
// whatever the drive.
int32_t CCdxDeviceMgr::FilterDrive(int32_t index, int32_t start, CCdxLog* /*log*/) {
    {
        std::lock_guard lock(g_traceMutex);
        ++g_trace.filterCalls;
        g_trace.lastFilterIndex = index;
        g_trace.lastFilterStart = start;
    }
    return driveFilteringAvailable;
}

int32_t CCdxDeviceMgr::ChangerDescription(const CCdxDeviceInfo& info, std::string& text,
                                          CCdxLog* /*log*/) const {
    if (info.changer == 0) return 0;
    text = "Changer " + std::to_string(info.changer);
    return 1;
}

int32_t CCdxDeviceMgr::NetService(int32_t start, int32_t /*background*/) {
    networkScan = start != 0 ? 1 : 0;
    return 1;
}

int32_t CCdxDeviceMgr::IsWMAAvailable(int32_t /*write*/, int32_t /*memory*/) const {
    return 0;
}

int32_t CCdxDeviceMgr::IsMP3Available(int32_t /*write*/, int32_t /*memory*/) const {
    return 0;
}

namespace {

// Guards g_cddb, which is shared by the managers; the cddbReady_ flag belongs to one manager.
std::mutex g_cddbMutex;
CddbDatabase g_cddb;

int32_t DigitSum(int32_t value) {
    int32_t sum = 0;
    for (; value > 0; value /= 10) sum += value % 10;
    return sum;
}

} // namespace

void SetCddbDatabase(const CddbDatabase& database) {
    std::lock_guard lock(g_cddbMutex);
    g_cddb = database;
}

// Builds the usual CD-database id: digit sum of the track start seconds, playing time, track
// count. One track at address 0 with 15000 blocks starts at second 2 and ends at 202, giving 0x02,
// 200 (0x00C8) and 0x01, so 0x0200C801. A disc without tracks gives 0.
uint32_t CddbDiscId(const CCdxTOC& toc) {
    constexpr int64_t kPregap = 150, kPerSecond = 75;
    uint32_t digits = 0;
    uint32_t tracks = 0;
    int64_t firstStart = -1, leadOut = 0;
    for (const CCdxSession& session : toc.sessions) {
        for (const CCdxTrack& track : session.tracks) {
            // Starts are counted with the 150 blocks (2 seconds) before address 0, which changes
            // the digit sum and hence the id.
            const int64_t start = int64_t(track.address) + kPregap;
            if (firstStart < 0) firstStart = start;
            digits += uint32_t(DigitSum(int32_t(start / kPerSecond)));
            // Overwritten for each track, so the last one in list order sets the end; tracks have
            // to be in disc order.
            leadOut = start + track.size;
            ++tracks;
        }
    }
    if (tracks == 0) return 0;
    // Both ends are cut to whole seconds before subtracting; subtracting blocks first could differ
    // by one second and give another id.
    const int64_t seconds = leadOut / kPerSecond - firstStart / kPerSecond;
    return (digits % 255) << 24 | (uint32_t(seconds) & 0xFFFF) << 8 | (tracks & 0xFF);
}

int32_t CCdxDeviceMgr::CDDBInit(CCdxCDDBInfo& info, CCdxLog* /*log*/) {
    std::lock_guard lock(g_cddbMutex);
    // Needs a URL or a local source. On refusal neither info nor the ready flag changes.
    if (g_cddb.settings.useUrl == 0 && g_cddb.settings.useLocal == 0) return 0;
    info = g_cddb.settings;
    cddbReady_ = true;
    return 1;
}

int32_t CCdxDeviceMgr::CDDBDeinit() {
    cddbReady_ = false;
    return 1;
}

// Needs a successful CDDBInit first. The list is emptied before the checks, so a failed query
// leaves no old answers, and several records with the same id are all returned.
int32_t CCdxDeviceMgr::CDDBQuery(const CCdxTOC* toc, std::vector<CCdxCDDBEntry>& entries, int32_t /*fly*/) {
    entries.clear();
    if (!cddbReady_ || toc == nullptr) return 0;
    const uint32_t id = CddbDiscId(*toc);
    if (id == 0) return 0;
    char text[9];
    // Eight lower-case hex digits with leading zeros; records are compared as text, so their
    // idDisc must be written the same way.
    std::snprintf(text, sizeof text, "%08x", id);
    std::lock_guard lock(g_cddbMutex);
    for (const CCdxCDDBEntry& record : g_cddb.records) {
        if (record.idDisc == text) entries.push_back(record);
    }
    return entries.empty() ? 0 : 1;
}

void* CCdxDeviceMgr::QueueAllocate(int32_t chunkTotal, int32_t chunkSize, int32_t alignment, CCdxLog* /*log*/,
                                   int32_t /*burnProof*/) {
    {
        // The request is traced before it is checked, so refused sizes show up too.
        std::lock_guard lock(g_traceMutex);
        g_trace.lastQueueAlignment = alignment;
        g_trace.lastQueueChunks = chunkTotal;
        g_trace.lastQueueChunkSize = chunkSize;
    }
    if (chunkTotal < 1 || chunkSize < 1 || chunkTotal > 0x100000 || chunkSize > 0x100000) return nullptr;
    const uint64_t bytes = uint64_t(chunkTotal) * uint64_t(chunkSize);
    // The product is formed in 64 bits, because two sizes that pass alone may still be too much
    // together: more than 64 MiB is refused.
    if (bytes > (64u << 20)) return nullptr;
    // An alignment below 16 or not a power of two is replaced by 16.
    const size_t align = alignment >= 16 && (alignment & (alignment - 1)) == 0 ? size_t(alignment) : 16;
    // aligned_alloc wants a size that is a multiple of the alignment, so the bytes are rounded up:
    // 100000 at 4096 becomes 102400.
    void* queue = std::aligned_alloc(align, (bytes + align - 1) / align * align);
    if (queue == nullptr) return nullptr;
    try {
        queues_.push_back(queue);
    } catch (const std::bad_alloc&) {
        // A queue that could not be listed would be missed by the destructor, so it is released at
        // once.
        std::free(queue);
        return nullptr;
    }
    return queue;
}

int32_t CCdxDeviceMgr::QueueFree(void* queue, CCdxLog* /*log*/) {
    {
        std::lock_guard lock(g_traceMutex);
        ++g_trace.queueFrees;
    }
    // Only a pointer in this manager's list is released; null, a foreign queue or one already
    // freed answers 0.
    for (size_t i = 0; i < queues_.size(); ++i) {
        if (queues_[i] == queue) {
            std::free(queue);
            queues_.erase(queues_.begin() + std::ptrdiff_t(i));
            return 1;
        }
    }
    return 0;
}

uint32_t CCdxDeviceMgr::DevicePassThrough(void* block) {
    return PassThrough(block);
}

// ---- Conversion functions.

uint8_t CdxBCDToBin(uint8_t bcd) {
    // The high half holds the tens: 0x42 becomes 4 * 10 + 2 = 42.
    return uint8_t((bcd >> 4) * 10 + (bcd & 0x0F));
}

uint8_t CdxBinToBCD(uint8_t value) {
    // Keeps the last two decimal digits: 42 becomes 0x42 and 123 becomes 0x23.
    return uint8_t((value / 10 % 10) << 4 | value % 10);
}

namespace {

constexpr int32_t kFramesPerSecond = 75;
constexpr int32_t kPregapBlocks = 150;
constexpr int32_t kLeadInWrapMinutes = 90;

// With wrap the result is an address relative to 00:02:00, which gives 0; without it the same time
// gives 150. Times from minute 90 on are lead-in: 99:59:74 is 449999 - 450000 - 150 = -151,
// returned as unsigned, so callers must cast back to get the sign.
uint32_t BlocksOf(int32_t minute, int32_t second, int32_t frame, int32_t wrap) {
    int32_t blocks = (minute * 60 + second) * kFramesPerSecond + frame;
    if (wrap != 0) {
        if (minute >= kLeadInWrapMinutes) blocks -= 100 * 60 * kFramesPerSecond; // lead-in: negative
        blocks -= kPregapBlocks;
    }
    return uint32_t(blocks);
}

void MsfOf(int32_t blocks, int32_t& minute, int32_t& second, int32_t& frame) {
    int32_t value = blocks + kPregapBlocks;
    // Addresses before -150 wrap to the end of the 100-minute scale, the reverse of BlocksOf: -151
    // becomes 449999, which is 99:59:74.
    if (value < 0) value += 100 * 60 * kFramesPerSecond;
    frame = value % kFramesPerSecond;
    second = value / kFramesPerSecond % 60;
    minute = value / kFramesPerSecond / 60;
}

} // namespace

// Takes three BCD bytes, CdxHexMSFToBlocks three plain binary ones; swapping them misreads values
// from 10 up, as 0x10 is 10 in one and 16 in the other.
uint32_t CdxMSFToBlocks(const uint8_t* msf, int32_t wrap) {
    return BlocksOf(CdxBCDToBin(msf[0]), CdxBCDToBin(msf[1]), CdxBCDToBin(msf[2]), wrap);
}

uint32_t CdxHexMSFToBlocks(const uint8_t* msf, int32_t wrap) {
    return BlocksOf(msf[0], msf[1], msf[2], wrap);
}

void CdxBlocksToMSF(int32_t blocks, uint8_t* minute, uint8_t* second, uint8_t* frame) {
    int32_t m = 0, s = 0, f = 0;
    MsfOf(blocks, m, s, f);
    if (minute != nullptr) *minute = CdxBinToBCD(uint8_t(m));
    if (second != nullptr) *second = CdxBinToBCD(uint8_t(s));
    if (frame != nullptr) *frame = CdxBinToBCD(uint8_t(f));
}

// Writes three bytes without a null test, unlike CdxBlocksToMSF, where each output may be null.
void CdxBlocksToHexMSF(int32_t blocks, uint8_t* msf) {
    int32_t m = 0, s = 0, f = 0;
    MsfOf(blocks, m, s, f);
    msf[0] = uint8_t(m);
    msf[1] = uint8_t(s);
    msf[2] = uint8_t(f);
}

// Splits the minutes into hours, in binary: block 337350 is 75 minutes and comes out as
// 1:15:00:00.
void CdxBlocksToHMSF(int32_t blocks, uint8_t* hour, uint8_t* minute, uint8_t* second, uint8_t* frame) {
    int32_t m = 0, s = 0, f = 0;
    MsfOf(blocks, m, s, f);
    if (hour != nullptr) *hour = uint8_t(m / 60);
    if (minute != nullptr) *minute = uint8_t(m % 60);
    if (second != nullptr) *second = uint8_t(s);
    if (frame != nullptr) *frame = uint8_t(f);
}

uint32_t CdxSpeedToKBSec(int32_t speed, int32_t dvd) {
    return uint32_t(speed) * uint32_t(dvd != 0 ? kKbPerDvdSpeed : kKbPerCdSpeed);
}

uint32_t CdxKBSecToSpeed(int32_t kbPerSecond, int32_t dvd) {
    const uint32_t unit = uint32_t(dvd != 0 ? kKbPerDvdSpeed : kKbPerCdSpeed);
    // Adding half a unit rounds to the nearest factor: 1500 KB/s on a CD is (1500 + 88) / 176 = 9.
    return (uint32_t(kbPerSecond) + unit / 2) / unit;
}

uint32_t CdxRoundToPrevMultiple(int32_t value, int32_t multiple) {
    // A multiple of zero or below returns the value unchanged, which also keeps the division from
    // failing; the two functions below do the same.
    if (multiple <= 0) return uint32_t(value);
    return uint32_t(value) / uint32_t(multiple) * uint32_t(multiple);
}

uint32_t CdxRoundToNextMultiple(int32_t value, int32_t multiple) {
    if (multiple <= 0) return uint32_t(value);
    // A value already on a multiple stays; 2049 with 2048 goes to 4096.
    return (uint32_t(value) + uint32_t(multiple) - 1) / uint32_t(multiple) * uint32_t(multiple);
}

uint32_t CdxRoundToNearMultiple(int32_t value, int32_t multiple) {
    if (multiple <= 0) return uint32_t(value);
    // A value halfway goes up: with 10, 14 becomes 10 and 15 becomes 20.
    return (uint32_t(value) + uint32_t(multiple) / 2) / uint32_t(multiple) * uint32_t(multiple);
}

uint32_t CdxBlockSizeFromType(int32_t blockType) {
    switch (blockType) {
    case 0:
        return 2048;
    case 1:
        return 2336;
    case 2:
        return 2352;
    case 3:
        return 2368;
    case 4:
        return 2448;
    case 5:
        return 2340;
    case 32:
        return 2368;
    case 33:
        return 2448;
    case 34:
        return 2448;
    default:
        // An unknown type gives 0, so test the answer before dividing by it.
        return 0;
    }
}

} // namespace qorvel
