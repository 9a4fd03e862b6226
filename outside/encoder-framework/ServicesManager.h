// The framework's services manager: the Memory, Error Manager, String Resource, Host, Hint and
// Advance Hint services, with the slots an export plug-in's provider fills.
#pragma once

#include <cstdint>
#include <string>

#include "outside/encoder-framework/Services.h"

namespace Tondrel {

// Makes a services manager of one reference. Its tables start with the framework's own functions;
// then provider (may be null) is called once for each of the six services, in the order of the
// names in Services.h, with that service's table (the Error Manager's object), and may replace
// slots. The tables live as long as the manager.
IVServicesManager* CreateServicesManager(ServiceProvider provider);

// The reports a manager made here has taken so far; 0 for null.
uint32_t ErrorReportCount(IVServicesManager* manager);
// The message of the manager's last report when it came after the count since (ErrorReportCount
// taken earlier) with the code and has a text: what a codec told the user of its own failure.
bool ReportedErrorText(IVServicesManager* manager, uint32_t since, VResult code, std::u16string* text);

// Blocks the framework's Memory Service has given out and not taken back, process-wide.
uint32_t LiveFrameworkAllocations();

// Framework defaults of the services that the export plug-ins fill: Host text getters answer no
// text, fetching a value kVErrNotFound, the language English; every Hint slot kVErrNoProject.

} // namespace Tondrel
