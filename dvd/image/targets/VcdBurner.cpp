// The (S)VCD burner's queue size, erase progress scale and control-file fix-up.
#include "dvd/image/targets/VcdBurner.h"

#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/vcd/control/SVCDBitRecords.h"
#include "outside/com/Automation.h"
#include "outside/com/Com.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"
#include "recording/DiscInterfaces.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kVcdFirstItemSector = 300;    // where ITEM0001 lies when nothing moves
constexpr int32_t kVcdPregapSectors = 150;      // relative to absolute sector addresses
constexpr int32_t kVcdDefaultItemAddress = 450; // 00:06:00, what the control files were made with
constexpr uint32_t kVcdControlFileMax = 2048;
constexpr size_t kVcdInfoAddressAt = 48;
constexpr size_t kVcdEntriesCountAt = 10;
constexpr size_t kVcdEntriesFirstAt = 12;

int32_t FromBcd(uint8_t value) {
    return (value >> 4) * 10 + (value & 0x0F);
}
// Sector as BCD minutes, seconds and frames; an entry that a move would put before sector 0 is set
// to 00:00:00 rather than to digits that are no BCD.
void PutMsf(uint8_t* at, int32_t sector) {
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
    bytes.resize(read ? got : 0);
    return read;
}

// Writes bytes over the start of the file (whatever lies beyond them stays).
bool WriteControlFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    win32::Handle file = win32::CreateFileA(path.c_str(), win32::kGenericWrite, 0, nullptr,
                                            win32::kOpenExisting, win32::kFileAttributeNormal, nullptr);
    if (file == win32::kInvalidHandleValue) return false;
    uint32_t put = 0;
    const bool written = win32::WriteFile(file, bytes.data(), uint32_t(bytes.size()), &put, nullptr);
    win32::CloseHandle(file);
    return written && put == bytes.size();
}

std::string NarrowText(com::BSTR text) {
    std::string out;
    for (uint32_t i = 0, n = com::SysStringLen(text); i < n; ++i) out += char(text[i]);
    com::SysFreeString(text);
    return out;
}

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
    return hasLocation ? location : -1;
}

// The disc folder of the segment item at `source`: the text before "\SEGMENT\<shortName>"; empty
// when the path does not end so.
std::string DiscFolderOf(const std::string& source, const std::string& shortName) {
    const std::string tail = "\\SEGMENT\\" + shortName;
    if (source.size() < tail.size() || source.compare(source.size() - tail.size(), tail.size(), tail) != 0)
        return std::string();
    return source.substr(0, source.size() - tail.size());
}

} // namespace

int32_t CVcdBurner::QueueKilobytes(bool isDvd, int32_t speed, bool isVirtual) noexcept {
    if (isVirtual) return 1024;
    const int64_t e = int64_t(isDvd ? 1380 : 176) * speed * 5;
    if (e < 4100) return 4096;
    return e < 32768 ? int32_t(e) : 32768;
}

int32_t CVcdBurner::EraseSpeed(int32_t atipWriteSpeed) noexcept {
    return atipWriteSpeed == 0 || atipWriteSpeed > 128 ? 4 : atipWriteSpeed;
}

int32_t CVcdBurner::EraseProgress(int32_t t, bool quick, int32_t atipWriteSpeed) noexcept {
    const int32_t d = 60 / EraseSpeed(atipWriteSpeed);
    // A speed above 60 makes d 0; such an erase counts as done at once rather than dividing by 0.
    const int64_t scale = int64_t(quick ? 6 : 60) * d;
    if (scale <= 0) return 100;
    const int64_t p = t / scale;
    return p < 100 ? int32_t(p) : 100;
}

bool CVcdBurner::FixSegmentFiles(const std::string& root, bool svcd, int32_t absoluteSector) {
    const std::string control = root + (svcd ? "\\SVCD\\" : "\\VCD\\");
    const std::string infoPath = control + (svcd ? "INFO.SVD" : "INFO.VCD");
    std::vector<uint8_t> info;
    if (!ReadControlFile(infoPath, info) || info.size() < kVcdInfoAddressAt + 3) return true;
    uint8_t* at = info.data() + kVcdInfoAddressAt;
    if (at[0] != 0x00 || at[1] != 0x06 || at[2] != 0x00) return true;
    PutMsf(at, absoluteSector);
    if (!WriteControlFile(infoPath, info)) return false;

    const std::string entriesPath = control + (svcd ? "ENTRIES.SVD" : "ENTRIES.VCD");
    std::vector<uint8_t> entries;
    if (!ReadControlFile(entriesPath, entries) || entries.size() < kVcdEntriesFirstAt) return true;
    const size_t count = size_t(entries[kVcdEntriesCountAt]) << 8 | entries[kVcdEntriesCountAt + 1];
    // The count is the file's own word: only entries wholly inside the bytes read are moved.
    const size_t fit = (entries.size() - kVcdEntriesFirstAt) / 4;
    const int32_t shift = absoluteSector - kVcdDefaultItemAddress;
    for (size_t i = 0; i < count && i < fit; ++i) {
        uint8_t* entry = entries.data() + kVcdEntriesFirstAt + 4 * i;
        const int32_t sector = (FromBcd(entry[1]) * 60 + FromBcd(entry[2])) * 75 + FromBcd(entry[3]);
        PutMsf(entry + 1, sector + shift);
    }
    return WriteControlFile(entriesPath, entries);
}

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
        node->AddRef();
        stack.push_back({node, false});
    }
    while (!stack.empty()) {
        Pending& top = stack.back();
        ICdpFileSysNode* current = top.node;
        if (!top.childrenDone) {
            top.childrenDone = true;
            ICdpFileSysNode* child = nullptr;
            if (!com::Failed(current->Child(&child)) && child != nullptr) stack.push_back({child, false});
            continue;
        }
        stack.pop_back();
        const std::string source = SourceOf(current);
        const int32_t location = LogNode(current, source);
        const std::string shortName = ShortNameOf(current);
        const bool vcdItem = shortName == "ITEM0001.DAT";
        if ((vcdItem || shortName == "ITEM0001.MPG") && location != kVcdFirstItemSector && location >= 0) {
            const std::string root = DiscFolderOf(source, shortName);
            if (!root.empty() && !FixSegmentFiles(root, !vcdItem, location + kVcdPregapSectors)) ok = false;
        }
        ICdpFileSysNode* next = nullptr;
        if (!com::Failed(current->Next(&next)) && next != nullptr) stack.push_back({next, false});
        current->Release();
    }
    return ok;
}
