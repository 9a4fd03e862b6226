// Where a moving menu item's picture comes from: the stream a motion-menu render reads for one
// item, the seconds of it shown, and the item's place in the motion-menu frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/schemas/menu/MenuItemEditor.h"

class CommandArray;
class DREditor;
class multi_rt_stream;

// One moving item's source. Copies share the joined parts stream; the last copy frees it, so a
// reader made over `parts` must be done with it before the record that handed it on is gone.
struct MotionItemSource {
    struct Rect {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    // Where the moving picture lies in the motion-menu frame, in pixels.
    Rect rect;
    // Seconds of the source stream to show.
    double start = 0.0;
    double end = 0.0;
    // The menu item's node name, and the item.
    std::string name;
    MenuCore::MenuItemEditor item;
    // The linked chain is a slideshow or a timeline chain: the item has no stream of its own and
    // `linkedPgc` is that chain.
    bool isSlideshow = false;
    bool isTimeline = false;
    PGCEditor linkedPgc;
    // The source stream's data file; unset when `parts` holds the source.
    FileSpec file;
    // The source's system-stream parts joined into one read stream, when it has more than one.
    std::shared_ptr<multi_rt_stream> parts;
};

// Seconds into the linked stream at which the segment played by the first link command of
// `commands` ends: the segment at the linked entry point (or at 0) of a chain, the last segment of
// a slideshow. 0 without a link, for a chain, video track or segment that is missing.
double LinkedSegmentEnd(DREditor& project, CommandArray& commands);

// True when the item shows a moving picture (a moving image layer, or a moving thumbnail of its
// link target) whose video source exists; `source` is filled then. Disabled items, items outside
// a project, links to menus, missing session files, streams that cannot be opened and streams
// that are not video give false; a part that cannot be found or joined raises the file layer's
// error.
bool CollectMotionItemSource(MenuCore::MenuItemEditor& item, MotionItemSource& source);

// Whether the menu chain needs the motion-menu renderer: it is a motion menu (after the support
// file's test settings, SetupMotionMenuFromIni) and its menu has a moving background or an item
// with a moving source (CollectMotionItemSource).
bool MenuNeedsMotionRender(PGCEditor& pgc);
// Appends, in the project's chain order, every chain that needs rendering and whose menu is not
// compiled yet. An unbound project raises 'DVer' -19001 "Not Initialized".
void CollectMotionMenuPGCs(DREditor& project, std::vector<PGCEditor>& out);
