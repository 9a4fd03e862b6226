// Deleting a movie or a menu: its chain leaves the project and the references that would dangle go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DREditor;
class RemoteCommandEditor;

namespace PGCDeletion {

// Menu (movie) number `n`, from 0 in array order, leaves the project in one undo action of code 7
// (16): an entry chain first hands its entry role on; a first-play chain that jumps to it is erased
// and a default first play made afterwards, preferring a menu (a movie); the chain is taken out of
// the navigation layout and erased; RemoveReferencesTo its name. When it was the only selected menu
// (movie) of several, the one now at its number (the last one when it was last) is selected. A
// number past the last one raises the tree's array error and changes nothing.
void DeleteMenu(DREditor& root, uint32_t n);
void DeleteMovie(DREditor& root, uint32_t n);

// The references to the named chains go: the project's and every title's and menu's remote keys 0
// to 5 whose link leads to one of them lose their commands; a post-command list whose first link
// leads to one loses all its link commands; menu buttons whose first link leads to one are erased
// and the menu's buttons renumbered from the lowest number. Links elsewhere in a list stay.
void RemoveReferencesTo(DREditor& root, const std::vector<std::string>& names);
void RemoveRCKeysTo(RemoteCommandEditor& remote, const std::vector<std::string>& names);
// The key's commands are erased when its first link's main destination is `name` (exact).
void RemoveRCKeyTo(uint32_t key, RemoteCommandEditor& remote, const std::string& name);

} // namespace PGCDeletion
