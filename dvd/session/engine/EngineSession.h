// The object behind every project handle of the C interface: the project document with its root
// editor, the menu the style operations last made, and the session's copy of the preferences.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dvd/session/engine/StyleSets.h"
#include "dvd/tree/AVTree.h"

class DREditor;
class GrenwickPrefsEditor;
class PGCEditor;

namespace DR_UTILITIES {

// One project session. Several may exist at once, each with its own copy of the preferences; each
// reads the preferences file when made and writes it back when destroyed, so the last one destroyed
// decides what the file holds. The session owns both trees and every editor it lists; editors are
// always deleted before the tree they view.
class DR {
public:
    // Makes the detached menu editor, then loads the preferences (LoadPreferences). When a step fails
    // its exception ends the construction and what was made is released; a preferences file the
    // parser refuses is not written.
    DR();
    DR(const DR&) = delete;
    DR& operator=(const DR&) = delete;
    // Writes the preferences back (SavePreferences), then deletes the menu editor, the root editor
    // and the project tree. Never throws.
    virtual ~DR();

    // The preferences file: "GrenwickPrefs.cfg" in the engine's settings folder, "Tesmar\Grenwick" in
    // the user's application-data folder (made when missing), never the host program's folder or the
    // current one. Raises KV_X ('MFer', the shell's result) when there is no application-data folder,
    // and the file layer's error when a folder cannot be made; the session is then not made.
    static std::string GetPreferencesPath();

    // A new empty preferences tree loaded from the preferences file (created there when missing);
    // the subtitle colour group becomes 1.
    void LoadPreferences();
    // Writes the preferences file (failures ignored) and deletes the preferences editor and tree.
    void SavePreferences() noexcept;

    // The project document: null until a creating operation makes it. The root editor, when set,
    // views the project tree.
    NodePtr projectTree;
    std::unique_ptr<DREditor> rootEditor;
    // Detached until the style operations bind it to the menu they last made.
    std::unique_ptr<PGCEditor> currentMenu;
    // The first pages of the style menus the style exports address by index, in the order they were
    // found; entries are appended, never removed, for as long as the session lives. (The element type
    // may stay incomplete here: the session is made and destroyed where it is complete.)
    std::vector<PGCEditor> styleMenus;
    // Set by the creating operation: true for a project made from a style.
    bool madeFromStyle = false;
    // The style sets listed, the selected one's template and the template menu last applied.
    DrStyle style;
    // Set from the end of construction until destruction begins.
    std::unique_ptr<GrenwickPrefsEditor> prefsEditor;
    NodePtr prefsTree;
};

} // namespace DR_UTILITIES
