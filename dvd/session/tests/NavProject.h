// Test fixture: a project read from its tree text and bound as an opened project, with look-ups of the
// navigation records that placement and generated navigation change.
#pragma once

#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace navproject {

struct Project {
    NodePtr tree;
    // The undo root of a logged project (unused otherwise).
    NodePtr undo{new AVTree(InternName("undo"))};
    DREditor root;

    // With `logged`, the root editor carries an accessor on the undo root, so actions are recorded.
    explicit Project(const std::string& text = "DR = { }", bool logged = false)
        : tree((roottest::EnsurePrototypes(), roottest::ParseTree(text))),
          root(tree->AsMultiNode(), logged ? AVUndoAccessor(undo.Get()) : AVUndoAccessor()) {
        root.BindSchema(10);
    }
    PGCEditor Chain(const std::string& name) { return root.GetPGCByName(name); }
    // The search pointer of the chain in the language unit `lcd` of the manager's menus (domain 2) or of
    // the title set's menus; unbound when none.
    SRPEditor MenuSRP(const std::string& vts, uint16_t lcd, const std::string& chain) {
        LUEditor unit =
            vts.empty() ? root.GetVMG().GetMenuLU(lcd, false) : root.GetVTSByName(vts).GetMenuLU(lcd, false);
        if (!unit.IsValid()) return SRPEditor();
        return unit.GetLU_PGCI_SRPArray().FindByReference(chain);
    }
};

// The components of command `index` of the list.
inline ComponentsEditor At(const CommandArray& commands, uint32_t index) {
    return commands.GetAt(index).GetComponents();
}

} // namespace navproject
