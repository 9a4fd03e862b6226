// The AVI importer's selectors: start-up and shut-down, the system file, release and close, time texts,
// analysis and frame sizes, the indexed format and metadata, dispatched from the entry.
#include "media/importers/trevane/VfwImport.h"

#include "media/importers/shared/ImporterAudioCache.h"
#include "media/importers/shared/ImporterEntry.h"
#include "media/support/HostServices.h"
#include "outside/host/Ivrane.h"
#include "outside/vfw/AviFile.h"
#include "outside/vfw/WaveFormat.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

#include <cstring>

namespace trevane {

namespace {

// Answers the host's selectors for AVI files: Dispatch casts two untyped pointers to what the
// selector takes and calls its handler. Handlers that work on the AVI take the private data from
// their record and call EnsureOpen first, which opens the AVI or rebinds it to the caller's file
// reference. Release can therefore close the AVI between calls and a later call opens it again.
// Closing a file runs Release and then FreePrivate, in that order, because the second frees the
// block the first still reads. Start-up and shut-down bracket the use of the AVIFile library.
constexpr uint32_t kVideoCodecsKey = host::LowFirstCode('v', 'c', 'd', 'l');
constexpr uint32_t kAudioCodecsKey = host::LowFirstCode('a', 'c', 'd', 'l');
constexpr int16_t kStringList = 1000;
constexpr int16_t kDescriptionString = 45;
constexpr int16_t kShortNameString = 46;
constexpr uint16_t kExtensionsText = 10000;
constexpr uint32_t kFormatFlags = 0xE608;

// The module's resources made current for a call, and the previous ones made current again after it.
class OwnResources : public media::ResourcesCurrent {
public:
    OwnResources() : ResourcesCurrent(OwnResFile()) {}
};

int32_t Startup(const host::HostStandardParams* parms, host::ImporterInfoRec* info) {
    if (info != nullptr) {
        info->flags4 = 1;
        info->flags48 = 1;
        info->flags56 = 1;
    }
    const media::HostServices services(parms);
    // The codec lists are kept as class data, so a list already stored is used again instead of
    // being built anew. A null video list is not stored, which lets the next start-up try again.
    if (services.GetClassData(kVideoCodecsKey) == nullptr) {
        if (void* codecs = host::GetAVICodecs()) services.SetClassData(kVideoCodecsKey, codecs);
    }
    if (services.GetClassData(kAudioCodecsKey) == nullptr)
        services.SetClassData(kAudioCodecsKey, host::GetACMCodecs());
    host::RegisterDSFilters();
    // Paired with AVIFileExit in the shut-down selector; the library counts these calls, so they
    // must balance.
    vfw::AVIFileInit();
    return host::kImportOk;
}

int32_t OpenFile(intptr_t* cell, const host::ImportFileRec* file) {
    if (cell == nullptr || file == nullptr) return host::kImportLibraryError;
    // Just the value 1 asks for writing; other values open the file for reading.
    const bool writing = file->openForWriting == 1;
    // One byte longer than the record's field and zeroed, so the path is terminated even when the
    // name fills the field.
    char path[sizeof file->fileName + 1] = {};
    std::memcpy(path, file->fileName, sizeof file->fileName);
    // A reader shares the file for reading only, so its opening fails while another handle has
    // write access. A missing file is not created.
    const win32::Handle handle =
        win32::CreateFileA(path, writing ? win32::kGenericRead | win32::kGenericWrite : win32::kGenericRead,
                           writing ? win32::kFileShareRead | win32::kFileShareWrite : win32::kFileShareRead,
                           nullptr, win32::kOpenExisting, win32::kFileAttributeNormal, nullptr);
    // CreateFileA reports failure with this value, not with null; the host's cell stays as it was.
    if (handle == win32::kInvalidHandleValue) return host::kImportLibraryError;
    *cell = reinterpret_cast<intptr_t>(handle);
    return host::kImportOk;
}

// Closes the AVI and the system file, keeping the private data for a later reopening.
int32_t Release(intptr_t* cell, VfwImportPrivate* file) {
    // The flag stops a nested release of the same file from ending the reader or closing the AVI
    // twice. The system file below is handled whatever the flag says.
    if (file != nullptr && file->releasing == 0) {
        file->releasing = 1;
        host::SetAGlobal(kGlobalReading, 1);
        // The reader was made from the AVI, so it is ended before the AVI is closed.
        if (file->frameReader != nullptr)
            host::aviGetFrameTerm(file->frameReader, host::GetAGlobal(kGlobalPassed), file->hostFileId);
        file->frameReader = nullptr;
        if (file->avi != nullptr) host::aviClose(file->avi);
        // Null is what makes EnsureOpen open the AVI again instead of rebinding a closed one.
        file->avi = nullptr;
        file->releasing = 0;
    }
    // The value -1 marks a closed file, so a second release leaves the cell alone.
    if (cell != nullptr && *cell != -1) {
        host::FSClose(*cell);
        *cell = -1;
    }
    return host::kImportOk;
}

int32_t GetTimeInfo(intptr_t fileRef, host::ImportTimeInfoRec* record) {
    if (record == nullptr || record->privateData == nullptr) return host::kImportNothing;
    auto& file = *static_cast<VfwImportPrivate*>(record->privateData);
    if (!EnsureOpen(file, fileRef)) return host::kImportNothing;
    char texts[5][256] = {};
    // Returning here leaves the host's record unchanged.
    if (host::vfwGetTimeCode(file.avi, texts) != 0) return host::kImportNothing;
    // The library's texts have 256 bytes each, more than some fields may hold, so each is cut to
    // the size of its own field.
    media::CopyCut(record->timeText, sizeof record->timeText, texts[0]);
    media::CopyCut(record->startTimecode, sizeof record->startTimecode, texts[1]);
    media::CopyCut(record->reelText, sizeof record->reelText, texts[2]);
    media::CopyCut(record->reelName, sizeof record->reelName, texts[3]);
    media::CopyCut(record->comment, sizeof record->comment, texts[4]);
    return host::kImportOk;
}

int32_t SetTimeInfo(intptr_t fileRef, const host::ImportTimeInfoRec* record) {
    if (record == nullptr || record->privateData == nullptr) return host::kImportNothing;
    auto& file = *static_cast<VfwImportPrivate*>(record->privateData);
    if (!EnsureOpen(file, fileRef)) return host::kImportNothing;
    // The five fields in the same order and sizes, each cut and terminated.
    uint8_t block[host::kTimeDataBytes] = {};
    auto* at = reinterpret_cast<char*>(block);
    // The record's texts may fill their fields without a terminator, hence strnlen before the
    // string is built. The position advances by the whole room, not by the text's length, so a
    // short text does not shift the next field.
    const auto field = [&at](const char* text, size_t room, size_t size) {
        media::CopyCut(at, room, std::string(text, strnlen(text, size)).c_str());
        at += room;
    };
    // The rooms put the fields at offsets 0, 18, 36, 76 and 116 and end at 372, which
    // kTimeDataBytes has to cover. A room of 18 leaves 17 characters and the terminator.
    field(record->timeText, 18, sizeof record->timeText);
    field(record->startTimecode, 18, sizeof record->startTimecode);
    field(record->reelText, 40, sizeof record->reelText);
    field(record->reelName, 40, sizeof record->reelName);
    field(record->comment, 256, sizeof record->comment);
    return host::vfwAddTimeData(file.avi, block) == 0 ? host::kImportOk : host::kImportNothing;
}

int32_t Analyse(intptr_t fileRef, host::ImportAnalysisRec* request) {
    if (request == nullptr || request->privateData == nullptr) return host::kImportNothing;
    auto& file = *static_cast<VfwImportPrivate*>(request->privateData);
    if (!EnsureOpen(file, fileRef)) return host::kImportNothing;
    // Stays in scope until the return, so the analysis runs with the module's resources current
    // and the previous ones come back afterwards.
    const OwnResources resources;
    return host::Analyze(file.avi, fileRef, 0, request) == 0 ? host::kImportOk : host::kImportNothing;
}

int32_t FrameSizes(intptr_t fileRef, host::ImportFrameSizeRec* request) {
    if (request == nullptr || request->privateData == nullptr) return host::kImportNothing;
    auto& file = *static_cast<VfwImportPrivate*>(request->privateData);
    if (!EnsureOpen(file, fileRef)) return host::kImportNothing;
    // The library's own result is what the host gets at the end, not one of the importer's codes.
    const int32_t result = host::aviGetVideoFrameData(file.avi, request->list, &request->listBytes);
    if (result == 0 && request->list != nullptr) {
        // Adds up the stored byte rates of the audio streams: two streams of 192000 give 384000. A
        // stream whose format cannot be unpacked adds nothing.
        int64_t sum = 0;
        for (int32_t i = 0; i < host::aviGetStreamCount(file.avi); ++i) {
            const host::AviStreamRecord* stream = host::aviGetAVIStream(file.avi, i);
            vfw::WaveFormat wave;
            if (stream != nullptr && stream->type == vfw::kStreamTypeAudio &&
                vfw::UnpackWaveFormat(stream->format, size_t(stream->formatLength), wave))
                sum += wave.averageBytesPerSecond;
        }
        // The sum is 64-bit and capped here, so that many or odd rates cannot turn the 32-bit
        // field negative.
        request->audioBytesPerSecond = int32_t(std::min<int64_t>(sum, INT32_MAX));
    }
    return result;
}

int32_t IndexedFormat(intptr_t index, host::ImportFormatRec* format) {
    // There is one format, at index 0; the answer for other indexes tells the host that the list
    // has ended.
    if (index != 0) return host::kImportNoFormat;
    if (format == nullptr) return host::kImportNothing;
    const OwnResources resources;
    media::FillFormat(format, OwnResFile(), host::FourCC('A', 'V', 'I', 'V'), kFormatFlags, kStringList,
                      kDescriptionString, kShortNameString, kExtensionsText);
    return host::kImportOk;
}

// The host's four-character keys (first character most significant) in the library's order.
uint32_t LibraryKey(uint32_t key) {
    // Reverses the four bytes: 0x41424344 becomes 0x44434241. Applying it twice gives the first
    // value back.
    return (key & 0xFF) << 24 | (key & 0xFF00) << 8 | (key >> 8 & 0xFF00) | key >> 24;
}

// Serves both directions, and reports missing data or an AVI that cannot be opened with the same
// code.
int32_t MetaData(intptr_t fileRef, host::ImportMetaDataRec* request, bool write) {
    if (request == nullptr || request->privateData == nullptr) return host::kImportBufferTooSmall;
    auto& file = *static_cast<VfwImportPrivate*>(request->privateData);
    if (!EnsureOpen(file, fileRef)) return host::kImportBufferTooSmall;
    const uint32_t key = LibraryKey(request->key);
    // Writing passes the size by value, while reading passes its address so that the library can
    // update it.
    return write ? host::vfwSetMetaData(file.avi, key, request->data, request->size)
                 : host::vfwGetMetaData(file.avi, key, request->data, &request->size);
}

} // namespace

bool EnsureOpen(VfwImportPrivate& file, intptr_t fileRef) {
    // The library fills in the handle, which later calls find and reuse.
    if (file.avi == nullptr) return host::aviOpen(&file.avi, fileRef, 0) == 0;
    return host::aviSetFileRef(file.avi, fileRef) == 0;
}

// Does not touch the AVI, the frame reader or the system file, so Release has to run before it.
void FreePrivate(VfwImportPrivate* file) {
    if (file == nullptr) return;
    // The separate flag, not the stream handle, tells whether there is a stream to close.
    if (file->acmOpen != 0) vfw::acmStreamClose(file->acmStream, 0);
    // The block is plain host memory for which no destructor runs, so the cache is deleted by
    // hand; the block itself goes last because its fields are read until then.
    delete file->cache;
    host::MqDisposePtr(file->sourceFormat);
    host::MqDisposePtr(file);
}

int32_t Dispatch(uint32_t selector, const host::HostStandardParams* parms, void* first, void* second) {
    int32_t answer = 0;
    // Selectors answered here do not reach the switch, so a case below for one of them would have
    // no effect.
    if (media::AnswersAlone(selector, &answer)) return answer;
    // The first argument is taken as the file reference itself here, but opening, releasing and
    // closing use it as the address of the cell that holds the reference, and some selectors as a
    // record.
    const auto fileRef = reinterpret_cast<intptr_t>(first);
    switch (selector) {
    case host::ImportSel_Startup:
        return Startup(parms, static_cast<host::ImporterInfoRec*>(first));
    case host::ImportSel_Shutdown:
        vfw::AVIFileExit();
        return host::kImportOk;
    case host::ImportSel_ImportFrame:
        return ImportFrame(fileRef, static_cast<host::ImportFrameRec*>(second));
    case host::ImportSel_OpenFile:
        return OpenFile(static_cast<intptr_t*>(first), static_cast<const host::ImportFileRec*>(second));
    case host::ImportSel_ReleaseFile:
        return Release(static_cast<intptr_t*>(first), static_cast<VfwImportPrivate*>(second));
    case host::ImportSel_CloseFile: {
        // The system file is closed also when the file was never described.
        auto* file = static_cast<VfwImportPrivate*>(second);
        // With null private data this still closes the system file, and FreePrivate then does
        // nothing.
        Release(static_cast<intptr_t*>(first), file);
        FreePrivate(file);
        return host::kImportOk;
    }
    case host::ImportSel_GetTimeInfo:
        return GetTimeInfo(fileRef, static_cast<host::ImportTimeInfoRec*>(second));
    case host::ImportSel_SetTimeInfo:
        return SetTimeInfo(fileRef, static_cast<const host::ImportTimeInfoRec*>(second));
    case host::ImportSel_FileAnalysis:
        return Analyse(fileRef, static_cast<host::ImportAnalysisRec*>(second));
    case host::ImportSel_FrameSizeAnalysis:
        return FrameSizes(fileRef, static_cast<host::ImportFrameSizeRec*>(second));
    case host::ImportSel_GetIndexedFormat:
        return IndexedFormat(fileRef, static_cast<host::ImportFormatRec*>(second));
    case host::ImportSel_GetCompressedFrame:
        return GetCompressedFrame(static_cast<const host::ImportCompressedFrameRequest*>(first),
                                  static_cast<host::ImportCompressedFrameRec*>(second));
    // The blocks given out for compressed and raw frames both come from MqNewPtr, so one release
    // serves both.
    case host::ImportSel_DisposeCompressedFrame:
    case host::ImportSel_DisposeRawFrame:
        host::MqDisposePtr(first);
        return host::kImportOk;
    case host::ImportSel_ReadRawFrame:
        return ReadRawFrame(static_cast<const host::ImportRawFrameRequest*>(first),
                            static_cast<void**>(second));
    case host::ImportSel_GetMetaData:
        return MetaData(fileRef, static_cast<host::ImportMetaDataRec*>(second), false);
    case host::ImportSel_SetMetaData:
        return MetaData(fileRef, static_cast<host::ImportMetaDataRec*>(second), true);
    case host::ImportSel_ImportAudio:
        return ImportAudio(fileRef, static_cast<host::ImportAudioRec*>(second));
    case host::ImportSel_GetFileInfo:
        return DescribeFile(static_cast<const host::ImportFileRec*>(first),
                            static_cast<host::ImportFileInfoRec*>(second));
    // Selectors without a case are refused, which tells the host that they are not supported.
    default:
        return host::kImportUnsupported;
    }
}

} // namespace trevane
