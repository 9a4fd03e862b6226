// The compiled navigation commands of a program chain in its information record: the command table
// (pre-, post- and cell commands) and the program map; and the highlight record of a menu segment with
// the command of every button.
#pragma once

#include <iosfwd>

class ButtonActionArray;
class CPGCNode;
class CVolumeNode;
class DVDStream;
class PGCEditor;
class PGCI;

namespace Stream {
class HLIEditor;
}

// Creates and sizes the chain's command table: pre = its pre-commands, post = its post-commands, cell =
// its entry points with cell commands (one each, whatever the length of their lists). No command at all:
// no table. Otherwise one cleared table with end address 8 x (pre + post + cell) + 7 and that many
// cleared command words (0); the counts are stored by the table's Layout.
void SizeCommandTable(PGCI& pgci, PGCEditor& pgc);

// Creates the program map of the planned chain: entry k is 1 + the planned cells of programs 1 to k - 1.
// A chain without programs gets no map.
void SizeProgramMap(PGCI& pgci, const CPGCNode& node);

// Compiles every command of the chain (CommandCompiler) into the table SizeCommandTable made: the
// pre-commands, the post-commands, then the first cell command of each entry point that has cell
// commands, in entry-point order. A compiler error ends the step and passes through; the words stored
// before it stay.
void CompileCommandTable(CVolumeNode& volume, PGCI& pgci, PGCEditor& pgc);

// Writes the 694-byte highlight record of a menu segment: saves the highlight stream's session, takes
// its parameters (KV_X 'KVer' 1 when they are not highlight parameters), sets the stream's access-unit
// information size to 0 and fills the record from the parameters' highlight settings (FillHighlight).
void WriteHighlight(CVolumeNode& volume, DVDStream& stream, const PGCEditor& pgc, ButtonActionArray& actions,
                    std::ostream& out);

// Fills one highlight record from the settings and writes it (694 bytes): times in 90 kHz ticks (the
// setting -1: all 32 bits set), the button mode and counts, the three colour sets and, for every group,
// the buttons from slot (group - 1) x (36 / groups) + 1 on, each with the compiled first command of the
// segment's button action of its number. A neighbour of 0 or above 36 is the button itself. Settings
// with more than 3 groups, or more buttons than a group's share of the 36 slots, raise
// std::runtime_error and write nothing; so does a time the 32-bit field cannot hold. Compiler errors
// pass through.
void FillHighlight(CVolumeNode& volume, Stream::HLIEditor& settings, const PGCEditor& pgc,
                   ButtonActionArray& actions, std::ostream& out);
