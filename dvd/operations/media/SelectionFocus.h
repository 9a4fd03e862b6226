// The selection focus of a project (what its selection is about), select all and deselect all on
// the things of that focus, and the look-up of a language by name.
#pragma once

#include <cstdint>
#include <string>

class DREditor;

// The overview's "selectionFocus": 0 not set, 1 menus, 2 items of the selected menu, 3 movies,
// 5 tracks of the selected movie, 6 segments of its selected track, 7 its chapter points.
uint32_t GetSelectionFocus(DREditor& root);
void SetSelectionFocus(DREditor& root, uint32_t focus);
// Acts on the things of the focus: 0 raises KV_X ('DVer', -42000 "Selection Focus not set"); 1 and 3
// deselect every menu (title) chain, and to select only sound the information beep; 2 the selected
// menu's selectable items from index 1 on (the background is skipped); 5, 6, 7 the tracks, the
// selected track's segments or the entry points of the selected movie; nothing happens when the
// selected menu, movie or track is not there. Any other focus raises KV_X ('DVer', -19010
// "Unimplemented").
void SetAllSelected(DREditor& root, bool select);
void DeselectAll(DREditor& root);
// The first index of the engine's language table whose name is `name` (exact comparison); the
// table's size when none is.
uint32_t FindLanguageIndex(const std::string& name);
