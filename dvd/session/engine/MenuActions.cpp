// Menu actions: generated backgrounds, menus from the selection, language units and the settling
// of motion-menu durations.
#include "dvd/session/engine/MenuActions.h"

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/engine/MediaImport.h"
#include "dvd/operations/engine/MenuFromMedia.h"
#include "dvd/operations/engine/PaletteSelection.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/media/SelectionFocus.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/streams/LanguageTable.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/PGCTiming.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/vocabulary/MenuCommonKeys.h"

namespace MenuActions {

namespace {

// Builds menus and keeps their language units and motion durations in order, working on the
// project tree throughout. A generated background goes from a written bitmap through import and
// palette selection into the menu builder. The language functions go from a menu to its title set
// and match search pointers by the menu's name. The count and the duration pass walk the root's
// chains and leave out those that do not qualify.
constexpr uint16_t kEnglish = 0x656E;
constexpr int32_t kFrameWidth = 720;
constexpr int32_t kNtscHeight = 480;
constexpr int32_t kPalHeight = 576;
constexpr int32_t kVTSMDomain = 3;

// The frame time under which a motion menu's clip counts as a still, the shortest clip that may
// shorten a stored duration, and the duration limits of a menu without one.
constexpr double kStillClip = 0.04;
constexpr double kShortestClip = 0.4;
constexpr double kStillMenuLoop = 5.0;
constexpr double kLongestLoop = 60.0;

void WritePlainPicture(const FileSpec& file, int32_t height, bool fill) {
    WinPIPixmap picture;
    picture.Allocate(kFrameWidth, height, 24, nullptr, false, false);
    {
        // The inner block ends the lock before SaveBMP is called on the picture.
        PixLock held(&picture);
        for (int32_t row = 0; row < height; ++row) {
            // The pointer is fetched again for each row, so the loop does not depend on how rows
            // are padded or ordered in memory. Heights of 480 and 576 fit the 16-bit row number.
            uint8_t* pixel = picture.GetRowPointer(static_cast<uint16_t>(row));
            // Pixels are stored blue, green, red.
            for (int32_t column = 0; column < kFrameWidth; ++column, pixel += 3) {
                pixel[0] = fill ? 255 : 0;
                pixel[1] = 0;
                pixel[2] = 0;
            }
        }
    }
    // The writer leaves no file behind when it fails.
    if (!picture.SaveBMP(file.GetPath().c_str())) throw FileError(kFsAccessDenied, file);
}

VTSEditor TitleSetOf(PGCEditor& menu) {
    // The menu holds only the name of its title set, so the set is looked up from the menu's own
    // root.
    return GetDREditor(menu).GetVTSByName(menu.GetVtsIDReference());
}

} // namespace

bool CreateMenuWithDefaultBackground(DREditor& root, uint8_t fill, uint8_t extraTime,
                                     const std::string& backgroundName, PGCEditor& menu) {
    const bool ntsc = root.GetOverview().GetIsNTSC();
    const FileSpec file = ProjectFolders::Video(root).GetChild(backgroundName);
    // The picture has to be on disk before the import below, which reads it by its path.
    WritePlainPicture(file, ntsc ? kNtscHeight : kPalHeight, fill != 0);
    CWinDecoders decoders;
    SourceMediaImporter importer(decoders);
    std::vector<SFEditor> made;
    const std::vector<std::string> noCompanions;
    ImportMediaFile(root, file, FileSpec(), importer, Tickler(), made, &noCompanions);
    // On this return the menu editor has not been touched, and the picture stays in the project
    // folder.
    if (made.empty()) return false;
    // Selects stream ID 1 of the first entry made, so that the collector gives the menu builder
    // this picture and not what was selected before.
    SelectPaletteEntry(root, made.front().GetName(), 1);
    std::vector<PaletteEntryEditor> selected, media;
    CollectSelectedEntries(root, selected, media);
    CreateMenuFromMedia(root, root.CountMenus(), FileSpec(), Tickler(), selected, menu);
    // An extra time of 0 is a real value and still sets the end action; only 255 skips it.
    if (extraTime != kNoExtraTime) SetMenuEndAction(menu, PGCTiming::kEndRunOn, extraTime);
    return true;
}

void CreateMenuFromSelection(DREditor& root, uint32_t menuNumber, const FileSpec& folder,
                             const Tickler& tickler, std::vector<PaletteEntryEditor>& entries,
                             PGCEditor& menu) {
    CreateMenuFromMedia(root, menuNumber, folder, tickler, entries, menu);
    // Set after the menu is made, so an error thrown by the builder leaves the former frame in
    // force.
    SetDefaultFrameRect(
        PixelRect{0, 0, kFrameWidth, root.GetOverview().GetIsNTSC() ? kNtscHeight : kPalHeight});
}

void PlaceMenuInLanguageUnit(PGCEditor& menu, const char* languageName) {
    if (!menu.IsMenu()) return;
    const uint32_t index = FindLanguageIndex(languageName);
    // A name the table does not hold has no code: the menu stays where it is.
    if (index >= LanguageTable::Count()) return;
    const uint16_t code = LanguageTable::CodeAt(index);
    if (code == kEnglish) return;
    VTSEditor titleSet = TitleSetOf(menu);
    // Only looks the English unit up, where the call for the target language below may make one.
    // Without an English unit there is nothing to move.
    LUEditor english = titleSet.GetMenuLU(kEnglish, false);
    if (!english.IsValid()) return;
    MenuSRPArray pointers = english.GetLU_PGCI_SRPArray();
    const std::string name = menu.GetName();
    for (uint32_t i = 0; i < pointers.GetCount(); ++i) {
        SRPEditor old = pointers.GetAt(i);
        // Pointers refer to their menu by name, so the name decides which one moves.
        if (old.GetBpIDReference() != name) continue;
        LUEditor unit = titleSet.GetMenuLU(code, true);
        MenuSRPArray target = unit.GetLU_PGCI_SRPArray();
        // The new pointer is filled and the menu's back reference set to it before the old one is
        // erased, because the menu ID is still read from the old one.
        SRPEditor moved = target.Append();
        moved.SetMenuID(old.GetMenuID());
        moved.SetBpIDReference(name);
        menu.SetSrpIDReference(moved.GetName());
        pointers.Erase(i);
        // Erasing shifts the later pointers down, so the loop must not go on with this index.
        break;
    }
    // With two menus in the English unit, moving the first leaves one pointer and the unit stays;
    // moving the second leaves none and the unit goes.
    if (pointers.GetCount() != 0) return;
    LUArray units = titleSet.GetVTSM().GetVTSM_LUArray();
    // The unit is found again by its language code, since the units may have changed when the
    // target unit was made.
    for (uint32_t i = 0; i < units.GetCount(); ++i)
        if (units.GetAt(i).GetLCD() == kEnglish) {
            units.Erase(i);
            break;
        }
}

std::string& GetMenuLanguageName(PGCEditor& menu, std::string& name) {
    if (!menu.IsMenu()) return name;
    VTSEditor titleSet = TitleSetOf(menu);
    const std::string menuName = menu.GetName();
    for (uint32_t u = 0; u < titleSet.GetMenuLUCount(); ++u) {
        LUEditor unit = titleSet.GetMenuLUAt(u);
        for (uint32_t p = 0; p < unit.GetSRPCount(); ++p) {
            // The first match ends both loops through the return, so a menu listed in several
            // units gets the name of the earliest.
            if (unit.GetSRPAt(p).GetBpIDReference() != menuName) continue;
            LanguageTable::NameAt(LanguageTable::IndexOfCode(static_cast<uint16_t>(unit.GetLCD())), name);
            return name;
        }
    }
    return name;
}

int32_t CountRealMenus(DREditor& root) {
    int32_t count = 0;
    PGCArray chains = root.GetPGCArray();
    for (uint32_t i = 0; i < chains.GetCount(); ++i) {
        PGCEditor pgc = chains.GetAt(i);
        // The cheap tests on domain and dummy flag come first; the video track is fetched only for
        // chains that pass them.
        if (pgc.GetDomainType() != kVTSMDomain || pgc.GetIsDummyMovie()) continue;
        TrackEditor video = pgc.GetVideoTrack();
        if (video.IsValid() && video.GetSegmentCount() > 0) ++count;
    }
    return count;
}

void SettleMotionMenuDurations(DREditor& root) {
    PGCArray chains = root.GetPGCArray();
    for (uint32_t i = 0; i < chains.GetCount(); ++i) {
        PGCEditor pgc = chains.GetAt(i);
        if (!pgc.IsMotionMenu()) continue;
        TrackEditor video = pgc.GetVideoTrack();
        if (!video.IsValid() || video.GetSegmentCount() == 0) continue;
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        if (!menu.IsValid()) continue;
        SegmentEditor first = video.GetFirstSegment();
        // Segments need not be stored in time order, so the earliest start time decides which is
        // first. On equal times the lower index stays.
        for (uint32_t s = 1; s < video.GetSegmentCount(); ++s) {
            SegmentEditor other = video.GetSegmentAt(s);
            if (other.GetPgcRelativeStartTime() < first.GetPgcRelativeStartTime()) first = other;
        }
        const double m = first.GetPgcRelativePlayTime();
        const double stored = menu.GetMotionDuration();
        double settled = stored;
        // A stored 0 means no duration yet: a clip of 0.02 s gives 5, one of 12 s gives 12, one of
        // 75 s gives 60.
        if (stored == 0.0)
            settled = m <= kStillClip ? kStillMenuLoop : (m > kLongestLoop ? kLongestLoop : m);
        else if (m >= kShortestClip && m < stored)
            settled = m;
        menu.SetMotionDuration(settled);
    }
}

} // namespace MenuActions
