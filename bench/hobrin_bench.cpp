// Speed of the AAF converter Hobrin as a user runs it, on descriptions of n and 10n class definitions
// (each with one property definition), beside xmllint reading the same description, so that the
// converter's growth shows against the parse alone.
#include <benchmark/benchmark.h>

#include "bench/BenchHostFolder.h"
#include "bench/BenchPaths.h"
#include "bench/BenchShell.h"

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

// A description of `count` new classes, written once per count; its path.
const std::string& Definitions(int count) {
    static std::map<int, std::string> made;
    auto found = made.find(count);
    if (found != made.end()) return found->second;
    const std::filesystem::path path = Folder() / ("definitions-" + std::to_string(count) + ".xml");
    std::ofstream out(path);
    out << "<AAF xmlns=\"urn:x-hobrin:aaf-description\"><MetaDictionary><ClassDefinitions>\n";
    char id[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(id, sizeof id, "{%08X-0001-0002-0102-030405060708}", unsigned(i));
        out << "<ClassDefinition><Identification>" << id << "</Identification><ParentClass>InterchangeObject"
            << "</ParentClass><Name>Class " << i << "</Name><IsConcrete>True</IsConcrete><Properties>"
            << "<PropertyDefinition><Identification>";
        std::snprintf(id, sizeof id, "{%08X-0003-0004-0102-030405060708}", unsigned(i));
        out << id << "</Identification><Name>Count " << i << "</Name>"
            << "<Type>{01010200-0000-0000-060E-2B3401040101}</Type><IsOptional>True</IsOptional>"
            << "<IsUniqueIdentifier>False</IsUniqueIdentifier></PropertyDefinition></Properties>"
            << "</ClassDefinition>\n";
    }
    out << "</ClassDefinitions></MetaDictionary></AAF>\n";
    return made.emplace(count, path.string()).first->second;
}

void BM_HobrinDefinitions(benchmark::State& state) {
    const std::string program = BenchPath("HOBRIN");
    if (program.empty()) return state.SkipWithError("the Hobrin program is not listed");
    RunShellTimed(state, "'" + program + "' '" + Definitions(int(state.range(0))) + "' >/dev/null 2>&1", 1);
}
BENCHMARK(BM_HobrinDefinitions)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_XmllintDefinitions(benchmark::State& state) {
    RunShellTimed(state, "xmllint --noout '" + Definitions(int(state.range(0))) + "'", 1);
}
BENCHMARK(BM_XmllintDefinitions)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
