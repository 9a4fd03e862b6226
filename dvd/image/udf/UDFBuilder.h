// The disc image builder's UDF side: the size of the UDF metadata of a directory tree, and the volume
// descriptor sequences, integrity sequence, anchors, file set, file entries and directories it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "dvd/image/DirEntryInfo.h"
#include "dvd/image/udf/DescriptorSink.h"

class FileEntry;
class rt_stream;
class TesmarMessage;
class TesmarStatus;

namespace Image {
class DirEntry;
class DirEntryArray;
class ImageScript;
class StreamLocator;
class VobTableArray;
class VolumeParams;
} // namespace Image

// Builds one image. The volume layout is: the builder's own sectors 0-31 and recognition sequence,
// the UDF volume area (sectors 32-256), the ISO 9660 and Joliet path tables and directories, then the
// UDF partition from sector P: the file set, the file entries and directory contents (M metadata
// blocks), then the file data, and a closing anchor in the last sector. Sectors and blocks are 2048
// bytes; blocks inside the partition count from P. Every writer answers 0 or the first stream or
// descriptor error (DescriptorSink), after which the image is unusable; values already stored in the
// directory entries stay.
class UDFBuilder {
public:
    // Sector counts of the areas that lie between the UDF volume area and the partition, and the
    // volume's total sector count (a multiple of 16, the closing anchor's sector included).
    struct VolumeLayout {
        uint32_t isoPathTableSectors = 0;    // each of the two ISO 9660 path tables
        uint32_t jolietPathTableSectors = 0; // each of the two Joliet path tables
        uint32_t isoDirectorySectors = 0;
        uint32_t jolietDirectorySectors = 0;
        uint32_t totalSectors = 0;
    };

    // What MeasureDirectory counts over the whole tree: metadata blocks of the partition (the builder
    // starts them at 2, for the file set descriptor and its terminator), directories, and file entries
    // (a file with a resource area counts twice).
    struct MetadataCounts {
        uint32_t metadataBlocks = 2;
        uint32_t directories = 0;
        uint32_t files = 0;
    };

    // Bytes of the resource area's head that WriteResourceHeader fills.
    static constexpr std::size_t kResourceHeaderBytes = 2098;

    // `status` (may be null) receives messages and progress and is asked for cancellation; `locator`
    // (may be null when no file of the tree is a generated stream) gives the bytes of generated
    // files. Neither is owned. Puts the DVD, UDF and Joliet readers into the file-system table
    // (6, 10, 15); doing so again puts the same readers back.
    explicit UDFBuilder(TesmarStatus* status = nullptr, Image::StreamLocator* locator = nullptr);
    virtual ~UDFBuilder();
    UDFBuilder(const UDFBuilder&) = delete;
    UDFBuilder& operator=(const UDFBuilder&) = delete;

    // Forwarded to the status object when there is one; nothing happens otherwise.
    virtual void reportProgress(uint64_t bytes);
    virtual void setMessage(const TesmarMessage& record);
    virtual void setMessageText(const std::string& text);
    // Throws the cancel error when cancelling was requested.
    virtual void checkCancel();

    // Names, sorts and marks the tree below `root`, sizes the ISO 9660, Joliet and UDF structures,
    // places every file and stores the results in the script's image info ("transfer_byte_count",
    // "sector_size", "first_layer_sector_count", "meta_data_start_sector", "sector_count_for_adp").
    // Answers 0 or the error of a sizing step; throws KV_X for naming failures (-27304, -27306,
    // -27308), a refused deep tree (-19012), misplaced DVD files (-27303), an empty tree (-27323) and
    // metadata that reaches into the file data (-27327).
    int32_t layoutImage(Image::DirEntry& root, Image::ImageScript& script);
    // Writes the whole image laid out by layoutImage, strictly in ascending sector order, to `out`
    // (2054-byte sectors when a DVD file has sector headers). May run once per copy. Throws KV_X on
    // every failure; a stream's non-zero result is thrown in the 'DVer' domain with its code.
    void writeImage(Image::DirEntry& root, rt_stream* out);
    // Every file of the tree (folders left out) in ascending extent order, as layoutImage collected
    // them; empty before it ran. The editors own no nodes.
    const std::vector<Image::DirEntryInfo>& GetPlacedFiles() const { return placedFiles_; }

    void SetVolumeLayout(const VolumeLayout& layout) { layout_ = layout; }
    const VolumeLayout& Layout() const { return layout_; }
    MetadataCounts& Counts() { return counts_; }
    const MetadataCounts& Counts() const { return counts_; }
    // The partition's first sector and length in sectors, as WriteVolumeDescriptors stored them.
    uint32_t PartitionStart() const { return partitionStart_; }
    uint32_t PartitionLength() const { return partitionLength_; }
    // The first sector of the partition the layout gives: 257 + both path tables of each kind + the
    // directories of both kinds.
    uint32_t LayoutPartitionStart() const;

    // Sizes the tree below `directory` (every level, without recursion): each directory's
    // "directory_size_udf" (its file identifiers: 40 for the parent, then each entry's identifier
    // rounded to 4 bytes) and "link_count" (subdirectories + 1); adds to the counts the directories,
    // the file entries, and the metadata blocks of each directory (its contents blocks, its own
    // entry and its files' entries).
    void MeasureDirectory(Image::DirEntry& directory, uint32_t& metadataBlocks, uint32_t& directoryCount,
                          uint32_t& fileCount);
    // The number of file entries written for the directories `targetDepth - depth` levels below
    // `directory` (the directory itself when they are equal): their entries, plus one for every file
    // with a resource area. Walks without recursion; nothing is created below files.
    uint32_t CountEntriesAtLevel(Image::DirEntry& directory, uint32_t depth, uint32_t targetDepth);

    // Writes sectors 32-256 (the stream stands at sector 32): both volume descriptor sequences, the
    // integrity sequence and the first anchor; stores P and the partition length. The volume
    // identifier comes from the root's "volume_params", the dates from the root's "recording_date".
    // A layout whose total leaves no partition answers kStreamFailed before anything is written.
    [[nodiscard]] int32_t WriteVolumeDescriptors(rt_stream* stream, Image::DirEntry& root);
    // Writes the partition's metadata from its first block (the stream stands at sector P): file set,
    // terminator, then level by level the file entries and directory contents. Stores
    // "extent_udf", "sectors_udf" and "directory_number_udf" in every directory. MeasureDirectory
    // must have sized the tree.
    [[nodiscard]] int32_t WriteFileSet(rt_stream* stream, Image::DirEntry& root, uint32_t partitionStart);
    // Writes an anchor, pointing at both volume descriptor sequences, at the sector where the stream's
    // write position stands (which must be a sector boundary).
    [[nodiscard]] int32_t WriteClosingAnchor(rt_stream* stream);

    // The next free metadata block; advances it by n.
    uint32_t ReserveBlocks(uint32_t n);

    // Fills the first kResourceHeaderBytes of a file's resource area of `resourceBytes` bytes that
    // starts at partition block `block`: the extended attribute header, a free-space attribute to the
    // end of the first block and the header of the resource fork attribute, which runs to the end of
    // the area's last block (ceil((resourceBytes + 2098) / 2048) blocks). Answers 0, or 90 (nothing
    // written) for a shorter buffer.
    static int32_t WriteResourceHeader(uint64_t resourceBytes, uint32_t block, std::span<uint8_t> buffer);

private:
    // An anchor pointing at both volume descriptor sequences, at the sink's current block.
    [[nodiscard]] int32_t WriteAnchor();
    void InitFileEntry(const Image::DirEntry& entry, FileEntry& fileEntry) const;
    [[nodiscard]] int32_t WriteFileEntry(Image::DirEntry& file);
    [[nodiscard]] int32_t WriteDirectoryEntry(Image::DirEntry& directory, uint32_t depth);
    [[nodiscard]] int32_t WriteResourceEntry(Image::DirEntry& file);
    [[nodiscard]] int32_t WriteDirectoryIdentifiers(Image::DirEntryArray& entries, uint32_t parentBlock,
                                                    uint32_t& nextBlock);

    TesmarStatus* status_ = nullptr;
    Image::StreamLocator* locator_ = nullptr;
    std::vector<Image::DirEntryInfo> placedFiles_;
    VolumeLayout layout_;
    MetadataCounts counts_;
    uint32_t partitionStart_ = 0;
    uint32_t partitionLength_ = 0;
    uint32_t nextMetadataBlock_ = 0;
    DescriptorSink sink_;
};
