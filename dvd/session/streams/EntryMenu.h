// The entry menu of a disc's first play (its title set's entry mark and the Title, Menu and Chapter
// remote keys) and the check of a movie's end action that jumps to a menu button.
#pragma once

#include <cstdint>

class DREditor;
class PGCEditor;

namespace EntryMenu {

// Marks the menu as the entry menu of the title-set menus (every other title-set menu unmarked; a
// video-manager menu leaves none marked) and makes the first command of the project's "TitleCommand",
// "RootCommand" and "ChapterCommand" lists (appended to an empty list) a link to the menu's start.
// Further commands stay. Answers the menu.
PGCEditor& BindEntryMenu(DREditor& root, PGCEditor& menu);
// 0 when the movie may end by jumping to button `button` (1 to 36) of a menu; otherwise, answered:
// -43028 for an unbound editor, -43002 for a chain that is not a title, -43029 for a button outside
// 1 to 36, -43017 when the movie's "PostCommand" holds no link.
int32_t CheckEndActionButton(PGCEditor& movie, uint32_t button);

} // namespace EntryMenu
