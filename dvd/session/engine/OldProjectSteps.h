// Conversion steps of project trees of older schema versions: reference resolvers, renames and moves
// of older nodes, older transition names and string leaves on the raw tree; session-file references,
// segment stream classes, title play times, menu audio, highlight buttons and the edit history
// through the project's editors.
#pragma once

#include <cstdint>
#include <string>

class AVTreeBase;
class AVTreeMultiNode;
class FileSpec;

// The first element of the array whose "srpIDReference" equals `text` replaces `text` with the
// element's node name; `text` is unchanged when none matches or the array is null.
void ResolveSrpReference(const AVTreeMultiNode* array, std::string& text);
// Over every program chain's "entryPoint" array in order: the first entry point whose
// "pttIDReference" equals `text` replaces it with the entry point's node name.
void ResolvePttReference(const AVTreeMultiNode* pgcArray, std::string& text);
// As ResolvePttReference; on a match `pgcName` also becomes the owning program chain's node name.
void ResolvePttReferenceWithPGC(const AVTreeMultiNode* pgcArray, std::string& text, std::string& pgcName);
// The first element whose "ttIDReference" equals `text` and whose "entryType" is true replaces
// `text` with its node name.
void ResolveTitleReference(const AVTreeMultiNode* array, std::string& text);

// Under "VMG" / "VMGM_LU" and every "VTS" / "VTSM" / "VTSM_LU" element: the older "VMGM_LCD" /
// "VTSM_LCD" children become "LCD" and "VMGM_LU_PGCI_SRP" / "VTSM_LU_PGCI_SRP" "LU_PGCI_SRP".
// Missing nodes are skipped.
void RenameMenuLanguageUnitChildren(AVTreeMultiNode& project);
// Each program chain's non-empty "CellCommand" array goes to its entry points: an entry point whose
// name names a child of it gets a "CellCommand" array holding a copy of that child; the program
// chain's own array is then removed. An empty array stays.
void MoveCellCommandsToEntryPoints(AVTreeMultiNode& pgcArray);
// Every segment of every track of every program chain: "streamRef" takes "SFRef" from the older
// "sfReference" (which becomes empty) and "StreamID" from the older "streamID" (which becomes 0).
void MoveSegmentStreamReferences(AVTreeMultiNode& project);

// An older fade name as the current transition name; empty and unknown names stay as they are.
void MapTransitionName(std::string& name);
// Inserts a string leaf (format flags 0x8000) named `name` holding `text`, or assigns `text` to the
// existing child, which must be a string leaf: otherwise TreeBadCast "bad cast" (a std::bad_cast).
void SetStringChild(AVTreeMultiNode& tree, const char* name, const std::string& text);

// Every command of the list: its "components" "mainDestination" and "subDestination" (empty when
// absent). A main destination beginning with "srp" is resolved as a search-pointer reference, one
// beginning with "tt" as a title reference, one beginning with "ptt" as a part-of-title reference:
// then the main destination names the owning program chain and the sub destination the entry point.
// A sub destination beginning with "srp", "ptt" or "tt" is resolved on its own. Each field is then
// written back when not empty and removed when empty. References that match nothing stay.
void ConvertCommandList(const AVTreeMultiNode& pgcArray, AVTreeMultiNode& commands);
// ConvertCommandList over every program chain's "PreCommand" and "PostCommand", each entry point's
// "CellCommand" and the "Command" of every button of every stream of its "HILITE" tracks (buttons
// without one skipped). Missing lists are skipped; a track without "trackType" is the tree's error.
void ConvertCommandDestinations(AVTreeMultiNode& pgcArray);

class DREditor;
// Whether the project's "History" holds a record and the "application" of its first record is 1.
bool WasEditedByApplication1(DREditor& project);

// Every entry of the "sessionFiles" node: its "SessionFileRef" is given the project file as its base
// and resolved, with the engine-wide resolve flags 50 for the duration (restored after, also on an
// error). An error of one entry (a missing reference, a file not found) is ignored: the next goes on.
void ResolveSessionFileRefs(AVTreeMultiNode& sessionFiles, const FileSpec& projectFile);
// Every segment of every track of every program chain: its stream ("streamRef" "SFRef" and
// "StreamID") is opened and the stream's class code written into "streamClassType". Errors of the
// session-file manager (an unknown entry, a missing stream) pass on.
void SetSegmentStreamClassTypes(DREditor& project);
// Only with the overview's "isEgg": every title that is not a slideshow and whose video track has
// exactly one segment whose stream lasts otherwise than the segment's "pgcRelativePlayTime" prints
// "Found mismatched PGC relative start time vs. stream duration; stream = <d>; pgc = <t>" on the
// standard output, and every segment of every track of the title gets "pgcRelativePlayTime" d.
void FixTitlePlayTimes(DREditor& project);
// The project's first title set gets its one menu audio stream, and every menu an audio track.
void FixMenuAudio(DREditor& project);
// Every "stream" element of every "HILITE" track: its session ("sfReference", "streamID") is opened
// through an editor over the tree, and its highlight parameters' first highlight gives the button
// count n; the element's "buttons" is made anew with one tree per button, each holding a "Command"
// array copied from that button's "buttonCommand" (at most as many as "buttons1" holds, so a count
// beyond the array reads nothing past it). The program chain's older "menu" tree gives, per button,
// its "eDVDEvent" from the child named like the stream element, and is then removed. A stream whose
// encoder parameters are not highlight parameters raises KV_X ('KVer', 1); a track without
// "trackType" and the session's errors are the tree's and the manager's errors.
void ConvertHiliteButtons(AVTreeMultiNode& project);

// Over the project's "sessionFiles", each entry read both as an older entry and as a current one:
// "SFType" is written through the current view, then by type. 2 (stream records): the session's
// "CurrentVersion" becomes 6 and every older stream record becomes a stream file of its "id" whose
// "StreamInfo" takes the record's fields and measured parameters (video ones for video and still
// records, audio ones for audio records); the records are cleared. 0 (media session): the session
// takes the older file reference and "CurrentVersion" 5, the older reference and records are
// cleared, and the session is saved where it is, or, when its file or folder cannot be written,
// moved into the project's "Sources\<its folder's name>" (numbered "-<clock / 100>" when that name
// is taken); the session then leaves the project's cache. 1 (menu): the older file reference is
// cleared. Editor, session and file errors pass on.
void ConvertOldSessionFileEntries(DREditor& project);

// The values of one edit record (the "EditHistory" record fields).
struct HistoryRecordValues {
    uint32_t application = 0; // a small number naming the editing application
    uint32_t version = 0;
    uint32_t modDate = 0; // whole seconds since 1 January 2000, local time
    std::string serialNumber;
    std::string applicationName;
    uint32_t features = 0;
};
// Records one edit with these values, newest first: a record at the start of the project's
// "EditHistory" holding the values that differ from "LastEdit", which then holds them all (undoable
// changes). The same recording as ProjectPreparation::AddHistoryEntry, with every value given.
void AddHistoryRecord(DREditor& project, const HistoryRecordValues& values);
