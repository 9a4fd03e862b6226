// Placement of a program chain into the navigation records of its domain: first play, the managers'
// menu language units, a title set's menus or titles, with the search pointers and the tracks the
// domain asks for.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class PGCEditor;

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

} // namespace NavLayout
