// The bridge image's two passes: the layout that fixes the sector map and places every file, and the
// strictly sequential writing of volume area, UDF metadata, file data and trailer.
#include "dvd/image/udf/UDFBuilder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/WinDirEntry.h"
#include "dvd/image/DirEntryInfo.h"
#include "dvd/image/StreamLocator.h"
#include "dvd/image/placement/ExtentAllocator.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/SectorStreams.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/image/VolumeParams.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/VideoTSFileNames.h"

namespace {

constexpr uint32_t kImageSector = 2048;
constexpr uint32_t kHeadedImageSector = 2054;
constexpr uint32_t kImageSectorHeaderBytes = 6;
constexpr uint32_t kSystemAreaBytes = 16 * kImageSector;
constexpr uint32_t kUdfVolumeAreaByte = 32 * kImageSector;
constexpr uint32_t kIsoOnlyDescriptorEnd = 18;
constexpr uint32_t kUdfDescriptorEnd = 257;
constexpr uint32_t kCopyPieceBytes = 131072; // one copy, and the least progress step
constexpr int32_t kFileReadBufferBytes = 0x140000;
constexpr uint32_t kZeroRunSectors = 512; // zero sectors written at once

// Nothing waits on a layout message: the status object keeps the newest and its thread shows it when
// it next wakes. So a step only yields the processor after its message; sleeping there made every
// image 1.2 s slower and showed nothing more.
void DefaultLayoutPause(uint32_t) {
    std::this_thread::yield();
}

void (*layoutPause)(uint32_t) = DefaultLayoutPause;

[[noreturn]] void ThrowStreamResult(int32_t code) {
    throw KV_X(kDomainDVD, code);
}

void CheckImageResult(int32_t code) {
    if (code != 0) ThrowStreamResult(code);
}

int32_t WriteZeroSectors(rt_stream* stream, uint64_t sectors) {
    while (sectors > 0) {
        const uint64_t piece = std::min<uint64_t>(sectors, kZeroRunSectors);
        uint32_t written = 0;
        if (const int32_t code = stream->WriteZeros(static_cast<uint32_t>(piece * kImageSector), &written);
            code != 0)
            return code;
        sectors -= piece;
    }
    return 0;
}

int32_t WriteImageBytes(rt_stream* stream, const uint8_t* bytes, uint32_t count) {
    uint32_t written = 0;
    return stream->Write(bytes, count, &written);
}

// Title set and part of VTS_nn_m.VOB; 255 for both when the name does not have that form.
struct VobPart {
    uint32_t titleSet = 255;
    uint32_t part = 255;
};

VobPart ParseVobPart(const std::string& name) {
    VIDEOTSFileName parts;
    if (!ParseVIDEOTSFileName(name, parts) || parts.titleSet == 0 || parts.extension != "VOB") return {};
    return {static_cast<uint32_t>(parts.titleSet), static_cast<uint32_t>(parts.piece)};
}

uint32_t ImageSectorOf(rt_stream* stream) {
    return static_cast<uint32_t>(stream->GetWritePos() / kImageSector);
}

} // namespace

void SetImageLayoutPauseForTesting(void (*pause)(uint32_t milliseconds)) {
    layoutPause = pause != nullptr ? pause : DefaultLayoutPause;
}

void UDFBuilder::SetRecordedCDAddresses(const RecordedCDAddresses& addresses) {
    recordedCD_ = std::make_unique<RecordedCDAddresses>(addresses);
}

int32_t UDFBuilder::layoutImage(Image::DirEntry& root, Image::ImageScript& script) {
    auto announce = [this](const TesmarMessage& message) {
        setMessage(message);
        layoutPause(0);
    };
    Image::ImageOptions options;
    script.GetOptions(options);
    buildJoliet_ = options.GetBuildJoliet();
    buildUdf_ = options.GetBuildUdf();
    isoNameLimit_ = options.GetUseLongFileNames() ? 30 : 12;

    announce(targetmessages::ImagerProgress(-1048));
    makeLegalNamesOfTree(root);

    Image::ImageAdditions additions;
    script.GetAdditions(additions);
    protectionPresent_ = additions.HasCssProtection();
    sectorHeaders_ = additions.HasSectorHeaders();
    announce(targetmessages::ImagerProgress(-1049));
    sortDirectory(root, true);

    announce(targetmessages::ImagerProgress(-1050));
    markProtectedFiles(root, script);

    Image::VolumeParams params;
    Image::GetVolumeParams(root, params);
    fillVolumeParams(params, script);

    announce(targetmessages::ImagerProgress(-1051));
    if (const int32_t result = sizeIsoTree(root); result != 0) return result;
    volumeDescriptorEnd_ = kIsoOnlyDescriptorEnd;
    jolietPathTableBytes_ = jolietPathTableSectors_ = jolietDirectorySectors_ = 0;
    if (buildJoliet_) {
        announce(targetmessages::ImagerProgress(-1052));
        if (const int32_t result = sizeJolietTree(root); result != 0) return result;
        volumeDescriptorEnd_ += 1;
    }
    udfMetadataSectors_ = 0;
    if (buildUdf_) {
        announce(targetmessages::ImagerProgress(-1053));
        counts_ = MetadataCounts();
        MeasureDirectory(root, counts_.metadataBlocks, counts_.directories, counts_.files);
        udfMetadataSectors_ = counts_.metadataBlocks;
        volumeDescriptorEnd_ = kUdfDescriptorEnd;
    }

    isoPathTableStart_ = volumeDescriptorEnd_;
    jolietPathTableStart_ = isoPathTableStart_ + 2 * isoPathTableSectors_;
    isoDirectoryStart_ = jolietPathTableStart_ + 2 * jolietPathTableSectors_;
    jolietDirectoryStart_ = isoDirectoryStart_ + isoDirectorySectors_;
    udfMetadataStart_ = jolietDirectoryStart_ + jolietDirectorySectors_;
    const uint32_t firstFileSector = udfMetadataStart_ + udfMetadataSectors_;
    const uint32_t sectorSize = sectorHeaders_ ? kHeadedImageSector : kImageSector;

    // The placement keeps files where they already are and leaves no room of its own between the
    // metadata and the first file: there is no padding to write.
    ExtentAllocator placer(script, firstFileSector);
    if (recordedCD_) placer.SetRecordedCDAddresses(*recordedCD_);
    placer.AssignExtents(root);
    totalSectors_ = placer.GetCounter();
    layer0Bytes_ = uint64_t{placer.GetLayerBreak()} * sectorSize;
    fileDataSectors_ = totalSectors_ - firstFileSector;
    paddingSectors_ = 0;

    Image::ImageInfo info;
    script.GetInfo(info);
    uint32_t zoneFirst = 0;
    uint32_t zoneEnd = 0;
    if (buildUdf_) {
        if (protectionPresent_) fillVobTable(root, info);
        findVideoZone(root, zoneFirst, zoneEnd);
    }
    volumeSpaceSize_ = (totalSectors_ | 15) + 1;
    info.SetTransferByteCount(uint64_t{volumeSpaceSize_} * sectorSize);
    info.SetSectorSize(sectorSize);
    info.SetFirstLayerSectorCount(static_cast<uint32_t>(layer0Bytes_ / sectorSize));

    announce(targetmessages::ImagerProgress(-1054));
    placedFiles_.clear();
    placer.CheckExtents(root, placedFiles_);
    if (placedFiles_.empty()) ThrowTesmarMessage(builderMessage(-27323));
    if (placedFiles_.front().GetExtent() < firstFileSector) ThrowTesmarMessage(builderMessage(-27327));
    info.SetMetaDataStartSector(placedFiles_.front().GetExtent());
    info.SetSectorCountForAdp(zoneEnd - zoneFirst);

    // The UDF writers place their partition after the ISO 9660 and Joliet areas.
    VolumeLayout layout;
    layout.isoPathTableSectors = isoPathTableSectors_;
    layout.jolietPathTableSectors = jolietPathTableSectors_;
    layout.isoDirectorySectors = isoDirectorySectors_;
    layout.jolietDirectorySectors = jolietDirectorySectors_;
    layout.totalSectors = volumeSpaceSize_;
    SetVolumeLayout(layout);
    return 0;
}

void UDFBuilder::writeImage(Image::DirEntry& root, rt_stream* out) {
    if (out == nullptr) ThrowKVErr(kErrOutOfMemory);
    if (status_ != nullptr) status_->SetDeferredCancel(true);
    std::unique_ptr<sector_pad_rt_stream> padded;
    if (sectorHeaders_)
        padded = std::make_unique<sector_pad_rt_stream>(out, kImageSectorHeaderBytes, kImageSector, 0);
    rt_stream* whole = padded ? padded.get() : out;

    CheckImageResult(writeVolumeArea(whole, root));
    reportProgress(static_cast<uint64_t>(whole->GetWritePos()));
    if (buildUdf_) {
        const uint32_t at = ImageSectorOf(whole);
        if (at != partitionStart_) {
            DebugPrintf("UDFBuilder::writeImage() - UDF metadata is not starting at the current extent = %u"
                        "Correct extent = %u\n",
                        at, partitionStart_);
            // Every file entry would point at the wrong sectors.
            ThrowTesmarMessage(builderMessage(-19024));
        }
        CheckImageResult(writeUdfMetadata(whole, root));
    }
    reportProgress(static_cast<uint64_t>(whole->GetWritePos()));
    writeFiles(out, whole, whole);
    checkCancel();
    CheckImageResult(writeTrailer(whole));
    reportProgress(static_cast<uint64_t>(out->GetWritePos()));
}

int32_t UDFBuilder::writeVolumeArea(rt_stream* stream, Image::DirEntry& root) {
    uint32_t written = 0;
    if (const int32_t code = stream->WriteZeros(kSystemAreaBytes, &written); code != 0) return code;
    std::array<uint8_t, kImageSector> sector{};
    writePrimaryVolumeDescriptor(sector, root);
    if (const int32_t code = WriteImageBytes(stream, sector.data(), kImageSector); code != 0) return code;
    if (buildJoliet_) {
        writeJolietVolumeDescriptor(sector, root);
        if (const int32_t code = WriteImageBytes(stream, sector.data(), kImageSector); code != 0) return code;
    }
    sector.fill(0);
    sector[0] = 255;
    std::copy_n("CD001", 5, sector.begin() + 1);
    sector[6] = 1;
    if (const int32_t code = WriteImageBytes(stream, sector.data(), kImageSector); code != 0) return code;
    if (buildUdf_) {
        for (const char* identifier : {"BEA01", "NSR02", "TEA01"}) {
            sector.fill(0);
            std::copy_n(identifier, 5, sector.begin() + 1);
            sector[6] = 1;
            if (const int32_t code = WriteImageBytes(stream, sector.data(), kImageSector); code != 0)
                return code;
        }
        const int64_t at = stream->GetWritePos();
        if (at < 0 || at > int64_t{kUdfVolumeAreaByte}) return kStreamFailed;
        if (const int32_t code = stream->WriteZeros(static_cast<uint32_t>(kUdfVolumeAreaByte - at), &written);
            code != 0)
            return code;
        if (const int32_t code = WriteVolumeDescriptors(stream, root); code != 0) return code;
    }
    setMessage(targetmessages::ImagerProgress(-1034));

    isoTables_.typeL.assign(size_t{isoPathTableSectors_} * kImageSector, 0);
    isoTables_.typeM.assign(size_t{isoPathTableSectors_} * kImageSector, 0);
    if (const int32_t code = buildPathTable(root, isoDirectoryStart_, false); code != 0) return code;
    if (buildJoliet_) {
        jolietTables_.typeL.assign(size_t{jolietPathTableSectors_} * kImageSector, 0);
        jolietTables_.typeM.assign(size_t{jolietPathTableSectors_} * kImageSector, 0);
        checkCancel();
        if (const int32_t code = buildPathTable(root, jolietDirectoryStart_, true); code != 0) return code;
    }
    for (PathTables* tables : {&isoTables_, &jolietTables_}) {
        if (tables == &jolietTables_ && !buildJoliet_) break;
        for (const std::vector<uint8_t>* table : {&tables->typeL, &tables->typeM})
            if (const int32_t code =
                    WriteImageBytes(stream, table->data(), static_cast<uint32_t>(table->size()));
                code != 0)
                return code;
    }
    if (const int32_t code = addDirectoryEntries(stream, root, false); code != 0) return code;
    if (buildJoliet_)
        if (const int32_t code = addDirectoryEntries(stream, root, true); code != 0) return code;
    return 0;
}

int32_t UDFBuilder::writeUdfMetadata(rt_stream* stream, Image::DirEntry& root) {
    if (const int32_t code = WriteFileSet(stream, root, udfMetadataStart_); code != 0) return code;
    if (paddingSectors_ == 0) return 0;
    setMessage(targetmessages::ImagerProgress(-1035));
    checkCancel();
    return WriteZeroSectors(stream, paddingSectors_);
}

void UDFBuilder::mergeTitleVobParts() {
    for (std::size_t i = 0; i < placedFiles_.size(); ++i) {
        Image::DirEntryInfo& first = placedFiles_[i];
        if (!first.GetIsStream() || !first.GetIsAV()) continue;
        std::string name;
        first.GetName(&name);
        const VobPart head = ParseVobPart(name);
        if (head.titleSet == 255 || head.titleSet == 0 || head.part == 0) continue;
        uint64_t size = first.GetRawSize();
        // The following parts of the same title set; a name of another form ends the run (it
        // would otherwise be taken as a part and its data lost).
        for (std::size_t j = i + 1; j < placedFiles_.size(); ++j) {
            Image::DirEntryInfo& next = placedFiles_[j];
            if (!next.GetIsStream() || !next.GetIsAV()) break;
            next.GetName(&name);
            const VobPart part = ParseVobPart(name);
            if (part.titleSet != head.titleSet || part.part < 2 || part.part > 9) break;
            size += next.GetRawSize();
            next.SetRawSize(0);
        }
        first.SetRawSize(size);
    }
}

void UDFBuilder::writeFiles(rt_stream* raw, rt_stream* files, rt_stream* whole) {
    setMessage(targetmessages::ImagerProgress(-1036));
    checkCancel();
    mergeTitleVobParts();

    bool hasSkipped = false;
    uint64_t skippedEnd = 0;
    for (const Image::DirEntryInfo& file : placedFiles_) {
        if (file.GetSkipExtent()) {
            hasSkipped = true;
            skippedEnd = uint64_t{file.GetExtent()} + file.GetSectors();
            break;
        }
    }
    if (!hasSkipped && status_ != nullptr) status_->SetDeferredCancel(false);

    for (Image::DirEntryInfo& file : placedFiles_) {
        for (const bool resourcePass : {false, true}) {
            const uint32_t extent = resourcePass ? file.GetResourceExtent() : file.GetExtent();
            const uint64_t size = resourcePass ? file.GetResourceSize() : file.GetRawSize();
            if (resourcePass && size == 0) continue;
            const uint32_t position = ImageSectorOf(whole);
            if (extent < position) {
                if (file.GetIsStream() && file.GetIsAV() && size == 0) continue;
                ThrowFileErrorMessageForPath(builderMessage(-19024), Image::GetFullPath(file));
            }
            const uint32_t gap = extent - position;
            if (gap > 0) {
                if (hasSkipped && gap >= 3 && extent < skippedEnd) {
                    CheckImageResult(files->SkipWrite(int64_t{gap} * kImageSector));
                    if (status_ != nullptr) status_->SetDeferredCancel(false);
                } else {
                    CheckImageResult(WriteZeroSectors(files, gap));
                }
            }
            if (file.GetSkipExtent()) {
                CheckImageResult(files->SkipWrite(int64_t{file.GetSectors()} * kImageSector));
                if (status_ != nullptr) status_->SetDeferredCancel(false);
                continue;
            }
            checkCancel();
            // Data that carries its own sector headers bypasses the padding; an image without
            // headers has none to ask for.
            const bool headed = sectorHeaders_ && !resourcePass && file.GetNeedsSectorHeader();
            rt_stream* destination = headed ? raw : files;
            if (resourcePass) {
                std::array<uint8_t, kResourceHeaderBytes> header{};
                CheckImageResult(WriteResourceHeader(size, ImageSectorOf(files) - partitionStart_, header));
                CheckImageResult(WriteImageBytes(files, header.data(), kResourceHeaderBytes));
            }
            CountedPtr<rt_stream> holder;
            std::unique_ptr<universal_file_rt_stream> plain;
            std::unique_ptr<buffered_rt_stream> buffered;
            rt_stream* source = nullptr;
            const std::string path = file.GetPathname();
            if (file.GetIsStream()) {
                if (locator_ != nullptr) locator_->GetStream(holder, file, headed ? 1 : 0, resourcePass);
                source = holder.Get();
                if (source == nullptr) {
                    DebugPrintf("huh\n");
                    ThrowTesmarMessage(builderMessage(-27312));
                }
            } else {
                // The file was found by the scan; a file gone since is an error, never created anew.
                if (!FileSpec(path).Exists()) ThrowFileErrorForPath(kFsFileNotFound, path);
                plain = std::make_unique<universal_file_rt_stream>(
                    path.c_str(), kFileStreamRead, false, resourcePass ? int32_t{kWinOpenResourceFork} : 0);
                // A large file is read straight into the destination's ring, a copy piece at a time (the
                // host reads ahead on its own): through the buffer each byte would be copied twice, and
                // the buffer's large fills copy far slower than pieces that stay in the processor's cache.
                if (size >= kPlacedFileBytes) {
                    source = plain.get();
                } else {
                    buffered = std::make_unique<buffered_rt_stream>(plain.get(), kFileReadBufferBytes, 0);
                    source = buffered.get();
                }
            }
            if (size == 0) {
                CheckImageResult(WriteZeroSectors(destination, 1));
            } else if (plain && !resourcePass && placeFile(*plain, size, destination, raw)) {
                // The destination took the file straight from the disk.
            } else {
                copyFileData(source, size, destination, raw, path);
            }
            const uint64_t tail = static_cast<uint64_t>(files->GetWritePos()) % kImageSector;
            if (tail != 0) {
                uint32_t written = 0;
                CheckImageResult(files->WriteZeros(static_cast<uint32_t>(kImageSector - tail), &written));
            }
            checkCancel();
        }
    }
    setMessageText("");
    checkCancel();
}

bool UDFBuilder::placeFile(universal_file_rt_stream& file, uint64_t bytes, rt_stream* destination,
                           rt_stream* progress) {
    // Only the image's own stream knows the position the target means, and only whole files of the
    // disk that the image holds as they are (no sector headers, not a resource area) go so.
    if (!placer_ || sectorHeaders_ || destination != progress || bytes < kPlacedFileBytes ||
        bytes > uint64_t(INT64_MAX))
        return false;
    const int64_t at = destination->GetWritePos();
    if (at < 0 || !placer_(at, file, int64_t(bytes))) return false;
    if (destination->GetWritePos() != at + int64_t(bytes)) ThrowTesmarMessage(builderMessage(-19024));
    reportProgress(static_cast<uint64_t>(progress->GetWritePos()));
    checkCancel();
    return true;
}

void UDFBuilder::copyFileData(rt_stream* source, uint64_t bytes, rt_stream* destination, rt_stream* progress,
                              const std::string& path) {
    CheckImageResult(destination->GetError());
    uint64_t remaining = bytes;
    while (remaining > 0) {
        const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(remaining, kCopyPieceBytes));
        uint32_t copied = 0;
        if (const int32_t result = destination->CopyFrom(source, piece, &copied); result != 0) {
            // A file of the disk that fails is named; a stream's failure and the destination's are
            // named by those who know them (the imager).
            if (!path.empty() && source->GetError() != 0)
                throw KV_X(kDomainDVD, result, path + " cannot be read");
            ThrowStreamResult(result);
        }
        // A source shorter than the size the scan found would leave the rest of the image out of
        // place (and this loop without end).
        if (copied == 0)
            ThrowFileErrorForPath(kFsDiskReadError, path, static_cast<uint32_t>(bytes - remaining),
                                  static_cast<uint32_t>((bytes - remaining) >> 32));
        if (status_ != nullptr) {
            const int64_t at = progress->GetWritePos();
            if (at >= status_->GetProgress() + int64_t{kCopyPieceBytes})
                reportProgress(static_cast<uint64_t>(at));
        }
        checkCancel();
        remaining -= std::min<uint64_t>(copied, remaining);
    }
}

int32_t UDFBuilder::writeTrailer(rt_stream* stream) {
    setMessage(targetmessages::ImagerProgress(-1038));
    checkCancel();
    // Zeros up to V - 1, the last sector the layout gave the volume. The file data may end before T
    // (room the placement kept behind the last file): stopping at the next multiple of 16 after the
    // data would leave the image shorter than its descriptors and "transfer_byte_count" say.
    const uint32_t n = ImageSectorOf(stream);
    const uint32_t last = volumeSpaceSize_ - 1;
    if (n > last) ThrowTesmarMessage(builderMessage(-19024));
    if (const int32_t code = WriteZeroSectors(stream, last - n); code != 0) return code;
    if (buildUdf_) return WriteClosingAnchor(stream);
    return WriteZeroSectors(stream, 1);
}
