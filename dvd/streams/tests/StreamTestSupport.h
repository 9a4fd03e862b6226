// Shared helpers of the stream-object tests: a project's session record standing alone, a session over
// it, a scratch folder, and stream objects whose navigation answers are scripted.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"

namespace streamobj {

// Drive T: on a temporary folder, with the working folder T:\\work; references resolve without the
// interactive search. Paths given to the helpers are drive paths ("T:\\work\\a.wav").
class FilesTest : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        roottest::EnsurePrototypes();
        savedFlags_ = SetDefaultResolveFlags(kResolveKnownFolders);
        std::filesystem::create_directories(Host() / "work");
    }
    void TearDown() override {
        SetDefaultResolveFlags(savedFlags_);
        FileSpecDrive::TearDown();
    }

public:
    // The drive path of a file of the working folder ("sub/x.ses" gives T:\\work\\sub\\x.ses).
    static std::string File(std::string name) {
        for (char& c : name) {
            if (c == '/') c = '\\';
        }
        return "T:\\work\\" + name;
    }
    static std::string Folder() { return "T:\\work"; }
    // The host path of a drive path.
    std::string HostOf(const std::string& drivePath) const {
        std::string rest = drivePath.substr(3);
        for (char& c : rest) {
            if (c == '\\') c = '/';
        }
        return (Host() / rest).string();
    }
    bool Exists(const std::string& drivePath) const { return std::filesystem::exists(HostOf(drivePath)); }
    void WriteBytes(const std::string& drivePath, const std::string& bytes) const {
        FILE* out = std::fopen(HostOf(drivePath).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    std::string ReadBytes(const std::string& drivePath) const {
        std::string bytes;
        FILE* in = std::fopen(HostOf(drivePath).c_str(), "rb");
        if (in == nullptr) return bytes;
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
        std::fclose(in);
        return bytes;
    }
    // Moves the file's modification time by the seconds.
    void Touch(const std::string& drivePath, int seconds) const {
        const std::string host = HostOf(drivePath);
        std::filesystem::last_write_time(host, std::filesystem::last_write_time(host) +
                                                   std::chrono::seconds(seconds));
    }

private:
    int32_t savedFlags_ = 0;
};

// A project's session-file record ("SessionFile" node) standing alone, as the summary of a session.
struct Summary {
    NodePtr root{new AVTree(InternName("SessionFile"))};
    Stream::SessionFileEditor editor;

    Summary() {
        roottest::EnsurePrototypes();
        editor = Stream::SessionFileEditor(root->AsMultiNode(), nullptr);
        editor.SetCurrentVersion(kSessionCurrentVersion);
    }
    // A stream file with that ID, class, name and duration.
    Stream::StreamFileEditor AddStream(uint32_t id, uint32_t classType, const std::string& name = "clip",
                                       double duration = 0.0) {
        Stream::StreamFileEditor file;
        editor.CreateStreamFileWithID(id, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        info.SetStreamClassType(static_cast<Stream::eStreamClassType>(classType));
        info.SetName(name);
        info.SetDuration(duration);
        return file;
    }
};

// The first part of the stream file refers to `path`, relative to `baseFolder`.
inline void SetPartFile(Stream::StreamFileEditor file, const std::string& path,
                        const std::string& baseFolder) {
    NodePtr node(new AVTree(InternName("File")));
    FileRef reference(node->AsMultiNode());
    reference.SetFromSpec(FileSpec(path), FileSpec(baseFolder));
    file.SetSingleSourceFile(reference);
}

// A session over a summary with no session file, its project file in `folder`.
inline CountedPtr<DVDBaseSession> MakeSession(Summary& summary, const std::string& folder) {
    return CountedPtr<DVDBaseSession>(new DVDBaseSession(summary.editor, FileSpec(folder + "\\project.dvd")));
}

// A stream object whose seeks reach exactly the time asked within [0, duration], and which counts
// its navigation preparations.
class ScriptedNavStream : public DVDBaseStream {
public:
    ScriptedNavStream(const CountedPtr<DVDBaseSession>& session, uint32_t id, double duration)
        : DVDBaseStream(session, id, StreamDataMaker()), duration_(duration) {}
    ScriptedNavStream(const ScriptedNavStream& other) = default;
    DVDBaseStream* Clone() const override { return new ScriptedNavStream(*this); }
    bool SeekToTimeEx(double seconds, double& reached) override {
        if (!(seconds >= 0.0) || seconds > duration_) return false;
        reached = seconds;
        return true;
    }
    std::string GetDataFileExtension() override { return "spu"; }
    void PrepareNavigation() override { ++prepared; }
    int prepared = 0;

private:
    double duration_;
};

// What the map made of one session: per stream file its class, size, duration and map stream type.
inline std::vector<std::string> MapSummary(Stream::SessionFileEditor& session) {
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < session.GetStreamFileCount(); ++i) {
        Stream::StreamFileEditor file;
        session.GetStreamFile(i, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        Stream::MPEGMapEditor map;
        file.GetMPEGMap(map);
        lines.push_back(std::to_string(int(info.GetStreamClassType())) + " size " +
                        std::to_string(info.GetSize()) + " duration " + std::to_string(info.GetDuration()) +
                        " type " + std::to_string(map.GetMPEGStreamType()) + " eptm " +
                        std::to_string(map.GetEPTM()));
    }
    return lines;
}

} // namespace streamobj
