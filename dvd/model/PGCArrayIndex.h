// The index a list of program chains keeps beside its node: per kind, the count, the user names and the
// selected chains.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/TreeCache.h"

// What the list questions of PGCArray read (the domain, the overview's "userName" and "selected" of
// every chain) gathered once, so that asking them does not walk the list each time: making a movie
// asks them all, and a project can hold thousands of chains. Kept as the list node's client cache, it
// listens to the logged edits below the node and, at the next question, reads again only the chains
// whose own slots or overview were edited; a change of the list itself is taken as one appended
// chain when it is plainly that (one list edit, one child more, the last one new), else the index is
// made again with one walk. Edits that bypass the logged edits are not heard (a document in use is
// changed through them); a child count that changed unheard makes the index again. Chains are read
// from their nodes as the tree holds them (no editor, and nothing is created: a chain without an
// overview has the empty name and is not selected); children of the list that are not trees are no
// chains. One thread at a time, as the tree.
class PGCArrayIndex final : public AVUndo::ClientCache {
public:
    // A chain's kind: a menu is domain "VMGM" or "VTSM", a title "VTS"; every other chain is neither.
    enum Kind : uint8_t { kOther = 0, kMenu = 1, kTitle = 2 };

    // Filled with one walk over the list's children. Only the index For attaches listens to edits.
    explicit PGCArrayIndex(const AVTreeMultiNode& list);
    ~PGCArrayIndex() override;
    PGCArrayIndex(const PGCArrayIndex&) = delete;
    PGCArrayIndex& operator=(const PGCArrayIndex&) = delete;

    // The index the list node keeps, made and attached on first need and brought up to date. A node
    // whose cache slot holds no cache of the undo layer, or a client cache of another class, keeps
    // none: `scratch` is then filled with one walk and returned.
    static PGCArrayIndex& For(const AVTreeMultiNode& list, std::optional<PGCArrayIndex>& scratch);

    uint32_t Count(Kind kind) const noexcept { return counts_[kind]; }
    // Whether a chain of the kind has this user name (UTF-8, compared exactly as stored).
    bool HasUserName(Kind kind, const std::string& name) const;
    uint32_t CountSelected(Kind kind) const noexcept { return static_cast<uint32_t>(selected_[kind].size()); }
    // The selected chains of the kind, in no particular order.
    std::vector<AVTree*> Selected(Kind kind) const;

    // The domain kind of a chain node, as PGCEditor::GetDomainType reads it.
    static Kind KindOf(const AVTreeBase& pgc);

    // Not copied with the node: a copied list makes its own on first need.
    ClientCache* Clone() const override { return nullptr; }
    void OnEditBelow(const AVTreeMultiNode& node, const AVTreeBase* child,
                     const AVTreeBase& edited) noexcept override;

private:
    struct Entry {
        Kind kind = kOther;
        bool selected = false;
        std::string name;
    };

    // Reads the pending edits into the index (see the class comment).
    void Refresh();
    void Rebuild();
    void Add(AVTree& pgc);
    // Reads the chain into the entry and counts it; Forget takes back what it counted.
    void Read(AVTree& pgc, Entry& entry);
    void Forget(const AVTree& pgc, const Entry& entry);

    const AVTreeMultiNode* list_;
    std::unordered_map<const AVTreeBase*, Entry> entries_;
    std::array<uint32_t, 3> counts_{};
    std::array<std::unordered_map<std::string, uint32_t>, 3> names_;
    std::array<std::unordered_set<AVTree*>, 3> selected_;
    // Chains whose own slots or overview were edited since the last refresh (not counted: each is a
    // child of the list until a list edit, and a list edit other than one append rebuilds).
    std::vector<const AVTreeBase*> edited_;
    uint32_t listEdits_ = 0;  // edits of the list's own children since the last refresh, at most 2
    uint32_t childCount_ = 0; // the list's child count at the last refresh
    bool stale_ = false;      // rebuild at the next refresh
};
