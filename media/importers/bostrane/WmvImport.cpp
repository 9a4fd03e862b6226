// The Windows Media importer's selectors: start-up and shut-down, the indexed format, opening, describing,
// frames and audio, release and close, dispatched from the entry.
#include "media/importers/bostrane/WmvImport.h"

#include "media/importers/shared/ImporterAudioCache.h"
#include "media/importers/shared/ImporterEntry.h"
#include "outside/vfw/WaveFormat.h"
#include "outside/win32/DebuggerOutput.h"

#include <cmath>
#include <cstring>
#include <new>

namespace bostrane {

namespace {

// Answers the host's selectors for Windows Media files and hands the work on a file to a reader
// object. Opening builds a WmvImportReader and keeps its address in the host's slot, which release
// and close clear again. A description attached to the file information outlives the reader, and a
// later opening takes it up through the file record, so measuring the file is not repeated.
// Readers and descriptions share one counted audio cache, so each copy made here is also a holder
// of it.
constexpr uint32_t kFileType = host::FourCC('W', 'M', 'V', '_');
constexpr uint32_t kFormatFlags = 0xE008;

int32_t Startup(host::ImporterInfoRec* info) {
    // Runs even when no record is given, since the shutdown selector calls CoUninitialize without
    // asking, and the two calls have to balance.
    com::CoInitialize(nullptr);
    if (info != nullptr) {
        info->flags4 = info->flags32 = info->flags48 = 1;
        info->flags8 = info->flags12 = info->flags24 = info->flags28 = 0;
        info->flags36 = info->flags40 = info->flags44 = info->flags52 = 0;
    }
    return host::kImportOk;
}

int32_t IndexedFormat(intptr_t index, host::ImportFormatRec* format) {
    // One format is offered, at index 0; index 1 and up get the answer that there is no such
    // format.
    if (index != 0) return host::kImportNoFormat;
    if (format == nullptr) return host::kImportNothing;
    format->fileType = kFileType;
    format->flags = kFormatFlags;
    format->word8 = 0;
    media::CopyCut(format->description, sizeof format->description, "Windows Media");
    media::CopyCut(format->shortName, sizeof format->shortName, "Windows Media");
    // Each extension in an entry of 4 bytes, zeros after them.
    std::memset(format->extensions, 0, sizeof format->extensions);
    const char* extensions[] = {"wmv", "wma", "asf"};
    // Copies three letters to offsets 0, 4 and 8, and the cleared fourth byte of each entry ends
    // it. The field therefore needs at least 12 bytes.
    for (size_t i = 0; i < 3; ++i) std::memcpy(format->extensions + 4 * i, extensions[i], 3);
    return host::kImportOk;
}

// The path of a file record (its field need not be terminated).
std::string PathOf(const host::ImportFileRec& file) {
    return std::string(file.fileName, strnlen(file.fileName, sizeof file.fileName));
}

// A description the file record names from an earlier opening, if any.
const WmvImportDescription* Earlier(const host::ImportFileRec& file) {
    // Two steps, because the record holds the address of the host's cell: the cell itself may be
    // absent, or present and still null. Build accepts null in both cases.
    return file.privateCell != nullptr ? static_cast<const WmvImportDescription*>(*file.privateCell)
                                       : nullptr;
}

// The slot is written only after Build has succeeded, so a failed opening leaves it at 0 and a
// later call can try again.
int32_t OpenFile(intptr_t* slot, const host::ImportFileRec* file) {
    if (slot == nullptr || file == nullptr) return host::kImportLibraryError;
    // A filled slot keeps its reader and counts as success; building another would lose the
    // address of the first.
    if (*slot != 0) {
        win32::OutputDebugStringA("file already open\n");
        return host::kImportOk;
    }
    auto* reader = new (std::nothrow) WmvImportReader();
    if (reader == nullptr) return host::kImportNoMemory;
    const int32_t built = reader->Build(PathOf(*file).c_str(), Earlier(*file));
    if (built != host::kImportOk) {
        // Build can stop halfway, with one or both synchronous readers made. The destructor tests
        // each of them, so a partly built reader can be deleted.
        delete reader;
        return built;
    }
    *slot = reinterpret_cast<intptr_t>(reader);
    return host::kImportOk;
}

// The slot holds a WmvImportReader address as an integer, so it has to be cast back to exactly
// that type for the right destructor to run. Clearing it afterwards makes a second release answer
// unsupported.
int32_t Release(intptr_t* slot) {
    if (slot == nullptr || *slot == 0) return host::kImportUnsupported;
    delete reinterpret_cast<WmvImportReader*>(*slot);
    *slot = 0;
    return host::kImportOk;
}

// The description has to be the object DescribeFile allocated, or null. It is gone after this call
// even when the answer is unsupported for want of a reader.
int32_t Close(intptr_t* slot, WmvImportDescription* description) {
    // The private data goes whether or not a reader is held.
    delete description;
    if (slot == nullptr || *slot == 0) return host::kImportUnsupported;
    auto* reader = reinterpret_cast<WmvImportReader*>(*slot);
    // Gives up the reader's hold on the audio cache. The destructor calls Drop once more, which
    // then finds nothing to do.
    reader->Drop();
    return Release(slot);
}

} // namespace

// Works with or without an open reader: a complete one is copied, otherwise a temporary reader is
// built and discarded. The local copy holds the cache by itself, so the cache survives the
// temporary one.
int32_t DescribeFile(const host::ImportFileRec* file, host::ImportFileInfoRec* info) {
    if (file == nullptr || info == nullptr || file->fileType != kFileType) return host::kImportUnsupported;
    auto* reader = reinterpret_cast<WmvImportReader*>(file->fileRef);
    WmvImportDescription description;
    if (reader != nullptr && reader->complete != 0) {
        description = *reader;
    } else {
        // A reader of its own for the description alone.
        auto temporary = std::unique_ptr<WmvImportReader>(new (std::nothrow) WmvImportReader());
        if (temporary == nullptr) return host::kImportNoMemory;
        const int32_t built = temporary->Build(PathOf(*file).c_str(), Earlier(*file));
        if (built != host::kImportOk) return built;
        if (temporary->complete == 0) return host::kImportLibraryError;
        description = *temporary;
    }
    if (info->privateData == nullptr) {
        // This copy belongs to the host until the close selector deletes it. Private data already
        // present is kept, so describing a file twice allocates one description.
        info->privateData = new (std::nothrow) WmvImportDescription(description);
        if (info->privateData == nullptr) return host::kImportNoMemory;
    }
    info->hasVideo = 0;
    info->hasAudio = 0;
    if (description.videoStream != 0xFFFF) {
        info->hasVideo = 1;
        info->byte206 = 0;
        // The rate is rounded to a whole number and used as the time scale with a frame duration
        // of 1, so the video duration counts frames. At 29.97 the scale is 30, and 10 seconds
        // (100000000 units) give 300 frames.
        const int32_t rate = int32_t(std::trunc(description.framesPerSecond + 0.5));
        info->videoScale = rate;
        info->frameDuration = 1;
        info->videoDuration =
            int32_t(std::trunc(double(rate) * double(description.duration) / 10000000.0 + 0.5));
        info->width = description.sourceWidth;
        info->height = description.sourceHeight;
        // The video output is set to 32-bit RGB whatever the file stores, so this depth does not
        // come from the file.
        info->depth = 32;
        info->videoCodec = host::FourCC('R', 'A', 'W', ' ');
        info->alphaKind = 5;
        info->isStill = 0;
        info->byte32 = 0;
        // With no known aspect the host's two fields stay as they came in.
        if (description.pixelAspectKnown != 0) {
            info->pixelAspectX = description.pixelAspectX;
            info->pixelAspectY = description.pixelAspectY;
        }
    }
    if (const media::ImporterAudioCache* cache = description.Cache()) {
        info->hasAudio = 1;
        // Bytes 4 to 7 of a wave format hold the samples per second. They are read from the format
        // the reader accepted, the same one the cache was made from.
        info->sampleRate = float(vfw::Le32(description.acceptedFormat + 4));
        info->sequentialAudio = (cache->flags & media::ImporterAudioCache::kSequential) != 0 ? 1 : 0;
        info->sampleType = media::HostSampleType(cache->format);
        info->channelKind = cache->HostChannels();
        info->sampleFrames = cache->totalFrames;
    }
    return host::kImportOk;
}

int32_t Dispatch(uint32_t selector, const host::HostStandardParams* /*parms*/, void* first, void* second) {
    int32_t answer = 0;
    // Selectors the shared entry answers end here and never reach the switch below.
    if (media::AnswersAlone(selector, &answer)) return answer;
    switch (selector) {
    case host::ImportSel_Startup:
        return Startup(static_cast<host::ImporterInfoRec*>(first));
    case host::ImportSel_Shutdown:
        com::CoUninitialize();
        return host::kImportOk;
    case host::ImportSel_GetIndexedFormat:
        return IndexedFormat(reinterpret_cast<intptr_t>(first), static_cast<host::ImportFormatRec*>(second));
    case host::ImportSel_OpenFile:
        return OpenFile(static_cast<intptr_t*>(first), static_cast<const host::ImportFileRec*>(second));
    case host::ImportSel_ReleaseFile:
        return Release(static_cast<intptr_t*>(first));
    case host::ImportSel_CloseFile:
        return Close(static_cast<intptr_t*>(first), static_cast<WmvImportDescription*>(second));
    case host::ImportSel_GetFileInfo:
        return DescribeFile(static_cast<const host::ImportFileRec*>(first),
                            static_cast<host::ImportFileInfoRec*>(second));
    case host::ImportSel_ImportFrame: {
        // Here and for audio the first argument is the reader itself, the value kept in the slot.
        // Open, release and close get the address of the slot instead, so the two casts must not
        // be exchanged.
        auto* reader = static_cast<WmvImportReader*>(first);
        auto* request = static_cast<const host::ImportFrameRec*>(second);
        if (reader == nullptr || request == nullptr) return host::kImportNoMemory;
        return reader->Frame(*request);
    }
    case host::ImportSel_ImportAudio: {
        auto* reader = static_cast<WmvImportReader*>(first);
        auto* request = static_cast<const host::ImportAudioRec*>(second);
        if (reader == nullptr || request == nullptr) return host::kImportNothing;
        return reader->Audio(*request);
    }
    default:
        return host::kImportUnsupported;
    }
}

} // namespace bostrane
