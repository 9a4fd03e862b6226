// The framework the second exporter interface's libraries share: ZPIExecute's dispatch, the module
// object with its entry table and host hooks, the common commands of an exporter object, and the
// message, file-dialog and dialog-creation functions that go through the host's hooks when it gives
// them. The host calls from one thread at a time; nothing here locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "media/exporters/zpi/ZpiRecords.h"

namespace zpi {

class ZPIExporter;
class ZPIExporterModule;

// One exporter entry: the five values GetEntryInfo reports, the string-table numbers of its name, kind
// and description, and the function that makes its exporter object (null when it cannot be made).
struct ZPIEntry {
    uint32_t values[5] = {0x00010001, 0, 0x00010001, 1, 0};
    uint32_t nameString = 1;
    uint32_t kindString = 2;
    uint32_t descriptionString = 3;
    ZPIExporter* (*create)(ZPIExporterModule& module) = nullptr;
};

// The module: one per library, built when the library loads. While it lives the module-wide pointer
// (ZPIExporterModule::Current) refers to it; its destructor clears the pointer.
class ZPIExporterModule {
public:
    // instance: the library, whose string table and dialog templates are used.
    ZPIExporterModule(win32::HInstance instance, uint32_t moduleValue, const ZPIEntry& entry);
    virtual ~ZPIExporterModule();
    ZPIExporterModule(const ZPIExporterModule&) = delete;
    ZPIExporterModule& operator=(const ZPIExporterModule&) = delete;

    [[nodiscard]] virtual int32_t GetModuleInfo(void* record);
    [[nodiscard]] virtual int32_t Initialize(void* record);
    [[nodiscard]] virtual int32_t Terminate();
    [[nodiscard]] virtual int32_t GetEntryInfo(uint32_t entry, void* record);
    [[nodiscard]] virtual int32_t GetEntryStrings(uint32_t entry, void* record);
    [[nodiscard]] virtual int32_t EntryHook(uint32_t entry, void* record);
    [[nodiscard]] virtual int32_t CreateExporter(uint32_t entry, void* handleVariable);

    static ZPIExporterModule* Current();
    static constexpr uint32_t kEntryCount = 1;

    win32::HInstance Instance() const { return instance_; }
    // The library's handle, where it is known only once the loader has entered the library.
    void SetInstance(win32::HInstance instance) { instance_ = instance; }
    bool Initialised() const { return initialised_; }
    // Replaces both hooks (SetHostCallbacks of any exporter object).
    void SetHooks(ZPIHookA hookA, ZPIHookB hookB);

    // The text of the library's string table, whole; empty when there is none.
    std::string LoadText(uint32_t number) const;
    // The text formatted with C formatting rules into a buffer of at least 1024 bytes and twice the
    // template's length; formatting never writes past it.
    std::string FormatText(uint32_t number, ...) const;
    // Shows the formatted text with the question icon and Yes and No; true only for Yes.
    bool Ask(uint32_t number, ...);
    // Shows the formatted text with the error icon.
    void Error(uint32_t number, ...);
    // As Error, then answers code.
    int32_t Fail(int32_t code, uint32_t number, ...);

    // The save (save true) or open file dialog over path (260 characters, in and out) with the title
    // and filter list of the string table ("@" separating its texts), the default extension and an
    // optional one-based filter index (in and out). True when a file was chosen.
    bool FileDialog(char* path, bool save, uint32_t titleString, uint32_t filterString,
                    const char* defaultExtension, uint32_t* filterIndex);
    // A modeless dialog from the library's template, through the host's creation when it gives one.
    win32::Hwnd CreateDialogHook(win32::HInstance instance, const char* dialogTemplate, win32::Hwnd parent,
                                 win32::DlgProc procedure, win32::LParam parameter);

    // The caption of messages (fetched through hook B once) and the owner window of messages and dialogs.
    const std::string& Caption();
    win32::Hwnd Owner();

private:
    int32_t ShowMessage(const std::string& text, uint32_t style);
    void* HostService(int32_t code) const;

    win32::HInstance instance_;
    uint32_t moduleValue_;
    ZPIEntry entry_;
    bool initialised_ = false;
    ZPIHookA hookA_ = nullptr;
    ZPIHookB hookB_ = nullptr;
    bool captionFetched_ = false;
    std::string caption_;
    bool ownerFetched_ = false;
    win32::Hwnd ownerBase_ = 0;
};

// The filter list of a file dialog from its text: every "@" becomes a NUL, and the list ends in two NULs.
std::string FilterList(const std::string& text);

// An exporter object, one per export job; the host holds it by its address and destroys it with
// Release. Each exporter adds its settings page and its output.
class ZPIExporter {
public:
    explicit ZPIExporter(ZPIExporterModule& module) : module_(module) {}
    virtual ~ZPIExporter();
    ZPIExporter(const ZPIExporter&) = delete;
    ZPIExporter& operator=(const ZPIExporter&) = delete;

    // Destroys the object; answers 0.
    [[nodiscard]] virtual int32_t Release();
    // Stores 0 through variable (a 32-bit variable); answers 0.
    [[nodiscard]] virtual int32_t StoreZero(void* variable);
    [[nodiscard]] virtual int32_t Answer203();
    [[nodiscard]] virtual int32_t Answer204();
    // 1 when a is non-zero (nothing done); else the page is made inside the request's window.
    [[nodiscard]] virtual int32_t ShowSettings(uintptr_t a, void* request);
    [[nodiscard]] virtual int32_t Answer10004();
    // SetOutput, Export and SetHostCallbacks here; every other command to the common switch.
    [[nodiscard]] virtual int32_t Dispatch(uint32_t command, uintptr_t a, void* b);
    [[nodiscard]] virtual int32_t SetOutput(void* record);
    [[nodiscard]] virtual int32_t Export(void* request);

    bool OutputSet() const { return outputSet_.load(); }
    const ZPIOutputDesc& Output() const { return output_; }
    ZPIExporterModule& Module() const { return module_; }

protected:
    // The exporter's check of a description before it is taken: 0 to take it, else the code (after
    // its message).
    [[nodiscard]] virtual int32_t CheckOutput(const ZPIOutputDesc& desc);
    // Makes the settings page inside parent; 0 when it could not be made.
    virtual win32::Hwnd CreateSettingsPage(win32::Hwnd parent) = 0;
    // Writes the file of the output description (more than 0 frames) through the request's callbacks.
    [[nodiscard]] virtual int32_t WriteOutput(const ZPIExportRequest& request) = 0;

    // Set from the export's other threads as well.
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> failed_{false};

private:
    ZPIExporterModule& module_;
    ZPIOutputDesc output_{};
    std::atomic<bool> outputSet_{false};
};

// ZPIExecute's dispatch: handle 0 the module, 1 to 65535 an entry, larger an exporter object's
// address. Lets no exception out.
int32_t Execute(uintptr_t handle, uint32_t command, uintptr_t a, void* b);

} // namespace zpi
