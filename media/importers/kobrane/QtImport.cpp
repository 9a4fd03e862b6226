// Kobrane's start-up and shut-down, its indexed formats and pixel formats.
#include "media/importers/kobrane/QtImport.h"

#include "media/importers/shared/ImporterEntry.h"
#include "media/quicktime/Yolvin.h"
#include "media/support/HostServices.h"
#include "outside/host/ImporterRecords.h"
#include "outside/host/Ivrane.h"

#include <atomic>

namespace kobrane {

namespace {

// The earliest QuickTime the importer works with.
constexpr int32_t kLeastVersion = 0x0403;
// Host globals the importer sets at start-up: both 30000.
constexpr int32_t kGlobalRateA = 87;
constexpr int32_t kGlobalRateB = 88;
constexpr intptr_t kGlobalRateValue = 30000;

// Both indexed formats hand these four numbers to FillFormat, so the movie and still formats
// differ there in type and flags alone.
constexpr int16_t kFormatList = 10000;
constexpr int16_t kDescriptionString = 1;
constexpr int16_t kShortNameString = 2;
constexpr uint16_t kMovieExtensions = 10000;
// The two flag words share 0xE008; the movie's adds 0x0600 and the still's adds 0x0010.
constexpr uint32_t kMovieFlags = 0xE608;
constexpr uint32_t kStillFlags = 0xE018;

// Index 1 of the pixel formats depends on these two, and ImportFrame tests the same pairs before
// copying stored DV data. The other DV compressions that IsDv accepts, 'dvpn' and 'dvpp', get no
// DV pixel format and are drawn instead.
constexpr uint32_t kDvNtsc = host::FourCC('d', 'v', 'c', ' ');
constexpr uint32_t kDvPal = host::FourCC('d', 'v', 'c', 'p');

// The host's class-data functions, kept from start-up for the file selectors.
std::atomic<const host::ClassDataFuncs*> gClassData{nullptr};

int32_t Startup(const host::HostStandardParams* parms, host::ImporterInfoRec* info) {
    if (info != nullptr) {
        info->flags4 = 1;
        info->flags8 = 1;
        info->flags48 = 1;
    }
    // Stored before QuickTime is started, so the pointer is kept even when start-up then fails.
    // Without callbacks the earlier value stays.
    if (parms != nullptr && parms->callbacks != nullptr) gClassData.store(parms->callbacks->classData);
    if (qtQTInitialize() != 0) return host::kImportCannotStart;
    // Too old a QuickTime is stopped again; the host still counts the importer as started.
    const int32_t version = qtQTVersion();
    // Version 0x0402 is stopped here, while 0x0403 stays running. Either way the globals below are
    // still set.
    if (version == 0 || version < kLeastVersion) qtQTTerminate();
    host::SetAGlobal(kGlobalRateA, kGlobalRateValue);
    host::SetAGlobal(kGlobalRateB, kGlobalRateValue);
    return host::kImportOk;
}

// Index 0 gives the movie format and 1 the still one, whose type 'QSTL' is also what Describe sets
// on a host file it finds to be a still. The index is tested before the record, so the host's
// count past the end gets kImportNoFormat even with a null record.
int32_t IndexedFormat(intptr_t index, host::ImportFormatRec* format) {
    if (index != 0 && index != 1) return host::kImportNoFormat;
    if (format == nullptr) return host::kImportNothing;
    // The module's resources are current for the call, the previous ones again after it.
    const media::ResourcesCurrent resources(OwnResFile());
    media::FillFormat(format, OwnResFile(),
                      index == 0 ? host::FourCC('M', 'o', 'o', 'V') : host::FourCC('Q', 'S', 'T', 'L'),
                      index == 0 ? kMovieFlags : kStillFlags, kFormatList, kDescriptionString,
                      kShortNameString, kMovieExtensions);
    return host::kImportOk;
}

// Index 0 is answered before the private data is looked at, so BGRA is offered for a file that has
// none yet.
int32_t IndexedPixelFormat(intptr_t index, host::ImportPixelFormatRec* request) {
    if (request == nullptr) return host::kImportNoFormat;
    if (index == 0) {
        request->pixelFormat = host::kImportPixelBgra;
        return host::kImportOk;
    }
    const QtImportPrivate* file = PrivateOf(request->privateData);
    if (index == 1 && file != nullptr) {
        // The compression stays kNoCompression from OpenFile until Describe reads it from the
        // picture, so index 1 finds no DV format before GetFileInfo has run.
        if (file->videoCompression == kDvNtsc) {
            request->pixelFormat = host::kImportPixelDvNtsc;
            return host::kImportOk;
        }
        if (file->videoCompression == kDvPal) {
            request->pixelFormat = host::kImportPixelDvPal;
            return host::kImportOk;
        }
    }
    return host::kImportNoFormat;
}

} // namespace

// Null until a start-up has been given callbacks.
const host::ClassDataFuncs* HostClassData() {
    return gClassData.load();
}

// What the two pointers mean depends on the selector: each case casts them to the types its
// handler takes, so a changed handler signature must be matched here by hand.
int32_t Dispatch(uint32_t selector, const host::HostStandardParams* parms, void* first, void* second) {
    int32_t answer = 0;
    if (media::AnswersAlone(selector, &answer)) return answer;
    switch (selector) {
    case host::ImportSel_Startup:
        return Startup(parms, static_cast<host::ImporterInfoRec*>(first));
    case host::ImportSel_Shutdown:
        qtQTTerminate();
        return host::kImportOk;
    case host::ImportSel_GetIndexedFormat:
        // The index travels in the pointer's own value and is not dereferenced.
        return IndexedFormat(reinterpret_cast<intptr_t>(first), static_cast<host::ImportFormatRec*>(second));
    case host::ImportSel_ImportFrame:
        return ImportFrame(static_cast<host::ImportFrameRec*>(second));
    case host::ImportSel_GetCompressedFrame:
        return GetCompressedFrame(static_cast<const host::ImportCompressedFrameRequest*>(first),
                                  static_cast<host::ImportCompressedFrameRec*>(second));
    case host::ImportSel_DisposeCompressedFrame:
        // The format handle that GetCompressedFrame stored in its record; the sample description
        // inside it is released with it.
        return DisposeCompressedFrame(first);
    case host::ImportSel_ReadRawFrame:
        return ReadRawFrame(static_cast<const host::ImportRawFrameRequest*>(first),
                            static_cast<void**>(second));
    case host::ImportSel_DisposeRawFrame:
        // The block ReadRawFrame allocated with MqNewPtr and left in the host's cell.
        host::MqDisposePtr(first);
        return host::kImportOk;
    case host::ImportSel_GetTimeInfo:
        return GetTimeInfo(static_cast<host::ImportTimeInfoRec*>(second));
    case host::ImportSel_SetTimeInfo:
        return SetTimeInfo(static_cast<const host::ImportTimeInfoRec*>(second));
    case host::ImportSel_GetMetaData:
        return GetMetaData(static_cast<host::ImportMetaDataRec*>(second));
    case host::ImportSel_SetMetaData:
        return SetMetaData(static_cast<const host::ImportMetaDataRec*>(second));
    case host::ImportSel_CopyFile:
        return CopyFile(static_cast<host::ImportCopyFileRec*>(second));
    case host::ImportSel_FileAnalysis:
        return FileAnalysis(static_cast<host::ImportAnalysisRec*>(second));
    case host::ImportSel_FrameSizeAnalysis:
        return FrameSizeAnalysis(static_cast<host::ImportFrameSizeRec*>(second));
    case host::ImportSel_ImportAudio:
        return ImportAudio(static_cast<host::ImportAudioRec*>(second));
    case host::ImportSel_OpenFile:
        return OpenFile(static_cast<void**>(first), static_cast<const host::ImportFileRec*>(second));
    case host::ImportSel_ReleaseFile:
        // Releasing drops the movie but keeps the private data, from which later calls reopen the
        // movie by its path.
        return ReleaseFile(PrivateOf(second));
    case host::ImportSel_CloseFile:
        // Closing takes the handle itself rather than what it points to, because it disposes of
        // the handle too.
        return CloseFile(static_cast<intptr_t*>(first), second);
    case host::ImportSel_GetFileInfo:
        return GetFileInfo(static_cast<const host::ImportFileRec*>(first),
                           static_cast<host::ImportFileInfoRec*>(second));
    case host::ImportSel_GetIndexedPixelFormat:
        return IndexedPixelFormat(reinterpret_cast<intptr_t>(first),
                                  static_cast<host::ImportPixelFormatRec*>(second));
    default:
        return host::kImportUnsupported;
    }
}

} // namespace kobrane
