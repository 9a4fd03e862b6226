// The engine's exported C functions for styles: finding, listing and selecting style sets and
// styles, the settings of a style project, and building one (menus, movies, buttons, audio).
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/session/engine/DRMessageFunc.h"
#include "dvd/session/engine/DRStrings.h"
#include "dvd/session/engine/DRTickler.h"
#include "dvd/session/engine/EngineSession.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/engine/MediaActions.h"
#include "dvd/session/engine/MenuChains.h"
#include "dvd/session/engine/StyleActions.h"
#include "dvd/session/engine/StyleSets.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/AuthoringMessages.h"

using DR_UTILITIES::DR;
using DR_UTILITIES::LastError;
using DR_UTILITIES::RunFramed;

namespace {

// The track type that counts as audio, the same value 2 as kAudioTrackType in the movie exports.
constexpr int32_t kStyleAudioTrack = 2;
// -43047 "Invalid DREditor ": a project without a document.
const TesmarMessage& kInvalidProjectEditor = AuthoringMessages::kAuthoringErrors[48];

// Only the low byte of a bool argument's 32-bit slot is read.
bool StyleFlag(uint32_t slot) {
    // A slot of 0x100 reads as off and 0x101 as on: whatever a caller leaves in the upper three
    // bytes has no effect.
    return (slot & 0xFF) != 0;
}

// Hands the pointer back so the check can wrap an argument in place. An empty name passes; whether
// a chain has that name is left to the lookup.
const char* RequireStyleName(const char* name) {
    if (name == nullptr) throw std::invalid_argument("no menu or movie name given");
    return name;
}

// The bytes a record's buffer holds: length + 1 units of its kind's width.
size_t RecordRoom(const DR_String& record) {
    if (record.data == nullptr) throw std::invalid_argument("the text record has no buffer");
    // The field is unsigned, so a caller's -1 arrives as 0xFFFFFFFF; it is refused here rather
    // than read as a huge buffer.
    if (record.length > uint32_t(INT32_MAX))
        throw std::invalid_argument("the text record's length is negative");
    // The length leaves out the closing zero. Length 10 gives 22 bytes for kind 2, 44 for kind 3
    // and 11 for any other kind.
    const size_t unit = record.kind == 2 ? 2 : record.kind == 3 ? 4 : 1;
    return (size_t(record.length) + 1) * unit;
}

// Copies `bytes` (its zero included) into the record's buffer; text that does not fit raises before
// anything is written.
void FillRecord(DR_String& record, const void* bytes, size_t size) {
    // An exact fit is accepted: an 8-bit record of length 4 has room for 5 bytes, a four-letter
    // name and its zero. The record's kind and length must still be the caller's at this point,
    // since the room is worked out from them.
    if (size > RecordRoom(record)) throw std::length_error("the text does not fit the record");
    std::memcpy(record.data, bytes, size);
}

// Callers convert their text before they change the project, so a record that cannot be read
// leaves the project as it was.
std::u16string StyleWideText(const DR_String* record) {
    std::u16string text;
    DRStrings::ToWide(ExportSupport::RequireRecord(record), text);
    return text;
}

// The selected set's template; none selected raises.
DREditor& TemplateOf(DR& project) {
    if (project.style.templateEditor == nullptr) throw std::logic_error("no style set is selected");
    return *project.style.templateEditor;
}

// The handle's project when the name record is given (and, with `needsTemplate`, a set is selected
// and the project has a document); else null, the failure stored. The selections then run in frames
// of their own.
DR* CheckedForSelection(DR_Project handle, const DR_String* name, bool needsTemplate) {
    DR* project = nullptr;
    RunFramed([&] {
        ExportSupport::RequireRecord(name);
        DR& found = ExportSupport::ProjectOf(handle);
        if (needsTemplate) {
            (void)TemplateOf(found);
            (void)ExportSupport::RootOf(handle);
        }
        // Assigned last, so a raise in any check above leaves the result null, which the callers
        // take as failure.
        project = &found;
    });
    return project;
}

// The style-menu list's entry `index` of the handle's project; null when the list has no such
// entry. A project without a document raises.
PGCEditor* StyleMenuAt(DR_Project handle, uint32_t index) {
    (void)ExportSupport::RootOf(handle);
    DR& project = ExportSupport::ProjectOf(handle);
    // The pointer leads into the project's own vector, and DR_StyleMenuCount may append to that
    // vector and move its entries. Use it inside the frame that asked for it and fetch it again
    // afterwards. With three entries, indexes 0 to 2 give a menu and 3 gives null.
    return index < project.styleMenus.size() ? &project.styleMenus[index] : nullptr;
}

// Imports the media file for a style export and names the session-file entry it made, with the
// range of its streams; false when the import made none.
bool ImportStyleMedia(DREditor& root, const DR_String* path, DR_Tickler& tickler, std::string& entry,
                      uint32_t& first, uint32_t& count) {
    const FileSpec file = ExportSupport::FileOf(path);
    MediaActions::AddMediaFile(root, file, MediaActions::SessionLocationFor(file), tickler);
    first = 0;
    count = 0;
    // The import itself returns no name here, so the entry is looked up afterwards by the file.
    // The same call supplies the stream range.
    entry = MediaActions::FindAddedMediaFile(root, file, first, count);
    return !entry.empty();
}

// The index of the entry's first stream, from `first` on, that `wanted` accepts; `count` when none.
template <typename Wanted>
uint32_t FindStyleStream(DREditor& root, const std::string& entry, uint32_t first, uint32_t count,
                         Wanted wanted) {
    BasicSessionFileMgr manager(root, entry);
    // `count` is the end of the range, not the number of streams past `first`: with first 2 and
    // count 5, streams 2, 3 and 4 are tried. An empty range skips the loop and gives `count`.
    for (uint32_t index = first; index < count; ++index) {
        DVDStream stream;
        manager.OpenStreamByIndex(index, stream);
        // The lowest matching index wins, so a file with several audio streams gives its first
        // one.
        if (wanted(stream)) return index;
    }
    // No match can equal `count`, since matches lie below it; callers test for exactly this value.
    return count;
}

// The chain's first audio track plays stream `index` of the entry, a track added when it has none;
// the track's segments and the menu's other tracks are left as they are. False, nothing changed,
// when the entry has no audio stream.
bool GiveStyleAudio(DREditor& root, PGCEditor& pgc, const std::string& entry, uint32_t first,
                    uint32_t count) {
    // The search comes before any change to the chain, so media without sound does not leave a
    // new, empty audio track behind.
    const uint32_t audio =
        FindStyleStream(root, entry, first, count, [](DVDStream& s) { return s.IsAudio(); });
    if (audio == count) return false;
    const std::vector<PaletteEntryEditor> selected = MediaActions::SelectStream(root, entry, audio);
    // The track has to exist before GetAudioTrack is asked for it. Only a chain with no audio
    // track gains one, so repeated calls do not pile up tracks.
    if (pgc.CountTracksOfType(kStyleAudioTrack) == 0) MovieBuilding::AddAudioTrackToPGC(pgc);
    TrackEditor track = pgc.GetAudioTrack();
    MovieBuilding::SetTrackStream(root, track, selected);
    return true;
}

} // namespace

// ---- Style sets and styles

DR_API_EXPORT bool DR_LoadStyleSets(DR_Project handle, DR_String* folder) {
    // The result lives outside the frame because the framed body returns nothing. It starts as
    // false and is set on success, so a failure caught by the frame reads as false; the other
    // exports here follow the same pattern.
    bool found = false;
    RunFramed([&] {
        DR& project = ExportSupport::ProjectOf(handle);
        // An empty text asks for the installed folder; any other must be a path the engine takes.
        const std::string given = ExportSupport::NarrowText(folder);
        found =
            StyleSets::ListStyleSets(project.style, given.empty() ? given : ExportSupport::PathText(folder));
    });
    return found;
}

DR_API_EXPORT int32_t DR_StyleSetCount(DR_Project handle) {
    const DR_UTILITIES::HoldScope holds;
    try {
        return int32_t(ExportSupport::ProjectOf(handle).style.styleSetNames.size());
    } catch (...) {
        return 0; // no frame: a missing project has no sets
    }
}

DR_API_EXPORT bool DR_GetStyleSet(DR_Project handle, uint32_t index, DR_String* name) {
    bool found = false;
    RunFramed([&] {
        const std::vector<std::string>& names = ExportSupport::ProjectOf(handle).style.styleSetNames;
        if (name == nullptr) throw std::invalid_argument("no record for the set's name");
        // An index past the end is no error: the call answers false without raising, so a caller
        // can tell it from a bad handle or a missing record by the last error.
        if (index >= names.size()) return;
        const std::string& text = names[index];
        FillRecord(*name, text.c_str(), text.size() + 1);
        // Set after the copy, because FillRecord measures the room by the kind the caller passed
        // in. The text written is 8-bit whatever that kind was.
        name->kind = 0;
        found = true;
    });
    return found;
}

DR_API_EXPORT bool DR_SelectStyleSet(DR_Project handle, DR_String* name) {
    // The project stays locked from the check to the selection, two frames.
    const DR_UTILITIES::HoldScope holds;
    ExportSupport::HoldProject(handle);
    // No template is asked for, since choosing a set is what provides one.
    DR* project = CheckedForSelection(handle, name, false);
    // The selection runs a frame of its own, so it is skipped when the check failed; that keeps
    // the check's stored failure as the last error.
    return project != nullptr && StyleSets::SelectStyleSet(*project, *name);
}

DR_API_EXPORT int32_t DR_StyleCount(DR_Project handle) {
    int32_t count = 0;
    RunFramed([&] { count = int32_t(CountMenus(TemplateOf(ExportSupport::ProjectOf(handle)))); });
    // A failure's code takes the place of the count, so the result is a number of styles only when
    // the last error is 0. DR_GetStyle relies on this and treats anything below 1 as no styles.
    return LastError().Code() != 0 ? LastError().Code() : count;
}

DR_API_EXPORT bool DR_GetStyle(DR_Project handle, uint32_t index, char* name) {
    const DR_UTILITIES::HoldScope holds;
    ExportSupport::HoldProject(handle);
    // This runs in its own frame, finished before the next one starts; the hold above spans both,
    // so the count still fits the template when the style is read.
    const int32_t count = DR_StyleCount(handle);
    bool found = false;
    RunFramed([&] {
        // Asked for again although the count already needed it: a missing template then raises in
        // this frame too, and the last error reports it instead of a plain false.
        DREditor& styles = TemplateOf(ExportSupport::ProjectOf(handle));
        // The sign is tested before the cast. A code such as -43047 would become 4294924249 as
        // unsigned and let nearly any index through.
        if (count <= 0 || index >= uint32_t(count)) return; // no such style: nothing written
        PGCEditor style;
        GetMenuAt(styles, index, style);
        // The style's user name is returned here, while menus and movies are reported by GetName.
        // The buffer's size is not passed in, so the caller must provide DR_STYLE_NAME_SIZE bytes.
        ExportSupport::CopyName(style.GetUserName(), name, DR_STYLE_NAME_SIZE);
        found = true;
    });
    return found;
}

DR_API_EXPORT bool DR_SelectStyle(DR_Project handle, DR_String* name) {
    const DR_UTILITIES::HoldScope holds;
    ExportSupport::HoldProject(handle);
    // A style is taken from the selected set and applied to the document, so both are required
    // here, unlike in DR_SelectStyleSet.
    DR* project = CheckedForSelection(handle, name, true);
    return project != nullptr && StyleSets::SelectStyle(*project, *name);
}

// ---- Settings of a style project

DR_API_EXPORT void DR_StyleSetPlayAll(DR_Project handle, uint32_t on) {
    RunFramed([&] {
        PGCEditor main;
        GetTitleKeyTarget(ExportSupport::RootOf(handle), main);
        if (!main.IsValid()) return; // no style main menu: nothing changes
        MenuPGC::SetPlayAll(StyleFlag(on) ? 1 : 0, main, true);
    });
}

DR_API_EXPORT int32_t DR_StyleGetPlayAll(DR_Project handle) {
    const DR_UTILITIES::HoldScope holds;
    try {
        // Any answer other than 1 reads as off.
        return StyleActions::GetStylePlayAll(ExportSupport::RootOf(handle)) == 1 ? 1 : 0;
    } catch (...) {
        return 0; // no frame: a missing project answers off
    }
}

DR_API_EXPORT void DR_StyleSetDropShadow(DR_Project handle, uint32_t on) {
    RunFramed([&] {
        DR& project = ExportSupport::ProjectOf(handle);
        // Checked here rather than through RootOf, so that a project without a document fails with
        // this message.
        if (!project.rootEditor) ThrowTesmarMessage(kInvalidProjectEditor);
        DREditor& root = *project.rootEditor;
        const bool enable = StyleFlag(on);
        DROverViewEditor overview = root.GetOverview();
        overview.SetEnableDropShadow(enable);
        // Switching on without a shadow of its own: the default one.
        if (enable && overview.GetDefaults().GetShadow().GetDistance() == 0.0)
            StyleActions::ApplyDefaultDropShadow(root);
        // This receives only the flag and no project, unlike the overview setting above, which
        // belongs to the handle's document.
        StyleActions::SetStyleDropShadow(enable);
        // Sent last, so whoever is notified finds the flag and any default shadow already in
        // place.
        root.NotifySubtree();
    });
}

DR_API_EXPORT bool DR_StyleGetDropShadow(DR_Project handle) {
    const DR_UTILITIES::HoldScope holds;
    try {
        return ExportSupport::RootOf(handle).GetOverview().GetEnableDropShadow();
    } catch (...) {
        return false; // no frame
    }
}

DR_API_EXPORT bool DR_StyleEnableMotionMenu(DR_Project handle, const char* menuName,
                                            uint32_t motionBackground, uint32_t motionThumbnails,
                                            double seconds) {
    bool done = false;
    RunFramed([&] {
        // Infinite values are refused along with NaN, whereas DR_StyleTrimMovie lets an infinite
        // length through.
        if (!std::isfinite(seconds)) throw std::invalid_argument("the motion duration is not a number");
        PGCEditor menu = ExportSupport::RootOf(handle).GetPGCByName(RequireStyleName(menuName));
        if (!menu.IsValid()) return; // no chain of that name
        // Working copies, because the main menu's settings may replace them below. The caller's
        // `seconds` is therefore certain to be used only when at least one flag is on.
        bool background = StyleFlag(motionBackground), thumbnails = StyleFlag(motionThumbnails);
        double duration = seconds;
        // Neither flag given: the style main menu's motion, when it moves; else motion off.
        if (!background && !thumbnails)
            (void)StyleActions::GetStyleMotionSettings(menu, background, thumbnails, duration);
        // The answer is the setter's own, so false can also come back without an error having been
        // raised.
        done = StyleActions::SetStyleMotion(menu, background, thumbnails, duration);
    });
    return done;
}

DR_API_EXPORT bool DR_StyleEnableVHSNavigation(DR_Project handle, uint32_t on) {
    const DR_UTILITIES::HoldScope holds;
    try {
        DREditor& root = ExportSupport::RootOf(handle);
        // Types 1 and 2 answer false as an ordinary result; only type 0, DVD, goes on.
        if (root.GetProjectType() != 0) return false; // (S)VCD projects have no such navigation
        root.GetOverview().SetVHSNavigation(StyleFlag(on));
        return true;
    } catch (...) {
        return false; // no frame
    }
}

// ---- Style projects

DR_API_EXPORT bool DR_StyleNewMenu(DR_Project handle, DR_String* title, const char* parentName,
                                   char* menuName) {
    bool made = false;
    RunFramed([&] {
        // Checked before anything is built, so a missing buffer cannot leave a new menu whose name
        // the caller never learns.
        if (menuName == nullptr) throw std::invalid_argument("no buffer for the menu's name");
        DR& project = ExportSupport::ProjectOf(handle);
        DREditor& root = ExportSupport::RootOf(handle);
        // Converted before the project's current menu is moved to the parent, so an unreadable
        // title leaves the current menu alone.
        std::u16string text = StyleWideText(title);
        PGCEditor parent = root.GetPGCByName(RequireStyleName(parentName));
        *project.currentMenu = parent;
        // Buttons are numbered from 1, so a parent with three buttons passes 4 for the new one.
        // The count must be taken before the menu is added.
        const uint32_t buttons = StyleActions::CountStyleButtons(parent, false);
        PGCEditor created;
        (void)StyleActions::AddStyleMenu(created, parent, buttons + 1, false, text);
        // No menu made is answered with false rather than an error, but the project's current menu
        // has already become the parent.
        if (!created.IsValid()) return;
        ExportSupport::CopyName(created.GetName(), menuName, DR_MENU_NAME_SIZE);
        made = true;
    });
    return made;
}

DR_API_EXPORT bool DR_StyleSetMenuTitle(DR_Project handle, const char* menuName, DR_String* title) {
    bool done = false;
    RunFramed([&] {
        const std::u16string text = StyleWideText(title);
        PGCEditor menu = ExportSupport::RootOf(handle).GetPGCByName(RequireStyleName(menuName));
        // An unknown name gives a quiet false here; DR_StyleSetAudio makes the same case fail with
        // an error.
        if (!menu.IsValid()) return;
        StyleActions::SetStyleMenuTitle(menu, text);
        done = true;
    });
    return done;
}

DR_API_EXPORT bool DR_StyleLinkMovieToMenu(DR_Project handle, const char* movieName, const char* menuName,
                                           DR_String* caption, uint32_t /*unused*/) {
    bool done = false;
    RunFramed([&] {
        DR& project = ExportSupport::ProjectOf(handle);
        const std::u16string text = StyleWideText(caption);
        // Starts from the project's current menu, which DR_StyleNewMenu sets to the parent it was
        // given, so earlier calls affect this one. Both names are checked before the call is
        // entered, and a null one links nothing.
        StyleActions::LinkMovieToStyleMenu(ExportSupport::RootOf(handle), *project.currentMenu,
                                           RequireStyleName(movieName), RequireStyleName(menuName), text);
        done = true;
    });
    return done;
}

DR_API_EXPORT bool DR_StyleSetMenuBackground(DR_Project handle, const char* menuName, DR_String* file) {
    bool done = false;
    RunFramed([&] {
        // The path is resolved first, so a file the engine refuses leaves the menu untouched.
        const FileSpec picture = ExportSupport::FileOf(file);
        PGCEditor menu = ExportSupport::RootOf(handle).GetPGCByName(RequireStyleName(menuName));
        // Every page of the menu, each in an undo action of its own; -37003 for a chain that is no menu.
        StyleActions::SetStyleMenuBackground(menu, picture, MediaActions::SessionLocationFor(picture), false);
        done = true;
    });
    return done;
}

DR_API_EXPORT bool DR_StyleTrimMovie(DR_Project handle, const char* movieName, double inPoint,
                                     double length) {
    bool done = false;
    RunFramed([&] {
        // The two tests differ on purpose in effect: an in point of infinity is refused, but an
        // infinite length passes on to TrimStyleMovie. NaN is refused for both.
        if (!std::isfinite(inPoint) || std::isnan(length))
            throw std::invalid_argument("the trim's in point or length is not a number");
        PGCEditor movie = ExportSupport::RootOf(handle).GetPGCByName(RequireStyleName(movieName));
        if (!movie.IsValid()) return;
        done = StyleActions::TrimStyleMovie(movie, inPoint, length);
    });
    return done;
}

DR_API_EXPORT int32_t DR_StyleMenuCount(DR_Project handle) {
    int32_t count = 0;
    RunFramed([&] {
        DR& project = ExportSupport::ProjectOf(handle);
        DREditor& root = ExportSupport::RootOf(handle);
        const uint32_t menus = CountMenus(root);
        for (uint32_t n = 0; n < menus; ++n) {
            PGCEditor first;
            GetMenuAt(root, n, first);
            // Moves `first` in place to the menu's opening page, so pages of one menu all lead to
            // the same entry and are listed once.
            StyleActions::GoToFirstPage(first);
            bool listed = false;
            // Compared by tree node, not by name. The list survives between calls, so a repeat
            // call appends only menus not yet in it, and indexes already handed out keep their
            // meaning.
            for (const PGCEditor& entry : project.styleMenus) listed = listed || entry.IsSameNode(first);
            if (!listed) project.styleMenus.push_back(first);
        }
        // The size of the list, which can be smaller than `menus` when several of those share a
        // first page.
        count = menus == 0 ? 0 : int32_t(project.styleMenus.size());
    });
    return count;
}

DR_API_EXPORT bool DR_StyleGetMenu(DR_Project handle, uint32_t index, char* menuName) {
    bool found = false;
    bool empty = false;
    RunFramed([&] {
        if (menuName == nullptr) throw std::invalid_argument("no buffer for the menu's name");
        (void)ExportSupport::RootOf(handle);
        empty = ExportSupport::ProjectOf(handle).styleMenus.empty();
    });
    // Stops here so that the failure stays stored; the calls below run frames of their own.
    if (LastError().Code() != 0) return false;
    // The list is filled on first need only. Once it has entries it is used as it stands, so a
    // menu added later shows up after the next DR_StyleMenuCount.
    if (empty) (void)DR_StyleMenuCount(handle);
    RunFramed([&] {
        PGCEditor* menu = StyleMenuAt(handle, index);
        if (menu == nullptr) return;
        ExportSupport::CopyName(menu->GetName(), menuName, DR_MENU_NAME_SIZE);
        found = true;
    });
    return found;
}

DR_API_EXPORT uint32_t DR_StyleButtonCount(DR_Project handle, uint32_t menuIndex) {
    uint32_t count = 0;
    RunFramed([&] {
        PGCEditor* menu = StyleMenuAt(handle, menuIndex);
        // The list is not filled here: until DR_StyleMenuCount or DR_StyleGetMenu has done so,
        // each index answers 0, the same as a menu without buttons.
        if (menu != nullptr) count = StyleActions::CountStyleButtons(*menu, false);
    });
    return count;
}

DR_API_EXPORT bool DR_StyleSetButtonName(DR_Project handle, uint32_t menuIndex, uint32_t buttonIndex,
                                         DR_String* text) {
    bool done = false;
    RunFramed([&] {
        const std::u16string name = StyleWideText(text);
        PGCEditor* menu = StyleMenuAt(handle, menuIndex);
        if (menu == nullptr) return;
        // Callers count buttons from 0 and the style code from 1, so index 0 names button 1.
        StyleActions::SetStyleButtonName(name, *menu, buttonIndex + 1, false);
        done = true;
    });
    return done;
}

DR_API_EXPORT bool DR_StyleGetButtonName(DR_Project handle, uint32_t menuIndex, uint32_t buttonIndex,
                                         DR_String* text) {
    bool done = false;
    RunFramed([&] {
        if (text == nullptr) throw std::invalid_argument("no record for the button's name");
        PGCEditor* menu = StyleMenuAt(handle, menuIndex);
        if (menu == nullptr) return;
        const std::u16string name = StyleActions::GetStyleButtonName(*menu, buttonIndex + 1, false);
        if (text->kind == 2) {
            // The size is in bytes with the zero: a four-letter name takes 10 and needs a record
            // length of at least 4.
            FillRecord(*text, name.c_str(), (name.size() + 1) * sizeof(char16_t));
            // Written after the copy, because until then the length states the buffer's capacity.
            // Afterwards it states the text's length, so a caller reusing the record must restore
            // the capacity: after a four-letter name, a six-letter one would be refused.
            text->length = uint32_t(name.size());
        } else {
            // Converted before measuring, since the 8-bit text need not have as many bytes as the
            // wide text has units.
            const std::string narrow = WideToNarrow(name);
            FillRecord(*text, narrow.c_str(), narrow.size() + 1);
            text->length = uint32_t(narrow.size());
        }
        done = true;
    });
    return done;
}

DR_API_EXPORT bool DR_StyleGetButtonLinkTo(DR_Project handle, uint32_t menuIndex, uint32_t buttonIndex,
                                           char* pgcName, uint32_t* chapterIndex) {
    // Cleared ahead of every check, so the caller reads 0 whenever no link is reported.
    if (chapterIndex != nullptr) *chapterIndex = 0;
    // Counted in a frame of its own. If that fails for a bad handle, the count is 0 and
    // StyleMenuAt raises again below, so this call's last error still tells of it.
    const uint32_t buttons = DR_StyleButtonCount(handle, menuIndex);
    bool found = false;
    RunFramed([&] {
        if (pgcName == nullptr || chapterIndex == nullptr)
            throw std::invalid_argument("no buffer for the button's link");
        PGCEditor* menu = StyleMenuAt(handle, menuIndex);
        if (buttonIndex >= buttons || menu == nullptr || !menu->IsValid()) return;
        std::string target;
        uint32_t entryPoint = 0;
        StyleActions::GetStyleButtonLink(*menu, buttonIndex + 1, target, entryPoint);
        // A button that leads nowhere answers false with no error, and the name buffer is not
        // written.
        if (target.empty()) return;
        ExportSupport::CopyName(target, pgcName, DR_MENU_NAME_SIZE);
        *chapterIndex = entryPoint;
        found = true;
    });
    return found;
}

DR_API_EXPORT bool DR_StyleCreateMovie(DR_Project handle, DR_String* file, char* movieName,
                                       DR_ProgressCallback callback, uintptr_t userValue) {
    bool made = false;
    RunFramed([&] {
        if (movieName == nullptr) throw std::invalid_argument("no buffer for the movie's name");
        DREditor& root = ExportSupport::RootOf(handle);
        DR_Tickler tickler(callback, userValue);
        std::string entry;
        uint32_t first = 0, count = 0;
        // An import that yields no entry ends the call with false and no error of its own.
        if (!ImportStyleMedia(root, file, tickler, entry, first, count)) return;
        const uint32_t video =
            FindStyleStream(root, entry, first, count, [](DVDStream& s) { return s.IsVideo(); });
        if (video == count) return; // no video: no movie
        PGCEditor movie;
        MediaActions::CreateMovieFromStream(root, entry, video, movie, tickler);
        ExportSupport::CopyName(movie.GetName(), movieName, DR_MOVIE_NAME_SIZE);
        // Set before the audio is tried: the movie exists and its name is written, so a failure
        // while adding sound still answers true, with the error stored. A file without audio
        // simply gives a silent movie.
        made = true;
        (void)GiveStyleAudio(root, movie, entry, first, count);
    });
    return made;
}

DR_API_EXPORT bool DR_StyleSetAudio(DR_Project handle, DR_String* file, const char* pgcName) {
    bool done = false;
    RunFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        // Checked before the import, so a null name brings no file into the project.
        const char* name = RequireStyleName(pgcName);
        DR_Tickler tickler(nullptr, 0);
        std::string entry;
        uint32_t first = 0, count = 0;
        if (!ImportStyleMedia(root, file, tickler, entry, first, count)) return;
        PGCEditor pgc = root.GetPGCByName(name);
        (void)pgc.GetDomainType(); // an unknown name fails here, the file left imported
        // False here means the file has no audio stream; the chain is unchanged, but the imported
        // file stays in the project.
        done = GiveStyleAudio(root, pgc, entry, first, count);
    });
    return done;
}
