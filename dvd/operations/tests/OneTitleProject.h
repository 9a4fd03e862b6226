// The project a build is measured and tested on: a sink in the image script, and one title made of an
// imported MPEG program stream's video and audio, with a chapter and a first play that jumps to it.
// Free of test frameworks, so that the build's tests and benchmarks make the same project.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"

namespace onetitle {

// The volume "DISC" of the project file `projectFile`, built from the authoring folder (included as
// 0) into `sinkPath`: a folder or an image file.
inline void SetBuildSink(DREditor& project, const std::string& projectFile, bool folderSink,
                         const std::string& sinkPath) {
    project.SetProjectFile(FileSpec(projectFile));
    project.GetVolInfo().SetDisk_name(u"DISC");
    Image::ImageScript script = project.GetImageScript();
    Image::ImageSource source;
    script.GetSource(source);
    Image::FileDescriptor folder;
    source.GetAuthoringScriptFolder(folder);
    folder.SetIsAuthoringScript(true);
    folder.SetIncludeAs(static_cast<Image::as_inclusions>(0));
    Image::ImageSink sink;
    script.GetSink(sink);
    sink.SetIsFolder(folderSink);
    sink.SetPathName(sinkPath);
}

// Imports the program stream `source` into a new session-file entry and makes of its video and audio
// stream one title in its own title set, playing the video's duration, with chapters at 0 and at the
// legal position nearest `chapterNear` seconds (answered in `chapterAt`), and a first play that jumps
// to it. False, with nothing but the entry and its streams added, when the import gives other than a
// video and an audio stream or no legal position is found. Import errors pass on.
inline bool AddOneTitle(DREditor& project, const std::string& source, double chapterNear, double& chapterAt) {
    SFEditor entry = project.GetSessionFilesSet().AddNew();
    const std::string name = entry.GetName();
    std::vector<DVDStream> made;
    {
        BasicSessionFileMgr manager(project, name);
        manager.GetSession().ImportFile(FileSpec(source), 6, 0, made, Tickler());
    }
    if (made.size() != 2) return false;
    const double duration = made[0].GetStreamInfo().GetDuration();
    PGCEditor title;
    project.AddPGC(title);
    title.SetUserPlayTime(duration);
    for (int32_t type : {1, 2}) {
        const DVDStream& stream = made[type - 1];
        SegmentEditor segment = title.InsertTrackOfType(type, true).AppendSegment();
        segment.GetStreamRef().SetSFRef(name);
        segment.GetStreamRef().SetStreamID(stream.GetUniqueID());
        segment.SetStreamClassType(stream.GetStreamInfo().GetStreamClassType());
        segment.SetPgcRelativePlayTime(duration);
    }
    NavLayout::PlaceTitleInOwnTitleSet(project, title);
    if (!MovieBuilding::FindLegalEntryPointTime(title, chapterNear, chapterAt)) return false;
    EntryPointEditor chapter = title.InsertEntryPointAtTime(chapterAt);
    chapter.SetPgcRelativeTime(chapterAt);
    chapter.SetIsPTT(true);
    chapter.SetBPointType("PGENTRY");
    PGCEditor firstPlay;
    project.AddPGC(firstPlay);
    NavLayout::PlacePGC(project, firstPlay, 1, true, "", 0, 0, 0, true);
    CommandArray commands = firstPlay.GetPreCommandArray();
    CommandEditor jump = CommandLinks::InsertCommandAt(commands, 0);
    CommandLinks::SetLinkToPGC(jump, title);
    return true;
}

} // namespace onetitle
