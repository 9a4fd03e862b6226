// The engine's exported C functions that make, list, delete and fill the menus of a project.
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/operations/engine/MenuMedia.h"
#include "dvd/operations/engine/PGCDeletion.h"
#include "dvd/operations/engine/PaletteSelection.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/operations/media/SelectionFocus.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/engine/MediaActions.h"
#include "dvd/session/engine/MenuActions.h"
#include "dvd/session/streams/LanguageTable.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

using DR_UTILITIES::RunFramed;
using DR_UTILITIES::RunStatusFramed;

namespace {

// The picture a menu made from video shows until the video is put on it.
constexpr const char* kDefaultBackgroundName = "PGCDefaultMenuBkgd.bmp";
// The extension of a layered picture, whose layers all go into the menu.
constexpr const char* kLayeredPictureExtension = "qzv";
// The longest motion loop the interface sets, in seconds.
constexpr double kLongestMotionLoop = 60.0;
// 'DVer' "An undefined language has been selected".
constexpr int32_t kUndefinedLanguage = -43049;

const char* RequireMenuName(const char* name) {
    if (name == nullptr) throw std::invalid_argument("no menu name given");
    return name;
}

// The first entry of the selection; a stream without palette entry gives no selection and raises.
PaletteEntryEditor& FirstSelected(std::vector<PaletteEntryEditor>& selected) {
    if (selected.empty()) throw std::invalid_argument("the stream has no palette entry");
    return selected.front();
}

} // namespace

DR_API_EXPORT int32_t DR_CreateMenu(DR_Project handle, DR_MediaStream stream, const char* languageName,
                                    char* menuName) {
    return RunStatusFramed([&] {
        if (menuName == nullptr) throw std::invalid_argument("no buffer for the menu's name");
        DREditor& root = ExportSupport::RootOf(handle);
        // A DVD menu goes into the named language's unit: a name the table lacks makes no menu.
        if (languageName != nullptr && root.GetProjectType() == 0 &&
            FindLanguageIndex(languageName) >= LanguageTable::Count())
            ThrowDVDErrMsg(kUndefinedLanguage,
                           ("An undefined language has been selected: " + std::string(languageName)).c_str());
        const std::string entry = ExportSupport::EntryName(stream);
        BasicSessionFileMgr manager(root, entry);
        DVDStream opened;
        manager.OpenStreamByIndex(stream.stream, opened);
        PGCEditor menu;
        if (opened.IsVideo()) {
            if (!MenuActions::CreateMenuWithDefaultBackground(root, 0, MenuActions::kNoExtraTime,
                                                              kDefaultBackgroundName, menu))
                throw std::runtime_error("the default menu background could not be imported");
            // Its own frame: a failure stays in the last error while the menu keeps its plain
            // background, and this export answers it.
            (void)DR_SetMenuBackground(handle, stream, menu.GetName().c_str());
        } else {
            const FileSpec data = opened.GetDataFileSpec(0);
            if (ToLower(data.GetExtension()) == kLayeredPictureExtension)
                SelectPaletteEntriesByRef(root, entry);
            else
                SelectPaletteEntry(root, entry, static_cast<int32_t>(opened.GetUniqueID()));
            std::vector<PaletteEntryEditor> selected, media;
            CollectSelectedEntries(root, selected, media);
            MenuActions::CreateMenuFromSelection(root, CountMenus(root), FileSpec(), Tickler(), selected,
                                                 menu);
        }
        if (languageName != nullptr && root.GetProjectType() == 0)
            MenuActions::PlaceMenuInLanguageUnit(menu, languageName);
        ExportSupport::CopyName(menu.GetName(), menuName, DR_MENU_NAME_SIZE);
    });
}

DR_API_EXPORT int32_t DR_DeleteMenu(DR_Project handle, const char* menuName) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        PGCEditor menu = root.GetPGCByName(RequireMenuName(menuName));
        // A chain that is no menu raises NamedItemNotFound before anything changes.
        PGCDeletion::DeleteMenu(root, MenuPGC::GetMenuIndex(menu));
    });
}

DR_API_EXPORT int32_t DR_MenuCount(DR_Project handle) {
    int32_t count = 0;
    RunFramed([&] { count = int32_t(CountMenus(ExportSupport::RootOf(handle))); });
    return count;
}

DR_API_EXPORT int32_t DR_GetMenu(DR_Project handle, int32_t index, char* menuName) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        if (index < 0 || uint32_t(index) >= CountMenus(root)) return; // no such menu: nothing written
        PGCEditor menu;
        GetMenuAt(root, uint32_t(index), menu);
        ExportSupport::CopyName(menu.GetName(), menuName, DR_MENU_NAME_SIZE);
    });
}

DR_API_EXPORT int32_t DR_GetMenuLanguageName(DR_Project handle, const char* menuName, char* languageName) {
    return RunStatusFramed([&] {
        if (languageName == nullptr) throw std::invalid_argument("no buffer for the language's name");
        PGCEditor menu = ExportSupport::RootOf(handle).GetPGCByName(RequireMenuName(menuName));
        (void)menu.GetDomainType(); // an unknown name fails here
        std::string name;
        ExportSupport::CopyName(MenuActions::GetMenuLanguageName(menu, name), languageName,
                                DR_LANGUAGE_NAME_SIZE);
    });
}

DR_API_EXPORT int32_t DR_SetMenuBackground(DR_Project handle, DR_MediaStream stream, const char* menuName) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        std::vector<PaletteEntryEditor> selected =
            MediaActions::SelectStream(root, ExportSupport::EntryName(stream), stream.stream);
        PaletteEntryEditor& entry = FirstSelected(selected);
        PGCEditor menu = root.GetPGCByName(RequireMenuName(menuName));
        if (CheckBackgroundMedia(entry) != 0) return; // neither video nor still: nothing changes
        MediaActions::SetMenuBackgroundFromPalette(menu, entry, 0.0);
        menu.GetOverview().SetMenuBackgroundModified(true);
        MediaActions::InvalidateMotionMenu(menu);
        BasicSessionFileMgr manager(root, ExportSupport::EntryName(stream));
        DVDStream opened;
        manager.OpenStreamByIndex(stream.stream, opened);
        if (!opened.IsVideo()) return;
        MenuCore::MenuEditor document;
        MenuPGC::GetMenu(menu, document);
        document.SetBackgroundMotion(true);
    });
}

DR_API_EXPORT int32_t DR_SetMenuSubpict(DR_Project handle, DR_MediaStream stream, const char* menuName) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        (void)MediaActions::SelectStream(root, ExportSupport::EntryName(stream), stream.stream);
        PGCEditor menu = root.GetPGCByName(RequireMenuName(menuName));
        (void)menu.GetDomainType(); // an unknown name fails here, the entry left selected
        SetMenuMedia(root, menu, PixelPoint{0, 0}, false, false, FileSpec(), Tickler(), false);
    });
}

DR_API_EXPORT int32_t DR_SetupMotionMenu(DR_Project handle, const char* menuName, uint32_t motionBackground,
                                         uint32_t motionThumbs, double seconds) {
    return RunStatusFramed([&] {
        if (!std::isfinite(seconds)) throw std::invalid_argument("the motion duration is not a number");
        PGCEditor menu = ExportSupport::RootOf(handle).GetPGCByName(RequireMenuName(menuName));
        const bool wasMotion = menu.IsMotionMenu();
        // Only the low byte of each flag's slot is read.
        const bool background = (motionBackground & 0xFF) != 0;
        const bool thumbs = (motionThumbs & 0xFF) != 0;
        MenuCore::MenuEditor document;
        MenuPGC::GetMenu(menu, document);
        document.SetIsMotionBkgd(background);
        document.SetIsMotionThumb(thumbs);
        document.SetBackgroundMotion(background);
        document.SetMotionThumbs(thumbs);
        const double duration = seconds > kLongestMotionLoop ? kLongestMotionLoop : seconds;
        if (document.GetMotionDuration() != duration) document.SetMotionDuration(duration);
        MediaActions::InvalidateMotionMenu(menu);
        MotionMenu::SetupFromTrack(menu, document, wasMotion);
    });
}
