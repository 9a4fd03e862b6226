// The map builder over damaged video: streams of nothing but repeated sequence or GOP header codes are
// refused as before with one map entry, however long they are, and a stream whose pictures stop at
// such damage keeps the map of the pictures before it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileSpec.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/StreamFileSchemas.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// An MPEG-1 sequence header of 352x240 4:3 pictures at 29.97 Hz and 1,150,000 bit/s, and a GOP header
// at 0:00:00.
const std::string kDamageSequenceHeader("\x00\x00\x01\xB3\x16\x00\xF0\xC4\x02\xCE\xE0\x18", 12);
const std::string kDamageGOPHeader("\x00\x00\x01\xB8\x00\x08\x00\x00", 8);

std::string Repeated(const std::string& unit, size_t bytes) {
    std::string out;
    out.reserve(bytes + unit.size());
    while (out.size() < bytes) out += unit;
    return out;
}

// The entries of the first stream file the builder made; -1 when it made none.
int64_t DamageEntryCount(streamobj::Summary& summary) {
    auto files = summary.editor.GetStreamFileArray();
    if (files.GetCount() == 0) return -1;
    Stream::StreamFileEditor file = files.GetAt(0);
    Stream::MPEGMapEditor map;
    file.GetMPEGMap(map);
    return map.GetEntryPoints().GetCount();
}

// The entries' presentation times (90 kHz) of the first stream file.
std::vector<uint32_t> DamageEntryTimes(streamobj::Summary& summary) {
    std::vector<uint32_t> times;
    auto files = summary.editor.GetStreamFileArray();
    if (files.GetCount() == 0) return times;
    Stream::StreamFileEditor file = files.GetAt(0);
    Stream::MPEGMapEditor map;
    file.GetMPEGMap(map);
    Stream::EntryArray entries = map.GetEntryPoints();
    for (uint32_t i = 0; i < entries.GetCount(); ++i) times.push_back(entries.GetAt(i).GetPTS());
    return times;
}

class DamagedVideoMapTest : public streamobj::FilesTest {
protected:
    // Maps the bytes as the file `name`; the code and text of what the builder raised ("0" when nothing).
    std::string Map(const std::string& name, const std::string& bytes, streamobj::Summary& summary) {
        WriteBytes(File(name), bytes);
        try {
            MPEGMapBuilder builder(summary.editor);
            builder.ParseFile(FileSpec(File(name)), Tickler());
        } catch (const KV_X& error) {
            return std::to_string(error.GetError()) + " " + error.what();
        }
        return "0";
    }
};

struct DamageCase {
    const char* name;
    std::string lead;   // what comes before the repeated unit
    std::string unit;   // the header code repeated
    const char* raised; // what the refusal says
};

// Each damaged stream at 100 kB and at ten times that: the same refusal, and one entry at both sizes
// (not one per header code, which made memory grow by some 200 bytes a byte of input).
TEST_F(DamagedVideoMapTest, RepeatedHeaderCodesAreRefusedWithOneEntryAtAnyLength) {
    const DamageCase cases[] = {
        {"sequence headers", "", kDamageSequenceHeader, "-26399 Error parsing sequence header"},
        {"GOP headers", kDamageSequenceHeader, kDamageGOPHeader, "-26399 Error parsing group_start_code"},
        {"sequence and GOP headers", "", kDamageSequenceHeader + kDamageGOPHeader,
         "-26399 Error parsing group_start_code"},
    };
    for (const DamageCase& c : cases) {
        for (const size_t bytes : {size_t(100000), size_t(1000000)}) {
            streamobj::Summary summary;
            const std::string raised = Map("damaged.m1v", c.lead + Repeated(c.unit, bytes), summary);
            EXPECT_EQ(raised, c.raised) << c.name << " " << bytes;
            EXPECT_EQ(DamageEntryCount(summary), 1) << c.name << " " << bytes;
        }
    }
}

// A stream of good pictures, then repeated sequence headers, then the good pictures again: the map is
// the map of the good pictures before the damage, entry for entry, as it always was (nothing after
// the damage is timed).
TEST_F(DamagedVideoMapTest, PicturesBeforeTheDamageKeepTheirMap) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
    const std::filesystem::path clip = HostOf(File("good.m1v"));
    int status = 0;
    const std::string said = outsidetool::Run(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=352x240:rate=30000/1001 -t 2 -threads 1 "
        "-c:v mpeg1video -b:v 1150k -g 15 -bf 2 -f mpeg1video '" +
            clip.string() + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << said;
    std::ifstream in(clip, std::ios::binary);
    const std::string good(streamrest::ReadRest(in));
    ASSERT_GT(good.size(), 1000u);
    // The good stream without a sequence end code, so that the damage follows its last picture.
    const std::string end("\x00\x00\x01\xB7", 4);
    const bool ended = good.compare(good.size() - 4, 4, end) == 0;
    const std::string open = ended ? good.substr(0, good.size() - 4) : good;

    streamobj::Summary alone;
    ASSERT_EQ(Map("alone.m1v", open, alone), "0");
    const std::vector<uint32_t> expected = DamageEntryTimes(alone);
    ASSERT_GE(expected.size(), 4u); // 2 s in GOPs of 15 pictures

    streamobj::Summary damaged;
    EXPECT_EQ(Map("damaged.m1v", open + Repeated(kDamageSequenceHeader, 200000) + good, damaged), "0");
    EXPECT_EQ(DamageEntryTimes(damaged), expected);
}

} // namespace
