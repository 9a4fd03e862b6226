// The (S)VCD track sector writer filling 100 MB of VideoCD sectors (an ffmpeg-made 8-second VCD title
// multiplexed once by the formatter, its track file streamed again and again), against memcpy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDrive.h"
#include "bench/BenchSmoke.h"
#include "bench/MemcpyRatio.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/plan/SVCDTrackSectorWriter.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

// 10 MiB in the smoke run (bench/BenchSmoke.h).
const size_t kFillBenchBytes = BenchSmokeOr<size_t>(100, 10) * 1024 * 1024;
constexpr uint32_t kFillBenchRound = 64; // sectors a writer fills per call, as the track file writer does
constexpr double kFillBenchSeconds = 8.0;

// The title on B:, its session file, and the formatter that planned it over its volume plan.
struct FillBenchTitle {
    BenchDrive drive{"svcd_fill_sectors_bench"};
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor project;
    PGCEditor pgc;
    std::unique_ptr<SVCDVolumePlan> volume;
    std::unique_ptr<CSVCDFormatter> formatter;
    bool ready = false;

    FillBenchTitle() {
        if (!drive.mapped()) return;
        const std::string host = drive.hostFolder() + "/proj";
        const std::string command =
            "mkdir -p '" + host +
            "' && ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
            "testsrc=size=352x240:rate=30000/1001 -f lavfi -i sine=sample_rate=44100 -t 8 -threads 1 "
            "-c:v mpeg1video -b:v 1150k -maxrate 1150k -bufsize 327680 -g 18 -c:a mp2 -b:a 224k -ar 44100 "
            "-ac 2 -f vcd '" +
            host + "/vcd.mpg'";
        if (std::system(command.c_str()) != 0) return;
        try {
            Make();
        } catch (const std::exception&) {
            ready = false; // the benchmark reports the missing title
        }
    }

    // Imports the source, makes the title chain and multiplexes it; engine errors raise.
    void Make() {
        RegisterProjectEditorPrototypes();
        project = DREditor(root->AsMultiNode(), AVUndoAccessor());
        project.SetProjectFile(FileSpec("B:\\proj\\project.dvp"));
        project.SetProjectType(static_cast<eProjectType>(2));
        const std::string sfName = project.GetSessionFilesSet().AddNew().GetName();
        std::vector<DVDStream> made;
        {
            BasicSessionFileMgr manager(project, sfName);
            manager.GetSession().ImportFile(FileSpec("B:\\proj\\vcd.mpg"), 6, 0, made, Tickler());
        }
        if (made.size() != 2) return;
        pgc = project.GetPGCArray().Append();
        pgc.SetDomainType(4);
        pgc.SetUserPlayTime(kFillBenchSeconds);
        TrackEditor video = pgc.InsertTrackOfType(1, true);
        TrackEditor audio = pgc.InsertTrackOfType(2, true);
        for (int i = 0; i < 2; ++i) {
            SegmentEditor segment = (i == 0 ? video : audio).AppendSegment();
            segment.GetStreamRef().SetSFRef(sfName);
            segment.GetStreamRef().SetStreamID(made[size_t(i)].GetUniqueID());
            segment.SetEsRelativeStart(0.0);
            segment.SetPgcRelativeStartTime(0.0);
            segment.SetPgcRelativePlayTime(kFillBenchSeconds);
            segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(i == 0 ? 0x10001 : 0x30003));
        }
        volume = std::make_unique<SVCDVolumePlan>(project);
        const FileSpec folder("B:\\proj");
        volume->SetUp(&folder, "VOL", true);
        formatter = std::make_unique<CSVCDFormatter>(volume.get());
        if (formatter->BuildTracks() != 0 || formatter->Multiplex(Tickler()) != 0) return;
        ready = true;
    }
};

FillBenchTitle& FillTitle() {
    static FillBenchTitle title;
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    (void)title.drive.Use();
    return title;
}

// 100 MB of sectors: the title's track file opened and filled again and again, 64 sectors a call.
void BM_FillSectors100MB(benchmark::State& state) {
    FillBenchTitle& t = FillTitle();
    if (!t.ready) {
        state.SkipWithError("no title (ffmpeg or the bench drive missing)");
        return;
    }
    std::vector<uint8_t> round(size_t(kFillBenchRound) * 2324);
    RunAgainstMemcpy(state, kFillBenchBytes, [&] {
        size_t filled = 0;
        while (filled < kFillBenchBytes) {
            CountedPtr<SVCDTrackSectorWriter> writer = t.formatter->OpenTrackFile("AVSEQ01.DAT");
            uint32_t written = 0;
            do {
                writer->FillSectors(round.data(), uint32_t(round.size()), &written);
                filled += written;
                benchmark::DoNotOptimize(round.data());
            } while (written != 0 && filled < kFillBenchBytes);
        }
    });
    state.counters["track_sectors"] = double(t.formatter->sectorPlans[0].size());
}
BENCHMARK(BM_FillSectors100MB)->Unit(benchmark::kMillisecond);

} // namespace
