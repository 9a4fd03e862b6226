// The recording library's file-system image side: a tree of files and folders to be written, the
// volume record of an image, and the builders of data, DVD and VCD file systems. The builders here
// check their inputs and report flags and sizes; they lay nothing out.
#pragma once

#include "outside/win32/SystemTime.h"

#include <cstdint>
#include <string>

namespace qorvel {

class CCdxDeviceMgr;
class CCdxLog;
class CCdxTOC;

// Folder attribute bit.
inline constexpr uint32_t kAttributeFolder = 0x10;

// One file or folder of an image tree. A node linked under a parent belongs to it: destroying a node
// destroys its whole subtree (without recursion). Texts are 8-bit; times are FILETIME values.
class CCdpFileSysNode {
public:
    CCdpFileSysNode() = default;
    CCdpFileSysNode(const CCdpFileSysNode&) = delete;
    CCdpFileSysNode& operator=(const CCdpFileSysNode&) = delete;
    ~CCdpFileSysNode();

    CCdpFileSysNode* next = nullptr;
    CCdpFileSysNode* prev = nullptr;
    CCdpFileSysNode* child = nullptr;
    CCdpFileSysNode* parent = nullptr;
    std::string source;
    std::string name;
    std::string shortName;
    uint64_t creation = 0;
    uint64_t modify = 0;
    uint64_t access = 0;
    int16_t timeZone = 0; // minutes east of UTC
    uint32_t attributes = 0;
    int32_t priority = 0;
    int32_t position = 0;
    uint64_t size = 0; // bytes
    uint32_t closing[2] = {0, 0};

    // Links this node (unlinked first if it hangs elsewhere) under parentNode, as its first child
    // with beginning non-zero, else as its last. Answers 0 for a null parent, for this node itself or
    // for a parent inside this node's subtree, and changes nothing then.
    int Add(CCdpFileSysNode* parentNode, int beginning);
    // Unlinks the node (with its subtree) from its parent and siblings; the caller owns it after.
    void Remove();
    // The node at a path of names below this one ("a\b\c" or "a/b/c", names compared without regard
    // to case), or with a plain name the first node of the subtree of that name; null when none.
    CCdpFileSysNode* SearchFileSystem(const std::string& info);
    // Bytes of the files of the subtree (this node included).
    uint64_t GetTotalSize(int cached) const;
};

// The volume record of an image. Texts are fixed fields with room for their terminator; a longer text
// is cut to the field.
class CCdpImageData {
public:
    static constexpr size_t kSystemChars = 32;
    static constexpr size_t kVolumeChars = 32;
    static constexpr size_t kLongTextChars = 128;
    static constexpr size_t kShortTextChars = 37;
    static constexpr size_t kStartupDirChars = 255;

    int32_t imageFlags = 0;
    int32_t baseAddress = 0;
    int32_t maxBlocks = 0;
    int32_t postGap = 0;
    win32::SystemTime volumeTime;
    uint64_t time = 0; // FILETIME
    int16_t timeZone = 0;
    char system[kSystemChars + 1] = {};
    char volume[kVolumeChars + 1] = {};
    int32_t volumeSetSize = 0;
    int32_t volumeNumber = 0;
    char volumeSet[kLongTextChars + 1] = {};
    char publisher[kLongTextChars + 1] = {};
    char preparer[kLongTextChars + 1] = {};
    char application[kLongTextChars + 1] = {};
    char copyright[kShortTextChars + 1] = {};
    char abstractFile[kShortTextChars + 1] = {};
    char bibliography[kShortTextChars + 1] = {};
    uint8_t applicationUse[512] = {};
    uint8_t macVolumeInfo[32] = {};
    char startupDirXA[kStartupDirChars + 1] = {};
    class CCdpFileSysBuilder* fileSystem = nullptr; // not owned

    // Back to a new record's state (the file-system interface is kept).
    void Clear();
    void SetVolumeName(const std::string& name);
};

// Copies text into a field of capacity + 1 bytes, cut to capacity bytes, terminated.
template <size_t N> void CopyTextField(char (&field)[N], const std::string& text) {
    const size_t count = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, count);
    field[count] = '\0';
}
// The text of a field up to its terminator or its end.
template <size_t N> std::string TextOfField(const char (&field)[N]) {
    size_t count = 0;
    while (count < N && field[count] != '\0') ++count;
    return std::string(field, count);
}

// What every builder reports.
class CCdpFileSysBuilder {
public:
    virtual ~CCdpFileSysBuilder() = default;
    // Blocks of 2048 bytes the file system and its files take: one per folder and per file entry's
    // directory record sector share, plus the files' data.
    int32_t Size() const;
    const CCdpFileSysNode* Root() const { return root_; }

protected:
    explicit CCdpFileSysBuilder(const CCdpFileSysNode* root) : root_(root) {}
    const CCdpFileSysNode* root_;
};

// The data (ISO 9660 / Joliet) file system over a tree.
class CCdpDBFSysInterface final : public CCdpFileSysBuilder {
public:
    CCdpDBFSysInterface(CCdpFileSysNode* root, CCdxLog* log) : CCdpFileSysBuilder(root), log_(log) {}
    CCdxLog* Log() const { return log_; }

private:
    CCdxLog* log_;
};

// The DVD-Video file system: ok becomes 1 when the root and the image data are there and the tree
// holds a VIDEO_TS folder, else 0.
class CCdpDvdFileSysInterface final : public CCdpFileSysBuilder {
public:
    CCdpDvdFileSysInterface(int& ok, CCdxTOC* toc, CCdxDeviceMgr* manager, CCdxLog* log,
                            CCdpFileSysNode* root, CCdpImageData* image);
};

// The VCD / SVCD file system: ok becomes 1 when the root and the image data are there and the tree
// holds an MPEGAV or MPEG2 folder, else 0. The time (may be null) is copied. When ok, the files of
// the tree are laid out as one track: "SEGMENT\ITEM0001.DAT" or "SEGMENT\ITEM0001.MPG" at
// FirstSegmentItemSector(), every other file, in tree order, in whole 2048-byte blocks from the end
// of the directories on, around that item; each file node's position is its first block. Folders
// (nodes with the folder attribute or with children) keep their position. A file node without a
// size takes the size of its source file. With a toc, its trailing sessions without tracks are
// replaced by one session holding the image as one new track (from block 0, ImageBlocks() long)
// whose medium carries the image data; the image data's file system becomes this builder, so a
// reader that reads that track gets each file's bytes at its position (ReadFileSystemBlocks). The
// builder must outlive such reads.
class CCdpVcdFileSysInterface final : public CCdpFileSysBuilder {
public:
    CCdpVcdFileSysInterface(int& ok, CCdxTOC* toc, CCdxDeviceMgr* manager, CCdxLog* log,
                            CCdpFileSysNode* root, CCdpImageData* image, const win32::SystemTime* time,
                            int mpegMargins);
    int MpegMargins() const { return mpegMargins_; }
    // Blocks from block 0 to the end of the last file laid out (at least the directories').
    int32_t ImageBlocks() const;
    const win32::SystemTime& Time() const { return time_; }

private:
    int mpegMargins_;
    win32::SystemTime time_;
};

// Reads `count` 2048-byte blocks of the image of root's tree from block `first` on into out: each
// file's bytes (from its source, read through the kernel stand-in's files) at its position, zeros
// elsewhere and after a file's end. 0 when a file's source cannot be read; 1 otherwise.
int ReadFileSystemBlocks(const CCdpFileSysNode* root, uint32_t first, uint32_t count, uint8_t* out);

// Where the VCD file system places the first segment item: 300 unless a test asks for another
// block (the library of a real disc may choose one). Process-wide; not thread-safe.
int32_t FirstSegmentItemSector();
void SetFirstSegmentItemSector(int32_t sector);

} // namespace qorvel
