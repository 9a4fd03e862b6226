// Opening a session: answering from the project's summary of it against reading its session file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchDrive.h"
#include "dvd/files/FileRef.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/tree/AVTree.h"

namespace {

constexpr int kStreams = 200;

// A summary of kStreams audio streams, each over its own media file on B:, whose session file
// B:\movie.ses has been written; the summary is current, so a session made over it reads nothing.
struct SavedSession {
    BenchDrive drive{"session_open_bench"};
    NodePtr root{new AVTree(InternName("SessionFile"))};
    Stream::SessionFileEditor summary;

    SavedSession() {
        RegisterProjectEditorPrototypes();
        SetDefaultResolveFlags(kResolveKnownFolders);
        summary = Stream::SessionFileEditor(root->AsMultiNode(), nullptr);
        summary.SetCurrentVersion(kSessionCurrentVersion);
        for (int i = 1; i <= kStreams; ++i) {
            const std::string name = "clip" + std::to_string(i) + ".wav";
            if (FILE* media = std::fopen((drive.hostFolder() + "/" + name).c_str(), "wb")) std::fclose(media);
            Stream::StreamFileEditor file;
            summary.CreateStreamFileWithID(static_cast<uint32_t>(i), file);
            Stream::StreamInfoEditor info;
            file.GetStreamInfo(info).SetName(name);
            info.SetStreamClassType(static_cast<Stream::eStreamClassType>(0x30001));
            NodePtr node(new AVTree(InternName("File")));
            FileRef reference(node->AsMultiNode());
            reference.SetFromSpec(FileSpec("B:\\" + name), FileSpec("B:\\"));
            file.SetSingleSourceFile(reference);
        }
        DVDBaseSession session(summary, FileSpec("B:\\project.dvd"));
        session.Open(FileSpec("B:\\movie.ses"));
    }
};

SavedSession& Saved() {
    static SavedSession saved;
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    (void)saved.drive.Use();
    return saved;
}

void BM_SessionFromSummary(benchmark::State& state) {
    SavedSession& saved = Saved();
    for (auto _ : state) {
        DVDBaseSession session(saved.summary, FileSpec("B:\\project.dvd"));
        benchmark::DoNotOptimize(session.GetStreamCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kStreams);
}

void BM_SessionLoadingItsFile(benchmark::State& state) {
    SavedSession& saved = Saved();
    for (auto _ : state) {
        DVDBaseSession session(saved.summary, FileSpec("B:\\project.dvd"));
        session.Load();
        benchmark::DoNotOptimize(session.GetStreamCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kStreams);
}

} // namespace

BENCHMARK(BM_SessionFromSummary);
BENCHMARK(BM_SessionLoadingItsFile);
