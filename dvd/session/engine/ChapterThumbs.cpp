// Chapter-button thumbnails from the movie, pushed into the menu compositor, and highlight colour lists.
#include "dvd/session/engine/ChapterThumbs.h"

#include <memory>

#include "dvd/files/FileSpec.h"
#include "dvd/files/FrameCache.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/platform/base/pixmaps/ColourConversion.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/engine/FrameRetrieval.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/streams/ProjectPreparation.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"

// Gives chapter buttons their poster frames from the movie and builds the colour list for
// highlights. Refresh opens the movie's first video segment once, walks the chapter buttons across
// the menu's pages, stores each found frame's offset, and passes the picture to SetButtonPicture
// when the button is on the given page. SetButtonPicture needs a running compositor, while the
// stored offsets do not depend on one.
void ChapterThumbs::Refresh(PGCEditor& menu, PGCEditor& movie, uint32_t first, bool fromCurrent) {
    SegmentEditor segment = movie.GetVideoTrack().GetFirstSegment();
    StreamRefEditor reference = segment.GetStreamRef();
    BasicSessionFileMgr manager(GetDREditor(movie), reference.GetSFRef(), reference.GetStreamID());
    DVDStream& stream = manager.GetStream();
    // An unbound cache: every picture is extracted, none is stored.
    TesmarCacheEditor cache;
    CWinDecoders decoders;
    // Chapter times count from the chain's start, so this moves them to stream time: with a start
    // of 12 s, a chapter at 60 s is searched from 72 s.
    const double start = segment.GetEsRelativeStart();
    const std::string movieName = movie.GetName();

    PGCEditor from = menu;
    uint32_t k = first;
    // Rewrites both arguments: from becomes the page that holds the chapter and k its number
    // there, so the loop counts from that page.
    if (!ChapterMenu::LocateChapter(from, k, fromCurrent)) return;
    const uint32_t last = ChapterMenu::CountChapterButtons(from);
    for (uint32_t n = k; n <= last; ++n) {
        WinPIPixmap picture(0, 0, 32);
        PGCEditor target;
        EntryPointEditor entry;
        ChapterMenu::GetChapterTarget(target, entry, from, n);
        if (!target.IsValid() || !entry.IsValid() || target.GetName() != movieName) continue;
        // Fresh copies for each button, because n can run past the page in from and LocateChapter
        // changes what it is given.
        PGCEditor page = from;
        uint32_t local = n;
        if (!ChapterMenu::LocateChapter(page, local, true)) continue;
        bool userEdited = false;
        (void)MenuPGC::GetChapterThumbPosition(page, local, userEdited);
        // Tested before the search, so a picture the user picked is neither replaced nor costs an
        // extraction.
        if (userEdited) continue;
        const double t = entry.GetPgcRelativeTime() + start;
        double chosen = t;
        DREditorMacros::FindPosterFrame(stream, t, decoders, &cache, picture, chosen);
        // Only the distance from the chapter is stored: a frame found at 73.5 s for t = 72 s gives
        // 1.5.
        MenuPGC::SetChapterThumbPosition(chosen - t, false, page, local);
        if (page.IsSameNode(menu)) SetButtonPicture(page, local, picture);
    }
}

void ChapterThumbs::SetButtonPicture(PGCEditor& page, uint32_t n, WinPIPixmap& picture) {
    MenuCore::MenuItemEditor item;
    MenuPGC::GetChapterLinkItem(page, n, item);
    TesmarCompositor::CompositorMgr* manager = TesmarCompositor::CompositorMgr::Instance();
    if (!item.IsValid() || manager == nullptr) return;
    // The caller keeps its own picture, so the compositor is handed a separate copy.
    auto copy = std::make_unique<WinPIPixmap>(&picture, picture.GetWidth(), picture.GetHeight());
    // The compositor owns the copy when its button took it; otherwise the copy is deleted.
    (void)manager->GetPreviewCompositor()->SetItemThumbPicture(item, std::move(copy));
}

std::u16string ChapterThumbs::GetSourceBaseName(PGCEditor& movie) {
    SegmentEditor segment = movie.GetVideoTrack().GetFirstSegment();
    FileSpec file;
    DREditor root = GetDREditor(movie);
    return ProjectPreparation::GetSegmentDataFile(file, root, segment).GetBaseNameW();
}

// The position in the list is the colour number, so equal indices still get an entry each. The
// list is emptied first; if a palette lookup throws, it keeps the entries made so far.
void BuildHighlightColourList(PGCEditor& pgc, int32_t, int32_t i1, int32_t i2, int32_t i3,
                              PixmapColourList& list) {
    list.clear();
    list.push_back(PixmapColour{255, 255, 255, 0, 1, 0});
    for (const int32_t index : {i1, i2, i3}) {
        uint32_t y = 0, cr = 0, cb = 0;
        pgc.GetPaletteEntry(index, y, cr, cb);
        PixmapColour entry{0, 0, 0, 0, 1, 0};
        YCrCbToRGBBytes(int32_t(y), int32_t(cr), int32_t(cb), entry.red, entry.green, entry.blue);
        list.push_back(entry);
    }
}
