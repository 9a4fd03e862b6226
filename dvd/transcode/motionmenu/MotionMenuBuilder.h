// The motion-menu builder: the one object that turns motion menus into MPEG video files. It owns a
// motion-menu compositor per menu it was asked about, runs one of them at a time, and feeds its frames
// through the current transcoder plug-in's MPEG-2 encoder filter into "Video_<PGC>_<session file>.mpg"
// in the project's "Menus" folder. It is a step machine: the build driver calls Step in a loop.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/transcode/motionmenu/MotionMenuCompositor.h"
#include "dvd/transcode/pipes/FrameReader.h"

class buffered_rt_stream;
class MPEG_map_rt_stream;
class universal_file_rt_stream;
class PluginMPVFilterSimple;

namespace MotionMenu {

// What the build reads of the project for the menu being built. ReadProjectSettings fills the
// video standard, project type and bit rate from the menu's own project. The folder, the session
// file's name and the session stand in only for a menu that no project's session file keeps: a
// project's menu is written to the project's "Menus" folder and recorded in its own session.
struct MotionMenuProject {
    bool ntsc = true;
    int32_t projectType = 0;
    uint32_t meanBitRate = 4000000;
    FileSpec menusFolder;
    std::string sessionFileName;
    // The menu's session, which receives the map of the written file; unbound: no map is recorded.
    Stream::SessionFileEditor session;
};

// Case-insensitive match of a compositor's menu name.
class MotionMenuFind {
public:
    explicit MotionMenuFind(std::string menuName) : name_(std::move(menuName)) {}
    virtual ~MotionMenuFind() = default;
    bool operator()(const MotionMenuCompositor& compositor) const;

private:
    std::string name_;
};

// Failures leave Step as KV_X or COM errors; the next Select or StopCurrent cleans up.
class MotionMenuBuilder {
public:
    MotionMenuBuilder();
    ~MotionMenuBuilder();
    MotionMenuBuilder(const MotionMenuBuilder&) = delete;
    MotionMenuBuilder& operator=(const MotionMenuBuilder&) = delete;

    // The engine's builder, made on first use.
    static MotionMenuBuilder& Instance();

    // A new current compositor for the menu of the PGC (named like the PGC's node).
    void Select(const PGCEditor& pgc, const MenuCore::MenuEditor& menu);
    void StopCurrent();
    int32_t CreateCompositor();
    // Engine error 1 for an id not in the map.
    MotionMenuCompositor* FindCompositor(int32_t id);
    void EraseCompositor(int32_t id);
    // One step: abandon a build asked to rebuild, encode one frame, or start the build.
    void Step();
    // Engine error 1 without a current compositor.
    bool IsDone();
    bool IsBuilding();
    bool IsEncoding();
    bool IsCancelled();
    double GetProgress();
    bool IsPaused() const { return pauseCount != 0; }
    void Pause();
    void Resume();
    bool IsCurrentMenu(const std::string& name);
    void Invalidate(const std::string& name);
    void Forget(const std::string& name);

    // The build's own steps.
    void StartBuild();
    bool SetupEncoder();
    void EncodeStep();
    void Finish();
    void AbortBuild(bool rebuild);
    // When the current menu's PGC belongs to a project: the project's video standard, project type
    // and "MEANBITRATE" replace those of `project`.
    void ReadProjectSettings();
    // "Video_" + PGC name + "_" + session file name + ".mpg" in the menus folder.
    FileSpec OutputPath() const;
    // The session the map of the written file goes into: the menu's session in the compositor's
    // project copy, emptied and dropped from the copy's session cache.
    Stream::SessionFileEditor FreshSession();

    int32_t nextId = 0;
    std::map<int32_t, std::unique_ptr<MotionMenuCompositor>> compositors;
    MotionMenuCompositor* current = nullptr;
    std::unique_ptr<PluginMPVFilterSimple> encoder;
    std::unique_ptr<universal_file_rt_stream> fileStream;
    std::unique_ptr<buffered_rt_stream> bufferedStream;
    std::unique_ptr<MPEG_map_rt_stream> mapStream;
    std::unique_ptr<TesmarPipes::FrameQueue> framePipe;
    uint32_t totalFrames = 0;
    uint32_t framesDone = 0;
    Tickler* progress = nullptr;
    int32_t pauseCount = 1;
    MotionMenuProject project;
    // Set by Finish: the written file, its length and the compiled flag of the build.
    FileSpec written;
    int64_t writtenLength = 0;
    bool compiled = false;

private:
    // The stream the encoder writes to: the map stream when there is one.
    rt_stream* OutputStream();
    void DeleteChain();
};

} // namespace MotionMenu
