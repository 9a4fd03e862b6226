// Korvel's entry point behind the deliverable's xCompileEntry: the startup, export-settings and
// export selectors.
#pragma once

#include <cstdint>

namespace host {
struct HostStandardParams;
}

namespace korvel {

struct ExportSettings;

// Results of the entry.
inline constexpr int32_t kEntryOk = 0;
inline constexpr int32_t kEntryCancelled = 2;
inline constexpr int32_t kEntryFailed = 4;

// Selector 0 fills the exporter description (first), 15 makes the session and asks the user for the
// settings (first: compile record, second: range record), 14 ends the session; other selectors do
// nothing. An exception ends the call with kEntryFailed; none leaves this function.
int32_t CompileEntry(int32_t selector, const host::HostStandardParams* parms, void* first,
                     void* second) noexcept;

// The export settings dialog, modal over the host's main window: fills the settings and answers 2
// when the user cancelled, anything else when they confirmed. Replaceable (tests answer it); the
// default (also after null) is the module's own dialog over the session being set up.
using SettingsDialog = int32_t (*)(void* owner, ExportSettings& settings);
void SetSettingsDialog(SettingsDialog dialog);

// Module load for the library that holds address (the deliverable's own code): AttachModule with
// that library's Windows path. No exception leaves it (a failure leaves "Path" as it was).
void AttachModuleOf(const void* address) noexcept;

// Identifiers of Korvel's string table.
inline constexpr uint32_t kStringDisplayName = 1;

} // namespace korvel
