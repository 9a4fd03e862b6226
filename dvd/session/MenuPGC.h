// The menu of a menu program chain: the session file behind its menu track, which holds the menu's
// items and buttons.
#pragma once

#include <cstdint>
#include <string>

class PGCEditor;
namespace MenuCore {
class MenuEditor;
}

namespace MenuPGC {

// Binds `out` to the session-file entry named by the stream reference of the first segment (the
// earliest start) of the chain's first menu track (track kind 4). `out` is left as it was (unbound
// for a fresh editor) when the chain has no menu track, the track no segment, the segment no stream
// reference or the project no entry of that name. Makes nothing in the project.
void GetBackgroundSessionFile(PGCEditor& pgc, MenuCore::MenuEditor& out);

} // namespace MenuPGC

// The program chain that plays the menu: the project's first chain whose first menu track names the
// menu's session file. Unbound when no chain plays it. Makes nothing in the project.
PGCEditor GetMenuPGC(MenuCore::MenuEditor& menu);

// The menu's background: the stream reference (session-file name and stream id) of the image layer
// of item 0 of the menu the chain plays. False, with "" and 0, when the chain plays no menu, the
// menu has no items or item 0 has no image layer with a stream reference. Makes nothing in the
// project.
bool GetMenuBackgroundStream(PGCEditor& pgc, std::string& sessionFile, uint32_t& streamId);
