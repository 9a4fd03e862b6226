// The motion-menu compositor: inputs per moving item with their retries, the fitting of each input
// to the menu's length, frame composition into the encoder's queue, and the accounting of abandoned
// build attempts.
#include "dvd/transcode/motionmenu/MotionMenuCompositor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <new>

#include "dvd/files/FileRef.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/io/MultiFileStream.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/session/streams/StreamFiles.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/transcode/motionmenu/MotionMenuInputReader.h"
#include "dvd/transcode/pipes/QTFrameReader.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace MotionMenu {

namespace {

// Three tries for each input, and the limits of one build attempt in hundredths of a second: 15000
// is 150 seconds, 180000 is 30 minutes.
constexpr int32_t kAttempts = 3;
constexpr uint32_t kShortestAttempt = 15000;
constexpr uint32_t kLongestAttempt = 180000;
// Longest motion duration taken as a menu length: a day.
constexpr double kLongestMenu = 86400.0;

// Each of Load, Abort and Broadcast keeps its own calls apart.
int32_t g_loadLock = 0;
int32_t g_abortLock = 0;
int32_t g_broadcastLock = 0;

MotionMenuInputReader* AsMotionReader(TesmarPipes::FrameReaderFilterSyncBase* input) {
    // The cast gives null for a null input as well as for one of another kind, so Pause, Resume
    // and Start need just the one test.
    return dynamic_cast<MotionMenuInputReader*>(input);
}

std::string LowerExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("\\/");
    // A dot before the last separator belongs to a folder: "C:\a.b\clip" has no extension, while
    // "C:\a.b\Clip.MOV" gives "mov".
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return {};
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The session-file entry that keeps the menu; null for a menu kept anywhere else.
const SFEditor* OwnerOf(const MenuCore::MenuEditor& menu) {
    if (!menu.IsValid()) return nullptr;
    return dynamic_cast<const SFEditor*>(&menu.GetParentEditor());
}

// The menu of the session file's entry, unbound when the entry is.
MenuCore::MenuEditor MenuOf(SFEditor entry) {
    MenuCore::MenuEditor found;
    if (entry.IsValid()) entry.GetMenu(found);
    return found;
}

Stream::SessionFileEditor SessionOf(SFEditor entry) {
    Stream::SessionFileEditor session;
    entry.GetSession(session);
    return session;
}

} // namespace

double MenuLengthFor(double motionDuration) {
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // values. All of these, and anything over a day, give 0: a menu without length.
    if (!(motionDuration > 0.0) || motionDuration > kLongestMenu) return 0.0;
    const double whole = std::floor(motionDuration);
    // Rounds to whole seconds, with an exact half going down: 12.5 gives 12, 12.6 gives 13, and
    // 0.4 gives 0.
    return motionDuration - whole > 0.5 ? whole + 1.0 : whole;
}

uint32_t AttemptHundredths(uint64_t startMicroseconds, uint64_t nowMicroseconds) {
    // Microseconds divided by 10000 are hundredths of a second; a clock that went backwards counts
    // as 0 instead of wrapping. An attempt of 200 seconds gives 20000, while one of 30 seconds
    // gives 3000 and is raised to 15000.
    const uint64_t d =
        nowMicroseconds > startMicroseconds ? (nowMicroseconds - startMicroseconds) / 10000 : 0;
    return uint32_t(std::clamp<uint64_t>(d, kShortestAttempt, kLongestAttempt));
}

MotionMenuCompositor::MotionMenuCompositor(int32_t id) : MenuCompositor(id) {}

MotionMenuCompositor::~MotionMenuCompositor() {
    // An exception that left the destructor would end the program, so whatever Close raises stops
    // here.
    try {
        Close();
    } catch (...) {
        // Inputs that fail while they stop are deleted all the same.
    }
}

// Does nothing: the files come from the menu's items, and AddItemInput opens one input for each.
void MotionMenuCompositor::Open(const FileSpec&) {}

void MotionMenuCompositor::SetMenu(const MenuCore::MenuEditor& liveMenu, const PGCEditor& livePgc, bool,
                                   bool) {
    // The same menu and PGC again change nothing. The members menu and pgc hold the live project's
    // nodes throughout; the base compositor does not receive a menu here but in BuildProjectCopy.
    if (menu.IsSameNode(liveMenu) && pgc.IsSameNode(livePgc) && menu.IsValid()) return;
    menu = liveMenu;
    pgc = livePgc;
    const SFEditor* owner = OwnerOf(menu);
    if (!owner || !pgc.IsValid()) return;
    BasicSessionFileMgr opened(GetDREditor(pgc), owner->GetName());
}

void MotionMenuCompositor::SetPGC(const PGCEditor& livePgc, bool) {
    pgc = livePgc;
}

// Gives the base compositor a private copy of the whole project, so that composing changes the
// copy's items and not the live ones. From then on GetMenu and GetPGC name the copy's nodes, while
// the members menu and pgc still name the live ones. Mixing the two up would write build state
// into the wrong tree.
void MotionMenuCompositor::BuildProjectCopy() {
    const SFEditor* owner = OwnerOf(menu);
    if (!owner || !pgc.IsValid()) {
        // Not kept by a project's session file: nothing to copy, the menu is rendered as it is.
        MenuCompositor::SetMenu(menu, pgc, false, false);
        return;
    }
    DREditor& live = GetDREditor(pgc);
    // A rebuild comes here with the copy of the previous attempt still in place; it is let go
    // before the new one is made, so changes made to the live project since then are picked up.
    ReleaseProjectCopy();
    projectCopy = NodePtr(new AVTree(live.GetNode()->GetName()));
    projectCopyEditor = std::make_unique<DREditor>(projectCopy->AsMultiNode(), AVUndoAccessor());
    projectCopyEditor->AssignTree(live.GetNode());
    projectCopyEditor->SetProjectFile(live.GetProjectFile());
    projectCopyEditor->SetProjectFolder(live.GetProjectFolder());
    // The live nodes cannot be used in the copy, so the PGC and the session file are found again
    // by name.
    const PGCEditor copyPgc = projectCopyEditor->GetPGCByName(pgc.GetName());
    const MenuCore::MenuEditor copyMenu = MenuOf(projectCopyEditor->GetSessionFileByName(owner->GetName()));
    MenuCompositor::SetMenu(copyMenu, copyPgc, false, true);
}

SFEditor MotionMenuCompositor::CopySessionFile() {
    const SFEditor* owner = OwnerOf(menu);
    // Unbound before Load has made the copy and for a menu that no session file keeps.
    // FreshSession and WriteSession test for that.
    if (!projectCopyEditor || !owner) return SFEditor();
    return projectCopyEditor->GetSessionFileByName(owner->GetName());
}

void MotionMenuCompositor::ReleaseProjectCopy() {
    // The order is: base compositor, session cache, editor, tree. The editor works on the tree's
    // nodes, so the tree goes last.
    if (!projectCopy) return;
    // The menu compositor lets go of the copy's nodes before they go.
    MenuCompositor::SetMenu(MenuCore::MenuEditor(), PGCEditor(), false, true);
    if (projectCopyEditor && projectCopyEditor->IsValid())
        projectCopyEditor->GetSessionFilesSet().SetSessionFileMgrCache(nullptr);
    projectCopyEditor.reset();
    projectCopy = NodePtr();
}

// Carries the finished build over to the live project: the copy's session replaces the live one,
// and the remaining streams, the duration and the compiled flags follow. Finish calls it only
// after the file is flushed and closed.
void MotionMenuCompositor::WriteSession() {
    const SFEditor* owner = OwnerOf(menu);
    SFEditor copyEntry = CopySessionFile();
    if (!owner || !copyEntry.IsValid()) ThrowKVErr(1);
    SFEditor liveEntry = *owner;
    // Dropped from the cache before its session is replaced, so that no manager opened on the old
    // records is reused.
    UncacheSessionFile(liveEntry);
    Stream::SessionFileEditor liveSession = SessionOf(liveEntry);
    liveSession.AssignTree(SessionOf(copyEntry).GetNode());
    // The session is kept in the project from now on, not in a file of its own.
    NodePtr emptyReference(new AVTree(AVTree::GetEmpty()));
    liveSession.SetSessionFileRef(FileRef(EditorLocator{
        emptyReference->AsMultiNode(), emptyReference->AsMultiNode(), AVUndoAccessor(), nullptr}));
    // Opened after the new session is in place, because it has to see the records of the file just
    // written.
    BasicSessionFileMgr mgr(GetDREditor(pgc), liveEntry.GetName());
    // With fewer than three streams recorded, the subpicture and highlight streams are written as
    // well; with three or more this is skipped.
    if (mgr.GetStreamCount() < 3) {
        DVDStream written;
        StreamFiles::WriteSPU(mgr, pgc, menu, written);
        StreamFiles::WriteHLI(mgr, pgc, menu, written);
    }
    DVDStream video;
    mgr.OpenStreamByIndex(0, video);
    // The duration is taken from the stream as encoded and replaces the one the build was planned
    // with.
    menu.SetMotionDuration(video.GetDuration());
    MotionMenu::SetupFromTrack(pgc, menu, pgc.IsMotionMenu());
    menu.SetCompiled(true);
    // Both flags are needed: the line above marks the live menu, this one the copy's, and the
    // copy's is the one IsDone reads.
    GetMenu().SetCompiled(true);
}

void MotionMenuCompositor::SetStartTime(double t) {
    selectedStart = t;
    // The inputs do not get t: each clip begins at its own item's start, whatever the menu's start
    // is.
    for (MotionInput& entry : inputs)
        if (entry.input) entry.input->SetStartTime(entry.item.start);
}

void MotionMenuCompositor::SetEndTime(double t) {
    FrameReaderFilterSyncBase::SetEndTime(t);
    // Measured from the selected start, so SetStartTime has to be called first, as Load does.
    const double menuLength = selectedEnd - selectedStart;
    for (MotionInput& entry : inputs) {
        if (!entry.input) continue;
        const double itemEnd = std::min(entry.input->end, entry.item.end);
        const double itemLength = itemEnd - entry.item.start;
        // For a menu of 10 seconds and an item from 5 to 30 whose input ends at 20, the item
        // length is 15, so the input stops at 15 and does not loop. An item of 4 seconds plays to
        // its own end and, with looping on, starts over to fill the menu. Equal lengths take the
        // second branch.
        if (menuLength < itemLength) {
            entry.input->SetEndTime(entry.item.start + menuLength);
            entry.input->SetLoop(false);
        } else {
            entry.input->SetEndTime(itemEnd);
            if (loopInputs) entry.input->SetLoop(true);
        }
    }
}

void MotionMenuCompositor::SetLoop(bool flag) {
    // Only remembered here; the inputs learn of it at the next SetEndTime.
    loopInputs = flag;
}

void MotionMenuCompositor::SetFrameRate(double rate) {
    FrameReaderFilterSyncBase::SetFrameRate(rate);
    for (MotionInput& entry : inputs)
        if (entry.input) entry.input->SetFrameRate(rate);
}

void MotionMenuCompositor::AddItemInput(MenuCore::MenuItemEditor& item) {
    MotionItemSource description;
    // An item for which no source can be collected gets no input.
    if (CollectMotionItemSource(item, description)) AddItemInput(description);
}

void MotionMenuCompositor::AddItemInput(const MotionItemSource& description) {
    for (MotionInput& entry : inputs) {
        // An item name has one input at most: a second description with the same name replaces the
        // first, but the input already made stays.
        if (entry.item.name == description.name) {
            entry.item = description;
            return;
        }
    }
    // The entry is added before its input is made and may stay without one, for a slideshow or
    // timeline item or after a failure. That is why the loops over inputs test the pointer.
    inputs.emplace_back();
    MotionInput& entry = inputs.back();
    entry.item = description;
    if (description.parts) {
        auto* reader = new (std::nothrow) MotionMenuInputReader();
        if (!reader) ThrowKVErr(1);
        entry.input.reset(reader);
        // The stream travels as an integer, so it is first converted to rt_stream; converting the
        // derived pointer directly could give a different address from the one a reader of an
        // rt_stream expects. Such an input is not opened by file name.
        reader->SetProgramStream(
            reinterpret_cast<intptr_t>(static_cast<rt_stream*>(description.parts.get())));
        return;
    }
    // A slideshow or timeline item has no input of its own: it keeps its picture.
    if (description.isSlideshow || description.isTimeline) return;
    const std::string extension = LowerExtension(description.file.GetPath());
    if (extension == "qt" || extension == "mov")
        entry.input.reset(new (std::nothrow) TesmarPipes::QTFrameReaderFilterSync());
    // Serves every other extension, and also a QuickTime file when its own reader could not be
    // allocated.
    if (!entry.input) entry.input.reset(new (std::nothrow) MotionMenuInputReader());
    if (!entry.input) ThrowKVErr(1);
    entry.input->Open(description.file);
}

// Prepares a build without running it: project copy, frame size, one loaded input for each moving
// item, then the menu's time range. The order is fixed, since the size and the items are read from
// the copy and the range is spread over the inputs.
void MotionMenuCompositor::Load() {
    WinSpinLock guard(&g_loadLock);
    // Set before the work begins: RequestRebuild ignores an unprepared compositor, so a change
    // that arrives during a long Load would otherwise be lost.
    prepared = true;
    BuildProjectCopy();
    // The frame size of the project's encoding, when the menu belongs to a project; a size that
    // reads as negative gives 0.
    const PGCEditor chain = GetPGC();
    if (chain.IsValid() && chain.GetRoot()) {
        DREditor project(EditorLocator{chain.GetRoot(), chain.GetRoot(), chain.GetAccessor(), nullptr});
        uint32_t encodeWidth = 0;
        uint32_t encodeHeight = 0;
        GetEncodeFrameSize(project, encodeWidth, encodeHeight);
        frameWidth = std::max(int32_t(encodeWidth), 0);
        frameHeight = std::max(int32_t(encodeHeight), 0);
    }
    width = frameWidth;
    height = frameHeight;
    SetSize(frameWidth, frameHeight);
    // The items of the copy's menu, so that each input's pictures go to the copy's buttons.
    MenuCore::MenuEditor& copyMenu = GetMenu();
    if (copyMenu.IsValid()) {
        MenuCore::MenuItemArray items = copyMenu.GetMenuItems();
        const uint32_t count = items.GetChildCount();
        for (uint32_t i = 0; i < count; ++i) {
            MenuCore::MenuItemEditor item = items.GetAt(i);
            AddItemInput(item);
        }
    }
    for (MotionInput& entry : inputs) {
        if (!entry.input) continue;
        // Counts 3, 2, 1: three tries with a second between them, and the third failure is passed
        // on. The input is closed after every failure, so each try starts from a closed one.
        for (int32_t left = kAttempts;; --left) {
            try {
                entry.input->Load();
                break;
            } catch (...) {
                LogLine(("ERROR building graph: " + entry.input->path + ": Retry: " + std::to_string(left))
                            .c_str());
                entry.input->Close();
                // Process takes a stopped input without frames as finished, so a flag left from
                // the failed try would silently drop this item's motion.
                entry.input->SetStopped(false);
                if (left == 1) throw;
                SleepMs(1000);
            }
        }
        // Frames are asked for at the size of the item's rectangle on the menu.
        entry.input->SetTargetSize(entry.item.rect.width, entry.item.rect.height);
    }
    if (GetMenu().IsValid()) motionDuration = GetMenu().GetMotionDuration();
    start = 0.0;
    end = MenuLengthFor(motionDuration);
    // Only the first build sets the clock here; Abort and RequestRebuild restart it themselves,
    // and that time must be kept.
    if (attemptStart == 0) attemptStart = GetMicroseconds();
    SetStartTime(0.0);
    SetEndTime(end);
    name = "MotionMenuCompositor";
}

void MotionMenuCompositor::Start() {
    for (MotionInput& entry : inputs) {
        if (!entry.input) continue;
        for (int32_t left = kAttempts;; --left) {
            try {
                entry.input->Start();
                break;
            } catch (...) {
                LogLine(("ERROR preparing graph: " + entry.input->path + ": Retry: " + std::to_string(left))
                            .c_str());
                // Only a motion reader can restart itself; for other inputs the frame count alone
                // is reset before the next try.
                if (MotionMenuInputReader* reader = AsMotionReader(entry.input.get())) reader->Restart();
                entry.input->ResetFrameCount();
                if (left == 1) throw;
                SleepMs(1000);
            }
        }
    }
    nextFrameId = 0;
    // Process moves outputTime from the selected start to the selected end, one frame's duration
    // at a time.
    outputTime = selectedStart;
    outputEnd = selectedEnd;
    // The flag may still be set from an earlier build, and Process returns at once for a compiled
    // menu, so it has to be cleared before the first frame.
    MarkNotCompiled();
}

// The normal end of a build. Unlike Abort it leaves the prepared flag set, which IsDone needs to
// report the finished menu.
void MotionMenuCompositor::Stop() {
    for (MotionInput& entry : inputs)
        if (entry.input) entry.input->Stop();
    inputs.clear();
}

void MotionMenuCompositor::Close() {
    // The abort comes first because it still works on the copy's menu and items, which
    // ReleaseProjectCopy then takes away.
    Abort();
    ReleaseProjectCopy();
}

void MotionMenuCompositor::Abort() {
    WinSpinLock guard(&g_abortLock);
    for (MotionInput& entry : inputs)
        if (entry.input) entry.input->Abort();
    inputs.clear();
    ClearItems(false);
    prepared = false;
    // Without this the builder's next Step would see the old request and abort again instead of
    // starting.
    rebuildRequested = false;
    MarkNotCompiled();
    const uint64_t now = GetMicroseconds();
    // Even an attempt broken off at once adds 15000, the lower limit. The clock then restarts, so
    // the time until the next abort counts towards the next attempt.
    attemptTotal += AttemptHundredths(attemptStart, now);
    attemptStart = now;
    ++attemptCount;
}

void MotionMenuCompositor::RequestRebuild() {
    // A compositor that is not prepared will load the current project state anyway, so there is
    // nothing to redo.
    if (!prepared) return;
    rebuildRequested = true;
    attemptStart = GetMicroseconds();
}

void MotionMenuCompositor::Pump() {
    for (MotionInput& entry : inputs)
        if (entry.input) entry.input->Pump();
}

void MotionMenuCompositor::Pause() {
    for (MotionInput& entry : inputs)
        if (MotionMenuInputReader* reader = AsMotionReader(entry.input.get())) reader->Pause();
}

void MotionMenuCompositor::Resume() {
    for (MotionInput& entry : inputs)
        if (MotionMenuInputReader* reader = AsMotionReader(entry.input.get())) reader->Resume();
}

WinPIPixmap* MotionMenuCompositor::GetNextFrame() {
    // Tested first because GetPixmap raises an error when this compositor has no canvas of its
    // own.
    return GetContext() ? GetPixmap() : nullptr;
}

int32_t MotionMenuCompositor::FramesReady() {
    return output.queue ? int32_t(output.queue->size()) : 0;
}

bool MotionMenuCompositor::MenuCompiled() {
    MenuCore::MenuEditor& menu = GetMenu();
    return menu.IsValid() && menu.GetCompiled();
}

void MotionMenuCompositor::MarkNotCompiled() {
    MenuCore::MenuEditor& menu = GetMenu();
    if (menu.IsValid()) menu.SetCompiled(false);
}

void MotionMenuCompositor::GiveItemPicture(const MotionItemSource& item, WinPIPixmap* picture) {
    // Takes ownership at once, so the picture is freed on every way out, including an exception or
    // an item that is no longer valid.
    std::unique_ptr<WinPIPixmap> owned(picture);
    // Pictures of another depth are redrawn at the same size into a 32-bit one. A null picture
    // skips this and is passed on as null.
    if (owned && owned->GetDepth() != 32) {
        std::unique_ptr<WinGDIPIPixmap> deep(
            new (std::nothrow) WinGDIPIPixmap(owned->GetWidth(), owned->GetHeight(), 32, nullptr, false));
        if (!deep) ThrowKVErr(1);
        deep->Draw(owned.get(), PixelRect{0, 0, deep->GetWidth(), deep->GetHeight()},
                   PixelRect{0, 0, owned->GetWidth(), owned->GetHeight()}, 0);
        owned = std::move(deep);
    }
    if (!item.item.IsValid()) return;
    // The picture replaces the item's image when its image layer is on, and its thumbnail
    // otherwise; the next ComposeFrame draws it.
    if (item.item.IsImageLayerOn())
        SetItemImageSource(item.item, std::move(owned));
    else
        SetItemThumbSource(item.item, std::move(owned));
}

std::unique_ptr<WinPIPixmap> MotionMenuCompositor::ComposeFrame() {
    RedrawAll();
    std::unique_ptr<WinPIPixmap> frame(new (std::nothrow) WinPIPixmap(width, height, 24));
    // A pixmap that could not be made at the wanted size shows by its width, since the constructor
    // itself returns no error.
    if (!frame || frame->GetWidth() != width) ThrowKVErr(1);
    if (WinPIPixmap* composed = GetPixmap()) {
        const PixelRect whole{0, 0, composed->GetWidth(), composed->GetHeight()};
        // The same rectangle serves as target and source, so the canvas is copied into the 24-bit
        // frame without scaling.
        frame->Draw(composed, whole, whole, 0);
    }
    return frame;
}

// Composes up to count frames into the encoder's queue. The answer 0 means nothing is left to
// compose, and EncodeStep relies on it to finish the build. While an input is still waiting for
// its picture the answer is 1, though no frame was made.
int64_t MotionMenuCompositor::Process(OpenTickler progress, int64_t count) {
    Pump();
    if (MenuCompiled()) return 0;
    if (!output.IsConnected()) {
        // Without a queue the build cannot go on: the request makes the next Step abort, and the 1
        // keeps this from looking like the end of the menu.
        rebuildRequested = true;
        return 1;
    }
    int64_t produced = 0;
    while (count > 0 && outputTime < outputEnd) {
        std::vector<int32_t> pending;
        for (MotionInput& entry : inputs) {
            if (!entry.input) continue;
            const int32_t ready = entry.input->FramesReady();
            pending.push_back(ready);
            // All inputs are checked before a picture is taken from any, so the items advance
            // together. An input that has stopped is not waited for.
            if (ready == 0 && !entry.input->IsStopped()) return 1;
        }
        progress.Tickle(double(produced));
        if (progress.IsCancelled()) break;
        // At 25 frames a second each frame moves the time on by 0.04 seconds, so a menu of 10
        // seconds takes about 250 frames.
        outputTime += 1.0 / frameRate;
        for (MotionInput& entry : inputs) {
            // An input that has run out is passed over, and its item keeps the last picture it was
            // given.
            if (!entry.input || entry.input->FramesReady() == 0) continue;
            GiveItemPicture(entry.item, entry.input->GetNextFrame());
        }
        std::unique_ptr<WinPIPixmap> picture = ComposeFrame();
        std::unique_ptr<PluginEncoderPUBitmap> frame(
            new (std::nothrow) PluginEncoderPUBitmap(picture.get(), nextFrameId, 1));
        if (!frame) ThrowKVErr(1);
        // The frame has taken over the picture. Released only after the null test, so a failed
        // allocation still frees the picture.
        picture.release();
        // New frames go in at the front, which leaves the oldest at the back of the queue.
        output.queue->push_front(frame.release());
        ++nextFrameId;
        ++produced;
        // Printed after the count went up: the frame with id 0 is logged as 1. The pending figures
        // were taken before this frame used up its pictures.
        std::string line = "Motion Menu Frame: " + std::to_string(nextFrameId) + " Pending: ";
        for (int32_t ready : pending) line += std::to_string(ready) + " ";
        DebugPrintf("%s\n", line.c_str());
        if (produced >= count) break;
    }
    return produced;
}

// Changes in the editors are ignored here and below: the compositor draws from its own copy, and a
// change restarts the build through RequestRebuild.
void MotionMenuCompositor::OnChildAdded(EditorBase*, const std::string&) {}
void MotionMenuCompositor::OnChildChanged(EditorBase*, const std::string&) {}
void MotionMenuCompositor::OnChildRemoved(EditorBase*, const std::string&) {}
void MotionMenuCompositor::OnBeginUpdate(EditorBase*, bool) {}
void MotionMenuCompositor::OnEndUpdate(EditorBase*) {}
void MotionMenuCompositor::RegisterNotify() {}
void MotionMenuCompositor::UnregisterNotify() {}

TesmarCompositor::CompositorPixmapContext* MotionMenuCompositor::GetContext() const {
    TesmarCompositor::CompositorPixmapContext* context = MenuCompositor::GetContext();
    TesmarCompositor::CompositorMgr* manager = TesmarCompositor::CompositorMgr::Instance();
    TesmarCompositor::MenuCompositor* preview = manager ? manager->GetPreviewCompositor() : nullptr;
    // The base falls back to the preview compositor's canvas; this compositor draws only its own.
    if (context && preview && preview != this && context == preview->GetContext()) return nullptr;
    return context;
}

WinPIPixmap* MotionMenuCompositor::GetPixmap() const {
    TesmarCompositor::CompositorPixmapContext* context = GetContext();
    // Raises an error where GetContext gives null, so callers that can do without a canvas test
    // GetContext first.
    if (!context) ThrowKVErr(1);
    return context->GetPixmap();
}

void MotionMenuCompositor::ClearCanvas() {
    // Without a canvas of its own nothing is cleared; the base would otherwise fall back to the
    // preview's and wipe what is on show there.
    if (GetContext()) MenuCompositor::ClearCanvas();
}

void MotionMenuCompositor::Broadcast(int32_t code, int32_t first, int32_t second) {
    WinSpinLock guard(&g_broadcastLock);
    MenuCompositor::Broadcast(code, first, second);
}

} // namespace MotionMenu
