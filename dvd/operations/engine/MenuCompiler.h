// The compiler of one menu: its still picture, button overlay and highlight information, written
// as the streams of the menu's session file, and the automatic routing between its buttons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/model/PGCEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/sessions/BasicSessionFileMgr.h"

class ButtonActionArray;
class DREditor;
class DVDStream;
class FileSpec;
class MPEGStillEncoder;
class SegmentEditor;
class WinPIPixmap;
namespace Stream {
class HLIButtonEditor;
class HLIEditor;
} // namespace Stream

// Undo action codes of the neighbour names written back into menu items.
inline constexpr uint32_t kUndoLeftItem = 72;
inline constexpr uint32_t kUndoRightItem = 73;
inline constexpr uint32_t kUndoDownItem = 74;
inline constexpr uint32_t kUndoUpItem = 75;

// Still-size limits of a menu picture, in bytes: a DVD or SVCD still and the VCD second still stay
// below kMenuStillLimit, the VCD still below kVCDMenuStillLimit.
inline constexpr uint64_t kMenuStillLimit = 229376;
inline constexpr uint64_t kVCDMenuStillLimit = 47104;

namespace DravelCore {

// One menu of a build copy: made for the menu and the program chain that plays it, run once
// (Compile), then dropped. Works on the caller's thread and needs the engine's compositor manager
// for its pictures. Every operation writes into the menu's session file and the project's "Menus"
// folder; errors of the session files, the compositor, the still encoder and the subpicture writer
// pass through, and what was written before the error stays.
class MenuCompiler {
public:
    // Opens the session file that owns the menu. A menu outside a session file raises std::bad_cast.
    MenuCompiler(const PGCEditor& pgc, const MenuCore::MenuEditor& menu);
    MenuCompiler(const MenuCompiler&) = delete;
    MenuCompiler& operator=(const MenuCompiler&) = delete;
    virtual ~MenuCompiler();

    // The chain needs a VIDEO, a SUBPICTURE and a HILITE track ('DVer' -19001 "Not Initialized"
    // otherwise). Still, subpicture and highlights, then for a VCD the second still (or, for a
    // compiled motion menu, the surplus video tracks removed); the session is saved when changed.
    void Compile();

    // Stream 1: the rendered menu as an MPEG still at the project type's size, encoded at the
    // finest quality (1 to 31) whose file stays below the limit (the quality-31 file when none
    // does). A compiled motion menu keeps its stream 1 as it is (-19001 when the session has none).
    // `out`, when given, receives the stream.
    void CompileStill(DVDStream* out = nullptr);
    // Stream 4 of a VCD menu: columns 8 to 711 of the render at 704 x 480/576, MPEG-1, below
    // kMenuStillLimit.
    void CompileSecondStill(DVDStream* out = nullptr);
    // Stream 2: the highlight layers as a four-colour subpicture (index 0 white wherever the render
    // is more than half transparent; 1 to 3 the chain's palette colours of the menu's pattern and
    // emphasis indices) with the menu's subpicture colours and contrasts.
    void CompileSubpicture(DVDStream* out = nullptr);
    // Stream 3: the highlight information of BuildHighlightInfo, stored only when the menu has
    // buttons. Stream parameters of another kind raise KV_X ('KVer', 1).
    void CompileHighlights();

    // The menu's picture layers (ordinary pictures only) drawn into `pixmap`, remade at 720 x
    // 480/576 with `bits` per pixel; `flip` stores the rows bottom-up.
    void RenderMenu(WinPIPixmap& pixmap, bool flip, int32_t bits);

    // Colour sets, buttons, routes written back to the items, forced selection, and the menu
    // segment's durations and button commands. Invalid button numbering raises 'DVer' -46001.
    void BuildHighlightInfo(Stream::HLIEditor& hli);
    void CopyButtonColors(Stream::HLIEditor& hli);
    // One highlight button per button item, in number order, with the item's rectangle on the
    // 720 x 480 (NTSC) or 576 frame, its auto-activation and its named neighbours (all 0 when the
    // menu routes every button itself). "buttonOffset" is the first number - 1.
    void BuildButtons(Stream::HLIEditor& hli, bool ntsc);
    // Each item's "LeftItem", "RightItem", "UpItem", "DownItem" become the names of its highlight
    // button's neighbours ("auto" for none), each one undoable step. A highlight whose button count
    // differs from the menu's raises KV_X ('KVer', 2).
    void WriteRoutesToItems(Stream::HLIEditor& hli);
    // The segment's play time; -1 (no end) when its chapter ends with it and holds a still.
    double GetHighlightDuration(SegmentEditor& segment);
    // `out` becomes the first segment of the chain's first track of the type that plays this
    // menu's session file (unbound when none); a chain without such a track raises -19001.
    void FindMenuSegment(int32_t trackType, SegmentEditor& out);
    // Appends one action per button item, named after the item, holding copies of its commands.
    // A name the array already holds raises the tree's "already in array" error.
    void CompileButtonCommands(ButtonActionArray& actions);

    PGCEditor& GetPGC() { return pgc_; }
    MenuCore::MenuEditor& GetMenu() { return menu_; }

private:
    // The menu's session-file name.
    std::string SessionName() const;
    bool IsNTSC() const;
    uint32_t ProjectType() const;
    // The build compositor drawn with the menu's content (`subpicture` false) or highlight layers.
    void DrawMenu(WinPIPixmap& target, bool subpicture);
    // The picture into the stream's file in "Menus" (4:3, the project's TV system, `format` 1
    // MPEG-2 or 0 MPEG-1) below `limit` bytes, then the stream reads its new file.
    void EncodeStill(DVDStream& stream, WinPIPixmap& picture, int32_t format, uint64_t limit);

    PGCEditor pgc_;
    MenuCore::MenuEditor menu_;
    BasicSessionFileMgr session_;
};

} // namespace DravelCore

// Fills the neighbours of the highlight's buttons that are 0 from their geometry, in every button
// group; set neighbours never change. Two buttons point at each other; three or more go through
// RouteButtonGrid with `wrap` (the edges wrap around).
void AutoRouteButtons(Stream::HLIEditor& hli, bool wrap);
// Routes the buttons, given as their numbers in the highlight's first group, by rows (buttons
// overlapping vertically) and columns within a row.
void RouteButtonGrid(Stream::HLIEditor& hli, const std::vector<uint32_t>& buttons, bool wrap);

// Encodes the picture into `file` at the finest quality (1 to 31) whose file is smaller than
// `limit` bytes, the picture locked throughout; when even quality 31 is not, that file stays. The
// encoder's quality is then the one whose file was kept.
void EncodeStillBelowLimit(MPEGStillEncoder& encoder, const FileSpec& file, WinPIPixmap& picture,
                           uint64_t limit);

// The name of the menu's button item with that number; "auto" for 0 or when none has it.
std::string ItemNameForButton(MenuCore::MenuEditor& menu, uint32_t number);
// The button number of the menu's item of that node name; 0 when none.
uint32_t ButtonNumberForItemName(MenuCore::MenuEditor& menu, const std::string& name);

// The command copy of MenuCompiler::CompileButtonCommands for one menu.
void CompileMenuButtonCommands(PGCEditor& pgc, MenuCore::MenuEditor& menu, ButtonActionArray& actions);
// For every HILITE segment of every chain that plays a menu session file: its button actions made
// anew from the menu's items.
void CompileAllButtonCommands(DREditor& project);
