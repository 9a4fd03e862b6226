// The motion-menu builder: compositors by id, the step machine, the encoder chain from the
// compositor's queue through the plug-in's MPEG-2 encoder filter into the menu's file, and the
// abandoning and finishing of a build.
#include "dvd/transcode/motionmenu/MotionMenuBuilder.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/files/PathText.h"
#include "dvd/image/targets/MPEGMapStream.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/transcode/pipes/EncoderFilter.h"
#include "dvd/transcode/pipes/EncoderParams.h"
#include "dvd/transcode/pipes/EncoderPlugin.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/com/Com.h"

namespace MotionMenu {

namespace {

constexpr double kNtscRate = 29.970029970029973;
constexpr double kPalRate = 25.0;
constexpr int32_t kFileModes = 0x1C;
constexpr int32_t kBufferBytes = 65536;
constexpr int32_t kUserCancel = -19012;
// A refused encoder: the plug-in cannot encode this menu.
constexpr int32_t kEncoderRefused = 5;
// The file layer's parameter error: an output name that is not one plain file name.
constexpr int32_t kBadFileName = -16071;

// One lock word per method: Select holds its own while it calls StopCurrent and CreateCompositor,
// and Forget holds its own while it calls StopCurrent. Each word keeps apart only the calls of its
// one method.
int32_t g_selectLock = 0;
int32_t g_stopLock = 0;
int32_t g_createLock = 0;
int32_t g_invalidateLock = 0;
int32_t g_forgetLock = 0;

// COM for the length of one call of the driver's thread.
struct ComScope {
    ComScope() { com::CoInitialize(nullptr); }
    ~ComScope() { com::CoUninitialize(); }
};

// The sizes are compared first because std::equal with three iterators would read past the end of
// a shorter b. The casts to unsigned char matter too: tolower is undefined for negative values.
// "Menu 1" and "MENU 1" match.
bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

bool MotionMenuFind::operator()(const MotionMenuCompositor& compositor) const {
    return SameNoCase(compositor.GetMenuName(), name_);
}

MotionMenuBuilder::MotionMenuBuilder() = default;

// The chain goes first, while current is still alive, because DeleteChain clears the queue pointer
// inside the current compositor. Clearing the map then destroys the compositors, each of which
// closes itself.
MotionMenuBuilder::~MotionMenuBuilder() {
    DeleteChain();
    current = nullptr;
    compositors.clear();
}

MotionMenuBuilder& MotionMenuBuilder::Instance() {
    // Initialised once, on the first call. The object is never deleted, so its destructor does not
    // run at program exit. If the allocation gives null, the null is kept and each later call
    // raises the error again.
    static MotionMenuBuilder* builder = new (std::nothrow) MotionMenuBuilder();
    if (!builder) ThrowKVErr(1);
    return *builder;
}

// Only prepares: the previous compositor is stopped and erased, and a fresh one takes its place.
// Nothing is loaded or encoded until Step finds the new compositor unprepared and starts the
// build.
void MotionMenuBuilder::Select(const PGCEditor& pgc, const MenuCore::MenuEditor& menu) {
    WinSpinLock guard(&g_selectLock);
    StopCurrent();
    const int32_t id = CreateCompositor();
    current = FindCompositor(id);
    current->SetMenu(menu, pgc, false, true);
    current->SetMenuName(pgc.IsValid() ? pgc.GetName() : std::string());
    totalFrames = 0;
    framesDone = 0;
}

void MotionMenuBuilder::StopCurrent() {
    WinSpinLock guard(&g_stopLock);
    if (!current) return;
    // The abort comes before the erase so that encoder, queue and streams are gone before the
    // compositor that feeds them. A compositor that was selected but never loaded counts as
    // building too and takes the same way.
    if (IsBuilding()) AbortBuild(false);
    EraseCompositor(current->MenuCompositor::GetId());
    current = nullptr;
}

int32_t MotionMenuBuilder::CreateCompositor() {
    WinSpinLock guard(&g_createLock);
    // Ids start at 1 and are not handed out twice, so an id kept after its compositor was erased
    // finds nothing instead of another menu's compositor.
    ++nextId;
    std::unique_ptr<MotionMenuCompositor> made(new (std::nothrow) MotionMenuCompositor(nextId));
    if (!made) ThrowKVErr(1);
    compositors[nextId] = std::move(made);
    return nextId;
}

MotionMenuCompositor* MotionMenuBuilder::FindCompositor(int32_t id) {
    const auto found = compositors.find(id);
    if (found == compositors.end()) ThrowKVErr(1);
    return found->second.get();
}

void MotionMenuBuilder::EraseCompositor(int32_t id) {
    if (compositors.empty()) return;
    // Cleared before the erase, which destroys the compositor and would leave current dangling. An
    // id that is not in the map changes nothing.
    if (current && current->MenuCompositor::GetId() == id) current = nullptr;
    compositors.erase(id);
}

// The first Step after Select starts the build and later ones encode a frame each. A rebuild
// request wins over encoding: that Step only aborts, and the next one starts anew because Abort
// cleared the prepared flag. Finish drops the encoder, so a further Step would build again; the
// calling loop has to ask IsDone first.
void MotionMenuBuilder::Step() {
    ComScope com;
    if (!current) ThrowKVErr(1);
    if (current->rebuildRequested)
        AbortBuild(true);
    else if (IsEncoding())
        EncodeStep();
    else
        StartBuild();
}

bool MotionMenuBuilder::IsDone() {
    if (!current) ThrowKVErr(1);
    MenuCore::MenuEditor& menu = current->GetMenu();
    // Without a bound menu the build's own record of a finished file stands for the flag.
    const bool menuCompiled = menu.IsValid() ? menu.GetCompiled() : compiled;
    // Load sets the prepared flag and Abort clears it, so a compiled flag left from an earlier
    // build does not count until this compositor has loaded its menu.
    return current->prepared && !current->rebuildRequested && menuCompiled;
}

bool MotionMenuBuilder::IsBuilding() {
    // Also true between Select and the first Step. The null test comes first because IsDone raises
    // an error without a current compositor.
    return current && !IsDone();
}

bool MotionMenuBuilder::IsEncoding() {
    return current && current->prepared && encoder;
}

bool MotionMenuBuilder::IsCancelled() {
    // With a compositor selected but not yet loaded, a cancel is held back; it shows once Load has
    // set the prepared flag.
    return progress && progress->IsCancelled() && (!current || current->prepared);
}

double MotionMenuBuilder::GetProgress() {
    // A total of 0 would divide by zero, so it reads as no progress. With 150 of 600 frames done
    // the answer is 0.25.
    if (!current || !current->menu.IsValid() || totalFrames == 0) return 0.0;
    return double(framesDone) / double(totalFrames);
}

void MotionMenuBuilder::Pause() {
    // Pauses nest, and only the step from 0 to 1 reaches the compositor. The count starts at 1, so
    // the builder begins paused and the first Resume releases it. Two Pause calls need two Resume
    // calls.
    if (pauseCount == 0 && IsBuilding()) {
        ComScope com;
        current->Pause();
    }
    ++pauseCount;
}

void MotionMenuBuilder::Resume() {
    --pauseCount;
    if (pauseCount == 0 && IsBuilding()) {
        ComScope com;
        current->Resume();
    }
}

bool MotionMenuBuilder::IsCurrentMenu(const std::string& name) {
    return current && current->menu.IsValid() && SameNoCase(current->GetMenuName(), name);
}

// Only marks the first match in id order. The running chain is not touched here; the next Step
// sees the request and aborts, on the driver's own thread of control.
void MotionMenuBuilder::Invalidate(const std::string& name) {
    WinSpinLock guard(&g_invalidateLock);
    const MotionMenuFind find(name);
    for (auto& entry : compositors) {
        if (find(*entry.second)) {
            entry.second->RequestRebuild();
            return;
        }
    }
}

void MotionMenuBuilder::Forget(const std::string& name) {
    WinSpinLock guard(&g_forgetLock);
    // The current menu has to go through StopCurrent, which takes down the encoder chain first.
    // Other compositors have no chain and can simply be erased.
    if (IsCurrentMenu(name)) {
        StopCurrent();
        return;
    }
    const MotionMenuFind find(name);
    for (auto entry = compositors.begin(); entry != compositors.end(); ++entry) {
        if (find(*entry->second)) {
            // Still needed after the test above: IsCurrentMenu is false for a current compositor
            // whose live menu is unbound, even when the names match.
            if (current == entry->second.get()) current = nullptr;
            // The erase invalidates the iterator, so the loop must be left at once.
            compositors.erase(entry);
            return;
        }
    }
}

// StartBuild and Finish both compute this path and must get the same answer, so the project copy
// has to exist from before the first call until after the second. A PGC "Main" with session file
// "VTS_01" gives "Video_Main_VTS_01.mpg".
FileSpec MotionMenuBuilder::OutputPath() const {
    std::string folder;
    std::string fileName;
    if (current && current->projectCopyEditor) {
        // Named after the copy's PGC and session-file entry, which carry the live project's names.
        folder = ProjectFolders::Menus(*current->projectCopyEditor).GetPath();
        fileName =
            "Video_" + current->GetPGC().GetName() + "_" + current->CopySessionFile().GetName() + ".mpg";
    } else {
        folder = project.menusFolder.GetPath();
        fileName = "Video_" + (current ? current->GetMenuName() : std::string()) + "_" +
                   project.sessionFileName + ".mpg";
    }
    // The names come from the project: one with a separator or a drive would place (and replace) the
    // file outside the "Menus" folder.
    if (!IsPlainPathComponent(fileName)) ThrowFileErrorForPath(kBadFileName, folder + "\\" + fileName);
    return FileSpec(JoinPath(folder, fileName).c_str());
}

Stream::SessionFileEditor MotionMenuBuilder::FreshSession() {
    // The entry belongs to the compositor's project copy. The live project's session is replaced
    // only in WriteSession, so a build abandoned halfway has emptied just the copy.
    SFEditor entry = current->CopySessionFile();
    if (!entry.IsValid()) return project.session;
    // The menu's session is written anew: out of the copy's cache, every record erased.
    UncacheSessionFile(entry);
    Stream::SessionFileEditor session;
    entry.GetSession(session);
    session.Clear();
    return session;
}

rt_stream* MotionMenuBuilder::OutputStream() {
    // The map stream is built over the buffered stream, so the encoder's bytes reach the same file
    // by either way.
    if (mapStream) return mapStream.get();
    return bufferedStream.get();
}

void MotionMenuBuilder::ReadProjectSettings() {
    if (!current) ThrowKVErr(1);
    // The copy's PGC once Load has made the copy, the live one before.
    const PGCEditor chain = current->GetPGC().IsValid() ? current->GetPGC() : current->pgc;
    // Without a project root the values already in project stand, by default NTSC at 4000000 bits.
    if (!chain.IsValid() || !chain.GetRoot()) return;
    DREditor live(EditorLocator{chain.GetRoot(), chain.GetRoot(), chain.GetAccessor(), nullptr});
    project.ntsc = live.GetOverview().GetIsNTSC();
    project.projectType = int32_t(live.GetProjectType());
    project.meanBitRate = live.GetTranscodeParams().GetMeanBitrate();
}

// Builds the chain from the file upwards: file, buffer, optional map, encoder, frame queue. Each
// part holds a plain pointer to the one below, so every lower part must outlive those above it. An
// error on the way leaves the parts made so far in the members, for DeleteChain to remove.
void MotionMenuBuilder::StartBuild() {
    if (!GetCurrentTranscoder()) ThrowKVErr(1);
    compiled = false;
    // Load comes before everything that reads the project copy: the settings, the output path and
    // the session.
    current->Load();
    ReadProjectSettings();
    // Must follow Load, which creates the inputs; the rate is passed on to the inputs that exist
    // at this moment.
    current->SetFrameRate(project.ntsc ? kNtscRate : kPalRate);
    FileSpec path = OutputPath();
    // The result of the removal is dropped on purpose of the check below: opening the new file
    // reports its own error.
    if (path.Exists()) (void)path.Remove();

    DeleteChain();
    std::unique_ptr<universal_file_rt_stream> file(
        new (std::nothrow) universal_file_rt_stream(path.GetPath().c_str(), kFileModes));
    if (!file) ThrowKVErr(1);
    if (const int32_t error = file->GetError(); error != 0) throw KV_X(kDomainFile, error);
    // The member takes the stream only after its error check, so a file that failed to open never
    // becomes part of the chain.
    fileStream = std::move(file);
    std::unique_ptr<buffered_rt_stream> buffered(new (std::nothrow)
                                                     buffered_rt_stream(fileStream.get(), 0, kBufferBytes));
    if (!buffered) ThrowKVErr(1);
    if (const int32_t error = buffered->GetError(); error != 0) throw KV_X(kDomainFile, error);
    bufferedStream = std::move(buffered);

    const Stream::SessionFileEditor session = FreshSession();
    if (session.IsValid()) {
        MPEGMapStreamSetup setup;
        setup.session = session;
        setup.fileNames = {path.GetPath()};
        // A placeholder length, as nothing is written yet. Finish gives the map the real length
        // through SetPieces.
        setup.lengths = {1};
        setup.dateStamp = 0;
        setup.unitSize = 2048;
        mapStream.reset(new (std::nothrow) MPEG_map_rt_stream(bufferedStream.get(), setup));
        if (!mapStream) ThrowKVErr(1);
    }
    // A plug-in that refuses the encoder would make the build start over without end: an error.
    if (!SetupEncoder()) ThrowDVDErr(kEncoderRefused);
    framePipe.reset(new (std::nothrow) TesmarPipes::FrameQueue());
    if (!framePipe) ThrowKVErr(1);
    // Compositor and encoder share this one queue: composed frames go in on one side and the
    // encoder reads them on the other. Both ends and the output stream are connected before either
    // is started.
    current->output.queue = framePipe.get();
    encoder->pictureInput.queue = framePipe.get();
    encoder->output.stream = OutputStream();
    current->Start();
    encoder->Start();
    // A negative count would wrap to a huge unsigned total, so it becomes 0, which the progress
    // code reads as unknown.
    totalFrames = uint32_t(std::max<int64_t>(0, current->GetFrameCount()));
    framesDone = 0;
    DebugPrintf("Start Building Motion Menu\n");
}

bool MotionMenuBuilder::SetupEncoder() {
    encoder.reset(new (std::nothrow) PluginMPVFilterSimple());
    if (!encoder) ThrowKVErr(1);
    EncoderPlugin* plugin = GetCurrentTranscoder();
    if (!plugin || !plugin->AttachFilter(*encoder)) return false;
    PluginEncoderMPVParams& params = encoder->params;
    // The order matters: defaults, then the preset for the video standard, then the extras, and
    // last the project's bit rate, so that no preset can overwrite it.
    params.ApplyDefaults();
    if (project.projectType == 2) {
        if (project.ntsc)
            params.PresetMPEG1NTSC();
        else
            params.PresetMPEG1PAL();
        params.PresetMotionMenuExtra();
    } else {
        if (project.ntsc)
            params.PresetMPEG2NTSC();
        else
            params.PresetMPEG2PAL();
        params.PresetMPEG2Extra();
    }
    PluginEncoderParam* bitRate = params.Find(1);
    if (!bitRate) ThrowDVDErr(kEncoderRefused);
    bitRate->Set(int32_t(project.meanBitRate));
    return true;
}

void MotionMenuBuilder::EncodeStep() {
    // Process answers 1 without a new frame while it waits for an input, so 0 here means that the
    // compositor has nothing more to give, not that it is merely late.
    const bool composedNothing = current->Process(OpenTickler(), 1) == 0;
    const int64_t encoded = encoder->Process(OpenTickler(), 1);
    framesDone += uint32_t(std::max<int64_t>(0, encoded));
    const bool encodedNothing = encoded == 0;
    if (progress && !IsCancelled()) {
        const double done = totalFrames == 0 ? 0.0 : std::min(double(framesDone) / double(totalFrames), 1.0);
        try {
            progress->Tickle(done);
        } catch (const KV_X& error) {
            // A user's cancel raised by the callback is swallowed so that the step ends in order;
            // IsCancelled tells the driver about it. Other errors go on to the caller.
            if (error.GetError() != kUserCancel) throw;
        }
    }
    // Both must be idle in the same step: after the last frame is composed the encoder may still
    // hold frames that it has to write out.
    if (composedNothing && encodedNothing) Finish();
}

void MotionMenuBuilder::Finish() {
    current->Stop();
    // Stopped before the flush, because the encoder may hand its last output to the stream while
    // stopping.
    encoder->Stop();
    // The last bytes reach the file here: a file cut short is a failed build, never a compiled menu.
    if (const int32_t error = bufferedStream->Flush(); error != 0) throw KV_X(kDomainFile, error);
    writtenLength = bufferedStream->GetWritePos();
    // The file is one piece, and its true length is known only after the flush. The map needs it
    // before DeleteChain destroys the map stream.
    if (mapStream) mapStream->SetPieces({uint64_t(writtenLength)});
    written = OutputPath();
    // Closes the file and the map before WriteSession opens the menu's streams to read the
    // duration.
    DeleteChain();
    if (current->projectCopyEditor) {
        current->WriteSession();
    } else {
        MenuCore::MenuEditor& menu = current->GetMenu();
        if (menu.IsValid()) {
            menu.SetMotionDuration(current->selectedEnd - current->selectedStart);
            menu.SetCompiled(true);
        }
    }
    // Set last: when WriteSession throws, the build does not count as finished.
    compiled = true;
    DebugPrintf("Finished Building Motion Menu\n");
}

void MotionMenuBuilder::AbortBuild(bool rebuild) {
    // Clears the compositor's prepared and rebuild flags, so the next Step starts a new build
    // instead of aborting again.
    if (current) current->Abort();
    if (encoder) {
        // The build is abandoned: an encoder that cannot hand on its last output (a full drive) must
        // not keep the chain alive, or no later Select or StopCurrent could clean up.
        try {
            encoder->Stop();
        } catch (const KV_X&) {
        }
    }
    DeleteChain();
    DebugPrintf("Building Motion Menu Aborted!\n");
    if (rebuild && current) {
        // The average attempt, in thousands of hundredths of a second: two attempts totalling
        // 40000 print 20. The figure is only logged; nothing waits here.
        const uint32_t attempts = uint32_t(std::max(1, current->attemptCount));
        DebugPrintf("Delay before rebuilding Motion Menu: %u\n",
                    unsigned(current->attemptTotal / attempts / 1000));
    }
}

void MotionMenuBuilder::DeleteChain() {
    // Disconnected first, so that the compositor cannot push a frame into a queue that is about to
    // go.
    if (current) current->output.queue = nullptr;
    if (framePipe) {
        // The queue holds plain pointers, so frames that the encoder has not taken must be deleted
        // by hand.
        for (PluginEncoderPUBitmap* frame : *framePipe) delete frame;
        framePipe->clear();
    }
    framePipe.reset();
    encoder.reset();
    // The streams go from the top down: the map writes into the buffer and the buffer into the
    // file. Calling DeleteChain again on an empty chain does nothing.
    mapStream.reset();
    bufferedStream.reset();
    fileStream.reset();
}

} // namespace MotionMenu
