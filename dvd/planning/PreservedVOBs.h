// VOBs of a disc being edited that can be kept as they are: which session file refers to the disc, the
// tests that a title program chain is still exactly what the disc holds, and the VOBUs of a kept VOB
// rebuilt from its stream's MPEG map.
#pragma once

#include <cstdint>
#include <string>

class CVNode;
class CVolumeNode;
class DVDStream;
class PGCEditor;

namespace Stream {
class MPEGMapEditor;
}

// Writes "PGC <user name> (<node name>) not preserved because <reason>.\n" to the standard output and
// answers false.
bool ReportNotPreserved(PGCEditor& pgc, const std::string& reason);

// The stream's MPEG map has entry points and its first is a VOBU entry (type 1) with known start, end
// and sequence-end times (none 0xFFFFFFFF).
bool IsVOBStream(DVDStream& stream);
// Every part of the stream's system-stream parts (at least one), resolved against the stream's session
// folder, has a full path that begins with `discRoot`. False for an empty root and on any error.
bool IsStreamOnDisc(DVDStream& stream, const std::string& discRoot);
// The full path of part n (from 1; 0 counts as 1) of the stream's system-stream parts; empty when there
// are fewer parts. A stream without parts throws EditDisc::errInconsistantDisc.
std::string GetStreamPartPath(DVDStream& stream, uint32_t n);

// The first segment, over the tracks in order, whose stream is not a proxy and lies on the disc: its
// session-file reference goes to `sessionFile` and the answer is true. Errors while opening pass on.
bool FindDiscSession(PGCEditor& pgc, const std::string& discRoot, std::string& sessionFile);
// Whether the title program chain still plays its disc VOB unchanged. A failed test writes its report
// line (ReportNotPreserved) and answers false; a program chain of another domain answers false without
// a line. On success `sessionFile` (when given) receives the video segment's session-file reference.
bool CheckPreservable(PGCEditor& pgc, const std::string& discRoot, std::string* sessionFile);

// Rebuilds the cells' VOBUs of a preserved VOB from the VOBU entries (type 1) of its stream's MPEG map:
// times in 90 kHz units become 27 MHz ticks from the first entry's start, rounded to whole video fields
// of `fieldPeriod` ticks; the first cell starts at that start, and a new cell number moves to the VOB's
// next cell. Each VOBU is written to the standard output. A slideshow does not compare a cell's
// duration with its VOBUs' when the cell changes (but does at the end). Every inconsistency (an unknown
// time, a cell number that does not grow by one, more cell numbers than cells, a cell whose VOBUs do
// not add up to its duration) throws EditDisc::errInconsistantDisc; VOBUs appended before stay.
void ImportPreservedVOBUs(CVNode& vob, Stream::MPEGMapEditor& map, int64_t fieldPeriod, bool slideshow);

// The import of the VOBs kept from the disc being edited, once per compilation before the VOBU
// planning: for every title chain of every title set whose streams lie on the disc, the title set's VOB
// file entry gets the stream's source path. A title set is kept whole or not at all: when every title
// chain still plays its disc VOB unchanged and the VOBs of their first cells are all the VOBs of the
// title domain, each such VOB is marked preserved, its VOBUs rebuilt from its stream's MPEG map and its
// streams' attributes applied to the title domain, and the entry's rebuild mark is cleared; otherwise
// (a chain edited or of other material) the mark is set and no VOB of the title set is touched.
class PreservedVOBImport {
public:
    // Keeps the plan and the disc's root folder and runs Import.
    PreservedVOBImport(CVolumeNode& plan, const std::string& discName);

    // Errors of the project, the sessions and the inconsistent-disc error pass on.
    void Import();

private:
    CVolumeNode* plan_;
    std::string discName_;
};
