// libFuzzer target of the Windows Media importer Bostrane through its entry, as the host calls it: any
// bytes as an ASF file are opened and described, and when the description holds, frames and sound are
// asked for (the selectors it does not handle answer 3); the file is closed. Every answer must come
// through the importer's codes, without a crash, a hang or memory beyond the input's.
//
// Input: the whole file.
#include "fuzz/ImporterFuzzing.h"

namespace {

constexpr uint32_t kWmv = 0x574D565F; // 'WMV_'

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    importfuzz::Host& host = importfuzz::TheHost("input.asf");
    if (!host.Write(data, size)) return 0;
    host::ImportFileRec record = host.Record(kWmv);
    intptr_t cell = 0;
    if (importfuzz::Call(host::ImportSel_OpenFile, &cell, &record) != host::kImportOk) return 0;
    record.fileRef = cell;
    host::ImportFileInfoRec info{};
    if (importfuzz::Call(host::ImportSel_GetFileInfo, &record, &info) == host::kImportOk)
        importfuzz::AskEverything(reinterpret_cast<void*>(cell), cell, info.privateData, info);
    (void)importfuzz::Call(host::ImportSel_CloseFile, &cell, info.privateData);
    return 0;
}
