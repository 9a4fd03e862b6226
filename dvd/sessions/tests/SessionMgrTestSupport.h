// Shared fixtures of the session-file manager tests: a project in a temporary folder with one
// session-file entry whose stream records the tests describe, and a manager whose stream a test
// can replace with its own stream object.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace mgrtest {

inline void EnsurePrototypes() {
    static const bool registered = [] {
        RegisterProjectEditorPrototypes();
        return true;
    }();
    (void)registered;
}

// What a test asks of one stream record.
struct StreamRecord {
    uint32_t id = 1;
    uint32_t classType = 0x10003;
    uint32_t tvSystem = 2; // 2: 525 lines
    double duration = 10.0;
    // The first part's file, relative to the project folder; empty: no part (a proxy without file).
    std::string partFile{};
};

// The message of the KV_X (or other standard exception) the call raised; "no error" otherwise.
template <class Call> std::string Message(Call&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

// A project root "DR" whose project file is T:\proj\project.dvp (drive T: of the file fixture),
// with one session-file entry (name in `sfName`).
class MgrProject {
public:
    MgrProject() {
        EnsurePrototypes();
        editor = DREditor(root->AsMultiNode(), AVUndoAccessor());
        editor.SetProjectFile(FileSpec("T:\\proj\\project.dvp"));
        SFEditor entry = editor.GetSessionFilesSet().AddNew();
        sfName = entry.GetName();
    }
    MgrProject(const MgrProject&) = delete;
    MgrProject& operator=(const MgrProject&) = delete;

    SFEditor Entry() { return editor.GetSessionFileByName(sfName); }
    Stream::SessionFileEditor Session() {
        Stream::SessionFileEditor session;
        Entry().GetSession(session);
        return session;
    }

    // Appends a stream record to the entry's session; a part file is named in T:\proj.
    Stream::StreamFileEditor AddStream(const StreamRecord& record) {
        Stream::SessionFileEditor session = Session();
        Stream::StreamFileEditor file;
        session.CreateStreamFileWithID(record.id, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        info.SetStreamClassType(static_cast<Stream::eStreamClassType>(record.classType));
        info.SetTVSystem(static_cast<eVideoFormatType>(record.tvSystem));
        info.SetDuration(record.duration);
        info.SetName("clip" + std::to_string(record.id));
        if (!record.partFile.empty()) {
            NodePtr scratch(new AVTree(InternName("File")));
            const FileRef reference(scratch->AsMultiNode(), FileSpec("T:\\proj\\" + record.partFile),
                                    FileSpec("T:\\proj\\"));
            file.SetSingleSourceFile(reference);
        }
        return file;
    }

    // Appends to the track a segment of stream `streamID` of the entry, placed at `start` for `play`
    // seconds of the chain and starting `esStart` seconds into the stream.
    SegmentEditor AddSegment(TrackEditor& track, uint32_t streamID, double start, double play,
                             double esStart = 0.0) {
        SegmentEditor segment = track.AppendSegment();
        segment.GetStreamRef().SetSFRef(sfName);
        segment.GetStreamRef().SetStreamID(streamID);
        segment.SetEsRelativeStart(esStart);
        segment.SetPgcRelativeStartTime(start);
        segment.SetPgcRelativePlayTime(play);
        return segment;
    }

    NodePtr root{new AVTree(InternName("DR"))};
    DREditor editor;
    std::string sfName;
};

// Drive T: with the folder T:\proj and a project in it.
class SessionMgrTest : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        MakeHostFile("proj/readme.txt", "project folder");
        project = std::make_unique<MgrProject>();
    }
    void TearDown() override {
        project.reset();
        FileSpecDrive::TearDown();
    }
    // A file of `bytes` bytes in T:\proj.
    void MakeProjectFile(const std::string& name, size_t bytes) {
        MakeHostFile("proj/" + name, std::string(bytes, 'x'));
    }

    std::unique_ptr<MgrProject> project;
};

// A manager whose current stream a test can replace with its own object.
class OpenMgr : public BasicSessionFileMgr {
public:
    using BasicSessionFileMgr::BasicSessionFileMgr;
    using BasicSessionFileMgr::operator=;
    // The handle takes the object; the rate flag follows the object's kind and "TVSystem" as
    // OpenStream sets it.
    void Put(DVDBaseStream* stream) {
        stream_->Reset(stream);
        rateFlag_ =
            stream_->IsVideoOrStill() && static_cast<uint32_t>(stream_->GetStreamInfo().GetTVSystem()) == 2;
    }
    CountedPtr<DVDBaseSession> SessionHolder() { return GetSession().GetHolder(); }
    bool HasParamManager() const noexcept { return paramManager_ != nullptr; }
};

} // namespace mgrtest
