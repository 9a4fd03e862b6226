// Palette media put into an existing menu by their kind and the caller's flags.
#include "dvd/operations/engine/MenuMedia.h"

#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/engine/MenuButtons.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/operations/engine/PaletteSelection.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/media/TrackContent.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/streams/PGCTiming.h"
#include "dvd/session/streams/ProjectPreparation.h"
#include "dvd/session/streams/SourceImport.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace {

// Puts palette media into a menu that already exists. SetMenuMedia takes the first selected entry,
// expands it and sends each stream to the background, the overlay, an image item or a track,
// according to its kind and the flags; a button and overlay pair goes to AddLayeredButton instead.
// Video and audio replace track content, after which UpdatePlayLength fits the end action and the
// overlay segments to the new length. That only works if the chain's motion state was read before
// the change. The other functions serve single steps, such as checking a background stream or
// naming a movie's source file.
const TesmarMessage& kMediaStillRequired = AuthoringMessages::kMenuLinkStyleErrors[0]; // -37000
const TesmarMessage& kMediaPGCNotValid = AuthoringMessages::kMenuLinkStyleErrors[2];   // -37002
const TesmarMessage& kMediaMenuNotValid = AuthoringMessages::kMenuLinkStyleErrors[3];  // -37003

// A plain still made background through SetMenuMedia shows from 1 s; layers from their start.
constexpr double kStillBackgroundPos = 1.0;
constexpr int32_t kMediaCascadeStep = 5;
constexpr uint32_t kMediaSubpictureOverlay = 4;
constexpr uint32_t kMediaSubpictureFromPicture = 0;

// The layered class alone is not enough: the stream must also be a picture and not a video.
// Callers rely on this before they ask for the stream info and its layer name.
bool IsLayer(DVDStream& stream) {
    return stream.IsVideoOrStill() && !stream.IsVideo() &&
           stream.GetStreamClassType() == Stream::eStreamClassStillPSD;
}

// The chain is tested before its menu is looked up, so an unbound chain gives -37002 and a bound
// chain without a menu gives -37003.
MenuCore::MenuEditor RequireMenuOf(PGCEditor& menuPGC) {
    if (!menuPGC.IsValid()) ThrowTesmarMessage(kMediaPGCNotValid);
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);
    if (!menu.IsValid()) ThrowTesmarMessage(kMediaMenuNotValid);
    return menu;
}

// The layer of the item shows the entry's stream over the whole item.

void AddCascadedImage(MenuCore::MenuEditor& menu, PaletteEntryEditor& entry, const PixelPoint& position,
                      int32_t& offset, bool subpictureOn) {
    // The offset belongs to the caller and grows by 5 on every call, the first included. The first
    // item (offset 5) stays at the position, the second moves by 10 and the third by 15, in both
    // directions.
    offset += kMediaCascadeStep;
    MenuCore::MenuItemEditor item;
    AddStillImageItem(item, menu, entry, position);
    if (offset > kMediaCascadeStep) item.MoveBy(offset, offset);
    // Plain stills pass true and get a subpicture made from their own picture; still layers pass
    // false and remain image only.
    if (!subpictureOn) return;
    MenuCore::SubpictureLayerEditor subpicture;
    item.GetSubpictureLayer(subpicture);
    subpicture.SetOn(true);
    subpicture.SetSource(kMediaSubpictureFromPicture);
    MenuCore::SubRectEditor sub;
    // The rectangle is in fractions of the item, so 0 to 1 covers all of it.
    subpicture.GetSubRect(sub).SetRect(0.0, 0.0, 1.0, 1.0);
}

// The chain plays its media; a chain that was not a motion menu before gets the plain end.
void UpdatePlayLength(PGCEditor& menuPGC, bool wasMotionMenu) {
    if (!wasMotionMenu) SetMenuEndAction(menuPGC, PGCTiming::kEndPlain, 0.0);
    double extra = 0.0;
    // Only a run-on end adds its time: with 10 s of content and 5 s of run-on the overlays reach
    // 15 s, with other kinds 10 s. A chain that has just been given the plain end therefore adds
    // nothing.
    const double wait = GetMenuEndAction(menuPGC, extra) == PGCTiming::kEndRunOn ? extra : 0.0;
    // A menu's play time is the end of its subpicture and highlight segments.
    PGCTiming::ExtendOverlays(menuPGC, PGCTiming::ContentEnd(menuPGC) + wait);
}

} // namespace

// An unbound entry throws, but a bound entry of the wrong kind only answers the code, so callers
// must look at the result.
int32_t CheckBackgroundMedia(PaletteEntryEditor& entry) {
    if (!entry.IsValid()) ThrowTesmarMessage(kMediaStillRequired);
    BasicSessionFileMgr mgr;
    Palette::OpenEntrySession(entry, mgr);
    return mgr.GetStream().IsVideoOrStill() ? 0 : kMediaStillRequired.GetCode();
}

void SetMenuBackgroundStream(PGCEditor& menuPGC, MenuCore::MenuEditor& menu, const std::string& sfRef,
                             uint32_t streamId, double streamPos, bool force) {
    double extra = 0.0;
    // Kind and time are read before the background changes, so that the values set again below are
    // the ones the menu had until now.
    const uint32_t kind = GetMenuEndAction(menuPGC, extra);
    menu.SetBackground(sfRef, streamId, streamPos, force);
    // Applies when the chain still counts as a motion menu but the menu description no longer
    // does. Other end kinds, such as hold, are left alone.
    if (menuPGC.IsMotionMenu() && !menu.IsMotionMenu() &&
        (kind == PGCTiming::kEndRunOn || kind == PGCTiming::kEndPlain))
        SetMenuEndAction(menuPGC, kind, extra);
}

void SetMenuBackgroundFromEntry(PGCEditor& menuPGC, PaletteEntryEditor& entry, double streamPos) {
    MenuCore::MenuEditor menu = RequireMenuOf(menuPGC);
    if (!entry.IsValid()) ThrowTesmarMessage(kMediaStillRequired);
    BasicSessionFileMgr mgr;
    Palette::OpenEntrySession(entry, mgr);
    // Audio and other streams without a picture end the call without an error, unlike an unbound
    // entry.
    if (!mgr.GetStream().IsVideoOrStill()) return;
    SetMenuBackgroundStream(menuPGC, menu, entry.GetRef(), entry.GetStreamID(), streamPos, true);
}

// Goes from entry point 0 to the segment playing there and then to that segment's data file, of
// which only the name is answered.
std::string GetMovieSourceName(PGCEditor& pgc) {
    EntryPointEditor first = pgc.GetEntryPointAt(0);
    SegmentEditor segment;
    MovieBuilding::SegmentAtEntryPoint(pgc, first, segment);
    FileSpec file;
    DREditor root = GetDREditor(pgc);
    return ProjectPreparation::GetSegmentDataFile(file, root, segment).GetName();
}

// The counters are set to 0 first, so earlier values do not matter. A layer raises at most one of
// them, and entries that are not layers raise none but still count in the result. Comparing the
// result with the counters thus shows whether anything else is in the group.
uint32_t CountLayerKinds(DREditor& root, PaletteEntryEditor& entry, uint32_t& backgrounds, uint32_t& overlays,
                         uint32_t& buttons) {
    std::vector<PaletteEntryEditor> entries;
    CollectEntries(root, entry, entries);
    backgrounds = overlays = buttons = 0;
    for (PaletteEntryEditor& layer : entries) {
        BasicSessionFileMgr mgr;
        Palette::OpenEntrySession(layer, mgr);
        DVDStream& stream = mgr.GetStream();
        if (!IsLayer(stream)) continue;
        Stream::StreamInfoEditor info = stream.GetStreamInfo();
        if (info.IsBackground())
            ++backgrounds;
        else if (info.IsOverlay())
            ++overlays;
        else if (info.IsButton())
            ++buttons;
    }
    return static_cast<uint32_t>(entries.size());
}

void AddLayeredButton(PGCEditor& menuPGC, PaletteEntryEditor& entry, const PixelPoint& position) {
    MenuCore::MenuEditor menu = RequireMenuOf(menuPGC);
    // The action is opened on the menu, which is why RequireMenuOf has to succeed first.
    AVUndo::Action action(menu, MenuCore::kUndoAddMenuItem);
    DREditor root = GetDREditor(menuPGC);
    std::vector<PaletteEntryEditor> entries;
    CollectEntries(root, entry, entries);
    MenuCore::MenuItemEditor item;
    for (size_t i = 0; i < entries.size(); ++i) {
        BasicSessionFileMgr mgr;
        Palette::OpenEntrySession(entries[i], mgr);
        DVDStream& stream = mgr.GetStream();
        // Leaving without commit undoes the items this call made.
        if (!IsLayer(stream)) return;
        Stream::StreamInfoEditor info = stream.GetStreamInfo();
        // The item is made once, from the first entry; later layers fill the same item, so button
        // and overlay may come in either order.
        if (i == 0) {
            item = menu.AddMenuItemScaled(PixelRect{position.x, position.y, 0, 0},
                                          PixelSize{info.GetFrameRight(), info.GetFrameBottom()}, true);
            if (!item.IsValid()) return;
            MenuCore::HLILayerEditor hli;
            item.GetHLILayer(hli);
            CommandEditor command = hli.GetCommands().Append();
            // The button starts with a link to its own menu, so it has a valid target until
            // another one is set.
            CommandLinks::SetLinkToPGC(command, menuPGC);
            AssignButtonNumber(menu, hli);
        }
        if (info.IsButton()) {
            MenuCore::ImageLayerEditor image;
            item.GetImageLayer(image);
            ShowEntryInLayer(image, entries[i]);
        } else if (info.IsOverlay()) {
            MenuCore::SubpictureLayerEditor subpicture;
            item.GetSubpictureLayer(subpicture);
            ShowEntryInLayer(subpicture, entries[i]);
            subpicture.SetSource(kMediaSubpictureOverlay);
        }
    }
    // Reached only when every entry was a layer and the item could be made.
    action.Commit();
}

void SetMenuMedia(DREditor& root, PGCEditor& menuPGC, const PixelPoint& position, bool asButton,
                  bool asBackground, const FileSpec&, const Tickler&, bool chapterButtons) {
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);
    std::vector<PaletteEntryEditor> selected, media;
    CollectSelectedEntries(root, selected, media);
    // An empty selection ends the call before anything is changed, and front() below needs at
    // least one element.
    if (selected.empty()) return;
    PaletteEntryEditor first = selected.front();
    uint32_t backgrounds = 0, overlays = 0, buttons = 0;
    // The call must stay the first operand: it fills the two counters that the operands after it
    // read. Two entries, one overlay and one button, make a layered button; a third entry such as
    // a background gives 3 and takes the loop below.
    if (CountLayerKinds(root, first, backgrounds, overlays, buttons) == 2 && overlays == 1 && buttons == 1) {
        AddLayeredButton(menuPGC, first, position);
        return;
    }
    std::vector<PaletteEntryEditor> entries;
    CollectEntries(root, first, entries);
    // Kept outside the loop so that the cascade goes on from one image item to the next.
    int32_t offset = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        PaletteEntryEditor& entry = entries[i];
        BasicSessionFileMgr mgr;
        Palette::OpenEntrySession(entry, mgr);
        DVDStream& stream = mgr.GetStream();
        const std::string ref = entry.GetRef();
        const uint32_t id = static_cast<uint32_t>(entry.GetStreamID());
        // Background and overlay layers are recognised by their kind whatever the flags say. Any
        // other layer counts only as the first entry, where the flags choose between background,
        // image item and overlay; later ones are passed over.
        if (IsLayer(stream)) {
            Stream::StreamInfoEditor info = stream.GetStreamInfo();
            if (info.IsBackground())
                SetMenuBackgroundStream(menuPGC, menu, ref, id, 0.0, true);
            else if (info.IsOverlay())
                MenuTemplate::SetSubpictureOverlay(menu, ref, id, true);
            else if (i == 0 && asBackground)
                SetMenuBackgroundStream(menuPGC, menu, ref, id, 0.0, true);
            else if (i == 0 && !asButton)
                AddCascadedImage(menu, entry, position, offset, false);
            else if (i == 0)
                MenuTemplate::SetSubpictureOverlay(menu, ref, id, true);
        } else if (stream.IsVideoOrStill() && !stream.IsVideo()) {
            // With all three flags set the call ends after this one button, so entries behind it
            // are not used.
            if (chapterButtons && asButton && asBackground) {
                AddChapterStillButton(menuPGC, entry, position);
                return;
            }
            if (asBackground) {
                SetMenuBackgroundStream(menuPGC, menu, ref, id, kStillBackgroundPos, true);
            } else if (!asButton) {
                MenuCore::MenuItemEditor hit;
                int32_t handle = 0;
                // A still dropped on an item that has commands adds nothing. Empty space, or an
                // item without commands, gets a new image item.
                const bool found = menu.HitTest(position, hit, handle, 0);
                if (!found || !hit.HasCommands()) AddCascadedImage(menu, entry, position, offset, true);
            } else {
                MenuTemplate::SetSubpictureOverlay(menu, ref, id, true);
            }
        } else if (stream.IsVideo()) {
            // Read before the layers are cleared and the video track is replaced, because
            // UpdatePlayLength needs the earlier state.
            const bool wasMotion = menuPGC.IsMotionMenu();
            ClearMenuLayers(menu);
            SFEditor sessionFile = Palette::EntrySessionFile(entry);
            TrackEditor video = menuPGC.GetVideoTrack();
            TrackContent::ReplaceTrackContent(video, sessionFile, stream);
            // The time answered by the frame grab, not the 0.0 asked for, becomes the background
            // position.
            const double shown = GrabStreamFrame(root, sessionFile.GetName(), id, 0.0);
            menu.SetBackground(sessionFile.GetName(), id, shown, true);
            UpdatePlayLength(menuPGC, wasMotion);
        } else if (stream.IsAudio()) {
            const bool wasMotion = menuPGC.IsMotionMenu();
            SFEditor sessionFile = Palette::EntrySessionFile(entry);
            TrackEditor audio = menuPGC.GetAudioTrack();
            // The editor fetched before the track existed stays unbound, so it is fetched again
            // after adding one.
            if (!audio.IsValid()) {
                MovieBuilding::AddAudioTrackToPGC(menuPGC);
                audio = menuPGC.GetAudioTrack();
            }
            TrackContent::ReplaceTrackContent(audio, sessionFile, stream);
            // Comes after the replacement, so that the content end it measures includes the new
            // sound.
            UpdatePlayLength(menuPGC, wasMotion);
        }
    }
}
