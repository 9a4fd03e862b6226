// The style structures of the editor set: which styles the selection uses and where, merged into one
// poly-style editor (the "style data" of "text and graphics attributes"), and at commit the edited
// values written into the styles, into new copies of them, or into a style the user chose, with the
// uses pointed at what was written.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "title/document/Restrel.h"
#include "title/editing/editors/PolyStyleEditor.h"

namespace Lumaret::Implementation {

// One use of a style: a run of characters (chain key and chain offset), a caret (count 0, the chain
// offset it stands at), or a graphic object (first and count 0). The numbers keep 32 bits: chains
// reach beyond 65,535 characters.
struct StyleUsage {
    uint32_t objectId;
    uint32_t firstCharacter;
    uint32_t characterCount;
    uint8_t graphic;
};

class StyleStructures {
public:
    StyleStructures(Lumaret::TransactionSafety* context, ReportBacker* parent);
    StyleStructures(const StyleStructures&) = delete;
    StyleStructures& operator=(const StyleStructures&) = delete;
    virtual ~StyleStructures();

    // The poly-style editor's "style data", or null.
    Lumaret::Structure* GetStructure();
    // The styles now used become the snapshot; no use remains.
    void ClearTargets();
    void AddTarget(uint32_t style, uint32_t objectId, uint32_t firstCharacter, uint32_t characterCount,
                   uint8_t graphic);
    // True when the styles used differ from the snapshot.
    bool TakeTargetsChanged();
    bool UsesAnyStyle(const std::vector<uint32_t>& styles) const;
    void SetCopyOnCommit(bool copy) { copyOnCommit_ = copy ? 1 : 0; }
    // Merges every style used (but 0) into the poly-style editor.
    void Refresh(LDLayout layout);
    // Writes the changes; with the link flag all styles used within one object become one new style.
    void Commit(LDLayout layout, bool link);

private:
    uint8_t copyOnCommit_ = 0;
    SuperReferenceBall* ball_ = nullptr;
    std::map<uint32_t, std::vector<StyleUsage>> styles_;
    std::vector<uint32_t> snapshot_;
    PolyStyleEditor* editor_ = nullptr;
};

} // namespace Lumaret::Implementation
