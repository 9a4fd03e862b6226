// The (S)VCD burner and its worker, the eraser, and the burner's queue size, erase progress scale
// and control-file fix-up.
#include "dvd/image/targets/VcdBurner.h"

#include "dvd/image/targets/ModuleObject.h"
#include "dvd/platform/base/system/Events.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/vcd/control/SVCDBitRecords.h"
#include "outside/com/Automation.h"
#include "outside/com/Com.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"
#include "recording/CdxInterfaces.h"
#include "recording/DiscInterfaces.h"
#include "recording/VariantAddress.h"

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Burns a file tree to a (S)VCD or DVD on a worker thread through the recording module's COM
// objects, and patches the control files when the first segment item has moved. The caller goes
// through OpenUnit, PrepareMedium, MountMedium and StartBurn, polls WaitDone and ends with Close.
// The worker runs Burn, which may erase first, then initializes the file system, fixes addresses
// and copies tracks in WriteImage. The threads share the cancel event, the percentage and the
// result (1 for success, 0 for failure). While thread_ is set, the request, the table of contents,
// the reader and the writer are the worker's to use.
constexpr int32_t kVcdFirstItemSector = 300;    // where ITEM0001 lies when nothing moves
// Added to a node's location before it goes into a control file. 300 + 150 = 450, so an item that
// has not moved matches the default address below.
constexpr int32_t kVcdPregapSectors = 150;      // relative to absolute sector addresses
constexpr int32_t kVcdDefaultItemAddress = 450; // 00:06:00, what the control files were made with
// Bounds both the read and the rewrite; a longer file keeps its tail, because the rewrite covers
// just the bytes that were read.
constexpr uint32_t kVcdControlFileMax = 2048;
constexpr size_t kVcdInfoAddressAt = 48;
// A two-byte count, high byte first, followed at offset 12 by entries of four bytes: one that
// stays as it is, then minutes, seconds and frames in BCD.
constexpr size_t kVcdEntriesCountAt = 10;
constexpr size_t kVcdEntriesFirstAt = 12;

// The high digit counts tens: 0x59 gives 5 × 10 + 9 = 59.
int32_t FromBcd(uint8_t value) {
    return (value >> 4) * 10 + (value & 0x0F);
}
// Sector as BCD minutes, seconds and frames; an entry that a move would put before sector 0 is set
// to 00:00:00 rather than to digits that are no BCD.
void PutMsf(uint8_t* at, int32_t sector) {
    // At 75 frames a second a minute has 4500 sectors. Sector 1234 becomes 0 minutes, 1234 / 75 =
    // 16 seconds and 1234 % 75 = 34 frames, stored as 00 16 34.
    if (sector < 0) sector = 0;
    at[0] = SVCDToBCD(uint32_t(sector / 4500));
    at[1] = SVCDToBCD(uint32_t(sector / 75 % 60));
    at[2] = SVCDToBCD(uint32_t(sector % 75));
}

// Up to kVcdControlFileMax bytes of the file; false when it cannot be opened or read.
bool ReadControlFile(const std::string& path, std::vector<uint8_t>& bytes) {
    win32::Handle file = win32::CreateFileA(path.c_str(), win32::kGenericRead, win32::kFileShareRead, nullptr,
                                            win32::kOpenExisting, win32::kFileAttributeNormal, nullptr);
    if (file == win32::kInvalidHandleValue) return false;
    bytes.assign(kVcdControlFileMax, 0);
    uint32_t got = 0;
    const bool read = win32::ReadFile(file, bytes.data(), kVcdControlFileMax, &got, nullptr);
    win32::CloseHandle(file);
    // Cut to what was really read, so callers can test size() before they index. A failed read
    // leaves the vector empty.
    bytes.resize(read ? got : 0);
    return read;
}

// Writes bytes over the start of the file (whatever lies beyond them stays).
bool WriteControlFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Opening an existing file does not truncate it, which keeps the part beyond the bytes
    // written. Share mode 0 makes the open fail while another handle to the file is in use.
    win32::Handle file = win32::CreateFileA(path.c_str(), win32::kGenericWrite, 0, nullptr,
                                            win32::kOpenExisting, win32::kFileAttributeNormal, nullptr);
    if (file == win32::kInvalidHandleValue) return false;
    uint32_t put = 0;
    const bool written = win32::WriteFile(file, bytes.data(), uint32_t(bytes.size()), &put, nullptr);
    win32::CloseHandle(file);
    // A short write counts as a failure.
    return written && put == bytes.size();
}

// Takes over the BSTR and frees it, so the caller must not use it afterwards. Characters keep just
// their low byte: plain ASCII survives, U+0141 would turn into 0x41. A null BSTR has length 0 and
// gives an empty string.
std::string NarrowText(com::BSTR text) {
    std::string out;
    for (uint32_t i = 0, n = com::SysStringLen(text); i < n; ++i) out += char(text[i]);
    com::SysFreeString(text);
    return out;
}

// A failed call gives an empty string, which later matches neither a segment item nor a disc
// folder.
std::string SourceOf(ICdpFileSysNode* node) {
    com::BSTR text = nullptr;
    return com::Failed(node->get_bsSource(&text)) ? std::string() : NarrowText(text);
}
std::string ShortNameOf(ICdpFileSysNode* node) {
    com::BSTR text = nullptr;
    return com::Failed(node->get_bsShortName(&text)) ? std::string() : NarrowText(text);
}

// Logs the node's place; answers its location, or -1 when it has none.
int32_t LogNode(ICdpFileSysNode* node, const std::string& source) {
    int32_t location = -1;
    const bool hasLocation = !com::Failed(node->GetLocation(&location));
    com::VARIANT size;
    const bool hasSize = !com::Failed(node->GetSize(&size));
    const unsigned long long bytes = hasSize ? (unsigned long long)size.ullVal : 0;
    if (!hasLocation && !hasSize)
        DebugPrintf("%s: address: N/A, size: NA\n", source.c_str());
    else if (!hasLocation)
        DebugPrintf("%s: address: N/A, size:%llu\n", source.c_str(), bytes);
    else
        DebugPrintf("%s: address=%d size=%llu\n", source.c_str(), int(location), bytes);
    // -1 makes FixSegmentAddresses leave the node alone, since it acts on locations from 0 up.
    return hasLocation ? location : -1;
}

// The disc folder of the segment item at `source`: the text before "\SEGMENT\<shortName>"; empty
// when the path does not end so.
std::string DiscFolderOf(const std::string& source, const std::string& shortName) {
    // For "D:\DISC\SEGMENT\ITEM0001.DAT" and the short name "ITEM0001.DAT" the answer is
    // "D:\DISC". The comparison heeds case, and a path that is nothing but the tail also gives an
    // empty string.
    const std::string tail = "\\SEGMENT\\" + shortName;
    if (source.size() < tail.size() || source.compare(source.size() - tail.size(), tail.size(), tail) != 0)
        return std::string();
    return source.substr(0, source.size() - tail.size());
}

} // namespace

// Works in 64 bits and keeps the result between 4096 and 32,768 for a real unit. A CD at speed 4
// gives 176 × 4 × 5 = 3520 and is raised to 4096, at speed 8 it gives 7040; a DVD at speed 4 gives
// 27,600 and at speed 8 55,200, which is cut to 32,768.
int32_t CVcdBurner::QueueKilobytes(bool isDvd, int32_t speed, bool isVirtual) noexcept {
    if (isVirtual) return 1024;
    const int64_t e = int64_t(isDvd ? 1380 : 176) * speed * 5;
    if (e < 4100) return 4096;
    return e < 32768 ? int32_t(e) : 32768;
}

// A speed of 0 or above 128 is not believed and replaced by 4, which also keeps the division in
// EraseProgress from meeting a 0.
int32_t CVcdBurner::EraseSpeed(int32_t atipWriteSpeed) noexcept {
    return atipWriteSpeed == 0 || atipWriteSpeed > 128 ? 4 : atipWriteSpeed;
}

// An estimate from elapsed steps, as the erase call itself reports nothing on the way. At speed 4,
// d is 15, so a quick erase has scale 90 and a full one 900: t = 200 shows 2 percent or 0, and 100
// is reached at t = 9000 or 90,000.
int32_t CVcdBurner::EraseProgress(int32_t t, bool quick, int32_t atipWriteSpeed) noexcept {
    const int32_t d = 60 / EraseSpeed(atipWriteSpeed);
    // A speed above 60 makes d 0; such an erase counts as done at once rather than dividing by 0.
    const int64_t scale = int64_t(quick ? 6 : 60) * d;
    if (scale <= 0) return 100;
    const int64_t p = t / scale;
    return p < 100 ? int32_t(p) : 100;
}

// Answers false only when a write fails; a missing, short or already changed file means there is
// nothing to do and gives true. Example: absoluteSector 600 puts 00:08:00 into the info file and
// makes the shift 600 - 450 = 150, so an entry at 00:10:00 (750) moves to 900, which is 00:12:00.
bool CVcdBurner::FixSegmentFiles(const std::string& root, bool svcd, int32_t absoluteSector) {
    const std::string control = root + (svcd ? "\\SVCD\\" : "\\VCD\\");
    const std::string infoPath = control + (svcd ? "INFO.SVD" : "INFO.VCD");
    std::vector<uint8_t> info;
    if (!ReadControlFile(infoPath, info) || info.size() < kVcdInfoAddressAt + 3) return true;
    uint8_t* at = info.data() + kVcdInfoAddressAt;
    // The untouched default 00:06:00 is the condition for patching. Once another address is
    // stored, a second run stops here and does not shift the entries twice.
    if (at[0] != 0x00 || at[1] != 0x06 || at[2] != 0x00) return true;
    PutMsf(at, absoluteSector);
    if (!WriteControlFile(infoPath, info)) return false;

    const std::string entriesPath = control + (svcd ? "ENTRIES.SVD" : "ENTRIES.VCD");
    std::vector<uint8_t> entries;
    if (!ReadControlFile(entriesPath, entries) || entries.size() < kVcdEntriesFirstAt) return true;
    // High byte first: 01 F4 is 256 + 244 = 500 entries.
    const size_t count = size_t(entries[kVcdEntriesCountAt]) << 8 | entries[kVcdEntriesCountAt + 1];
    // The count is the file's own word: only entries wholly inside the bytes read are moved.
    const size_t fit = (entries.size() - kVcdEntriesFirstAt) / 4;
    // Negative when the item moved towards the start; PutMsf then holds entries at sector 0.
    const int32_t shift = absoluteSector - kVcdDefaultItemAddress;
    for (size_t i = 0; i < count && i < fit; ++i) {
        uint8_t* entry = entries.data() + kVcdEntriesFirstAt + 4 * i;
        const int32_t sector = (FromBcd(entry[1]) * 60 + FromBcd(entry[2])) * 75 + FromBcd(entry[3]);
        // Starts at the second byte, so the entry's first byte is left as it was.
        PutMsf(entry + 1, sector + shift);
    }
    return WriteControlFile(entriesPath, entries);
}

// Patches the control files for each ITEM0001 segment file that no longer lies at sector 300, and
// logs the place of the nodes it visits. Answers false if a patch could not be written, but still
// walks the rest of the tree.
bool CVcdBurner::FixSegmentAddresses(ICdpFileSysNode* node) {
    // Depth first over an explicit stack: a node's children are fixed before the node itself,
    // then its next sibling follows.
    bool ok = true;
    struct Pending {
        ICdpFileSysNode* node;
        bool childrenDone;
    };
    std::vector<Pending> stack;
    if (node != nullptr) {
        // Each stack entry owns one reference to its node. The root's is taken here, those of
        // children and siblings come with the pointer that Child and Next hand out, and the
        // Release at the end of a visit gives them back.
        node->AddRef();
        stack.push_back({node, false});
    }
    while (!stack.empty()) {
        Pending& top = stack.back();
        // Copied out, and childrenDone set, before the push below: push_back may move the vector's
        // storage and leave top dangling.
        ICdpFileSysNode* current = top.node;
        if (!top.childrenDone) {
            top.childrenDone = true;
            ICdpFileSysNode* child = nullptr;
            if (!com::Failed(current->Child(&child)) && child != nullptr) stack.push_back({child, false});
            continue;
        }
        // Popped before the sibling is pushed, so the sibling takes this node's place and the
        // stack grows with the depth of the tree, not with the length of a folder.
        stack.pop_back();
        const std::string source = SourceOf(current);
        const int32_t location = LogNode(current, source);
        const std::string shortName = ShortNameOf(current);
        const bool vcdItem = shortName == "ITEM0001.DAT";
        // A node at 300 needs no change and -1 means no location. An item at 450 goes on with the
        // absolute sector 450 + 150 = 600.
        if ((vcdItem || shortName == "ITEM0001.MPG") && location != kVcdFirstItemSector && location >= 0) {
            const std::string root = DiscFolderOf(source, shortName);
            // The name picks the disc type: ITEM0001.DAT patches the VCD folder, ITEM0001.MPG the
            // SVCD folder.
            if (!root.empty() && !FixSegmentFiles(root, !vcdItem, location + kVcdPregapSectors)) ok = false;
        }
        ICdpFileSysNode* next = nullptr;
        // Asked for before the Release below, which may drop the last reference to the node.
        if (!com::Failed(current->Next(&next)) && next != nullptr) stack.push_back({next, false});
        current->Release();
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// the burner and its worker

namespace {

constexpr int32_t kBurnerQueueBlockBytes = 2448; // the largest raw block the queue carries
constexpr int32_t kBurnerVirtualMediumType = 9961472;
constexpr int32_t kBurnerLastTrackBlocks = 1073741824;
// The flags share one integer with the speed, which WriteImage masks to 8 bits: 256 is the first
// bit above it, and 16,384 lies clear of both.
constexpr int32_t kBurnerTestFlag = 256;
constexpr int32_t kBurnerIsoFileFlag = 16384;
constexpr int32_t kBurnerSessionAtOnce = 3;
constexpr uint32_t kBurnerStackBytes = 2048;
constexpr uint32_t kBurnerEraseWaitMs = 2000;
// Added to the progress counter for each wait of 2000 ms, so the counter gains 100 a second; a
// quick erase at speed 4 thus shows 100 percent after 90 seconds.
constexpr int32_t kBurnerEraseStepMs = 200;

// Raises a failed call as a COM error of the object's interface.
void BurnerCheck(com::HRESULT result, com::IUnknown* object, const com::GUID& iid) {
    com::CheckResult(result, object, iid);
}

bool IsTrue(com::VARIANT_BOOL value) {
    // COM's true is -1, not 1. Other nonzero values count as false here.
    return value == com::kVariantTrue;
}

// True once the thread (if any) has ended within the time; it is then joined and dropped.
bool JoinedWithin(std::unique_ptr<win32::Thread>& thread, uint32_t milliseconds) {
    // No thread counts as ended, so waiting again after the end returns at once.
    if (!thread) return true;
    if (thread->Wait(milliseconds) != win32::kWaitObject0) return false;
    thread->Join();
    // A null pointer is the sign of an idle object: StartBurn refuses while the thread is still
    // held.
    thread.reset();
    return true;
}

// Whether the tree holds a node at the path ("\VCD\INFO.VCD" and the like).
bool TreeHolds(ICdpFileSysNode* root, const char* path) {
    com::BSTR text = ModuleText(path);
    ModuleRef<ICdpFileSysNode> found;
    const com::HRESULT result = root->SearchFileSystem(text, &found.p);
    // Freed before the check, which may throw.
    com::SysFreeString(text);
    BurnerCheck(result, root, IID_ICdpFileSysNode);
    return found.p != nullptr;
}

// The abort argument of the reader and writer: an empty VARIANT whose data field holds the event.
com::VARIANT AbortArgument(WinEvent& event) {
    com::VARIANT abort;
    abort.vt = com::kVtEmpty;
    abort.byref = event.GetHandle();
    return abort;
}

} // namespace

// Collects the units that can write. writers_ keeps the manager's indices, and OpenUnit takes
// positions in that list: if units 1 and 3 can write, writers_ is {1, 3} and position 1 opens unit
// 3. Without a device manager the list stays empty.
CVcdBurner::CVcdBurner(ICdxDeviceMgr* deviceMgr) : deviceMgr_(deviceMgr) {
    log_ = CreateModuleObject<ICdxLog>(CLSID_CdxLog, IID_ICdxLog);
    if (log_ == nullptr) throw "Unable to initialize Log interface";
    try {
        int32_t units = 0;
        if (deviceMgr_ != nullptr)
            BurnerCheck(deviceMgr_->DeviceTot(com::kVariantFalse, log_, &units), deviceMgr_,
                        IID_ICdxDeviceMgr);
        for (int32_t i = 0; i < units; ++i) {
            ModuleRef<ICdxDeviceInfo> info;
            BurnerCheck(deviceMgr_->DeviceGet(i, com::kVariantFalse, log_, &info.p), deviceMgr_,
                        IID_ICdxDeviceMgr);
            if (info.p == nullptr) continue; // the list's placeholder has no record
            com::VARIANT_BOOL writer = com::kVariantFalse;
            BurnerCheck(info->Writer(0, &writer), info.p, IID_ICdxDeviceInfo);
            if (IsTrue(writer)) writers_.push_back(i);
        }
        // Has to stay set once signalled, because WriteImage asks Cancelled in its loops and once
        // more at the end; the explicit Reset calls clear it.
        cancelEvent_ = std::make_unique<WinEvent>(true, false, nullptr);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the log is
        // released by hand.
        ReleaseModuleObject(log_);
        throw;
    }
}

CVcdBurner::~CVcdBurner() {
    if (thread_) {
        // A burn still running is cancelled and waited for; the worker polls the event between
        // buffers.
        cancelEvent_->Set();
        // Waits without a time limit. Close below must not take the reader and writer away from a
        // worker that still uses them.
        thread_->Join();
        thread_.reset();
    }
    try {
        Close();
    } catch (...) {
        // A module failure while closing cannot be reported from here.
    }
    // The rest goes after Close, which still clears the medium and the device records and passes
    // the log to the manager.
    ReleaseRequest();
    ReleaseToc();
    ReleaseModuleObject(medium_);
    ReleaseModuleObject(firstInfo_);
    ReleaseModuleObject(unitInfo_);
    ReleaseModuleObject(log_);
}

// The transfer size both devices can handle, in blocks: 32 and 27 give 27. Without a unit record
// the answer is 0, which Burn takes as a failure.
int32_t CVcdBurner::BlocksMax() {
    int32_t blocks = 0;
    if (unitInfo_ != nullptr) BurnerCheck(unitInfo_->get_lBlocksMax(&blocks), unitInfo_, IID_ICdxDeviceInfo);
    if (firstInfo_ != nullptr) {
        int32_t first = 0;
        BurnerCheck(firstInfo_->get_lBlocksMax(&first), firstInfo_, IID_ICdxDeviceInfo);
        if (first < blocks) blocks = first;
    }
    return blocks;
}

// Opens the reader and the writer with one common block limit, or leaves neither open. A position
// outside writers_ answers false; a failed module call throws after the cleanup.
bool CVcdBurner::OpenUnit(int32_t position) {
    cancelEvent_->Reset();
    if (deviceMgr_ == nullptr || position < 0 || size_t(position) >= writers_.size()) return false;
    ReleaseModuleObject(firstInfo_);
    ReleaseModuleObject(unitInfo_);
    // Unit 0's record serves just to limit the block count; the unit that burns is the one from
    // writers_.
    BurnerCheck(deviceMgr_->DeviceGet(0, com::kVariantFalse, log_, &firstInfo_), deviceMgr_,
                IID_ICdxDeviceMgr);
    BurnerCheck(deviceMgr_->DeviceGet(writers_[size_t(position)], com::kVariantFalse, log_, &unitInfo_),
                deviceMgr_, IID_ICdxDeviceMgr);
    const int32_t blocks = BlocksMax();
    ModuleRef<ICdxCDChangerRange> range(
        CreateModuleObject<ICdxCDChangerRange>(CLSID_CdxCDChangerRange, IID_ICdxCDChangerRange));
    const com::VARIANT abort = AbortArgument(*cancelEvent_);
    // The reader comes first, and the writer is tried only if it opened. Both results end up in
    // opened, so one check below covers them.
    com::HRESULT opened = deviceMgr_->CDReaderOpen(-1, blocks, range.p, log_, abort, &reader_);
    if (com::Succeeded(opened)) {
        // An array that cannot be made opens no writer, which ends below as a unit that did not open.
        (void)OpenUnitWriter(deviceMgr_, writers_[size_t(position)], blocks, range.p, log_, abort, &writer_,
                             &opened);
    }
    if (com::Failed(opened)) {
        // Closes whatever did open before the error is raised, so a failed call leaves no open
        // reader behind.
        Close();
        BurnerCheck(opened, deviceMgr_, IID_ICdxDeviceMgr);
    }
    if (reader_ != nullptr && writer_ != nullptr) return true;
    Close();
    return false;
}

// Needs an open writer, so OpenUnit comes first. A virtual unit gets the medium's name, type and
// size from here; a real one is told index 0, and the name and size are not used.
bool CVcdBurner::PrepareMedium(int32_t timeoutMs, const std::string& mediumName, int32_t size) {
    ReleaseModuleObject(medium_);
    medium_ = CreateModuleObject<ICdxMedium>(CLSID_CdxMedium, IID_ICdxMedium);
    if (medium_ == nullptr || unitInfo_ == nullptr || writer_ == nullptr) return false;
    com::VARIANT_BOOL isVirtual = com::kVariantFalse;
    BurnerCheck(unitInfo_->Virtual(&isVirtual), unitInfo_, IID_ICdxDeviceInfo);
    if (IsTrue(isVirtual)) {
        com::BSTR name = ModuleText(mediumName);
        const com::HRESULT named = medium_->SetName(name, com::kVariantFalse);
        com::SysFreeString(name);
        BurnerCheck(named, medium_, IID_ICdxMedium);
        BurnerCheck(medium_->SetType(kBurnerVirtualMediumType), medium_, IID_ICdxMedium);
        BurnerCheck(medium_->SetSize(size), medium_, IID_ICdxMedium);
    } else {
        BurnerCheck(medium_->SetIndex(0, com::kVariantFalse), medium_, IID_ICdxMedium);
    }
    com::VARIANT_BOOL mounted = com::kVariantFalse, ready = com::kVariantFalse;
    BurnerCheck(writer_->Ready(timeoutMs, medium_, com::kVariantTrue, &mounted, &ready), writer_,
                IID_ICdxCDWriter);
    // The mounted answer is not used; mounting is left to MountMedium.
    return IsTrue(ready);
}

bool CVcdBurner::MountMedium() {
    if (writer_ == nullptr || medium_ == nullptr) return false;
    com::VARIANT_BOOL answer = com::kVariantFalse;
    BurnerCheck(writer_->MediumMount(medium_, 0, &answer), writer_, IID_ICdxCDWriter);
    if (!IsTrue(answer)) return false;
    // Tells Close that there is something to unmount.
    mounted_ = true;
    ReleaseToc();
    // A medium whose table of contents cannot be read still counts as mounted, but StartBurn
    // refuses it and TocSize answers 0.
    tocValid_ = com::Succeeded(writer_->TOC(0, &toc_)) && toc_ != nullptr;
    return true;
}

void CVcdBurner::UnmountMedium() {
    ICdxCDWriter* writer = writer_;
    // The state is cleared before the module call, so if that throws, Close does not try to
    // unmount a second time.
    mounted_ = false;
    tocValid_ = false;
    ReleaseToc();
    if (writer == nullptr) return;
    com::VARIANT_BOOL answer = com::kVariantFalse;
    BurnerCheck(writer->MediumUnmount(nullptr, &answer), writer, IID_ICdxCDWriter);
}

void CVcdBurner::ReleaseToc() {
    ReleaseModuleObject(toc_);
}

int32_t CVcdBurner::TocSize() {
    if (!tocValid_ || toc_ == nullptr) return 0;
    int32_t first = 0, second = 0;
    BurnerCheck(toc_->TOCSize(&first, &second), toc_, IID_ICdxTOC);
    // The first of the two values is the one WriteImage treats as the total; the second is not
    // needed here.
    return first;
}

void CVcdBurner::ReleaseRequest() {
    ReleaseModuleObject(request_.root);
    ReleaseModuleObject(request_.imageData);
}

bool CVcdBurner::StartBurn(ICdpFileSysNode* root, ICdpImageData* imageData, int32_t speed, int32_t testMode,
                           bool eraseFirst, bool quickErase) {
    // A burn that has ended but was not collected by WaitDone still holds thread_ and blocks a new
    // one. The image data may be null, the root may not.
    if (thread_ || root == nullptr || writer_ == nullptr || reader_ == nullptr || !tocValid_) return false;
    ReleaseRequest();
    // The worker uses both objects after this call has returned, so the request holds its own
    // references until ReleaseRequest.
    root->AddRef();
    if (imageData != nullptr) imageData->AddRef();
    request_ = Request{root, imageData, speed, testMode, eraseFirst, quickErase};
    com::VARIANT_BOOL dvd = com::kVariantFalse;
    if (medium_ != nullptr) BurnerCheck(medium_->IsDVD(&dvd), medium_, IID_ICdxMedium);
    isDvd_ = IsTrue(dvd);
    // Back to failure before the worker starts, so an earlier success cannot be read as this
    // burn's result.
    result_.store(0, std::memory_order_release);
    // Clears a cancel left from before, which would stop the new burn at its first poll.
    cancelEvent_->Reset();
    Progress(0);
    BurnerCheck(log_->Cache(0), log_, IID_ICdxLog);
    // Created suspended, so that thread_ is set before the worker runs its first instruction.
    thread_ = win32::Thread::CreateSuspended(&CVcdBurner::WorkerEntry, this, kBurnerStackBytes);
    if (!thread_) return false;
    thread_->Resume();
    return true;
}

// Answers whether the burn has ended; failed means something only then and is set to false while
// the worker still runs. With 0 milliseconds it is a plain poll.
bool CVcdBurner::WaitDone(bool* failed, uint32_t milliseconds) {
    // Noted first, because JoinedWithin drops the thread. The request is released by the call that
    // saw it end, not by later ones.
    const bool running = thread_ != nullptr;
    if (!JoinedWithin(thread_, milliseconds)) {
        if (failed != nullptr) *failed = false;
        return false;
    }
    if (running) ReleaseRequest();
    // The acquire pairs with the release store in WorkerEntry.
    if (failed != nullptr) *failed = result_.load(std::memory_order_acquire) == 0;
    cancelEvent_->Reset();
    return true;
}

// Undoes MountMedium, PrepareMedium and OpenUnit, in that order. It may run on a burner that is
// closed already or half open, since each step looks for its object first. The worker must have
// ended.
void CVcdBurner::Close() {
    if (mounted_) UnmountMedium();
    cancelEvent_->Reset();
    if (medium_ != nullptr) BurnerCheck(medium_->Clear(), medium_, IID_ICdxMedium);
    com::VARIANT_BOOL answer = com::kVariantFalse;
    // The members are emptied before the closing calls. If one of those throws, the burner no
    // longer points at the objects, and the local references still let go of them.
    ModuleRef<ICdxCDWriter> writer(writer_);
    writer_ = nullptr;
    ModuleRef<ICdxCDReader> reader(reader_);
    reader_ = nullptr;
    if (writer.p != nullptr && deviceMgr_ != nullptr)
        BurnerCheck(deviceMgr_->CDWriterClose(writer.p, log_, &answer), deviceMgr_, IID_ICdxDeviceMgr);
    if (reader.p != nullptr && deviceMgr_ != nullptr)
        BurnerCheck(deviceMgr_->CDReaderClose(reader.p, log_, &answer), deviceMgr_, IID_ICdxDeviceMgr);
    if (firstInfo_ != nullptr) BurnerCheck(firstInfo_->Clear(), firstInfo_, IID_ICdxDeviceInfo);
    if (unitInfo_ != nullptr) BurnerCheck(unitInfo_->Clear(), unitInfo_, IID_ICdxDeviceInfo);
}

void CVcdBurner::Progress(int32_t percent) {
    percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    // Relaxed is enough: the number stands alone and no other data is read on the strength of it.
    percent_.store(percent, std::memory_order_relaxed);
    BurnerCheck(log_->Progress(percent), log_, IID_ICdxLog);
}

bool CVcdBurner::Cancelled() {
    // A wait of 0 ms just looks at the event and does not block.
    return cancelEvent_->Wait(0);
}

// No exception may leave a thread's entry function, so both handlers swallow it. The result then
// keeps its 0 and WaitDone reports a failure.
uint32_t CVcdBurner::WorkerEntry(void* self) {
    auto* burner = static_cast<CVcdBurner*>(self);
    int32_t result = 0;
    try {
        result = burner->Burn();
    } catch (const com::_com_error& error) {
        // A failed module call inside the worker ends the burn, not the process.
        DebugPrintf("CVcdBurner: burn failed: %s\n", error.what());
    } catch (...) {
        DebugPrintf("CVcdBurner: burn failed\n");
    }
    burner->result_.store(result, std::memory_order_release);
    return 0;
}

int32_t CVcdBurner::Burn() {
    // COM has to be set up on the thread that uses it. The guard below is declared ahead of the
    // other locals and so destroyed after them, when the interfaces and the queue are gone.
    if (com::Failed(com::CoInitialize(nullptr))) return 0;
    struct Uninitialize {
        ~Uninitialize() { com::CoUninitialize(); }
    } uninitialize;
    if (request_.eraseFirst) {
        if (!EraseWithProgress()) return 0;
        // The erase ended at 100 percent; the burn counts from 0 again.
        Progress(0);
    }
    const int32_t blocks = BlocksMax();
    if (blocks <= 0) return 0; // no transfer size: no queue
    com::VARIANT_BOOL isVirtual = com::kVariantFalse;
    BurnerCheck(unitInfo_->Virtual(&isVirtual), unitInfo_, IID_ICdxDeviceInfo);
    const int64_t chunkBytes = int64_t(blocks) * kBurnerQueueBlockBytes;
    const int64_t queueBytes = int64_t(QueueKilobytes(isDvd_, request_.speed, IsTrue(isVirtual))) * 1024;
    if (chunkBytes > INT32_MAX) return 0;
    com::VARIANT queue;
    // For 27 blocks a buffer has 27 × 2448 = 66,096 bytes; a CD at speed 8 asks for 7040 × 1024 =
    // 7,208,960 bytes, which makes 109 buffers.
    BurnerCheck(deviceMgr_->QueueAllocate(int32_t(queueBytes / chunkBytes), int32_t(chunkBytes), log_,
                                          com::kVariantTrue, &queue),
                deviceMgr_, IID_ICdxDeviceMgr);
    // The call may succeed and still hand out no memory; a zero address says so.
    if (recording::AddressOf(queue) == 0) return 0;
    // The queue is freed however the burn ends.
    struct FreeQueue {
        ICdxDeviceMgr* manager;
        ICdxLog* log;
        com::VARIANT queue;
        // The outcome is dropped on purpose: this may run while an exception unwinds, and a second
        // one would end the process.
        ~FreeQueue() {
            com::VARIANT_BOOL freed = com::kVariantFalse;
            (void)manager->QueueFree(queue, log, &freed);
        }
    } freeQueue{deviceMgr_, log_, queue};

    ICdpFileSysNode* root = request_.root;
    com::VARIANT_BOOL ok = com::kVariantFalse;
    if (isDvd_) {
        ModuleRef<ICdpDvdFileSysInterface> fileSystem(CreateModuleObject<ICdpDvdFileSysInterface>(
            CLSID_CdpDvdFileSysInterface, IID_ICdpDvdFileSysInterface));
        if (fileSystem.p == nullptr) return 0;
        BurnerCheck(fileSystem->Initialize(root, request_.imageData, log_, toc_, 0, &ok), fileSystem.p,
                    IID_ICdpDvdFileSysInterface);
        if (!IsTrue(ok)) return 0;
        // The DVD path has no segment items, so it skips the control-file fix-up.
        return WriteImage(queue, blocks);
    }
    ModuleRef<ICdpVcdFileSysInterface> fileSystem(CreateModuleObject<ICdpVcdFileSysInterface>(
        CLSID_CdpVcdFileSysInterface, IID_ICdpVcdFileSysInterface));
    if (fileSystem.p == nullptr) return 0;
    // The tree itself decides between VCD and SVCD: the VCD info file is looked for first, and a
    // tree with neither file fails.
    const bool isVcd = TreeHolds(root, "\\VCD\\INFO.VCD");
    if (!isVcd && !TreeHolds(root, "\\SVCD\\INFO.SVD")) return 0;
    BurnerCheck(fileSystem->Initialize(root, request_.imageData, log_, toc_, 0,
                                       isVcd ? com::kVariantTrue : com::kVariantFalse, &ok),
                fileSystem.p, IID_ICdpVcdFileSysInterface);
    if (!IsTrue(ok)) return 0;
    // Runs between Initialize and WriteImage, so that the patched control files are on disk before
    // a track is read.
    if (!FixSegmentAddresses(root)) return 0;
    return WriteImage(queue, blocks);
}

// The erase call blocks, so it gets a thread of its own while this one wakes every 2 seconds to
// move the estimate. The loop runs until the erase has ended and does not look at the cancel
// event.
bool CVcdBurner::EraseWithProgress() {
    CVcdBurnerErase erase(writer_, request_.quickErase);
    int32_t speed = 0;
    if (medium_ != nullptr) BurnerCheck(medium_->ATIPWriteSpeed(&speed), medium_, IID_ICdxMedium);
    bool failed = false;
    if (!erase.WaitDone(&failed, kBurnerEraseWaitMs)) {
        int32_t t = kBurnerEraseStepMs;
        do {
            Progress(EraseProgress(t, request_.quickErase, speed));
            t += kBurnerEraseStepMs;
        } while (!erase.WaitDone(&failed, kBurnerEraseWaitMs));
    }
    // Shown however far the estimate had come, since the erase may end early.
    Progress(100);
    if (failed) return false;
    if (medium_ != nullptr) BurnerCheck(medium_->Erase(), medium_, IID_ICdxMedium);
    // The old table describes the disc before the erase. If the new one cannot be read, toc_ is
    // null, the maximum below becomes 0 and WriteImage gives up at its first check.
    ReleaseToc();
    tocValid_ = com::Succeeded(writer_->TOC(0, &toc_)) && toc_ != nullptr;
    if (request_.imageData != nullptr)
        BurnerCheck(request_.imageData->put_lMaxBlocks(TocSize()), request_.imageData, IID_ICdpImageData);
    return true;
}

// Copies the sessions and tracks that need processing from reader to writer, one queue buffer at a
// time. Medium, session, track and read are nested: each is begun with true, and ended with false
// only if it had begun, also after a failure or cancel. Module errors throw past these ends to
// WorkerEntry.
int32_t CVcdBurner::WriteImage(const com::VARIANT& queue, int32_t blocksPerBuffer) {
    if (toc_ == nullptr) return 0;
    ModuleRef<ICdxActiveCluster> cluster(
        CreateModuleObject<ICdxActiveCluster>(CLSID_CdxActiveCluster, IID_ICdxActiveCluster));
    if (cluster.p == nullptr) return 0;
    BurnerCheck(cluster->SetTotActiveUnit(0), cluster.p, IID_ICdxActiveCluster);
    // Speed 8 in test mode gives 8 + 256 = 264; an image file ending in ".ISO" adds 16,384 and
    // makes it 16,648.
    int32_t flags = request_.speed & 0xFF;
    if (request_.testMode != 0) flags += kBurnerTestFlag;
    {
        ModuleRef<ICdxMedium> tocMedium;
        BurnerCheck(toc_->get_pIMedium(&tocMedium.p), toc_, IID_ICdxTOC);
        com::VARIANT_BOOL isFile = com::kVariantFalse;
        if (tocMedium.p != nullptr) BurnerCheck(tocMedium->IsFile(&isFile), tocMedium.p, IID_ICdxMedium);
        int32_t tracks = 0;
        if (IsTrue(isFile)) BurnerCheck(toc_->TrackTot(&tracks), toc_, IID_ICdxTOC);
        // tracks stays 0 unless the medium is a file, so tocMedium is not null in here.
        if (tracks == 1) {
            com::BSTR name = nullptr;
            BurnerCheck(tocMedium->GetName(&name), tocMedium.p, IID_ICdxMedium);
            const std::string text = NarrowText(name);
            // Compared as stored: case counts.
            if (text.size() >= 4 && text.compare(text.size() - 4, 4, ".ISO") == 0)
                flags += kBurnerIsoFileFlag;
        }
    }
    Progress(0);
    BurnerCheck(log_->Cache(0), log_, IID_ICdxLog);
    com::VARIANT_BOOL answer = com::kVariantFalse;
    BurnerCheck(
        writer_->WriteMedium(com::kVariantTrue, toc_, kBurnerSessionAtOnce, queue, flags, cluster.p, &answer),
        writer_, IID_ICdxCDWriter);
    // Kept apart because answer is reused by the calls that follow.
    const bool mediumBegun = IsTrue(answer);
    int32_t total = 0, used = 0;
    BurnerCheck(toc_->TOCSize(&total, &used), toc_, IID_ICdxTOC);
    int32_t sessions = 0;
    BurnerCheck(toc_->SessionTot(&sessions), toc_, IID_ICdxTOC);

    // A call that answers false stops everything; such a burn has failed whatever the units say.
    bool stopped = false;
    for (int32_t s = 0; s < sessions && !stopped && !Cancelled(); ++s) {
        ModuleRef<ICdxSession> session;
        // A session that cannot be fetched is passed over and does not fail the burn.
        if (com::Failed(toc_->GetSession(s, &session.p)) || session.p == nullptr) continue;
        com::VARIANT_BOOL need = com::kVariantFalse;
        BurnerCheck(session->NeedProcessing(&need), session.p, IID_ICdxSession);
        if (!IsTrue(need)) continue;
        int64_t done = 0;
        int32_t start = 0;
        BurnerCheck(toc_->SessionAddress(s, &start), toc_, IID_ICdxTOC);
        // Progress counts in disc addresses, so it starts where the session does and not at 0.
        done = start;
        bool sessionBegun = false;
        if (mediumBegun) {
            BurnerCheck(writer_->WriteSession(com::kVariantTrue, s, &answer), writer_, IID_ICdxCDWriter);
            sessionBegun = IsTrue(answer);
        }
        int32_t tracks = 0;
        BurnerCheck(session->TrackTot(&tracks), session.p, IID_ICdxSession);
        for (int32_t t = 0; t < tracks && !stopped; ++t) {
            ModuleRef<ICdxTrack> track;
            BurnerCheck(session->GetTrack(t, &track.p), session.p, IID_ICdxSession);
            if (track.p == nullptr) continue;
            BurnerCheck(track->NeedProcessing(&need), track.p, IID_ICdxTrack);
            if (!IsTrue(need)) {
                int32_t region = 0;
                BurnerCheck(track->get_lRegion(&region), track.p, IID_ICdxTrack);
                // A track that needs no processing still takes up its region, so the percentage
                // has to step over it.
                done += region;
                continue;
            }
            int32_t blockType = 0;
            bool trackBegun = false;
            if (mediumBegun && sessionBegun) {
                BurnerCheck(writer_->WriteTrack(com::kVariantTrue, t, &blockType, &answer), writer_,
                            IID_ICdxCDWriter);
                trackBegun = IsTrue(answer);
            }
            ModuleRef<ICdxMedium> trackMedium;
            BurnerCheck(track->get_pIMedium(&trackMedium.p), track.p, IID_ICdxTrack);
            com::VARIANT_BOOL mounted = com::kVariantFalse;
            if (trackMedium.p != nullptr)
                BurnerCheck(reader_->MediumMount(trackMedium.p, -1, &mounted), reader_, IID_ICdxCDReader);
            bool reading = false;
            // Reading starts only when the source is mounted and the writer has begun the track;
            // otherwise the data would have nowhere to go.
            if (IsTrue(mounted) && trackBegun) {
                BurnerCheck(reader_->ReadTrack(com::kVariantTrue, track.p, blockType,
                                               t == tracks - 1 ? kBurnerLastTrackBlocks : 0, &answer),
                            reader_, IID_ICdxCDReader);
                reading = IsTrue(answer);
            }
            int32_t size = 0;
            BurnerCheck(track->get_lSize(&size), track.p, IID_ICdxTrack);
            int32_t left = size;
            // A track with data that cannot be read fails the burn; an empty one passes.
            if (!reading && left > 0) stopped = true;
            while (!stopped && left > 0) {
                // Polled before each buffer, so a cancel takes effect after at most the buffer in
                // hand.
                if (Cancelled()) {
                    stopped = true;
                    break;
                }
                // 100 blocks with 27 per buffer go out as 27, 27, 27 and 19.
                int32_t n = left < blocksPerBuffer ? left : blocksPerBuffer;
                com::VARIANT buffer;
                // n goes in by address and may come back changed, hence the check for 0 and the
                // use of n, not the wish, from here on.
                BurnerCheck(writer_->BufferGet(&n, &buffer), writer_, IID_ICdxCDWriter);
                if (recording::AddressOf(buffer) == 0 || n <= 0) {
                    stopped = true;
                    break;
                }
                int32_t got = n;
                BurnerCheck(reader_->BufferRead(buffer, &got, &answer), reader_, IID_ICdxCDReader);
                // A short read is a failure; writing the buffer anyway would burn stale blocks.
                bool moved = IsTrue(answer) && got == n;
                if (moved) {
                    BurnerCheck(writer_->BufferWrite(buffer, n, &answer), writer_, IID_ICdxCDWriter);
                    moved = IsTrue(answer);
                }
                // Released whether or not the data moved, so the queue gets the buffer back before
                // the loop ends.
                BurnerCheck(writer_->BufferRelease(&answer), writer_, IID_ICdxCDWriter);
                if (!moved || !IsTrue(answer)) {
                    stopped = true;
                    break;
                }
                done += n;
                left -= n;
                // done has 64 bits, as done * 100 would overflow 32 bits above 21,474,836 blocks.
                // A total of 0 shows 0 percent instead of dividing by it.
                Progress(total > 0 ? int32_t(done * 100 / total) : 0);
            }
            if (reading)
                BurnerCheck(reader_->ReadTrack(com::kVariantFalse, track.p, blockType, 0, &answer), reader_,
                            IID_ICdxCDReader);
            BurnerCheck(reader_->MediumUnmount(1, &answer), reader_, IID_ICdxCDReader);
            if (trackBegun) {
                BurnerCheck(writer_->WriteTrack(com::kVariantFalse, t, &blockType, &answer), writer_,
                            IID_ICdxCDWriter);
                // Failing to finish a track fails the burn, even if all its blocks were written.
                if (!IsTrue(answer)) stopped = true;
            }
        }
        if (sessionBegun) {
            BurnerCheck(writer_->WriteSession(com::kVariantFalse, s, &answer), writer_, IID_ICdxCDWriter);
            if (!IsTrue(answer)) stopped = true;
        }
    }
    if (mediumBegun) {
        BurnerCheck(writer_->WriteMedium(com::kVariantFalse, toc_, kBurnerSessionAtOnce, queue, flags,
                                         cluster.p, &answer),
                    writer_, IID_ICdxCDWriter);
        if (!IsTrue(answer)) stopped = true;
    }
    Progress(100);
    BurnerCheck(log_->Cache(0), log_, IID_ICdxLog);
    // A cancel between sessions or after the last buffer has not set stopped. Setting the active
    // units to 0 makes the answer below a failure for a real burn; a test run keeps its count.
    if (Cancelled() && request_.testMode == 0)
        BurnerCheck(cluster->SetTotActiveUnit(0), cluster.p, IID_ICdxActiveCluster);
    com::VARIANT_BOOL active = com::kVariantFalse;
    BurnerCheck(cluster->IsAnyUnitActive(&active), cluster.p, IID_ICdxActiveCluster);
    BurnerCheck(log_->Stop(), log_, IID_ICdxLog);
    // Success takes all three: a unit still active, no call that stopped the burn, and a medium
    // that was begun.
    return IsTrue(active) && !stopped && mediumBegun ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// the eraser

CVcdBurnerErase::CVcdBurnerErase(ICdxCDWriter* writer, bool quick) : writer_(writer), quick_(quick) {
    // The reference is taken before the thread starts, so the writer outlives the erase whatever
    // its owner does.
    if (writer_ != nullptr) writer_->AddRef();
    thread_ = win32::Thread::CreateSuspended(&CVcdBurnerErase::EraseEntry, this, kBurnerStackBytes);
    // If no thread could be made, WaitDone returns at once and reports a failure, because done_
    // was never set.
    if (thread_) thread_->Resume();
}

CVcdBurnerErase::~CVcdBurnerErase() {
    // The thread uses this object and writer_, so both must stay until it has ended.
    if (thread_) thread_->Join();
    ReleaseModuleObject(writer_);
}

uint32_t CVcdBurnerErase::EraseEntry(void* self) {
    auto* erase = static_cast<CVcdBurnerErase*>(self);
    try {
        com::VARIANT_BOOL answer = com::kVariantFalse;
        if (erase->writer_ != nullptr &&
            com::Succeeded(erase->writer_->MediumErase(erase->quick_ ? 1 : 0, nullptr, &answer)) &&
            IsTrue(answer))
            erase->done_.store(1, std::memory_order_release);
    } catch (...) {
        // A failed erase leaves done at 0.
    }
    return 0;
}

// Works like the burner's WaitDone: false means still running, and failed is valid only with true.
bool CVcdBurnerErase::WaitDone(bool* failed, uint32_t milliseconds) {
    if (!JoinedWithin(thread_, milliseconds)) {
        if (failed != nullptr) *failed = false;
        return false;
    }
    if (failed != nullptr) *failed = done_.load(std::memory_order_acquire) == 0;
    return true;
}
