// The ISO 9660 and Joliet side of the bridge image: volume identifiers and dates, the primary and
// supplementary volume descriptors, directory and path table sizes, path tables and directories.
#include "dvd/image/udf/UDFBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/ByteOrder.h"
#include "dvd/files/FileError.h"
#include "dvd/image/DirEntryInfo.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/image/VolumeParams.h"
#include "dvd/session/streams/EngineTime.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"

namespace {

// Extents, directory sizes and path table sizes here count units of this size, and a directory
// record may not cross from one unit into the next.
constexpr uint32_t kIsoSector = 2048;
constexpr uint32_t kHeadedSector = 2054;   // a sector with its 6-byte header
constexpr uint32_t kDotRecordsBytes = 80;  // "." and ".." of every directory
// The 33 fixed bytes, a one-byte name, no pad because 1 is odd, and 6 zero system-use bytes: 33 +
// 1 + 6 = 40.
constexpr uint32_t kDotRecordBytes = 40;   // one of them
constexpr uint32_t kSystemUseBytes = 6;    // closing every record the builder writes
constexpr uint32_t kRecordFixedBytes = 33; // a directory record before its name
// Eight fixed bytes, the root's one-byte name and its pad byte. Both sizing passes start from this
// value because they count only the directories below the root.
constexpr uint32_t kRootPathRecordBytes = 10;
constexpr char kApplicationId[] = "Tesmar ImageScript (NoRev)";
// A record's data length is 32 bits: a larger file is recorded as several extents of this many bytes
// (4 GiB less one sector, so each extent starts a whole sector after the one before) and the rest,
// one record each, all but the last with the multi-extent flag.
constexpr uint64_t kIsoLargestExtentBytes = 0xFFFFF800;
constexpr uint8_t kIsoMultiExtentRecordFlag = 0x80;

// Up to 4294967295 bytes the length still fits the 32-bit field, so one record is enough, also for
// an empty file. Above that the division rounds up: 5 GiB is 5368709120 bytes and needs 2 records.
// The sizing pass and writeDirectory both take their count from here, which keeps the sizes and
// the written sectors in step.
uint64_t FileRecordCount(uint64_t bytes) {
    return bytes <= UINT32_MAX ? 1 : (bytes + kIsoLargestExtentBytes - 1) / kIsoLargestExtentBytes;
}

// Both-endian numbers: the little-endian copy, then the big-endian one.
void PutIsoBoth16(uint8_t* at, uint32_t value) {
    byteorder::PutLE16(at, value);
    byteorder::PutBE16(at + 2, value);
}
void PutIsoBoth32(uint8_t* at, uint32_t value) {
    byteorder::PutLE32(at, value);
    byteorder::PutBE32(at + 4, value);
}

// `text` padded with spaces and cut to the field's width.
void PutPadded(uint8_t* at, std::size_t width, const std::string& text) {
    std::memset(at, ' ', width);
    std::memcpy(at, text.data(), std::min(width, text.size()));
}

// At most `characters` UCS-2 units big-endian, the rest of the `width` bytes zero.
void PutWideBigEndian(uint8_t* at, std::size_t width, const std::u16string& text, std::size_t characters) {
    std::memset(at, 0, width);
    // The limit by width / 2 keeps an odd field in bounds. A 37-byte field with a limit of 16
    // characters gets at most 32 bytes of text and keeps at least 5 zero bytes.
    const std::size_t count = std::min({characters, text.size(), width / 2});
    for (std::size_t i = 0; i < count; ++i) byteorder::PutBE16(at + 2 * i, text[i]);
}

// The signed zone of a date text: characters 17-18, negative unless character 16 is '+'.
int8_t IsoZoneOf(const std::string& text) {
    // Reads up to index 18 without a check, so callers must first make sure the text has 19
    // characters. ISO 9660 counts the zone in quarter hours, and the number is passed on unscaled:
    // "-20" gives -20, five hours behind GMT.
    const int value = (text[17] - '0') * 10 + (text[18] - '0');
    return static_cast<int8_t>(text[16] == '+' ? value : -value);
}

int TwoDigits(const std::string& text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// The bytes of a name as a directory record or path table holds it: ISO 9660 as is, Joliet as
// big-endian UCS-2.
std::string RecordName(const Image::DirEntry& entry, bool joliet) {
    if (!joliet) return entry.GetNameIso9660();
    const std::u16string wide = entry.GetNameJoliet();
    std::string bytes(2 * wide.size(), '\0');
    for (std::size_t i = 0; i < wide.size(); ++i)
        byteorder::PutBE16(reinterpret_cast<uint8_t*>(&bytes[2 * i]), wide[i]);
    return bytes;
}

// For a directory this is valid only after the sizing pass of the same tree, because the ISO 9660
// and Joliet sizes are kept apart.
uint32_t DirectorySectors(const Image::DirEntry& entry, bool joliet) {
    return joliet ? entry.GetSectorsJoliet() : entry.GetSectors();
}

// Set by buildPathTable for the same tree. The two trees have separate directories on the disc, so
// their extents must not be mixed.
uint32_t DirectoryExtent(const Image::DirEntry& entry, bool joliet) {
    return joliet ? entry.GetExtentJoliet() : entry.GetExtent();
}

// One directory record: the fixed part, the name (and version suffix for a file), a pad byte when
// the name without suffix has an even length, and the system-use bytes. Answers its length.
uint32_t PutDirectoryRecord(uint8_t* at, uint32_t extent, uint32_t dataLength, const std::string& recordDate,
                            bool directory, const std::string& name, bool joliet,
                            const uint8_t (&systemUse)[6], uint8_t moreFlags = 0) {
    std::string field = name;
    // The Joliet suffix is ";1" in big-endian UCS-2, the bytes 00 3B 00 31. It holds zero bytes,
    // so its length is given explicitly, and the literal is split because "\01" would be read as a
    // single octal escape.
    if (!directory)
        field += joliet ? std::string("\0;\0"
                                      "1",
                                      4)
                        : std::string(";1");
    // The suffix is 2 or 4 bytes and leaves the parity alone, so the name alone decides. The pad
    // makes the system-use bytes start at an even offset and the whole record even: a 12-character
    // ISO file name gives 33 + 14 + 1 + 6 = 54 bytes.
    const uint32_t pad = name.size() % 2 == 0 ? 1 : 0;
    const uint32_t length = kRecordFixedBytes + static_cast<uint32_t>(field.size()) + pad + kSystemUseBytes;
    // Clears the bytes not set below, such as the extended attribute length, the interleave fields
    // and the pad.
    std::memset(at, 0, length);
    at[0] = static_cast<uint8_t>(length);
    PutIsoBoth32(at + 2, extent);
    PutIsoBoth32(at + 10, dataLength);
    uint8_t date[7];
    UDFBuilder::isoDate7(date, recordDate);
    std::memcpy(at + 18, date, sizeof date);
    at[25] = static_cast<uint8_t>((directory ? 2 : 0) | moreFlags);
    PutIsoBoth16(at + 28, 1);
    // The stored name length includes the version suffix but not the pad byte.
    at[32] = static_cast<uint8_t>(field.size());
    std::memcpy(at + 33, field.data(), field.size());
    std::memcpy(at + 33 + field.size() + pad, systemUse, kSystemUseBytes);
    return length;
}

// The record of "." or ".." (name byte 0 or 1): 40 bytes, no system use.
void PutDotRecord(uint8_t* at, uint8_t nameByte, uint32_t extent, uint32_t dataLength,
                  const std::string& date) {
    static constexpr uint8_t kNoSystemUse[6] = {};
    PutDirectoryRecord(at, extent, dataLength, date, true, std::string(1, static_cast<char>(nameByte)), false,
                       kNoSystemUse);
}

// The root record of a volume descriptor (34 bytes).
void PutRootRecord(uint8_t* at, uint32_t extent, uint32_t dataLength, const std::string& date) {
    // Unlike the records inside directories, this one has no system-use bytes: 33 fixed bytes and
    // a one-byte name fill offsets 156 to 189 of the descriptor exactly. The fields skipped here
    // stay zero only because PutDescriptorHead cleared the buffer before.
    at[0] = 34;
    PutIsoBoth32(at + 2, extent);
    PutIsoBoth32(at + 10, dataLength);
    uint8_t stamp[7];
    UDFBuilder::isoDate7(stamp, date);
    std::memcpy(at + 18, stamp, sizeof stamp);
    at[25] = 2;
    PutIsoBoth16(at + 28, 1);
    at[32] = 1;
    at[33] = 0;
}

// Appends one path table record to both tables; false when it does not fit.
bool AppendPathRecord(std::vector<uint8_t>& typeL, std::vector<uint8_t>& typeM, uint32_t& position,
                      const std::string& name, uint32_t extent, uint32_t parent) {
    // An odd name gets a pad byte so that the next record starts at an even offset. A 5-byte name
    // takes 8 + 5 + 1 = 14 bytes, the same sum computeDirectorySizes adds up.
    const std::size_t length = 8 + name.size() + (name.size() & 1);
    // Both tables are checked before either is written, so a record that does not fit leaves both
    // tables and the position unchanged.
    if (position + length > typeL.size() || position + length > typeM.size()) return false;
    for (std::vector<uint8_t>* table : {&typeL, &typeM}) {
        uint8_t* at = table->data() + position;
        std::memset(at, 0, length);
        at[0] = static_cast<uint8_t>(name.size());
        if (table == &typeL) {
            byteorder::PutLE32(at + 2, extent);
            byteorder::PutLE16(at + 6, parent);
        } else {
            byteorder::PutBE32(at + 2, extent);
            byteorder::PutBE16(at + 6, parent);
        }
        std::memcpy(at + 8, name.data(), name.size());
    }
    position += static_cast<uint32_t>(length);
    return true;
}

// A zeroed descriptor of the type with "CD001" and version 1.
void PutDescriptorHead(uint8_t* d, uint8_t type) {
    // This wipes the whole sector, so it has to run before any other field is written.
    std::memset(d, 0, kIsoSector);
    d[0] = type;
    std::memcpy(d + 1, "CD001", 5);
    d[6] = 1;
}

// The creation, modification, expiration and effective dates and the file structure version.
void PutDescriptorTail(uint8_t* d, Image::VolumeParams& params) {
    const std::string dates[] = {params.GetVolumeCreationDate(), params.GetVolumeModificationDate(),
                                 params.GetVolumeExpirationDate(), params.GetVolumeEffectiveDate()};
    // The four 17-byte stamps fill offsets 813 to 880, directly before the version byte at 881.
    for (int i = 0; i < 4; ++i) {
        uint8_t stamp[17];
        UDFBuilder::isoDate17(stamp, dates[i]);
        std::memcpy(d + 813 + 17 * i, stamp, sizeof stamp);
    }
    d[881] = 1;
}

// The current local time as a date text.
std::string NowDateText() {
    char text[kDateTimeTextBytes];
    FormatDateTimeText(static_cast<int32_t>(EngineTime::Now()), text);
    return std::string(text);
}

} // namespace

// Turns a 19-character date text into the descriptor form: 16 digits and a binary zone byte. A
// text of any other length, the empty one included, gives sixteen '0' characters and zone 0, which
// ISO 9660 reads as "not specified".
void UDFBuilder::isoDate17(uint8_t (&out)[17], const std::string& text) {
    std::memset(out, '0', 16);
    out[16] = 0;
    if (text.size() != 19) return;
    std::memcpy(out, text.data(), 16);
    out[16] = static_cast<uint8_t>(IsoZoneOf(text));
}

// Packs the same 19-character text into the 7 binary bytes of a directory record: years since
// 1900, month, day, hour, minute, second and zone. A text of any other length gives seven zero
// bytes.
void UDFBuilder::isoDate7(uint8_t (&out)[7], const std::string& text) {
    std::memset(out, 0, sizeof out);
    if (text.size() != 19) return;
    const int year = TwoDigits(text, 0) * 100 + TwoDigits(text, 2);
    out[0] = static_cast<uint8_t>(year - 1900);
    // The pairs start at index 4, after the four year digits, and stop before the hundredths at
    // index 14, which this form has no place for.
    for (int i = 0; i < 5; ++i) out[1 + i] = static_cast<uint8_t>(TwoDigits(text, 4 + 2 * i));
    out[6] = static_cast<uint8_t>(IsoZoneOf(text));
}

// Works byte by byte and keeps the length: lower case becomes upper case, and a character outside
// the permitted set becomes '_'. "My Disc-1" gives "MY_DISC_1".
std::string UDFBuilder::filterDCharacters(const std::string& text, bool keepCommaAndSemicolon) {
    std::string out = text;
    for (char& c : out) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) continue;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!(keepCommaAndSemicolon && (c == ',' || c == ';')))
            c = '_';
    }
    return out;
}

// The wider character set for the publisher, preparer and application fields. Spaces and
// parentheses survive here, so "(NoRev)" becomes "(NOREV)", where filterDCharacters would replace
// them.
std::string UDFBuilder::filterACharacters(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // The range tests below need the unsigned value, because a plain char above 0x7F may be
        // negative.
        const auto u = static_cast<uint8_t>(c);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) continue;
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
            continue;
        }
        const bool kept = (u >= 0x20 && u <= 0x22) || (u >= 0x25 && u <= 0x2B) || (u >= 0x2D && u <= 0x2F) ||
                          (u >= 0x3A && u <= 0x3F) || u == 0x5F;
        if (!kept) c = '_';
    }
    return out;
}

// Expects text that has already been filtered, since a name made only of replaced characters, such
// as "---", has become "___" by then. Empty text also gets the default, because all_of is true for
// an empty range.
std::string UDFBuilder::defaultVolumeName(const std::string& text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return c == '_'; })) return "DVDVOLUME";
    return text;
}

// Collects the identifiers from the script's options in their wide form. Filtering and cutting to
// field width are left to the descriptor writers, as the two descriptors have different rules.
void UDFBuilder::fillVolumeParams(Image::VolumeParams& params, Image::ImageScript& script) {
    Image::ImageOptions options;
    script.GetOptions(options);
    params.SetVolumeId(options.GetVolumeId());
    params.SetVolumeSetId(options.GetVolumeSetId());
    params.SetPublisherId(options.GetPublisherId());
    params.SetDataPreparerId(options.GetDataPreparerId());
    params.SetCopyrightFileId(options.GetCopyrightFileId());
    params.SetAbstractFileId(options.GetAbstractFileId());
    params.SetBibliographicFileId(options.GetBibliographicFileId());
    // The - 1 leaves out the literal's terminating zero, which would otherwise become a character
    // of the identifier.
    params.SetApplicationId(std::u16string(std::begin(kApplicationId), std::end(kApplicationId) - 1));
    const std::string now = NowDateText();
    params.SetVolumeCreationDate(now);
    params.SetVolumeModificationDate(now);
    // An empty text is how "no date" is passed on; isoDate17 turns it into the unspecified date.
    params.SetVolumeExpirationDate("");
    params.SetVolumeEffectiveDate("");
}

// Must run before buildPathTable and the descriptor writer, which use the sizes it stores. The
// totals start afresh on each call, so a repeated call does not add to the earlier result. The
// path table is rounded up to whole sectors: 2049 bytes take 2.
int32_t UDFBuilder::sizeIsoTree(Image::DirEntry& root) {
    isoPathTableBytes_ = kRootPathRecordBytes;
    isoDirectorySectors_ = 0;
    const int32_t result = computeDirectorySizes(root, isoPathTableBytes_, isoDirectorySectors_, false);
    isoPathTableSectors_ = (isoPathTableBytes_ + kIsoSector - 1) / kIsoSector;
    return result;
}

// The same for the Joliet tree, with its own totals. Names take two bytes per character and there
// is no depth limit, so the results can differ from the ISO 9660 ones.
int32_t UDFBuilder::sizeJolietTree(Image::DirEntry& root) {
    jolietPathTableBytes_ = kRootPathRecordBytes;
    jolietDirectorySectors_ = 0;
    const int32_t result = computeDirectorySizes(root, jolietPathTableBytes_, jolietDirectorySectors_, true);
    jolietPathTableSectors_ = (jolietPathTableBytes_ + kIsoSector - 1) / kIsoSector;
    return result;
}

// Walks the tree with an explicit stack, simulating how writeDirectory will pack the records, and
// stores the sector count of each directory and file. The packing rules here and there must stay
// identical, or the extents given out later will not match the stream position.
int32_t UDFBuilder::computeDirectorySizes(Image::DirEntry& root, uint32_t& pathTableBytes,
                                          uint32_t& directorySectors, bool joliet) {
    // One frame per open directory; a sub-directory is sized completely before its next sibling.
    struct Frame {
        Image::DirEntry directory;
        Image::DirEntryArray entries;
        uint32_t next;
        uint32_t level; // the root is level 1
        uint32_t used;
        uint32_t sectors;
    };
    std::vector<Frame> open;
    // A directory starts with one sector holding "." and "..", so even an empty one has size 1.
    open.push_back(Frame{root, root.GetEntries(), 0, 1, kDotRecordsBytes, 1});
    while (!open.empty()) {
        Frame& frame = open.back();
        // All children are accounted for, so the sector count is final. It is set through the
        // frame's copy of the entry while later passes fetch entries anew, so this relies on such
        // copies referring to the same entry.
        if (frame.next >= frame.entries.GetCount()) {
            if (joliet)
                frame.directory.SetSectorsJoliet(frame.sectors);
            else
                frame.directory.SetSectors(frame.sectors);
            // In the ISO 9660 tree, directories below the depth limit are never written by
            // addDirectoryEntries, so their sectors must not be counted as disc space.
            if (joliet || frame.level <= isoDepthLimit_) directorySectors += frame.sectors;
            open.pop_back();
            continue;
        }
        Image::DirEntry child = frame.entries.GetEntry(frame.next++);
        // Measured in bytes as RecordName will deliver them. A Joliet name is always an even
        // number of bytes, so its record always gets the pad byte.
        const uint32_t n = joliet ? 2 * static_cast<uint32_t>(child.GetNameJoliet().size())
                                  : static_cast<uint32_t>(child.GetNameIso9660().size());
        uint32_t record = 39 + n + (n % 2 == 0 ? 1 : 0);
        uint64_t records = 1;
        const uint32_t level = frame.level;
        bool descend = false;
        if (child.GetIsDirectory()) {
            // The child is at level + 1, so with a limit of 8 a directory found at level 7 still
            // gets a path table record and one found at level 8 does not.
            if (joliet || level < isoDepthLimit_) {
                pathTableBytes += 8 + n + (n & 1);
            } else {
                // Asks once per builder: after consent the flag lets later deep directories pass
                // without another question.
                if (!deepDirectoriesConfirmed_) {
                    TesmarSimpleAlert alert;
                    if (!alert.ConfirmOrRaise(builderMessage(-27324)))
                        ThrowTesmarMessage(builderMessage(-19012));
                    deepDirectoriesConfirmed_ = true;
                }
                std::string shown = child.GetPathname();
                if (shown.empty()) child.GetName(&shown);
                DebugPrintf("Found Directory beyond 8 levels for ISO9660: %s\n", shown.c_str());
            }
            // Directories beyond the limit are entered too, because the files in them still need
            // their sector counts and cooked sizes.
            descend = true;
        } else {
            const uint32_t s = sectorHeaders_ && child.GetNeedsSectorHeader() ? kHeadedSector : kIsoSector;
            const uint64_t raw = child.GetRawSize();
            // A file with sector headers must consist of whole 2054-byte units, otherwise the
            // header bytes could not be taken out sector by sector.
            if (s == kHeadedSector && raw % kHeadedSector != 0) {
                std::string name;
                child.GetName(&name);
                DebugPrintf(
                    "Found file \"%s\" in VIDEO_TS with a length that is not an integer number of sectors!\n",
                    name.c_str());
                ThrowFileErrorMessageForPath(builderMessage(-27303), name);
            }
            // Rounds up, and a plain file of 0 bytes still occupies one sector. A plain file of
            // 2049 bytes takes 2.
            uint64_t sectors = raw / s;
            if (raw % s != 0 || sectors == 0) ++sectors;
            // The cooked size is what the directory records state, without the 6 header bytes per
            // sector: 4108 raw bytes are 2 sectors and 4096 cooked bytes.
            child.SetCookedSize(s == kHeadedSector ? raw - 6 * sectors : raw);
            if (joliet)
                child.SetSectorsJoliet(static_cast<uint32_t>(sectors));
            else
                child.SetSectors(static_cast<uint32_t>(sectors));
            record += joliet ? 4 : 2;
            // Uses the cooked size just set, the same value writeDirectory reads when it splits
            // the file.
            records = FileRecordCount(child.GetCookedSize());
        }
        for (uint64_t piece = 0; piece < records; ++piece) {
            // A record that does not fit moves whole to the next sector: with 2030 bytes used, a
            // 54-byte record opens a new sector, which then has 54 bytes used. Each piece of a
            // large file is a separate record and may fall on either side of the boundary.
            if (frame.used + record <= kIsoSector) {
                frame.used += record;
            } else {
                frame.sectors += 1;
                frame.used = record;
            }
        }
        // Adding a frame may reallocate the stack, so `frame` must not be used after this point in
        // the pass.
        if (descend) open.push_back(Frame{child, child.GetEntries(), 0, level + 1, kDotRecordsBytes, 1});
    }
    return 0;
}

// Gives each directory its extent and number and fills the little-endian and big-endian tables
// together. It needs the sector counts from the sizing pass of the same tree. Answers -1 when a
// record does not fit the table buffers.
int32_t UDFBuilder::buildPathTable(Image::DirEntry& root, uint32_t firstExtent, bool joliet) {
    PathTables& tables = joliet ? jolietTables_ : isoTables_;
    tables.position = 0;
    uint32_t extent = firstExtent;
    uint32_t number = 1;
    auto place = [&](Image::DirEntry& directory, const std::string& name, uint32_t parent) {
        if (!AppendPathRecord(tables.typeL, tables.typeM, tables.position, name, extent, parent))
            return false;
        if (joliet)
            directory.SetExtentJoliet(extent);
        else
            directory.SetExtent(extent);
        directory.SetDirectoryNumber(number++);
        // Directories lie back to back. With firstExtent 300 and a one-sector root, a first child
        // of 2 sectors gets 301 and the second child 303.
        extent += DirectorySectors(directory, joliet);
        return true;
    };
    // The root has number 1 and is its own parent, and its name is a single zero byte.
    if (!place(root, std::string(1, '\0'), 1)) return -1;
    // Level by level from the root, each level in tree order: the order of the directories on disc.
    std::vector<Image::DirEntry> level{root};
    // Each pass places the children of one level, so the last pass at depth isoDepthLimit_ - 1
    // places the deepest permitted directories, the same set the sizing pass counted.
    for (uint32_t depth = 1; !level.empty() && (joliet || depth < isoDepthLimit_); ++depth) {
        std::vector<Image::DirEntry> below;
        for (Image::DirEntry& parent : level) {
            Image::DirEntryArray entries = parent.GetEntries();
            const uint32_t count = entries.GetCount();
            for (uint32_t i = 0; i < count; ++i) {
                Image::DirEntry child = entries.GetEntry(i);
                if (!child.GetIsDirectory()) continue;
                if (!place(child, RecordName(child, joliet), parent.GetDirectoryNumber())) return -1;
                below.push_back(std::move(child));
            }
        }
        level = std::move(below);
    }
    // The buffers keep their size between calls, so what a longer earlier table left behind the
    // last record has to be cleared.
    std::fill(tables.typeL.begin() + tables.position, tables.typeL.end(), uint8_t{0});
    std::fill(tables.typeM.begin() + tables.position, tables.typeM.end(), uint8_t{0});
    return 0;
}

// Writes the directories one after another from the stream's current position, which must already
// be the root's extent. Stops at the first nonzero code from a write and passes it on.
int32_t UDFBuilder::addDirectoryEntries(rt_stream* stream, Image::DirEntry& root, bool joliet) {
    // (directory, its parent) level by level in tree order, the order buildPathTable gave them.
    std::vector<std::pair<Image::DirEntry, Image::DirEntry>> level{{root, root}};
    // Counts from 0 because each pass writes the level itself, not its children: a limit of 8
    // writes levels 1 to 8, the ones that buildPathTable placed.
    for (uint32_t depth = 0; !level.empty() && (joliet || depth < isoDepthLimit_); ++depth) {
        std::vector<std::pair<Image::DirEntry, Image::DirEntry>> below;
        for (auto& [directory, parent] : level) {
            if (const int32_t code = writeDirectory(stream, directory, parent, joliet); code != 0)
                return code;
            Image::DirEntryArray entries = directory.GetEntries();
            const uint32_t count = entries.GetCount();
            for (uint32_t i = 0; i < count; ++i) {
                Image::DirEntry child = entries.GetEntry(i);
                if (child.GetIsDirectory()) below.emplace_back(std::move(child), directory);
            }
        }
        level = std::move(below);
    }
    return 0;
}

int32_t UDFBuilder::writeDirectory(rt_stream* stream, Image::DirEntry& directory, Image::DirEntry& parent,
                                   bool joliet) {
    const uint32_t extent = DirectoryExtent(directory, joliet);
    const int64_t position = stream->GetWritePos() / kIsoSector;
    if (position != int64_t{extent}) {
        DebugPrintf("UDFBuilder::addDirectoryEntriesAtLevel() - Directory mismatch, current pos = %lld"
                    "Current extent = %u\nFile = %s\n",
                    static_cast<long long>(position), extent, directory.GetPathname().c_str());
        // The records would point at sectors that hold something else.
        ThrowFileErrorMessageForPath(builderMessage(-19024), Image::GetFullPath(directory));
    }
    std::vector<uint8_t> sector(kIsoSector, 0);
    const std::string date = directory.GetRecordingDate();
    // A directory's data length is always whole sectors, including the unused end of the last one.
    PutDotRecord(sector.data(), 0, extent, DirectorySectors(directory, joliet) * kIsoSector, date);
    // For the root the caller passes the root as its own parent, so ".." points back to the same
    // extent as ".".
    PutDotRecord(sector.data() + kDotRecordBytes, 1, DirectoryExtent(parent, joliet),
                 DirectorySectors(parent, joliet) * kIsoSector, parent.GetRecordingDate());
    uint32_t used = 2 * kDotRecordBytes;
    uint32_t written = 0;
    Image::DirEntryArray entries = directory.GetEntries();
    const uint32_t count = entries.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const Image::DirEntry child = entries.GetEntry(i);
        const bool isDirectory = child.GetIsDirectory();
        const std::string name = RecordName(child, joliet);
        uint8_t systemUse[6] = {};
        // Copy control data is recorded only for files with sector headers and a nonzero value.
        // The low two bits go to bits 4 and 5 under the set top bit: 3 gives 0xB0.
        if (!isDirectory && child.GetNeedsSectorHeader() && child.GetCgms() != 0) {
            systemUse[0] = static_cast<uint8_t>(0x80 | ((child.GetCgms() & 3) << 4));
            systemUse[2] = static_cast<uint8_t>(child.GetProtectionSystemType());
        }
        // Has to equal both the length PutDirectoryRecord will return and the one
        // computeDirectorySizes assumed, because the fit is tested before the record is written.
        const uint32_t length = kRecordFixedBytes + static_cast<uint32_t>(name.size()) +
                                (isDirectory ? 0 : (joliet ? 4 : 2)) + (name.size() % 2 == 0 ? 1 : 0) +
                                kSystemUseBytes;
        const uint64_t bytes =
            isDirectory ? uint64_t{DirectorySectors(child, joliet)} * kIsoSector : child.GetCookedSize();
        const uint64_t records = isDirectory ? 1 : FileRecordCount(bytes);
        // File data is on the disc once and both trees point to it, so a file has one extent; only
        // directories have a separate Joliet one.
        uint32_t childExtent = isDirectory && joliet ? child.GetExtentJoliet() : child.GetExtent();
        for (uint64_t piece = 0; piece < records; ++piece) {
            if (used + length > kIsoSector) {
                if (const int32_t code = stream->Write(sector.data(), kIsoSector, &written); code != 0)
                    return code;
                // The buffer is reused, and the zeros after the last record are what tells a
                // reader that the sector holds no more records.
                std::fill(sector.begin(), sector.end(), uint8_t{0});
                used = 0;
            }
            const bool last = piece + 1 == records;
            // For the 5 GiB file the first record states 4294965248 bytes and the last one the
            // remaining 1073743872. With a single record nothing is subtracted.
            const uint32_t dataLength =
                static_cast<uint32_t>(last ? bytes - piece * kIsoLargestExtentBytes : kIsoLargestExtentBytes);
            used += PutDirectoryRecord(sector.data() + used, childExtent, dataLength,
                                       child.GetRecordingDate(), isDirectory, name, joliet, systemUse,
                                       last ? 0 : kIsoMultiExtentRecordFlag);
            // A full piece covers 4294965248 / 2048 = 2097151 sectors, so the next piece starts
            // directly behind it.
            childExtent += static_cast<uint32_t>(kIsoLargestExtentBytes / kIsoSector);
        }
    }
    // The last sector is still in the buffer, with at least "." and ".." if nothing else was
    // added. Writing it brings the total to the sector count of the sizing pass, so the next
    // directory starts at its own extent.
    return stream->Write(sector.data(), kIsoSector, &written);
}

// Fills the type 1 descriptor at the byte offsets ISO 9660 fixes. The sizes, start sectors and
// volume size it reads must be final by now, since it only copies them.
void UDFBuilder::writePrimaryVolumeDescriptor(std::span<uint8_t, 2048> buffer, Image::DirEntry& root) {
    uint8_t* d = buffer.data();
    Image::VolumeParams params;
    Image::GetVolumeParams(root, params);
    PutDescriptorHead(d, 1);
    PutPadded(d + 8, 32, "");
    // The default is applied after the filter, so a name with no usable character is caught as
    // well.
    PutPadded(d + 40, 32, defaultVolumeName(filterDCharacters(WideToNarrow(params.GetVolumeId()), false)));
    PutIsoBoth32(d + 80, volumeSpaceSize_);
    PutIsoBoth16(d + 120, 1);
    PutIsoBoth16(d + 124, 1);
    PutIsoBoth16(d + 128, kIsoSector);
    PutIsoBoth32(d + 132, isoPathTableBytes_);
    byteorder::PutLE32(d + 140, isoPathTableStart_);
    // The big-endian table follows the little-endian one directly, both taking the same number of
    // sectors. The fields for optional second copies, at 144 and 152, stay zero.
    byteorder::PutBE32(d + 148, isoPathTableStart_ + isoPathTableSectors_);
    PutRootRecord(d + 156, isoDirectoryStart_, root.GetSectors() * kIsoSector, root.GetRecordingDate());
    PutPadded(d + 190, 128,
              defaultVolumeName(filterDCharacters(WideToNarrow(params.GetVolumeSetId()), false)));
    PutPadded(d + 318, 128, filterACharacters(WideToNarrow(params.GetPublisherId())));
    PutPadded(d + 446, 128, filterACharacters(WideToNarrow(params.GetDataPreparerId())));
    PutPadded(d + 574, 128, filterACharacters(WideToNarrow(params.GetApplicationId())));
    PutPadded(d + 702, 37, filterDCharacters(WideToNarrow(params.GetCopyrightFileId()), true));
    PutPadded(d + 739, 37, filterDCharacters(WideToNarrow(params.GetAbstractFileId()), true));
    PutPadded(d + 776, 37, filterDCharacters(WideToNarrow(params.GetBibliographicFileId()), true));
    PutDescriptorTail(d, params);
}

// Fills the type 2 descriptor with the same layout but the Joliet tree's values. The text stays
// wide and is padded with zeros instead of spaces.
void UDFBuilder::writeJolietVolumeDescriptor(std::span<uint8_t, 2048> buffer, Image::DirEntry& root) {
    uint8_t* d = buffer.data();
    Image::VolumeParams params;
    Image::GetVolumeParams(root, params);
    PutDescriptorHead(d, 2);
    std::u16string volumeId = params.GetVolumeId();
    replaceReservedCharacters(volumeId);
    PutWideBigEndian(d + 40, 32, volumeId, 16);
    PutIsoBoth32(d + 80, volumeSpaceSize_);
    // This escape sequence marks the descriptor as Joliet with UCS-2 level 3; without it a reader
    // would not take the names as big-endian UCS-2.
    std::memcpy(d + 88, "%/E", 3);
    PutIsoBoth16(d + 120, 1);
    PutIsoBoth16(d + 124, 1);
    PutIsoBoth16(d + 128, kIsoSector);
    PutIsoBoth32(d + 132, jolietPathTableBytes_);
    byteorder::PutLE32(d + 140, jolietPathTableStart_);
    byteorder::PutBE32(d + 148, jolietPathTableStart_ + jolietPathTableSectors_);
    PutRootRecord(d + 156, jolietDirectoryStart_, root.GetSectorsJoliet() * kIsoSector,
                  root.GetRecordingDate());
    PutWideBigEndian(d + 190, 128, params.GetVolumeSetId(), 64);
    PutWideBigEndian(d + 318, 128, params.GetPublisherId(), 64);
    PutWideBigEndian(d + 446, 128, params.GetDataPreparerId(), 64);
    PutWideBigEndian(d + 574, 128, params.GetApplicationId(), 64);
    // The three file identifier fields are 37 bytes wide, an odd number, so the text is limited to
    // 16 whole characters.
    PutWideBigEndian(d + 702, 37, params.GetCopyrightFileId(), 16);
    PutWideBigEndian(d + 739, 37, params.GetAbstractFileId(), 16);
    PutWideBigEndian(d + 776, 37, params.GetBibliographicFileId(), 16);
    PutDescriptorTail(d, params);
}
