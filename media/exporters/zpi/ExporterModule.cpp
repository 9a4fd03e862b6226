// ZPIExecute's dispatch, the module, the exporter object's common commands and the message functions.
#include "media/exporters/zpi/ExporterModule.h"
#include "media/exporters/zpi/GrowableArray.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Resources.h"

namespace zpi {

namespace {

ZPIExporterModule* g_module = nullptr;

constexpr size_t kPathCapacity = 260;

// Formats the template with the arguments into at least 1024 bytes and twice its length.
std::string FormatArguments(const std::string& format, va_list arguments) {
    // The text buffer: a growable array of single characters.
    GrowableArray<char> buffer(1);
    if (!buffer.SetCount(std::max<size_t>(1024, 2 * format.size() + 1))) return std::string();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int written = std::vsnprintf(buffer.Data(), buffer.Count(), format.c_str(), arguments);
#pragma GCC diagnostic pop
    if (written < 0) return std::string();
    return std::string(buffer.Data(), std::min<size_t>(static_cast<size_t>(written), buffer.Count() - 1));
}

// Copies the text into a caller's buffer of capacity characters, cut and terminated.
void CopyCut(const std::string& text, char* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity <= 0) return;
    const size_t count = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

} // namespace

ZPIExporterModule::ZPIExporterModule(win32::HInstance instance, uint32_t moduleValue, const ZPIEntry& entry)
    : instance_(instance), moduleValue_(moduleValue), entry_(entry) {
    g_module = this;
}

ZPIExporterModule::~ZPIExporterModule() {
    if (g_module == this) g_module = nullptr;
}

ZPIExporterModule* ZPIExporterModule::Current() {
    return g_module;
}

int32_t ZPIExporterModule::GetModuleInfo(void* record) {
    if (record == nullptr) return kZpiMissing;
    auto* info = static_cast<ZPIModuleInfo*>(record);
    if (info->size < sizeof(ZPIModuleInfo)) return kZpiTooSmall;
    info->word1 = 2;
    info->word2 = 2;
    info->value = 1;
    info->moduleValue = moduleValue_;
    return kZpiOk;
}

int32_t ZPIExporterModule::Initialize(void* record) {
    if (record != nullptr) {
        const auto* services = static_cast<const ZPIHostServices*>(record);
        hookA_ = services->hookA;
        hookB_ = services->hookB;
    }
    initialised_ = true;
    return kZpiOk;
}

int32_t ZPIExporterModule::Terminate() {
    // Hook A stays: a page still open may create its dialogs through it.
    initialised_ = false;
    hookB_ = nullptr;
    return kZpiOk;
}

int32_t ZPIExporterModule::GetEntryInfo(uint32_t, void* record) {
    if (record == nullptr) return kZpiMissing;
    auto* info = static_cast<ZPIEntryInfo*>(record);
    if (info->size < sizeof(ZPIEntryInfo)) return kZpiTooSmall;
    std::copy(std::begin(entry_.values), std::end(entry_.values), info->values);
    info->zero = 0;
    return kZpiOk;
}

int32_t ZPIExporterModule::GetEntryStrings(uint32_t, void* record) {
    if (record == nullptr) return kZpiOk;
    auto* strings = static_cast<ZPIEntryStrings*>(record);
    CopyCut(LoadText(entry_.nameString), strings->name, strings->nameCapacity);
    CopyCut(LoadText(entry_.kindString), strings->kind, strings->kindCapacity);
    CopyCut(LoadText(entry_.descriptionString), strings->description, strings->descriptionCapacity);
    return kZpiOk;
}

int32_t ZPIExporterModule::EntryHook(uint32_t, void*) {
    return kZpiOk;
}

int32_t ZPIExporterModule::CreateExporter(uint32_t, void* handleVariable) {
    if (handleVariable == nullptr || entry_.create == nullptr) return kZpiFailed;
    ZPIExporter* exporter = entry_.create(*this);
    if (exporter == nullptr) return kZpiFailed;
    *static_cast<uintptr_t*>(handleVariable) = reinterpret_cast<uintptr_t>(exporter);
    return kZpiOk;
}

void ZPIExporterModule::SetHooks(ZPIHookA hookA, ZPIHookB hookB) {
    hookA_ = hookA;
    hookB_ = hookB;
}

std::string ZPIExporterModule::LoadText(uint32_t number) const {
    // The stand-in cuts a text to the buffer: grow the buffer until the text fits whole.
    for (int32_t size = 256; size <= (1 << 20); size *= 4) {
        std::string buffer(static_cast<size_t>(size), '\0');
        const int32_t copied = win32::LoadStringA(instance_, number, buffer.data(), size);
        if (copied <= 0) return std::string();
        if (copied < size - 1) {
            buffer.resize(static_cast<size_t>(copied));
            return buffer;
        }
    }
    return std::string();
}

std::string ZPIExporterModule::FormatText(uint32_t number, ...) const {
    va_list arguments;
    va_start(arguments, number);
    std::string text = FormatArguments(LoadText(number), arguments);
    va_end(arguments);
    return text;
}

bool ZPIExporterModule::Ask(uint32_t number, ...) {
    va_list arguments;
    va_start(arguments, number);
    const std::string text = FormatArguments(LoadText(number), arguments);
    va_end(arguments);
    return ShowMessage(text, win32::kMbIconQuestion | win32::kMbYesNo) == win32::kIdYes;
}

void ZPIExporterModule::Error(uint32_t number, ...) {
    va_list arguments;
    va_start(arguments, number);
    const std::string text = FormatArguments(LoadText(number), arguments);
    va_end(arguments);
    ShowMessage(text, win32::kMbIconStop | win32::kMbOk);
}

int32_t ZPIExporterModule::Fail(int32_t code, uint32_t number, ...) {
    va_list arguments;
    va_start(arguments, number);
    const std::string text = FormatArguments(LoadText(number), arguments);
    va_end(arguments);
    ShowMessage(text, win32::kMbIconStop | win32::kMbOk);
    return code;
}

void* ZPIExporterModule::HostService(int32_t code) const {
    return hookA_ != nullptr ? hookA_(code) : nullptr;
}

const std::string& ZPIExporterModule::Caption() {
    if (!captionFetched_ && hookB_ != nullptr) {
        captionFetched_ = true;
        const intptr_t length = hookB_(kZpiWhatCaption, nullptr, 0);
        if (length > 0 && length < (1 << 20)) {
            std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
            hookB_(kZpiWhatCaption, buffer.data(), static_cast<int32_t>(buffer.size()));
            buffer.back() = '\0';
            caption_ = buffer.data();
        }
    }
    return caption_;
}

win32::Hwnd ZPIExporterModule::Owner() {
    if (!ownerFetched_ && hookB_ != nullptr) {
        ownerFetched_ = true;
        ownerBase_ = static_cast<win32::Hwnd>(hookB_(kZpiWhatOwner, nullptr, 0));
    }
    return ownerBase_ != 0 ? win32::GetLastActivePopup(ownerBase_) : 0;
}

int32_t ZPIExporterModule::ShowMessage(const std::string& text, uint32_t style) {
    const win32::Hwnd owner = Owner();
    if (auto* host = reinterpret_cast<ZPIMessageBoxHook>(HostService(kZpiHookMessageBox)))
        return host(owner, text.c_str(), style);
    return win32::MessageBoxA(owner, text.c_str(), Caption().c_str(), style);
}

std::string FilterList(const std::string& text) {
    std::string list = text;
    std::replace(list.begin(), list.end(), '@', '\0');
    // Pairs end in an empty text: two NULs whether or not the text ended in "@".
    list.push_back('\0');
    if (list.size() < 2 || list[list.size() - 2] != '\0') list.push_back('\0');
    return list;
}

bool ZPIExporterModule::FileDialog(char* path, bool save, uint32_t titleString, uint32_t filterString,
                                   const char* defaultExtension, uint32_t* filterIndex) {
    const std::string title = LoadText(titleString);
    const std::string filter = FilterList(LoadText(filterString));
    const win32::Hwnd owner = Owner();
    if (auto* host = reinterpret_cast<ZPIFileDialogHook>(HostService(kZpiHookFileDialog)))
        return host(owner, path, save ? 1 : 0, title.c_str(), filter.c_str(), defaultExtension,
                    filterIndex) != 0;
    win32::OpenFileName record;
    record.structSize = win32::kOpenFileNameSize;
    record.owner = owner;
    record.filter = filter.c_str();
    record.filterIndex = filterIndex != nullptr ? *filterIndex : 0;
    record.file = path;
    record.maxFile = kPathCapacity;
    record.title = title.c_str();
    record.flags = win32::kOfnExplorer;
    record.defExt = defaultExtension;
    const bool chosen = save ? win32::GetSaveFileNameA(&record) : win32::GetOpenFileNameA(&record);
    if (filterIndex != nullptr) *filterIndex = record.filterIndex;
    return chosen;
}

win32::Hwnd ZPIExporterModule::CreateDialogHook(win32::HInstance instance, const char* dialogTemplate,
                                                win32::Hwnd parent, win32::DlgProc procedure,
                                                win32::LParam parameter) {
    if (auto* host = reinterpret_cast<ZPICreateDialogHook>(HostService(kZpiHookCreateDialog)))
        return host(instance, dialogTemplate, parent, procedure, parameter);
    return win32::CreateDialogParamA(instance, dialogTemplate, parent, procedure, parameter);
}

ZPIExporter::~ZPIExporter() = default;

int32_t ZPIExporter::Release() {
    delete this;
    return kZpiOk;
}

int32_t ZPIExporter::StoreZero(void* variable) {
    if (variable != nullptr) *static_cast<uint32_t*>(variable) = 0;
    return kZpiOk;
}

int32_t ZPIExporter::Answer203() {
    return kZpiNotHandled;
}

int32_t ZPIExporter::Answer204() {
    return kZpiNotHandled;
}

int32_t ZPIExporter::Answer10004() {
    return kZpiNotHandled;
}

int32_t ZPIExporter::ShowSettings(uintptr_t a, void* request) {
    if (a != 0) return kZpiNotHandled;
    if (request == nullptr) return kZpiMissing;
    auto* settings = static_cast<ZPISettingsRequest*>(request);
    settings->page = CreateSettingsPage(settings->parent);
    return kZpiOk;
}

int32_t ZPIExporter::CheckOutput(const ZPIOutputDesc&) {
    return kZpiOk;
}

int32_t ZPIExporter::SetOutput(void* record) {
    if (record == nullptr) return kZpiMissing;
    const auto* output = static_cast<const ZPIOutputRecord*>(record);
    if (output->size < sizeof(ZPIOutputRecord)) return kZpiTooSmall;
    if (outputSet_.load()) return kZpiWrongState;
    if (const int32_t refused = CheckOutput(output->desc); refused != kZpiOk) return refused;
    output_ = output->desc;
    outputSet_.store(true);
    return kZpiOk;
}

int32_t ZPIExporter::Export(void* request) {
    if (request == nullptr) return kZpiMissing;
    const auto* export_ = static_cast<const ZPIExportRequest*>(request);
    if (export_->size < sizeof(ZPIExportRequest)) return kZpiTooSmall;
    if (export_->video == nullptr || export_->audio == nullptr) return kZpiMissing;
    if (!outputSet_.load()) return kZpiWrongState;
    if (output_.frameCount == 0) return kZpiOk;
    return WriteOutput(*export_);
}

int32_t ZPIExporter::Dispatch(uint32_t command, uintptr_t a, void* b) {
    switch (command) {
    case ZPICmd_SetOutput:
        return SetOutput(b);
    case ZPICmd_Export:
        return Export(b);
    case ZPICmd_SetHostCallbacks: {
        if (b == nullptr) return kZpiMissing;
        const auto* hooks = static_cast<const ZPIHostHooks*>(b);
        module_.SetHooks(hooks->hookA, hooks->hookB);
        return kZpiOk;
    }
    case ZPICmd_Release:
        return Release();
    case ZPICmd_StoreZero:
        return StoreZero(b);
    case ZPICmd_Answer203:
        return Answer203();
    case ZPICmd_Answer204:
        return Answer204();
    case ZPICmd_ShowSettings:
        return ShowSettings(a, b);
    case ZPICmd_Answer10004:
        return Answer10004();
    default:
        return kZpiNotHandled;
    }
}

int32_t Execute(uintptr_t handle, uint32_t command, uintptr_t a, void* b) {
    try {
        ZPIExporterModule* module = ZPIExporterModule::Current();
        if (module == nullptr) return kZpiFailed;
        if (handle == 0) {
            switch (command) {
            case ZPICmd_GetModuleInfo:
                return module->GetModuleInfo(b);
            case ZPICmd_Initialize:
                return module->Initialize(b);
            case ZPICmd_Terminate:
                return module->Terminate();
            default:
                return kZpiNotHandled;
            }
        }
        if (handle <= kZpiLastEntryHandle) {
            if (handle > ZPIExporterModule::kEntryCount) return kZpiNoEntry;
            const auto entry = static_cast<uint32_t>(handle);
            switch (command) {
            case ZPICmd_GetEntryInfo:
                return module->GetEntryInfo(entry, b);
            case ZPICmd_GetEntryStrings:
                return module->GetEntryStrings(entry, b);
            case ZPICmd_EntryHook:
                return module->EntryHook(entry, b);
            case ZPICmd_CreateExporter:
                return module->CreateExporter(entry, b);
            default:
                return kZpiNotHandled;
            }
        }
        return reinterpret_cast<ZPIExporter*>(handle)->Dispatch(command, a, b);
    } catch (const std::bad_alloc&) {
        return kZpiFailed;
    } catch (...) {
        return kZpiFailed;
    }
}

} // namespace zpi
