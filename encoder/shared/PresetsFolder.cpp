// The user's presets folder below the application-data folder of the shell stand-in.
#include "encoder/shared/PresetsFolder.h"

#include "outside/win32/shell/ShellFolders.h"

namespace encoder_shared {

std::string UserPresetsFolder(const std::string& baseFolder) {
    char folder[260] = {};
    if (win32::SHGetFolderPathA(nullptr, win32::kCsidlAppData | win32::kCsidlFlagCreate, nullptr, 0,
                                folder) != 0)
        return baseFolder + "Sarnel\\Presets\\";
    return std::string(folder) + "\\Corvane\\Marquel Pro\\7.0\\Sarnel\\Presets\\";
}

} // namespace encoder_shared
