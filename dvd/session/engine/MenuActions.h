// The actions behind the menu exports: a menu over a generated plain background, a menu from the
// palette selection, the language unit a menu sits in, the count of real menus and the durations
// of motion menus before a build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DREditor;
class FileSpec;
class PaletteEntryEditor;
class PGCEditor;
class Tickler;

namespace MenuActions {

// The still time that asks for no extra time.
inline constexpr uint8_t kNoExtraTime = 255;

// Writes a 720 x 480 (NTSC) or 720 x 576 picture, black or, with `fill`, blue (0, 0, 255), as the BMP
// file `backgroundName` in the project's "Sources\Video" folder, imports it and makes a menu of it
// (CreateMenuFromMedia after the project's menus); `extraTime` other than 255 gives the menu that
// many seconds of extra time. False when the import made no session-file entry. File and import
// errors pass on; a failed import leaves the picture in place.
bool CreateMenuWithDefaultBackground(DREditor& root, uint8_t fill, uint8_t extraTime,
                                     const std::string& backgroundName, PGCEditor& menu);
// CreateMenuFromMedia with the arguments, then the engine-wide menu frame becomes the project's
// picture: (0, 0, 720, 480) for NTSC, else (0, 0, 720, 576).
void CreateMenuFromSelection(DREditor& root, uint32_t menuNumber, const FileSpec& folder,
                             const Tickler& tickler, std::vector<PaletteEntryEditor>& entries,
                             PGCEditor& menu);
// Moves the menu's search pointer from its title set's English unit to the unit of the named
// language (made when missing), appended there; the English unit goes once it holds no pointer.
// Nothing for "English", for an editor that is not a menu, and for a name the language table does
// not hold (the menu stays in its English unit).
void PlaceMenuInLanguageUnit(PGCEditor& menu, const char* languageName);
// The name of the language whose unit of the menu's title set holds the menu's search pointer
// (units and pointers in order); `name` unchanged when none does or the editor is not a menu.
std::string& GetMenuLanguageName(PGCEditor& menu, std::string& name);
// Title-set menus with at least one video segment that are not dummy movies.
int32_t CountRealMenus(DREditor& root);
// Every motion menu's "motionDuration" from the play time m of its first video segment: a stored 0
// becomes 5 s for m up to 0.04 s, 60 s for m above 60 s, else m; a stored d stays unless
// 0.4 s <= m < d, which gives m. A motion menu without video track keeps its duration.
void SettleMotionMenuDurations(DREditor& root);

} // namespace MenuActions
