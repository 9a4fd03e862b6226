// libFuzzer target of the QuickTime importer Kobrane through its entry, as the host calls it: any bytes as
// a movie file are opened and described, and when the description holds (also without a decompressor),
// frames, sound, stored frames, frame sizes, time texts, metadata and the analysis are asked for; the file
// is closed. Every answer must come through the importer's codes, without a crash, a hang or memory
// beyond the input's.
//
// Input: the whole file.
#include "fuzz/ImporterFuzzing.h"

namespace {

constexpr uint32_t kMoov = 0x4D6F6F56; // 'MooV'

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    importfuzz::Host& host = importfuzz::TheHost("input.mov");
    if (!host.Write(data, size)) return 0;
    host::ImportFileRec record = host.Record(kMoov);
    void* privateCell = nullptr; // the importer's private data, made at opening
    void* movieCell = nullptr;
    record.privateCell = &privateCell;
    // The private data lives in the host's cell from the opening on, also when the movie did not open:
    // the host closes the file with it either way.
    if (importfuzz::Call(host::ImportSel_OpenFile, &movieCell, &record) == host::kImportOk) {
        record.fileRef = reinterpret_cast<intptr_t>(movieCell);
        host::ImportFileInfoRec info{};
        const int32_t described = importfuzz::Call(host::ImportSel_GetFileInfo, &record, &info);
        if (described == host::kImportOk || described == host::kImportNoDecompressor)
            importfuzz::AskEverything(movieCell, record.fileRef, privateCell, info);
    }
    intptr_t cell = record.fileRef;
    (void)importfuzz::Call(host::ImportSel_CloseFile, &cell, privateCell);
    return 0;
}
