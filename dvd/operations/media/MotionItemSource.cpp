// Moving menu items: the stream each one shows, found through its image layer or through the link
// of its thumbnail, with the seconds of that stream and the item's place in the frame.
#include "dvd/operations/media/MotionItemSource.h"

#include <algorithm>
#include <exception>
#include <new>

#include "dvd/files/FileRef.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/media/ButtonLinks.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/platform/io/MultiFileStream.h"
#include "dvd/preview/compositor/LinkStream.h"
#include "dvd/schemas/menu/MenuSchemas.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace {

// Finds the video behind a moving menu item and decides which menu chains have to be rendered.
// CollectMotionItemSource resolves an image layer's stream or a thumbnail's link to a session
// file, stream id and time span, then opens the stream to check it and records either its file or
// its joined parts. MenuNeedsMotionRender tries this item by item until one succeeds, and
// CollectMotionMenuPGCs asks it about each chain. While a span is being resolved, an end of 0
// means not known yet.
constexpr uint32_t kMenuSessionFile = 1;
// eStreamClassMPEGVideo, eStreamClassMPVEncoder and eStreamClassMPEGMap: the classes whose
// thumbnails start at their own stream position.
constexpr uint32_t kFirstPositionedClass = 0x10001;
constexpr uint32_t kLastPositionedClass = 0x10003;

// The index of the first link command (kind 3); the count when there is none.
uint32_t FirstLink(CommandArray& commands) {
    const uint32_t count = commands.GetCount();
    for (uint32_t i = 0; i < count; ++i)
        if (commands.GetAt(i).IsCommandType3()) return i;
    return count;
}

// The project of an item; unbound when the item lies outside a project.
DREditor ProjectOf(const MenuCore::MenuItemEditor& item) {
    try {
        // The lookup's exception becomes an unbound editor, so the caller needs only an IsValid
        // test.
        return GetDREditor(item);
    } catch (const std::exception&) {
        return DREditor();
    }
}

// The pixel rectangle as the record keeps it.
MotionItemSource::Rect ToRect(const PixelRect& r) {
    return MotionItemSource::Rect{r.left, r.top, r.width, r.height};
}

} // namespace

// CollectMotionItemSource replaces a result of 0.0 with the stream's whole duration. Otherwise the
// result counts in stream seconds, not movie seconds: a segment that starts 12 s into its stream
// and plays for 30 s ends at 42.
double LinkedSegmentEnd(DREditor& project, CommandArray& commands) {
    const uint32_t link = FirstLink(commands);
    if (!project.IsValid() || link == commands.GetCount()) return 0.0;
    CommandEditor command = commands.GetAt(link);
    std::string entryPointName;
    const std::string pgcName = CommandLinks::GetDestinations(command, entryPointName);
    if (pgcName.empty()) return 0.0;
    PGCEditor pgc = project.GetPGCByName(pgcName);
    if (!pgc.IsValid()) return 0.0;
    TrackEditor track = pgc.GetVideoTrack();
    if (!track.IsValid()) return 0.0;
    SegmentEditor segment;
    if (!pgc.IsSlideshow()) {
        double time = 0.0;
        if (!entryPointName.empty()) {
            // A name that finds no entry point leaves the time at 0, so the segment at the chain's
            // start is used instead of giving up.
            EntryPointEditor entryPoint = pgc.FindEntryPointByName(entryPointName);
            if (entryPoint.IsValid()) time = entryPoint.GetPgcRelativeTime();
        }
        segment = track.FindSegmentByTime(time, 0.0, PGCEditor::kTimeTolerance);
    } else if (track.GetSegmentCount() != 0) {
        segment = track.GetLastSegment();
    }
    if (!segment.IsValid()) return 0.0;
    return segment.GetPgcRelativePlayTime() + segment.GetEsRelativeStart();
}

// The record is written along the way, before the later checks, so its contents count only when
// the result is true.
bool CollectMotionItemSource(MenuCore::MenuItemEditor& item, MotionItemSource& source) {
    if (!item.IsValid() || item.GetDisabled()) return false;
    DREditor project = ProjectOf(item);
    if (!project.IsValid()) return false;
    source.name = item.GetName();
    source.item = item;
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
    GetEncodeFrameSize(project, frameWidth, frameHeight);
    // A size that reads as negative is 0.
    const PixelRect frame{0, 0, std::max(int32_t(frameWidth), 0), std::max(int32_t(frameHeight), 0)};

    std::string reference;
    uint32_t streamId = 0;
    double start = 0.0;
    double end = 0.0;
    // An image layer that is on decides alone: if it is not moving, the reference stays empty and
    // the thumbnail is not tried.
    if (item.IsImageLayerOn()) {
        MenuCore::ImageLayerEditor image;
        item.GetImageLayer(image);
        if (image.GetIsMotion()) {
            source.rect = ToRect(item.GetImagePixelRect(frame));
            StreamRefEditor stream;
            image.GetStream(stream);
            reference = stream.GetSFRef();
            streamId = stream.GetStreamID();
        }
    } else if (item.IsThumbLayerOn()) {
        PGCEditor pgc;
        EntryPointEditor entryPoint;
        MenuCore::ThumbLayerEditor thumb;
        item.GetThumbLayer(thumb);
        if (GetButtonLinkTarget(project, item, pgc, entryPoint) == 0 && thumb.GetIsMotion() &&
            pgc.IsValid()) {
            source.rect = ToRect(item.GetThumbPixelRect(frame));
            // Such a chain is itself the source, so the span is its user play time and the
            // function returns before a stream is looked up or opened.
            if (pgc.IsSlideshow() || pgc.IsTimelinePGC()) {
                source.isSlideshow = pgc.IsSlideshow();
                source.isTimeline = pgc.IsTimelinePGC();
                source.linkedPgc = pgc;
                source.start = 0.0;
                source.end = pgc.GetUserPlayTime();
                return true;
            }
            MenuCore::HLILayerEditor layer;
            CommandArray commands = item.GetHLILayer(layer).GetCommands();
            TesmarCompositor::ResolveLinkStream(project, commands, 0.0, reference, streamId, start);
            end = LinkedSegmentEnd(project, commands);
        }
    }
    if (reference.empty()) return false;

    SFEditor entry = project.GetSessionFileByName(reference);
    if (!entry.IsValid() || uint32_t(entry.GetSFType()) == kMenuSessionFile || streamId == 0) return false;
    std::unique_ptr<BasicSessionFileMgr> manager;
    try {
        manager = std::make_unique<BasicSessionFileMgr>(project, reference, streamId);
    } catch (const KV_X&) {
        return false; // no such stream in the session
    }
    DVDStream& stream = manager->GetStream();
    if (stream.IsEmpty() || !stream.IsVideo()) return false;

    if (item.IsThumbLayerOn()) {
        MenuCore::ThumbLayerEditor thumb;
        item.GetThumbLayer(thumb);
        const uint32_t classType = stream.GetStreamClassType();
        // The position moves the start but not the end: a link start of 12 with position 3 and end
        // 42 gives 15 to 42.
        if (!thumb.GetUserEditedSreamPos() && classType >= kFirstPositionedClass &&
            classType <= kLastPositionedClass)
            start += thumb.GetStreamPos();
    }
    // The end is still 0 for an image layer and for a link whose segment was not found; the span
    // then runs to the end of the stream.
    if (end == 0.0) end = stream.GetDuration();
    source.start = start;
    source.end = end;

    if (stream.Get()->GetStreamFile().GetSystemStreamParts().GetChildCount() > 1) {
        // The shared pointer owns the object before the parts are opened, so an error while
        // joining them frees it, and source.parts is set only after that has worked.
        auto joined = std::shared_ptr<multi_rt_stream>(new (std::nothrow) multi_rt_stream(false));
        if (!joined) ThrowKVErr(1);
        stream.OpenSystemStreamParts(*joined);
        source.parts = std::move(joined);
        // Each branch clears the other's field, because a record can be filled again for another
        // item, as MenuNeedsMotionRender does.
        source.file = FileSpec();
    } else {
        source.parts.reset();
        source.file = stream.GetDataFileSpec(GetDefaultResolveFlags() & ~kResolveInteractive);
    }
    return true;
}

// More than a query: when MotionMenu.ini exists, SetupMotionMenuFromIni changes the menu's motion
// settings and can change the chain's segments before this answers.
bool MenuNeedsMotionRender(PGCEditor& pgc) {
    if (!SetupMotionMenuFromIni(pgc)) return false;
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(pgc, menu);
    if (!menu.IsValid()) return false;
    // A moving background settles the answer without opening a stream for each item.
    if (menu.IsBackgroundMotion()) return true;
    MenuCore::MenuItemArray items = menu.GetMenuItems();
    MotionItemSource scratch;
    for (uint32_t i = 0, count = items.GetCount(); i < count; ++i) {
        MenuCore::MenuItemEditor item = items.GetAt(i);
        if (CollectMotionItemSource(item, scratch)) return true;
    }
    return false;
}

// Appends to the list without emptying it, so entries the caller already has stay in front.
void CollectMotionMenuPGCs(DREditor& project, std::vector<PGCEditor>& out) {
    if (!project.IsValid()) ThrowTesmarMessage(AuthoringMessages::kMenuBuildMessages[1]);
    PGCArray pgcs = project.GetPGCArray();
    for (uint32_t i = 0, count = pgcs.GetCount(); i < count; ++i) {
        PGCEditor pgc = pgcs.GetAt(i);
        // Asked before the compiled test, so the setup from the support file also reaches menus
        // that are already compiled.
        if (!MenuNeedsMotionRender(pgc)) continue;
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        if (!menu.GetCompiled()) out.push_back(pgc);
    }
}
