// Select all and deselect all by the project's selection focus, and the language look-up by name.
#include "dvd/operations/media/SelectionFocus.h"

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/streams/LanguageTable.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace {

// Applies select all or deselect all to whatever kind of object the project's stored focus names.
// SetAllSelected switches on that number and hands the work to the menu or movie setters, or to
// the selected menu, movie or track, which it looks up afresh on each call. DeselectAll is the
// same path with false, so the focus has to be set before either is called.
const TesmarMessage& kFocusNotSet = AuthoringMessages::kMediaImportMessages[3];        // -42000
const TesmarMessage& kFocusUnimplemented = AuthoringMessages::kMediaImportMessages[5]; // -19010

void Beep() {
    TesmarSimpleAlert alert;
    alert.Beep();
}

} // namespace

uint32_t GetSelectionFocus(DREditor& root) {
    return static_cast<uint32_t>(root.GetSelectionFocus());
}

void SetSelectionFocus(DREditor& root, uint32_t focus) {
    root.SetSelectionFocus(static_cast<int32_t>(focus));
}

void SetAllSelected(DREditor& root, bool select) {
    switch (GetSelectionFocus(root)) {
    case 0:
        // Deselecting fails here as well, so DeselectAll also throws while the focus is 0.
        ThrowTesmarMessageWithContext(kFocusNotSet, "SelectDeselectAll - selection focus not set");
    case 1:
        // Menus can be deselected together but not selected together: that request only beeps and
        // leaves the selection as it was. Focus 3 treats movies the same way.
        if (select)
            Beep();
        else
            SetAllMenusSelected(root, false);
        return;
    case 2: {
        MenuCore::MenuEditor menu;
        GetSelectedMenuEditor(root, menu);
        if (!menu.IsValid()) return;
        const uint32_t count = menu.GetMenuItemCount();
        // Starts at 1 because item 0 is the background; a menu with no other items is left
        // unchanged.
        for (uint32_t i = 1; i < count; ++i) {
            MenuCore::MenuItemEditor item = menu.GetMenuItem(i);
            if (item.IsSelectable()) item.SetSelected(select);
        }
        return;
    }
    case 3:
        if (select)
            Beep();
        else
            SetAllMoviesSelected(root, false);
        return;
    case 5: {
        PGCEditor movie;
        GetSelectedMovie(root, movie);
        if (movie.IsValid()) movie.SetAllTracksSelected(select);
        return;
    }
    case 6: {
        // Segments need two look-ups, the selected movie and then its selected track; if either is
        // missing, nothing changes and no error is raised.
        PGCEditor movie;
        GetSelectedMovie(root, movie);
        if (!movie.IsValid()) return;
        TrackEditor track;
        GetSelectedTrack(movie, track);
        if (track.IsValid()) track.SetAllSegmentsSelected(select);
        return;
    }
    case 7: {
        PGCEditor movie;
        GetSelectedMovie(root, movie);
        if (movie.IsValid()) movie.SetAllEntryPointsSelected(select);
        return;
    }
    default:
        // Reached by focus 4 and by numbers above 7, whether selecting or deselecting.
        ThrowTesmarMessageWithContext(kFocusUnimplemented, "SetSelected - operation not implemented yet");
    }
}

void DeselectAll(DREditor& root) {
    SetAllSelected(root, false);
}

uint32_t FindLanguageIndex(const std::string& name) {
    const uint32_t count = LanguageTable::Count();
    for (uint32_t i = 0; i < count; ++i) {
        std::string text;
        LanguageTable::NameAt(i, text);
        if (text == name) return i;
    }
    // A miss returns the table's size, one past the last index, so callers must compare with
    // LanguageTable::Count() before using the result. The match is exact, including case.
    return count;
}
