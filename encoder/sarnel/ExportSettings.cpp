// The export-settings selector over an encode job's two dialogs.
#include <algorithm>
#include <cstring>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/ExportRun.h"
#include "encoder/sarnel/SarnelModule.h"
#include "encoder/sarnel/SettingsBlob.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"

namespace sarnel {

// Each early return leaves the record without a blob, and RunExport then answers with its
// nothing-to-export message. The new blob is attached as the last step, so a record never holds
// one from an unfinished choice.
int32_t RunExportSettings(const host::HostStandardParams& parms, host::CompileRecord& compile) {
    const host::HostUtilityFuncs* utilities = parms.suites != nullptr ? parms.suites->utilities : nullptr;
    Module().settingsSuite = static_cast<const host::SettingsSuite*>(
        AcquireNamed(utilities != nullptr ? utilities->suiteAcquirer : nullptr, host::kSettingsSuiteName));
    if (compile.settingsBlock != nullptr) {
        // The pointer is cleared with the block, since the returns below would otherwise leave the
        // record pointing at freed memory, which the next call would free again.
        host::MqDisposePtr(compile.settingsBlock);
        compile.settingsBlock = nullptr;
    }
    EncodeJob job(&compile);
    const host::WindowFunctions* windows = parms.suites != nullptr ? parms.suites->windows : nullptr;
    if (windows != nullptr && windows->mainWindow != nullptr)
        job.SetParentWindow(uint32_t(reinterpret_cast<uintptr_t>(windows->mainWindow())));
    if (job.RunOptionsDialog(job.ParentWindow(), true) != 0) return kSettingsCancelled;
    if (job.ChooseOutputFile() != 0) return kSettingsCancelled;

    // The callback gets the bytes to write to as well as read, so the same buffer, not a fresh
    // one, goes into the blob afterwards.
    std::vector<uint8_t> fileRecord = MakeFileRecord(job.ChosenPath());
    const host::FileFunctions* files = parms.callbacks != nullptr ? parms.callbacks->files : nullptr;
    if (files == nullptr || files->fileCallback == nullptr || files->fileCallback(fileRecord.data(), 1) != 0)
        return kSettingsFileRefused;
    std::memset(compile.outputFileName, 0, sizeof compile.outputFileName);
    std::memcpy(compile.outputFileName, job.ChosenPath().data(),
                std::min(job.ChosenPath().size(), sizeof compile.outputFileName - 1));
    uint8_t* blob = MakeSettingsBlob(fileRecord, job.ExportRange(), compile.wholeStart, compile.wholeEnd,
                                     job.PresetBytes());
    if (blob == nullptr) return kSettingsCancelled;
    // From here the record owns the blob, and the next call of this function frees it.
    compile.settingsBlock = blob;
    return kSettingsChosen;
}

} // namespace sarnel
