// Outside programs judge the shifted sound: sox's frequency statistics read the dominant frequency of
// our output beside sox's own pitch effect and ffmpeg's rubberband filter on the same input (made by
// sox), and soxi the lengths of what they write. A missing program fails the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/pitch/PitchShiftEngine.h"
#include "audio/pitch/tests/Signals.h"

namespace {

using namespace audio;

constexpr int kRate = 44100;
const std::string kRaw = "-t raw -e floating-point -b 32 -L -r 44100 -c 1 ";

struct Folder {
    Folder() : path(std::filesystem::temp_directory_path() / ("umbrel-judges-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string operator/(const char* name) const { return (path / name).string(); }
    std::filesystem::path path;
};

// A command's standard output and error, and whether it ran.
bool Capture(const std::string& command, std::string* text) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[4096];
    text->clear();
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text->append(buffer, n);
    return pclose(pipe) == 0;
}

std::vector<float> ReadRaw(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<float> samples;
    unsigned char b[4];
    while (file.read(reinterpret_cast<char*>(b), 4)) {
        const uint32_t bits =
            uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        float f;
        std::memcpy(&f, &bits, 4);
        samples.push_back(f);
    }
    return samples;
}

void WriteRaw(const std::string& path, const std::vector<float>& samples) {
    std::ofstream file(path, std::ios::binary);
    for (float f : samples) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        const unsigned char b[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16),
                                    static_cast<unsigned char>(bits >> 24)};
        file.write(reinterpret_cast<const char*>(b), 4);
    }
}

// The frequency of the largest bin of sox's statistics over half a second from 1 s on.
double DominantFrequency(const std::string& input) {
    std::string text;
    EXPECT_TRUE(Capture("sox " + input + " -n trim 1 0.5 stat -freq", &text)) << text;
    return pitch_test::LargestBin(text);
}

long Samples(const std::string& file) {
    std::string text;
    EXPECT_TRUE(Capture("soxi -s " + file, &text)) << text;
    return std::strtol(text.c_str(), nullptr, 10);
}

TEST(OutsideJudges, ThreeSemitonesAgreeWithSoxAndRubberband) {
    Folder folder;
    const std::string in = folder / "in.raw";
    std::string text;
    ASSERT_TRUE(Capture("sox -n " + kRaw + in + " synth 2 sine 440 vol 0.5", &text)) << text;
    const std::vector<float> input = ReadRaw(in);
    ASSERT_EQ(input.size(), 2u * kRate);

    // Ours, in both modes, as the DSP drives the engine.
    for (const bool grains : {false, true}) {
        CPitchTracker tracker(1, kRate);
        CPitchShiftEngine engine(&tracker, kRate);
        engine.setPitch(300, grains ? 0.0f : 300.0f);
        std::vector<float> output(input.size());
        std::vector<float> work = input;
        for (size_t at = 0; at < work.size(); at += 512) {
            const int n = static_cast<int>(std::min<size_t>(512, work.size() - at));
            float* src[] = {work.data() + at};
            float* dst[] = {output.data() + at};
            tracker.analyse(src, 0, n);
            engine.process(dst, 0, n);
        }
        const std::string ours = folder / "ours.wav";
        WriteRaw(folder / "ours.raw", output);
        ASSERT_TRUE(Capture("sox " + kRaw + (folder / "ours.raw") + " " + ours, &text)) << text;
        EXPECT_EQ(Samples(ours), static_cast<long>(input.size()));
        const double oursFreq = DominantFrequency(ours);

        const std::string soxOut = folder / "sox.wav", rubberband = folder / "rubberband.wav";
        ASSERT_TRUE(Capture("sox " + kRaw + in + " " + soxOut + " pitch 300", &text)) << text;
        ASSERT_TRUE(
            Capture("ffmpeg -nostdin -loglevel error -y -threads 1 -filter_threads 1 -f f32le -ar 44100 "
                    "-ac 1 -i " +
                        in + " -af rubberband=pitch=1.189207115 " + rubberband,
                    &text))
            << text;
        const double soxFreq = DominantFrequency(soxOut), rubberbandFreq = DominantFrequency(rubberband);
        // Bins of about 10.8 Hz: the three agree within one, and near the true 523.25 Hz.
        EXPECT_NEAR(oursFreq, soxFreq, 10.8) << grains;
        EXPECT_NEAR(oursFreq, rubberbandFreq, 10.8) << grains;
        EXPECT_NEAR(oursFreq, 523.25, 10.8) << grains;
        EXPECT_EQ(Samples(soxOut), Samples(ours));
        EXPECT_EQ(Samples(rubberband), Samples(ours));
    }
}

} // namespace
