// BIN/CUE image of a Video CD folder: mode 2 raw sectors, a minimal ISO 9660 volume descriptor set
// and the cue sheet that names the MPEG tracks.
#include "examples/vcd_disc/VcdBinCue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "base/StreamRest.h"
#include "dvd/vcd/control/SVCDUnits.h"

namespace vcddisc {

namespace {

constexpr uint32_t kRawBytes = 2352;
constexpr uint32_t kForm1Bytes = 2048;
constexpr uint32_t kForm2Bytes = 2324;
constexpr uint32_t kDiscLead = 150; // disc address of LSN 0
constexpr uint32_t kSegmentUnit = 150;
// LSNs of the control files: INFO, ENTRIES, LOT (32 sectors), PSD.
constexpr uint32_t kInfoLsn = 150;
constexpr uint32_t kEntriesLsn = 151;
constexpr uint32_t kLotLsn = 152;
constexpr uint32_t kLotSectors = 32;
constexpr uint32_t kPsdLsn = 184;
// The ISO 9660 structures of track 1: descriptors at 16 and 17, the root directory at 18, the path
// tables at 19 (little-endian) and 20 (big-endian).
constexpr uint32_t kPvdLsn = 16;
constexpr uint32_t kRootLsn = 18;
constexpr uint32_t kPathLLsn = 19;
constexpr uint32_t kPathMLsn = 20;

constexpr uint8_t kSubmodeData = 0x08;
constexpr uint8_t kSubmodeForm2 = 0x20;
// An MPEG track's sector without video or audio (padding, empty): form 2, real time.
constexpr uint8_t kSubmodeTrackEmpty = 0x60;

std::vector<uint8_t> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(streamrest::ReadRest(in));
}

uint64_t HostFileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + path);
    return static_cast<uint64_t>(in.tellg());
}

void PutLE32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutBE32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}
void PutBoth32(uint8_t* at, uint32_t v) {
    PutLE32(at, v);
    PutBE32(at + 4, v);
}
void PutBoth16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}
void PutText(uint8_t* at, std::size_t width, const std::string& text) {
    std::memset(at, ' ', width);
    std::memcpy(at, text.data(), std::min(width, text.size()));
}

// One file or folder of the ISO 9660 tree: a name as recorded ("INFO.VCD;1"), its first LSN and its
// length in bytes; form 2 files are the MPEG tracks and segment items.
struct IsoEntry {
    std::string name;
    uint32_t lsn;
    uint32_t bytes;
    bool folder;
    bool form2;
};

// The bytes of a directory record of that name: 33, the name padded to an even length, the XA field.
std::size_t DirRecordLength(const std::string& name) {
    return 33 + name.size() + (name.size() % 2 == 0 ? 1 : 0) + 14;
}

// A directory record with the XA system use field (owner 0, attributes, "XA", file number 1). The
// names "\0" and "\1" are the folder itself and its parent. Answers the record's length.
std::size_t PutDirRecord(uint8_t* at, const IsoEntry& entry) {
    const std::size_t nameBytes = entry.name.size();
    const std::size_t length = DirRecordLength(entry.name);
    const std::size_t base = length - 14;
    at[0] = static_cast<uint8_t>(length);
    PutBoth32(at + 2, entry.lsn);
    PutBoth32(at + 10, entry.bytes);
    at[18] = 100; // 2000-01-01 00:00:00 GMT
    at[19] = 1;
    at[20] = 1;
    at[25] = entry.folder ? 0x02 : 0x00;
    PutBoth16(at + 28, 1);
    at[32] = static_cast<uint8_t>(nameBytes);
    std::memcpy(at + 33, entry.name.data(), nameBytes);
    uint8_t* xa = at + base;
    const uint16_t attributes = entry.folder ? 0x8D55 : (entry.form2 ? 0x1555 : 0x0D55);
    xa[4] = static_cast<uint8_t>(attributes >> 8);
    xa[5] = static_cast<uint8_t>(attributes);
    xa[6] = 'X';
    xa[7] = 'A';
    xa[8] = entry.form2 ? 1 : 0;
    return length;
}

// The root record of the volume descriptor: 34 bytes, no system use.
void PutRootRecord(uint8_t* at, uint32_t bytes) {
    at[0] = 34;
    PutBoth32(at + 2, kRootLsn);
    PutBoth32(at + 10, bytes);
    at[18] = 100;
    at[19] = 1;
    at[20] = 1;
    at[25] = 0x02;
    PutBoth16(at + 28, 1);
    at[32] = 1;
}

// The image as LSN-indexed user data: what each sector of the control area, the ISO 9660 tree and
// the segment items holds and how it is marked, kept in memory; the MPEG tracks after them are only
// noted and read from their files while the image is written, one sector at a time.
struct Sector {
    std::vector<uint8_t> data; // empty: an empty form 2 sector
    uint8_t submode = kSubmodeForm2;
    uint8_t coding = 0;
    uint8_t channel = 0;
};

class Image {
public:
    Sector& At(uint32_t lsn, const std::string& owner) {
        if (lsn >= sectors_.size()) sectors_.resize(lsn + 1);
        if (taken_.size() < sectors_.size()) taken_.resize(sectors_.size(), false);
        if (taken_[lsn])
            throw std::runtime_error(owner + " overlaps another piece at LSN " + std::to_string(lsn));
        taken_[lsn] = true;
        return sectors_[lsn];
    }
    void PutForm1(uint32_t lsn, const uint8_t* data, std::size_t size, const std::string& owner) {
        Sector& s = At(lsn, owner);
        s.data.assign(kForm1Bytes, 0);
        std::memcpy(s.data.data(), data, std::min<std::size_t>(size, kForm1Bytes));
        s.submode = kSubmodeData;
    }
    void PutFile(uint32_t lsn, uint32_t maxSectors, const std::string& path) {
        if (path.empty()) return;
        const std::vector<uint8_t> bytes = ReadWhole(path);
        const uint32_t count = static_cast<uint32_t>((bytes.size() + kForm1Bytes - 1) / kForm1Bytes);
        if (count > maxSectors) throw std::runtime_error(path + " is longer than its place");
        for (uint32_t i = 0; i < count; ++i)
            PutForm1(lsn + i, bytes.data() + i * kForm1Bytes,
                     std::min<std::size_t>(kForm1Bytes, bytes.size() - i * kForm1Bytes), path);
    }
    // 2324-byte sectors of an MPEG file, marked by their packs; answers the number of sectors.
    uint32_t PutMpeg(uint32_t lsn, const std::string& path) {
        const std::vector<uint8_t> bytes = ReadWhole(path);
        if (bytes.size() % kForm2Bytes != 0)
            throw std::runtime_error(path + " is not whole 2324-byte sectors");
        const uint32_t count = static_cast<uint32_t>(bytes.size() / kForm2Bytes);
        for (uint32_t i = 0; i < count; ++i) {
            Sector& s = At(lsn + i, path);
            s.data.assign(bytes.begin() + long(i) * kForm2Bytes, bytes.begin() + long(i + 1) * kForm2Bytes);
            ClassifyTrackSector(s.data.data(), s.submode, s.coding, s.channel);
        }
        return count;
    }
    // An MPEG track of whole 2324-byte sectors from `lsn`, after every piece placed so far; answers
    // its number of sectors.
    uint32_t AddTrack(uint32_t lsn, const std::string& path) {
        const uint64_t bytes = HostFileSize(path);
        if (bytes % kForm2Bytes != 0) throw std::runtime_error(path + " is not whole 2324-byte sectors");
        if (lsn < Size()) throw std::runtime_error(path + " begins before the pieces ahead of it end");
        const uint32_t count = static_cast<uint32_t>(bytes / kForm2Bytes);
        tracks_.push_back({lsn, count, path});
        end_ = lsn + count;
        return count;
    }
    void Reserve(uint32_t end) {
        if (end > sectors_.size()) sectors_.resize(end);
        end_ = std::max(end_, end);
    }
    uint32_t Size() const { return std::max(end_, static_cast<uint32_t>(sectors_.size())); }

    // Every sector from LSN 0 to Size() as raw 2352-byte sectors into `out`; the tracks are read as
    // they are written. A track file that ends early or cannot be read raises its name.
    void WriteRaw(std::ostream& out) const {
        constexpr uint32_t kRunSectors = 64;
        std::array<uint8_t, kRawBytes> raw{};
        std::vector<uint8_t> data(size_t(kRunSectors) * kForm2Bytes);
        std::vector<uint8_t> runRaw(size_t(kRunSectors) * kRawBytes);
        const Sector empty;
        uint32_t lsn = 0;
        for (const TrackPiece& track : tracks_) {
            for (; lsn < track.lsn; ++lsn)
                WriteHeld(out, lsn < sectors_.size() ? sectors_[lsn] : empty, lsn, raw);
            // The track in runs of kRunSectors: one read, the raw sectors made in memory, one write.
            std::ifstream in(track.path, std::ios::binary);
            if (!in) throw std::runtime_error("cannot read " + track.path);
            for (uint32_t done = 0; done < track.count;) {
                const uint32_t run = std::min(kRunSectors, track.count - done);
                if (!in.read(reinterpret_cast<char*>(data.data()), std::streamsize(run) * kForm2Bytes))
                    throw std::runtime_error("cannot read " + track.path);
                for (uint32_t i = 0; i < run; ++i) {
                    const uint8_t* sector = data.data() + size_t(i) * kForm2Bytes;
                    uint8_t submode = 0, coding = 0, channel = 0;
                    ClassifyTrackSector(sector, submode, coding, channel);
                    MakeRawSector(lsn + i, channel, submode, coding, sector, kForm2Bytes,
                                  runRaw.data() + size_t(i) * kRawBytes);
                }
                out.write(reinterpret_cast<const char*>(runRaw.data()), std::streamsize(run) * kRawBytes);
                done += run;
                lsn += run;
            }
        }
        for (; lsn < Size(); ++lsn) WriteHeld(out, lsn < sectors_.size() ? sectors_[lsn] : empty, lsn, raw);
    }

private:
    struct TrackPiece {
        uint32_t lsn, count;
        std::string path;
    };
    static void WriteHeld(std::ostream& out, const Sector& s, uint32_t lsn,
                          std::array<uint8_t, kRawBytes>& raw) {
        MakeRawSector(lsn, s.channel, s.submode, s.coding, s.data.empty() ? nullptr : s.data.data(),
                      static_cast<uint32_t>(s.data.size()), raw.data());
        out.write(reinterpret_cast<const char*>(raw.data()), raw.size());
    }

    std::vector<Sector> sectors_;
    std::vector<bool> taken_;
    std::vector<TrackPiece> tracks_;
    uint32_t end_ = 0;
};

// The folders of the disc's ISO 9660 tree, in name order, each with its files in name order.
struct IsoFolder {
    std::string name;
    std::vector<IsoEntry> files;
};

void PutIsoStructures(Image& image, const std::string& label, uint32_t totalSectors,
                      const std::vector<IsoFolder>& folders) {
    // A record never crosses a sector: a folder takes as many sectors as its records fill so, one at
    // the least, and the folders lie one after another from the sector after the path tables.
    const auto recordsOf = [](const IsoFolder& folder) {
        std::vector<std::size_t> lengths(2, DirRecordLength(std::string(1, '\0'))); // itself, its parent
        for (const IsoEntry& entry : folder.files) lengths.push_back(DirRecordLength(entry.name));
        return lengths;
    };
    std::vector<uint32_t> folderSectors;
    std::vector<uint32_t> folderStarts;
    uint32_t nextLsn = kPathMLsn + 1;
    for (const IsoFolder& folder : folders) {
        uint32_t sectors = 1;
        std::size_t at = 0;
        for (const std::size_t length : recordsOf(folder)) {
            if (at + length > kForm1Bytes) {
                ++sectors;
                at = 0;
            }
            at += length;
        }
        folderStarts.push_back(nextLsn);
        folderSectors.push_back(sectors);
        nextLsn += sectors;
    }
    if (nextLsn > kInfoLsn) throw std::runtime_error("too many folders or files");
    const auto folderLsn = [&](std::size_t i) { return folderStarts[i]; };

    std::array<uint8_t, kForm1Bytes> pvd{};
    pvd[0] = 1;
    std::memcpy(&pvd[1], "CD001", 5);
    pvd[6] = 1;
    PutText(&pvd[8], 32, "CD-RTOS CD-BRIDGE");
    PutText(&pvd[40], 32, label);
    PutBoth32(&pvd[80], totalSectors);
    PutBoth16(&pvd[120], 1);
    PutBoth16(&pvd[124], 1);
    PutBoth16(&pvd[128], kForm1Bytes);
    std::vector<uint8_t> pathL, pathM;
    const auto addPath = [&](const std::string& name, uint32_t lsn) {
        const std::size_t at = pathL.size();
        const std::size_t size = 8 + name.size() + name.size() % 2;
        pathL.resize(at + size, 0);
        pathM.resize(at + size, 0);
        pathL[at] = pathM[at] = static_cast<uint8_t>(name.size());
        PutLE32(&pathL[at + 2], lsn);
        PutBE32(&pathM[at + 2], lsn);
        pathL[at + 6] = 1;
        pathM[at + 7] = 1;
        std::memcpy(&pathL[at + 8], name.data(), name.size());
        std::memcpy(&pathM[at + 8], name.data(), name.size());
    };
    addPath(std::string(1, '\0'), kRootLsn);
    for (std::size_t i = 0; i < folders.size(); ++i) addPath(folders[i].name, folderLsn(i));
    PutBoth32(&pvd[132], static_cast<uint32_t>(pathL.size()));
    PutLE32(&pvd[140], kPathLLsn);
    PutBE32(&pvd[148], kPathMLsn);
    PutRootRecord(&pvd[156], kForm1Bytes);
    PutText(&pvd[190], 128, "");
    PutText(&pvd[318], 128, "");
    PutText(&pvd[446], 128, "");
    PutText(&pvd[574], 128, "");
    PutText(&pvd[702], 37 * 3, "");
    for (int date = 0; date < 4; ++date) std::memset(&pvd[813 + 17 * date], '0', 16);
    pvd[881] = 1;
    std::memcpy(&pvd[1024], "CD-XA001", 8);
    image.PutForm1(kPvdLsn, pvd.data(), pvd.size(), "volume descriptor");

    std::array<uint8_t, kForm1Bytes> terminator{};
    terminator[0] = 255;
    std::memcpy(&terminator[1], "CD001", 5);
    terminator[6] = 1;
    image.PutForm1(kPvdLsn + 1, terminator.data(), terminator.size(), "descriptor terminator");
    image.PutForm1(kPathLLsn, pathL.data(), pathL.size(), "path table");
    image.PutForm1(kPathMLsn, pathM.data(), pathM.size(), "path table");

    // A folder's sectors: itself, its parent, then its entries, each record in the sector it fits.
    const auto putFolder = [&](uint32_t lsn, uint32_t sectors, uint32_t parent,
                               const std::vector<IsoEntry>& entries, const std::string& owner) {
        std::vector<IsoEntry> records = {{std::string(1, '\0'), lsn, sectors * kForm1Bytes, true, false},
                                         {std::string(1, '\1'), parent, kForm1Bytes, true, false}};
        records.insert(records.end(), entries.begin(), entries.end());
        std::array<uint8_t, kForm1Bytes> sector{};
        std::size_t at = 0;
        uint32_t written = 0;
        for (const IsoEntry& entry : records) {
            if (at + DirRecordLength(entry.name) > kForm1Bytes) {
                if (written + 1 >= sectors) throw std::runtime_error(owner + " holds too many files");
                image.PutForm1(lsn + written++, sector.data(), sector.size(), owner);
                sector.fill(0);
                at = 0;
            }
            at += PutDirRecord(&sector[at], entry);
        }
        image.PutForm1(lsn + written, sector.data(), sector.size(), owner);
    };
    std::vector<IsoEntry> top;
    for (std::size_t i = 0; i < folders.size(); ++i)
        top.push_back({folders[i].name, folderLsn(i), folderSectors[i] * kForm1Bytes, true, false});
    putFolder(kRootLsn, 1, kRootLsn, top, "root folder");
    for (std::size_t i = 0; i < folders.size(); ++i)
        putFolder(folderLsn(i), folderSectors[i], kRootLsn, folders[i].files, folders[i].name);
}

// The file name part of a host path, upper-cased, with the ISO 9660 version ";1".
std::string IsoFileName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name + ";1";
}

uint32_t HostFileBytes(const std::string& path) {
    return static_cast<uint32_t>(HostFileSize(path));
}

std::string CueTime(uint32_t lsn) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", lsn / (75 * 60), (lsn / 75) % 60, lsn % 75);
    return text;
}

} // namespace

void MakeRawSector(uint32_t lsn, uint8_t channel, uint8_t submode, uint8_t coding, const uint8_t* data,
                   uint32_t size, uint8_t* sector) {
    std::memset(sector, 0, kRawBytes);
    std::memset(sector + 1, 0xFF, 10);
    const uint32_t address = lsn + kDiscLead;
    sector[12] = SVCDToBCD(address / (75 * 60));
    sector[13] = SVCDToBCD((address / 75) % 60);
    sector[14] = SVCDToBCD(address % 75);
    sector[15] = 2;
    const uint8_t subheader[4] = {1, channel, submode, coding};
    std::memcpy(sector + 16, subheader, 4);
    std::memcpy(sector + 20, subheader, 4);
    const uint32_t room = (submode & kSubmodeForm2) != 0 ? kForm2Bytes : kForm1Bytes;
    if (data != nullptr) std::memcpy(sector + 24, data, std::min(size, room));
}

void ClassifyTrackSector(const uint8_t* data, uint8_t& submode, uint8_t& coding, uint8_t& channel) {
    submode = kSubmodeTrackEmpty;
    coding = 0;
    channel = 0;
    // A pack header (00 00 01 BA) of 12 (MPEG-1) or 14 + stuffing (MPEG-2) bytes, then packets: the
    // first packet that is not a system header decides.
    if (data[0] != 0 || data[1] != 0 || data[2] != 1 || data[3] != 0xBA) return;
    std::size_t at = (data[4] & 0xC0) == 0x40 ? 14 + (data[13] & 7) : 12;
    while (at + 6 <= kForm2Bytes && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1) {
        const uint8_t id = data[at + 3];
        if ((id & 0xF0) == 0xE0) {
            submode = 0x62;
            coding = 0x0F;
            channel = 1;
            return;
        }
        if ((id & 0xE0) == 0xC0) {
            submode = 0x64;
            coding = 0x7F;
            channel = 1;
            return;
        }
        if (id != 0xBB) return;
        at += 6 + ((std::size_t(data[at + 4]) << 8) | data[at + 5]);
    }
}

void WriteVcdBinCue(const BinCueLayout& layout, const std::string& bin, const std::string& cue) {
    Image image;
    // The control files: three fixed places, then one after the other.
    std::vector<uint32_t> controlLsns;
    uint32_t next = kPsdLsn;
    for (std::size_t i = 0; i < layout.control.size(); ++i) {
        const std::string& path = layout.control[i];
        const uint32_t fixed[] = {kInfoLsn, kEntriesLsn, kLotLsn};
        const uint32_t room[] = {1, 1, kLotSectors};
        const uint32_t lsn = i < 3 ? fixed[i] : next;
        controlLsns.push_back(lsn);
        image.PutFile(lsn, i < 3 ? room[i] : UINT32_MAX, path);
        if (i >= 3 && !path.empty()) next = lsn + (HostFileBytes(path) + kForm1Bytes - 1) / kForm1Bytes;
    }

    std::vector<uint32_t> extLsns;
    for (const std::string& path : layout.ext) {
        extLsns.push_back(next);
        image.PutFile(next, UINT32_MAX, path);
        next += (HostFileBytes(path) + kForm1Bytes - 1) / kForm1Bytes;
    }

    if (!layout.segments.empty() && layout.firstSegmentAddress < kDiscLead + image.Size())
        throw std::runtime_error("the segment area begins inside the control area");
    uint32_t lsn = layout.firstSegmentAddress - kDiscLead;
    std::vector<uint32_t> segmentLsns;
    for (const std::string& item : layout.segments) {
        segmentLsns.push_back(lsn);
        const uint32_t sectors = image.PutMpeg(lsn, item);
        lsn += SVCDSegmentUnits(sectors) * kSegmentUnit;
        image.Reserve(lsn);
    }
    std::vector<uint32_t> trackLsns;
    for (const BinCueLayout::Track& track : layout.tracks) {
        if (track.startAddress < kDiscLead + image.Size())
            throw std::runtime_error(track.file + " begins before the pieces ahead of it end");
        const uint32_t start = track.startAddress - kDiscLead;
        trackLsns.push_back(start);
        (void)image.AddTrack(start, track.file);
    }
    // The ISO 9660 tree names the control files, the segment items and the tracks where they lie.
    std::vector<IsoFolder> folders;
    IsoFolder tracks{layout.trackFolder, {}};
    for (std::size_t t = 0; t < layout.tracks.size(); ++t)
        tracks.files.push_back({IsoFileName(layout.tracks[t].file), trackLsns[t],
                                HostFileBytes(layout.tracks[t].file) / kForm2Bytes * kForm1Bytes, false,
                                true});
    if (!tracks.files.empty()) folders.push_back(tracks);
    IsoFolder items{"SEGMENT", {}};
    for (std::size_t i = 0; i < layout.segments.size(); ++i)
        items.files.push_back({IsoFileName(layout.segments[i]), segmentLsns[i],
                               HostFileBytes(layout.segments[i]) / kForm2Bytes * kForm1Bytes, false, true});
    if (!items.files.empty()) folders.push_back(items);
    IsoFolder control{layout.controlFolder, {}};
    for (std::size_t i = 0; i < layout.control.size(); ++i)
        if (!layout.control[i].empty())
            control.files.push_back({IsoFileName(layout.control[i]), controlLsns[i],
                                     HostFileBytes(layout.control[i]), false, false});
    std::sort(control.files.begin(), control.files.end(),
              [](const IsoEntry& a, const IsoEntry& b) { return a.name < b.name; });
    folders.push_back(control);
    IsoFolder ext{"EXT", {}};
    for (std::size_t i = 0; i < layout.ext.size(); ++i)
        ext.files.push_back(
            {IsoFileName(layout.ext[i]), extLsns[i], HostFileBytes(layout.ext[i]), false, false});
    std::sort(ext.files.begin(), ext.files.end(),
              [](const IsoEntry& a, const IsoEntry& b) { return a.name < b.name; });
    if (!ext.files.empty()) folders.push_back(ext);
    std::sort(folders.begin(), folders.end(),
              [](const IsoFolder& a, const IsoFolder& b) { return a.name < b.name; });
    PutIsoStructures(image, layout.volumeLabel, image.Size(), folders);

    // Both files are written under a ".part" name beside their own and moved into place when whole: a
    // failed write (a full disk) leaves neither part, and the pair of an earlier run stays as it was.
    const std::string binPart = bin + ".part";
    const std::string cuePart = cue + ".part";
    const auto fail = [&](const std::string& path) {
        const int error = errno;
        std::remove(binPart.c_str());
        std::remove(cuePart.c_str());
        throw std::runtime_error("cannot write " + path + ": " +
                                 (error != 0 ? std::strerror(error) : "the write failed"));
    };
    errno = 0;
    std::ofstream out(binPart, std::ios::binary | std::ios::trunc);
    if (!out) fail(bin);
    image.WriteRaw(out);
    out.close();
    if (!out) fail(bin);

    errno = 0;
    std::ofstream sheet(cuePart, std::ios::trunc);
    if (!sheet) fail(cue);
    std::string name = bin;
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    sheet << "FILE \"" << name << "\" BINARY\r\n";
    sheet << "  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n";
    for (std::size_t t = 0; t < trackLsns.size(); ++t) {
        char number[8];
        std::snprintf(number, sizeof number, "%02u", static_cast<unsigned>(t + 2));
        sheet << "  TRACK " << number << " MODE2/2352\r\n    INDEX 01 " << CueTime(trackLsns[t]) << "\r\n";
    }
    sheet.close();
    if (!sheet) fail(cue);
    errno = 0;
    if (std::rename(binPart.c_str(), bin.c_str()) != 0) fail(bin);
    if (std::rename(cuePart.c_str(), cue.c_str()) != 0) fail(cue);
}

} // namespace vcddisc
