// Tests of the services Korvel fills for the encoder framework, its configuration manager over a
// presets folder, and the preset queries, table-driven over presets written in memory.
#include "encoder/korvel/EncoderServices.h"
#include "encoder/korvel/PresetQueries.h"
#include "encoder/korvel/tests/KorvelFixture.h"
#include "outside/encoder-framework/CodecInfoDefaults.h"
#include "outside/encoder-framework/PresetReader.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/win32/files/WinPath.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace korvel_test {
namespace {

using namespace Tondrel;

// Integer and real values stay distinct kinds in a preset, so the tables below use Number for
// codes and switches and Real for video rates.
PresetValue Number(int32_t value) {
    return IntegerPresetValue(value);
}
PresetValue Real(double value) {
    return RealPresetValue(value);
}
PresetValue Text(const char* value) {
    return TextPresetValue(value);
}

// A preset with the components given (a component without properties when its list is empty).
korvel::PresetStream StreamOf(const std::vector<PresetComponent>& components, const char* name = "DVD") {
    Preset preset;
    preset.name = name;
    preset.components = components;
    korvel::PresetStream stream;
    // A non-fatal check, because the fatal assertions of GoogleTest return without a value and
    // cannot stand in a function that returns one. Writing leaves the position at the end, so the
    // stream is rewound before it is handed out.
    EXPECT_EQ(WritePreset(stream, preset), kVOk);
    (void)stream.Seek(0);
    return stream;
}

TEST(KorvelServices, ProvideServiceFillsOnlyItsSlotsOfTheNamedServices) {
    // A non-null mark, so a slot that was set to null would also count as changed.
    void* const sentinel = reinterpret_cast<void*>(uintptr_t{0x5EED});
    HostService host;
    // The service is viewed as a plain array of pointers, which holds only while all its members
    // are pointer-sized. A new member shifts the slot numbers expected below.
    void** hostSlots = reinterpret_cast<void**>(&host);
    for (size_t i = 0; i < sizeof host / sizeof(void*); ++i) hostSlots[i] = sentinel;
    EXPECT_EQ(korvel::ProvideService("Tonvel Host Service", 0, &host), kVOk);
    // The check works both ways: slots 3, 4, 5, 6 and 9 must have changed, and every other slot
    // must still hold the mark.
    for (size_t i = 0; i < sizeof host / sizeof(void*); ++i)
        EXPECT_EQ(hostSlots[i] != sentinel, i == 3 || i == 4 || i == 5 || i == 6 || i == 9) << i;

    MemoryService memory{};
    void** memorySlots = reinterpret_cast<void**>(&memory);
    for (size_t i = 0; i < 3; ++i) memorySlots[i] = sentinel;
    EXPECT_EQ(korvel::ProvideService("Tonvel Memory Service", 0, &memory), kVOk);
    EXPECT_NE(memorySlots[0], sentinel);
    EXPECT_NE(memorySlots[1], sentinel);
    EXPECT_EQ(memorySlots[2], sentinel);
    // The two filled slots belong together: a block from allocate is given back through freeObject
    // of the same service.
    void* block = memory.allocate(64, 0);
    EXPECT_NE(block, nullptr);
    memory.freeObject(block);

    HintService hint;
    for (HintFunction& slot : hint.slots) slot = reinterpret_cast<HintFunction>(sentinel);
    EXPECT_EQ(korvel::ProvideService("Tonvel Hint Service", 0, &hint), kVOk);
    // Slots 0, 4 and 6 are left to the caller. The other eight are the ones called in the hint
    // test below.
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(reinterpret_cast<void*>(hint.slots[i]) != sentinel, i != 0 && i != 4 && i != 6) << i;

    // The name is compared with its NUL: a longer or shorter name is another service.
    for (const char* other : {"Tonvel Host Service2", "Tonvel Host", "Tonvel Error Manager Service", ""}) {
        HostService untouched;
        void** slots = reinterpret_cast<void**>(&untouched);
        for (size_t i = 0; i < sizeof untouched / sizeof(void*); ++i) slots[i] = sentinel;
        // An unknown name must also leave the structure alone, so the caller's slots are compared
        // as well as the result.
        EXPECT_EQ(korvel::ProvideService(other, 0, &untouched), kVErrNotFound) << other;
        for (size_t i = 0; i < sizeof untouched / sizeof(void*); ++i) EXPECT_EQ(slots[i], sentinel) << other;
    }
}

TEST(KorvelServices, HostTextsFollowTheTwoCallRuleAndTheLanguageIsEnglish) {
    // The folder ends in a backslash because the subfolders are appended to it as they are.
    korvel::Module().ApplicationFolder = "C:\\App\\";
    HostService host{};
    ASSERT_EQ(korvel::ProvideService(kHostServiceName, 0, &host), kVOk);
    struct Row {
        HostTextGetter getter;
        std::u16string text;
    };
    for (const Row& row :
         {Row{host.baseFolder, u"C:\\App\\"}, Row{host.writersFolder, u"C:\\App\\Sarnel\\Writers\\"},
          Row{host.codecsFolder, u"C:\\App\\Sarnel\\Codecs\\"},
          Row{host.systemPresetsFolder, u"C:\\App\\Sarnel\\Presets\\system\\"}}) {
        uint32_t count = 0;
        // The first call passes no buffer and only learns the size, the second one fills a buffer
        // of that size. The count includes the NUL: the seven characters of the base folder give
        // 8.
        ASSERT_EQ(row.getter(nullptr, &count), kVOk);
        EXPECT_EQ(count, row.text.size() + 1);
        // Filled with # so that a missing terminator shows in the comparison, which covers the
        // final NUL too.
        std::u16string buffer(count, u'#');
        ASSERT_EQ(row.getter(buffer.data(), &count), kVOk);
        EXPECT_EQ(buffer, row.text + u'\0');
        EXPECT_EQ(row.getter(nullptr, nullptr), kVOk); // no count: nothing at all
    }
    // Both start at 9, so the zeros expected below must have been written by the call.
    uint32_t code = 9;
    uint32_t sub = 9;
    EXPECT_EQ(host.language(&code, &sub), kVOk);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(sub, 0u);
    // The module settings are shared by all tests and this one has no fixture, so it clears the
    // folder itself.
    korvel::Module().ApplicationFolder.clear();
}

TEST_F(KorvelTest, HintAnswersDescribeTheSessionsOutputRecord) {
    HintService hint{};
    ASSERT_EQ(korvel::ProvideService(kHintServiceName, 0, &hint), kVOk);
    // 0x77 marks an answer that was not written. The refused calls must leave it in place.
    uint32_t a = 0x77;
    uint32_t b = 0x77;
    // Without a session every answer is "no project open".
    for (const size_t slot : {1, 2, 3, 5, 7, 8, 9, 10})
        EXPECT_EQ(hint.slots[slot](&a, &b), kVErrNoProject) << slot;
    EXPECT_EQ(a, 0x77u);

    uint8_t* out = host_->Compile().output;
    host::SetOutputU32(out, 565, 720);
    host::SetOutputU32(out, 569, 480);
    // The audio rate is stored as a double but written as two 32-bit halves, the low half at 589
    // and the high half at 593. The fraction .7 shows that the answer is cut to 48000 and not
    // rounded to 48001.
    const double rate = 48000.7;
    uint64_t bits = 0;
    // Copying the bytes is the defined way to get at the bits of a double; reading it through an
    // integer pointer would break the aliasing rules.
    std::memcpy(&bits, &rate, 8);
    host::SetOutputU32(out, 589, uint32_t(bits));
    host::SetOutputU32(out, 593, uint32_t(bits >> 32));
    // The session is never passed to the slots, which find it through shared state once it exists.
    // It still counts as no open project until its compile pointer is set.
    korvel::ExportSession session;
    EXPECT_EQ(hint.slots[10](nullptr, nullptr), kVErrNoProject); // no compile record yet
    session.compile = &host_->Compile();
    ASSERT_EQ(hint.slots[1](&a, &b), kVOk);
    EXPECT_EQ(a, 720u);
    EXPECT_EQ(b, 480u);
    float fps = 0;
    ASSERT_EQ(hint.slots[2](&fps, nullptr), kVOk);
    EXPECT_FLOAT_EQ(fps, 30000.0f / 1001.0f);
    ASSERT_EQ(hint.slots[8](&a, nullptr), kVOk);
    EXPECT_EQ(a, 48000u);
    // Slot 9 refuses even with a complete session.
    EXPECT_EQ(hint.slots[9](&a, nullptr), kVErrNoProject);
    // Slot 10 answers through its result alone, so null is accepted for both outputs.
    EXPECT_EQ(hint.slots[10](nullptr, nullptr), kVOk);
    struct Row {
        size_t slot;
        size_t offset;
        uint32_t field;
        VResult result;
        uint32_t answer; // 0x77: left untouched
    };
    // Each slot reads one field of the output record: slot 3 at 585, slot 5 at 601, slot 7 at 597.
    // A refused value answers 0xFFFFFFFF and writes nothing. Field 7 of slot 3 is the exception:
    // it answers kVOk and still writes nothing, so a caller must preset its variable.
    const std::vector<Row> rows = {
        {3, 585, 0, kVOk, 2},          {3, 585, 2, kVOk, 36},   {3, 585, 3, kVOk, 32},
        {3, 585, 1, 0xFFFFFFFF, 0x77}, {3, 585, 7, kVOk, 0x77}, {5, 601, 1, kVOk, 4},
        {5, 601, 2, kVOk, 3},          {5, 601, 3, kVOk, 63},   {5, 601, 4, 0xFFFFFFFF, 0x77},
        {7, 597, 1, kVOk, 1},          {7, 597, 3, kVOk, 2},    {7, 597, 4, kVOk, 8},
        {7, 597, 5, kVOk, 16},         {7, 597, 6, kVOk, 16},   {7, 597, 2, 0xFFFFFFFF, 0x77},
    };
    for (const Row& row : rows) {
        host::SetOutputU32(out, row.offset, row.field);
        // Set anew for each row, so an answer from the row before cannot pass for this one.
        uint32_t answer = 0x77;
        EXPECT_EQ(hint.slots[row.slot](&answer, nullptr), row.result) << row.slot << " " << row.field;
        EXPECT_EQ(answer, row.answer) << row.slot << " " << row.field;
    }
}

// A codec object of a given tag, for the property filter.
class TagCodec final : public CCodecInfoDefaults {
public:
    explicit TagCodec(uint32_t tag) : tag_(tag) {}
    VResult GetFourCC(uint32_t* tag) override {
        *tag = tag_;
        return kVOk;
    }

private:
    uint32_t tag_;
};

TEST_F(KorvelTest, TheManagerFiltersPresetsAndPropertiesForDvd) {
    const fs::path folder = root_ / "Presets";
    fs::create_directories(folder);
    const auto write = [&](const char* file, const std::vector<PresetComponent>& components) {
        const korvel::PresetStream stream = StreamOf(components);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the manager lists the folder. Binary mode keeps the bytes from being changed as line
        // ends on Windows.
        std::ofstream(folder / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.Bytes().data()),
                   std::streamsize(stream.Bytes().size()));
    };
    // The leading letters a to d fix the order in which the presets are expected from the listing.
    write("a both.preset", {{"Video", {}}, {"Audio", {{"codec", Text("MCAu")}}}});
    write("b video only.preset", {{"Video", {}}});
    write("c audio only.preset", {{"Audio", {}}});
    std::ofstream(folder / "d corrupt.preset") << "not a preset";

    korvel::CDVDConfigManager manager;
    EXPECT_EQ(manager.GetActiveCategories(), 28u);
    ASSERT_EQ(manager.SetPresetsFolderPath(
                  win32::detail::AnsiToWide(win32::HostPathToDriveC(folder.string()).c_str()).c_str()),
              kVOk);
    std::vector<bool> left;
    // The number of presets is not known beforehand: the listing ends at the first answer other
    // than kVOk. The flags are reset each round, so one that is left unwritten reads as false.
    for (uint32_t index = 0;; ++index) {
        std::u16string name;
        bool leaveOut = false;
        bool second = false;
        if (manager.OnListNextPresetEx(index, false, &name, &leaveOut, &second) != kVOk) break;
        left.push_back(leaveOut);
    }
    // The video-only preset is left out; the audio-only one has no video; the corrupt one stays.
    EXPECT_EQ(left, (std::vector<bool>{false, true, true, false}));

    // Listing alone does not mark the list as changed. Saving and deleting each set the mark, and
    // opening the options dialog clears it.
    EXPECT_FALSE(manager.OnIsPresetListChanged());
    Preset saved;
    saved.name = "mine";
    ASSERT_EQ(manager.OnSavePresetData(u"mine", saved), kVOk);
    EXPECT_TRUE(manager.OnIsPresetListChanged());
    CEncOptionsDialog dialog;
    ASSERT_EQ(manager.OnInitEncOptionsDialog(&dialog), kVOk);
    EXPECT_FALSE(manager.OnIsPresetListChanged());
    (void)manager.OnDeletePreset(0);
    EXPECT_TRUE(manager.OnIsPresetListChanged());

    // Properties: without both codec objects nothing is hidden.
    bool hide = true;
    ASSERT_EQ(manager.OnListNextProperty(476, nullptr, &hide), kVOk);
    EXPECT_FALSE(hide);
    // Both audio formats must lead to the same set of visible properties, so the whole check runs
    // once for each.
    for (const uint32_t audioTag : {korvel::kTagMpegAudio, korvel::kTagPcmAudio}) {
        auto* video = new TagCodec(korvel::kTagMpegVideo);
        auto* audio = new TagCodec(audioTag);
        manager.SetVideoCodecInfo(video);
        manager.SetAudioCodecInfo(audio);
        // The manager must hold its own references, because the properties are queried after the
        // test has given up its own. The second round also replaces the codecs set by the first.
        video->Release();
        audio->Release();
        const std::vector<uint32_t> shown = {32, 5,  8, 3,   27,  409, 323, 31, 30,
                                             11, 10, 9, 411, 410, 202, 25,  50};
        for (const uint32_t id : shown) {
            ASSERT_EQ(manager.OnListNextProperty(id, nullptr, &hide), kVOk);
            EXPECT_FALSE(hide) << id;
        }
        // Known to a codec but not listed, or known to none: hidden.
        for (const uint32_t id : {476u, 416u, 1u, 203u, 99999u}) {
            ASSERT_EQ(manager.OnListNextProperty(id, nullptr, &hide), kVOk);
            EXPECT_TRUE(hide) << id;
        }
    }
    // Another video codec: its properties are shown.
    auto* other = new TagCodec(0x12345678);
    manager.SetVideoCodecInfo(other);
    other->Release();
    ASSERT_EQ(manager.OnListNextProperty(476, nullptr, &hide), kVOk);
    EXPECT_FALSE(hide);
    bool leaveOut = false;
    // The flag is written even though the call fails, so a caller that looks only at leaveOut
    // skips the entry too.
    EXPECT_EQ(manager.OnListNextCodec(2, 0, &leaveOut), kVErrOutOfRange);
    EXPECT_TRUE(leaveOut);
    korvel::DisposePresetParser();
}

TEST_F(KorvelTest, PresetQueriesAnswerFromThePresetOrTheirDefaults) {
    // 224 is expected as 0.21875, which is 224 ÷ 1024.
    const PresetComponent mpegAudio = {"Audio", {{"codec", Text("MCAu")}, {"25", Number(224)}}};
    // Carries the same 224 as the MPEG preset, yet 1.536 is expected: for PCM the stored rate is
    // not used.
    const PresetComponent pcmAudio = {"Audio", {{"codec", Text("PCMA")}, {"25", Number(224)}}};
    struct Row {
        const char* what;
        std::vector<PresetComponent> components;
        double audio, video;
        bool variable;
        // 1 when property 323 is 1, 2 when it is 0, and 0 when the preset does not have it.
        int32_t fieldOrder;
        bool lacks;
    };
    // Property 31 chooses the video rate: 1 means constant and reads 30, 0 means variable and
    // reads 10. The first two rows hold the same 6.0 and 5.0 and differ in the rate they expect.
    // Where no rate is found, the answers are 1.536 for audio and 4.072 for video.
    const std::vector<Row> rows = {
        {"rates of a constant-rate preset",
         {{"Video",
           {{"31", Number(1)}, {"30", Real(6.0)}, {"10", Real(5.0)}, {"323", Number(1)}, {"32", Number(1)}}},
          mpegAudio},
         0.21875,
         6.0,
         false,
         1,
         false},
        {"variable rate reads the target",
         {{"Video",
           {{"31", Number(0)}, {"30", Real(6.0)}, {"10", Real(5.0)}, {"323", Number(0)}, {"32", Number(1)}}},
          mpegAudio},
         0.21875,
         5.0,
         true,
         2,
         false},
        {"PCM with TV standard 0 is 1.536",
         {{"Video", {{"31", Number(1)}, {"30", Real(8.0)}, {"32", Number(0)}}}, pcmAudio},
         1.536,
         8.0,
         false,
         0,
         false},
        {"no rate properties: defaults",
         {{"Video", {}}, {"Audio", {{"codec", Text("MCAu")}}}},
         1.536,
         4.072,
         false,
         0,
         false},
        // The video codec's own settings in the preset's tree answer, over numbered values that
        // say otherwise: a variable rate of 5.5 Mbit/s, lower field first.
        {"the codec's settings tree",
         {{"Video", {{"31", Number(1)}, {"30", Real(8.0)}, {"323", Number(1)}}},
          {kPresetTreeComponent,
           {PresetTreeVersion("1.0"), PresetTreeList(31, "0", "VBR"), PresetTreeNumber(10, kVFloat, 5.5),
            PresetTreeNumber(30, kVFloat, 8.0), PresetTreeList(323, "0", "Lower")}},
          mpegAudio},
         0.21875,
         5.5,
         true,
         2,
         false},
        {"video only", {{"Video", {}}}, 1.536, 4.072, false, 0, true},
        {"audio only", {mpegAudio}, 0.21875, 4.072, false, 0, true},
    };
    for (const Row& row : rows) {
        // One stream serves all five questions of a row, so a query that did not rewind would
        // spoil the next.
        korvel::PresetStream stream = StreamOf(row.components);
        double audio = 0;
        double video = 0;
        korvel::PresetBitrates(stream, &audio, &video);
        EXPECT_DOUBLE_EQ(audio, row.audio) << row.what;
        EXPECT_DOUBLE_EQ(video, row.video) << row.what;
        EXPECT_EQ(korvel::PresetIsVariableBitrate(stream), row.variable) << row.what;
        EXPECT_EQ(korvel::PresetFieldOrder(stream), row.fieldOrder) << row.what;
        EXPECT_EQ(korvel::PresetLacksVideoOrAudio(stream), row.lacks) << row.what;
        EXPECT_EQ(stream.Tell(), 0u) << row.what; // rewound after each question
    }
    // A corrupt preset: every default.
    korvel::PresetStream corrupt(std::vector<uint8_t>{'T', 'P', 'R', 'S', 1, 0, 0});
    double audio = 0;
    double video = 0;
    korvel::PresetBitrates(corrupt, &audio, &video);
    EXPECT_DOUBLE_EQ(audio, 1.536);
    EXPECT_DOUBLE_EQ(video, 4.072);
    EXPECT_FALSE(korvel::PresetIsVariableBitrate(corrupt));
    // Differs from a readable preset without the property, which answers 0 in the table above.
    EXPECT_EQ(korvel::PresetFieldOrder(corrupt), 2);
    // An unreadable preset is not reported as lacking a part, in line with the manager, which
    // keeps the corrupt file in its list.
    EXPECT_FALSE(korvel::PresetLacksVideoOrAudio(corrupt));
    // Only the first character is #, the rest are zero. An empty result therefore shows that the
    // query wrote the terminator.
    char16_t name[260] = {u'#'};
    korvel::PresetName(corrupt, name);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(korvel::PresetCodecInfo(corrupt, kMediaAudio), nullptr);

    korvel::PresetStream named = StreamOf({mpegAudio}, "DVD 4:3 NTSC");
    korvel::PresetName(named, name);
    EXPECT_EQ(std::u16string(name), u"DVD 4:3 NTSC");
    IVCodecInfo* codec = korvel::PresetCodecInfo(named, kMediaAudio);
    ASSERT_NE(codec, nullptr);
    uint32_t tag = 0;
    EXPECT_EQ(codec->GetFourCC(&tag), kVOk);
    EXPECT_EQ(tag, korvel::kTagMpegAudio);
    // The caller owns the codec object it was given and must release it.
    codec->Release();
    char16_t codecName[260] = {u'#'};
    // A missing component gives an empty name and not the old buffer content.
    korvel::PresetCodecName(named, kMediaVideo, codecName); // no video codec
    EXPECT_EQ(codecName[0], 0);
    korvel::DisposePresetParser();
}

} // namespace
} // namespace korvel_test
