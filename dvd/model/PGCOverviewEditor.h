// The hand-written editor of a program chain's overview: its user-visible name as narrow text.
#pragma once

#include <string>

#include "dvd/model/ProgramChainSchemas.h"

// Edits a program chain's "overview" node ("PGCOverview"): what the authoring front end keeps
// about the program chain (name, selection, menu-editing marks).
class PGCOverviewEditor : public DravelCore::PGCOverviewEditorBase {
public:
    PGCOverviewEditor() noexcept = default;
    explicit PGCOverviewEditor(const EditorLocator& locator) : PGCOverviewEditorBase(locator) {}
    EditorBase* Clone() const override { return new PGCOverviewEditor(*this); }

    // `userName` (16-bit text) converted to the ANSI code page; characters the code page lacks
    // come back as '?', and a name that cannot be converted as "".
    std::string GetUserName() const;
    // Stores the narrow text converted from the ANSI code page to 16-bit text.
    void SetUserName(const std::string& name);

    // Installs a default PGCOverviewEditor as the prototype of the overview class.
    static void RegisterPrototype();
};
