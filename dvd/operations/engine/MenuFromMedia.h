// A complete menu made from palette media: the layers of a layered still (background, overlay,
// buttons, highlights, texts), a plain still as background or a video as motion background.
#pragma once

#include <cstdint>
#include <vector>

class DREditor;
class FileSpec;
class PaletteEntryEditor;
class PGCEditor;
class Tickler;

namespace MenuCore {
class MenuEditor;
} // namespace MenuCore

namespace Stream {
class StreamInfoEditor;
} // namespace Stream

// A new menu chain of the first title set at menu number `position` (after every chain when there
// are fewer menus), selected and named, with a new menu description: the background from the
// "background" layer, a plain still or the first entry's video (a motion menu whose length is the
// longer of the video and the still-menu time, looping), the last "overlay" layer laid over it, an
// item for each other menu layer; one-frame still, subpicture and highlight segments, the global
// palette, the colour table, user operations 6 and 7 prohibited and the end action. No background
// throws -37007; a layer of no known kind -37003; a 37th button -37011. One undo action (code 6):
// any failure leaves the project as it was. `folder` and `tickler` are not used.
void CreateMenuFromMedia(DREditor& root, uint32_t position, const FileSpec& folder, const Tickler& tickler,
                         std::vector<PaletteEntryEditor>& entries, PGCEditor& menuPGC);

// One item from one layer of the menu, labelled with the lower-cased layer name (an item of that
// label is emptied and used again): a button layer its picture, an overlay its subpicture, a
// highlight a link to `linkPGC` with the next button number, a chapter text layer "Text" in the
// menu's font. -37003 for a layer that is none of these, -37011 past 36 buttons.
void AddMenuItemFromLayer(PaletteEntryEditor& entry, Stream::StreamInfoEditor& info,
                          MenuCore::MenuEditor& menu, PGCEditor& linkPGC);
