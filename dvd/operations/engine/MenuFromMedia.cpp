// Menus made from palette media: the menu chain, its description from the layers, its tracks,
// palette, colours, user operations and end action, under one undo action.
#include "dvd/operations/engine/MenuFromMedia.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/engine/MenuButtons.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/operations/media/TrackContent.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/schemas/RectSchema.h"
#include "dvd/schemas/menu/ColorInfo.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/streams/PGCTiming.h"
#include "dvd/session/streams/SourceImport.h"
#include "dvd/session/streams/StreamFiles.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace {

// Builds a whole menu from opened palette entries. CreateMenuFromMedia adds a chain and a session
// file holding the menu description, then sorts the entries by stream kind: video, plain still or
// still layer. Layers that are menu items go through AddMenuItemFromLayer, while the overlay is
// held back until the loop is done. After that the chain is placed and named, its tracks are
// filled with segments that refer to the menu's session file or the clip, and colours, streams and
// end action follow. Everything runs inside one undo action that is committed in the last
// statement, so an exception on the way leaves it uncommitted.
const TesmarMessage& kLayerMenuNotValid = AuthoringMessages::kMenuLinkStyleErrors[3]; // -37003
const TesmarMessage& kLayerTooMany = AuthoringMessages::kMenuLinkStyleErrors[11];     // -37011
const TesmarMessage& kNoBackground = AuthoringMessages::kMenuLinkStyleErrors[7];      // -37007

constexpr uint32_t kUndoCreateMenu = 6;
constexpr auto kMenuSessionFile = static_cast<DravelCore::SFType>(1);
// Stream ids of a menu's own session: still, subpicture, highlight information.
constexpr int32_t kMenuStillId = 1;
constexpr int32_t kMenuSPUId = 2;
constexpr int32_t kMenuHLIId = 3;
constexpr int32_t kTrackAudio = 2;
constexpr int32_t kTrackSubpicture = 3;
constexpr int32_t kTrackHighlight = 4;
constexpr uint32_t kLayerOverlaySource = 4;
constexpr uint32_t kOverlayContrast = 15;
// User operations prohibited in a menu: previous and next program search.
constexpr uint32_t kUopPrevSearch = 6;
constexpr uint32_t kUopNextSearch = 7;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 can be.
std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Answers an unbound editor when no such track exists and append is false. The type of an appended
// track is not set here, so callers set the type code themselves afterwards.
TrackEditor TrackOfType(PGCEditor& pgc, int32_t type, bool append) {
    TrackEditor track;
    if (!pgc.FindTrackOfType(type, track) && append) track = pgc.AppendTrack();
    return track;
}

// Gives the subpicture and two button schemes their colour indexes and contrasts. The first value
// is 0 in each group, and contrast 0 means transparent on DVD. Without an overlay the subpicture's
// other contrasts are 0 as well, so it stays invisible until a button colour applies; with one
// they are 15, fully opaque.
void SetColours(MenuCore::MenuEditor& menu, bool overlay) {
    MenuCore::ColorInfoEditor info;
    menu.GetColorInfo(info);
    Stream::HLIColorEditor colours;
    info.GetSPUColors(colours).SetValues(0, 1, 2, 3);
    const uint32_t c = overlay ? kOverlayContrast : 0;
    info.GetSPUContrast(colours).SetValues(0, c, c, c);
    const struct {
        int32_t scheme;
        uint32_t action, selection;
    } schemes[] = {{1, 7, 4}, {2, 13, 10}};
    // Each scheme takes three consecutive indexes per state: scheme 1 uses 7, 8, 9 for action and
    // 4, 5, 6 for selection, scheme 2 uses 13, 14, 15 and 10, 11, 12. With 0 to 3 for the
    // subpicture this fills the 16 palette entries without overlap, so moving one start value
    // makes two groups share colours.
    for (const auto& scheme : schemes) {
        Stream::HLIButtonColorEditor button;
        info.GetButtonColor(scheme.scheme, button);
        button.GetActionColor(colours).SetValues(0, scheme.action, scheme.action + 1, scheme.action + 2);
        button.GetActionContrast(colours).SetValues(0, 7, 7, 7);
        button.GetSelectionColor(colours).SetValues(0, scheme.selection, scheme.selection + 1,
                                                    scheme.selection + 2);
        button.GetSelectionContrast(colours).SetValues(0, 7, 7, 7);
    }
}

} // namespace

// Finds or makes the item first, then fills the one layer that fits the kind of the still layer.
// Several still layers with the same label therefore build up one item only as far as Clear leaves
// it, since a reused item is emptied first.
void AddMenuItemFromLayer(PaletteEntryEditor& entry, Stream::StreamInfoEditor& info,
                          MenuCore::MenuEditor& menu, PGCEditor& linkPGC) {
    const std::string name = info.GetName();
    MenuCore::MenuItemEditor item;
    if (menu.HasItemWithLabel(name)) {
        item = menu.GetItemByLabel(name);
        item.Clear();
    } else {
        RectEditor frame;
        item = menu.AddMenuItem(info.GetFrameRect(frame).GetRect(), true);
        item.SetLabel(Lowered(name));
    }
    if (info.IsButtonImage()) {
        MenuCore::ImageLayerEditor image;
        item.GetImageLayer(image);
        ShowEntryInLayer(image, entry);
        return;
    }
    if (info.IsOverlayOrHighlightAsset()) {
        // These are two separate tests, not alternatives: a layer that answers yes to both gets a
        // subpicture and a button link on the same item.
        if (info.IsOverlayAsset()) {
            MenuCore::SubpictureLayerEditor subpicture;
            item.GetSubpictureLayer(subpicture);
            ShowEntryInLayer(subpicture, entry);
            subpicture.SetSource(kLayerOverlaySource);
        }
        if (info.IsHighlightAsset()) {
            // The count is checked before the link and the number are set. Code -37011 is passed
            // on as it is; every other nonzero result becomes -37003.
            const int32_t check = CheckMenuButtonCount(menu);
            if (check != 0)
                ThrowTesmarMessage(check == kLayerTooMany.GetCode() ? kLayerTooMany : kLayerMenuNotValid);
            MenuCore::HLILayerEditor hli;
            item.GetHLILayer(hli);
            // The link overwrites the first command if there is one, and a command is appended
            // only to an empty list, so this step never adds a second one.
            CommandArray commands = hli.GetCommands();
            CommandEditor command = commands.GetCount() > 0 ? commands.GetAt(0) : commands.Append();
            CommandLinks::SetLinkToPGC(command, linkPGC);
            AssignButtonNumber(menu, hli);
        }
        return;
    }
    // Picture, overlay and highlight layers have returned by now, so whatever is left must be
    // chapter text.
    if (!info.IsChapterText()) ThrowTesmarMessage(kLayerMenuNotValid);
    MenuCore::TextLayerEditor text;
    item.GetTextLayer(text);
    ShowTextInDefaultFont(menu, text, u"Text");
}

void CreateMenuFromMedia(DREditor& root, uint32_t position, const FileSpec&, const Tickler&,
                         std::vector<PaletteEntryEditor>& entries, PGCEditor& menuPGC) {
    // Opened before the first change to the project, so that the new chain and session file belong
    // to the action too.
    AVUndo::Action action(root, kUndoCreateMenu);
    root.AddPGC(menuPGC);
    SFEditor sessionFile = root.AddSessionFileEntry();
    sessionFile.SetSFType(kMenuSessionFile);
    MenuCore::MenuEditor menu;
    sessionFile.GetMenu(menu);
    menu.AddBackgroundItem();

    bool background = false, motion = false;
    PaletteEntryEditor overlay;
    for (PaletteEntryEditor& entry : entries) {
        BasicSessionFileMgr mgr;
        Palette::OpenEntrySession(entry, mgr);
        DVDStream& stream = mgr.GetStream();
        // A video is only noted here; its content goes into the video track after the chain has
        // been placed.
        if (stream.IsVideo()) {
            motion = true;
            continue;
        }
        if (!stream.IsVideoOrStill()) continue;
        const uint32_t id = static_cast<uint32_t>(entry.GetStreamID());
        // A still that is not of the layered class needs no layer name and becomes the background
        // directly. With several candidates SetBackground runs for each, in the order of the
        // entries.
        if (stream.GetStreamClassType() != Stream::eStreamClassStillPSD) {
            menu.SetBackground(entry.GetRef(), id, 0.0, true);
            background = true;
            continue;
        }
        Stream::StreamInfoEditor info = stream.GetStreamInfo();
        if (info.IsBackground()) {
            menu.SetBackground(entry.GetRef(), id, 0.0, true);
            background = true;
        } else if (info.IsOverlay()) {
            // Only remembered, so a later overlay layer replaces an earlier one and a single
            // overlay is set after the loop.
            overlay = entry;
        } else if (info.IsMenuItemAsset()) {
            // The new chain is passed as link target, so highlight buttons first point back to
            // this same menu.
            AddMenuItemFromLayer(entry, info, menu, menuPGC);
        }
    }
    if (overlay.IsValid())
        MenuTemplate::SetSubpictureOverlay(menu, overlay.GetRef(),
                                           static_cast<uint32_t>(overlay.GetStreamID()), true);
    // A video counts as a background here, since it is set as one further down.
    if (!background && !motion) ThrowTesmarMessage(kNoBackground);

    MenuCore::DefaultsEffectsEditor projectDefaults = root.GetOverview().GetDefaults();
    MenuCore::ShadowEditor shadow;
    projectDefaults.GetShadow(shadow);
    MenuCore::DefaultsEffectsEditor menuDefaults;
    menu.GetDefaults(menuDefaults).SetShadow(shadow);
    // The chain's own colours are erased from the end until none is left; CopyGlobalPalette fills
    // in the global ones later.
    menuPGC.SetUseGlobalPalette(true);
    ColorPaletteArray ownPalette = menuPGC.GetPGC_PLTArray();
    while (ownPalette.GetCount() != 0) ownPalette.Erase(ownPalette.GetCount() - 1);
    NavLayout::PlaceRootMenu(root, menuPGC);
    PGCArray chains = root.GetPGCArray();
    // Read after PlaceRootMenu, so that both indexes describe the list as it is just before the
    // move.
    const uint32_t from = static_cast<uint32_t>(menuPGC.GetIndexInParent());
    const uint32_t to = chains.IndexOfMenu(position);
    if (to != from) chains.MoveChild(from, to);
    SelectPGC(menuPGC);
    menuPGC.SetUserName(PGCNames::MakeDefaultName(root, menuPGC));
    menuPGC.GetEntryPointAt(0).SetStillTime(PGCTiming::kEndlessStill);

    // The length starts at the project's minimum and only grows: with a minimum of 5 s, a 12 s
    // video gives 12 and a 3 s video stays at 5. Subpicture and highlight segments both use it.
    double length = PGCTiming::MinimumPlayTime(root);
    const double frame = DROverview::FrameDuration(root);
    TrackEditor video = menuPGC.GetVideoTrack();
    const std::string menuName = sessionFile.GetName();
    if (motion) {
        // The list cannot be empty here, because motion is set only while going through an entry.
        PaletteEntryEditor& first = entries.front();
        SFEditor clipFile = Palette::EntrySessionFile(first);
        BasicSessionFileMgr mgr(clipFile, static_cast<uint32_t>(first.GetStreamID()));
        TrackContent::ReplaceTrackContent(video, clipFile, mgr.GetStream());
        length = std::max(length, video.GetEndTime());
        menu.SetBackground(clipFile.GetName(), static_cast<uint32_t>(first.GetStreamID()), 0.0, true);
    } else {
        // The picture segment lasts one frame, while the overlay segments below run for the full
        // length.
        SegmentEditor still =
            video.AddSegment(menuName, kMenuStillId, "MenuStill", Stream::eStreamClassStillMPEG, 0.0, frame);
        still.SetStreamDuration(frame);
    }
    if (!menuPGC.GetAudioTrack().IsValid()) {
        // A new audio track needs a stream in the title set's menu attributes, so one is made when
        // the count is 0.
        AudioSPUAttributeEditor audio =
            root.GetVTSByName(menuPGC.GetVtsIDReference()).GetMenuStreamAttributes().GetAudio();
        if (audio.GetStreamCount() == 0) audio.ResizeStreams(1);
        TrackEditor track = menuPGC.AppendTrack();
        track.SetTrackTypeCode(kTrackAudio);
        track.SetLogicalSequence(1);
    }
    TrackEditor subpicture = TrackOfType(menuPGC, kTrackSubpicture, true);
    subpicture.SetTrackTypeCode(kTrackSubpicture);
    subpicture.SetLogicalSequence(1);
    subpicture.SetDecodeTypeCode(0);
    subpicture.AddSegment(menuName, kMenuSPUId, "MenuSPU", Stream::eStreamClassSPU, 0.0, length);
    TrackEditor highlight = TrackOfType(menuPGC, kTrackHighlight, true);
    highlight.SetTrackTypeCode(kTrackHighlight);
    highlight.AddSegment(menuName, kMenuHLIId, "MenuHLI", Stream::eStreamClassHLI, 0.0, length);
    root.GetOverview().SetSelectionFocus(1);

    menuPGC.CopyGlobalPalette();
    SetColours(menu, overlay.IsValid());
    // Called once the segments and colours are in place, so that the update works from the
    // finished menu.
    StreamFiles::UpdateMenuStreams(menuPGC, menu);
    menuPGC.SetUOP(kUopPrevSearch, true);
    menuPGC.SetUOP(kUopNextSearch, true);
    // A motion menu ends plainly and gets a loop command to start again; a still menu holds and
    // needs none.
    if (motion) {
        SetMenuEndAction(menuPGC, PGCTiming::kEndPlain, 0.0);
        SetMenuLoopCommand(menuPGC);
    } else {
        SetMenuEndAction(menuPGC, PGCTiming::kEndHold, 0.0);
    }
    action.Commit();
}
