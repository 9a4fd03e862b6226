// Conversion steps of project trees of older schema versions that work on the raw tree: reference
// resolvers, renames and moves of older nodes, older transition names and string leaves.
#pragma once

#include <string>

class AVTreeBase;
class AVTreeMultiNode;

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
