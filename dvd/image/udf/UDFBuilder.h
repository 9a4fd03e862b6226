// The disc image builder's UDF side: the size of the UDF metadata of a directory tree, and the volume
// descriptor sequences, integrity sequence, anchors, file set, file entries and directories it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dvd/image/DirEntryInfo.h"
#include "dvd/image/udf/DescriptorSink.h"

class FileEntry;
struct RecordedCDAddresses;
class rt_stream;
class TesmarMessage;
class TesmarStatus;
class universal_file_rt_stream;

namespace Image {
class DirEntry;
class DirEntryArray;
class ImageScript;
class StreamLocator;
class ImageInfo;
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
    // The disc addresses an (S)VCD build recorded ("FirstSegmentAddress", the tracks' "StartSector"):
    // layoutImage places the control files, segment items and tracks of an (S)VCD tree there.
    void SetRecordedCDAddresses(const RecordedCDAddresses& addresses);
    // Writes the whole image laid out by layoutImage, strictly in ascending sector order, to `out`
    // (2054-byte sectors when a DVD file has sector headers). May run once per copy. Throws KV_X on
    // every failure; a stream's non-zero result is thrown in the 'DVer' domain with its code.
    void writeImage(Image::DirEntry& root, rt_stream* out);
    // Asked by writeImage, for each file of the disk of at least kPlacedFileBytes (data part, no
    // sector headers), to take its bytes straight from the open file to the destination at the
    // image position given (the write position of `out`), as ImageTarget::PlaceFile does; when it
    // answers true the file's bytes are not written into `out`, which has moved past them. An empty
    // placer (the default) writes every byte into `out`.
    using FilePlacer = std::function<bool(int64_t position, universal_file_rt_stream& file, int64_t bytes)>;
    void SetFilePlacer(FilePlacer placer) { placer_ = std::move(placer); }
    // Files shorter than this go through `out` with the image's other bytes: a placement waits until
    // the destination has taken everything before it.
    static constexpr uint64_t kPlacedFileBytes = uint64_t{1} << 20;
    // Every file of the tree (folders left out) in ascending extent order, as layoutImage collected
    // them; empty before it ran. The editors own no nodes.
    const std::vector<Image::DirEntryInfo>& GetPlacedFiles() const { return placedFiles_; }

    // ---- Names, order and protection marks of the tree (the first steps of layoutImage)

    using NarrowNameSet = std::set<std::string>;
    using WideNameSet = std::set<std::u16string>;

    // Gives the root and every entry below it "name_iso9660", "name_joliet" and "name_udf", unique
    // within each folder (code unit by code unit). Throws the file errors -27304, -27306 and -27308
    // with the entry's "name" when no legal name is left. Walks without recursion.
    void makeLegalNamesOfTree(Image::DirEntry& root);
    void makeLegalNames(Image::DirEntry& entry, NarrowNameSet& iso, WideNameSet& udf, WideNameSet& joliet);
    // The ISO 9660 name: 8.3 upper-case d-characters under the 12-character limit, else the name with
    // control characters and * / : ; ? \ made '_' under the 30-character limit. False when none is left.
    bool makeIsoName(std::string& name, const NarrowNameSet& used) const;
    // The Joliet name: reserved characters made '_', then held to kJolietNameCharacters so that its
    // directory record (33 bytes, the name, ";1", a pad byte and 6 system-use bytes) fits the record's
    // one-byte length.
    static bool makeJolietName(std::u16string& name, const WideNameSet& used);
    // The UDF name: byte-order marks dropped, then held to what one 255-byte identifier carries: 128
    // characters of 8 bits, or kUdfWideNameCharacters when a character lies above U+00FF and the name
    // is stored in 16 bits. The cut comes before the look-up, so two long names never meet as one.
    static bool makeUdfName(std::u16string& name, const WideNameSet& used);
    // Control characters and * / : ; ? \ become '_' (long ISO 9660 names, Joliet names and the Joliet
    // volume identifier). A narrow text's bytes above 127 count as control characters.
    static void replaceReservedCharacters(std::string& text);
    static void replaceReservedCharacters(std::u16string& text);
    static constexpr uint32_t kJolietNameCharacters = 103;
    static constexpr uint32_t kUdfNarrowNameCharacters = 128;
    static constexpr uint32_t kUdfWideNameCharacters = 127;
    // base + "." + extension (no dot for an empty extension), or the base cut to make room for "~i"
    // (i = 1, 2, ...) within limit - 4 characters; false when i runs out or the suffix has no room.
    // `from` (when given) is the first suffix number to try, 0 standing for the name without one; the
    // number taken is written back plus one. Names are only ever added to a folder's set, so a
    // search for the same base and extension can go on where the last one ended and meets the name
    // a search from the start would give.
    static bool mangleIsoFileName(std::string& out, const std::string& base, const std::string& extension,
                                  uint32_t limit, const NarrowNameSet& used, uint32_t* from = nullptr);
    // A name within `limit` characters stays as it is; a longer one becomes its first characters +
    // "~i", the first such name not used. `limitBytes` of the wide form counts 2 bytes a character.
    static bool mangleName(std::string& name, uint32_t limit, const NarrowNameSet& used);
    static bool mangleWideName(std::u16string& name, uint32_t limitBytes, const WideNameSet& used);

    // Orders every folder's entries by "name" in byte order, stable, with undoable moves of the tree;
    // folders below too when `recursive`. Answers 0.
    int32_t sortDirectory(Image::DirEntry& directory, bool recursive);
    // Marks VIDEO_TS, AUDIO_TS and JACKET_P directly below the root and their entries "IsAV"; their
    // files also "needs_sector_header", with "cgms" and "protectionSystemType" from the script's
    // addition of the same name.
    void markProtectedFiles(Image::DirEntry& root, Image::ImageScript& script);
    // Rebuilds the info's VOB table from the protected VOB files of VIDEO_TS and AUDIO_TS.
    void fillVobTable(Image::DirEntry& root, Image::ImageInfo& info);
    // nn of VTS_nn_m.EXT / ATS_nn_m.EXT (EXT one of IFO VOB AOB BUP), else 0.
    static uint8_t titleSetNumberOf(const std::string& name);
    // 80 hex | (cgms & 7) << 4 | 09 hex for protection type 2, 08 hex for another non-zero type.
    static uint8_t cprMaiOf(const Image::DirEntry& entry);
    // The first sector and the end of the files directly in VIDEO_TS and AUDIO_TS; both 0 without.
    static void findVideoZone(Image::DirEntry& root, uint32_t& first, uint32_t& end);

    // ---- ISO 9660 and Joliet structures

    // Volume descriptor dates: 16 digits and the zone in quarter hours; "0000000000000000" and zone
    // 0 unless the text has 19 characters.
    static void isoDate17(uint8_t (&out)[17], const std::string& text);
    // Directory record dates: years since 1900, month, day, hour, minute, second, zone; all 0 unless
    // the text has 19 characters.
    static void isoDate7(uint8_t (&out)[7], const std::string& text);
    // Digits kept, letters upper-cased, everything else '_' (',' and ';' kept when asked).
    static std::string filterDCharacters(const std::string& text, bool keepCommaAndSemicolon);
    // Digits, upper-cased letters and space ! " % & ' ( ) * + - . / : ; < = > ? _ kept; else '_'.
    static std::string filterACharacters(const std::string& text);
    // "DVDVOLUME" for an empty text or one made only of '_'.
    static std::string defaultVolumeName(const std::string& text);
    // Copies the options' identifiers into the root's volume parameters, names the application and
    // dates the volume now.
    void fillVolumeParams(Image::VolumeParams& params, Image::ImageScript& script);
    // The primary / Joliet supplementary volume descriptor of the laid-out image into 2048 bytes.
    void writePrimaryVolumeDescriptor(std::span<uint8_t, 2048> buffer, Image::DirEntry& root);
    void writeJolietVolumeDescriptor(std::span<uint8_t, 2048> buffer, Image::DirEntry& root);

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
    std::unique_ptr<RecordedCDAddresses> recordedCD_; // set for an (S)VCD image

    // Both path tables of one file system, built in memory and written whole.
    struct PathTables {
        std::vector<uint8_t> typeL; // little-endian numbers
        std::vector<uint8_t> typeM; // big-endian numbers
        uint32_t position = 0;      // bytes used in each
    };

    // The image builder's message record of the code (-27303 and the like).
    static const TesmarMessage& builderMessage(int32_t code);
    void makeLegalNamesInDirectory(Image::DirEntry& directory);
    int32_t sizeIsoTree(Image::DirEntry& root);
    int32_t sizeJolietTree(Image::DirEntry& root);
    int32_t computeDirectorySizes(Image::DirEntry& root, uint32_t& pathTableBytes, uint32_t& directorySectors,
                                  bool joliet);
    int32_t buildPathTable(Image::DirEntry& root, uint32_t firstExtent, bool joliet);
    int32_t addDirectoryEntries(rt_stream* stream, Image::DirEntry& root, bool joliet);
    int32_t writeDirectory(rt_stream* stream, Image::DirEntry& directory, Image::DirEntry& parent,
                           bool joliet);
    int32_t writeVolumeArea(rt_stream* stream, Image::DirEntry& root);
    int32_t writeUdfMetadata(rt_stream* stream, Image::DirEntry& root);
    void writeFiles(rt_stream* raw, rt_stream* files, rt_stream* whole);
    void mergeTitleVobParts();
    // Copies in 128 KiB pieces, reporting `progress`'s write position at most once a piece; a source
    // that ends early throws the file error -16053 naming `path`, one that fails KV_X 'DVer' with its
    // code and "<path> cannot be read" (a stream without a path: the bare code).
    void copyFileData(rt_stream* source, uint64_t bytes, rt_stream* destination, rt_stream* progress,
                      const std::string& path);
    // The placer's road for a file of the disk of `bytes` bytes written into `destination` (the
    // image's own stream `progress` only): true when the placer took it, the progress reported;
    // false when the bytes are still to be copied. A placer that says it took them without moving
    // the stream past them throws -19024 (the rest of the image would be out of place).
    bool placeFile(universal_file_rt_stream& file, uint64_t bytes, rt_stream* destination,
                   rt_stream* progress);
    int32_t writeTrailer(rt_stream* stream);

    // An anchor pointing at both volume descriptor sequences, at the sink's current block.
    [[nodiscard]] int32_t WriteAnchor();
    void InitFileEntry(const Image::DirEntry& entry, FileEntry& fileEntry) const;
    [[nodiscard]] int32_t WriteFileEntry(Image::DirEntry& file);
    [[nodiscard]] int32_t WriteDirectoryEntry(Image::DirEntry& directory, uint32_t depth);
    [[nodiscard]] int32_t WriteResourceEntry(Image::DirEntry& file);
    [[nodiscard]] int32_t WriteDirectoryIdentifiers(Image::DirEntryArray& entries, uint32_t parentBlock,
                                                    uint32_t& nextBlock);

    uint16_t isoNameLimit_ = 12; // 30 with long file names
    // While a folder is named: per 8.3 base and extension, where the next suffix search starts.
    std::map<std::string, uint32_t>* isoSuffixes_ = nullptr;
    uint32_t isoDepthLimit_ = 8;       // deepest level ISO 9660 records; the root is level 1
    uint32_t fileDataSectors_ = 0;     // T - M
    uint32_t volumeDescriptorEnd_ = 0; // V0
    uint32_t isoPathTableBytes_ = 0;
    uint32_t isoPathTableSectors_ = 0;
    uint32_t isoDirectorySectors_ = 0;
    uint32_t volumeSpaceSize_ = 0; // V
    uint32_t paddingSectors_ = 0;
    uint32_t udfMetadataSectors_ = 0; // U
    bool protectionPresent_ = false;
    bool sectorHeaders_ = false;
    bool deepDirectoriesConfirmed_ = false;
    uint64_t layer0Bytes_ = 0;
    PathTables isoTables_;
    PathTables jolietTables_;
    TesmarStatus* status_ = nullptr;
    uint32_t totalSectors_ = 0; // T
    bool buildUdf_ = true;
    bool buildJoliet_ = true;
    uint32_t jolietPathTableBytes_ = 0;
    uint32_t jolietPathTableSectors_ = 0;
    uint32_t jolietDirectorySectors_ = 0;
    uint32_t isoPathTableStart_ = 0;
    uint32_t isoDirectoryStart_ = 0;
    uint32_t jolietPathTableStart_ = 0;
    uint32_t jolietDirectoryStart_ = 0;
    uint32_t udfMetadataStart_ = 0; // M0
    Image::StreamLocator* locator_ = nullptr;
    FilePlacer placer_;
    std::vector<Image::DirEntryInfo> placedFiles_;
    VolumeLayout layout_;
    MetadataCounts counts_;
    uint32_t partitionStart_ = 0;
    uint32_t partitionLength_ = 0;
    uint32_t nextMetadataBlock_ = 0;
    DescriptorSink sink_;
};

// Replaces the step after each layout message (a yield of the processor; it is given 0 ms) for the
// whole process; null restores it. For tests and benchmarks that count or time the steps.
void SetImageLayoutPauseForTesting(void (*pause)(uint32_t milliseconds));
