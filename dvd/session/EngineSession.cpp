// The project session: construction, teardown and the preferences it loads and writes back.
#include "dvd/session/EngineSession.h"

#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/session/GrenwickPrefs.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr char kPreferencesFile[] = "GrenwickPrefs.cfg";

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
    FileSpec file;
    GetAppRelativeSpec(kPreferencesFile, file);
    return file.GetPath();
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
