// The launcher's command-file reader over command files of 10,000 and 100,000 option lines (it grows
// linearly), beside reading the same file's lines with fgets alone.
#include "outside/win32/Process.h"
#include "tools/launcher/reader/CommandFileReader.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// A command file of n lines /F:<name> in the temporary folder, removed at the end.
class CommandFile {
public:
    explicit CommandFile(int64_t lines) {
        char name[] = "/tmp/launcher-bench-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) return;
        close(fd);
        host_ = name;
        FILE* file = std::fopen(name, "w");
        if (file == nullptr) return;
        for (int64_t i = 0; i < lines; ++i) std::fprintf(file, "/F:\"page %lld.zql\" /A:ON\n", (long long)i);
        std::fclose(file);
        path_ = win32::HostPathToDriveC(host_);
    }
    ~CommandFile() {
        if (!host_.empty()) std::remove(host_.c_str());
    }
    const std::string& Host() const { return host_; }
    const std::string& Path() const { return path_; }

private:
    std::string host_, path_;
};

class NullSink : public launcher::MessageSink {
public:
    void Output(const char*) override {}
};

// state.range(0): the lines of the file.
void BM_CommandFileReader(benchmark::State& state) {
    const CommandFile file(state.range(0));
    if (file.Path().empty()) return state.SkipWithError("no command file");
    launcher::CommandFileReader reader;
    NullSink sink;
    reader.SetSink(&sink);
    launcher::TextOption page;
    launcher::FlagOption automatic;
    reader.AddCommand("F", &page, 0);
    reader.AddCommand("A", &automatic, 0);
    const std::string line = "/FC:" + launcher::QuoteWord(file.Path());
    for (auto _ : state)
        if (!reader.parseCommandLine(0, line.c_str())) return state.SkipWithError("the file was refused");
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CommandFileReader)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The reference: the same file's lines read with fgets.
void BM_FgetsLines(benchmark::State& state) {
    const CommandFile file(state.range(0));
    for (auto _ : state) {
        FILE* in = std::fopen(file.Host().c_str(), "r");
        if (in == nullptr) return state.SkipWithError("no command file");
        char text[2048];
        int64_t lines = 0;
        while (std::fgets(text, sizeof text, in) != nullptr) ++lines;
        std::fclose(in);
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FgetsLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
