// Speed of the AAF converter Hobrin as a user runs it (parse, definitions, save), on descriptions of n
// and 10n definitions of classes and types, beside xmllint reading the same description, so that the
// converter's growth shows against the parse alone.
#include <benchmark/benchmark.h>

#include "bench/BenchHostFolder.h"
#include "bench/BenchPaths.h"
#include "bench/BenchShell.h"
#include "bench/BenchSmoke.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// The benchmark's own folder for what it writes, removed when the program ends.
const std::filesystem::path& Folder() {
    static const BenchHostFolder folder("hobrin-bench", 'H');
    return folder.path();
}

// A description of `count` definitions, written once per count: half of them new classes, half new
// types (renames of Int32); its path. (Properties of their own would be bound by the file's 32,768
// local identifications of properties.)
const std::string& Definitions(int count) {
    static std::map<int, std::string> made;
    auto found = made.find(count);
    if (found != made.end()) return found->second;
    const std::filesystem::path path = Folder() / ("definitions-" + std::to_string(count) + ".xml");
    std::ofstream out(path);
    out << "<AAF xmlns=\"urn:x-hobrin:aaf-description\"><MetaDictionary><TypeDefinitions>\n";
    char id[64];
    for (int i = 0; i < count / 2; ++i) {
        std::snprintf(id, sizeof id, "{%08X-0003-0004-0102-030405060708}", unsigned(i));
        out << "<TypeDefinitionRename><Identification>" << id << "</Identification><Name>Number " << i
            << "</Name><RenamedType>Int32</RenamedType></TypeDefinitionRename>\n";
    }
    out << "</TypeDefinitions><ClassDefinitions>\n";
    for (int i = 0; i < count - count / 2; ++i) {
        std::snprintf(id, sizeof id, "{%08X-0001-0002-0102-030405060708}", unsigned(i));
        out << "<ClassDefinition><Identification>" << id << "</Identification><ParentClass>InterchangeObject"
            << "</ParentClass><Name>Class " << i
            << "</Name><IsConcrete>True</IsConcrete></ClassDefinition>\n";
    }
    out << "</ClassDefinitions></MetaDictionary></AAF>\n";
    return made.emplace(count, path.string()).first->second;
}

void BM_HobrinDefinitions(benchmark::State& state) {
    const std::string program = BenchPath("HOBRIN");
    if (program.empty()) return state.SkipWithError("the Hobrin program is not listed");
    RunShellTimed(state, "'" + program + "' '" + Definitions(int(state.range(0))) + "' >/dev/null 2>&1", 1);
}
// The smoke run (bench/BenchSmoke.h) converts 1,000 definitions only.
BENCHMARK(BM_HobrinDefinitions)
    ->Arg(BenchSmokeOr(10000, 1000))
    ->Apply(BenchLargerArgs<100000>)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_XmllintDefinitions(benchmark::State& state) {
    RunShellTimed(state, "xmllint --noout '" + Definitions(int(state.range(0))) + "'", 1);
}
BENCHMARK(BM_XmllintDefinitions)
    ->Arg(BenchSmokeOr(10000, 1000))
    ->Apply(BenchLargerArgs<100000>)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
