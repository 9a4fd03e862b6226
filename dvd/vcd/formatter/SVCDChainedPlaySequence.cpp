// The play sequence of projects whose menus chain through next and previous references: a main
// menu, a chain of index pages of up to nine pictures each, and one slideshow.
#include <cstdint>
#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/operations/compilation/FirstPlay.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/formatter/SVCDPlaySequenceLinks.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

// Both the shape check and the loop that fills the pages rely on this limit; they must use the
// same number or the page index could run past the pages.
constexpr uint32_t kChainedPicturesPerPage = 9;
constexpr uint32_t kChainedShowWait = 5;
constexpr uint32_t kChainedPictureWait = 255; // waits without time limit
constexpr int32_t kChainedShapeError = -19024;

} // namespace

// Chain 0 counts whatever its kind, later chains only when they are menus, so references on a
// later title do not select the chained layout. One reference in either direction is enough, and a
// project without chains gives false.
bool CSVCDFormatter::HasPGCChaining() {
    DREditor& project = plan_->GetProject();
    const uint32_t count = project.GetPGCCount();
    // Program chain 0, then every menu after it.
    for (uint32_t k = 0; k < count; ++k) {
        PGCEditor pgc = project.GetPGCAt(k);
        if (k != 0 && !pgc.IsMenu()) continue;
        if (!pgc.GetNextPGCReference().empty() || !pgc.GetPreviousPGCReference().empty()) return true;
    }
    return false;
}

// Lists are created in the order main menu, index pages, single pictures, slideshow, and
// selections are appended last, when the lists they point at exist. Segment item numbers come from
// one running counter, so moving a creation step renumbers everything created after it.
void CSVCDFormatter::BuildChainedPlaySequence() {
    DREditor& project = plan_->GetProject();
    SVCDEditor svcd = project.GetSVCD();
    const bool svcdDisc = plan_->IsSVCD();
    const uint32_t chains = project.GetPGCCount();

    // The shape is checked before any list is made.
    PGCEditor mainMenu;
    GetFirstPlayTarget(project, mainMenu);
    const std::string mainName = mainMenu.IsValid() ? mainMenu.GetName() : std::string();
    int32_t mainIndex = -1;
    std::vector<uint32_t> pages;
    std::vector<uint32_t> slideshows;
    for (uint32_t k = 0; k < chains; ++k) {
        PGCEditor pgc = project.GetPGCAt(k);
        // The main menu is matched by name, so a second chain of that name is neither a page nor a
        // new main menu; the first match gives the index.
        const bool isMain = mainMenu.IsValid() && pgc.GetName() == mainName;
        if (isMain && mainIndex < 0) mainIndex = static_cast<int32_t>(k);
        if (pgc.GetDomainType() == kSVCDDomainMenu && !isMain) pages.push_back(k);
        if (pgc.IsSlideshow()) slideshows.push_back(k);
    }
    // The code below calls front() and back() on these vectors and casts mainIndex to unsigned, so
    // all three cases must be ruled out first.
    if (mainIndex < 0) ThrowDVDErrMsg(kChainedShapeError, "The chained menus have no main menu.");
    if (pages.empty()) ThrowDVDErrMsg(kChainedShapeError, "The chained menus have no index page.");
    if (slideshows.empty()) ThrowDVDErrMsg(kChainedShapeError, "The chained menus have no slideshow.");
    PGCEditor show = project.GetPGCAt(slideshows.back());
    const uint32_t pictures = show.GetEntryPointCount();
    std::vector<PGCEditor> pictureMenus(pictures);
    uint32_t pictureLists = 0;
    for (uint32_t e = 0; e < pictures; ++e) {
        // Picture 0 is tied to the first index page without a search. Any other picture belongs to
        // the menu that links to its entry point, and without one it gets no list of its own.
        pictureMenus[e] =
            e == 0 ? project.GetPGCAt(pages[0]) : FindMenuLinkingTo(show, show.GetEntryPointAt(e));
        if (pictureMenus[e].IsValid()) ++pictureLists;
    }
    // Keeps the page index of the last loop in range. Twenty picture lists need three pages: lists
    // 0 to 8, 9 to 17 and 18 to 19 go to pages 0, 1 and 2.
    if (pictureLists > pages.size() * kChainedPicturesPerPage)
        ThrowDVDErrMsg(kChainedShapeError,
                       "The slideshow has more pictures than its index pages can select.");

    SVCDListPositions at;
    StartPlaySequence(at);
    PGCEditor mainPgc = project.GetPGCAt(static_cast<uint32_t>(mainIndex));
    SVCDSelectListEditor mainList;
    AddMenuSelectList(mainPgc, static_cast<uint32_t>(mainIndex), at, mainList);

    std::vector<SVCDSelectListEditor> pageLists;
    for (const uint32_t k : pages) {
        PGCEditor pgc = project.GetPGCAt(k);
        SVCDSelectListEditor list;
        AddMenuSelectList(pgc, k, at, list);
        // Page items move down by one here and the main menu's item later moves up by the page
        // count. With menus of one segment unit and two pages, main 1000 and pages 1001 and 1002
        // become main 1002 and pages 1000 and 1001.
        list.SetPlayItemNo(list.GetPlayItemNo() - 1);
        const ListIDEditor mainId = SVCDListIDOf(svcd, mainList);
        list.SetRetListOffset(mainId.GetListIDOffset());
        list.SetRetListOffsetX(mainId.GetListIDOffsetX());
        // Neighbours are linked in both directions once the later page exists, so the first page
        // gets no previous link here and the last no next link.
        if (!pageLists.empty()) {
            SVCDSelectListEditor& before = pageLists.back();
            const ListIDEditor beforeId = SVCDListIDOf(svcd, before);
            const ListIDEditor ownId = SVCDListIDOf(svcd, list);
            before.SetNextListOffset(ownId.GetListIDOffset());
            before.SetNextListOffsetX(ownId.GetListIDOffsetX());
            list.SetPrevListOffset(beforeId.GetListIDOffset());
            list.SetPrevListOffsetX(beforeId.GetListIDOffsetX());
        }
        pageLists.push_back(list);
    }
    mainList.SetPlayItemNo(mainList.GetPlayItemNo() + static_cast<uint32_t>(pages.size()));

    const uint32_t showIndex = slideshows.back();
    std::vector<SVCDPlayListEditor> pictureListEditors;
    for (uint32_t e = 0; e < pictures; ++e) {
        PGCEditor& menu = pictureMenus[e];
        if (!menu.IsValid()) continue;
        SVCDPlayListEditor list;
        AddItemPlayList(show, showIndex, e, at, list);
        list.SetPlayItemWaitTime(kChainedPictureWait);
        pictureListEditors.push_back(list);
        const ListIDEditor menuId = GetMenuListID(menu);
        if (menuId.IsValid()) {
            list.SetRetListOffset(menuId.GetListIDOffset());
            list.SetRetListOffsetX(menuId.GetListIDOffsetX());
        }
        list.SetRetPGCIndex(static_cast<uint32_t>(FindPGCIndex(menu)));
    }

    PGCEditor firstShow = project.GetPGCAt(slideshows.front());
    SVCDPlayListEditor showList;
    AddTitlePlayList(firstShow, slideshows.front(), 0, at, showList);
    const auto mainPgcIndex = static_cast<uint32_t>(mainIndex);
    SVCDLinkReturn(showList, svcd, mainList, mainPgcIndex, true);
    SVCDLinkNext(showList, svcd, mainList, mainPgcIndex, true);
    showList.SetPlayingTime(0);
    showList.SetPlayItemWaitTime(kChainedShowWait);
    // When the counts agree, the slideshow plays the same segment items as the single pictures
    // instead of the fresh numbers from AddTitlePlayList. The copy goes place by place.
    if (!pictureListEditors.empty() && showList.GetPlayItemNoCount() == pictureListEditors.size()) {
        for (uint32_t i = 0; i < pictureListEditors.size(); ++i)
            showList.GetPlayItemNoAt(i).SetPlayItemNo(
                pictureListEditors[i].GetPlayItemNoAt(0).GetPlayItemNo());
    }

    SVCDAppendSelection(mainList, svcd, showList, svcdDisc);
    SVCDAppendSelection(mainList, svcd, pageLists.front(), svcdDisc);
    size_t page = 0;
    for (size_t s = 0; s < pictureListEditors.size(); ++s) {
        if (s != 0 && s % kChainedPicturesPerPage == 0) ++page;
        SVCDAppendSelection(pageLists[page], svcd, pictureListEditors[s], svcdDisc);
    }

    FinishPlaySequence(at);
    for (uint32_t i = 0; i < svcd.GetSVCDSelectListCount(); ++i) {
        SVCDSelectListEditor list;
        svcd.GetSelectList(i, list);
        PGCEditor pgc = project.GetPGCAt(list.GetThisPGCIndex());
        list.SetWaitTimeForTimeout(255);
        SVCDSetSelectTiming(list, pgc);
    }
}
