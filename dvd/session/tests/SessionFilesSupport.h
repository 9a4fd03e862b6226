// Shared fixture of the session-file tests: drive T: with a project read from its tree text whose
// project file is T:\work\p.dr, media made by ffmpeg, and a progress reporter that records what it
// is told.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace sessionfiles {

// The stream information of every stream file of the entry's session, in order.
inline std::vector<Stream::StreamInfoEditor> StreamInfos(SFEditor& entry) {
    std::vector<Stream::StreamInfoEditor> infos;
    for (uint32_t i = 0; i < entry.GetStreamFileCount(); ++i) {
        Stream::StreamFileEditor file;
        entry.GetStreamFileAt(i, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        infos.push_back(info);
    }
    return infos;
}

// Records the status texts and progress values it receives; cancels after `cancelAfter` values
// (never when negative).
class RecordingTickle : public TickleImplBase {
public:
    void Refresh() override {}
    void Progress(double value) override {
        values.push_back(value);
        if (cancelAfter >= 0 && static_cast<int>(values.size()) >= cancelAfter) SetCancelled();
    }
    void SetStatusText(const std::string& text) override { texts.push_back(text); }

    std::vector<std::string> texts;
    std::vector<double> values;
    int cancelAfter = -1;
};

class SessionFilesTest : public streamobj::FilesTest {
protected:
    // The project of the tree text, bound as opened, its project file T:\work\p.dr.
    void LoadProject(const std::string& text) {
        tree = roottest::ParseTree(text);
        ASSERT_TRUE(tree);
        root = DREditor(tree->AsMultiNode(), AVUndoAccessor());
        root.BindSchema(10);
        root.SetProjectFile(FileSpec(File("p.dr")));
    }
    // Runs ffmpeg in the working folder with the arguments; the test fails when it does not succeed.
    void Ffmpeg(const std::string& arguments) {
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
        int status = 0;
        const std::string command =
            "cd '" + HostOf(Folder()) + "' && ffmpeg -nostdin -v error -y " + arguments + " 2>&1";
        const std::string output = outsidetool::Run(command, &status);
        ASSERT_EQ(status, 0) << command << "\n" << output;
    }
    // Makes `name` of the working folder with ffmpeg and the arguments (its options and lavfi sources
    // only, without the output), through outsidetool::MadeOnce: media that several tests make alike are
    // made once a test run and copied. The test fails when ffmpeg does not succeed.
    void FfmpegOnce(const std::string& arguments, const std::string& name) {
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
        int status = 0;
        std::string output;
        const std::string command = "ffmpeg -nostdin -v error -y " + arguments;
        outsidetool::MadeOnce(command, HostOf(File(name)), &status, &output);
        ASSERT_EQ(status, 0) << command << " " << name << "\n" << output;
    }
    // What ffprobe says of a file of the working folder: "<codec_type>,<duration>" per stream.
    std::string Probe(const std::string& name) {
        EXPECT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is required (scripts/packages.txt)";
        return outsidetool::Run("ffprobe -v error -show_entries stream=codec_type,duration -of csv=p=0 '" +
                                HostOf(File(name)) + "'");
    }
    void SetMode(const std::string& drivePath, mode_t mode) const {
        ASSERT_EQ(chmod(HostOf(drivePath).c_str(), mode), 0) << drivePath;
    }

    NodePtr tree;
    DREditor root;
};

} // namespace sessionfiles
