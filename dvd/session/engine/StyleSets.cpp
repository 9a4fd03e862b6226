// Style sets: the installed styles folder, the list of sets, and selecting a set and a style.
#include "dvd/session/engine/StyleSets.h"

#include <cstring>

#include "dvd/api/DravelAPI.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/operations/engine/NewProject.h"
#include "dvd/session/engine/DRStrings.h"
#include "dvd/session/engine/EngineSession.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/engine/StyleActions.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "outside/win32/Registry.h"

namespace DR_UTILITIES {

DrStyle::DrStyle() : templateMenu(std::make_unique<PGCEditor>()) {}

DrStyle::~DrStyle() {
    templateEditor.reset();
    templateTree = NodePtr();
    templateMenu.reset();
}

} // namespace DR_UTILITIES

namespace StyleSets {

namespace {

const char* const kInstalledStylesKeys[] = {"SOFTWARE\\Tesmar\\Talquor\\Installed Styles",
                                            "SOFTWARE\\Tesmar\\Dravel\\Installed Styles"};
const char* const kPreferencesKeys[] = {"SOFTWARE\\Tesmar\\Talquor\\Preferences",
                                        "SOFTWARE\\Tesmar\\Dravel\\Preferences"};
constexpr uint32_t kStyleValueNameRoom = 256;
constexpr uint32_t kStyleValueDataRoom = 4096;
constexpr uint32_t kStyleDefaultLanguage = 9;

// The first of the keys that opens for reading; null when none does.
win32::HKey OpenFirst(win32::HKey root, const char* const (&paths)[2]) {
    for (const char* path : paths) {
        win32::HKey key = nullptr;
        if (win32::RegOpenKeyExA(root, path, 0, win32::kKeyRead, &key) == win32::kErrorSuccess) return key;
    }
    return nullptr;
}

// Closes the key when it goes out of scope.
struct KeyCloser {
    win32::HKey key;
    ~KeyCloser() {
        if (key != nullptr) (void)win32::RegCloseKey(key);
    }
};

} // namespace

std::string FindInstalledStylesFolder() {
    const KeyCloser open{OpenFirst(win32::kHKeyLocalMachine, kInstalledStylesKeys)};
    if (open.key == nullptr) return std::string();
    for (uint32_t index = 0;; ++index) {
        char name[kStyleValueNameRoom] = {};
        uint32_t nameSize = kStyleValueNameRoom;
        uint8_t data[kStyleValueDataRoom] = {};
        uint32_t dataSize = kStyleValueDataRoom - 1; // room left for a closing zero
        uint32_t type = 0;
        const uint32_t status =
            win32::RegEnumValueA(open.key, index, name, &nameSize, nullptr, &type, data, &dataSize);
        if (status == win32::kErrorNoMoreItems) return std::string();
        if (status != win32::kErrorSuccess) {
            // A value too large to read is skipped; any other failure ends the walk.
            if (status == win32::kErrorMoreData) continue;
            return std::string();
        }
        const std::string text(reinterpret_cast<const char*>(data),
                               strnlen(reinterpret_cast<const char*>(data), dataSize));
        if (text.empty()) continue;
        const FileSpec folder(text);
        if (folder.IsSet() && folder.Exists()) return text;
    }
}

uint32_t GetStyleLanguage() {
    const KeyCloser open{OpenFirst(win32::kHKeyCurrentUser, kPreferencesKeys)};
    if (open.key == nullptr) return kStyleDefaultLanguage;
    uint8_t data[4] = {};
    uint32_t size = sizeof data;
    if (win32::RegQueryValueExA(open.key, "Language", nullptr, nullptr, data, &size) !=
            win32::kErrorSuccess ||
        size != sizeof data)
        return kStyleDefaultLanguage;
    // A registry number is stored little-endian.
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

bool ListStyleSets(DR_UTILITIES::DrStyle& style, const std::string& folder) {
    style.styleSetNames.clear();
    style.stylesFolder = folder.empty() ? FindInstalledStylesFolder() : folder;
    if (style.stylesFolder.empty()) return false;
    FileSpec standard(JoinPath(style.stylesFolder, "NTSC"));
    if (!standard.Exists()) standard = FileSpec(JoinPath(style.stylesFolder, "PAL"));
    if (!standard.Exists()) return false;
    FolderIterator walk(standard);
    FileSpec entry;
    for (bool more = walk.First(entry); more; more = walk.Next(entry)) {
        if (entry.IsFolder()) style.styleSetNames.push_back(entry.GetBaseName());
    }
    return !style.styleSetNames.empty();
}

bool SelectStyleSet(DR_UTILITIES::DR& session, const DR_String& name) {
    bool selected = false;
    DR_UTILITIES::RunFramed([&] {
        DR_UTILITIES::DrStyle& style = session.style;
        std::string wanted;
        DRStrings::ToNarrow(name, wanted);
        if (wanted == style.currentStyleSet) return;
        bool listed = false;
        for (const std::string& candidate : style.styleSetNames) listed = listed || candidate == wanted;
        // The name becomes a folder name under the styles folder: it must not lead out of it.
        if (!listed || !IsPlainPathComponent(wanted)) return;
        const bool ntsc = session.rootEditor != nullptr && session.rootEditor->GetOverview().GetIsNTSC();
        const std::string path =
            JoinPath(JoinPath(JoinPath(style.stylesFolder, ntsc ? "NTSC" : "PAL"), wanted), wanted + ".dvd");
        const FileSpec file(path);
        if (!file.IsSet() || !file.Exists()) return;
        // The editors that view the old template go before it.
        style.templateEditor.reset();
        *style.templateMenu = PGCEditor();
        const NameAtom root = InternName("TemplateDr");
        style.templateTree = NodePtr(new AVTree(root));
        OpenProjectIntoTree(*style.templateTree->AsMultiNode(), file, FileSpec(), AVUndoAccessor());
        // The reader names the tree after the file's root; the template keeps a root of its own.
        style.templateTree->AsMultiNode()->Rename(root);
        style.templateEditor =
            std::make_unique<DREditor>(style.templateTree->AsMultiNode(), AVUndoAccessor());
        style.templateEditor->GetOverview().SetThemeName(wanted);
        style.currentStyleSet = wanted;
        selected = true;
    });
    return selected;
}

bool SelectStyle(DR_UTILITIES::DR& session, const DR_String& name) {
    bool applied = false;
    DR_UTILITIES::RunFramed([&] {
        const uint32_t language = GetStyleLanguage();
        std::string wanted;
        DRStrings::ToNarrow(name, wanted);
        DR_UTILITIES::DrStyle& style = session.style;
        // Without a selected set there is no template to take a style from.
        if (style.templateEditor == nullptr || session.rootEditor == nullptr) return;
        applied = StyleActions::ApplyStyle(*style.templateEditor, *session.rootEditor, *style.templateMenu,
                                           *session.currentMenu, wanted, language);
    });
    return applied;
}

} // namespace StyleSets
