// Module load, the selector dispatch and the exporter description, and the plug-in's string lookup.
#include "encoder/sarnel/SarnelModule.h"

#include <cstring>

#include "encoder/sarnel/ExportRun.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/win32/Modules.h"

namespace sarnel {

// Holds the state shared by the whole module and routes the host's calls to the export code.
// AttachModuleOf runs at load time and stores the instance and base folder; LoadPlugInString later
// needs that instance to find the plug-in's strings, and ReportHostMessage builds on it.
// CompileEntry turns selectors into calls and exceptions into a result code. The state is a
// function-local static, built on first use, so it is ready even when a library constructor asks
// for it.
ModuleState& Module() {
    static ModuleState state;
    return state;
}

std::string BaseFolderOf(const std::string& modulePath) {
    std::string folder = modulePath.substr(0, 259);
    if (const size_t last = folder.rfind('\\'); last != std::string::npos) {
        // Drops the last backslash too, so the next search finds the one before it. With a single
        // backslash, C:\Sarnel.prm ends as C: with nothing after it.
        folder.resize(last);
        if (const size_t before = folder.rfind('\\'); before != std::string::npos) folder.resize(before + 1);
    }
    return folder;
}

void AttachModuleOf(const void* address) noexcept {
    try {
        ModuleState& module = Module();
        // Stored before the path is worked out, so the instance is kept even if building the path
        // throws.
        module.instance = win32::ModuleOfAddress(address);
        module.baseFolder = BaseFolderOf(win32::ModulePathOfAddress(address));
    } catch (...) {
        // Memory ran out: the module loads with an empty base folder.
    }
}

int32_t DescribeExporter(const host::HostStandardParams& parms, host::ExporterInfo& info) {
    if (parms.interfaceVersion <= 3) return kEntryBadInterface;
    info.fileType = host::FourCC('M', 'M', 'M', 'M');
    info.subtype = host::FourCC('?', '?', '?', '?');
    info.flags12 = 1;
    info.flags16 = 1;
    info.flags20 = 1;
    info.flags32 = 1;
    LoadPlugInString(info.displayName, kStringDisplayName);
    info.flags296 = 4;
    info.flags304 = 1;
    return kEntryOk;
}

void LoadPlugInString(char* buffer, int32_t id) {
    // The string lookup reads from the current resource file, which the host shares, so the host's
    // choice is saved here and put back as soon as the text is read.
    const int16_t saved = host::CurResFile();
    host::UseResFile(host::EnterResFile(Module().instance));
    uint8_t text[256];
    // List entries count from 1: id 10003 asks for entry 3.
    host::GetIndString(text, kStringList, int16_t(id - kStringList));
    host::UseResFile(saved);
    // The text comes with its length in byte 0. The longest, 255 characters, puts the NUL at index
    // 255, the last of the 256 bytes the caller provides.
    std::memcpy(buffer, text + 1, text[0]);
    buffer[text[0]] = '\0';
}

void ReportHostMessage(int32_t id, int32_t hostValue) {
    char text[260];
    LoadPlugInString(text, id);
    if (const host::ErrorSuite* errors = Module().errorSuite)
        (void)errors->showError(nullptr, text, hostValue);
}

int32_t CompileEntry(int32_t selector, const host::HostStandardParams* parms, void* first,
                     void* second) noexcept {
    try {
        switch (selector) {
        case host::CompileSel_Startup:
            return DescribeExporter(*parms, *static_cast<host::ExporterInfo*>(first));
        case host::CompileSel_Export:
            if (parms == nullptr || first == nullptr || second == nullptr) return kEntryFailed;
            return RunExport(*parms, *static_cast<host::CompileRecord*>(first),
                             *static_cast<const host::RangeRecord*>(second));
        case host::CompileSel_ExportSettings:
            if (parms == nullptr || first == nullptr) return kEntryFailed;
            return RunExportSettings(*parms, *static_cast<host::CompileRecord*>(first));
        default:
            return kEntryOk;
        }
    } catch (...) {
        // An exception leaving a noexcept function would end the host's process, so it becomes an
        // ordinary failure result.
        return kEntryFailed;
    }
}

} // namespace sarnel
