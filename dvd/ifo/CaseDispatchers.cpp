// Generated dispatchers and remote-control menus.
#include "dvd/ifo/CaseDispatchers.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "dvd/ifo/RegisterBitFields.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/compilation/OverflowMenuPGC.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"

namespace {

constexpr uint16_t kCaseDispatchersEnglish = 0x656E; // "en"
constexpr uint32_t kCaseDispatchersTitleRegister = 15;
const char* const kCaseDispatchersOverflow = "Overflowed precommand block.";

// The lines of a range of cases whose (commands + 1) sum to `sum`: one compare per case but one.
uint64_t CaseDispatchersLines(uint64_t sum) {
    return sum != 0 ? sum - 1 : 0;
}

// Position of the first case whose key is not less than `key`.
std::vector<DispatchCase>::const_iterator CaseDispatchersLowerBound(const std::vector<DispatchCase>& cases,
                                                                    int32_t key) {
    return std::lower_bound(cases.begin(), cases.end(), key,
                            [](const DispatchCase& c, int32_t k) { return c.GetKey() < k; });
}

// The program chain that holds the command list (its parent node); unbound when the list has none.
PGCEditor CaseDispatchersOwner(const CommandArray& commands, DREditor& root) {
    AVTreeMultiNode* node = commands.GetNode();
    AVTreeMultiNode* parent = node != nullptr ? node->GetParent() : nullptr;
    if (parent == nullptr) return PGCEditor();
    return PGCEditor(EditorLocator{parent, root.GetNode(), root.GetAccessor(), nullptr});
}

// A new program chain in the dispatcher's domain that a LinkPGCN from `target` can reach.
PGCEditor CaseDispatchersOverflowChain(const CommandArray& target, DREditor& root, int32_t domain,
                                       const std::string& titleSetName) {
    PGCEditor chain;
    switch (domain) {
    case 2:
        AddOverflowManagerMenuPGC(root, chain);
        break;
    case 3:
        AddOverflowTitleSetMenuPGC(root, titleSetName, chain);
        break;
    case 4: {
        // A title chain links only within its title set's titles: the overflow chain joins the same
        // title as an ordinary chain and adds no chapter to it.
        const PGCEditor owner = CaseDispatchersOwner(target, root);
        const uint32_t title =
            owner.IsValid() ? root.GetTitleNumberInVTS(titleSetName, owner.GetTtIDReference()) : 0;
        if (title == 0) throw std::runtime_error(kCaseDispatchersOverflow);
        root.AddPGC(chain);
        NavLayout::PlacePGC(root, chain, 4, false, titleSetName, title, 0, 0, true);
        chain.GetEntryPointAt(0).SetIsPTT(false);
        break;
    }
    default:
        // First play and the audio manager's menus have no second chain a link could reach.
        throw std::runtime_error(kCaseDispatchersOverflow);
    }
    return chain;
}

} // namespace

CommandArray DispatchCaseList::AddCase(int32_t key) {
    auto at = CaseDispatchersLowerBound(cases_, key);
    if (at != cases_.end() && at->GetKey() == key) throw std::runtime_error("Added duplicate title.");
    return cases_.insert(at, DispatchCase(key))->GetCommands();
}

CommandArray DispatchCaseList::GetCase(int32_t key) const {
    auto at = CaseDispatchersLowerBound(cases_, key);
    if (at == cases_.end() || at->GetKey() != key) throw std::runtime_error("Case for title not found.");
    return at->GetCommands();
}

bool DispatchCaseList::HasCase(int32_t key) const {
    auto at = CaseDispatchersLowerBound(cases_, key);
    return at != cases_.end() && at->GetKey() == key;
}

uint32_t DispatchLines(const std::vector<DispatchCase>& cases, size_t first, size_t last) {
    uint64_t sum = 0;
    for (size_t i = first; i < last; ++i) sum += uint64_t(cases[i].GetCommands().GetChildCount()) + 1;
    return static_cast<uint32_t>(CaseDispatchersLines(sum));
}

namespace {

// Cases of a dispatch tree, with the running sums of their (commands + 1): `sums[i]` covers cases
// [0, i), so the lines of any range come without counting its cases again.
struct CaseDispatchersRange {
    std::vector<const DispatchCase*> cases;
    std::vector<uint64_t> sums{0};

    void Add(const DispatchCase& c, uint32_t commands) {
        cases.push_back(&c);
        sums.push_back(sums.back() + commands + 1);
    }
    uint32_t Lines(size_t first, size_t last) const {
        return static_cast<uint32_t>(CaseDispatchersLines(sums[last] - sums[first]));
    }
};

// Appends the dispatch tree over cases [first, last) of the range. Recursion depth is log2 of the case
// count.
void CaseDispatchersTree(CommandArray& target, const CaseDispatchersRange& range, size_t first, size_t last,
                         uint32_t reg) {
    const size_t n = last - first;
    if (n == 0) return;
    if (n == 1) {
        const CommandArray source = range.cases[first]->GetCommands();
        const uint32_t count = source.GetChildCount();
        for (uint32_t i = 0; i < count; ++i) {
            CommandEditor copy = target.Append();
            CommandLinks::CopyCommand(copy, source.GetAt(i));
        }
        return;
    }
    const size_t mid = first + n / 2;
    CommandEditor compare = target.Append();
    const uint32_t line = target.GetChildCount();
    CommandLinks::MakeGoTo(compare, line + range.Lines(first, mid));
    CommandLinks::MakeCompare(compare, reg, static_cast<uint32_t>(range.cases[mid]->GetKey()));
    CaseDispatchersTree(target, range, first, mid, reg);
    CaseDispatchersTree(target, range, mid, last, reg);
}

} // namespace

void EmitDispatchTree(CommandArray& target, const std::vector<DispatchCase>& cases, size_t first, size_t last,
                      uint32_t reg) {
    CaseDispatchersRange range;
    for (size_t i = first; i < last; ++i) range.Add(cases[i], cases[i].GetCommands().GetChildCount());
    CaseDispatchersTree(target, range, 0, range.cases.size(), reg);
}

void EmitDispatcher(CommandArray& target, const DispatchCaseList& cases, DREditor& root, int32_t domain,
                    const std::string& titleSetName, uint32_t reg) {
    // The caller's cases are only read: what remains to dispatch is the case linking to the latest
    // overflow chain (when one was made) followed by cases [next, end) of the list. Each case's command
    // count is read once and the remaining lines are kept as a running sum, so every case is counted a
    // bounded number of times whatever the list's length.
    const std::vector<DispatchCase>& all = cases.Cases();
    std::vector<uint32_t> commands(all.size());
    uint64_t remaining = 0; // sum of (commands + 1) over what remains
    for (size_t i = 0; i < all.size(); ++i) {
        commands[i] = all[i].GetCommands().GetChildCount();
        remaining += uint64_t(commands[i]) + 1;
    }
    std::optional<DispatchCase> link;
    size_t next = 0;
    const uint32_t existing = target.GetChildCount();
    while (CaseDispatchersLines(remaining) + existing > kDispatchBlockLimit) {
        // The longest prefix whose lines fit one block. Every case adds at least one line, so the prefix
        // ends at the first case that would pass the limit.
        CaseDispatchersRange prefix;
        if (link) prefix.Add(*link, 1);
        size_t end = next;
        while (end < all.size() &&
               CaseDispatchersLines(prefix.sums.back() + commands[end] + 1) <= kDispatchBlockLimit) {
            prefix.Add(all[end], commands[end]);
            ++end;
        }
        // A prefix that is one case of at most one command would be replaced by a link of the same size.
        if (prefix.cases.empty() || CaseDispatchersLines(prefix.sums.back()) <= 1)
            throw std::runtime_error(kCaseDispatchersOverflow);
        PGCEditor chain = CaseDispatchersOverflowChain(target, root, domain, titleSetName);
        CommandArray overflow = chain.GetPreCommandArray();
        CaseDispatchersTree(overflow, prefix, 0, prefix.cases.size(), reg);
        // The prefix's place goes to one case of its smallest key holding a link to the new chain.
        DispatchCase replacement(prefix.cases.front()->GetKey());
        CommandEditor command = replacement.GetCommands().Append();
        CommandLinks::MakeNamedLink(command, chain.GetName());
        remaining = remaining - prefix.sums.back() + 2;
        link = std::move(replacement);
        next = end;
    }
    CaseDispatchersRange rest;
    if (link) rest.Add(*link, 1);
    for (size_t i = next; i < all.size(); ++i) rest.Add(all[i], commands[i]);
    CaseDispatchersTree(target, rest, 0, rest.cases.size(), reg);
}

void PrefixClearRegister(DispatchCaseList& cases, uint32_t reg) {
    for (DispatchCase& c : cases.Cases()) {
        CommandArray commands = c.GetCommands();
        CommandEditor clear = CommandLinks::InsertCommandAt(commands, 0);
        CommandLinks::MakeSetOne(clear, reg);
    }
}

DispatchCaseList& RemoteCommandPlanner::TitleSetList(const std::string& titleSetName, uint32_t key) {
    // Keys 3 root, 7 chapter, 6 angle, 5 audio, 4 subtitle use the title set's lists 0 to 4.
    static constexpr int kListOfKey[8] = {-1, -1, -1, 0, 4, 3, 2, 1};
    if (key < 3 || key > 7) throw std::runtime_error("Illegal menu id.");
    std::vector<DispatchCaseList>& lists = titleSets_[titleSetName];
    if (lists.empty()) lists.resize(5);
    return lists[static_cast<size_t>(kListOfKey[key])];
}

void RemoteCommandPlanner::Prepare(DREditor& root) {
    RemoteCommandEditor remote = root.GetRemoteCommand();
    for (uint32_t k = 2; k <= 7; ++k) used_[k] = remote.HasCommandsForMenu(k);
    titleSets_.clear();
    titleMenu_ = DispatchCaseList();
    int32_t title = 0;
    const uint32_t setCount = root.GetVTSCount();
    for (uint32_t s = 0; s < setCount; ++s) {
        VTSEditor vts = root.GetVTSAt(s);
        const std::string name = vts.GetName();
        const uint32_t titles = vts.GetTitleCount();
        for (uint32_t t = 0; t < titles; ++t) {
            ++title;
            for (uint32_t k = 2; k <= 7; ++k) {
                if (!used_[k]) continue;
                if (k == 2) {
                    titleMenu_.AddCase(title);
                } else {
                    TitleSetList(name, k).AddCase(title);
                }
            }
        }
    }
}

void RemoteCommandPlanner::Fill(DREditor& root) {
    RemoteCommandEditor projectRemote = root.GetRemoteCommand();
    const uint32_t count = root.GetPGCCount();
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor pgc = root.GetPGCAt(i);
        if (pgc.GetDomainType() != 4 || !pgc.GetEntryType()) continue;
        const int32_t title = static_cast<int32_t>(root.GetTitleNumberOfPGC(pgc.GetName()));
        RemoteCommandEditor own = pgc.GetRemoteCommand();
        for (uint32_t k = 2; k <= 7; ++k) {
            if (!used_[k]) continue;
            const CommandArray source = own.HasCommandsForMenu(k) ? own.GetCommandArrayForMenu(k)
                                                                  : projectRemote.GetCommandArrayForMenu(k);
            CommandArray target;
            if (k == 2) {
                target = titleMenu_.GetCase(title);
            } else {
                bool found = false;
                for (auto& entry : titleSets_) {
                    DispatchCaseList& list = TitleSetList(entry.first, k);
                    if (list.HasCase(title)) {
                        target = list.GetCase(title);
                        found = true;
                        break;
                    }
                }
                if (!found) throw std::runtime_error("Case for title not found.");
            }
            const uint32_t commands = source.GetChildCount();
            for (uint32_t c = 0; c < commands; ++c) target.Append(source.GetAt(c));
        }
    }
}

void RemoteCommandPlanner::Emit(DREditor& root) {
    if (used_[2]) {
        PGCEditor menu;
        root.AddPGC(menu);
        NavLayout::PlacePGC(root, menu, 2, true, std::string(), 0, 2, kCaseDispatchersEnglish, true);
        CommandArray pre = menu.GetPreCommandArray();
        EmitBitFieldRead(pre, "TTN", kCaseDispatchersTitleRegister);
        PrefixClearRegister(titleMenu_, kCaseDispatchersTitleRegister);
        EmitDispatcher(pre, titleMenu_, root, 2, std::string(), kCaseDispatchersTitleRegister);
    }
    for (uint32_t k = 3; k <= 7; ++k) {
        if (!used_[k]) continue;
        const uint32_t setCount = root.GetVTSCount();
        for (uint32_t s = 0; s < setCount; ++s) {
            const std::string name = root.GetVTSAt(s).GetName();
            if (titleSets_.find(name) == titleSets_.end()) continue;
            DispatchCaseList& list = TitleSetList(name, k);
            PGCEditor menu;
            root.AddPGC(menu);
            NavLayout::PlacePGC(root, menu, 3, true, name, 0, k, kCaseDispatchersEnglish, true);
            CommandArray pre = menu.GetPreCommandArray();
            EmitBitFieldRead(pre, "TTN", kCaseDispatchersTitleRegister);
            PrefixClearRegister(list, kCaseDispatchersTitleRegister);
            EmitDispatcher(pre, list, root, 3, name, kCaseDispatchersTitleRegister);
        }
    }
}
