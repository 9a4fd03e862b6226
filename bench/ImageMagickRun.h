// Times ImageMagick's convert on the benchmark's own input bytes, as the outside reference beside a
// routine of ours: the bytes are written once to a scratch folder, the command runs once per iteration
// (its time includes reading and writing the raw files), and the folder is removed afterwards.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

// `arguments` follow "/usr/bin/convert"; in them, {in} and {out} stand for the input and output files.
inline void RunImageMagick(benchmark::State& state, const std::vector<uint8_t>& input,
                           std::string arguments) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-magick-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    for (const auto& [name, file] : {std::pair{"{in}", "in.raw"}, std::pair{"{out}", "out.raw"}})
        for (size_t at = arguments.find(name); at != std::string::npos; at = arguments.find(name))
            arguments.replace(at, std::string(name).size(), (folder / file).string());
    const std::string command = "/usr/bin/convert " + arguments;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("/usr/bin/convert failed");
            break;
        }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
