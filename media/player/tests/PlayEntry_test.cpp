// The player's entry as the host calls it: the play module's one export and its resources byte for
// byte, the selector table, the creation records with the format check, and the two format
// descriptions.
#include "media/player/PlayEntry.h"

#include "media/player/tests/InstanceTesting.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using delvar::Delvar;
using delvar::PlayDispatch;
using playertest::HostProperties;

using PlayEntry = int32_t (*)(int32_t, const host::HostStandardParams*, void*, intptr_t);

// Drives the player through its dispatcher as a host would, then through the loaded module's
// export. Records are built as raw little-endian bytes, so the tests pin the layout the host
// relies on and not just the values. Selector 3 or 21 stores an instance in a cell, later
// selectors take that instance as their third argument, and selector 12 ends its life, even after
// a refused creation. The format list and the module test need no instance.
void Put32(std::vector<uint8_t>& record, size_t at, uint32_t value) {
    // The lowest byte goes first: 30000, which is 0x7530, is stored as 30 75 00 00 in hex.
    for (int b = 0; b < 4; ++b) record[at + size_t(b)] = uint8_t(value >> (8 * b));
}

// The little-endian bytes of a four-character code whose first character is the top byte.
std::vector<uint8_t> Code(const char (&text)[5]) {
    // Code("PLYM") gives the bytes M, Y, L, P. The array parameter of five takes a four-character
    // literal with its terminator and refuses other lengths at compile time.
    return {uint8_t(text[3]), uint8_t(text[2]), uint8_t(text[1]), uint8_t(text[0])};
}

class PlayEntryTest : public playertest::InstanceSetUpTest {
protected:
    void SetUp() override {
        InstanceSetUpTest::SetUp();
        HostProperties::others = {
            {28, intptr_t(delvar::kClassPlayer)}, {11, 1001}, {12, 30000}, {21, 648}, {22, 720}};
        HostProperties::asked.clear();
    }
    void TearDown() override {
        HostProperties::others.clear();
        InstanceSetUpTest::TearDown();
    }
    // A first setup record: 30000/1001, the file type and subtype, instance 12, no settings, 4:3.
    static std::vector<uint8_t> Setup(uint32_t type, uint32_t subtype) {
        std::vector<uint8_t> record(delvar::kSetupRecordBytes, 0);
        // The rate agrees with what SetUp makes properties 11 and 12 answer, so the rate check
        // fails only where a test changes those answers.
        Put32(record, delvar::kSetupRateNumerator, 30000);
        Put32(record, delvar::kSetupRateDenominator, 1001);
        Put32(record, delvar::kSetupFileType, type);
        Put32(record, delvar::kSetupSubtype, subtype);
        Put32(record, delvar::kSetupInstanceId, 12);
        Put32(record, delvar::kSetupAspectNumerator, 648);
        Put32(record, delvar::kSetupAspectDenominator, 720);
        return record;
    }
    // The 8 is no instance, so later calls on the cell work only if PlayDispatch has overwritten
    // it. The record may be a temporary that ends with the caller's statement; nothing may count
    // on it afterwards.
    int32_t Create(int32_t selector, const std::vector<uint8_t>& record, Delvar** cell) {
        *cell = reinterpret_cast<Delvar*>(uintptr_t{8}); // stored at once, whatever follows
        return PlayDispatch(selector, &parms_, cell, intptr_t(record.data()));
    }
};

// The number of properties asked reveals the order: a wrong class stops after one, while a wrong
// type is refused only after three, the two rate properties among them. For an accepted record the
// answer here is kPlayNoDevice, with the instance set up. The rate is compared as a ratio:
// 60000/2002 passes against the record's 30000/1001, but 30000/1000 does not.
TEST_F(PlayEntryTest, TheFirstCreationChecksTheClassThenTheRateThenTheType) {
    const struct {
        uint32_t classCode;
        // The answers given for properties 11 and 12.
        intptr_t a, b;
        uint32_t type, subtype;
        int32_t answer;
        // Compared for refused records only; the 0 of the accepted cases is not looked at.
        size_t asked; // properties asked before the answer of the check
    } cases[] = {
        {0x41424344, 1001, 30000, delvar::kFileTypeAvi, delvar::kHostSubtypeDvsd, delvar::kPlayBadSetup, 1},
        {delvar::kClassPlayer, 1000, 30000, delvar::kFileTypeAvi, delvar::kHostSubtypeDvsd,
         delvar::kPlayBadSetup, 3},
        {delvar::kClassPlayer, 1001, 30000, delvar::kFileTypeAvi, delvar::kSubtypeDvc, delvar::kPlayBadSetup,
         3},
        {delvar::kClassPlayer, 1001, 30000, delvar::kFileTypeMovie, delvar::kHostSubtypeDvsd,
         delvar::kPlayBadSetup, 3},
        {delvar::kClassPlayer, 1001, 30000, delvar::kFileTypeAvi, delvar::kHostSubtypeDvsd,
         delvar::kPlayNoDevice, 0},
        {delvar::kClassPlayer, 1001, 30000, delvar::kFileTypeMovie, delvar::kSubtypeDvc,
         delvar::kPlayNoDevice, 0},
        {delvar::kClassPlayer, 2002, 60000, delvar::kFileTypeMovie, delvar::kSubtypeDvcPro,
         delvar::kPlayNoDevice, 0},
    };
    for (const auto& c : cases) {
        HostProperties::others[28] = intptr_t(c.classCode);
        HostProperties::others[11] = c.a;
        HostProperties::others[12] = c.b;
        HostProperties::asked.clear();
        Delvar* cell = nullptr;
        EXPECT_EQ(Create(3, Setup(c.type, c.subtype), &cell), c.answer)
            << std::hex << c.type << " " << c.subtype;
        ASSERT_NE(cell, nullptr) << "the instance stays in the cell";
        if (c.answer == delvar::kPlayBadSetup) {
            EXPECT_EQ(HostProperties::asked.size(), c.asked);
            EXPECT_EQ(HostProperties::asked[0], 28) << "the class is asked first";
            // Never set up, it has no suites: the transport answers 99 instead of calling through null.
            host::PlayStartRec play{0, 100, 0, 0, 1.0f, 0, 0, 0};
            EXPECT_EQ(PlayDispatch(60, &parms_, cell, intptr_t(&play)), delvar::kPlaySuiteFailed);
            EXPECT_EQ(PlayDispatch(10, &parms_, cell, 0), delvar::kPlaySuiteFailed);
        } else {
            EXPECT_EQ(cell->Playback().instanceId, 12);
            EXPECT_EQ(cell->Timeline().rateNumerator, 30000);
        }
        // Refused instances are disposed of as well, since a failed creation still leaves one in
        // the cell.
        EXPECT_EQ(PlayDispatch(12, &parms_, cell, 0), delvar::kPlayOk);
    }
}

// The class answer of 0 would make selector 3 refuse, and properties 11 and 12 still answer 1001
// and 30000 against this record's 25 and 1, yet the creation goes through. The aspect makes it
// widescreen: 720 pixels at 1024/720 are 1024 wide, and 1024 to 576 is 16:9.
TEST_F(PlayEntryTest, TheSecondCreationChecksNothingAndAsksTheAspect) {
    HostProperties::others[28] = 0;
    HostProperties::others[21] = 1024;
    HostProperties::others[22] = 720;
    HostProperties::height = 576;
    std::vector<uint8_t> record(delvar::kSetup2RecordBytes, 0);
    Put32(record, 0, 25);
    Put32(record, 4, 1);
    Put32(record, delvar::kSetup2InstanceId, 33);
    Delvar* cell = nullptr;
    EXPECT_EQ(Create(21, record, &cell), delvar::kPlayNoDevice);
    // Put back before the ASSERT below can leave the test, because the height is static and this
    // fixture's TearDown does not restore it. The sizes read further down are still 576 high, so
    // the instance keeps what it learned at creation.
    HostProperties::height = 480;
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Playback().instanceId, 33);
    EXPECT_TRUE(cell->Widescreen());

    // Filled with 0xEE so that a byte the handler leaves alone shows up: the whole record must
    // match, zeros included.
    std::vector<uint8_t> sizes(delvar::kFrameSizeRecordBytes, 0xEE);
    EXPECT_EQ(PlayDispatch(4, &parms_, cell, intptr_t(sizes.data())), delvar::kPlayOk);
    std::vector<uint8_t> pal(delvar::kFrameSizeRecordBytes, 0);
    const uint32_t values[6] = {720, 576, 2, 1, 360, 288};
    for (size_t i = 0; i < 6; ++i) Put32(pal, 4 * i, values[i]);
    EXPECT_EQ(sizes, pal);

    // The selector table: 68 answers 19, unknown and negative selectors 9; no instance or no record
    // answers 9 without a call; an exception a handler lets escape answers 9.
    for (const auto& [selector, answer] : std::vector<std::pair<int32_t, int32_t>>{
             {68, 19}, {7, 9}, {0, 9}, {13, 9}, {58, 9}, {69, 9}, {1000, 9}, {-1, 9}, {-68, 9}})
        EXPECT_EQ(PlayDispatch(selector, &parms_, cell, 0), answer) << selector;
    // The record argument of 1 is no valid address, so the missing instance has to be noticed
    // before the record is read. Even 68, which answers 19 with an instance, is refused here.
    for (const int32_t selector : {4, 5, 10, 12, 54, 55, 56, 57, 60, 68})
        EXPECT_EQ(PlayDispatch(selector, &parms_, nullptr, 1), delvar::kPlayNotNow) << selector;
    for (const int32_t selector : {4, 5, 31, 32, 49, 54, 55, 56, 57, 59, 60, 61, 62, 65, 67})
        EXPECT_EQ(PlayDispatch(selector, &parms_, cell, 0), delvar::kPlayNotNow) << selector;
    host::Vrpix* still = host::vrpixNew(720, 576);
    host::PlayStillRec record49{{0, 0}, still, 3};
    // Set by hand, as nothing has been cued in this test.
    cell->Playback().state = delvar::kStateCued;
    host::FailVrpixSuiteCallForTesting(2, true); // the copy's bounds cannot be asked: the frame throws
    EXPECT_EQ(PlayDispatch(49, &parms_, cell, intptr_t(&record49)), delvar::kPlayNotNow);
    // Switched off before the still and the instance are given back, so that neither meets the
    // failing call.
    host::FailVrpixSuiteCallForTesting(2, false);
    host::vrpixDispose(still);
    EXPECT_EQ(PlayDispatch(12, &parms_, cell, 0), delvar::kPlayOk);
}

TEST_F(PlayEntryTest, TheFormatListHasTwoEntries) {
    std::vector<uint8_t> record(delvar::kFormatRecordBytes, 0xEE);
    // Out-of-range indexes are tried first, while the record still holds nothing but 0xEE.
    // Selector 14 takes the record where other selectors take the instance, and the index as its
    // fourth argument.
    EXPECT_EQ(PlayDispatch(14, &parms_, record.data(), 2), delvar::kPlayNoMoreFormats);
    EXPECT_EQ(PlayDispatch(14, &parms_, record.data(), -1), delvar::kPlayNoMoreFormats);
    EXPECT_EQ(record, std::vector<uint8_t>(delvar::kFormatRecordBytes, 0xEE)) << "untouched";
    const uint8_t avi[28] = {'V', 'I', 'V', 'A', 'd', 'v', 's',  'd',  'S',  'M', 'X',  'D',  4, 0,
                             0,   0,   1,   0,   0,   0,   0x80, 0xF0, 0x03, 0,   0xBC, 0x02, 0, 0};
    const uint8_t movie[28] = {'V', 'o', 'o', 'M', ' ', 'c', 'v',  'd',  0,    0, 0,    0,    0, 0,
                               0,   0,   1,   0,   0,   0,   0x80, 0xF0, 0x03, 0, 0xBC, 0x02, 0, 0};
    EXPECT_EQ(PlayDispatch(14, &parms_, record.data(), 0), delvar::kPlayOk);
    EXPECT_EQ(record, std::vector<uint8_t>(avi, avi + 28));
    // The record still holds the first entry, so the second one's zeros must really be written
    // over it.
    EXPECT_EQ(PlayDispatch(14, &parms_, record.data(), 1), delvar::kPlayOk);
    EXPECT_EQ(record, std::vector<uint8_t>(movie, movie + 28));
}

// The module as the host loads it: its one export answers, and its resources are the host's bytes.
TEST(PlayModule, TheModuleExportsTheEntryAndCarriesItsResources) {
    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(PLUGIN_DELVAR).c_str());
    ASSERT_NE(module, nullptr);
    // The cast checks nothing: PlayEntry must match the export's real signature.
    const auto entry = reinterpret_cast<PlayEntry>(win32::GetProcAddress(module, "xPlayEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(7, nullptr, nullptr, 0), 9);
    std::vector<uint8_t> format(28, 0);
    EXPECT_EQ(entry(14, nullptr, format.data(), 1), 0);
    EXPECT_EQ(std::string(format.begin(), format.begin() + 4), "VooM");

    const auto bytes = [module](const char* type, uint16_t id) {
        const win32::HRSRC found = win32::FindResourceA(module, win32::MakeIntResourceA(id), type);
        // A missing resource becomes an empty vector, so the comparison fails instead of reading
        // through null.
        if (found == nullptr) return std::vector<uint8_t>{};
        const auto* data =
            static_cast<const uint8_t*>(win32::LockResource(win32::LoadResource(module, found)));
        return std::vector<uint8_t>(data, data + win32::SizeofResource(module, found));
    };
    std::vector<uint8_t> pipl = {1, 0, 0, 0, 0, 0, 6, 0, 0, 0};
    // Appends one property: two reversed codes, four zeros, the data's length, then the data.
    // "kind" with its four-byte value adds 20 bytes. The length fills one byte, so data must stay
    // below 256 bytes, and no padding is added.
    const auto property = [&pipl](const char(&key)[5], std::vector<uint8_t> data) {
        for (const auto& part : {Code("Y4RB"), Code(key), std::vector<uint8_t>{0, 0, 0, 0}})
            pipl.insert(pipl.end(), part.begin(), part.end());
        const uint32_t length = uint32_t(data.size());
        pipl.insert(pipl.end(), {uint8_t(length), 0, 0, 0});
        pipl.insert(pipl.end(), data.begin(), data.end());
    };
    // A length byte, the text, then zeros up to size, which must be at least one more than the
    // text's length. The 21 characters of the first name leave two zeros in 24 bytes.
    const auto counted = [](const std::string& text, size_t size) {
        std::vector<uint8_t> data(size, 0);
        data[0] = uint8_t(text.size());
        std::memcpy(data.data() + 1, text.data(), text.size());
        return data;
    };
    property("kind", Code("PLYM"));
    property("name", counted("DV/IEEE 1394 Playback", 24));
    property("eMNA", counted("DXMS_Playback", 16));
    property("ePVR", {0x02, 0x00, 0x03, 0x00});
    property("eSVR", {1, 0, 0, 0});
    property("eVER", {0x00, 0x06, 0x30, 0x00});
    EXPECT_EQ(bytes("PIPL", 16000), pipl);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pipl.data() + 10), 4), "BR4Y");
    std::vector<uint8_t> clss = {0, 0, 'V', 'I', 'V', 'A', 'S', 'M', 'X', 'D'};
    const std::string name = "DV Playback";
    clss.insert(clss.end(), name.begin(), name.end());
    // Ten leading bytes and the 11 of the name make 21; nine zeros fill the rest.
    clss.resize(30, 0);
    EXPECT_EQ(bytes("CLSS", 1000), clss);
    // Last, because entry and the resource data belong to the loaded module; the vectors hold
    // copies.
    win32::FreeLibrary(module);
}

} // namespace
