// Sarnel's process-wide module state, its entry point behind the deliverable's xCompileEntry, and
// the two text helpers every other part of the plug-in uses (plug-in strings, host messages).
#pragma once

#include <cstdint>
#include <string>

namespace host {
struct HostStandardParams;
struct ExporterInfo;
struct SettingsSuite;
struct ErrorSuite;
} // namespace host

namespace sarnel {

class EncodeJob;

// Results of the entry.
inline constexpr int32_t kEntryOk = 0;
inline constexpr int32_t kEntryCancelled = 2;
inline constexpr int32_t kEntryBadInterface = 9; // the host's interface version is 3 or lower
inline constexpr int32_t kEntryFailed = 18;
inline constexpr int32_t kEntryNoEncoder = 25;

// Identifiers of Sarnel's string table (its one string list, 10000, is entries 10001 to 10100).
inline constexpr int16_t kStringList = 10000;
inline constexpr int32_t kStringDisplayName = 10003;
inline constexpr int32_t kStringErrorTitle = 11000;

// One instance per loaded module, used without a lock: the host calls from one thread at a time.
struct ModuleState {
    void* instance = nullptr; // the module's handle: its resource file and dialog templates
    std::string baseFolder;   // the folder that holds the plug-ins folder, with its backslash
    const host::SettingsSuite* settingsSuite = nullptr;
    const host::ErrorSuite* errorSuite = nullptr;
    EncodeJob* currentJob = nullptr; // what the framework's service calls read; null outside a job
};
ModuleState& Module();

// The module path cut at its last backslash, then just after the backslash before it: C:\Host\ for
// C:\Host\Plug-ins\Sarnel.prm. A path without backslashes stays as far as it could be cut.
// At most 259 characters of the path are used.
std::string BaseFolderOf(const std::string& modulePath);

// Process attach for the library that holds address (null module: code linked into a program,
// whose own resources serve): stores the instance and the base folder. No exception leaves it.
void AttachModuleOf(const void* address) noexcept;

// Selector 0 fills the exporter description (first); 14 runs the export (first the compile record,
// second the range record; kEntryFailed when one is missing); 15 asks for the export settings (first
// the compile record; kEntryFailed without it); every other selector answers kEntryOk and does
// nothing. No exception leaves this function.
int32_t CompileEntry(int32_t selector, const host::HostStandardParams* parms, void* first,
                     void* second) noexcept;

// 9 and nothing touched for interface version 3 or lower; otherwise fills the fields Sarnel sets
// and answers 0, leaving the record's other fields as the host gave them.
int32_t DescribeExporter(const host::HostStandardParams& parms, host::ExporterInfo& info);

// String id of the plug-in through the host's list lookup with the module as the current resource
// file (the host's current file is restored), as NUL-terminated narrow text of at most 255
// characters; empty when there is no such string. buffer holds at least 256 bytes.
void LoadPlugInString(char* buffer, int32_t id);

// The string id handed with hostValue (the compile record's sequence id) to the error suite last
// acquired; nothing without one.
void ReportHostMessage(int32_t id, int32_t hostValue);

} // namespace sarnel
