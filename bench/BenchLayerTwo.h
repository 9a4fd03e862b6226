// What the benchmarks of the Layer II encoder share: the host program in B:\app with the encoder's
// table files beside it, and 48 kHz 16-bit stereo PCM written as a canonical WAV file for the outside
// encoders.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchDrive.h"
#include "outside/win32/Process.h"

namespace benchlayertwo {

// `app` is the host folder of B:\app; `tables` the folder of the encoder's table files.
inline void InstallHostProgram(const std::filesystem::path& app, const std::filesystem::path& tables) {
    std::filesystem::create_directories(app / "components" / "tables");
    std::ofstream(app / "prog.exe") << "program";
    for (const char* name : {"alloc_0", "alloc_1", "alloc_2", "alloc_3", "absthr_0", "absthr_1", "absthr_2"})
        std::filesystem::copy_file(tables / name, app / "components" / "tables" / name,
                                   std::filesystem::copy_options::overwrite_existing);
    win32::SetHostProgramPathForTesting("B:\\app\\prog.exe");
}

// Interleaved 16-bit little-endian stereo at 48 kHz behind a 44-byte PCM header.
inline void WriteStereoWav(const std::string& path, const std::vector<uint8_t>& pcm) {
    std::ofstream file(path, std::ios::binary);
    const auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) file.put(char((v >> (8 * i)) & 0xFF));
    };
    file << "RIFF";
    le(uint32_t(36 + pcm.size()), 4);
    file << "WAVEfmt ";
    le(16, 4), le(1, 2), le(2, 2), le(48000, 4), le(192000, 4), le(4, 2), le(16, 2);
    file << "data";
    le(uint32_t(pcm.size()), 4);
    file.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size()));
}

// `frames` frames at 48 kHz of a 440 Hz tone (left) and a 997 Hz tone (right) of amplitude 9000, with
// seeded Gaussian noise of deviation `noise` (none at 0) added, interleaved 16-bit little-endian.
inline std::vector<uint8_t> StereoTones(size_t frames, double noise) {
    std::mt19937 random(7);
    std::normal_distribution<double> hiss(0.0, noise > 0.0 ? noise : 1.0);
    std::vector<uint8_t> b(frames * 4);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < 2; ++c) {
            const double t = double(i) / 48000.0;
            double v = 9000 * std::sin(2 * M_PI * (c ? 997.0 : 440.0) * t);
            if (noise > 0.0) v += hiss(random);
            const auto s = uint16_t(int16_t(std::lround(std::fmax(-32768.0, std::fmin(32767.0, v)))));
            b[i * 4 + c * 2] = uint8_t(s & 0xFF);
            b[i * 4 + c * 2 + 1] = uint8_t(s >> 8);
        }
    return b;
}

// Drive B: (named after the benchmark) with the host program and the table files from `tables`, and
// the input PCM as the WAV file `wav` for the outside encoders.
struct EncoderBenchDrive {
    EncoderBenchDrive(const char* name, const std::filesystem::path& tables, const std::vector<uint8_t>& pcm)
        : drive(name) {
        InstallHostProgram(std::filesystem::path(drive.hostFolder()) / "app", tables);
        wav = (std::filesystem::path(drive.hostFolder()) / "in.wav").string();
        WriteStereoWav(wav, pcm);
    }
    BenchDrive drive;
    std::string wav;
};

} // namespace benchlayertwo
