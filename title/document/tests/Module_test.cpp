// Starting and stopping the library: the start count, what the first start makes and the last stop
// frees, the module settings, the records made at load, and the XML platform's start and stop.
#include <gtest/gtest.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstring>

#include "title/document/model/Bytes.h"
#include "title/document/model/Resources.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::Module;

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ruskade_test::InstallTestFontFolder().Ready());
        ASSERT_EQ(Module().startCount, 0);
    }
    void TearDown() override {
        while (Module().startCount > 0) LDTerminate();
    }
};

// Whether Xerces parses a small document: the platform is up.
bool ParsesXml() {
    static const char kText[] = "<layout version=\"1\"><page/></layout>";
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(kText), std::strlen(kText), "test");
    xercesc::XercesDOMParser parser;
    parser.parse(source);
    const xercesc::DOMDocument* document = parser.getDocument();
    return parser.getErrorCount() == 0 && document && document->getDocumentElement();
}

TEST_F(ModuleTest, OnlyTheFirstStartMakesAndOnlyTheLastStopFrees) {
    const auto made = Module().made;
    const auto freed = Module().freed;
    EXPECT_EQ(LDInitialize(), 0);
    restrel::ModuleSettings* settings = Module().settings.get();
    const morlane::SysHandle mutex = Module().mutex;
    EXPECT_EQ(LDInitialize(), 0);
    EXPECT_EQ(Module().settings.get(), settings);
    EXPECT_EQ(Module().mutex, mutex);
    EXPECT_EQ(Module().made.settings, made.settings + 1);
    EXPECT_EQ(Module().made.mutexes, made.mutexes + 1);
    EXPECT_EQ(Module().made.engines, made.engines + 1);
    LDTerminate();
    EXPECT_EQ(Module().freed.settings, freed.settings);
    EXPECT_EQ(Module().freed.engines, freed.engines);
    EXPECT_NE(Module().settings, nullptr);
    LDTerminate();
    EXPECT_EQ(Module().settings, nullptr);
    EXPECT_EQ(Module().mutex, 0u);
    EXPECT_EQ(Module().engine, nullptr);
    EXPECT_TRUE(Module().fonts.empty());
    EXPECT_EQ(Module().freed.settings, freed.settings + 1);
    EXPECT_EQ(Module().freed.mutexes, freed.mutexes + 1);
    EXPECT_EQ(Module().freed.engines, freed.engines + 1);
}

TEST_F(ModuleTest, ARestartMakesTheRecordsAnewButTheDefaultTypeSpecOnce) {
    ASSERT_EQ(LDInitialize(), 0);
    const auto made = Module().made;
    const restrel::TypeSpecBytes spec = Module().defaultTypeSpec;
    LDTerminate();
    ASSERT_EQ(LDInitialize(), 0);
    EXPECT_EQ(Module().made.mutexes, made.mutexes + 1);
    EXPECT_EQ(Module().made.settings, made.settings + 1);
    EXPECT_EQ(Module().made.engines, made.engines + 1);
    EXPECT_EQ(Module().made.fontTables, made.fontTables + 1);
    EXPECT_EQ(Module().made.typeSpecBuilds, 1);
    EXPECT_EQ(Module().defaultTypeSpec, spec);
    EXPECT_FALSE(Module().fonts.empty());
}

// A stop without a start changes nothing: the next start still starts (it once drove the count below
// 0, so that start made nothing and set-up found no settings).
TEST_F(ModuleTest, AnUnbalancedStopLeavesTheCountAtZero) {
    LDTerminate();
    EXPECT_EQ(Module().startCount, 0);
    ASSERT_EQ(LDInitialize(), 0);
    EXPECT_EQ(Module().startCount, 1);
    ASSERT_NE(Module().settings, nullptr);
    LDLayout layout = LDCreateLayout(1);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->pXPIXELS, 720u);
    LDDestroyLayout(layout);
}

TEST_F(ModuleTest, SettingsHoldTheDefaultFrame) {
    ASSERT_EQ(LDInitialize(), 0);
    const restrel::ModuleSettings& s = *Module().settings;
    EXPECT_EQ(s.frameWidth, 720);
    EXPECT_EQ(s.frameHeight, 486);
    EXPECT_EQ(s.newLayoutWidth, 720);
    EXPECT_EQ(s.newLayoutHeight, 486);
    EXPECT_EQ(s.screenAspectNumerator, 4.0);
    EXPECT_EQ(s.screenAspectDenominator, 3.0);
    EXPECT_EQ(s.pairKerning, 1u);
    EXPECT_EQ(s.fontCount, int32_t(Module().fonts.size()));
    // (720 / 486) / (4 / 3) in double precision: 1.1111111111111112, bytes 72 1c c7 71 1c c7 f1 3f.
    const uint8_t expected[8] = {0x72, 0x1c, 0xc7, 0x71, 0x1c, 0xc7, 0xf1, 0x3f};
    uint8_t bytes[8];
    restrel::SetDouble(bytes, 0, s.pixelAspect);
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
}

TEST_F(ModuleTest, TheDefaultTypeSpecIsBuiltFromTheFirstFont) {
    ASSERT_EQ(LDInitialize(), 0);
    const uint8_t* spec = Module().defaultTypeSpec.data();
    // size 368, version 3, width and height 100, small caps 75, everything else 0.
    EXPECT_EQ(restrel::Word(spec, 0), 368u);
    EXPECT_EQ(restrel::Word(spec, 4), 3u);
    EXPECT_EQ(restrel::Double(spec, 8), 100.0);
    EXPECT_EQ(restrel::Double(spec, 16), 100.0);
    EXPECT_EQ(restrel::Double(spec, 48), 75.0);
    for (size_t at : {24, 32, 40, 72}) EXPECT_EQ(restrel::Double(spec, at), 0.0) << at;
    for (size_t at : {56, 60, 64, 68}) EXPECT_EQ(restrel::Word(spec, at), 0u) << at;
    // The font part: the engine's description of module font 0, its type word and no style.
    ASSERT_FALSE(Module().fonts.empty());
    const uint8_t* font = spec + 80;
    EXPECT_EQ(restrel::Word(font, 284), Module().fonts[0].key);
    EXPECT_EQ(restrel::Word(font, 276), Module().fonts[0].TypeWord());
    EXPECT_NE(font[136], 0); // a family name
    EXPECT_EQ(restrel::Word(font, 264), 0u);
    EXPECT_EQ(restrel::Word(font, 268), 0u);
}

TEST_F(ModuleTest, LoadingMadeTheColourTableAndPi) {
    const uint32_t expected[6] = {0x77AF0000, 0x7700AF00, 0x770000AF, 0x7700AFAF, 0x77AF00AF, 0x77AFAF00};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Module().colourTable[i], expected[i]) << i;
    EXPECT_EQ(Module().pi, 3.141592653589793);
    EXPECT_NE(Module().glyphKeyLock, nullptr);
}

TEST_F(ModuleTest, TheXmlPlatformStartsAtTheFirstStartAndStopsAtTheLast) {
    const int starts = Module().made.platformStarts, stops = Module().freed.platformStops;
    ASSERT_EQ(LDInitialize(), 0);
    ASSERT_EQ(LDInitialize(), 0);
    LDTerminate();
    EXPECT_TRUE(ParsesXml());
    EXPECT_EQ(Module().made.platformStarts, starts + 1);
    LDTerminate();
    EXPECT_EQ(Module().freed.platformStops, stops + 1);
}

// A caller of Xerces of its own keeps a working platform across a start and stop of the library.
TEST_F(ModuleTest, TheCallersOwnXmlPlatformSurvivesAStartAndStop) {
    xercesc::XMLPlatformUtils::Initialize();
    ASSERT_EQ(LDInitialize(), 0);
    LDTerminate();
    EXPECT_TRUE(ParsesXml());
    xercesc::XMLPlatformUtils::Terminate();
}

TEST_F(ModuleTest, CallViewerOnlySetsItsFlag) {
    CallViewer();
    EXPECT_EQ(Module().viewerFlag, 1);
    EXPECT_EQ(Module().startCount, 0);
}

} // namespace
