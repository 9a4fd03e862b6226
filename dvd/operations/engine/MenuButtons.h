// Single items of a menu description made into buttons (image, text, thumbnail, chapter still and
// highlight-only buttons), the button count limit, the highlighted button after a jump and the reset
// of item layers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DREditor;
class EntryPointEditor;
class PaletteEntryEditor;
class PGCEditor;
struct PixelPoint;
struct PixelRect;

namespace MenuCore {
class ImageLayerEditor;
class MenuEditor;
class MenuItemEditor;
class SubpictureLayerEditor;
class TextLayerEditor;
} // namespace MenuCore

// The layer shows the palette entry's stream ("SFRef" its Ref, "StreamID" its StreamID) over the
// whole item, switched on.
void ShowEntryInLayer(MenuCore::ImageLayerEditor& layer, PaletteEntryEditor& entry);
void ShowEntryInLayer(MenuCore::SubpictureLayerEditor& layer, PaletteEntryEditor& entry);
// The text layer shows the text over the whole item in a copy of the menu's default font, switched on.
void ShowTextInDefaultFont(MenuCore::MenuEditor& menu, MenuCore::TextLayerEditor& layer,
                           const std::u16string& text);

// Fetches the frame of the project's stream (session-file entry name, stream "UniqueID") at `seconds`
// into the project's frame cache and answers the time at which the fetched frame starts: the frame the
// cache keys `seconds` by (truncated over the stream's frame rate), so the answer is at or up to one
// frame before `seconds` (`seconds` itself for a still). A missing entry or stream raises the session
// layer's error; the retrieval's errors pass on.
double GrabStreamFrame(DREditor& root, const std::string& sessionFile, uint32_t streamId, double seconds);

// 0 while the menu holds fewer than 37 buttons (enabled top-level items with highlight commands, an
// enabled group counting its members); -37011 from 37 on; -37003 for an unbound menu. Answered, not
// thrown.
int32_t CheckMenuButtonCount(const MenuCore::MenuEditor& menu);

// `item` becomes a new item at the position (menu-frame pixels) with the still's frame size and the
// default shadow, its image layer showing the entry's stream over the whole item. Throws -37003 for an
// unbound menu and -37000 when the entry's stream is not a still; one undo action (code 33).
MenuCore::MenuItemEditor& AddStillImageItem(MenuCore::MenuItemEditor& item, MenuCore::MenuEditor& menu,
                                            PaletteEntryEditor& entry, const PixelPoint& position);
// AddStillImageItem with the list's first entry; an empty list or an unbound entry throws -37000.
void AddImageButton(DREditor& root, MenuCore::MenuEditor& menu, std::vector<PaletteEntryEditor>& entries,
                    const PixelPoint& position);
// A selected text item at the rectangle's corner (a 0 by 0 size makes it 64 by 20) in the menu's
// default font; an empty text shows "Text"; a non-empty face replaces the font's face. One undo
// action (code 33).
void AddTextButton(DREditor& root, MenuCore::MenuEditor& menu, const std::u16string& text,
                   const std::string& face, const PixelRect& rect);
// A selected 152 by 114 item (152 by 144 with a label) linking to the entry point and showing its
// chapter: the frame of the movie's video segment at the entry point is fetched into the project's
// frame cache and the thumbnail's "StreamPos" is its offset from the entry point (left unset when the
// segment's stream is not video). A label is the data file's base name in the default font at size
// 18, centred, or "Video Clip 1" for an empty name. The highlight layer gets the next button number
// (-37011 past 36 buttons); -43006 when the movie has no video track. One undo action (code 13).
void AddThumbnailButton(DREditor& root, MenuCore::MenuEditor& menu, EntryPointEditor& entryPoint,
                        const PixelPoint& position, bool withLabel);
// A still item whose picture lies in the thumbnail and subpicture layers (image layer off), linked
// to the menu chain itself, numbered next and labelled "CHAPTER <n> J". -37002 for an unbound chain,
// -37003 for a chain without menu, -37000 for an entry that is not a still, -37011 past 36 buttons.
// One undo action (code 33).
void AddChapterStillButton(PGCEditor& menuPGC, PaletteEntryEditor& entry, const PixelPoint& position);
// An invisible selected button over the rectangle linking to the target chain; nothing when the
// width or the height is below 4 in absolute value. -37011 past 36 buttons. One undo action (code 33).
void AddHighlightButton(DREditor& root, MenuCore::MenuEditor& menu, PGCEditor& target, const PixelRect& rect);
// The last item of the menu becomes a finished button of the menu chain: unless `alreadyLinked`, its
// first highlight command (one appended when there is none) links to the chain and the button gets
// the next number (-37011 past 36 buttons, the item left as it is); its subpicture layer then covers
// the whole item with the item's own picture (source 0), switched on, always with `ownSubpicture`,
// else only while the background item's subpicture layer shows no picture.
void FinishMenuButton(PGCEditor& menuPGC, MenuCore::MenuEditor& menu, bool alreadyLinked, bool ownSubpicture);
// The first link command of the item's highlight layer highlights `button` after its jump ("SetSysHL_BTNN");
// nothing without one. One undo action (code 81).
void SetHighlightedButton(MenuCore::MenuItemEditor& item, uint32_t button);
// Erases the stored fields of the item's image, shadow, text and thumbnail layers (and subpicture
// layer when asked), then of every layer, subpicture included, of its grouped items. Missing layers
// are not made.
void ClearMenuItemLayers(MenuCore::MenuItemEditor& item, bool clearSubpicture);
// ClearMenuItemLayers on every item; the first (the background item) keeps its subpicture layer.
void ClearMenuLayers(MenuCore::MenuEditor& menu);
