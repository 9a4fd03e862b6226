// Tests of the MPEG key information readers over video made by ffmpeg at test time, checked
// against mediainfo's reading of the same files, and of the stream record they write. A missing tool
// fails the test.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/api/fsapi/tests/WinBackEndTest.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/system/Timecode.h"
#include "dvd/schemas/RectSchema.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/streams/MPEGKeyInfo.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace {

// Looks in /usr/bin only, although the commands themselves are found through the shell's PATH. A
// tool installed elsewhere therefore counts as missing.
bool KeyInfoToolPresent(const char* name) {
    const std::string path = std::string("/usr/bin/") + name;
    return access(path.c_str(), X_OK) == 0;
}

// Runs the command through the shell and collects its standard output. The exit status is dropped,
// and a pipe that can't be opened gives the same empty text as a silent command, so callers notice
// a failure only by what is missing afterwards.
std::string KeyInfoToolOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

// The first value mediainfo --Details=1 lists for a field, and the offset of its line.
struct ListedField {
    // The value starts at -1, which the digits-only pattern can't produce, so a field that
    // mediainfo doesn't list fails the comparison instead of matching a zero.
    uint64_t offset = 0;
    int64_t value = -1;
};

ListedField MediainfoListed(const std::string& details, const std::string& field) {
    // Three parts are matched: the offset in uppercase hexadecimal, the field name, then colons or
    // spaces up to a decimal number. The field goes into the pattern unescaped, so it must hold no
    // regex characters.
    const std::regex line("([0-9A-F]+) +" + field + "[: ]+(\\d+)");
    std::smatch m;
    ListedField f;
    if (std::regex_search(details, m, line)) {
        f.offset = std::stoull(m[1].str(), nullptr, 16);
        f.value = std::stoll(m[2].str());
    }
    return f;
}

// The offset of the first line naming a header, e.g. "0001E picture_start (8 bytes)".
int64_t MediainfoHeaderOffset(const std::string& details, const std::string& header) {
    // The single space required on both sides of the name keeps longer names that merely begin or
    // end with it from matching. For "0001E picture_start (8 bytes)" the answer is 0x1E, or 30.
    const std::regex line("([0-9A-F]+) " + header + " ");
    std::smatch m;
    if (!std::regex_search(details, m, line)) return -1;
    return static_cast<int64_t>(std::stoull(m[1].str(), nullptr, 16));
}

// Gives each test its own temporary folder. Tests make their streams there with Make or
// MakeSeveral, then pass the paths to Read, or wrap Bytes in a MemoryStream themselves when they
// need the raised error or the diagnostic output.
class KeyInfo : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/key_info_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_TRUE(KeyInfoToolPresent("ffmpeg")) << "ffmpeg is not installed";
    }
    void TearDown() override {
        // The folder name is still empty when mkdtemp failed, and then there is nothing to remove.
        if (!folder_.empty()) KeyInfoToolOutput("rm -rf '" + folder_ + "'");
    }
    // One stream to make: the file name inside the folder, the picture rate as ffmpeg spells it,
    // the number of pictures, and the codec, time code and format options that go before the
    // output path.
    struct Made {
        std::string name;
        std::string rate;
        int frames;
        std::string options;
    };
    // MPEG video elementary streams of the pictures at the rates, each closed by a sequence end code,
    // made by one ffmpeg run (the same bytes as one run each); answers their paths.
    std::vector<std::string> MakeSeveral(const std::vector<Made>& streams) {
        std::string inputs, outputs;
        std::vector<std::string> paths;
        // The index ties everything together: input i is mapped to output i, and its path is
        // returned at position i. Callers rely on this order to match paths with their own tables.
        for (size_t i = 0; i < streams.size(); ++i) {
            const Made& s = streams[i];
            paths.push_back(folder_ + "/" + s.name);
            inputs += " -f lavfi -i testsrc2=size=720x480:rate=" + s.rate;
            outputs += " -map " + std::to_string(i) + ":v -frames:v " + std::to_string(s.frames) +
                       " -b:v 4M -g 15 -bf 2 " + s.options + " '" + paths.back() + "'";
        }
        KeyInfoToolOutput("ffmpeg -nostdin -hide_banner -loglevel error -y" + inputs + outputs + " 2>&1");
        for (const std::string& path : paths) {
            // Append mode keeps what ffmpeg wrote, but also creates a file that isn't there. After
            // a failed ffmpeg run the path holds just these four bytes, and the failure shows up
            // when the stream is read.
            std::ofstream end(path, std::ios::binary | std::ios::app);
            // The length is given explicitly because the code begins with zero bytes, which would
            // end a C string at once.
            end.write("\x00\x00\x01\xB7", 4);
        }
        return paths;
    }
    std::string Make(const std::string& name, const std::string& rate, int frames,
                     const std::string& options) {
        return MakeSeveral({{name, rate, frames, options}})[0];
    }
    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(file));
    }
    // Reads the key information of a file through a byte stream, the diagnostic output kept aside.
    static void Read(const std::string& path, MPEGKeyInfo& key, PictureHeaderInfo* picture = nullptr,
                     PictureCodingValues* coding = nullptr) {
        MemoryStream file(Bytes(path));
        // Start and Take are paired on both ways out. The catch block ends the capture before
        // passing the error on, so a throwing read doesn't leave it running for the next test.
        debugcapture::Start();
        try {
            ReadKeyInfoFromVideoStream(&file, key, picture, coding);
        } catch (...) {
            debugcapture::Take();
            throw;
        }
        debugcapture::Take();
    }
    std::string folder_;
};

TEST_F(KeyInfo, DropFrameTimeCodeAndHeadersMatchMediainfo) {
    ASSERT_TRUE(KeyInfoToolPresent("mediainfo")) << "mediainfo is not installed";
    // The semicolon before the picture number asks ffmpeg for a drop-frame time code, which is
    // what makes the mode below 3 and not 19.
    const std::string path =
        Make("tc.m2v", "30000/1001", 6, "-c:v mpeg2video -threads 1 -timecode '01:02:03;04' -f mpeg2video");
    MPEGKeyInfo key;
    PictureHeaderInfo picture;
    PictureCodingValues coding;
    Read(path, key, &picture, &coding);
    // Code 0 is a valid rate, 29.97 pictures a second, and not a sign that nothing was read.
    EXPECT_EQ(key.frameRateCode, 0);
    EXPECT_EQ(key.tvSystem, 2);
    EXPECT_EQ(key.timecodeMode, 3);
    EXPECT_EQ(key.mpeg2, 1);
    EXPECT_EQ(key.width, 720);
    EXPECT_EQ(key.height, 480);
    EXPECT_FALSE(key.isStill);
    EXPECT_EQ(key.startTime.GetTCMode(), 3);
    EXPECT_EQ(key.startTime.GetVideoRate(), kVideoRateNTSC);
    double seconds = 0;
    TCString2Seconds(&seconds, "01;02;03;04", kTCMode2997DF, nullptr);
    EXPECT_NEAR(key.startTime.GetSeconds(), seconds, 1e-6);
    // Worked by hand: 01:02:03 is 3723 s, so the label is number 3723 * 30 + 4 = 111694.
    // Drop-frame skips two labels in each minute except every tenth, here 62 - 6 = 56 minutes,
    // which leaves 111582 pictures of 1001/30000 s, or about 3723.119 s.
    EXPECT_NEAR(seconds, (4 + 3723 * 30 - 2 * 56) * 1001.0 / 30000.0, 1e-6);

    const std::string details = KeyInfoToolOutput("mediainfo --Details=1 '" + path + "'");
    EXPECT_EQ(static_cast<int64_t>(picture.position), MediainfoHeaderOffset(details, "picture_start"));
    EXPECT_EQ(picture.temporalReference, MediainfoListed(details, "temporal_reference").value);
    EXPECT_EQ(picture.pictureCodingType, MediainfoListed(details, "picture_coding_type").value);
    // The sequence header carries only the low 18 bits of the bit rate, and MPEG-2 puts the higher
    // ones in the sequence extension. The mask cuts the key's value down to the part mediainfo
    // lists for the header field.
    EXPECT_EQ(key.bitRateValue & 0x3FFFF, MediainfoListed(details, "bit_rate_value").value);
    // The key holds the aspect ratio counted from zero, one less than the coded field: a coded 2
    // is kept as 1.
    EXPECT_EQ(key.aspectCode + 1, MediainfoListed(details, "aspect_ratio_information").value);
    EXPECT_EQ(coding.extensionPresent, 1);
    // In MPEG-2 a picture structure of 3 is a whole frame, as opposed to a single field.
    EXPECT_EQ(coding.pictureStructure, 3);
}

TEST_F(KeyInfo, GOPTimeCodeText) {
    GOPHeaderInfo gop;
    gop.hours = 1;
    gop.minutes = 2;
    gop.seconds = 3;
    gop.pictures = 4;
    // Numbers below ten are padded with a blank, not a zero, so the text is always eleven
    // characters for two-digit parts.
    EXPECT_EQ(GOPTimeCodeText(gop), " 1: 2: 3: 4");
    gop.hours = 23;
    gop.minutes = 59;
    gop.seconds = 10;
    gop.pictures = 24;
    EXPECT_EQ(GOPTimeCodeText(gop), "23:59:10:24");
    // PAL: 25 pictures a second, whatever drop_frame_flag says.
    gop.dropFrameFlag = 1;
    MovieSeconds pal;
    GOPTimeToMovieSeconds(gop, 1, pal);
    EXPECT_EQ(pal.GetTCMode(), 6);
    EXPECT_EQ(pal.GetVideoRate(), kVideoRatePAL);
    // 82800 + 3540 + 10 = 86350 s, and 24 pictures of 1/25 s add 0.96 s.
    EXPECT_NEAR(pal.GetSeconds(), 23 * 3600 + 59 * 60 + 10 + 24 / 25.0, 1e-6);
}

TEST_F(KeyInfo, FrameRatesMapToCodesModesAndRecords) {
    RegisterStreamEditorPrototypes();
    // Each row gives ffmpeg's rate and time code, then the expected rate code, TV system, time
    // code mode and recorded frame rate. 50 and 59.94 pictures a second are recorded at half their
    // rate, as 25 and 29.97. At 30 and 29.97 the separator before the last number picks the mode:
    // a colon gives 2 or 19, a semicolon 20 or 3.
    const struct {
        const char* rate;
        const char* timecode;
        int32_t code;
        int32_t tv;
        int32_t mode;
        double frameRate;
    } cases[] = {
        {"24", "00:00:10:00", 3, 2, 5, 24.0},
        {"25", "00:00:10:00", 1, 1, 6, 25.0},
        {"50", "00:00:10:00", 1, 1, 6, 25.0},
        {"30", "00:00:10:00", 2, 2, 2, 30.0},
        {"30", "00:00:10;00", 2, 2, 20, 30.0},
        {"30000/1001", "00:00:10:00", 0, 2, 19, 30000.0 / 1001.0},
        {"60000/1001", "00:00:10;00", 0, 2, 3, 30000.0 / 1001.0},
    };
    std::vector<Made> streams;
    for (const auto& c : cases) {
        // The file is named after the row's position, because the rate alone would give both 30 Hz
        // rows the same file.
        streams.push_back(
            {"r" + std::to_string(streams.size()) + ".m2v", c.rate, 2,
             std::string("-c:v mpeg2video -threads 1 -timecode '") + c.timecode + "' -f mpeg2video"});
    }
    const std::vector<std::string> paths = MakeSeveral(streams);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string& path = paths[i];
        SCOPED_TRACE(std::string(c.rate) + " " + c.timecode);
        MPEGKeyInfo key;
        Read(path, key);
        EXPECT_EQ(key.frameRateCode, c.code);
        EXPECT_EQ(key.tvSystem, c.tv);
        EXPECT_EQ(key.timecodeMode, c.mode);

        // A new tree for each row, so that a value written for one rate can't satisfy the checks
        // of the next. The root stays in scope while the editor works on the nodes below it.
        NodePtr root(new AVTree(InternName("StreamFile")));
        AVTreeMultiNode* file = root->AsMultiNode();
        AVTreeMultiNode* infoNode = file->AddChild(new AVTree(InternName("StreamInfo"))).AsMultiNode();
        Stream::StreamInfoEditor info(EditorLocator{infoNode, file, AVUndoAccessor(), nullptr});
        info.BindSchema(8);
        WriteKeyInfo(key, info);
        // 24 frames per second last 1/24 s each.
        EXPECT_NEAR(info.GetFrameRate(), c.frameRate, 1e-9);
        EXPECT_NEAR(info.GetStartTime(), key.startTime.GetSeconds(), 1e-9);
        // The comparison above would also hold if both times were zero. Every row starts at ten
        // seconds, so this proves that the time code was really read.
        EXPECT_GT(info.GetStartTime(), 9.9);
        // The key keeps the bit rate in the header's units of 400 bit/s, while the record holds
        // plain bits per second: 10000 would become 4,000,000.
        EXPECT_EQ(info.GetBitRate(), key.bitRateValue * 400u);
        EXPECT_EQ(static_cast<uint32_t>(info.GetTVSystem()), static_cast<uint32_t>(c.tv));
        EXPECT_EQ(info.GetTCFormat(), static_cast<uint32_t>(c.mode));
        EXPECT_EQ(static_cast<uint32_t>(info.GetCompression()), 1u);
        EXPECT_EQ(static_cast<uint32_t>(info.GetAspectRatio()), static_cast<uint32_t>(key.aspectCode));
        EXPECT_EQ(info.GetProgSeq(), key.progressiveSequence);
        RectEditor rect;
        info.GetFrameRect(rect);
        EXPECT_EQ(rect.GetLeft(), 0);
        EXPECT_EQ(rect.GetTop(), 0);
        // Right and bottom equal the width and height, so they lie one past the last column and
        // row.
        EXPECT_EQ(rect.GetRight(), 720);
        EXPECT_EQ(rect.GetBottom(), 480);
    }
    EXPECT_DOUBLE_EQ(KeyInfoFrameDuration(3), 1.0 / 24.0);
    EXPECT_DOUBLE_EQ(KeyInfoFrameDuration(0), 1001.0 / 30000.0);
    // Code 7, which no row above yields, has a duration of zero. Check for that before dividing by
    // the result.
    EXPECT_DOUBLE_EQ(KeyInfoFrameDuration(7), 0.0);
}

TEST_F(KeyInfo, FilmRateIsRefusedWithItsMessage) {
    const std::string path = Make("film.m2v", "24000/1001", 2, "-c:v mpeg2video -threads 1 -f mpeg2video");
    // The stream is read here without the Read helper, which discards the diagnostic output that
    // this test has to inspect.
    MemoryStream file(Bytes(path));
    MPEGKeyInfo key;
    debugcapture::Start();
    // Zero stands for "nothing raised", so a read that succeeds fails the code check below.
    int32_t code = 0;
    std::string why;
    try {
        ReadKeyInfoFromStream(&file, key, nullptr, nullptr);
    } catch (const KV_X& e) {
        code = e.GetError();
        why = e.what();
        EXPECT_EQ(e.GetDomain(), kDomainDVD);
    }
    // The reason travels with the error instead of a line of its own.
    const std::string out = debugcapture::Take();
    EXPECT_EQ(out.find("GetKeyInfoFromMPEG"), std::string::npos) << out;
    EXPECT_EQ(code, kKeyInfoRateNotSupported);
    EXPECT_EQ(why, "the picture rate 23.976 a second is not supported");
}

TEST_F(KeyInfo, StillsMpeg1AndRefusedStreams) {
    // The first two streams differ only in their number of pictures, which is what decides between
    // a still and a moving stream.
    const std::vector<std::string> paths =
        MakeSeveral({{"one.m2v", "25", 1, "-c:v mpeg2video -threads 1 -f mpeg2video"},
                     {"two.m2v", "25", 2, "-c:v mpeg2video -threads 1 -f mpeg2video"},
                     {"one.m1v", "25", 3, "-c:v mpeg1video -threads 1 -f mpeg1video"}});
    MPEGKeyInfo one;
    Read(paths[0], one);
    EXPECT_TRUE(one.isStill);
    MPEGKeyInfo two;
    Read(paths[1], two);
    EXPECT_FALSE(two.isStill);

    MPEGKeyInfo mpeg1;
    Read(paths[2], mpeg1);
    EXPECT_EQ(mpeg1.mpeg2, 0);
    // MPEG-1 has no sequence extension to carry the progressive flag, so it stays false.
    EXPECT_FALSE(mpeg1.progressiveSequence);
    EXPECT_EQ(mpeg1.frameRateCode, 1);

    // Made apart from MakeSeveral because this is a multiplexed file, and that helper would append
    // a video sequence end code to it.
    const std::string ps = folder_ + "/ps.mpg";
    KeyInfoToolOutput(
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=720x480:rate=25 "
        "-frames:v 3 -c:v mpeg2video -threads 1 -f dvd '" +
        ps + "' 2>&1");
    // A program stream has an error code of its own. Empty input and 5000 equal bytes, in which no
    // 00 00 01 start code can occur, share the one for data that isn't MPEG.
    const struct {
        std::vector<uint8_t> bytes;
        int32_t code;
    } refused[] = {{Bytes(ps), kKeyInfoProgramStream},
                   {{}, kKeyInfoNotMPEG},
                   {std::vector<uint8_t>(5000, 0x47), kKeyInfoNotMPEG}};
    for (const auto& r : refused) {
        MemoryStream file(r.bytes);
        MPEGKeyInfo key;
        int32_t code = 0;
        try {
            ReadKeyInfoFromVideoStream(&file, key, nullptr, nullptr);
        } catch (const KV_X& e) {
            code = e.GetError();
        }
        EXPECT_EQ(code, r.code);
    }
    // A stream cut before its GOP header: the parser's code with the text.
    std::vector<uint8_t> cut = Bytes(folder_ + "/two.m2v");
    // Twenty bytes can't reach the GOP header: the sequence header takes at least 12, and the
    // MPEG-2 sequence extension after it another 10.
    cut.resize(20);
    MemoryStream file(cut);
    MPEGKeyInfo key;
    std::string text;
    debugcapture::Start();
    try {
        ReadKeyInfoFromStream(&file, key, nullptr, nullptr);
    } catch (const KV_X& e) {
        text = e.what();
    }
    debugcapture::Take();
    EXPECT_EQ(text, "Error parsing group_start_code");
}

// The path form over drive T: (a temporary folder).
class KeyInfoDrive : public wintest::WinBackEnd {};

TEST_F(KeyInfoDrive, PathForm) {
    ASSERT_TRUE(KeyInfoToolPresent("ffmpeg")) << "ffmpeg is not installed";
    // ffmpeg writes through the host path, and the reader then opens the same file as T:\p.m2v.
    const std::string host = (Host() / "p.m2v").string();
    KeyInfoToolOutput(
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=720x480:rate=25 "
        "-frames:v 2 -c:v mpeg2video -threads 1 -f mpeg2video '" +
        host + "' 2>&1");
    MPEGKeyInfo key;
    std::string failure;
    debugcapture::Start();
    try {
        ReadKeyInfoFromPath("T:\\p.m2v", key, nullptr, nullptr);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    debugcapture::Take();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(key.frameRateCode, 1);
    EXPECT_EQ(key.width, 720);
    EXPECT_FALSE(key.isStill);
    // The path comes to 3 + 1100 + 4 = 1107 characters. It has to be refused with a KV_X, as does
    // the short path to a file that doesn't exist.
    const std::string tooLong = "T:\\" + std::string(1100, 'a') + ".m2v";
    EXPECT_THROW(ReadKeyInfoFromPath(tooLong.c_str(), key, nullptr, nullptr), KV_X);
    EXPECT_THROW(ReadKeyInfoFromPath("T:\\missing.m2v", key, nullptr, nullptr), KV_X);
}

} // namespace
