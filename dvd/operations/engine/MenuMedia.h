// Media of the palette put into an existing menu: background stills and videos, overlays, layered
// buttons, image and chapter buttons, motion video and menu sound, and the source name of a movie.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class FileSpec;
class PaletteEntryEditor;
class PGCEditor;
class Tickler;
struct PixelPoint;

namespace MenuCore {
class MenuEditor;
} // namespace MenuCore

// 0 when the entry's stream is video or a still, else -37000 (answered); an unbound entry throws
// -37000 'DVer' "Still video required".
int32_t CheckBackgroundMedia(PaletteEntryEditor& entry);
// The menu shows the stream from `streamPos` seconds; a motion menu chain left without moving
// background or thumbnails has its run-on or plain end action set again (the same kind and time).
void SetMenuBackgroundStream(PGCEditor& menuPGC, MenuCore::MenuEditor& menu, const std::string& sfRef,
                             uint32_t streamId, double streamPos, bool force);
// SetMenuBackgroundStream (forced) with the entry's stream when it is video or a still; any other
// stream changes nothing. -37002 for an unbound chain, -37003 for a chain without menu, -37000 for
// an unbound entry.
void SetMenuBackgroundFromEntry(PGCEditor& menuPGC, PaletteEntryEditor& entry, double streamPos);
// The file name, with extension, of the data file of the video segment at the chain's first entry
// point. -43006 "Video Track Required" without a video track.
std::string GetMovieSourceName(PGCEditor& pgc);
// Of the entries (a group's whole subtree, else the entry) the layers named "background", "overlay"
// and "button" (case ignored) are counted; answers the number of entries looked at.
uint32_t CountLayerKinds(DREditor& root, PaletteEntryEditor& entry, uint32_t& backgrounds, uint32_t& overlays,
                         uint32_t& buttons);
// One button from a layered still's entries at the position, sized by the first layer's frame,
// linked to the menu chain and numbered next: the "button" layer its picture, the "overlay" layer
// its subpicture. An entry that is not a layer undoes everything the call added, without error.
// -37002 / -37003 for an unbound chain / menu; -37011 past 36 buttons. One undo action (code 33).
void AddLayeredButton(PGCEditor& menuPGC, PaletteEntryEditor& entry, const PixelPoint& position);
// The selected palette media into the menu by their kind: a layered still with one button and one
// overlay layer becomes a layered button; background and overlay layers set the background and the
// overlay; other stills, by the flags, the background (at 1.0 s), an image item (cascading 5 pixels
// per item after the first) or the overlay, or with all three flags a chapter button; a video
// becomes the motion background and audio the menu's sound, the chain's play time following its
// media (a chain that was not a motion menu gets the plain end action). Nothing without a selection.
// `folder` and `tickler` are not used.
void SetMenuMedia(DREditor& root, PGCEditor& menuPGC, const PixelPoint& position, bool asButton,
                  bool asBackground, const FileSpec& folder, const Tickler& tickler, bool chapterButtons);
