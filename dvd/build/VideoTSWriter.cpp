// VIDEO_TS information files and the sector headers of an encrypted volume.
#include "dvd/build/VideoTSWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <ostream>
#include <sstream>
#include <utility>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/VobPackWriter.h"
#include "dvd/build/VolumeFolders.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/build/WriterStream.h"
#include "dvd/files/FileError.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/NavFileStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/VideoTSFileNames.h"
#include "outside/win32/CRuntime.h"
#include "outside/win32/files/Files.h"

namespace {

// Writes a volume's VIDEO_TS folder domain by domain: the manager first, then the title sets in
// list order, each with its IFO and BUP before its VOBs. Information records are serialised in
// memory, written out and, on an encrypted volume, rewritten with a header before every sector.
// VOB sectors instead come from the domain's stream straight into the pack writer's slots, header
// included. A failure throws and so ends the run at that point.
constexpr uint32_t kInfoSectorBytes = 2048;
constexpr uint32_t kInfoFileTypeIFO = FourCharCode("dVIF");
constexpr uint32_t kInfoFileTypeBUP = FourCharCode("dVBU");
constexpr uint32_t kInfoFileCreator = FourCharCode("ZmTq");
constexpr int32_t kInfoFileNotFound = -16019;
constexpr int32_t kInfoDiskFull = -16037;

// The engine's file code for the errno of a failed C runtime call.
int32_t FileCodeOfErrno(int error) {
    // A full disk and a missing path keep codes of their own; every other errno becomes -1.
    if (error == ENOSPC) return kInfoDiskFull;
    if (error == ENOENT) return kInfoFileNotFound;
    return -1;
}

// Closes the file when an exception unwinds the scope, and ignores the result of fclose. Files
// whose data must be known to have arrived go through CloseOrThrow instead.
struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file != nullptr) std::fclose(file);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenOrThrow(const std::string& path, const char* mode) {
    FilePtr file(win32::OpenFileA(path.c_str(), mode));
    if (!file) ThrowFileErrorForPath(FileCodeOfErrno(errno), path);
    return file;
}

void CloseOrThrow(FilePtr& file, const std::string& path) {
    // Ownership is given up before fclose, because the stream is gone even when fclose fails and
    // the deleter must not close it a second time. Buffered data is flushed here, so a full disk
    // may show up only at this point.
    std::FILE* raw = file.release();
    if (std::fclose(raw) != 0) ThrowFileErrorForPath(FileCodeOfErrno(errno), path);
}

} // namespace

void VideoTSSectorHeader::Prepare(bool encrypted, const CDomainNode& domain, uint32_t titleSet,
                                  bool forVOBs) {
    Fill(encrypted, domain, titleSet, forVOBs, false);
}

void VideoTSSectorHeader::PrepareForStream(bool encrypted, const CDomainNode& domain, uint32_t titleSet) {
    Fill(encrypted, domain, titleSet, true, true);
}

void VideoTSSectorHeader::Fill(bool encrypted, const CDomainNode& domain, uint32_t titleSet, bool forVOBs,
                               bool stream) {
    if (!encrypted) return;
    active_ = true;
    aps_ = domain.APS;
    bytes_.fill(0);
    if (!domain.Copyrighted) return;
    // CGMS 3 gives 0x80 | 0x30 = 0xB0. For a stream, CGMS 7 gives 0xF0: its third bit lands in bit
    // 6, which Stamp then overwrites with the sector's mark.
    bytes_[0] = static_cast<uint8_t>(0x80 | ((domain.CGMS & (stream ? 7 : 3)) << 4));
    if (stream && domain.Kind() == kVideoTSMarkMode2Kind) bytes_[0] |= 0x01;
    // Information files pass forVOBs as false, so they carry neither the CSS flag nor the
    // title-set number, even in a CSS domain.
    if (domain.IsCSSEnabled && forVOBs) {
        bytes_[0] |= 0x08;
        bytes_[1] = static_cast<uint8_t>(titleSet);
    }
}

void VideoTSSectorHeader::Stamp(uint8_t* destination, bool marked) const {
    if (!active_) return;
    std::memcpy(destination, bytes_.data(), bytes_.size());
    // Bit 6 is set or cleared explicitly, whatever Fill left there: 0xB0 becomes 0xF0 when marked,
    // and 0xF0 becomes 0xB0 when not.
    destination[0] = static_cast<uint8_t>(marked ? destination[0] | 0x40 : destination[0] & ~0x40);
}

void AddSectorHeaders(const std::string& path, const VideoTSSectorHeader& header) {
    const std::string copyPath = path + ".tmp1";
    {
        FilePtr in = OpenOrThrow(path, "rb");
        FilePtr out = OpenOrThrow(copyPath, "wb");
        uint8_t sector[kVideoTSSectorHeaderBytes + kInfoSectorBytes];
        // The header is the same for the whole file, so it is stamped once; each read replaces
        // just the 2048 bytes behind it, and one fwrite sends out all 2054.
        header.Stamp(sector, false);
        for (;;) {
            const std::size_t got =
                std::fread(sector + kVideoTSSectorHeaderBytes, 1, kInfoSectorBytes, in.get());
            // A short read means either an error or the end of the file, and ferror tells them
            // apart. A file of 5000 bytes yields two sectors, and its last 904 bytes are not
            // copied.
            if (got < kInfoSectorBytes) {
                if (std::ferror(in.get())) ThrowFileErrorForPath(-1, path);
                break;
            }
            if (std::fwrite(sector, 1, sizeof sector, out.get()) != sizeof sector)
                ThrowFileErrorForPath(FileCodeOfErrno(errno), copyPath);
        }
        // The copy is closed with a check before the original is touched, so a failed flush throws
        // while the original still exists. Leaving the block closes the input too, since an open
        // handle could make the delete below fail.
        CloseOrThrow(out, copyPath);
    }
    // The original has to go first: with flags 0, MoveFileExA does not replace an existing file.
    // If the move then fails, the data remains under the ".tmp1" name, which is the path the error
    // reports.
    if (!win32::DeleteFileA(path.c_str())) ThrowFileErrorForPath(-1, path);
    if (!win32::MoveFileExA(copyPath.c_str(), path.c_str(), 0)) ThrowFileErrorForPath(-1, copyPath);
}

void WriteInformationFile(CVolumeNode& volume, const std::string& name, const VideoTSSectorHeader& header) {
    const uint8_t number = TitleSetNumberOfName(name);
    // 255 selects the manager's record here. The flag is set before the record is serialised, so
    // the bytes below include it; any nonzero ADP flag is stored as 1.
    if (number == 255) volume.Manager().Info().mat.adpId.value.Set(volume.ADPFlag() != 0 ? 1 : 0);
    std::ostringstream record;
    if (number == 255)
        volume.Manager().Info().Write(record, false);
    else
        volume.FindTitleSetByNumber(number).Info().Write(record, false);
    const std::string bytes = record.str();

    const std::string path = JoinPath(VideoFolderPath(volume), name);
    DebugLogLevel log(3);
    if (log.IsEnabled()) log.Write(true, "Writing:\t" + path + "\n");
    FilePtr file = OpenOrThrow(path, "wb");
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        ThrowFileErrorForPath(FileCodeOfErrno(errno), path);
    CloseOrThrow(file, path);
    if (volume.EncryptionStatus() == 1) AddSectorHeaders(path, header);
    // Tagging comes last because AddSectorHeaders deletes the file and puts a new one in its
    // place; a tag set earlier would have been put on the deleted file.
    SetFileTypeCreator(path, name.ends_with(".BUP") ? kInfoFileTypeBUP : kInfoFileTypeIFO, kInfoFileCreator);
}

namespace {

// One domain's VOB (its first piece's name; later pieces follow by the pack writer's split) from the
// domain's writer stream into the file.
void WriteDomainVOB(CVolumeNode& volume, int32_t kind, uint32_t titleSet, const std::string& name,
                    std::unique_ptr<PackSourceOpener> opener, CountingTickler& progress) {
    const bool headers = volume.EncryptionStatus() == 1;
    const std::string path = JoinPath(VideoFolderPath(volume), name);
    VobPackWriter writer(headers);
    writer.Open(path);
    {
        DebugLogLevel log(3);
        if (log.IsEnabled()) log.Write(true, "Writing:\t" + path + "\n");
    }
    // The stream builds its first pack at once: opened after the file's log line.
    CountedPtr<rt_stream> stream = OpenDomainStream(volume, kind, int32_t(titleSet), true, std::move(opener));
    for (;;) {
        const PackSlot slot = writer.AcquireSlot();
        // With headers, the read starts at the slot's prefix and runs on into the pack, so the
        // stream must deliver header and pack together as one unit of SlotSize bytes.
        uint8_t* sector = headers ? slot.prefix : slot.pack;
        uint32_t got = 0;
        const int32_t code = stream->Read(sector, writer.SlotSize(), &got);
        if (code != 0) {
            // The packer's or reader's own exception, with its text, stops the build.
            const auto* built = dynamic_cast<const dvd_writer_rt_stream*>(stream.Get());
            // A stream of another type, or one that stored no exception, leaves just its code,
            // which is wrapped in a KV_X below.
            if (built != nullptr && built->Failure()) std::rethrow_exception(built->Failure());
            throw KV_X(FourCharCode("DVer"), code);
        }
        // A short sector only at the end of the domain; the slot left unreleased is not written.
        if (got < writer.SlotSize()) break;
        writer.ReleaseSlot(slot);
        progress.Step();
    }
    writer.Close();
}

} // namespace

VideoTSWriter::VideoTSWriter(CVolumeNode& volume) : volume_(volume) {
    // Called once for each VOB, so every domain stream gets a fresh opener. The lambda captures
    // this, so the writer must stay alive and at its address while the function is in use.
    makeOpener_ = [this] { return std::make_unique<TrackSourceOpener>(volume_); };
}

void VideoTSWriter::Write(const Tickler& progress) {
    LogChannelScope entering(44, "Entering Writer\n");
    LogChannelScope current(45);
    const bool encrypted = volume_.EncryptionStatus() == 1;

    // The sum is kept in 64 bits and capped at INT32_MAX for the ticker, which takes a signed
    // 32-bit total.
    uint64_t total = volume_.Manager().Menu().vobs.SectorCount();
    for (CVTSNode& node : volume_.TitleSets())
        total += node.Menu().vobs.SectorCount() + node.Title().vobs.SectorCount();
    if (total == 0) total = 1;
    CountingTickler steps(progress, int32_t(std::min<uint64_t>(total, INT32_MAX)), 32);

    { LogChannelScope vmg(44, "  Writing VMG\n"); }
    VideoTSSectorHeader header;
    // This header serves the information files alone, hence forVOBs is false; WriteDomainVOB takes
    // no header and gets the VOB's from the stream.
    header.Prepare(encrypted, volume_.Manager(), 0, false);
    const bool managerMenus = volume_.Manager().Menu().vobs.SectorCount() > 0;
    if (!volume_.TitleSets().empty() || managerMenus) {
        WriteInformationFile(volume_, MakeVIDEOTSFileName(0, 0, "IFO"), header);
        WriteInformationFile(volume_, MakeVIDEOTSFileName(0, 0, "BUP"), header);
    }
    if (volume_.Manager().Menu().vobs.VOBUCount() > 0)
        WriteDomainVOB(volume_, kWriterManagerMenus, 0, MakeVIDEOTSFileName(0, 0, "VOB"), makeOpener_(),
                       steps);

    { LogChannelScope vts(44, "  Writing VTS\n"); }
    uint32_t number = 0;
    for (CVTSNode& node : volume_.TitleSets()) {
        // Numbers follow list order from 1. WriteInformationFile finds the record again from the
        // number in the file name, so this order must agree with FindTitleSetByNumber. The second
        // title set gives VTS_02_0.IFO, VTS_02_0.BUP, the menu VTS_02_0.VOB and titles from
        // VTS_02_1.VOB on.
        ++number;
        LogChannelScope log(45);
        if (IsChannelEnabled(45)) log.Stream() << "  Writing VTS " << number << std::endl;
        const auto set = int32_t(number);
        VideoTSSectorHeader setHeader;
        setHeader.Prepare(encrypted, node, number, false);
        WriteInformationFile(volume_, MakeVIDEOTSFileName(set, 0, "IFO"), setHeader);
        WriteInformationFile(volume_, MakeVIDEOTSFileName(set, 0, "BUP"), setHeader);
        if (node.Menu().vobs.VOBUCount() > 0)
            WriteDomainVOB(volume_, kWriterTitleSetMenus, number, MakeVIDEOTSFileName(set, 0, "VOB"),
                           makeOpener_(), steps);
        if (node.Title().vobs.VOBUCount() > 0)
            WriteDomainVOB(volume_, kWriterTitleSetTitles, number, MakeVIDEOTSFileName(set, 1, "VOB"),
                           makeOpener_(), steps);
    }
    LogChannelScope leaving(44, "Leaving Writer...\n");
}
