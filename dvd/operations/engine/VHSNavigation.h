// Tape-like navigation of a DVD: black screens before and after the first title, then a blue screen,
// chained by commands around the title that the main menu's buttons reach first.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class PGCEditor;

namespace VHSNavigation {

// A stock menu's end action when it has none: it stays on screen.
inline constexpr uint32_t kNoTimeout = 255;

// One stock menu: a 720 x 480 (PAL: 720 x 576) 24-bit picture, black or blue (0, 0, 255), written as
// `pictureName` into the project's "Sources\Menus" folder, imported, and made a menu placed after the
// project's menus, ending after `timeoutSeconds` (kNoTimeout: no end action) and prohibiting user
// operations 6, 7, 8, 9 and 19; `menu` is bound to it. False, with nothing made, for a project that
// is not a DVD project (type 0) or when the import yields nothing. The menu is compiled (its still,
// subpicture and highlight streams), as the build that calls this has compiled the others already.
// Import, menu, compile and file errors pass on.
bool MakeStockMenu(DREditor& root, bool blue, uint32_t timeoutSeconds, const std::string& pictureName,
                   PGCEditor& menu);

// With the overview's "VHSNavigation" set, a project with titles and menus and a main menu (the title
// key's target) whose menu has buttons: the main menu's pages play all, first play leads to it, and
// the stock menus "1stBlackMenu.bmp" (15 s), "2ndBlackMenu.bmp" (15 s) and "BlueMenu.bmp" (stays) are
// made. The main menu's "go up" names the first black menu's search pointer; its first pre-command becomes
// "if register 6 = 1, go to the second black menu" (rewritten when it already compares register 6 with 1,
// else inserted before the others, whose "commandNum" values move up by one). The first black menu
// ends with register 6 := 1 and a jump to the first title a main-menu button reaches (in button
// order), the second black menu with a jump to the blue menu, and the blue menu starts with
// register 6 := 0. Nothing otherwise. A main menu whose buttons reach no title raises the editor
// framework's unbound-editor error after the stock menus were made.
void AddVHSNavigation(DREditor& root);

} // namespace VHSNavigation
