// The style state of a session and the selection of installed style sets and of their styles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/tree/AVTree.h"

class DREditor;
class PGCEditor;
struct DR_String;

namespace DR_UTILITIES {

class DR;

// The style state every session holds. A style set is a template project, "<name>.dvd", in the
// folder <stylesFolder>\<NTSC or PAL>\<name>; a style is one of its menus, by its user-visible name.
class DrStyle {
public:
    // The template menu editor is made detached.
    DrStyle();
    DrStyle(const DrStyle&) = delete;
    DrStyle& operator=(const DrStyle&) = delete;
    // The template editor goes first, then the template tree it views, then the menu editor.
    virtual ~DrStyle();

    // The selected set's template project ("TemplateDr") and its root editor; null until a set is
    // selected.
    NodePtr templateTree;
    std::unique_ptr<DREditor> templateEditor;
    // Bound by style application to the template's chosen menu.
    std::unique_ptr<PGCEditor> templateMenu;
    // The folder holding the "NTSC" and "PAL" style folders.
    std::string stylesFolder;
    // The style sets found there, in the folder listing's order.
    std::vector<std::string> styleSetNames;
    // The selected set; empty when none is.
    std::string currentStyleSet;
};

} // namespace DR_UTILITIES

namespace StyleSets {

// The first value of the local machine's "SOFTWARE\Tesmar\Talquor\Installed Styles" key (else of
// "SOFTWARE\Tesmar\Dravel\Installed Styles") whose text names an existing folder; "" when none does.
// Values that cannot be read are skipped.
std::string FindInstalledStylesFolder();
// The current user's "Language" under "SOFTWARE\Tesmar\Talquor\Preferences" (else under
// "...\Dravel\Preferences"), a 32-bit number; 9 when neither holds one.
uint32_t GetStyleLanguage();
// The style sets of `folder` (empty: FindInstalledStylesFolder) become the session's list: the
// names of the sub-folders of its "NTSC" folder, or of its "PAL" folder when there is no "NTSC"
// folder. True when any was found.
bool ListStyleSets(DR_UTILITIES::DrStyle& style, const std::string& folder);

// The two selections run under the C interface's error protocol: the last error is reset first, an
// error is stored and answered false.
//
// The named set (one of the listed ones, a plain folder name) is read from the folder of the
// project's TV standard and becomes the selected one, its template's "themeName" set to the name.
// False when it is selected already, not listed, not a plain folder name or its template file is
// missing; an unreadable template answers false with the reader's error stored. The name is kept as
// the selected one only once its template has loaded, so that a failed load can be tried again.
bool SelectStyleSet(DR_UTILITIES::DR& session, const DR_String& name);
// The named style of the selected set becomes a new menu of the project, bound to the session's
// current menu (StyleActions::ApplyStyle with the user's language). False when no set is selected or
// the set has no style of that name.
bool SelectStyle(DR_UTILITIES::DR& session, const DR_String& name);

} // namespace StyleSets
