// The menu of a menu program chain: the session file behind its menu track, which holds the menu's
// items and buttons.
#pragma once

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
