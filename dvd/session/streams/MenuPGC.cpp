// The menu of a menu program chain, the chain that plays a menu, the menu's background stream and
// the lookups over a project's menu chains.
#include "dvd/session/streams/MenuPGC.h"

#include <cstdint>
#include <set>
#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/streams/NavDuplicate.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/AuthoringMessages.h"
#include "dvd/vocabulary/MenuItemKeys.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace {

constexpr int32_t kMenuTrackKind = 4;

} // namespace

namespace {

// Session files of this type hold a menu.
constexpr uint32_t kMenuSessionFile = 1;

// The session-file entry named by the stream reference of the first segment of the chain's first
// menu track; unbound when any link is missing. Makes nothing in the project.
SFEditor MenuTrackSessionFile(PGCEditor& pgc) {
    TrackEditor track = pgc.GetTrackOfType(kMenuTrackKind, 0);
    if (!track.IsValid() || track.GetSegmentCount() == 0) return SFEditor();
    SegmentEditor segment = track.GetFirstSegment();
    // The reference is looked up, not made: a query leaves the project as it is.
    const EditorLocator ref = segment.FindChild(DravelCore::SegmentKeys::streamRef.GetName().Text());
    if (ref.node == nullptr) return SFEditor();
    const std::string name = StreamRefEditor(ref).GetSFRef();
    if (name.empty()) return SFEditor();
    DREditor root(EditorLocator{pgc.GetRoot(), pgc.GetRoot(), pgc.GetAccessor(), nullptr});
    if (!root.HasSessionFile(name)) return SFEditor();
    return root.GetSessionFileByName(name);
}

// True when the node has a child of the key's name; looked up, so nothing is made.
bool HasChild(const EditorBase& editor, const AVTreeKey& key) {
    return editor.FindChild(key.GetName().Text()).node != nullptr;
}

// The menu of a session-file entry that holds one; unbound otherwise (nothing is made).
MenuCore::MenuEditor MenuOf(SFEditor& entry) {
    MenuCore::MenuEditor menu;
    if (entry.IsValid() && uint32_t(entry.GetSFType()) == kMenuSessionFile &&
        HasChild(entry, DravelCore::SFKeys::menu))
        entry.GetMenu(menu);
    return menu;
}

} // namespace

void MenuPGC::GetBackgroundSessionFile(PGCEditor& pgc, MenuCore::MenuEditor& out) {
    SFEditor entry = MenuTrackSessionFile(pgc);
    MenuCore::MenuEditor menu = MenuOf(entry);
    if (menu.IsValid()) out = menu;
}

void MenuPGC::GetMenu(PGCEditor& pgc, MenuCore::MenuEditor& menu) {
    TrackEditor hilite = pgc.GetHiliteTrack();
    const std::string sessionFile = hilite.GetFirstSegment().GetStreamRef().GetSFRef();
    SFEditor entry = GetDREditor(pgc).GetSessionFileByName(sessionFile);
    if (!entry.IsValid()) {
        menu = MenuCore::MenuEditor();
        return;
    }
    entry.GetMenu(menu);
}

void MenuPGC::FindByMenu(MenuCore::MenuEditor& menu, PGCEditor& pgc) {
    if (!menu.IsValid()) {
        pgc = PGCEditor();
        return;
    }
    DREditor project(EditorLocator{menu.GetRoot(), menu.GetRoot(), menu.GetAccessor(), nullptr});
    const uint32_t count = project.GetPGCCount();
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor candidate = project.GetPGCAt(i);
        SFEditor entry = MenuTrackSessionFile(candidate);
        const MenuCore::MenuEditor played = MenuOf(entry);
        if (played.IsValid() && played.GetNode() == menu.GetNode()) {
            pgc = candidate;
            return;
        }
    }
    pgc = PGCEditor();
}

uint32_t MenuPGC::GetMenuIndex(PGCEditor& pgc) {
    return PGCArray(pgc.GetParentEditor().GetLocator()).IndexOfMenuByName(pgc.GetName());
}

void GetSelectedMenuEditor(DREditor& root, MenuCore::MenuEditor& menu) {
    PGCEditor selected;
    root.GetPGCArray().GetSelectedMenu(selected);
    if (!selected.IsValid()) {
        menu = MenuCore::MenuEditor();
        return;
    }
    MenuPGC::GetMenu(selected, menu);
}

void GetTitleKeyTarget(DREditor& root, PGCEditor& pgc) {
    pgc = PGCEditor();
    CommandEditor command;
    root.GetRemoteCommand().GetTitleCommandArray().FindDestinationCommand(command);
    if (!command.IsValid()) return;
    const std::string name = command.GetComponents().GetMainDestination();
    if (name.empty()) return;
    pgc = root.GetPGCArray().FindByName(name);
}

bool MenuPGC::GetBackgroundStreamRef(PGCEditor& pgc, std::string& sessionFile, uint32_t& streamId) {
    sessionFile.clear();
    streamId = 0;
    if (!pgc.IsValid()) return false;
    SFEditor entry = MenuTrackSessionFile(pgc);
    MenuCore::MenuEditor menu = MenuOf(entry);
    if (!menu.IsValid() || menu.GetMenuItemCount() == 0) return false;
    MenuCore::MenuItemEditor background = menu.GetMenuItem(0);
    // A background without a picture layer or its stream reference has no stream.
    if (!background.IsValid() || !HasChild(background, MenuCore::MenuItemKeys::ImageLayer)) return false;
    MenuCore::ImageLayerEditor image;
    background.GetImageLayer(image);
    if (!HasChild(image, MenuCore::ImageLayerKeys::Stream)) return false;
    StreamRefEditor stream;
    image.GetStream(stream);
    sessionFile = stream.GetSFRef();
    streamId = stream.GetStreamID();
    return true;
}

// ---- Page walking --------------------------------------------------------------------------------

namespace {

constexpr int32_t kPageNext = MenuTemplate::kNext;
constexpr int32_t kPagePrevious = MenuTemplate::kPrevious;
constexpr int32_t kPageChapter = MenuTemplate::kChapter;
constexpr int32_t kPageFolder = 7;
constexpr int32_t kPageRoot = 2;
constexpr int32_t kTitleSetMenuDomain = 3;
constexpr uint32_t kDVDProject = 0;

// The pages a walk has stood on, by node, so that a chain whose links loop is left at the first page
// that would come round again.
class PageWalk {
public:
    explicit PageWalk(const PGCEditor& start) { seen_.insert(start.GetNode()); }
    // Moves `page` along the button of `category` (NEXT or PREVIOUS); false, with `page` unchanged,
    // when that leads nowhere or to a page already passed.
    bool Step(PGCEditor& page, int32_t category) {
        PGCEditor next;
        MenuTemplatePGC::GetSlotTargetPGC(next, page, uint32_t(category), 0);
        looped_ = false;
        if (!next.IsValid()) return false;
        if (!seen_.insert(next.GetNode()).second) {
            looped_ = true;
            return false;
        }
        page = next;
        return true;
    }
    // The last Step stopped at a page already passed (rather than at a link to nowhere).
    bool Looped() const { return looped_; }
    // Counts a page reached by other means (an appended one) as passed.
    void Enter(const PGCEditor& page) { seen_.insert(page.GetNode()); }

private:
    std::set<const void*> seen_;
    bool looped_ = false;
};

} // namespace

void MenuPGC::RewindToFirstPage(PGCEditor& page) {
    PageWalk walk(page);
    while (walk.Step(page, kPagePrevious)) {
    }
}

bool MenuPGC::FindButtonPage(PGCEditor& page, uint32_t& number, bool fromCurrent, bool appendPages) {
    if (!fromCurrent) RewindToFirstPage(page);
    const uint32_t slots = CountButtons(page, kPageChapter);
    // No slot on the start page: no number ever gets smaller, no page can hold it.
    if (slots == 0) return false;
    PageWalk walk(page);
    while (slots < number) {
        if (!walk.Step(page, kPageNext)) {
            // A loop is never grown: only a chain that ends gets a page appended.
            if (!appendPages || walk.Looped()) return false;
            AdvanceToNextPage(page);
            walk.Enter(page);
        }
        number -= slots;
    }
    return true;
}

void MenuPGC::AdvanceToLastPage(PGCEditor& page) {
    PageWalk walk(page);
    while (walk.Step(page, kPageNext)) {
    }
}

void MenuPGC::AdvanceToNextPage(PGCEditor& page) {
    PGCEditor next;
    MenuTemplatePGC::GetSlotTargetPGC(next, page, uint32_t(kPageNext), 0);
    if (next.IsValid()) {
        page = next;
        return;
    }
    DREditor& root = GetDREditor(page);
    PGCEditor appended;
    NavLayout::DuplicateAndPlacePGC(root, page, appended, kTitleSetMenuDomain);
    EnableButton(appended, kPagePrevious, 0);
    SetButtonLinkToPGC(page, appended, kPagePrevious, 0);
    EnableButton(page, kPageNext, 0);
    SetButtonLinkToPGC(appended, page, kPageNext, 0);
    DisableCategory(appended, kPageChapter);
    DisableCategory(appended, kPageFolder);
    if (!IsButtonEnabled(appended, kPageRoot, 0)) {
        if (static_cast<uint32_t>(root.GetProjectType()) == kDVDProject) EnableButton(appended, kPageRoot, 0);
        PGCEditor first = page;
        RewindToFirstPage(first);
        SetButtonLinkToPGC(first, appended, kPageRoot, 0);
    }
    page = appended;
}

uint32_t MenuPGC::CountChainButtons(PGCEditor& page, bool fromCurrent) {
    PGCEditor current = page;
    if (!fromCurrent) {
        if (!current.IsValid() || !current.IsMenu())
            ThrowTesmarMessage(AuthoringMessages::kMenuLinkStyleErrors[3]);
        RewindToFirstPage(current);
    }
    uint32_t count = 0;
    PageWalk walk(current);
    do {
        count += CountEnabledButtons(current, kPageFolder) + CountEnabledButtons(current, kPageChapter);
    } while (walk.Step(current, kPageNext));
    return count;
}

void MenuPGC::GetButtonTarget(PGCEditor& pgc, EntryPointEditor& entryPoint, PGCEditor page, uint32_t n,
                              bool fromCurrent) {
    pgc = PGCEditor();
    entryPoint = EntryPointEditor();
    if (n > CountChainButtons(page, fromCurrent)) return;
    if (!FindButtonPage(page, n, fromCurrent)) return;
    int32_t category = 0;
    if (IsButtonEnabled(page, kPageFolder, n))
        category = kPageFolder;
    else if (IsButtonEnabled(page, kPageChapter, n))
        category = kPageChapter;
    else
        return;
    MenuTemplatePGC::GetSlotTarget(pgc, entryPoint, page, uint32_t(category), n);
}

bool ChapterMenu::LocateChapter(PGCEditor& page, uint32_t& chapter, bool fromCurrent) {
    return MenuPGC::FindButtonPage(page, chapter, fromCurrent);
}

uint32_t ChapterMenu::CountChapterButtons(PGCEditor& page) {
    PGCEditor current = page;
    uint32_t count = 0;
    PageWalk walk(current);
    do {
        count += MenuPGC::CountButtons(current, kPageChapter);
    } while (walk.Step(current, kPageNext));
    return count;
}

void ChapterMenu::GetChapterTarget(PGCEditor& pgc, EntryPointEditor& entryPoint, PGCEditor& page,
                                   uint32_t n) {
    MenuPGC::GetButtonTarget(pgc, entryPoint, page, n, true);
}
