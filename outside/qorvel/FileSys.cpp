// The recording library's image tree, volume record and file-system builders.
#include "outside/qorvel/FileSys.h"

#include "outside/qorvel/Layout.h"
#include "outside/win32/AsciiCase.h"
#include "outside/win32/files/Files.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace qorvel {

namespace {

// Blocks before the first directory: the system area and the descriptors.
constexpr int64_t kFileSysLeadBlocks = 18;
constexpr uint64_t kFileSysBlockBytes = 2048;

bool SameName(const std::string& a, const std::string& b) {
    return win32::detail::EqualAsciiNoCase(a, b);
}

CCdpFileSysNode* ChildNamed(CCdpFileSysNode* folder, const std::string& name) {
    for (CCdpFileSysNode* node = folder->child; node != nullptr; node = node->next)
        if (SameName(node->name, name)) return node;
    return nullptr;
}

// The next node of a depth-first walk of root's subtree, or null after the last.
template <class Node, class Root> Node* NextInSubtree(Node* node, Root* root) {
    if (node->child != nullptr) return node->child;
    while (static_cast<const CCdpFileSysNode*>(node) != root) {
        if (node->next != nullptr) return node->next;
        node = node->parent;
    }
    return nullptr;
}

constexpr int32_t kFileSysDefaultItemSector = 300;
int32_t firstSegmentItemSector = kFileSysDefaultItemSector;

int64_t BlocksOf(const CCdpFileSysNode* node) {
    return int64_t((node->size + kFileSysBlockBytes - 1) / kFileSysBlockBytes);
}

bool IsFolder(const CCdpFileSysNode* node) {
    return (node->attributes & kAttributeFolder) != 0 || node->child != nullptr;
}

// Opens a node's source for reading; kInvalidHandleValue when it has none or it cannot be opened.
win32::Handle OpenSource(const CCdpFileSysNode* node) {
    if (node->source.empty()) return win32::kInvalidHandleValue;
    return win32::CreateFileA(node->source.c_str(), win32::kGenericRead, win32::kFileShareRead, nullptr,
                              win32::kOpenExisting, win32::kFileAttributeNormal, nullptr);
}

// A file node without a size takes its source's (the library reads the files it lays out).
void SizeFromSource(CCdpFileSysNode* node) {
    if (node->size != 0) return;
    win32::Handle file = OpenSource(node);
    if (file == win32::kInvalidHandleValue) return;
    uint32_t high = 0;
    const uint32_t low = win32::GetFileSize(file, &high);
    win32::CloseHandle(file);
    if (low != 0xFFFFFFFFu || high != 0) node->size = uint64_t(high) << 32 | low;
}

// Positions of the files of root's tree (see CCdpVcdFileSysInterface); a layout past 2^31 blocks
// leaves the remaining files where they are.
void LayOutVcdFiles(CCdpFileSysNode* root, int32_t itemSector) {
    for (CCdpFileSysNode* node = root; node != nullptr; node = NextInSubtree(node, root))
        if (!IsFolder(node)) SizeFromSource(node);
    CCdpFileSysNode* item = root->SearchFileSystem("SEGMENT\\ITEM0001.DAT");
    if (item == nullptr) item = root->SearchFileSystem("SEGMENT\\ITEM0001.MPG");
    int64_t itemStart = -1;
    int64_t itemEnd = -1;
    if (item != nullptr && !IsFolder(item)) {
        item->position = itemSector;
        itemStart = itemSector;
        itemEnd = itemStart + BlocksOf(item);
    }
    int64_t next = kFileSysLeadBlocks;
    for (const CCdpFileSysNode* node = root; node != nullptr; node = NextInSubtree(node, root))
        if (IsFolder(node)) ++next;
    for (CCdpFileSysNode* node = root; node != nullptr; node = NextInSubtree(node, root)) {
        if (IsFolder(node) || node == item) continue;
        const int64_t blocks = BlocksOf(node);
        if (next < itemEnd && next + blocks > itemStart) next = itemEnd;
        if (next + blocks > INT32_MAX) return;
        node->position = int32_t(next);
        next += blocks;
    }
}

bool HoldsFolder(const CCdpFileSysNode* root, const char* name) {
    return root != nullptr && ChildNamed(const_cast<CCdpFileSysNode*>(root), name) != nullptr;
}

} // namespace

CCdpFileSysNode::~CCdpFileSysNode() {
    Remove();
    std::vector<CCdpFileSysNode*> pending;
    for (CCdpFileSysNode* node = child; node != nullptr; node = node->next) pending.push_back(node);
    child = nullptr;
    while (!pending.empty()) {
        CCdpFileSysNode* node = pending.back();
        pending.pop_back();
        for (CCdpFileSysNode* below = node->child; below != nullptr; below = below->next)
            pending.push_back(below);
        node->child = nullptr;
        node->parent = node->next = node->prev = nullptr;
        delete node;
    }
}

int CCdpFileSysNode::Add(CCdpFileSysNode* parentNode, int beginning) {
    if (parentNode == nullptr) return 0;
    for (const CCdpFileSysNode* up = parentNode; up != nullptr; up = up->parent)
        if (up == this) return 0;
    Remove();
    parent = parentNode;
    if (beginning != 0 || parentNode->child == nullptr) {
        next = parentNode->child;
        if (next != nullptr) next->prev = this;
        parentNode->child = this;
        return 1;
    }
    CCdpFileSysNode* last = parentNode->child;
    while (last->next != nullptr) last = last->next;
    last->next = this;
    prev = last;
    return 1;
}

void CCdpFileSysNode::Remove() {
    if (prev != nullptr)
        prev->next = next;
    else if (parent != nullptr && parent->child == this)
        parent->child = next;
    if (next != nullptr) next->prev = prev;
    next = prev = parent = nullptr;
}

CCdpFileSysNode* CCdpFileSysNode::SearchFileSystem(const std::string& info) {
    if (info.find_first_of("\\/") != std::string::npos) {
        CCdpFileSysNode* node = this;
        size_t start = 0;
        while (node != nullptr && start <= info.size()) {
            const size_t end = std::min(info.find_first_of("\\/", start), info.size());
            if (end > start) node = ChildNamed(node, info.substr(start, end - start));
            start = end + 1;
        }
        return node;
    }
    for (CCdpFileSysNode* node = child; node != nullptr; node = NextInSubtree(node, this))
        if (SameName(node->name, info)) return node;
    return nullptr;
}

uint64_t CCdpFileSysNode::GetTotalSize(int /*cached*/) const {
    uint64_t total = 0;
    for (const CCdpFileSysNode* node = this; node != nullptr; node = NextInSubtree(node, this))
        if ((node->attributes & kAttributeFolder) == 0) total += node->size;
    return total;
}

void CCdpImageData::Clear() {
    CCdpFileSysBuilder* const keep = fileSystem;
    *this = CCdpImageData();
    fileSystem = keep;
}

void CCdpImageData::SetVolumeName(const std::string& name) {
    CopyTextField(volume, name);
}

int32_t CCdpFileSysBuilder::Size() const {
    if (root_ == nullptr) return 0;
    int64_t blocks = kFileSysLeadBlocks;
    for (const CCdpFileSysNode* node = root_; node != nullptr; node = NextInSubtree(node, root_)) {
        if ((node->attributes & kAttributeFolder) != 0)
            ++blocks;
        else
            blocks += int64_t((node->size + kFileSysBlockBytes - 1) / kFileSysBlockBytes);
        if (blocks > INT32_MAX) return INT32_MAX;
    }
    return int32_t(blocks);
}

CCdpDvdFileSysInterface::CCdpDvdFileSysInterface(int& ok, CCdxTOC* /*toc*/, CCdxDeviceMgr* /*manager*/,
                                                 CCdxLog* /*log*/, CCdpFileSysNode* root,
                                                 CCdpImageData* image)
    : CCdpFileSysBuilder(root) {
    ok = (image != nullptr && HoldsFolder(root, "VIDEO_TS")) ? 1 : 0;
}

CCdpVcdFileSysInterface::CCdpVcdFileSysInterface(int& ok, CCdxTOC* toc, CCdxDeviceMgr* /*manager*/,
                                                 CCdxLog* /*log*/, CCdpFileSysNode* root,
                                                 CCdpImageData* image, const win32::SystemTime* time,
                                                 int mpegMargins)
    : CCdpFileSysBuilder(root), mpegMargins_(mpegMargins),
      time_(time != nullptr ? *time : win32::SystemTime()) {
    ok = (image != nullptr && (HoldsFolder(root, "MPEGAV") || HoldsFolder(root, "MPEG2"))) ? 1 : 0;
    if (ok == 0) return;
    LayOutVcdFiles(root, firstSegmentItemSector);
    if (toc == nullptr) return;
    // The image replaces the open session of a blank disc as the one new track to be written.
    while (!toc->sessions.empty() && toc->sessions.back().tracks.empty()) toc->sessions.pop_back();
    image->fileSystem = this;
    CCdxTrack track;
    track.newMedium = 1;
    track.mode = 2;
    track.address = 0;
    track.size = ImageBlocks();
    track.region = track.size;
    track.medium.SetDataBase(image, 1);
    CCdxSession session;
    session.type = kSessionCdRom;
    session.tracks.push_back(track);
    toc->sessions.push_back(session);
}

int32_t CCdpVcdFileSysInterface::ImageBlocks() const {
    if (root_ == nullptr) return 0;
    int64_t end = kFileSysLeadBlocks;
    for (const CCdpFileSysNode* node = root_; node != nullptr; node = NextInSubtree(node, root_))
        if (IsFolder(node)) ++end;
    for (const CCdpFileSysNode* node = root_; node != nullptr; node = NextInSubtree(node, root_))
        if (!IsFolder(node) && node->position > 0)
            end = std::max(end, int64_t(node->position) + BlocksOf(node));
    return int32_t(std::min<int64_t>(end, INT32_MAX));
}

int ReadFileSystemBlocks(const CCdpFileSysNode* root, uint32_t first, uint32_t count, uint8_t* out) {
    if (out == nullptr) return 0;
    const uint64_t begin = uint64_t(first) * kFileSysBlockBytes;
    const uint64_t end = begin + uint64_t(count) * kFileSysBlockBytes;
    std::fill(out, out + (end - begin), uint8_t(0));
    for (const CCdpFileSysNode* node = root; node != nullptr; node = NextInSubtree(node, root)) {
        if (IsFolder(node) || node->size == 0 || node->position <= 0) continue;
        const uint64_t fileBegin = uint64_t(node->position) * kFileSysBlockBytes;
        const uint64_t fileEnd = fileBegin + node->size;
        if (fileEnd <= begin || fileBegin >= end) continue;
        const uint64_t from = std::max(begin, fileBegin);
        const uint64_t to = std::min(end, fileEnd);
        win32::Handle file = OpenSource(node);
        if (file == win32::kInvalidHandleValue) return 0;
        bool read = win32::SetFilePointerEx(file, int64_t(from - fileBegin), nullptr, win32::kFileBegin);
        uint32_t got = 0;
        if (read)
            read = win32::ReadFile(file, out + (from - begin), uint32_t(to - from), &got, nullptr) &&
                   got == uint32_t(to - from);
        win32::CloseHandle(file);
        if (!read) return 0;
    }
    return 1;
}

int32_t FirstSegmentItemSector() {
    return firstSegmentItemSector;
}

void SetFirstSegmentItemSector(int32_t sector) {
    firstSegmentItemSector = sector;
}

} // namespace qorvel
