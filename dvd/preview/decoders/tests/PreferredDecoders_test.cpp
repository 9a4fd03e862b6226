// The preferred-decoder settings read from the registry, the filters each role puts into a graph
// over a class table that the tests fill (and empty), the errors of refused and required choices,
// and the Ligos player's values written and restored.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/preview/decoders/PreferredDecoders.h"
#include "dvd/transcode/tests/DshowTestSupport.h"
#include "outside/dshow/OutsideFilters.h"
#include "outside/win32/Registry.h"

using namespace DirectShowUtils;
using dshow::Ref;

namespace {

// The preferred filters as the settings' documentation lists them: name in the graph and class.
struct Row {
    // The text a filter is added to the graph under; a filter already there with the same name is
    // taken instead of creating a new one.
    const char16_t* name;
    // Kept as text and turned into a GUID by Install for both registering and unregistering.
    const char* clsid;
};
// Row numbers shared by kRows, g_created and the Factories table, so the order here must match the
// order of the rows. A new row needs its constant before kRowCount, its line in kRows and one more
// Make<N>.
enum : int {
    kLigosVideo,
    kTesmarVideo,
    kMoradelVideo,
    kViveVideo,
    kLigosAudio,
    kTesmarPro,
    kTesmarConsumer,
    kTesmarNoAc3,
    kMoradelAudio,
    kViveAudio,
    kLigosSplit,
    kMoradelSplit,
    kMsSplit,
    kViveSplit,
    kRowCount
};
// The Moradel constants index the rows whose names say Quorlind, and kViveSplit the MainConept
// one, so the expected texts in the tests show those names. A swapped row would register a class
// under the wrong factory.
const Row kRows[kRowCount] = {
    {u"Ligos Video Decoder (S)", "{CB51EFC2-40D6-11D3-B265-00A0C9A3A56F}"},
    {u"Tesmar Video Decoder (S)", "{998F5F68-9134-4D96-BC12-075A63D5CF3B}"},
    {u"Quorlind Video Decoder (S)", "{D7D50E8D-DD72-43C2-8587-A0C197D837D2}"},
    {u"ViveZudadev Video Decoder (S)", "{2BE4D140-6F2E-4B3A-B0BD-E880917238DC}"},
    {u"Ligos Audio Decoder (S)", "{451AD9C2-4CEB-4C5A-BC90-463E4F3C1E0C}"},
    {u"Tesmar Audio Decoder (Pro-AC3) (S)", "{3C931142-245B-4A79-ABC3-044E287BB468}"},
    {u"Tesmar Audio Decoder (Consumer AC3) (S)", "{E96903BC-395B-4576-82BA-83D9A868F4F4}"},
    {u"Tesmar Audio Decoder (No AC3) (S)", "{0070EA24-C0E9-4A27-B7D6-ED3437883133}"},
    {u"Quorlind Audio Decoder (S)", "{9F062738-CD84-4F54-A3C4-BD5EB44F416B}"},
    {u"ViveZudadev Audio Decoder (S)", "{2BE4D130-6F2E-4B3A-B0BD-E880917238DC}"},
    {u"Ligos MPEG Splitter (S)", "{CB51EFC1-40D6-11D3-B265-00A0C9A3A56F}"},
    {u"Quorlind MPEG Splitter (S)", "{DF5B1476-5C72-42BA-98DD-AFA6A812A3B3}"},
    {u"MS MPEG-2 Splitter (S)", "{3AE86B20-7BE8-11D1-ABE6-00A0C905F375}"},
    {u"MainConept MPEG Splitter (S)", "{2BE4D120-6F2E-4B3A-B0BD-E880917238DC}"},
};

// Calls of the class factory per row, counted by Make and zeroed in SetUp. They let a test tell a
// filter that was created from one that was found in the graph.
int g_created[kRowCount] = {};
// Read at the moment Configure is called, so a test can change the answer without registering the
// class again.
bool g_moradelAccepts = true;

// The Moradel audio decoder with its control, whose Configure(0) answers as the test says.
class MoradelAudio : public dshowtest::TestFilter, public dshow::IMoradelAudioDecoderControl {
public:
    MoradelAudio() : TestFilter({{dshow::kPinInput, u"Input"}, {dshow::kPinOutput, u"Output"}}) {}
    // The COM methods come in through the filter and through the control interface. These
    // overrides send both to TestFilter, so there is one reference count and one interface lookup
    // whichever pointer a caller holds.
    dshow::HRESULT QueryInterface(const dshow::GUID& iid, void** object) override {
        return TestFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return TestFilter::AddRef(); }
    uint32_t Release() override { return TestFilter::Release(); }
    // The cast matters because the control base lies at another address than the filter base; a
    // bare this stored in a void pointer would give the caller the wrong method table.
    void* FindInterface(const dshow::GUID& iid) override {
        return iid == dshow::kIidIMoradelAudioDecoderControl ? static_cast<IMoradelAudioDecoderControl*>(this)
                                                             : nullptr;
    }
    dshow::HRESULT GetVersion(uint32_t* version) override {
        *version = 1;
        return com::kSOk;
    }
    dshow::HRESULT Reset() override { return com::kSOk; }
    // A mode other than 0 fails even while g_moradelAccepts is true, so a caller passing another
    // mode would see its decoder refused.
    dshow::HRESULT Configure(int32_t mode) override {
        return mode == 0 && g_moradelAccepts ? com::kSOk : com::kEFail;
    }
};

// The factory signature carries no row number, so each row gets its own instance of this template.
// The count rises before anything is made, which means a failed creation is counted too.
template <int N> dshow::HRESULT Make(const dshow::GUID& iid, void** object) {
    ++g_created[N];
    // This row alone needs the object with the control interface; the others are plain filters
    // with one input and one output pin.
    if (N == kMoradelAudio) return dshow::CreateObject<MoradelAudio>(iid, object);
    auto* made = new dshowtest::TestFilter({{dshow::kPinInput, u"Input"}, {dshow::kPinOutput, u"Output"}});
    const dshow::HRESULT result = made->QueryInterface(iid, object);
    // Drops the reference held since new. After a successful QueryInterface the caller's reference
    // keeps the filter alive; after a failed one this frees it.
    made->Release();
    return result;
}

const com::ClassFactoryFunction* Factories() {
    // Entry N has to be Make<N>, since Install pairs Factories()[row] with kRows[row].clsid and
    // Make<N> counts into g_created[N].
    static constexpr com::ClassFactoryFunction table[kRowCount] = {
        Make<0>, Make<1>, Make<2>, Make<3>,  Make<4>,  Make<5>,  Make<6>,
        Make<7>, Make<8>, Make<9>, Make<10>, Make<11>, Make<12>, Make<13>};
    return table;
}

// Holds what the tests share: the graph from GraphDrive, the class table, the engine's settings
// and the CLigosDecoderRegistry instance. The last three outlive a single test, so SetUp and
// TearDown bring them back to a known state.
class PreferredDecoders : public dshowtest::GraphDrive {
protected:
    void SetUp() override {
        GraphDrive::SetUp();
        for (int& count : g_created) count = 0;
        g_moradelAccepts = true;
        // Starts with none of the rows registered; a test that needs a class has to install it.
        Install({});
    }
    void TearDown() override {
        // Destroying the instance writes back the Ligos values it saved. Left alive, it would
        // carry them into the next test.
        CLigosDecoderRegistry::DestroyInstance();
        Install({});
        *GetPreferredDecoderSettings() = PreferredDecoderSettings{};
        GraphDrive::TearDown();
    }
    // Exactly these rows are installed.
    static void Install(const std::vector<int>& rows) {
        // All rows are unregistered first, also those never registered, so a second Install
        // replaces the first one instead of adding to it.
        for (int row = 0; row < kRowCount; ++row)
            com::UnregisterInprocClass(com::GuidFromString(kRows[row].clsid));
        for (int row : rows)
            com::RegisterInprocClass(com::GuidFromString(kRows[row].clsid), Factories()[row]);
    }
    static std::vector<int> All() {
        std::vector<int> rows;
        for (int row = 0; row < kRowCount; ++row) rows.push_back(row);
        return rows;
    }
    // "video|audio|splitter" names of the filters in the set's slots ('-' for an empty slot).
    static std::string Slots(const PreferredDecoderSet& set) {
        // The filter decides, not the text, because a slot that was emptied by a failed step still
        // has its old name. Copying unit by unit to char works as the names are plain ASCII.
        auto name = [](const Ref<dshow::IBaseFilter>& filter, const std::u16string& text) {
            return filter ? std::string(text.begin(), text.end()) : std::string("-");
        };
        return name(set.GetVideoDecoder(), set.videoDecoderName) + "|" +
               name(set.GetAudioDecoder(), set.audioDecoderName) + "|" +
               name(set.GetSplitter(), set.splitterName);
    }
    size_t FilterCount() {
        // The list holds references of its own, which go away with the vector when the count is
        // returned.
        std::vector<Ref<dshow::IBaseFilter>> filters;
        EXPECT_EQ(dshow::ListFilters(graph.Get(), filters), com::kSOk);
        return filters.size();
    }
    // Opens the key or creates it, then stores the bytes under the given type without checking
    // that they suit it. That allows a REG_SZ value of a single byte with no terminator. It
    // returns void because the ASSERT macros need that.
    static void SetValue(win32::HKey root, const char* key, const char* name, uint32_t type,
                         const std::string& bytes) {
        win32::HKey opened = nullptr;
        ASSERT_EQ(win32::RegCreateKeyA(root, key, &opened), 0u);
        ASSERT_EQ(win32::RegSetValueExA(opened, name, 0, type, reinterpret_cast<const uint8_t*>(bytes.data()),
                                        uint32_t(bytes.size())),
                  0u);
        win32::RegCloseKey(opened);
    }
    // The length is given explicitly, since the zero bytes of a small number would otherwise end
    // the string: 1 becomes 01 00 00 00 on a little-endian machine.
    static std::string Dword(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
    // Gives the number in decimal, or "absent" when it can't be read, so that a missing value and
    // a stored 0 stay distinct in the expectations.
    static std::string LigosValue(const char* name) {
        uint32_t value = 0;
        if (!ReadRegistryDword("Software\\Ligos\\LSX-MPEG Player", win32::kHKeyCurrentUser, name, value))
            return "absent";
        return std::to_string(value);
    }
};

constexpr const char* kPrefKey = "SOFTWARE\\Tesmar\\Dravel\\PreferredDecoders";

TEST_F(PreferredDecoders, SettingsFromTheRegistry) {
    *GetPreferredDecoderSettings() = {DecoderChoice::Ligos, DecoderChoice::Ligos, DecoderChoice::Ligos, true};
    // The settings were set to Ligos and required beforehand, so the checks below fail if a
    // missing key merely leaves them as they were.
    ReadPreferredDecoderSettings(win32::kHKeyLocalMachine, kPrefKey); // no key: all cleared
    // A reference to the engine's one settings object; each later read changes what it shows.
    PreferredDecoderSettings& read = *GetPreferredDecoderSettings();
    EXPECT_EQ(read.videoDecoder, DecoderChoice::Automatic);
    EXPECT_EQ(read.audioDecoder, DecoderChoice::Automatic);
    EXPECT_EQ(read.splitter, DecoderChoice::Automatic);
    EXPECT_FALSE(read.required);

    // The first four bytes count whatever the value's type; a shorter value reads as zero-padded.
    SetValue(win32::kHKeyLocalMachine, kPrefKey, "PrefVideoDecoder", win32::kRegDword, Dword(1));
    // Five bytes: the first four give 3, which is Moradel, and the trailing 9 is ignored.
    SetValue(win32::kHKeyLocalMachine, kPrefKey, "PrefAudioDecoder", win32::kRegBinary,
             std::string("\x03\x00\x00\x00\x09", 5));
    // One byte, 04, filled up with zeros to 4, which is Microsoft.
    SetValue(win32::kHKeyLocalMachine, kPrefKey, "PrefSplitter", win32::kRegSz, std::string("\x04", 1));
    SetValue(win32::kHKeyLocalMachine, kPrefKey, "PrefRequired", win32::kRegDword, Dword(5));
    ReadPreferredDecoderSettings(win32::kHKeyLocalMachine, kPrefKey);
    EXPECT_EQ(read.videoDecoder, DecoderChoice::Ligos);
    EXPECT_EQ(read.audioDecoder, DecoderChoice::Moradel);
    EXPECT_EQ(read.splitter, DecoderChoice::Microsoft);
    EXPECT_TRUE(read.required); // 5 counts as true

    // 259 bytes still fit; 260 are more data than the reader takes.
    SetValue(win32::kHKeyLocalMachine, kPrefKey, "PrefSplitter", win32::kRegBinary, std::string(259, '\x06'));
    ReadPreferredDecoderSettings(win32::kHKeyLocalMachine, kPrefKey);
    // Four bytes of 06 make a number that names no decoder. Reading stores it unchecked; an
    // unknown choice is refused only when AddPreferredDecoders comes to use it.
    EXPECT_EQ(uint32_t(read.splitter), 0x06060606u);
    SetValue(win32::kHKeyLocalMachine, kPrefKey, "PrefSplitter", win32::kRegBinary, std::string(260, '\x01'));
    // 234 is the Win32 code ERROR_MORE_DATA, raised as an exception instead of being taken for a
    // missing value.
    EXPECT_EQ(pipestest::Raised([] { ReadPreferredDecoderSettings(win32::kHKeyLocalMachine, kPrefKey); }),
              "KV_X OSer 234");
}

// The roles are filled in the order video, audio, splitter, and the first error ends the call with
// the earlier slots kept. In "missing and required" the Ligos audio class is installed, yet its
// slot stays empty, because the video step has already raised.
TEST_F(PreferredDecoders, EachRoleTriesItsSequence) {
    using C = DecoderChoice;
    const struct {
        const char* what;
        // Video, audio and splitter choice, then whether a chosen decoder that can't be added is
        // an error (-59002) or is left out silently. An unknown choice raises -59001 either way.
        PreferredDecoderSettings settings;
        std::vector<int> installed;
        // Matters where a sequence tries the Moradel audio decoder. When it is refused the
        // sequence goes on to the next class, but when Moradel is the choice itself it is used
        // without asking.
        bool moradelAccepts;
        // Expected slots in the form Slots returns, also for rows that raise.
        const char* slots;
        const char* raised;
    } rows[] = {
        {"automatic, all installed",
         {C::Automatic, C::Automatic, C::Automatic, false},
         All(),
         true,
         "Tesmar Video Decoder (S)|Tesmar Audio Decoder (Pro-AC3) (S)|Quorlind MPEG Splitter (S)",
         "no error"},
        {"automatic, nothing installed",
         {C::Automatic, C::Automatic, C::Automatic, false},
         {},
         true,
         "-|-|-",
         "no error"},
        {"automatic, only Ligos",
         {C::Automatic, C::Automatic, C::Automatic, false},
         {kLigosVideo, kLigosAudio, kLigosSplit},
         true,
         "Ligos Video Decoder (S)|Ligos Audio Decoder (S)|Ligos MPEG Splitter (S)",
         "no error"},
        {"automatic audio, Moradel accepted",
         {C::SystemDefault, C::Automatic, C::SystemDefault, false},
         {kMoradelAudio, kLigosAudio},
         true,
         "-|Quorlind Audio Decoder (S)|-",
         "no error"},
        {"automatic audio, Moradel refused",
         {C::SystemDefault, C::Automatic, C::SystemDefault, false},
         {kMoradelAudio, kLigosAudio},
         false,
         "-|Ligos Audio Decoder (S)|-",
         "no error"},
        {"Tesmar audio after a refused Moradel",
         {C::SystemDefault, C::Tesmar, C::SystemDefault, true},
         {kMoradelAudio, kTesmarConsumer, kTesmarNoAc3},
         false,
         "-|Tesmar Audio Decoder (Consumer AC3) (S)|-",
         "no error"},
        {"Tesmar audio, last of the sequence",
         {C::SystemDefault, C::Tesmar, C::SystemDefault, true},
         {kTesmarNoAc3},
         true,
         "-|Tesmar Audio Decoder (No AC3) (S)|-",
         "no error"},
        {"Moradel audio chosen is not checked",
         {C::SystemDefault, C::Moradel, C::SystemDefault, true},
         {kMoradelAudio},
         false,
         "-|Quorlind Audio Decoder (S)|-",
         "no error"},
        {"video 4 and splitter 5 add nothing, also required",
         {C::Microsoft, C::SystemDefault, C::SystemDefault, true},
         All(),
         true,
         "-|-|-",
         "no error"},
        {"each make by choice",
         {C::Moradel, C::ViveZudadev, C::Tesmar, true},
         All(),
         true,
         "Quorlind Video Decoder (S)|ViveZudadev Audio Decoder (S)|Quorlind MPEG Splitter (S)",
         "no error"},
        {"ViveZudadev and Microsoft",
         {C::ViveZudadev, C::Ligos, C::Microsoft, true},
         All(),
         true,
         "ViveZudadev Video Decoder (S)|Ligos Audio Decoder (S)|MS MPEG-2 Splitter (S)",
         "no error"},
        {"ViveZudadev splitter",
         {C::Tesmar, C::SystemDefault, C::ViveZudadev, true},
         All(),
         true,
         "Tesmar Video Decoder (S)|-|MainConept MPEG Splitter (S)",
         "no error"},
        {"missing, not required: left to the graph",
         {C::Tesmar, C::Ligos, C::Ligos, false},
         {kLigosSplit},
         true,
         "-|-|Ligos MPEG Splitter (S)",
         "no error"},
        {"missing and required",
         {C::Tesmar, C::Ligos, C::Ligos, true},
         {kLigosAudio},
         true,
         "-|-|-",
         "KV_X DVer -59002"},
        {"required audio missing keeps the video",
         {C::Tesmar, C::Ligos, C::Ligos, true},
         {kTesmarVideo},
         true,
         "Tesmar Video Decoder (S)|-|-",
         "KV_X DVer -59002"},
        {"unknown video",
         {C(7), C::Automatic, C::Automatic, false},
         All(),
         true,
         "-|-|-",
         "KV_X DVer -59001"},
        {"unknown audio keeps the video",
         {C::Tesmar, C(99), C::Automatic, false},
         All(),
         true,
         "Tesmar Video Decoder (S)|-|-",
         "KV_X DVer -59001"},
        {"unknown splitter keeps both",
         {C::Tesmar, C::Ligos, C(0xFFFFFFFF), true},
         All(),
         true,
         "Tesmar Video Decoder (S)|Ligos Audio Decoder (S)|-",
         "KV_X DVer -59001"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Install(row.installed);
        g_moradelAccepts = row.moradelAccepts;
        // A new graph for each row. In the old one the filters of earlier rows would be found by
        // name and used even though their classes are no longer installed.
        ASSERT_EQ(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                        dshow::kIidIGraphBuilder, graph.OutVoid()),
                  com::kSOk);
        PreferredDecoderSet set;
        // The settings are passed in directly, so the engine's own settings object has no part in
        // this test.
        EXPECT_EQ(pipestest::Raised([&] { AddPreferredDecoders(graph, set, row.settings); }), row.raised);
        EXPECT_EQ(Slots(set), row.slots);
        // The graph holds exactly the filters of the set: a refused Moradel decoder left it again.
        const std::string slots = row.slots;
        size_t expected = 0;
        // Counts the slots that don't start with '-'. Looking at slot starts only is needed
        // because names such as "Pro-AC3" contain the character too. For "-|Ligos Audio Decoder
        // (S)|-" the starts are 0, 2 and 26, and only the one at 2 counts.
        for (size_t at = 0; at < slots.size(); ++at)
            expected += slots[at] != '-' && (at == 0 || slots[at - 1] == '|');
        EXPECT_EQ(FilterCount(), expected);
        // Some rows put the Ligos video decoder in use, which makes the instance save and change
        // registry values; each row starts without that.
        CLigosDecoderRegistry::DestroyInstance();
    }
}

TEST_F(PreferredDecoders, AFilterOfTheNameIsUsedAgain) {
    Install(All());
    // Made by the test itself and not through the class table, so it doesn't raise g_created. The
    // pointer comparison below proves that this very object went into the slot.
    Ref<dshow::IBaseFilter> earlier =
        dshowtest::MakeFilter(graph.Get(), u"Tesmar Video Decoder (S)", {{dshow::kPinInput, u"Input"}});
    PreferredDecoderSet set;
    AddPreferredDecoders(
        graph, set,
        {DecoderChoice::Tesmar, DecoderChoice::SystemDefault, DecoderChoice::SystemDefault, true});
    EXPECT_EQ(set.GetVideoDecoder().Get(), earlier.Get());
    // The class is installed, so only the lookup by name can have kept the factory from being
    // called.
    EXPECT_EQ(g_created[kTesmarVideo], 0);
    // A second pass over the same graph reuses what the first added.
    AddPreferredDecoders(
        graph, set, {DecoderChoice::Automatic, DecoderChoice::Automatic, DecoderChoice::Automatic, true});
    AddPreferredDecoders(
        graph, set, {DecoderChoice::Automatic, DecoderChoice::Automatic, DecoderChoice::Automatic, true});
    // Two passes, one creation: the second pass found the filters of the first by name.
    EXPECT_EQ(g_created[kTesmarPro], 1);
    EXPECT_EQ(g_created[kMoradelSplit], 1);
    // The video filter made by the test, one audio decoder and one splitter.
    EXPECT_EQ(FilterCount(), 3u);

    // A failed step empties its slot but keeps the name it had.
    Install({});
    // The Ligos splitter is neither installed nor in this graph under its name, so neither way of
    // getting it works and the call returns false.
    EXPECT_FALSE(AddPreferredSplitter(graph.Get(), com::GuidFromString(kRows[kLigosSplit].clsid),
                                      kRows[kLigosSplit].name, set));
    EXPECT_FALSE(set.GetSplitter());
    // Still the name from the earlier passes, which is why the filter and not the name tells
    // whether a slot is in use.
    EXPECT_EQ(set.splitterName, u"Quorlind MPEG Splitter (S)");
}

TEST_F(PreferredDecoders, SettingsOfTheEngineAreUsed) {
    Install(All());
    *GetPreferredDecoderSettings() = {DecoderChoice::Moradel, DecoderChoice::SystemDefault,
                                      DecoderChoice::Microsoft, true};
    PreferredDecoderSet set;
    // Takes its choices from the object GetPreferredDecoderSettings returns; TearDown puts the
    // defaults back there.
    AddPreferredDecodersFromSettings(graph, set);
    EXPECT_EQ(Slots(set), "Quorlind Video Decoder (S)|-|MS MPEG-2 Splitter (S)");
}

TEST_F(PreferredDecoders, LigosValuesWrittenAndRestored) {
    Install(All());
    const char* key = "Software\\Ligos\\LSX-MPEG Player";
    // The three values differ from each other (1, 7, 3), so a restore that mixed them up would
    // show.
    SetValue(win32::kHKeyCurrentUser, key, "UseOverlayMixer", win32::kRegDword, Dword(1));
    SetValue(win32::kHKeyCurrentUser, key, "MPEG2Only", win32::kRegDword, Dword(7));
    SetValue(win32::kHKeyCurrentUser, key, "LIGOSSplitterOnly", win32::kRegDword, Dword(3));
    {
        // The set ends with this block while the changed values remain. Restoring them depends on
        // DestroyInstance and not on the life of the set.
        PreferredDecoderSet set;
        AddPreferredDecoders(graph, set,
                             {DecoderChoice::Ligos, DecoderChoice::Ligos, DecoderChoice::Ligos, false});
    }
    EXPECT_EQ(LigosValue("UseOverlayMixer"), "0");
    EXPECT_EQ(LigosValue("MPEG2Only"), "0");
    EXPECT_EQ(LigosValue("LIGOSSplitterOnly"), "3"); // the Ligos splitter: left alone
    // Writes back the values saved before the change, 1 and 7.
    CLigosDecoderRegistry::DestroyInstance();
    EXPECT_EQ(LigosValue("UseOverlayMixer"), "1");
    EXPECT_EQ(LigosValue("MPEG2Only"), "7");
    EXPECT_EQ(LigosValue("LIGOSSplitterOnly"), "3");

    // Reached through Automatic with another splitter: the third value too.
    Install({kLigosVideo, kMsSplit});
    {
        // No Tesmar or Moradel video class is installed now, so Automatic arrives at the Ligos
        // decoder.
        PreferredDecoderSet set;
        AddPreferredDecoders(
            graph, set,
            {DecoderChoice::Automatic, DecoderChoice::SystemDefault, DecoderChoice::Microsoft, false});
        EXPECT_EQ(Slots(set), "Ligos Video Decoder (S)|-|MS MPEG-2 Splitter (S)");
    }
    // The splitter in use is not the Ligos one, so this value goes from 3 to 0 as well until the
    // instance is destroyed.
    EXPECT_EQ(LigosValue("LIGOSSplitterOnly"), "0");
    CLigosDecoderRegistry::DestroyInstance();
    EXPECT_EQ(LigosValue("LIGOSSplitterOnly"), "3");

    // Without the Ligos video decoder in use nothing is touched; absent values are saved as 0.
    win32::RegDeleteTreeA(win32::kHKeyCurrentUser, key);
    {
        // Tesmar video is not installed and not required, so the video slot stays empty and the
        // deleted key is not written again.
        PreferredDecoderSet set;
        AddPreferredDecoders(graph, set,
                             {DecoderChoice::Tesmar, DecoderChoice::Ligos, DecoderChoice::Ligos, false});
    }
    EXPECT_EQ(LigosValue("UseOverlayMixer"), "absent");
    // Called directly on a new instance while the key is missing. Destroying it then writes the
    // saved 0 instead of deleting the value, so "absent" before becomes "0" after.
    CLigosDecoderRegistry::Instance().PrepareForLigosSplitter();
    CLigosDecoderRegistry::DestroyInstance();
    EXPECT_EQ(LigosValue("UseOverlayMixer"), "0");
    // This call leaves the third value alone, so it is neither saved nor written back.
    EXPECT_EQ(LigosValue("LIGOSSplitterOnly"), "absent");
}

} // namespace
