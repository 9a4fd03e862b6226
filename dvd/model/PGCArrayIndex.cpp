// The program-chain list's index: filled with one walk, kept up to date from the logged edits below the
// list node.
#include "dvd/model/PGCArrayIndex.h"

#include <iterator>

#include "dvd/model/KeywordTable.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/ProgramChainKeys.h"

namespace {

// Edited chains noted beyond the chains held (plus this) make the next refresh a rebuild: an index
// nobody asks keeps no longer a list than one walk would read.
constexpr std::size_t kEditedSlack = 64;

// The name of the chain's overview child, compared as the tree finds children: without regard to
// ASCII letter case.
bool IsOverviewName(const std::string& name) {
    const std::string& wanted = DravelCore::PGCKeys::overview.GetNameText();
    if (name.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(name[i]) != fold(wanted[i])) return false;
    }
    return true;
}

} // namespace

PGCArrayIndex::PGCArrayIndex(const AVTreeMultiNode& list) : list_(&list) {
    Rebuild();
}

PGCArrayIndex::~PGCArrayIndex() = default;

PGCArrayIndex& PGCArrayIndex::For(const AVTreeMultiNode& list, std::optional<PGCArrayIndex>& scratch) {
    // The cache an editor's registration made; none is made here, so that delivery's walk over
    // cached nodes sees no node that was cached late.
    AVUndo::AVTreeCache* cache = AVUndo::FindCache(&list);
    AVUndo::ClientCache* client = cache != nullptr ? cache->GetClientCache() : nullptr;
    if (auto* kept = dynamic_cast<PGCArrayIndex*>(client)) {
        kept->Refresh();
        return *kept;
    }
    if (cache != nullptr && client == nullptr) {
        auto* made = new PGCArrayIndex(list);
        cache->SetClientCache(made);
        made->ListenToEdits();
        return *made;
    }
    return scratch.emplace(list);
}

PGCArrayIndex::Kind PGCArrayIndex::KindOf(const AVTreeBase& pgc) {
    using namespace DravelCore;
    const int32_t code =
        KeywordTable::TextToCode(std::size(PGCKeys::kDomainTexts),
                                 FieldKey::Get<std::string>(PGCKeys::domain, pgc), PGCKeys::kDomainTexts);
    if (code == 2 || code == 3) return kMenu;
    return code == 4 ? kTitle : kOther;
}

bool PGCArrayIndex::HasUserName(Kind kind, const std::string& name) const {
    return names_[kind].count(name) != 0;
}

std::vector<AVTree*> PGCArrayIndex::Selected(Kind kind) const {
    return std::vector<AVTree*>(selected_[kind].begin(), selected_[kind].end());
}

void PGCArrayIndex::OnEditBelow(const AVTreeMultiNode&, const AVTreeBase* child,
                                const AVTreeBase& edited) noexcept {
    if (stale_) return;
    if (child == nullptr) {
        if (listEdits_ < 2) ++listEdits_;
        return;
    }
    // A chain's domain is one of its own slots, its name and selection are its overview's; what lies
    // deeper (tracks, entry points, palette) is none of the index's business.
    if (&edited != child && !(edited.GetParent() == child && IsOverviewName(edited.GetNameText()))) return;
    if (edited_.size() >= entries_.size() + kEditedSlack) {
        stale_ = true;
        return;
    }
    try {
        edited_.push_back(child);
    } catch (...) {
        stale_ = true;
    }
}

void PGCArrayIndex::Refresh() {
    const uint32_t count = list_->ChildCount();
    // A count changed with no list edit heard was changed past the logged edits: made again too.
    bool rebuild =
        stale_ || (listEdits_ == 0 ? count != childCount_ : !(listEdits_ == 1 && count == childCount_ + 1));
    // Stale until this refresh is through: one that fails half-way (out of memory) is made again.
    stale_ = true;
    if (!rebuild && listEdits_ == 1) {
        // One list edit that added a child: the children held before are all still there, so a last
        // child the index does not hold is the one added; any other is an insertion elsewhere.
        const AVTree* last = list_->GetChildRefAt(childCount_).AsTree();
        if (last != nullptr && entries_.count(last) != 0)
            rebuild = true;
        else if (last != nullptr)
            Add(const_cast<AVTree&>(*last));
    }
    if (rebuild) {
        Rebuild();
        return;
    }
    for (const AVTreeBase* pgc : edited_) {
        const auto found = entries_.find(pgc);
        if (found == entries_.end()) continue;
        AVTree& node = *const_cast<AVTreeBase*>(pgc)->AsTree();
        Forget(node, found->second);
        found->second = Entry();
        Read(node, found->second);
    }
    edited_.clear();
    listEdits_ = 0;
    childCount_ = count;
    stale_ = false;
}

void PGCArrayIndex::Rebuild() {
    stale_ = true;
    entries_.clear();
    counts_ = {};
    for (auto& names : names_) names.clear();
    for (auto& selected : selected_) selected.clear();
    edited_.clear();
    listEdits_ = 0;
    const AVTreeMultiNode& list = *list_;
    childCount_ = list.ChildCount();
    for (auto it = list.ChildBegin(); !(it == list.ChildEnd()); ++it)
        if (const AVTree* pgc = it.AsTree()) Add(const_cast<AVTree&>(*pgc));
    stale_ = false;
}

void PGCArrayIndex::Add(AVTree& pgc) {
    Read(pgc, entries_[&pgc]);
}

void PGCArrayIndex::Read(AVTree& pgc, Entry& entry) {
    using namespace DravelCore;
    entry.kind = KindOf(pgc);
    if (const AVTree* overview = FieldKey::FindSubtree(PGCKeys::overview, pgc)) {
        entry.name = FieldKey::Get<std::string>(PGCOverviewKeys::userName, *overview);
        entry.selected = FieldKey::Get<bool>(PGCOverviewKeys::selected, *overview);
    }
    ++counts_[entry.kind];
    if (entry.kind == kOther) return; // neither names nor selection are asked of other chains
    ++names_[entry.kind][entry.name];
    if (entry.selected) selected_[entry.kind].insert(&pgc);
}

void PGCArrayIndex::Forget(const AVTree& pgc, const Entry& entry) {
    --counts_[entry.kind];
    if (entry.kind == kOther) return;
    auto& names = names_[entry.kind];
    const auto named = names.find(entry.name);
    if (named != names.end() && --named->second == 0) names.erase(named);
    selected_[entry.kind].erase(const_cast<AVTree*>(&pgc));
}
