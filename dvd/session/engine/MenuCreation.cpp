// Sub-menus and chapters menus under a menu button, linking movies to menus, and a movie's chapter
// buttons found and pruned.
#include "dvd/session/engine/MenuCreation.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/engine/ChapterThumbs.h"
#include "dvd/session/engine/MenuChainLayout.h"
#include "dvd/session/engine/MenuChains.h"
#include "dvd/session/engine/StyleButtons.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/streams/NavDuplicate.h"
#include "dvd/session/streams/SFMerge.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorClipboard.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace {

// Menus here are page chains: a menu page's buttons carry links, and NEXT leads to the page after
// it. Creation copies a parent page, links a parent button to the copy and then strips and titles
// the copy; a chapters menu goes through the same path and then has a movie's entry points linked
// to it. Pruning goes the other way, from a movie to the menu that leads to it and along that
// menu's pages. Button numbers start at 1, and page lookups take them by reference, so a
// chain-wide number can come back as a number on one page. After links change, layout comes first,
// then title chaining, then the page-index buttons.
constexpr int32_t kCreateTitle = 1;
constexpr int32_t kCreateRoot = 2;
constexpr int32_t kCreateChapter = 6;
constexpr int32_t kCreateFolder = 7;
// A placement domain, not a button category like the values above; GrowStreamAttributeCount tests
// the same number for title-set menus.
constexpr int32_t kCreateTitleSetMenus = 3;

// These three are picked by position in the message tables, so a row inserted ahead of them would
// change which error is thrown.
const TesmarMessage& kPGCNotValid = AuthoringMessages::kMenuLinkStyleErrors[2];  // -37002
const TesmarMessage& kMenuNotValid = AuthoringMessages::kMenuLinkStyleErrors[3]; // -37003
const TesmarMessage& kInvalidEditor = AuthoringMessages::kAuthoringErrors[29];   // -43028

// Validity is tested first, so an unbound editor is refused before its kind is asked for.
void RequireMenu(PGCEditor& pgc) {
    if (!pgc.IsValid() || !pgc.IsMenu()) ThrowTesmarMessage(kMenuNotValid);
}

// The caller supplies the error because the same failure is reported as -37002 by
// CreateChaptersMenu and as -43028 by LinkMovieToMenu.
void RequireTitle(PGCEditor& pgc, const TesmarMessage& error) {
    if (!pgc.IsValid() || !pgc.IsTitle()) ThrowTesmarMessage(error);
}

// Types 1 and 2 are the VCD and SVCD projects, whose button captions are numbered; type 0 is DVD.
bool IsVideoCDProject(const PGCEditor& pgc) {
    const uint32_t type = static_cast<uint32_t>(GetDREditor(pgc).GetProjectType());
    return type == 1 || type == 2;
}

bool IsPlayAllPage(PGCEditor& page) {
    return static_cast<uint32_t>(page.GetOverview().GetClusterNavigation()) == 1;
}

// Copies one char to one UTF-16 unit without decoding, so ASCII text keeps its characters and its
// length.
std::u16string WidenName(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// A chain without entry points gives an empty name, which callers compare like any other name
// instead of treating it as an error.
std::string FirstEntryName(PGCEditor& pgc) {
    return pgc.GetEntryPointCount() > 0 ? pgc.GetEntryPointAt(0).GetName() : std::string();
}

} // namespace

// Works on the copy and on the parent's chain in turn: copy, find the button's page, link, strip
// the copy, then tidy the chain. Both `parent` and `n` are rewritten for the caller. If the first
// page has six buttons, chain-wide button 8 comes back as the second page with n = 2.
void MenuPGC::CreateSubMenu(PGCEditor& created, PGCEditor& parent, uint32_t& n, bool fromCurrent,
                            bool isFolder, bool layout) {
    (void)isFolder;
    DREditor& root = GetDREditor(parent);
    // Copied before the slot is opened and the link made, so the new menu does not inherit either
    // of them.
    NavLayout::DuplicateAndPlacePGC(root, parent, created, kCreateTitleSetMenus);
    // A second handle, so that the search can move along the chain while `parent` still tells
    // which page was given.
    PGCEditor page = parent;
    if (!FindButtonPage(page, n, fromCurrent, true)) return;
    if (!page.IsSameNode(parent)) parent = page;
    // The slot must exist before the link is set. Without `layout` the link goes onto button n as
    // it stands.
    if (layout) InsertButtonSlot(page, n, true);
    EntryPointEditor none;
    LinkButton(created, none, page, n, true);

    MenuCore::MenuEditor menu;
    GetMenu(created, menu);
    MenuCore::MenuItemArray items = menu.GetMenuItems();
    // The copy brings the parent's selection state with it, and a new menu starts with nothing
    // selected.
    for (uint32_t i = 0; i < items.GetChildCount(); ++i) items.GetAt(i).SetSelected(false);
    // These buttons were copied from the parent and belong to its content; 8 and 9 are the
    // page-index categories. With them off, the new menu starts empty.
    for (int32_t category : {kCreateChapter, kCreateFolder, 8, 9}) DisableCategory(created, category);
    // The copy is a menu of its own, not a further page of the parent's chain, so it must not keep
    // the chain's page links.
    RemoveButton(created, MenuTemplate::kNext, 0);
    RemoveButton(created, MenuTemplate::kPrevious, 0);
    if (IsButtonEnabled(created, kCreateTitle, 0))
        MenuTemplate::SetButtonTextUserEdited(false, menu, kCreateTitle, 0);

    SetGoUpTarget(page, none, created);
    // A ROOT button that came enabled with the copy is left alone. Otherwise the link is set in
    // every project type, but the button is shown only in DVD projects (type 0).
    if (!IsButtonEnabled(created, kCreateRoot, 0)) {
        if (static_cast<uint32_t>(root.GetProjectType()) == 0) EnableButton(created, kCreateRoot, 0);
        // Rewinds a separate handle, because `parent` has to stay on the button's page for the
        // caller.
        PGCEditor first = parent;
        RewindToFirstPage(first);
        SetButtonLinkWithHighlight(first, 1, created, kCreateRoot, 0);
    }
    if (parent.IsMotionMenu()) MotionMenu::SetupFromTrack(created, menu, true);
    // Layout can move buttons between pages, so it runs before titles are chained and page-index
    // buttons updated.
    if (layout) Reflow(page, true);
    ChainTitles(page, n, true);
    UpdatePageIndexButtons(page);
}

// Since CreateSubMenu rewrites `parent` and `n`, the steps after it work on the page that holds
// the button and with the number on that page.
bool MenuPGC::CreateMenu(PGCEditor& created, PGCEditor& parent, uint32_t& n, bool fromCurrent,
                         std::u16string& title, bool isChaptersMenu, bool layout) {
    RequireMenu(parent);
    // Taken as a copy now, because `parent` may be bound to another page by the time it is
    // compared below.
    const std::string keptName = parent.GetName();
    CreateSubMenu(created, parent, n, fromCurrent, isChaptersMenu, layout);
    created.GetOverview().SetIsChaptersMenuPGC(isChaptersMenu);
    // `title` is a reference, so the caller also sees the default text.
    if (title.empty()) title = u"Untitled Menu";
    PGCEditor target;
    EntryPointEditor entry;
    // The new menu is reached through the button itself, so a title is written only if the button
    // really leads to a menu.
    GetButtonTarget(target, entry, parent, n, true);
    if (target.IsValid() && target.IsMenu()) {
        if (target.GetEntryPointCount() > 0) target.GetEntryPointAt(0).SetUserName(title);
        EnableButton(target, kCreateTitle, 0);
        SetButtonText(title, target, kCreateTitle, 0);
    }
    UpdateButtonCaption(parent, IsVideoCDProject(parent), n, true);
    if (parent.GetName() != keptName) SelectPGC(parent);
    return true;
}

// `n` is a copy and `page` a separate handle, so the caller's number and page stay as given. A
// movie whose userName is "Beach" gets a menu titled "Beach Chapters", while the plain "Beach" is
// passed on as the caption for its buttons.
void MenuPGC::CreateChaptersMenu(PGCEditor& parent, PGCEditor& movie, uint32_t n, bool fromCurrent,
                                 bool layout) {
    RequireMenu(parent);
    RequireTitle(movie, kPGCNotValid);
    std::u16string name = movie.GetEntryPointCount() > 0 ? movie.GetEntryPointAt(0).GetUserName() : u"";
    if (name.empty()) name = WidenName(movie.GetUserName());
    PGCEditor created;
    PGCEditor page = parent;
    std::u16string title = name + u" Chapters";
    CreateMenu(created, page, n, fromCurrent, title, true, layout);
    // Written in both directions, so the menu can be found from the movie and the movie from the
    // menu.
    created.GetOverview().SetRelatedPGCName(movie.GetName());
    movie.GetOverview().SetRelatedPGCName(created.GetName());
    LinkMovieToMenu(created, movie, name);
    MenuCore::MenuEditor menu;
    GetMenu(parent, menu);
    MenuCore::MenuItemArray items = menu.GetMenuItems();
    // Enabled buttons of the page passed in get a NotifyID one higher, 4 becoming 5; disabled ones
    // keep theirs.
    for (uint32_t i = 0; i < items.GetChildCount(); ++i) {
        MenuCore::MenuItemEditor item = items.GetAt(i);
        if (!item.GetDisabled()) item.SetNotifyID(item.GetNotifyID() + 1);
    }
}

// FindButtonPage turns n into a number on the found page, so the creation call counts from that
// page (fromCurrent true). No slot is opened: button n itself is linked to the new menu.
void MenuPGC::CreateChaptersMenuForButton(PGCEditor& menu, uint32_t n, PGCEditor& movie) {
    PGCEditor page = menu;
    if (!FindButtonPage(page, n, true, true)) return;
    CreateChaptersMenu(page, movie, n, true, false);
}

void MenuPGC::LinkMovieToMenu(PGCEditor& menu, PGCEditor& movie, const std::u16string& caption) {
    RequireMenu(menu);
    RequireTitle(movie, kInvalidEditor);
    // Counted once, before linking, because linking adds buttons. With four in use, both the link
    // and the thumbnails start at button 5.
    const uint32_t count = CountChainButtons(menu, false);
    LinkMovieToButton(movie, menu, count + 1, caption, false);
    // A movie with nothing on its video track has no picture to show; its buttons keep theirs.
    TrackEditor video = movie.GetVideoTrack();
    if (video.IsValid() && video.GetSegmentCount() > 0) ChapterThumbs::Refresh(menu, movie, count + 1, false);
}

// Menus are searched in project order and the first match wins. `menu` is cleared only after the
// movie has passed its check, so a throw leaves the caller's editor untouched, while a result of 0
// leaves it unbound.
uint32_t MenuPGC::FindChaptersMenuButton(PGCEditor& movie, PGCEditor& menu) {
    if (!movie.IsValid() || !movie.IsTitle() || movie.IsSlideshow()) ThrowTesmarMessage(kPGCNotValid);
    menu = PGCEditor();
    const std::string main = movie.GetName();
    const std::string sub = FirstEntryName(movie);
    DREditor& root = GetDREditor(movie);
    const uint32_t pgcs = root.GetPGCCount();
    for (uint32_t p = 0; p < pgcs; ++p) {
        PGCEditor candidate = root.GetPGCAt(p);
        if (!candidate.IsValid() || !candidate.IsMenu() || candidate.IsChaptersMenu()) continue;
        // Folder and chapter buttons share one numbering: two folders and four chapters are tried
        // as 1 to 6.
        const uint32_t buttons =
            CountEnabledButtons(candidate, kCreateFolder) + CountEnabledButtons(candidate, kCreateChapter);
        for (uint32_t i = 1; i <= buttons; ++i) {
            std::string foundMain, foundSub;
            GetButtonTargetNames(foundMain, foundSub, candidate, i, true);
            // Both names must match, so a button to a later chapter of the same movie is not taken
            // for the movie's own button.
            if (foundMain == main && foundSub == sub) {
                menu = candidate;
                return i;
            }
        }
    }
    return 0;
}

// The walk starts at the found menu and follows NEXT. The button number from the search is not
// needed, only the menu it binds.
uint32_t MenuPGC::PruneMovieChapterButtons(PGCEditor& movie) {
    PGCEditor menu;
    FindChaptersMenuButton(movie, menu);
    if (!menu.IsValid()) return 0;
    const std::string first = FirstEntryName(movie);
    uint32_t removed = 0;
    // Pages already visited, by node. A chain whose NEXT links lead back to an earlier page ends
    // there instead of looping.
    std::set<const void*> seen;
    for (PGCEditor page = menu; page.IsValid() && seen.insert(page.GetNode()).second;) {
        const uint32_t buttons =
            CountEnabledButtons(page, kCreateFolder) + CountEnabledButtons(page, kCreateChapter);
        // Counts down so that removing button k leaves the lower numbers, still to be tried, as
        // they were. With no buttons the loop does not start.
        for (uint32_t k = buttons; k >= 1; --k) {
            PGCEditor target;
            EntryPointEditor entry;
            GetButtonTarget(target, entry, page, k, true);
            if (!target.IsValid() || target.IsMenu() || target.IsSlideshow() || !target.IsSameNode(movie))
                continue;
            // Keeps the movie's main button, which leads to its first entry point, and links to
            // entries that are not chapter points.
            if (!entry.IsValid() || !entry.GetIsPTT() || entry.GetName() == first) continue;
            // Number k does not tell which of the two categories holds the button, so it is
            // removed from both.
            RemoveButton(page, kCreateChapter, k);
            RemoveButton(page, kCreateFolder, k);
            ++removed;
        }
        PGCEditor next;
        MenuTemplatePGC::GetSlotTargetPGC(next, page, MenuTemplate::kNext, 0);
        page = next;
    }
    // An unchanged chain is not laid out again. Unreachable chains are removed last, since
    // reachability depends on the links the earlier steps leave.
    if (removed > 0) {
        Reflow(menu, true);
        ChainTitles(menu, 1, !IsPlayAllPage(menu));
        UpdatePageIndexButtons(menu);
        SFMerge::PruneUnreachablePGCs(GetDREditor(menu), true, true, true);
    }
    return removed;
}

// The page-button test comes before any edit, so a menu refused as a template is left unchanged by
// this method.
void MenuPGC::PrepareStyleCopy(PGCEditor& menu) {
    if (!HasPageButtons(menu)) throw std::runtime_error("Not valid template.");
    ResetStyleButtons(menu);
    MenuCore::MenuEditor description;
    GetMenu(menu, description);
    MenuTemplate::ClearButtonLink(description, MenuTemplate::kNext, 0);
    EnableButton(menu, kCreateTitle, 0);
}

namespace {

// Track types, a different numbering from the button categories above: 2 is ROOT there and audio
// here.
constexpr int32_t kCreateAudioTrack = 2;
constexpr int32_t kCreateSubpictureTrack = 3;
// Added to the engine's resolve flags when a style menu is copied.
constexpr int32_t kStyleCopyResolveFlag = 0x40;

} // namespace

// The new track gets its type at once, so a second call finds it and appends nothing.
void EnsureAudioTrack(PGCEditor& pgc) {
    TrackEditor audio;
    if (!pgc.FindTrackOfType(kCreateAudioTrack, audio)) {
        audio = pgc.AppendTrack();
        audio.SetTrackTypeCode(kCreateAudioTrack);
    }
    if (audio.GetLogicalSequence() != 1) audio.SetLogicalSequence(1);
}

void EnsureMenuAudioAttribute(DREditor& project) {
    VTSEditor titleSet = project.GetVTSCount() > 0 ? project.GetVTSAt(0) : project.AppendVTS();
    AudioSPUAttributeEditor audio = titleSet.GetMenuStreamAttributes().GetAudio();
    // Sets the count exactly, so three streams shrink to one; GrowStreamAttributeCount never
    // shrinks.
    if (audio.GetStreamCount() != 1) audio.ResizeStreams(1);
}

// `created` is unbound first, so both false returns leave it so. The audio preparation precedes
// the copy and stays in place when the copy fails.
bool MenuPGC::CopyStyleMenu(PGCEditor& styleMenu, DREditor& project, PGCEditor& created) {
    created = PGCEditor();
    EnsureAudioTrack(styleMenu);
    EnsureMenuAudioAttribute(project);
    OwnedTree clipTree("DrCopy");
    EditorClipboard clipboard(clipTree->AsMultiNode(), AVUndoAccessor());
    const int32_t flags = GetDefaultResolveFlags() | kStyleCopyResolveFlag;
    if (!SFMerge::CopyToClipboard(GetDREditor(styleMenu), {styleMenu}, clipboard, flags)) return false;
    std::vector<PGCEditor> pasted;
    SFMerge::PasteFromClipboard(project, clipboard, &pasted, flags);
    if (pasted.empty()) return false;
    created = pasted.front();
    RemoteCommandEditor keys = project.GetRemoteCommand();
    for (CommandArray commands :
         {keys.GetTitleCommandArray(), keys.GetRootCommandArray(), keys.GetChapterCommandArray()}) {
        // An empty key array gets a command to hold the jump; in a longer one only the first
        // command is redirected.
        if (commands.GetChildCount() == 0) commands.Append();
        CommandEditor first = commands.GetAt(0);
        CommandLinks::SetJumpAnywhere(first, created.GetName(), std::string());
    }
    // Runs last and can throw; by then the copy is in the project and the keys already jump to it.
    PrepareStyleCopy(created);
    return true;
}

// Picks the attribute set by domain: 2 is the video manager's menus, 3 a title set's menus, 4 its
// titles. Five subpicture tracks on a title raise a count of 2 to 5, while two audio tracks on a
// menu want only 1.
void GrowStreamAttributeCount(int32_t trackType, DREditor& project, PGCEditor& pgc) {
    if (trackType != kCreateAudioTrack && trackType != kCreateSubpictureTrack) return;
    const int32_t domain = pgc.GetDomainType();
    StreamAttributesEditor attributes;
    if (domain == 2) {
        attributes = project.GetVMG().GetMenuStreamAttributes();
    } else if (domain == 3 || domain == 4) {
        VTSEditor titleSet = project.GetVTSByName(pgc.GetVtsIDReference());
        if (!titleSet.IsValid()) return;
        attributes = domain == 3 ? titleSet.GetMenuStreamAttributes() : titleSet.GetTitleStreamAttributes();
    } else {
        return;
    }
    const bool audio = trackType == kCreateAudioTrack;
    const uint32_t maximum = domain == 4 ? (audio ? 8u : 32u) : (audio ? 1u : 3u);
    // Capped at the domain's maximum, so surplus tracks do not push the count past it.
    const uint32_t wanted = std::min(pgc.CountTracksOfType(trackType), maximum);
    AudioSPUAttributeEditor streams = audio ? attributes.GetAudio() : attributes.GetSubpicture();
    if (streams.GetStreamCount() < wanted) streams.ResizeStreams(wanted);
}
