// Style menu actions over chains of style menu pages.
#include "dvd/session/engine/StyleActions.h"

#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/engine/MediaImport.h"
#include "dvd/operations/engine/MenuMedia.h"
#include "dvd/operations/engine/NavigationLinks.h"
#include "dvd/operations/engine/PaletteSelection.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/media/SelectionFocus.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/session/engine/FrameRetrieval.h"
#include "dvd/session/engine/MenuChains.h"
#include "dvd/session/engine/MenuCreation.h"
#include "dvd/session/engine/MovieTrim.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/streams/SourceImport.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/AuthoringMessages.h"
#include "dvd/vocabulary/ProjectRootKeys.h"

namespace StyleActions {

namespace {

constexpr int32_t kStyleVideoTrack = 1;

// These are references into the shared message table, where index and code go together: entry 8 is
// -37008 and entry 20 is -37020. Changing an index changes the error a caller sees.
const TesmarMessage& kStylePGCNotValid = AuthoringMessages::kMenuLinkStyleErrors[2];         // -37002
const TesmarMessage& kStyleMenuNotValid = AuthoringMessages::kMenuLinkStyleErrors[3];        // -37003
const TesmarMessage& kStyleEntryPointNotValid = AuthoringMessages::kMenuLinkStyleErrors[10]; // -37010
const TesmarMessage& kStyleItemNotValid = AuthoringMessages::kMenuLinkStyleErrors[8];        // -37008
const TesmarMessage& kStyleInvalidLink = AuthoringMessages::kMenuLinkStyleErrors[20];        // -37020

// Categories of menu items, as MenuTemplate::GetItemRoles returns them and the button and slot
// lookups take them.
constexpr int32_t kStyleTitle = 1;
constexpr int32_t kStyleGoUp = 3;
constexpr int32_t kStyleChapter = 6;
constexpr int32_t kStyleFolder = 7;
constexpr uint32_t kStyleFocusMenus = 1;
// Upper limit for a page's motion duration; longer requests are stored as this value.
constexpr double kStyleMaxMotion = 60.0;
constexpr uint32_t kStylePlayAllDefault = 1;
constexpr uint8_t kStyleScriptOnly = 1;

// Validity is tested first, so IsMenu is asked only of a bound editor. Both failures raise the
// same error, -37003.
void RequireMenu(PGCEditor& menu) {
    if (!menu.IsValid() || !menu.IsMenu()) ThrowTesmarMessage(kStyleMenuNotValid);
}

// A slideshow is refused as well as a menu or an unbound editor, all with -37002.
void RequireMovie(PGCEditor& movie) {
    if (!movie.IsValid() || !movie.IsTitle() || movie.IsSlideshow()) ThrowTesmarMessage(kStylePGCNotValid);
}

// Captions carry their page-local number in (S)VCD projects.
bool NumberedCaptions(PGCEditor& page) {
    const uint32_t type = static_cast<uint32_t>(GetDREditor(page).GetProjectType());
    return type == 1 || type == 2;
}

void ClearDefaultTitle(DREditor& root) {
    root.GetOverview().SetUseDefaultTitle(false);
}

// A Video CD caption starts with "<n>. " as the caption refresh writes it; the name goes without.
std::u16string WithoutButtonNumber(const std::u16string& text, uint32_t n) {
    // For n = 3, "3. Beach" becomes "Beach", while "4. Beach" stays whole because its number is
    // not this button's. A text shorter than the prefix cannot match and is returned as it is.
    const std::u16string prefix = Latin1ToWide(std::to_string(n) + ". ");
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

// The target menu's first entry point is named, its chain retitled, its title caption marked user
// edited; the caller's button caption follows.
void RenameFolderTarget(DREditor& root, PGCEditor& target, EntryPointEditor& entryPoint,
                        const std::u16string& text) {
    entryPoint.SetUserName(text);
    MenuPGC::SetChainTitle(target, text, true);
    // The user-edited mark belongs to the title item, so it is set only on a target page where
    // that item is enabled.
    if (MenuPGC::IsButtonEnabled(target, kStyleTitle, 0)) MenuPGC::SetTitleTextUserEdited(target, true);
    ClearDefaultTitle(root);
}

// The motion settings of one page; true.
bool SetPageMotion(PGCEditor& page, bool motionBackground, bool motionThumbnails, double duration) {
    // Read before the setters below run, because SetupFromTrack needs to know whether the page was
    // a motion menu before this change.
    const bool wasMotion = page.IsMotionMenu();
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(page, menu);
    bool changed = false;
    if (menu.IsBackgroundMotion() != motionBackground) {
        menu.SetBackgroundMotion(motionBackground);
        changed = true;
    }
    if (menu.HasMotionThumbs() != motionThumbnails) {
        menu.SetMotionThumbs(motionThumbnails);
        changed = true;
    }
    // A request for 90.0 is taken as 60.0 and 45.0 stays 45.0. The comparison uses the capped
    // value, so a page that already holds 60.0 counts as unchanged when 90.0 is asked for.
    const double capped = duration > kStyleMaxMotion ? kStyleMaxMotion : duration;
    if (capped != menu.GetMotionDuration()) {
        menu.SetMotionDuration(capped);
        changed = true;
    }
    // A page that already has these settings is neither invalidated nor set up again.
    if (!changed) return true;
    InvalidateMenu(page, false);
    MotionMenu::SetupFromTrack(page, menu, wasMotion);
    return true;
}

// The copy of the style menu in the project; false, `created` unbound, for a style without page
// buttons.
bool InstantiateStyleMenu(PGCEditor& style, DREditor& project, PGCEditor& created) {
    // Reset first, so that an early false cannot leave the caller with a menu from a previous
    // call.
    created = PGCEditor();
    if (!MenuPGC::HasPageButtons(style)) return false;
    MenuPGC::CopyStyleMenu(style, project, created);
    return created.IsValid() && created.IsMenu();
}

} // namespace

// The caller's own editor is moved to the first page. Code that still needs the page it was on
// passes a copy, as GetChainStart does.
void GoToFirstPage(PGCEditor& menu) {
    RequireMenu(menu);
    MenuPGC::RewindToFirstPage(menu);
}

// Works on `start` and leaves `menu` on its page. With `fromCurrent` the editor is handed over as
// it is, without the menu check that GoToFirstPage makes.
void GetChainStart(PGCEditor& start, PGCEditor& menu, bool fromCurrent) {
    start = menu;
    if (!fromCurrent) GoToFirstPage(start);
}

uint32_t CountStyleButtons(PGCEditor& menu, bool fromCurrent) {
    RequireMenu(menu);
    return MenuPGC::CountChainButtons(menu, fromCurrent);
}

// The number is 1-based and counted in the same way as in CountStyleButtons, so the two calls need
// the same `fromCurrent` to agree.
std::u16string GetStyleButtonName(PGCEditor& menu, uint32_t n, bool fromCurrent) {
    RequireMenu(menu);
    return MenuPGC::GetButtonCaption(menu, n, fromCurrent);
}

void GetStyleButtonLink(PGCEditor& menu, uint32_t n, std::string& linkName, uint32_t& entryPointIndex) {
    // Both results are cleared before the menu check, so they are empty and 0 even when it throws.
    // An empty name afterwards means that the button has no target, and an index of 0 is also what
    // a target without an entry point leaves.
    linkName.clear();
    entryPointIndex = 0;
    RequireMenu(menu);
    PGCEditor target;
    EntryPointEditor entryPoint;
    MenuPGC::GetButtonTarget(target, entryPoint, menu, n, false);
    if (!target.IsValid()) return;
    linkName = target.GetName();
    if (entryPoint.IsValid()) entryPointIndex = static_cast<uint32_t>(entryPoint.GetIndexInParent());
}

// Goes up through the menu's go-up slot and then searches the parent's whole chain for the first
// button whose main target has this menu's name. The number returned counts along the chain, not
// on one page. On false the number is 0, but `parent` may still be bound, for instance to a menu
// where no button matched.
bool FindParentButton(PGCEditor& menu, PGCEditor& parent, uint32_t& number) {
    number = 0;
    RequireMenu(menu);
    MenuTemplatePGC::GetSlotTargetPGC(parent, menu, kStyleGoUp, 0);
    if (!parent.IsValid() || !parent.IsMenu()) return false;
    const std::string name = menu.GetName();
    const uint32_t buttons = MenuPGC::CountChainButtons(parent, false);
    for (uint32_t n = 1; n <= buttons; ++n) {
        std::string main, sub;
        MenuPGC::GetButtonTargetNames(main, sub, parent, n, false);
        if (main == name) {
            number = n;
            return true;
        }
    }
    return false;
}

bool GetStyleMotionSettings(PGCEditor& menu, bool& motionBackground, bool& motionThumbnails,
                            double& duration) {
    RequireMenu(menu);
    PGCEditor titleMenu;
    // The settings are those of the project's title menu; the menu passed in only leads to the
    // project. On false the three outputs keep the values the caller gave them.
    GetTitleKeyTarget(GetDREditor(menu), titleMenu);
    if (!titleMenu.IsValid() || !titleMenu.IsMotionMenu()) return false;
    MenuCore::MenuEditor description;
    MenuPGC::GetMenu(titleMenu, description);
    motionBackground = description.IsBackgroundMotion();
    motionThumbnails = description.HasMotionThumbs();
    duration = description.GetMotionDuration();
    return true;
}

bool SetStyleMotion(PGCEditor& menu, bool motionBackground, bool motionThumbnails, double duration) {
    RequireMenu(menu);
    bool done = true;
    // The visit has no early exit, so the flag stands in for one: after a false the remaining
    // pages are visited but left unchanged.
    MenuPGC::VisitChainPages(menu, [&](PGCEditor& page) {
        if (done) done = SetPageMotion(page, motionBackground, motionThumbnails, duration);
    });
    return done;
}

void SetStyleMenuTitle(PGCEditor& menu, const std::u16string& text) {
    RequireMenu(menu);
    // Pages without a title item are passed over. The others go through SetMenuItemText, which
    // returns early for a page whose title already reads as the text.
    MenuPGC::VisitChainPages(menu, [&](PGCEditor& page) {
        MenuCore::MenuItemEditor item;
        if (MenuPGC::GetTitleTextItem(page, item)) SetMenuItemText(page, item, text);
    });
}

// The role of the item decides where its text is really kept. A title belongs to the chain, a
// folder button takes the name of the target menu's first entry point, and a chapter button that
// of the entry point it leads to. The captions follow from those names, so a new kind of editable
// item needs a branch of its own here.
void SetMenuItemText(PGCEditor& page, MenuCore::MenuItemEditor& item, const std::u16string& given) {
    RequireMenu(page);
    if (!item.IsValid()) ThrowTesmarMessage(kStyleItemNotValid);
    // A disabled item or an unchanged text ends the call before an undo action is opened, so no
    // empty rename is recorded.
    if (item.GetDisabled() || item.GetText() == given) return;
    uint32_t n = 0;
    bool isCaption = false, isLink = false;
    const int32_t category = MenuTemplate::GetItemRoles(item, n, isCaption, isLink);
    DREditor& root = GetDREditor(page);
    if (category == kStyleTitle) {
        AVUndo::Action action(root, kUndoStyleRename);
        item.SetTextUserEdited(true);
        // The retitled chain is laid out again: chains no command reaches leave the project.
        MenuPGC::SetChainTitle(page, given, true);
        ClearDefaultTitle(root);
        PGCEditor parent;
        uint32_t number = 0;
        // A menu's name also shows on the button that leads to it. The first entry point and the
        // parent's caption are therefore brought in line with the title, within the same undo
        // action. A menu without a parent button, or without an entry point, has just its title
        // changed.
        if (FindParentButton(page, parent, number) && page.GetEntryPointCount() != 0) {
            EntryPointEditor first = page.GetEntryPointAt(0);
            if (first.GetUserName() != given) {
                first.SetUserName(given);
                // FindParentButton counts along the parent's chain, hence false here; the branches
                // below have a number on the page itself and pass true.
                MenuPGC::UpdateButtonCaption(parent, NumberedCaptions(parent), number, false);
            }
        }
        action.Commit();
        return;
    }
    if (category != kStyleChapter && category != kStyleFolder)
        ThrowTesmarMessage(TalquorMacros::kNotEditableTextItem);
    // On button 2 of a Video CD project, "2. Beach" is stored as "Beach". Kept in the name, the
    // number would appear twice once the caption is written with its number.
    const std::u16string text = root.IsVideoCDProject() ? WithoutButtonNumber(given, n) : given;
    PGCEditor target;
    EntryPointEditor entryPoint;
    MenuPGC::GetButtonTarget(target, entryPoint, page, n, true);
    if (category == kStyleFolder) {
        // The name of a folder button is kept in the target's first entry point, so a target menu
        // that has none cannot be renamed and raises -37020.
        if (!target.IsValid() || !target.IsMenu() || target.GetEntryPointCount() == 0)
            ThrowTesmarMessage(kStyleInvalidLink);
        EntryPointEditor first = target.GetEntryPointAt(0);
        // The comparison uses the text without its number, so an edit that differs from the name
        // by the number alone ends here, before an undo action is opened.
        if (first.GetUserName() == text) return;
        AVUndo::Action action(root, kUndoStyleRename);
        item.SetTextUserEdited(true);
        RenameFolderTarget(root, target, first, text);
        MenuPGC::UpdateButtonCaption(page, NumberedCaptions(page), n, true);
        action.Commit();
        return;
    }
    // A chapter button needs both a title and the entry point it jumps to, because the entry point
    // carries the name.
    if (!target.IsValid() || !target.IsTitle() || !entryPoint.IsValid())
        ThrowTesmarMessage(kStyleInvalidLink);
    if (entryPoint.GetUserName() == text) return;
    AVUndo::Action action(root, kUndoStyleRename);
    entryPoint.SetUserName(text);
    item.SetTextUserEdited(true);
    // UpdateButtonCaption is given the button's number but no text, so the entry point must have
    // its new name before this call.
    MenuPGC::UpdateButtonCaption(page, NumberedCaptions(page), n, true);
    action.Commit();
}

void SetStyleButtonName(const std::u16string& text, PGCEditor& menu, uint32_t n, bool fromCurrent) {
    RequireMenu(menu);
    // Page and number are copies because FindButtonPage adjusts both: from here on they mean the
    // page that holds the button and its number there. If the first page held six buttons, n = 8
    // counted from the start would become button 2 of the second page.
    PGCEditor page = menu;
    uint32_t local = n;
    PGCEditor target;
    EntryPointEditor entryPoint;
    if (MenuPGC::FindButtonPage(page, local, fromCurrent))
        MenuPGC::GetButtonTarget(target, entryPoint, page, local, true);
    // A number beyond the last button and a button without a target both leave `target` unbound
    // and so raise the same error.
    if (!target.IsValid()) ThrowTesmarMessage(kStyleInvalidLink);
    DREditor& root = GetDREditor(page);
    if (target.IsMenu()) {
        if (target.GetEntryPointCount() == 0) ThrowTesmarMessage(kStyleInvalidLink);
        EntryPointEditor first = target.GetEntryPointAt(0);
        if (first.GetUserName() == text) return;
        AVUndo::Action action(root, kUndoStyleRename);
        // The caption is marked as user edited first, then the target takes the name, and the
        // caption is refreshed last, when the name it shows is in place.
        MenuPGC::SetButtonCaptionUserEdited(true, page, local, true);
        RenameFolderTarget(root, target, first, text);
        MenuPGC::UpdateButtonCaption(page, NumberedCaptions(page), local, true);
        action.Commit();
        return;
    }
    // A title target without an entry point, like an unchanged name, ends the call quietly and
    // without an undo action.
    if (!entryPoint.IsValid() || entryPoint.GetUserName() == text) return;
    AVUndo::Action action(root, kUndoStyleRename);
    entryPoint.SetUserName(text);
    MenuPGC::SetButtonCaptionUserEdited(true, page, local, true);
    MenuPGC::UpdateButtonCaption(page, NumberedCaptions(page), local, true);
    action.Commit();
}

std::u16string DefaultMovieCaption(PGCEditor& movie) {
    const std::string file = GetMovieSourceName(movie);
    if (file.empty()) return u"Video Clip";
    // The text after the last dot is dropped: "holiday.part1.mov" gives "holiday.part1", and a
    // name without a dot is used whole.
    const size_t dot = file.rfind('.');
    return Latin1ToWide(dot == std::string::npos ? file : file.substr(0, dot));
}

void LinkMovieToStyleMenu(DREditor& root, PGCEditor& menu, const std::string& movieName,
                          const std::string& menuName, const std::u16string& caption) {
    PGCEditor movie = root.GetPGCByName(movieName);
    const std::u16string used = caption.empty() ? DefaultMovieCaption(movie) : caption;
    // `menu` is purely an output here; what the caller had in it is replaced by the menu found
    // under `menuName`, and that one gets the link.
    menu = root.GetPGCByName(menuName);
    MenuPGC::LinkMovieToMenu(menu, movie, used);
}

// Imports the file, looks up the palette entry that refers to it and makes that entry the menu's
// background. The lookup goes through the palette selection, so the user's selection is lost:
// nothing is selected at the end. An import that yields no session file returns early with the
// selection not cleared here.
void SetMenuBackgroundFromMedia(PGCEditor& menu, const FileSpec& file, const FileSpec& location,
                                bool unmodified) {
    RequireMenu(menu);
    DREditor& root = GetDREditor(menu);
    AVUndo::Action action(root, kUndoStyleBackground);
    std::vector<SFEditor> created;
    {
        // The importer holds on to the decoders, so they are declared first and destroyed last.
        // The block ends both before the imported media is opened again below.
        CWinDecoders decoders;
        SourceMediaImporter importer(decoders);
        ImportMediaFileWithHook(root, file, location, importer, Tickler(), created);
    }
    if (created.empty()) {
        action.Commit();
        return;
    }
    // Only the first session file of the import counts, and its name is what ties it to a palette
    // entry.
    const std::string ref = created.front().GetName();
    PaletteEntryEditor top = root.GetPalette().GetPaletteEntry();
    PaletteEntryArray entries;
    top.GetEntriesArray(entries);
    for (auto it = entries.TreeBegin(); !(it == entries.TreeEnd()); ++it) {
        PaletteEntryEditor entry = *it;
        if (!entry.IsValid() || entry.GetRef() != ref) continue;
        // Making this entry the sole selection lets CollectSelectedEntries hand it back as the
        // front element, the form in which the calls below take it.
        SelectOnlyPaletteEntry(root, entry);
        std::vector<PaletteEntryEditor> selected, media;
        CollectSelectedEntries(root, selected, media);
        if (selected.empty()) continue;
        BasicSessionFileMgr mgr;
        Palette::OpenEntrySession(entry, mgr);
        // Media other than video keeps 0.0; for video the poster time is looked up in the opened
        // stream.
        double thumbnailTime = 0.0;
        if (mgr.GetStream().IsVideo())
            DREditorMacros::FindPosterTimeFromStart(mgr.GetStream(), nullptr, thumbnailTime);
        // A result other than 0 means the media cannot serve as a background; the entry is skipped
        // and the menu is not changed for it.
        if (CheckBackgroundMedia(selected.front()) != 0) continue;
        SetMenuBackgroundFromEntry(menu, selected.front(), thumbnailTime);
        // The stored flag is the opposite of the parameter: `unmodified` true is written as false.
        menu.GetOverview().SetMenuBackgroundModified(!unmodified);
        InvalidateMenu(menu, false);
    }
    DeselectAllPaletteEntries(root);
    action.Commit();
}

void SetStyleMenuBackground(PGCEditor& menu, const FileSpec& file, const FileSpec& location,
                            bool unmodified) {
    RequireMenu(menu);
    // Each page runs the whole import for itself and within its own undo action, so a chain of
    // three pages imports the file three times and commits three actions.
    MenuPGC::VisitChainPages(
        menu, [&](PGCEditor& page) { SetMenuBackgroundFromMedia(page, file, location, unmodified); });
}

void SetStyleDropShadow(bool on) {
    // Without a compositor manager the call does nothing. Otherwise the preview and build
    // compositors are switched together, so that what is shown and what is built agree.
    TesmarCompositor::CompositorMgr* manager = TesmarCompositor::CompositorMgr::Instance();
    if (manager == nullptr) return;
    manager->GetPreviewCompositor()->SetDropShadowSwitch(on);
    manager->GetBuildCompositor()->SetDropShadowSwitch(on);
}

uint32_t GetStylePlayAll(DREditor& root) {
    PGCEditor titleMenu;
    GetTitleKeyTarget(root, titleMenu);
    // A project without a title menu answers with the default of 1 instead of an error.
    if (!titleMenu.IsValid()) return kStylePlayAllDefault;
    return static_cast<uint32_t>(titleMenu.GetOverview().GetClusterNavigation());
}

void ApplyDefaultDropShadow(DREditor& root) {
    DROverViewEditor overview = root.GetOverview();
    MenuCore::ShadowEditor shadow = overview.GetDefaults().GetShadow();
    MenuCore::HSLEditor colour;
    // The colour editor works on the shadow's own colour, so the three setters below are enough
    // and nothing is written back. A lightness of 0.0 is black whatever the hue and saturation.
    shadow.GetColor(colour);
    colour.SetHue(0.0);
    colour.SetSaturation(0.0);
    colour.SetLightness(0.0);
    shadow.SetOpacity(0.75);
    shadow.SetBlur(4.0);
    shadow.SetDistance(1.0 / 240.0);
    shadow.SetAngle(1.0 / 3.0);
    overview.SetEnableDropShadow(true);
}

bool AddStyleMenu(PGCEditor& created, PGCEditor& parent, uint32_t n, bool fromCurrent,
                  std::u16string& title) {
    RequireMenu(parent);
    AVUndo::Action action(GetDREditor(parent), kUndoStyleAddMenu);
    // The number goes in through a local, so the caller's n is untouched. `created` and `title`
    // are passed straight on and carry back what CreateMenu puts in them. Failure shows as an
    // exception, never as a false result.
    uint32_t number = n;
    MenuPGC::CreateMenu(created, parent, number, fromCurrent, title, false, true);
    action.Commit();
    return true;
}

// Takes the first menu of the template whose user name is the style's name. True means that the
// style was found, not that a menu was made: `created` stays unbound for a style without page
// buttons, so a caller has to test it before use. When no name matches, false is returned and the
// project has not been touched.
bool ApplyStyle(DREditor& styleTemplate, DREditor& project, PGCEditor& templateMenu, PGCEditor& created,
                const std::string& styleName, uint32_t language) {
    const PGCArray pgcs = styleTemplate.GetPGCArray();
    for (auto it = pgcs.MenuBegin(); !(it == pgcs.MenuEnd()); ++it) {
        PGCEditor style = *it;
        if (style.GetUserName() != styleName) continue;
        project.GetOverview().SetStyleName(styleName);
        SetSelectionFocus(project, kStyleFocusMenus);
        templateMenu = style;
        // A style without page buttons leaves `created` unbound; the rest then has no menu to work on.
        if (InstantiateStyleMenu(style, project, created)) {
            ApplyDefaultDropShadow(project);
            NavigationLinks::SetFirstPlay(project, created);
            created.GetOverview().SetSelected(true);
        }
        (void)ApplyStyleButtonFonts(templateMenu, language);
        return true;
    }
    return false;
}

bool ApplyStyleButtonFonts(PGCEditor& menu, uint32_t language) {
    // Answers false where the other functions here would throw, which is why ApplyStyle can call
    // it without a check of its own.
    if (!menu.IsValid() || !menu.IsMenu()) return false;
    // Only the script is written: the captions keep their faces, sizes, styles and colours.
    using Read = void (*)(PGCEditor&, ChainFont&, MenuCore::HSLEditor&);
    using Write = void (*)(const ChainFont&, PGCEditor, bool);
    // Reading first fills the font with the chain's present values, then the script is replaced
    // and the mask limits the write to it. The font holds a pointer to the local colour, so it
    // must not be kept beyond the write.
    const auto rescript = [&](Read read, Write write) {
        MenuCore::HSLEditor colour;
        ChainFont font;
        read(menu, font, colour);
        font.script = language;
        font.mask = kStyleScriptOnly;
        font.colour = &colour;
        write(font, menu, false);
    };
    rescript(&MenuPGC::GetChapterButtonFont, &MenuPGC::SetChainButtonFont);
    rescript(&MenuPGC::GetTitleFont, &MenuPGC::SetChainTitleFont);
    return true;
}

uint32_t FindMovieButton(PGCEditor& menu, PGCEditor& movie, EntryPointEditor& entryPoint) {
    if (!movie.IsValid()) ThrowTesmarMessage(kStylePGCNotValid);
    RequireMenu(menu);
    const std::string main = movie.GetName();
    EntryPointEditor first;
    // Without an entry point from the caller, the movie's first one is looked for. A button that
    // leads to a later chapter of the same movie is then no match.
    if (!entryPoint.IsValid() && movie.GetEntryPointCount() != 0) first = movie.GetEntryPointAt(0);
    const EntryPointEditor& wanted = entryPoint.IsValid() ? entryPoint : first;
    const std::string sub = wanted.IsValid() ? wanted.GetName() : std::string();
    const uint32_t buttons = MenuPGC::CountChainButtons(menu, false);
    for (uint32_t n = 1; n <= buttons; ++n) {
        std::string foundMain, foundSub;
        MenuPGC::GetButtonTargetNames(foundMain, foundSub, menu, n, false);
        // Both the movie and the entry point name have to match. The result counts along the chain
        // from its first page, and 0 stands for no button.
        if (foundMain == main && foundSub == sub) return n;
    }
    return 0;
}

void UpdateChapterThumbnail(PGCEditor& movie, PGCEditor& menu, double time) {
    RequireMenu(menu);
    RequireMovie(movie);
    EntryPointEditor none;
    // The unbound entry point makes the search look for the button to the movie's first chapter.
    uint32_t n = FindMovieButton(menu, movie, none);
    PGCEditor page = menu;
    // FindButtonPage turns the chain number into one on the page it moves to, so from here on `n`
    // goes with `page` and no longer with `menu`.
    if (n != 0 && MenuPGC::FindButtonPage(page, n, false)) {
        PGCEditor target;
        EntryPointEditor entryPoint;
        MenuPGC::GetButtonTarget(target, entryPoint, page, n, true);
        // The target is read again on the page found, and the thumbnail is set only if it is still
        // this movie with an entry point. A button that was not found or fails this test ends in
        // the error below.
        if (target.IsValid() && target.GetName() == movie.GetName() && entryPoint.IsValid()) {
            MenuPGC::SetChapterThumbPosition(time, true, page, n);
            return;
        }
    }
    ThrowTesmarMessage(kStyleEntryPointNotValid);
}

bool TrimStyleMovie(PGCEditor& movie, double inTime, double length) {
    RequireMovie(movie);
    SegmentEditor video;
    // The track is fetched only if there is one; otherwise `video` stays unbound and the times
    // below become 0.0.
    if (movie.CountTracksOfType(kStyleVideoTrack) != 0)
        video = movie.GetTrackOfType(kStyleVideoTrack, 0).GetStreamArray().GetFirstByStartTime();
    // Without a video segment the trim itself raises -43001 "Video Stream Required".
    const double start = video.IsValid() ? video.GetEsRelativeStart() : 0.0;
    const double end = video.IsValid() ? start + video.GetPgcRelativePlayTime() : 0.0;
    // The wanted range is cut to the video segment. With a segment from 10 to 60, an in time of 5
    // and a length of 20 give 10 to 30, because the length counts from the corrected in time; a
    // length of 100 gives 10 to 60.
    const double in = inTime < start ? start : inTime;
    const double wantedOut = in + length;
    // A NaN length keeps the present end rather than reaching the trim as NaN.
    const double out = wantedOut < end ? wantedOut : end;
    PGCEditor menu;
    // The trim also needs the chapters menu that has a button for the movie. If none is found, the
    // result is false and the movie is not trimmed.
    if (MenuPGC::FindChaptersMenuButton(movie, menu) == 0) return false;
    return MovieTrim::TrimMovieToLegalTimes(movie, in, start, out, end, in, menu);
}

} // namespace StyleActions
