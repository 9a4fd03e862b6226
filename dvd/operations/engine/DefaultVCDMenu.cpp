// The default menu of an (S)VCD project: picture, import, menu, one button per title up to the buttons a
// menu holds, compile.
#include "dvd/operations/engine/DefaultVCDMenu.h"

#include <cstring>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/engine/MediaImport.h"
#include "dvd/operations/engine/MenuButtons.h"
#include "dvd/operations/engine/MenuCompiler.h"
#include "dvd/operations/engine/MenuFromMedia.h"
#include "dvd/operations/engine/NavigationLinks.h"
#include "dvd/operations/engine/PaletteSelection.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr char kDefaultMenuFile[] = "defaultvcdmenu.bmp";
constexpr int32_t kDefaultMenuWidth = 720;
constexpr int32_t kButtonSide = 32;
constexpr int32_t kFirstButton = 16;
constexpr int32_t kButtonStep = 36;
// A button whose right side would pass this starts a new row (x + 68 > 688).
constexpr int32_t kRowEnd = 688;
constexpr int32_t kRowLook = 68;

// The black picture written as a BMP; a failed save is a file error of the path.
void WriteBlackPicture(const FileSpec& file, int32_t height) {
    WinPIPixmap picture(kDefaultMenuWidth, height, 24);
    {
        PixLock held(&picture);
        for (int32_t y = 0; y < height; ++y)
            std::memset(picture.GetRowPointer(uint16_t(y)), 0, size_t(picture.GetRowBytes()));
    }
    if (!picture.SaveBMP(file.GetPath().c_str()))
        ThrowKVErrMsg(kErrOutOfMemory, "could not write the default menu");
}

} // namespace

void BuildDefaultVCDMenu(DREditor& root) {
    const int32_t height = root.GetOverview().GetIsNTSC() ? 480 : 576;
    const FileSpec file = ProjectFolders::Video(root).GetChild(kDefaultMenuFile);
    WriteBlackPicture(file, height);

    std::vector<SFEditor> imported;
    {
        CWinDecoders decoders;
        SourceMediaImporter importer(decoders);
        ImportMediaFile(root, file, FileSpec(), importer, Tickler(), imported);
    }
    if (imported.empty()) return;
    DVDStream still;
    {
        BasicSessionFileMgr mgr(imported.front());
        mgr.OpenStreamByIndex(0, still);
    }
    SelectPaletteEntry(root, imported.front().GetName(), int32_t(still.GetUniqueID()));
    std::vector<PaletteEntryEditor> selected, media;
    CollectSelectedEntries(root, selected, media);
    PGCEditor menuPGC;
    CreateMenuFromMedia(root, 0, FileSpec(), Tickler(), selected, menuPGC);
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);

    int32_t x = kFirstButton;
    int32_t y = kFirstButton;
    bool anyButton = false;
    PGCArray pgcs = root.GetPGCArray();
    for (uint32_t i = 0, count = pgcs.GetCount(); i < count; ++i) {
        PGCEditor title = pgcs.GetAt(i);
        if (!title.IsTitle()) continue;
        TrackEditor video = title.GetVideoTrack();
        if (!video.IsValid() || video.GetSegmentCount() == 0) continue;
        // The menu stops at the buttons a menu holds, as it stops where the picture has no room: the
        // titles after them are still tracks of the disc, played by their numbers and from the list of
        // tracks, and this menu stays the one menu with buttons that a default menu is.
        if (menu.GetHighestButtonNumber() >= kMenuMostButtons) break;
        AddHighlightButton(root, menu, title, PixelRect{x, y, kButtonSide, kButtonSide});
        MenuCore::MenuItemEditor button = menu.GetMenuItem(menu.GetMenuItemCount() - 1);
        EntryPointEditor first = title.GetEntryPointAt(0);
        NavigationLinks::LinkButtonToEntryPoint(menu, button, first);
        anyButton = true;
        if (x + kRowLook > kRowEnd) {
            x = kFirstButton;
            y += kButtonStep;
        } else {
            x += kButtonStep;
        }
        if (y + kButtonSide > height - kButtonSide) break;
    }
    // Each button's compile rewrites every stream of the menu: one compile after the last button
    // leaves what a compile per button leaves.
    if (anyButton) {
        DravelCore::MenuCompiler compiler(menuPGC, menu);
        compiler.Compile();
    }
    root.GetSVCD().SetHasDefaultMenu(true);
}
