// The menu steps of a build: the menu compilation pass over the build copy, with the preparation
// of menu audio.
#include "dvd/operations/engine/MenuBuildSteps.h"

#include <map>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/engine/MenuCompiler.h"
#include "dvd/operations/media/MotionItemSource.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/engine/TranscodePass.h"
#include "dvd/session/engine/TranscodeUtilities.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/StatusTickler.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace {

using AuthoringMessages::kMenuBuildMessages;
const TesmarMessage& kBuildingMenus = kMenuBuildMessages[0];       // -46003
const TesmarMessage& kStepsNotInitialized = kMenuBuildMessages[1]; // -19001

constexpr uint32_t kMenuSessionType = 1;
constexpr int32_t kMenuVideoTrack = 1;
constexpr int32_t kMenuAudioTrack = 2;
// User operations a menu forbids: chapter search back and forward, forward and backward scan,
// pause.
constexpr uint32_t kMenuForbiddenOperations[] = {6, 7, 8, 9, 19};
// Menu audio behind moving video stops here, in seconds.
constexpr double kMenuAudioCap = 60.5;
// A progress fraction never reaches this: each render wait lasts until its job ends.
constexpr double kNoProgressLimit = 100.0;
// A menu picture longer than this many frames is moving video.
constexpr double kStillFrames = 1.5;

// Cuts the menu's audio to what it plays (at most 60.5 s behind moving video) and makes it 48 kHz
// 16-bit stereo PCM in a WAV file of a new session under "Transcodes"; the segment then plays that
// session's stream 1 from its start. Errors of the transcode pass on (the segment may then already
// name the new session).
void PrepareMenuAudio(DREditor& project, SegmentEditor& segment, bool longVideo, const Tickler& tickler) {
    StreamRefEditor ref = segment.GetStreamRef();
    BasicSessionFileMgr source(project, ref.GetSFRef(), ref.GetStreamID());
    DVDStream& audio = source.GetStream();
    const double start = segment.GetEsRelativeStart();
    double length = segment.GetPgcRelativePlayTime();
    if (longVideo && length > kMenuAudioCap) length = kMenuAudioCap;

    FileSpec parent = project.GetProjectFolder().GetChild("Transcodes");
    if (!parent.Exists()) parent.CreateFolder();
    const FileSpec folder =
        TranscodePass::MakeUniqueTranscodeFolder(parent, audio.GetDataFileSpec(0).GetName());

    SFEditor entry = project.GetSessionFilesSet().AddNew();
    BasicSessionFileMgr made(project, entry.GetName());
    DVDSession session = made.GetSession();
    ref.SetSFRef(entry.GetName());
    ref.SetStreamID(1);

    NodePtr copyTree, copyRoot;
    Stream::AudioEncParamsEditor target;
    TranscodePass::CopyAudioEncodeParams(project, copyTree, copyRoot, target);
    target.SetAudioSamplingRate(48000);
    target.SetAudioBitsPerChannel(16);
    target.SetAudioChannels(2);
    target.SetAudioFormat(static_cast<eAudioSelector>(0));
    target.SetPCMFormat(static_cast<ePCMAudioFormat>(1));
    TranscodeUtilities::TranscodeAudioStream(audio, session, folder, target, start, start + length, tickler);

    segment.SetEsRelativeStart(0.0);
    segment.SetPgcRelativePlayTime(length);
    session.Open(folder.GetChild(ReplaceExtension(folder.GetName(), ".ses", true)));
    made.OpenStream(1);
    segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(made.GetStream().GetStreamClassType()));
}

} // namespace

void RenderMotionMenus(DREditor& project, const Tickler& tickler) {
    RenderMotionMenus(project, tickler, MotionMenu::EngineRenderer());
}

void RenderMotionMenus(DREditor& project, const Tickler& tickler, MotionMenu::Renderer& renderer) {
    tickler.SetStatusText(CErrorMessageFinder().GetMessage(kBuildingMenus));
    std::vector<PGCEditor> pgcs;
    CollectMotionMenuPGCs(project, pgcs);
    // The renderer holds the pass's own handle on the caller's reporter until the pass ends.
    Tickler progress = tickler;
    struct Release {
        MotionMenu::Renderer& renderer;
        ~Release() { renderer.SetTickler(nullptr); }
    } release{renderer};
    renderer.SetTickler(&progress);
    for (PGCEditor& pgc : pgcs) {
        if (renderer.IsCancelled()) break;
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        RenderMotionMenuAndWait(pgc, menu, kNoProgressLimit, renderer);
    }
}

void CompileProjectMenus(DREditor& project, const Tickler& tickler) {
    TesmarStatusTickler status{tickler};
    status.SetMessageText(CErrorMessageFinder().GetMessage(kBuildingMenus));
    if (!project.IsValid()) ThrowTesmarMessage(kStepsNotInitialized);

    PGCArray pgcs = project.GetPGCArray();
    const double threshold =
        PGCStreamInfo::FrameDurationFor(project.GetOverview().GetIsNTSC()) * kStillFrames;
    // Session-file name to the chain that plays it, the last chain winning; byte-wise order.
    std::map<std::string, PGCEditor> menus;
    for (uint32_t p = 0, count = pgcs.GetCount(); p < count; ++p) {
        PGCEditor pgc = pgcs.GetAt(p);
        bool isMenu = false;
        TrackArray tracks = pgc.GetTrackArray();
        for (uint32_t t = 0, trackCount = tracks.GetCount(); t < trackCount; ++t) {
            SegmentArray segments = tracks.GetAt(t).GetStreamArray();
            for (uint32_t s = 0, segmentCount = segments.GetCount(); s < segmentCount; ++s) {
                const std::string name = segments.GetAt(s).GetStreamRef().GetSFRef();
                if (name.empty()) continue;
                SFEditor entry = project.GetSessionFileByName(name);
                if (!entry.IsValid() || uint32_t(entry.GetSFType()) != kMenuSessionType) continue;
                menus[name] = pgc;
                isMenu = true;
            }
        }
        if (!isMenu) continue;
        for (uint32_t operation : kMenuForbiddenOperations) pgc.SetUOP(operation, true);
        bool longVideo = false;
        TrackEditor video;
        if (pgc.FindTrackOfType(kMenuVideoTrack, video)) {
            SegmentEditor first = video.GetFirstSegment();
            longVideo = first.IsValid() && first.GetPgcRelativePlayTime() > threshold;
        }
        TrackEditor audio;
        if (pgc.FindTrackOfType(kMenuAudioTrack, audio)) {
            SegmentEditor first = audio.GetFirstSegment();
            if (first.IsValid()) PrepareMenuAudio(project, first, longVideo, tickler);
        }
    }

    status.SetTotal(int64_t(menus.size()));
    int64_t done = 0;
    for (auto& [name, pgc] : menus) {
        MenuCore::MenuEditor menu;
        project.GetSessionFileByName(name).GetMenu(menu);
        {
            DravelCore::MenuCompiler compiler(pgc, menu);
            compiler.Compile();
        }
        status.SetProgress(++done);
    }
}
