// Resolution of jump-anywhere commands (a jump from any program chain to any other, with settings to apply
// on arrival and end actions to run when the destination ends) into commands the DVD player accepts: a
// direct jump where the domains allow it, otherwise a manager-menu trampoline that stores a jump number in
// general register 15 and enters the destination title set's root menu, whose first command links to a
// dispatcher of the title set; end actions are dispatched on general register 13 in the destination's
// post-commands.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dvd/ifo/CaseDispatchers.h"
#include "dvd/model/DREditor.h"

class CommandArray;
class CommandEditor;
class ComponentsEditor;
class PGCEditor;

// Lives for one build step: construct, EmitEndActionDispatchers and ResolveAll, then
// EmitTitleSetDispatchers. Program chains and commands made here stay in the project.
class JumpAnywhereResolver {
public:
    explicit JumpAnywhereResolver(const DREditor& root);

    // Numbers the end actions of every jump-anywhere per destination chain (0 the default) and writes a
    // register-13 dispatcher into the post-commands of each destination; case 0 takes the former
    // post-commands, or an Exit when there were none.
    void EmitEndActionDispatchers();
    // Rewrites every jump-anywhere command: in place where the domains allow a direct jump, otherwise
    // into a jump (from a title: a call) to a trampoline chain.
    void ResolveAll();
    // For every title set that trampolines enter: a dispatcher chain over its jump numbers, linked from
    // the first pre-command of its root menu when register 15 is 1 or more. Clears the project's
    // JumpAnywhere flag.
    void EmitTitleSetDispatchers();

    // The command arrays of a program chain that these steps visit, in order: pre-commands,
    // post-commands, the cell commands of each entry point that has some, the commands of every button
    // action of every segment of its first highlight track.
    static void ForEachCommandArray(PGCEditor& pgc, const std::function<void(CommandArray&)>& visit);

    // True when the jump must take the indirect path; false when the command was rewritten into a
    // direct jump or link (or, from a domain the rules do not cover, left as it is).
    bool MakeDirect(ComponentsEditor& components, int32_t sourceDomain, bool sameTitleSet,
                    PGCEditor& destination);
    // The root menu (menu 3) of the title set's first menu language unit, or a new entry root menu in
    // language "en".
    static PGCEditor FindOrCreateRootMenu(DREditor& root, const std::string& titleSetName);

private:
    void RegisterEndActions(CommandArray& commands);
    int32_t AddEndAction(const std::string& pgcName, const CommandArray& commands);
    void Resolve(CommandEditor& command, PGCEditor& source);
    std::string MakeTrampoline(CommandEditor& command, PGCEditor& destination);
    void SetTitleJump(PGCEditor& destination, ComponentsEditor& components);
    bool SetTitleSetMenuTarget(ComponentsEditor& components, PGCEditor& destination);

    DREditor root_;
    std::map<std::string, DispatchCaseList> jumpCases_;
    std::map<std::string, DispatchCaseList> endActionCases_;
    // Copies of the commands that got a trampoline, and the trampolines' names in the same order.
    DispatchCase resolved_;
    std::vector<std::string> trampolines_;
};
