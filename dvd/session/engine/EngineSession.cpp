// The project session: construction, teardown and the preferences it loads and writes back.
#include "dvd/session/engine/EngineSession.h"

#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/session/model/GrenwickPrefs.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/shell/ShellFolders.h"

namespace {

constexpr char kPreferencesFile[] = "GrenwickPrefs.cfg";
// The engine's settings folder inside the user's application-data folder: its maker and product, as
// its registry keys name them.
constexpr const char* kSettingsFolders[] = {"Tesmar", "Grenwick"};

} // namespace

namespace DR_UTILITIES {

DR::DR() : currentMenu(std::make_unique<PGCEditor>()) {
    LoadPreferences();
}

DR::~DR() {
    SavePreferences();
    currentMenu.reset();
    styleMenus.clear();
    rootEditor.reset();
    projectTree.Reset();
}

std::string DR::GetPreferencesPath() {
    char folder[win32::kMaxFolderPathBytes] = {};
    const uint32_t result =
        win32::SHGetFolderPathA(nullptr, win32::kCsidlAppData | win32::kCsidlFlagCreate, nullptr, 0, folder);
    if (result != 0) throw KV_X(kDomainFile, static_cast<int32_t>(result), "no application-data folder");
    std::string path = folder;
    for (const char* part : kSettingsFolders) {
        path = JoinPath(path, part);
        CreateFolderIfMissing(path);
    }
    return JoinPath(path, kPreferencesFile);
}

void DR::LoadPreferences() {
    NodePtr tree(new AVTree);
    const std::string path = GetPreferencesPath();
    auto editor = std::make_unique<GrenwickPrefsEditor>(*tree->AsMultiNode(), path);
    editor->ResetSubtitleColorGroup();
    prefsTree = std::move(tree);
    prefsEditor = std::move(editor);
}

void DR::SavePreferences() noexcept {
    if (prefsEditor) {
        try {
            prefsEditor->WriteFile(GetPreferencesPath());
        } catch (...) {
            // No path, no file: the preferences of this session are not kept.
        }
    }
    prefsEditor.reset();
    prefsTree.Reset();
}

} // namespace DR_UTILITIES
