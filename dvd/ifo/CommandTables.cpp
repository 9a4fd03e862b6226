// Command tables and program maps of program chains, and the highlight record of a menu segment.
#include "dvd/ifo/CommandTables.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "dvd/build/NavNodes.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/CommandCompiler.h"
#include "dvd/ifo/Highlight.h"
#include "dvd/ifo/PGCInfo.h"
#include "dvd/model/ButtonActionEditor.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Compiles the command and answers its word.
uint64_t CmdTablesCompile(CVolumeNode& volume, const CommandEditor& command, const PGCEditor& pgc) {
    {
        // The block ends the compiler's life before the word is read, the order CommandCompiler
        // asks for. Compile stores the word in the command's node, so the caller's const editor
        // can still deliver the new value afterwards.
        CommandCompiler compiler(volume, command, pgc);
        compiler.Compile();
    }
    return command.GetCommand();
}

// Seconds as 90 kHz ticks, floor(seconds x 90000 + 0.5); the setting -1 (no time) sets all 32 bits.
uint32_t CmdTablesHighlightTicks(double seconds) {
    // The value -1.0 has an exact double form, so plain equality is enough; other negative times
    // go on to the range check.
    if (seconds == -1.0) return 0xFFFFFFFFu;
    // Adding 0.5 before the floor rounds to the nearest tick: 2.5 seconds give 225000, and 1/30
    // second gives 3000.
    const double ticks = std::floor(seconds * 90000.0 + 0.5);
    // The test is negated so that NaN, which fails both comparisons, is refused too. It must come
    // before the cast, because converting a double outside the 32-bit range is undefined. The
    // upper end is about 47721.86 seconds.
    if (!(ticks >= 0.0 && ticks <= 4294967295.0)) throw std::runtime_error("Highlight time out of range.");
    return static_cast<uint32_t>(ticks);
}

// Fills all three colour sets, whatever the number of groups. The settings count sets from 1 and
// the record from 0. The getters deliver background, pattern, e1, e2, while the record stores them
// in the reverse order, so each value is assigned by field name. The four locals are reused, so
// each getter's values must be stored before the next getter runs.
void CmdTablesFillColors(Stream::HLIEditor& settings, HLI& record) {
    for (uint32_t h = 1; h <= kHighlightColorSets; ++h) {
        BTN_COLI& set = record.colors.sets[h - 1];
        const int32_t n = static_cast<int32_t>(h);
        uint32_t back = 0, pat = 0, e1 = 0, e2 = 0;
        settings.GetSelectionColorValues(n, back, pat, e1, e2);
        set.selection.colorE2.Set(e2);
        set.selection.colorE1.Set(e1);
        set.selection.colorPattern.Set(pat);
        set.selection.colorBackground.Set(back);
        settings.GetSelectionContrastValues(n, back, pat, e1, e2);
        set.selection.contrastE2.Set(e2);
        set.selection.contrastE1.Set(e1);
        set.selection.contrastPattern.Set(pat);
        set.selection.contrastBackground.Set(back);
        settings.GetActionColorValues(n, back, pat, e1, e2);
        set.action.colorE2.Set(e2);
        set.action.colorE1.Set(e1);
        set.action.colorPattern.Set(pat);
        set.action.colorBackground.Set(back);
        settings.GetActionContrastValues(n, back, pat, e1, e2);
        set.action.contrastE2.Set(e2);
        set.action.contrastE1.Set(e1);
        set.action.contrastPattern.Set(pat);
        set.action.contrastBackground.Set(back);
    }
}

// A neighbour number outside 1 to 36 names the button itself.
uint32_t CmdTablesNeighbour(uint32_t neighbour, uint32_t self) {
    // For button 5, a neighbour of 0 or 37 becomes 5, while 36 stays 36.
    return neighbour == 0 || neighbour > kHighlightButtonSlots ? self : neighbour;
}

} // namespace

// Counts first and allocates afterwards, so that the end address and the three lists come from the
// same numbers. CompileCommandTable later fills the zero words made here.
void SizeCommandTable(PGCI& pgci, PGCEditor& pgc) {
    const uint32_t pre = pgc.GetPreCommandArray().GetCount();
    const uint32_t post = pgc.GetPostCommandArray().GetCount();
    uint32_t cell = 0;
    EntryPointArray entryPoints = pgc.GetEntryPointArray();
    for (uint32_t i = 0; i < entryPoints.GetCount(); ++i) {
        // Counts entry points, not commands: one with three cell commands still adds 1, matching
        // the single word CompileCommandTable stores for it.
        if (entryPoints.GetAt(i).HasCellCommands()) ++cell;
    }
    // Leaving the list of tables untouched is the signal by which CompileCommandTable knows that
    // there is nothing to compile.
    if (pre == 0 && post == 0 && cell == 0) return;

    BSPResizeCleared(pgci.commands, 1, &pgci);
    PGC_CMDT& table = pgci.commands[0];
    // The address is that of the last byte, counted from 0: eight bytes precede the commands and
    // each command takes eight. With 2 pre-, 1 post- and 3 cell commands it is 8 x 6 + 7 = 55, for
    // a table of 56 bytes.
    table.info.end.Set(8 * (pre + post + cell) + 7);
    BSPResizeCleared(table.preCommands, pre, &table);
    BSPResizeCleared(table.postCommands, post, &table);
    BSPResizeCleared(table.cellCommands, cell, &table);
}

// Turns the cell counts of the planned programs into a running sum, in program order.
void SizeProgramMap(PGCI& pgci, const CPGCNode& node) {
    const std::vector<CPGNode>& programs = node.PGs();
    if (programs.empty()) return;
    BSPResizeCleared(pgci.programMap, 1, &pgci);
    PGC_PGMAP& map = pgci.programMap[0];
    BSPResizeCleared(map.entries, programs.size(), &map);
    // Cells are numbered from 1 through the whole chain. Programs of 3, 1 and 2 cells get the
    // entries 1, 4 and 5.
    std::size_t first = 1;
    for (std::size_t k = 0; k < programs.size(); ++k) {
        map.entries[k].cell.Set(static_cast<uint32_t>(first));
        first += programs[k].Cells().size();
    }
}

void CompileCommandTable(CVolumeNode& volume, PGCI& pgci, PGCEditor& pgc) {
    // No table means that SizeCommandTable found no command in this chain.
    if (pgci.commands.empty()) return;
    PGC_CMDT& table = pgci.commands[0];
    CommandArray pre = pgc.GetPreCommandArray();
    // The loop stops at the shorter of the two lists: a command without a slot is not compiled,
    // and a slot without a command keeps its 0. The post-commands follow the same rule.
    for (uint32_t j = 0; j < pre.GetCount() && j < table.preCommands.size(); ++j)
        table.preCommands[j].command.Set64(CmdTablesCompile(volume, pre.GetAt(j), pgc));
    CommandArray post = pgc.GetPostCommandArray();
    for (uint32_t j = 0; j < post.GetCount() && j < table.postCommands.size(); ++j)
        table.postCommands[j].command.Set64(CmdTablesCompile(volume, post.GetAt(j), pgc));

    // The entry points are collected before any is compiled, so that the cell list can be given
    // its exact length first. The test is the one SizeCommandTable counts with.
    EntryPointArray entryPoints = pgc.GetEntryPointArray();
    std::vector<EntryPointEditor> withCommands;
    for (uint32_t i = 0; i < entryPoints.GetCount(); ++i) {
        EntryPointEditor entryPoint = entryPoints.GetAt(i);
        if (entryPoint.HasCellCommands()) withCommands.push_back(entryPoint);
    }
    if (withCommands.empty()) return;
    BSPResizeCleared(table.cellCommands, withCommands.size(), &table);
    for (std::size_t k = 0; k < withCommands.size(); ++k) {
        // Index 0 relies on HasCellCommands having picked this entry point. Word k belongs to the
        // k-th entry point with cell commands, not to entry point k.
        const CommandEditor first = withCommands[k].GetCellCommandArray().GetAt(0);
        table.cellCommands[k].command.Set64(CmdTablesCompile(volume, first, pgc));
    }
}

void WriteHighlight(CVolumeNode& volume, DVDStream& stream, const PGCEditor& pgc, ButtonActionArray& actions,
                    std::ostream& out) {
    // The session is saved before the parameters are fetched from the stream.
    stream.SaveSession();
    // The pointer form of the cast gives null for parameters of another kind, which the next line
    // turns into the error.
    auto* params = dynamic_cast<Stream::HLIParamsEditor*>(&stream.GetEncoderParams());
    if (params == nullptr) ThrowKVErr(1);
    stream.SetAUInfoSize(0);
    Stream::HLIEditor settings;
    params->GetHLI(settings);
    FillHighlight(volume, settings, pgc, actions, out);
}

// Checks the group and button counts, fills a record in memory and writes it as the last step, so
// an error on the way leaves the output untouched.
void FillHighlight(CVolumeNode& volume, Stream::HLIEditor& settings, const PGCEditor& pgc,
                   ButtonActionArray& actions, std::ostream& out) {
    const uint32_t groups = settings.GetNButtonGroups();
    const uint32_t count = settings.GetButtonCount();
    // Each group's buttons take the slots of its share of the 36: more would overwrite the next group or
    // run past the table.
    if (groups > kHighlightColorSets) throw std::runtime_error("Highlight has more than 3 button groups.");
    // Testing groups first avoids a division by zero. Two groups allow 18 buttons each and three
    // allow 12. With no group the button loops do not run, and the slots stay cleared.
    if (groups > 0 && count > kHighlightButtonSlots / groups)
        throw std::runtime_error("Highlight has more buttons than its button slots.");

    HLI record;
    record.Bind(nullptr, nullptr);
    // Fields not set below, such as the status and the slots of unused buttons, keep their cleared
    // value.
    record.Clear();
    HL_GI& general = record.general;
    general.startTime.Set(CmdTablesHighlightTicks(settings.GetTime()));
    general.endTime.Set(CmdTablesHighlightTicks(settings.GetDuration()));
    general.selectionEndTime.Set(CmdTablesHighlightTicks(settings.GetSelectDuration()));
    general.mode.groups.Set(groups);
    general.mode.group1Type.Set(settings.GetGroup1DisplayType());
    general.mode.group2Type.Set(settings.GetGroup2DisplayType());
    general.mode.group3Type.Set(settings.GetGroup3DisplayType());
    general.buttonOffset.Set(settings.GetButtonOffset());
    general.buttons.Set(count);
    general.numericalButtons.Set(settings.GetNNumericalSelectButtons());
    general.forcedSelect.Set(settings.GetForceSelect());
    general.forcedActivate.Set(settings.GetForceActive());

    CmdTablesFillColors(settings, record);

    for (uint32_t group = 1; group <= groups; ++group) {
        for (uint32_t p = 1; p <= count; ++p) {
            // Each group starts at a fixed distance, even when it has fewer buttons than its
            // share. With 2 groups, button 1 of group 2 lands at index 1 x 18 + 0 = 18, the 19th
            // slot.
            BTNI& slot = record.buttons.buttons[(group - 1) * (kHighlightButtonSlots / groups) + p - 1];
            const Stream::HLIButtonEditor button =
                settings.GetButton(static_cast<int32_t>(p), static_cast<int32_t>(group));
            slot.position.colorNumber.Set(button.GetButtonColor());
            slot.position.startColumn.Set(button.GetLeft());
            slot.position.endColumn.Set(button.GetRight());
            slot.position.startLine.Set(button.GetTop());
            slot.position.endLine.Set(button.GetBottom());
            slot.position.autoAction.Set(button.GetSelectionAction() ? 1u : 0u);
            // The fallback is p, the button's number within its group, not its slot number.
            slot.neighbours.upper.Set(CmdTablesNeighbour(button.GetUpperButton(), p));
            slot.neighbours.lower.Set(CmdTablesNeighbour(button.GetLowerButton(), p));
            slot.neighbours.left.Set(CmdTablesNeighbour(button.GetLeftButton(), p));
            slot.neighbours.right.Set(CmdTablesNeighbour(button.GetRightButton(), p));

            CommandArray commands;
            // The action depends on p alone, so button p carries the same command in every group;
            // it is compiled again for each group.
            actions.GetAt(p - 1).GetCommandArray(commands);
            slot.command.Set64(CmdTablesCompile(volume, commands.GetAt(0), pgc));
        }
    }
    record.Write(out, true);
}
