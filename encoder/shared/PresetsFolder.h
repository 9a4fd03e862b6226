// The user's presets folder that both export plug-ins give the framework's options dialog.
#pragma once

#include <string>

namespace encoder_shared {

// "<application data>\Corvane\Marquel Pro\7.0\Sarnel\Presets\" (the application-data folder is
// made when missing); when that folder cannot be asked, baseFolder (ending with its backslash)
// followed by "Sarnel\Presets\".
std::string UserPresetsFolder(const std::string& baseFolder);

} // namespace encoder_shared
