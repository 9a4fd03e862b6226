// What the shared library does with the Toolbox emulation when it loads.
#pragma once

namespace elvast::toolbox {

// Fills the frame's services table (foundation/frame/Services.h) with the emulation's calls.
void InstallToolboxServices();

} // namespace elvast::toolbox
