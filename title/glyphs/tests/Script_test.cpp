// Tests of character scripts: a record-only surface paints nothing and its replay paints the same
// pixels as drawing directly, locked scripts and copies take nothing more, the edits of the faces, the
// prepare and release calls around a replay with their context areas, and a stack painter replayed as a
// null colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "title/glyphs/Script.h"
#include "title/glyphs/Surface.h"
#include "title/glyphs/tests/OutlineBlocks.h"
#include "title/glyphs/tests/OutlineCachesFixture.h"

namespace script_test {

using namespace glyphs;
using namespace glyphs_test;

constexpr int32_t kWide = 64, kHigh = 48;

// Returns the block's full length on every call, however much was copied, so a caller can pass
// size 0 or a null buffer to learn the length first. A buffer shorter than the block gets only its
// first size bytes.
int32_t ServeSquare(void* context, uint16_t, uint8_t*, int32_t size, uint8_t* buffer, const GRFixedMatrix*) {
    static const Bytes block = LinePolygon({{0, 0}, {400, 0}, {400, 400}, {0, 400}});
    static_cast<void>(context);
    if (size > 0 && buffer != nullptr)
        std::memcpy(buffer, block.data(), std::min(size_t(size), block.size()));
    return int32_t(block.size());
}

// One character on the surface: a square of painter 2 at (x, 40).
void Character(CSurface* s, int32_t code, double x, uint32_t colour) {
    // With a script attached, the five surface calls leave one command each, in this order: types
    // 2, 3, 4, 9 and 5 in the record-only test. Moving a call here changes that expected list.
    NewCharacter(s, nullptr, 0, 400, &ServeSquare, code);
    GRFaceRecord face;
    face.size = 40.0;
    face.verticalScale = face.horizontalScale = 1.0;
    face.originX = x;
    face.originY = 40.0;
    SetFace(s, &face);
    const uint8_t ids[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    SetFragment(s, ids, 0, 0.0, 0.0, 0.0);
    SetColor(s, 2, colour);
    FinishCharacter(s, 1, 0, 0, 0);
}

struct Block {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kWide * kHigh, 0);
    // The record holds a bare pointer into pixels, so the block must outlive every surface made
    // from it. The row pitch is in bytes: 4 · 64 = 256.
    GRSurfaceRecord Record() { return {pixels.data(), kWide, kHigh, 4 * kWide, 1.0}; }
};

using Scripts = OutlineCachesFixture;

std::vector<int32_t> Types(const CScript& script) {
    std::vector<int32_t> types;
    for (const auto& c : script.commands) types.push_back(c->GetCommandType());
    return types;
}

TEST_F(Scripts, RecordOnlyPaintsNothingAndTheReplayPaintsElsewhere) {
    Block recorded, replayed, direct;
    CScript script(GRScriptRecord{});
    const GRSurfaceRecord record = recorded.Record();
    CSurface* s = CreateSurface(&record);
    s->script = &script;
    // Execute at 0 stops the painting but not the recording, which is why the bitmap stays zero
    // below while the script still fills.
    s->execute = 0;
    Character(s, 'a', 10.0, 0xFF2080C0);
    CloseSurface(s);
    EXPECT_EQ(recorded.pixels, std::vector<uint32_t>(kWide * kHigh, 0));
    EXPECT_EQ(Types(script), (std::vector<int32_t>{2, 3, 4, 9, 5}));
    EXPECT_EQ(script.locked, 1);
    const GRSurfaceRecord target = replayed.Record();
    script.Replay(&target, 0);
    const GRSurfaceRecord plain = direct.Record();
    CSurface* d = CreateSurface(&plain);
    Character(d, 'a', 10.0, 0xFF2080C0);
    CloseSurface(d);
    // Two blank bitmaps would also compare equal, so the direct one must first be shown to hold
    // the square.
    EXPECT_GT(std::count(direct.pixels.begin(), direct.pixels.end(), 0xFF2080C0u), 100);
    EXPECT_EQ(replayed.pixels, direct.pixels);
    EXPECT_EQ(Types(script).size(), 5u) << "a replay records nothing";
}

TEST_F(Scripts, LockedScriptsAndCopiesTakeNothingMore) {
    Block block;
    CScript script(GRScriptRecord{});
    const GRSurfaceRecord record = block.Record();
    CSurface* s = CreateSurface(&record);
    s->script = &script;
    SetStackPainter(s, 3, 0); // no character yet: recorded all the same
    CloseSurface(s);
    // The script is locked by now, so this colour is dropped and the list keeps its single
    // command.
    script.RecordColor(2, 1);
    EXPECT_EQ(Types(script), (std::vector<int32_t>{7})) << "a stack painter comes back as a null colour";
    const std::unique_ptr<CScript> copy = script.Copy();
    EXPECT_EQ(copy->locked, 1);
    copy->RecordColor(2, 1);
    EXPECT_EQ(Types(*copy), Types(script));
}

// A script of faces at the given origins x.
std::unique_ptr<CScript> Faces(const std::vector<double>& xs) {
    auto script = std::make_unique<CScript>(GRScriptRecord{});
    for (double x : xs) {
        GRFaceRecord face;
        face.originX = x;
        script->RecordFace(face);
    }
    return script;
}

// The faces' origins x and x shifts, in list order.
std::vector<std::pair<double, int32_t>> FaceStates(const CScript& script) {
    std::vector<std::pair<double, int32_t>> out;
    for (const auto& c : script.commands)
        if (const auto* face = dynamic_cast<const CSetFace*>(c.get()))
            out.emplace_back(face->face.originX, face->xShift);
    return out;
}

TEST_F(Scripts, EditsSpreadAndShiftTheFaces) {
    using States = std::vector<std::pair<double, int32_t>>;
    const double thirty = 30.0;
    auto spread = Faces({10, 40, 20, 30});
    // Code 0 spreads the amount over the gaps between the sorted faces: d = 30 / (4 - 1) = 10, and
    // the face of rank i moves by i · d. The face at 40 has rank 3 and lands on 70, while the list
    // keeps its order.
    spread->Edit(0, thirty);
    // Sorted 10, 20, 30, 40 with d = 10: in list order 10, 70, 30, 50; shifts 0, 10, 20, 30 sorted.
    EXPECT_EQ(FaceStates(*spread), (States{{10, 0}, {70, 30}, {30, 10}, {50, 20}}));
    auto single = Faces({12.5});
    // One face leaves no gap, so n - 1 is 0 and neither the origin nor the shift may move.
    single->Edit(0, thirty);
    EXPECT_EQ(FaceStates(*single), (States{{12.5, 0}}));
    auto equal = Faces({5, 5, 1});
    equal->Edit(0, 4.0);
    EXPECT_EQ(FaceStates(*equal), (States{{7, 2}, {9, 4}, {1, 0}})) << "equal origins keep their order";
    auto shifted = Faces({1, 2});
    // Code 4 moves every face by the whole amount. The origin keeps the fraction, 1 + 2.7 = 3.7,
    // but the shift is an integer and becomes 2.
    shifted->Edit(4, 2.7);
    EXPECT_EQ(FaceStates(*shifted), (States{{3.7, 2}, {4.7, 2}}));
    shifted->Edit(4, -2.7);
    EXPECT_EQ(FaceStates(*shifted)[0].second, 0) << "trunc(2 - 2.7)";
    auto back = Faces({0});
    back->Edit(4, -2.7);
    // Truncation goes towards zero: -2.7 gives a shift of -2, where rounding down would give -3.
    EXPECT_EQ(FaceStates(*back)[0].second, -2);
    back->Edit(99, 1.0);
    EXPECT_EQ(FaceStates(*back)[0].second, -2) << "an unknown code changes nothing";
}

// What the prepare and release callbacks saw.
struct Calls {
    std::vector<std::vector<int32_t>> prepared; // x shift, y shift, argument
    std::vector<void*> areas, released;
    std::vector<std::string> names;
    // Starts true and is only ever combined with a logical and, so one badly linked area keeps it
    // false for the rest of the test.
    bool linked = true;
};
// Global because the callbacks are plain functions that get no pointer to the test; the test that
// uses it has to reset it first.
Calls g_calls;

int32_t Prepare(void* area, int32_t x, int32_t y, int32_t argument) {
    g_calls.prepared.push_back({x, y, argument});
    g_calls.areas.push_back(area);
    const char* name = nullptr;
    std::memcpy(&name, area, sizeof name);
    g_calls.linked = g_calls.linked && name == static_cast<char*>(area) + kContextNameAt;
    // Read up to the terminating zero, so the name copy must be terminated even when cut: of 300
    // letters 255 are expected here.
    g_calls.names.emplace_back(static_cast<char*>(area) + kContextNameAt);
    return 0;
}

int32_t Release(void* area) {
    g_calls.released.push_back(area);
    return 0;
}

TEST_F(Scripts, ReplayPreparesAndReleasesEveryContext) {
    g_calls = {};
    // A context record of 300 bytes: its name pointer, then a marker; the script keeps 256 of them.
    struct Context {
        const char* name;
        char bytes[292];
    };
    const std::string longName(300, 'n');
    Context context{longName.c_str(), {}};
    std::memset(context.bytes, 0x5A, sizeof context.bytes);
    // The size asked for, 400, is larger than the context record itself; the cut to 256 keeps the
    // copy inside the record.
    CScript script(GRScriptRecord{&Prepare, &Release, 400});
    EXPECT_EQ(script.contextSize, 256) << "cut to its half of the area";
    GRFaceRecord face;
    face.originX = 3;
    script.RecordFace(face);
    // Gives the recorded face an x shift of 2, the value Prepare is later handed; the face's
    // origin of 3 does not reach the callback.
    script.Edit(4, 2.0);
    GRRampRecord ramp;
    script.RecordRamp(2, ramp, nullptr, nullptr, &context);
    script.RecordRamp(3, ramp, nullptr, nullptr, nullptr); // no context: neither call
    GRTextureRecord texture;
    texture.user = &context;
    script.RecordClassicPainter(4, nullptr, &texture, nullptr);
    Block block;
    const GRSurfaceRecord record = block.Record();
    script.Replay(&record, -1);
    ASSERT_EQ(g_calls.prepared.size(), 2u);
    EXPECT_EQ(g_calls.prepared[0], (std::vector<int32_t>{2, 0, 0}))
        << "the face's shifts; -1 reaches it as 0";
    EXPECT_TRUE(g_calls.linked) << "the area's first word points at its name copy";
    EXPECT_EQ(g_calls.names[0], std::string(255, 'n'));
    EXPECT_EQ(g_calls.released, g_calls.areas);
    // The area is read after the replay and its release call, which relies on the script still
    // holding that memory.
    const auto* area = static_cast<const uint8_t*>(g_calls.areas[0]);
    EXPECT_EQ(area[8], 0x5A);
    EXPECT_EQ(area[255], 0x5A);
    script.Replay(&record, 7);
    // The first replay left two entries, so index 2 is the first call of the second replay.
    EXPECT_EQ(g_calls.prepared[2][2], 7);
    EXPECT_EQ(script.replayArgument, 7);
}

} // namespace script_test
