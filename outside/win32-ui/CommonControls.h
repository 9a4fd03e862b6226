// Common controls of the user-interface stand-in: their set-up call.
#pragma once

namespace win32 {

// Registers the common control classes. Here they are always there: nothing to do.
void InitCommonControls();

} // namespace win32
