// Placement of a program chain into the navigation records of its domain: first play, the managers'
// menu language units, a title set's menus or titles, with the search pointers and the tracks the
// domain asks for.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class PGCEditor;
class VTSEditor;

namespace NavLayout {

// Domains: 1 first play, 2 video-manager menu, 3 title-set menu, 4 title, 5 none, 6 audio-manager
// menu, 7 audio group.
//
// Places the program chain into `domain`. With `removeFirst` it is first taken out of its current
// domain (its search pointer erased, or the first-play reference cleared). Its domain text and
// references are rewritten; with `isEntry` the current entry chain of the same slot (language unit
// and menu ID, or title) is demoted and its search pointer moved to its sorted place. Menus get a
// search pointer of `menuID` in the language unit of `language` (created when missing); titles go to
// title `titleNumber` (from 1) of the title set, a new title appended when it has fewer. A title-set
// name no title set carries appends a new title set (under its own generated name). Last, the tracks
// are brought to the domain's counts (SyncTracks).
void PlacePGC(DREditor& root, PGCEditor& pgc, int32_t domain, bool isEntry, const std::string& setName,
              uint32_t titleNumber, uint32_t menuID, uint16_t language, bool removeFirst);

// Brings the program chain's logical track counts per type to its domain's: one video track (a
// title: its title's angle count), the domain attributes' audio and subpicture stream counts and one
// highlight track; missing tracks are appended (new subpicture tracks with decode type 0), extra ones
// erased from the end. A first-play chain loses all its tracks. True when a track was added or erased.
bool SyncTracks(PGCEditor& pgc);

// The node name of the current entry chain of a slot; empty when none.
std::string FindEntryPGC(DREditor& root, int32_t domain, const std::string& setName, uint32_t titleNumber,
                         uint16_t language, uint32_t menuID);

// Before an entry chain is deleted, the next chain of its slot takes the entry role: for a manager
// menu the search pointer after its own in the same language unit; for a title-set menu the next
// one of the same menu ID in the same unit (the title set's search pointers are then sorted again);
// for a title the next title search pointer when it belongs to the same title. Nothing for other
// domains or when no such search pointer follows.
void HandOverEntry(DREditor& root, PGCEditor& pgc);

// Placement policies; each ends in one PlacePGC with removeFirst. The chain's audio track count
// becomes the audio stream count of the attributes named.
//
// A title in a title set of its own: the first title set while it holds no title, else a new one
// (title stream attributes); entry of title 1. `titleSet` (when not null) is bound to the set.
void PlaceTitleInOwnTitleSet(DREditor& root, PGCEditor& pgc, VTSEditor* titleSet = nullptr);
// A new title (entry) of the first title set; a title set made for it gets the chain's audio count,
// an existing one keeps its attributes.
void PlaceTitleInFirstTitleSet(DREditor& root, PGCEditor& pgc, VTSEditor* titleSet = nullptr);
// The title policy of the project: every title in the first title set for a DVD project of
// sub-project type 2 (DREditor::IsSubProjectType2), else a title set per title.
void PlaceTitle(DREditor& root, PGCEditor& pgc);
// A root menu (menu ID 3, "en") of the first title set (made when there is none), the entry when the
// set has no root menu yet (menu stream attributes).
void PlaceRootMenu(DREditor& root, PGCEditor& pgc);

// Each title set loses the titles no program chain refers to and its menu language units without
// search pointers (menu attributes reset when none is left); then title sets left with neither
// titles nor menu units are erased, the last first. True when a title set was erased.
bool CompactTitleSets(DREditor& root);
// Brings the search pointers in line with the program-chain array, as a tree of an older layout
// needs before the current editors use it: in the manager's menu language units and in each title
// set's menu units and title list, a search pointer is erased when its program chain is missing or
// sits in another domain or title set; the chains of the kept ones take their names as
// `srpIDReference`; a title chain of the set that no title search pointer names gets one; every
// list is then sorted. A menu chain without a search pointer keeps none (its menu ID and language
// are not known from the chain). Editor errors propagate, with the edits made so far logged.
void RebuildSearchPointers(DREditor& root);

// Places a copy made of `source` (unplaced, as a duplicate is) by the source's domain: a manager or
// title-set menu with the source's menu ID and language, not entry, in the source's title set; a
// title by the title policy (PlaceTitle); any other domain leaves the copy unplaced. The source's
// search pointer must exist (else the editors' error propagates).
void PlaceDuplicate(DREditor& root, PGCEditor& source, PGCEditor& copy, int32_t sourceDomain);

// Installs DREditor::AddPGC and PlacePGC (a title-set title: entry, title 1) as the build preparation's
// program-chain hooks (BuildHooks), keeping the other hooks.
void InstallNavLayoutBuildHooks();

} // namespace NavLayout
