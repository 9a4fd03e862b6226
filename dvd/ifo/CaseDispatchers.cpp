// Generated dispatchers and remote-control menus.
#include "dvd/ifo/CaseDispatchers.h"

#include <algorithm>
#include <stdexcept>

#include "dvd/ifo/RegisterBitFields.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/OverflowMenuPGC.h"
#include "dvd/session/CommandLinks.h"
#include "dvd/session/NavLayout.h"

namespace {

constexpr uint16_t kCaseDispatchersEnglish = 0x656E; // "en"
constexpr uint32_t kCaseDispatchersTitleRegister = 15;
const char* const kCaseDispatchersOverflow = "Overflowed precommand block.";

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
    uint32_t sum = 0;
    for (size_t i = first; i < last; ++i) sum += cases[i].GetCommands().GetChildCount() + 1;
    return sum != 0 ? sum - 1 : 0;
}

void EmitDispatchTree(CommandArray& target, const std::vector<DispatchCase>& cases, size_t first, size_t last,
                      uint32_t reg) {
    const size_t n = last - first;
    if (n == 0) return;
    if (n == 1) {
        const CommandArray source = cases[first].GetCommands();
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
    CommandLinks::MakeGoTo(compare, line + DispatchLines(cases, first, mid));
    CommandLinks::MakeCompare(compare, reg, static_cast<uint32_t>(cases[mid].GetKey()));
    EmitDispatchTree(target, cases, first, mid, reg);
    EmitDispatchTree(target, cases, mid, last, reg);
}

void EmitDispatcher(CommandArray& target, const DispatchCaseList& cases, DREditor& root, int32_t domain,
                    const std::string& titleSetName, uint32_t reg) {
    std::vector<DispatchCase> remaining = cases.Cases();
    const uint32_t existing = target.GetChildCount();
    while (DispatchLines(remaining, 0, remaining.size()) + existing > kDispatchBlockLimit) {
        size_t prefix = remaining.size();
        while (prefix > 0 && DispatchLines(remaining, 0, prefix) > kDispatchBlockLimit) --prefix;
        // A prefix that is one case of at most one command would be replaced by a link of the same size.
        if (prefix == 0 || DispatchLines(remaining, 0, prefix) <= 1)
            throw std::runtime_error(kCaseDispatchersOverflow);
        PGCEditor chain = CaseDispatchersOverflowChain(target, root, domain, titleSetName);
        CommandArray overflow = chain.GetPreCommandArray();
        EmitDispatchTree(overflow, remaining, 0, prefix, reg);
        DispatchCase link(remaining.front().GetKey());
        CommandEditor command = link.GetCommands().Append();
        CommandLinks::MakeNamedLink(command, chain.GetName());
        remaining.erase(remaining.begin(), remaining.begin() + static_cast<std::ptrdiff_t>(prefix));
        remaining.insert(remaining.begin(), link);
    }
    EmitDispatchTree(target, remaining, 0, remaining.size(), reg);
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
