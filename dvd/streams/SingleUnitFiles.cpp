// Data files, unit reads and shared subtitle files of the one-unit streams.
#include "dvd/streams/SingleUnitFiles.h"

#include <algorithm>
#include <new>

#include "dvd/platform/io/FileStreams.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/tree/diagnostics/KV_X.h"

void OpenUnitDataFile(std::unique_ptr<universal_file_rt_stream>& slot, const std::string& path,
                      const char* failText) {
    FileSpec spec(path);
    try {
        slot = std::make_unique<universal_file_rt_stream>(&spec, kFileStreamRead | kFileStreamWrite);
        if (slot->GetError() != 0) ThrowDVDErr(slot->GetError());
    } catch (const KV_X&) {
        slot.reset();
        ThrowDVDErrMsg(kSessionFileError, failText);
    }
}

void ReadUnitBytes(rt_stream& stream, int64_t at, void* buffer, uint32_t n, const char* what) {
    uint32_t got = 0;
    const int32_t rc = stream.ReadAt(at, buffer, n, &got);
    if (got == n) return;
    if (rc != 0 && rc != -1) ThrowDVDErr(rc);
    ThrowStreamMessageWithContext(kStreamNotEncoded, what);
}

uint32_t UnitReadCount(int64_t length, int64_t position, uint64_t unitSize) {
    if (length <= 0 || position < 0 || static_cast<uint64_t>(position) >= unitSize) return 0;
    const uint64_t available = unitSize - static_cast<uint64_t>(position);
    return static_cast<uint32_t>(std::min<uint64_t>({available, static_cast<uint64_t>(length), UINT32_MAX}));
}

int64_t UnitFileSize(universal_file_rt_stream& stream) {
    int64_t size = 0;
    const int32_t rc = stream.GetSize(&size);
    if (rc != 0) ThrowDVDErr(rc);
    return size;
}

int64_t AppendUnitBytes(universal_file_rt_stream& stream, const std::string& bytes) {
    constexpr int32_t kUnitWriteFailed = -19906;
    const int64_t offset = UnitFileSize(stream);
    uint32_t written = 0;
    const int32_t rc = stream.WriteAt(offset, bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
    if (rc != 0) ThrowDVDErr(rc);
    if (written != bytes.size()) ThrowStreamMessageWithContext(kUnitWriteFailed, "short write to spu file");
    return offset;
}

void LoadSingleUnit(VideoAccessUnit& unit, Stream::StreamInfoEditor& info) {
    unit.classType = static_cast<uint32_t>(info.GetStreamClassType());
    unit.presentationTime = 0.0;
    unit.duration = 0.0;
    unit.size = info.GetAUInfoSize();
    unit.bytePosition = info.GetAUInfoOffset();
    unit.secondPosition = 0;
}

SharedSubtitleFiles::~SharedSubtitleFiles() {
    buffered.reset();
    sourceFile.reset();
    dataFile.reset();
}

void SharedSubtitleFiles::OpenSource(FileSpec& source, int32_t noMemory) {
    sourceOpen = true;
    try {
        sourceFile = std::make_unique<universal_file_rt_stream>(&source, kFileStreamRead);
    } catch (const std::bad_alloc&) {
        ThrowOSErrMsg(noMemory, "no memory for fFileStream");
    } catch (const KV_X& error) {
        ThrowDVDErrMsg(error.GetError(), "file stream open error");
    }
    if (const int32_t rc = sourceFile->GetError()) ThrowDVDErrMsg(rc, "file stream open error");
    try {
        buffered = std::make_unique<buffered_file_stream>(sourceFile.get());
    } catch (const std::bad_alloc&) {
        ThrowOSErrMsg(noMemory, "no memory for bufferedStream");
    }
    if (const int32_t rc = buffered->GetError()) ThrowOSErrMsg(rc, "buffered stream open error");
}

void SharedSubtitleFiles::CloseAll() {
    if (sourceOpen) {
        buffered.reset();
        sourceFile.reset();
        sourceOpen = false;
    }
    CloseDataFile();
}

void SharedSubtitleFiles::CloseDataFile() {
    if (dataFileOpen) {
        dataFile.reset();
        dataFileOpen = false;
    }
}
