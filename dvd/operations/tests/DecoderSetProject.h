// A test project in the working folder with the real decoder set registered: COM, the filter-graph
// classes and the decoder factories, and the session hook that describes media through the set; and
// an ffmpeg-made MPEG-2 clip imported into it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/MediaImport.h"
#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/session/SessionHooks.h"
#include "dvd/session/SourceMediaImporter.h"
#include "dvd/session/tests/SessionFilesSupport.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "outside/com/Com.h"
#include "outside/dshow/Graph.h"

namespace decoderproject {

class DecoderSetProjectTest : public sessionfiles::SessionFilesTest {
protected:
    void SetUp() override {
        SessionFilesTest::SetUp();
        com::CoInitialize(nullptr);
        dshow::RegisterSystemClasses();
        BuildDecoderFactories();
        previous_ = GetSessionHooks();
        SessionHooks hooks = previous_;
        hooks.describeStreams = [](CWinDecoders& set, const FileSpec& file, Stream::StreamInfoArray& list) {
            return set.DescribeStreams(&file, list);
        };
        (void)InstallSessionHooks(hooks);
        LoadProject("DR = { }");
        root.SetProjectFolder(FileSpec(Folder()));
    }
    void TearDown() override {
        clip.Reset();
        clipMgr.reset();
        (void)InstallSessionHooks(previous_);
        DestroyDecoderFactories();
        com::CoUninitialize();
        SessionFilesTest::TearDown();
    }

    // A 720x480 MPEG-2 elementary stream at 25 frames per second, GOPs of 12 pictures, made with
    // the extra ffmpeg arguments and imported as "clip.m2v"; its video stream becomes `clip`.
    void ImportClip(const std::string& seconds, const std::string& extra) {
        ImportMade("-f lavfi -i testsrc2=size=720x480:rate=25 -t " + seconds +
                       " -threads 1 -c:v mpeg2video -slices 1 -g 12 " + extra +
                       " -bitexact -f mpeg2video clip.m2v",
                   "clip.m2v");
    }
    // Makes `name` with the ffmpeg arguments and imports it; its first stream, a video stream,
    // becomes `clip`.
    void ImportMade(const std::string& arguments, const std::string& name) {
        Ffmpeg(arguments);
        SourceMediaImporter importer;
        ImportMediaFile(root, FileSpec(File(name)), FileSpec(), importer, clipTickler, clipEntries);
        ASSERT_EQ(clipEntries.size(), 1u);
        clipMgr = std::make_unique<BasicSessionFileMgr>(clipEntries[0]);
        clipMgr->OpenStreamByIndex(0, clip);
        ASSERT_TRUE(clip.IsVideo());
    }

    sessionfiles::RecordingTickle clipRecorder;
    Tickler clipTickler{&clipRecorder};
    std::vector<SFEditor> clipEntries;
    std::unique_ptr<BasicSessionFileMgr> clipMgr;
    DVDStream clip;

private:
    SessionHooks previous_;
};

} // namespace decoderproject
