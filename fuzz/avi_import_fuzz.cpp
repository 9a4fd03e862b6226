// libFuzzer target of the AVI importer Trevane through its entry, as the host calls it: any bytes as an
// AVI file are opened and described, and when the description holds (also with a codec missing), frames,
// sound, stored frames, frame sizes, time texts, metadata and the analysis are asked for; the file is
// closed. Every answer must come through the importer's codes, without a crash, a hang or memory beyond
// the input's.
//
// Input: the whole file.
#include "fuzz/ImporterFuzzing.h"

namespace {

constexpr uint32_t kAviv = 0x41564956; // 'AVIV'

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    importfuzz::Host& host = importfuzz::TheHost("input.avi");
    if (!host.Write(data, size)) return 0;
    host::ImportFileRec record = host.Record(kAviv);
    intptr_t cell = -1;
    if (importfuzz::Call(host::ImportSel_OpenFile, &cell, &record) != host::kImportOk) return 0;
    record.fileRef = cell;
    host::ImportFileInfoRec info{};
    const int32_t described = importfuzz::Call(host::ImportSel_GetFileInfo, &record, &info);
    if (described == host::kImportOk || described == host::kImportCodecMissing)
        importfuzz::AskEverything(reinterpret_cast<void*>(cell), cell, info.privateData, info);
    (void)importfuzz::Call(host::ImportSel_CloseFile, &cell, info.privateData);
    return 0;
}
