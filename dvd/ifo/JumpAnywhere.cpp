// Jump-anywhere resolution.
#include "dvd/ifo/JumpAnywhere.h"

#include <stdexcept>

#include "dvd/model/ButtonActionEditor.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/compilation/OverflowMenuPGC.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"

namespace {

// Replaces the jump-anywhere commands of a project, which may lead from one chain to another
// without regard to domain, with commands a disc can carry. A jump with a direct form is rewritten
// in place; any other goes to a small manager menu chain, the trampoline, which stores a number in
// a register and jumps to the root menu of the destination's title set, where a dispatcher
// finishes the jump. End actions become numbered cases in the destination's post-commands.
// EmitEndActionDispatchers must run before ResolveAll, which needs its cases and numbers, and
// EmitTitleSetDispatchers must run last, because it emits the jump cases that ResolveAll gathers.
constexpr uint16_t kJumpAnywhereEnglish = 0x656E; // "en"
constexpr uint32_t kJumpRegister = 15;            // pending jump number, 0 for none
constexpr uint32_t kEndActionRegister = 13;       // end-action number of the destination
// specificCommand codes of the jump group.
constexpr uint32_t kJumpExit = 1;
// Used from first play and the manager's menus; from a title set's own menus the two title-set
// codes below apply.
constexpr uint32_t kJumpTT = 2;
constexpr uint32_t kJumpVTS_TT = 3;
constexpr uint32_t kJumpVTS_PTT = 5;
constexpr uint32_t kJumpSS = 6;
// Takes the place of kJumpSS when the jump starts in a title (domain 4).
constexpr uint32_t kCallSS = 8;

// One flag is enough. Such a jump needs a separate command for the settings ahead of it, so
// MakeDirect sends it the indirect way.
bool JumpAnywhereHasStreamSettings(const ComponentsEditor& components) {
    return components.GetAGLFlag() || components.GetSPFlag() || components.GetAFlag();
}

// The type and code are tested first, so a command that has already been turned into an ordinary
// jump or link answers false.
bool JumpAnywhereHasEndActions(ComponentsEditor& components) {
    if (components.GetCommandType() != 3 || components.GetSpecificCommand() != kJumpAnywhereCommand)
        return false;
    return components.GetEndActionArray().GetChildCount() > 0;
}

// The name of the chain's first entry point; empty when it has none.
std::string JumpAnywhereFirstEntryName(PGCEditor& pgc) {
    return pgc.GetEntryPointCount() > 0 ? pgc.GetEntryPointAt(0).GetName() : std::string();
}

} // namespace

// The list in resolved_ holds the commands that already have a trampoline; its entry i belongs to
// trampolines_[i].
JumpAnywhereResolver::JumpAnywhereResolver(const DREditor& root) : root_(root), resolved_(0) {}

// Hands the visitor each command list of a chain in turn: pre-commands, post-commands, the cell
// commands of each entry point, then the commands of each menu button. Pre- and post-command lists
// are passed even when empty. Both the end-action pass and ResolveAll rely on this walk, so a list
// left out here would keep its jumps unresolved.
void JumpAnywhereResolver::ForEachCommandArray(PGCEditor& pgc,
                                               const std::function<void(CommandArray&)>& visit) {
    CommandArray pre = pgc.GetPreCommandArray();
    visit(pre);
    CommandArray post = pgc.GetPostCommandArray();
    visit(post);
    const uint32_t entries = pgc.GetEntryPointCount();
    for (uint32_t i = 0; i < entries; ++i) {
        EntryPointEditor entry = pgc.GetEntryPointAt(i);
        if (!entry.HasCellCommands()) continue;
        CommandArray cell = entry.GetCellCommandArray();
        visit(cell);
    }
    TrackEditor hilite;
    // Buttons hang on the segments of the first track of type 4; a chain without such a track is
    // finished here.
    if (!pgc.GetTrackArray().FindFirstOfType(4, hilite)) return;
    const uint32_t segments = hilite.GetSegmentCount();
    for (uint32_t s = 0; s < segments; ++s) {
        ButtonActionArray buttons = hilite.GetSegmentAt(s).GetButtonsArray();
        const uint32_t count = buttons.GetChildCount();
        for (uint32_t b = 0; b < count; ++b) {
            CommandArray commands;
            buttons.GetAt(b).GetCommandArray(commands);
            visit(commands);
        }
    }
}

// ---- End actions ------------------------------------------------------------------------------------

void JumpAnywhereResolver::RegisterEndActions(CommandArray& commands) {
    const uint32_t count = commands.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        CommandEditor command = commands.GetAt(i);
        if (!command.IsJumpAnywhere()) continue;
        ComponentsEditor components = command.GetComponents();
        CommandArray endActions = components.GetEndActionArray();
        if (endActions.GetChildCount() == 0) continue;
        // End actions can contain jumps with end actions of their own. These are registered first,
        // so that their numbers are set before AddEndAction appends the commands to a case. If
        // both lead to the same chain, the inner one gets 1 and the outer one 2.
        RegisterEndActions(endActions);
        components.SetEndActionID(
            static_cast<uint32_t>(AddEndAction(components.GetMainDestination(), endActions)));
    }
}

// Files the commands as a new case under the destination chain's name and returns the case number,
// which the jump will carry as its end-action ID.
int32_t JumpAnywhereResolver::AddEndAction(const std::string& pgcName, const CommandArray& commands) {
    DispatchCaseList& list = endActionCases_[pgcName];
    // Case 0 is reserved on first use for the chain's own post-commands, which
    // EmitEndActionDispatchers adds later. It also makes the back() below valid.
    if (list.Empty()) list.AddCase(0);
    const int32_t key = list.Cases().back().GetKey() + 1;
    CommandArray target = list.AddCase(key);
    const uint32_t count = commands.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) target.Append(commands.GetAt(i));
    return key;
}

void JumpAnywhereResolver::EmitEndActionDispatchers() {
    for (uint32_t i = 0; i < root_.GetPGCCount(); ++i) {
        PGCEditor pgc = root_.GetPGCAt(i);
        // All chains must be registered before the first dispatcher is emitted, because a jump
        // anywhere in the project may add a case to any destination.
        ForEachCommandArray(pgc, [this](CommandArray& commands) { RegisterEndActions(commands); });
    }
    for (uint32_t i = 0; i < root_.GetPGCCount(); ++i) {
        PGCEditor pgc = root_.GetPGCAt(i);
        const std::string name = pgc.GetName();
        auto found = endActionCases_.find(name);
        if (found == endActionCases_.end()) continue;
        DispatchCaseList& list = found->second;
        // AddEndAction makes the default case together with the first numbered one, so a shorter
        // list means broken bookkeeping.
        if (list.Size() < 2)
            throw std::runtime_error(
                "Internal error in JumpAnywhere : less than two cases in end action for PGC " + name);
        if (list.Cases().front().GetKey() != 0)
            throw std::runtime_error("Internal error in JumpAnywhere : no default case for PGC " + name);
        CommandArray post = pgc.GetPostCommandArray();
        // The chain's own post-commands move into case 0, so that an arrival without end actions
        // still ends as before.
        CommandArray defaults = list.GetCase(0);
        const uint32_t count = post.GetChildCount();
        for (uint32_t c = 0; c < count; ++c) defaults.Append(post.GetAt(c));
        // A chain without post-commands gets an explicit exit, so that its default case is not
        // empty.
        if (count == 0) {
            ComponentsEditor exit = defaults.Append().GetComponents();
            exit.SetCommandType(3);
            exit.SetSpecificCommand(kJumpExit);
        }
        // Cleared only now that the commands have been appended to case 0; EmitDispatcher fills
        // the list anew.
        post.Clear();
        int32_t domain = 0;
        std::string vts;
        pgc.GetDomainAndVTS(domain, vts);
        EmitDispatcher(post, list, root_, domain, vts, kEndActionRegister);
    }
}

// ---- Resolution ------------------------------------------------------------------------------------

void JumpAnywhereResolver::ResolveAll() {
    for (uint32_t i = 0; i < root_.GetPGCCount(); ++i) {
        PGCEditor pgc = root_.GetPGCAt(i);
        ForEachCommandArray(pgc, [&](CommandArray& commands) {
            const uint32_t count = commands.GetChildCount();
            for (uint32_t c = 0; c < count; ++c) {
                CommandEditor command = commands.GetAt(c);
                if (command.IsJumpAnywhere()) Resolve(command, pgc);
            }
        });
    }
}

// Tries the direct form first and otherwise points the command at a trampoline. MakeTrampoline
// must run before the components are overwritten, since it reads the destination and the settings
// from them.
void JumpAnywhereResolver::Resolve(CommandEditor& command, PGCEditor& source) {
    ComponentsEditor components = command.GetComponents();
    PGCEditor destination = root_.GetPGCByName(components.GetMainDestination());
    const bool sameTitleSet = destination.GetVtsIDReference() == source.GetVtsIDReference();
    const int32_t sourceDomain = source.GetDomainType();
    if (!MakeDirect(components, sourceDomain, sameTitleSet, destination)) return;
    const std::string trampoline = MakeTrampoline(command, destination);
    // From a title the trampoline is reached with the call code, from elsewhere with the jump
    // code. Domain ID 3 selects a manager menu chain by name.
    components.SetSpecificCommand(sourceDomain == 4 ? kCallSS : kJumpSS);
    components.SetDomainID(3);
    components.SetMainDestination(trampoline);
    components.SetSubDestination("");
}

// Returns false when the components now hold a finished command and true when the jump still needs
// the indirect way. It may already have changed the components when it returns true. The domain
// IDs it sets are 0 for first play, 1 for a manager entry menu, 2 for a title set's menu and 3 for
// a manager chain by name.
bool JumpAnywhereResolver::MakeDirect(ComponentsEditor& components, int32_t sourceDomain, bool sameTitleSet,
                                      PGCEditor& destination) {
    // These jumps need more than one command, so they go the indirect way before anything is
    // changed.
    if (JumpAnywhereHasStreamSettings(components) || JumpAnywhereHasEndActions(components)) return true;
    const bool highlight = components.GetSetSysHL_BTNN() != 0;
    const bool entry = destination.GetEntryType();
    const int32_t target = destination.GetDomainType();
    if (sourceDomain < 1 || sourceDomain > 4) return highlight;
    // Outside a title set's menus, a button to highlight on arrival needs the title set's dispatcher.
    if (highlight && sourceDomain != 3) return true;
    switch (sourceDomain) {
    case 3:
        switch (target) {
        case 1:
            if (highlight) return true;
            components.SetSpecificCommand(kJumpSS);
            components.SetDomainID(0);
            return false;
        case 2:
            if (highlight) return true;
            components.SetSpecificCommand(kJumpSS);
            components.SetDomainID(entry ? 1 : 3);
            return false;
        case 3:
            // A menu of another title set is not linked directly from here; the jump passes
            // through that set's dispatcher.
            if (!sameTitleSet) return true;
            if (highlight) {
                // Setting the button and linking to the chain fit into one command: type 5 with
                // link type 4, the LinkPGCN code.
                components.SetCommandType(5);
                components.SetSpecificCommand(6);
                components.SetLinkType(4);
                components.SetDirectSet(true);
            } else {
                components.SetCommandType(2);
                components.SetSpecificCommand(4);
            }
            return false;
        case 4:
            if (highlight || !sameTitleSet) return true;
            SetTitleJump(destination, components);
            return false;
        default:
            return false;
        }
    case 4:
        switch (target) {
        case 1:
            components.SetSpecificCommand(kCallSS);
            components.SetDomainID(0);
            return false;
        case 2:
            components.SetSpecificCommand(kCallSS);
            components.SetDomainID(entry ? 1 : 3);
            return false;
        case 3:
            // Only an entry menu of the same title set can be called from a title; other menus,
            // and those of other title sets, take the indirect way.
            if (sameTitleSet && entry) {
                components.SetSpecificCommand(kCallSS);
                if (SetTitleSetMenuTarget(components, destination)) return false;
            }
            return true;
        case 4:
            // Title to title always takes the indirect path; within one title set the dispatcher's jump
            // is prepared here.
            if (sameTitleSet) SetTitleJump(destination, components);
            return true;
        default:
            return false;
        }
    default: // 1 first play, 2 manager menus
        switch (target) {
        case 1:
            components.SetSpecificCommand(kJumpSS);
            components.SetDomainID(0);
            return false;
        case 2:
            components.SetSpecificCommand(kJumpSS);
            components.SetDomainID(entry ? 1 : 3);
            return false;
        case 3:
            components.SetSpecificCommand(kJumpSS);
            // The source's title set does not matter here: an entry menu of any title set is
            // reached directly. For another menu the code set above is replaced later by Resolve.
            return !SetTitleSetMenuTarget(components, destination);
        case 4: {
            if (!entry) return true;
            const std::string sub = components.GetSubDestination();
            // A jump to the first entry point is the same as starting the title. With entry points
            // A and B, an empty name or A stays direct, while B takes the indirect way.
            if (!sub.empty() && sub != JumpAnywhereFirstEntryName(destination)) return true;
            components.SetSpecificCommand(kJumpTT);
            return false;
        }
        default:
            return false;
        }
    }
}

// Rewrites the target from a chain name to a title set and menu number. A chain that is not an
// entry menu has no such number; the answer is then false and the components stay unchanged.
bool JumpAnywhereResolver::SetTitleSetMenuTarget(ComponentsEditor& components, PGCEditor& destination) {
    if (!destination.GetEntryType()) return false;
    const std::string vtsName = destination.GetVtsIDReference();
    uint32_t menuID = 0;
    uint16_t language = 0;
    root_.GetVTSByName(vtsName).FindMenuSRP(destination.GetSrpIDReference(), menuID, language);
    components.SetDomainID(2);
    components.SetMenuID(menuID);
    components.SetMainDestination(vtsName);
    components.SetSubDestination("");
    return true;
}

// Prepares a jump to a title from within its own title set. A named entry point gives the
// entry-point form, and an entry chain without one gives the plain title form. A chain that is not
// the title's entry is reached through the name of its first entry point.
void JumpAnywhereResolver::SetTitleJump(PGCEditor& destination, ComponentsEditor& components) {
    const bool entry = destination.GetEntryType();
    const std::string sub = components.GetSubDestination();
    if (!sub.empty() || entry) {
        components.SetSpecificCommand(!sub.empty() ? kJumpVTS_PTT : kJumpVTS_TT);
    } else {
        components.SetSpecificCommand(kJumpVTS_PTT);
        components.SetSubDestination(JumpAnywhereFirstEntryName(destination));
    }
    if (!entry) {
        std::string entryName;
        // The command must name the title's entry chain, so the destination is replaced by the
        // entry chain of the same title. Running this twice gives the same result, which matters
        // because MakeTrampoline prepares the jump again.
        root_.GetTitleEntryPGCName(entryName, root_.GetTitleNumberOfPGC(destination.GetName()));
        components.SetMainDestination(entryName);
    }
}

// ---- Trampolines and title-set dispatchers -------------------------------------------------------

std::string JumpAnywhereResolver::MakeTrampoline(CommandEditor& command, PGCEditor& destination) {
    CommandArray resolved = resolved_.GetCommands();
    const ComponentsEditor components = command.GetComponents();
    for (uint32_t i = 0; i < resolved.GetChildCount(); ++i) {
        // An equal command reuses its trampoline, so two identical buttons share one chain and one
        // case number.
        if (resolved.GetAt(i).GetComponents().HasEqualTree(components)) return trampolines_[i];
    }

    const std::string vtsName = destination.GetVtsIDReference();
    DispatchCaseList& list = jumpCases_[vtsName];
    // Numbers start at 1 in each title set, because 0 in the register means that no jump is
    // pending.
    const int32_t number = list.Empty() ? 1 : list.Cases().back().GetKey() + 1;
    CommandArray jump = list.AddCase(number);
    // The settings go in ahead of the jump, since commands behind it would not be reached.
    if (JumpAnywhereHasStreamSettings(components)) {
        ComponentsEditor stn = jump.Append().GetComponents();
        stn.SetCommandType(5);
        stn.SetSpecificCommand(1);
        stn.SetDirectSet(true);
        stn.SetAGLFlag(components.GetAGLFlag());
        stn.SetAGLN(components.GetAGLN());
        stn.SetSPFlag(components.GetSPFlag());
        stn.SetSPSTN(components.GetSPSTN());
        stn.SetSP_DISP_FLAG(components.GetSP_DISP_FLAG());
        stn.SetAFlag(components.GetAFlag());
        stn.SetASTN(components.GetASTN());
    }
    if (components.GetSetSysHL_BTNN() != 0) {
        ComponentsEditor button = jump.Append().GetComponents();
        button.SetCommandType(5);
        button.SetSpecificCommand(6);
        button.SetSetSysHL_BTNN(components.GetSetSysHL_BTNN());
        button.SetDirectSet(true);
    }
    // Only a destination with a dispatcher in its post-commands reads this register. Using count
    // keeps the lookup from creating an empty list, which EmitEndActionDispatchers would reject.
    if (endActionCases_.count(destination.GetName()) != 0) {
        CommandEditor set = jump.Append();
        CommandLinks::MakeSet(set, kEndActionRegister, components.GetEndActionID());
    }
    ComponentsEditor arrival = jump.Append().GetComponents();
    arrival.SetCommandType(3);
    arrival.SetSpecificCommand(kJumpAnywhereCommand);
    arrival.SetMainDestination(components.GetMainDestination());
    arrival.SetSubDestination(components.GetSubDestination());
    // The arrival runs in the destination title set's own menu, so it is resolved as domain 3 with
    // the same title set. Streams, button and end action have commands of their own above and are
    // not set on it; needing yet another detour would be an error.
    if (MakeDirect(arrival, 3, true, destination))
        throw std::runtime_error("Could not resolve Jump Anywhere.");

    // The trampoline: an ordinary manager menu chain in language "en".
    PGCEditor trampoline;
    root_.AddPGC(trampoline);
    NavLayout::PlacePGC(root_, trampoline, 2, false, std::string(), 0, 2, kJumpAnywhereEnglish, true);
    // Recorded before Resolve redirects the command, and only after the arrival has been resolved.
    // Both lists must grow together, because they are matched by index.
    resolved.Append(command);
    trampolines_.push_back(trampoline.GetName());

    CommandArray pre = trampoline.GetPreCommandArray();
    CommandEditor store = pre.Append();
    // The register is set first, because the jump that follows leaves this chain.
    CommandLinks::MakeSet(store, kJumpRegister, static_cast<uint32_t>(number));
    // Makes sure that the title set has a root menu for the jump below to land in; the returned
    // chain is not needed here.
    FindOrCreateRootMenu(root_, vtsName);
    ComponentsEditor toRoot = pre.Append().GetComponents();
    toRoot.SetCommandType(3);
    toRoot.SetSpecificCommand(kJumpSS);
    toRoot.SetDomainID(2);
    toRoot.SetMainDestination(vtsName);
    toRoot.SetSubDestination("");
    toRoot.SetMenuID(3);
    return trampoline.GetName();
}

// Looks for menu ID 3, the root menu, in the title set's first menu language unit only, and
// creates one in English when it finds none. Repeated calls are meant to find the same chain, so
// the trampolines and EmitTitleSetDispatchers agree on where jumps arrive.
PGCEditor JumpAnywhereResolver::FindOrCreateRootMenu(DREditor& root, const std::string& titleSetName) {
    VTSEditor vts = root.GetVTSByName(titleSetName);
    if (vts.IsValid() && vts.GetMenuLUCount() > 0) {
        LUEditor unit = vts.GetMenuLUAt(0);
        const uint32_t count = unit.GetSRPCount();
        for (uint32_t i = 0; i < count; ++i) {
            SRPEditor srp = unit.GetSRPAt(i);
            if (srp.GetMenuID() == 3) return root.GetPGCByName(srp.GetBpIDReference());
        }
    }
    PGCEditor menu;
    root.AddPGC(menu);
    NavLayout::PlacePGC(root, menu, 3, true, titleSetName, 0, 3, kJumpAnywhereEnglish, true);
    return menu;
}

void JumpAnywhereResolver::EmitTitleSetDispatchers() {
    for (auto& [name, cases] : jumpCases_) {
        // Register 15 is cleared at the start of each case; a number left there would set off the
        // same jump again on the next visit to the root menu.
        PrefixClearRegister(cases, kJumpRegister);
        PGCEditor menu = FindOrCreateRootMenu(root_, name);
        CommandArray menuPre = menu.GetPreCommandArray();
        // The extra 1 is the link inserted below. Checking first leaves a full pre-command list
        // unchanged.
        if (menuPre.GetChildCount() + 1 > kDispatchBlockLimit)
            throw std::runtime_error("Overflowed VTSM root precommand block.");
        PGCEditor dispatcher;
        AddOverflowTitleSetMenuPGC(root_, name, dispatcher);
        // The link goes to index 0 so that a pending jump is handled before the menu's own
        // pre-commands run.
        CommandEditor link = CommandLinks::InsertCommandAt(menuPre, 0);
        CommandLinks::MakeNamedLink(link, dispatcher.GetName());
        // The comparison on register 15 makes the link conditional, so the menu's own pre-commands
        // can still run when the link is not taken.
        CommandLinks::MakeCompare(link, kJumpRegister, 1);
        CommandArray dispatcherPre = dispatcher.GetPreCommandArray();
        EmitDispatcher(dispatcherPre, cases, root_, 3, name, kJumpRegister);
    }
    // Cleared last, so an error raised above leaves the project marked as still having jumps to
    // resolve.
    root_.GetOverview().SetJumpAnywhere(false);
}
