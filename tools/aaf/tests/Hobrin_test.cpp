// Tests of the converter program: its names, texts and exit codes in process over the AAF module it
// loads by name, and the program itself as a user runs it, judged by xmllint.
#include "tools/aaf/Converter.h"

#include "outside/aaf/tests/ContentDump.h"
#include "outside/aaf/tests/Pyaaf2Judge.h"

#include "base/StreamRest.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/SystemTime.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <sstream>
#include <string>
#include <vector>

namespace hobrin_tests {

constexpr const char* kOpen =
    "<AAF xmlns=\"urn:x-hobrin:aaf-description\" xmlns:g=\"urn:x-hobrin:aaf-annotations\">";

// A document that defines an optional string property of the Header, then sets it and a list.
const std::string kDocument = std::string("<?xml version=\"1.0\"?>\n") + kOpen +
                              R"(
  <MetaDictionary>
    <ClassDefinitions>
      <ClassDefinition>
        <Identification>{0D010101-0101-2F00-060E-2B3402060101}</Identification>
        <ParentClass>InterchangeObject</ParentClass>
        <Name>Header</Name>
        <IsConcrete>True</IsConcrete>
        <Properties>
          <PropertyDefinition>
            <Identification>{0A0B0C0E-1111-2222-0102-030405060708}</Identification>
            <Name>Note</Name>
            <Type>{01100200-0000-0000-060e-2b3401040101}</Type>
            <IsOptional>True</IsOptional>
            <IsUniqueIdentifier>False</IsUniqueIdentifier>
          </PropertyDefinition>
        </Properties>
      </ClassDefinition>
    </ClassDefinitions>
    <TypeDefinitions>
      <TypeDefinitionSet>skipped <Anything/></TypeDefinitionSet>
    </TypeDefinitions>
  </MetaDictionary>
  <Note>made by the converter</Note>
</AAF>
)";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return streamrest::ReadRest(in);
}

struct Command {
    int status = -1;
    std::string out;
};
// Runs a shell command line made by the test (paths of its own folder only), standard output kept.
Command Shell(const std::string& line) {
    Command result;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) result.out.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class HobrinTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("hobrin-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        // The program's own current folder, against which its relative names resolve: it takes the host
        // folder only at its first file call, which another test may have made before this one.
        ASSERT_TRUE(win32::SetCurrentDirectoryA(win32::HostPathToDriveC(folder_.string()).c_str()));
        aaf::ResetFailuresForTesting();
        win32::SystemTime clock;
        clock.year = 2003;
        clock.month = 5;
        clock.day = 2;
        clock.hour = 19;
        clock.minute = 4;
        clock.second = 25;
        win32::SetSystemTimeForTesting(&clock);
    }
    void TearDown() override {
        win32::SetSystemTimeForTesting(nullptr);
        win32::SetModuleLoadFailureForTesting("AAFCOAPI.dll", 0);
        aaf::ResetFailuresForTesting();
        std::filesystem::current_path(previous_);
        win32::SetCurrentDirectoryA(win32::HostPathToDriveC(previous_.string()).c_str());
        std::filesystem::remove_all(folder_);
    }
    struct Outcome {
        int code;
        std::string out, err;
    };
    Outcome Main(std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "C:\\tools\\Hobrin.exe");
        std::ostringstream out, err;
        aafLibrary library;
        const int code = hobrinMain(int(arguments.size()), arguments.data(), out, err, library);
        return {code, out.str(), err.str()};
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }

    std::filesystem::path folder_, previous_;
};

TEST(HobrinNames, ExtensionsBaseNamesAndTimeStamps) {
    struct Row {
        const char* input;
        const char* log;
    };
    for (const Row& row : {Row{"x.xml", "x.log"}, Row{"x.XML", "x.XML.log"}, Row{"data", "data.log"},
                           Row{"a.xml.xml", "a.xml.log"}, Row{"a.xmlb", "a.xmlb.log"}, Row{"-h", "-h.log"}})
        EXPECT_EQ(replaceExtension(row.input, ".xml", ".log"), row.log) << row.input;
    EXPECT_EQ(baseName("C:\\tools\\Hobrin.exe"), "Hobrin.exe");
    EXPECT_EQ(baseName("C:\\tools\\"), "");
    EXPECT_EQ(baseName("Hobrin"), "Hobrin");
    struct Stamp {
        uint8_t month;
        const char* text;
    };
    for (const Stamp& row :
         {Stamp{5, "May 2, 2003 19:04:25.07 GMT"}, Stamp{1, "Jan 2, 2003 19:04:25.07 GMT"},
          Stamp{12, "Dec 2, 2003 19:04:25.07 GMT"}, Stamp{0, "Month 0 2, 2003 19:04:25.07 GMT"},
          Stamp{13, "Month 13 2, 2003 19:04:25.07 GMT"}}) {
        aaf::TimeStamp stamp;
        stamp.year = 2003;
        stamp.month = row.month;
        stamp.day = 2;
        stamp.hour = 19;
        stamp.minute = 4;
        stamp.second = 25;
        stamp.fraction = 7;
        std::ostringstream text;
        text << std::hex;
        printTimeStamp(text, stamp);
        EXPECT_EQ(text.str(), row.text);
    }
}

TEST_F(HobrinTest, WithoutAnArgumentTheUsageFollowsTheLoadingLine) {
    const Outcome run = Main({});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "Loading the AAF dll...DONE\n");
    EXPECT_EQ(run.err,
              "usage : Hobrin.exe [-h] in.xml [text]\n-h       = help : print this message and exit.\n");
}

TEST_F(HobrinTest, AConvertedDocumentIsSavedWithItsTimeStampAndSummary) {
    Write("x.xml", kDocument);
    Write("x.aaf", "old");
    const Outcome run = Main({"x.xml", "ignored", "words"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    const std::string head = "Loading the AAF dll...DONE\nParsing x.xml\nCreating x.aaf\n\nx.xml: ";
    ASSERT_EQ(run.out.substr(0, head.size()), head) << run.out;
    EXPECT_NE(run.out.find(" ms (19 elements, "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" chars)\nSaved x.aaf at May 2, 2003 19:04:25.00 GMT\n"), std::string::npos)
        << run.out;
    // pyaaf2 reads the whole file, and finds the property the document defines, in the meta-dictionary
    // and on the header.
    const std::string file = aaf_judge::Quoted(folder_ / "x.aaf");
    const std::string read =
        aaf_judge::Ask("walk " + file + " -- definitions " + file + " Header -- values " + file + " Note");
    EXPECT_EQ(read.rfind("walked " + (folder_ / "x.aaf").string() + "\n", 0), 0u) << read;
    EXPECT_NE(read.find("\n  property Note 0a0b0c0e-1111-2222-0102-030405060708 type=String optional=True\n"),
              std::string::npos)
        << read;
    EXPECT_NE(read.find("\nNote=made by the converter\n"), std::string::npos) << read;
    EXPECT_TRUE(std::filesystem::exists(folder_ / "x.log"));
}

// A parse that stops part-way, or an input that is not there: the reason on the error stream, no
// summary, nothing saved, neither output left (an older AAF file of the name is gone too), exit 1.
// One header property per kind of value the converter writes (the scalar formats, references by name
// to each kind of definition, arrays given by units and as a list, a fixed array, a rename, a record by
// its members, an indirect value): the description defines them in its meta-dictionary and sets them.
struct KindRow {
    const char* name;
    const char* type;  // the property's type, as its AUID's text
    const char* value; // the element's content in the description
    const char* read;  // what pyaaf2 reads
};
const KindRow kKinds[] = {
    {"Small", "{01010100-0000-0000-060e-2b3401040101}", "0x7f", "127"},
    {"Count", "{01010600-0000-0000-060e-2b3401040101}", "-2", "-2"},
    {"Total", "{01010300-0000-0000-060e-2b3401040101}", "70000", "70000"},
    {"Big", "{01010800-0000-0000-060e-2b3401040101}", "-1", "-1"},
    {"Flag", "{01040100-0000-0000-060e-2b3401040101}", "True", "True"},
    {"Title", "{01100200-0000-0000-060e-2b3401040101}", "A clip \xC3\xA9", "A clip \xC3\xA9"},
    {"Ident", "{01030100-0000-0000-060e-2b3401040101}", "{06010107-1300-0000-060e-2b3401010102}",
     "06010107-1300-0000-060e-2b3401010102"},
    {"Material", "{01030200-0000-0000-060e-2b3401040101}",
     "[060a2b34.0101.0101.01010f00],13,00,00,00,{0D0E0F10-1112-1314-1516-171819202122}",
     "urn:smpte:umid:060a2b34.01010101.01010f00.13000000.0d0e0f10.11121314.15161718.19202122"},
    {"Rate", "{03010100-0000-0000-060e-2b3401040101}", "30000, 1001", "30000/1001"},
    {"Made", "{03010700-0000-0000-060e-2b3401040101}", "May 2, 2003 19:04:25.07", "2003-05-02 19:04:25.07"},
    {"Kind", "{05010300-0000-0000-060e-2b3401040101}", "Sound", "Sound"},
    {"Of", "{05010100-0000-0000-060e-2b3401040101}", "MasterMob", "MasterMob"},
    {"As", "{05010900-0000-0000-060e-2b3401040101}", "Rational", "Rational"},
    {"Marks", "{5A5A5A52-0001-0002-0102-030405060708}", "<UInt16>1</UInt16><UInt16>2</UInt16>", "[1,2]"},
    {"Steps", "{5A5A5A52-0001-0002-0102-030405060708}", "3 4 5", "[3,4,5]"},
    {"Pair", "{5A5A5A53-0001-0002-0102-030405060708}", "<Int16>-1</Int16><Int16>7</Int16>", "[-1,7]"},
    {"Line", "{5A5A5A51-0001-0002-0102-030405060708}", "12", "12"},
    {"Level", "{03010300-0000-0000-060e-2b3401040101}", "<major>2</major><minor>3</minor>",
     "{major=2,minor=3}"},
    {"Anything", "{04100300-0000-0000-060e-2b3401040101}", "<Rational>1, 2</Rational>", "1/2"},
    {"Position", "{01012001-0000-0000-060e-2b3401040101}", "-5", "-5"},
};

std::string KindsDocument() {
    std::string document = std::string("<?xml version=\"1.0\"?>\n") + kOpen + R"(
  <MetaDictionary>
    <TypeDefinitions>
      <TypeDefinitionRename>
        <Identification>{5A5A5A51-0001-0002-0102-030405060708}</Identification>
        <Name>Line Number</Name>
        <RenamedType>Int32</RenamedType>
      </TypeDefinitionRename>
      <TypeDefinitionVariableArray>
        <Identification>{5A5A5A52-0001-0002-0102-030405060708}</Identification>
        <Name>Mark List</Name>
        <ElementType>UInt16</ElementType>
      </TypeDefinitionVariableArray>
      <TypeDefinitionFixedArray>
        <Identification>{5A5A5A53-0001-0002-0102-030405060708}</Identification>
        <Name>Pair</Name>
        <ElementType>Int16</ElementType>
        <ElementCount>2</ElementCount>
      </TypeDefinitionFixedArray>
    </TypeDefinitions>
    <ClassDefinitions>
      <ClassDefinition>
        <Identification>{0D010101-0101-2F00-060E-2B3402060101}</Identification>
        <ParentClass>InterchangeObject</ParentClass>
        <Name>Header</Name>
        <IsConcrete>True</IsConcrete>
        <Properties>)";
    int n = 0;
    char id[64];
    for (const KindRow& row : kKinds) {
        std::snprintf(id, sizeof id, "{0A0B0C0E-1111-2222-0102-0304050607%02X}", ++n);
        document += std::string("<PropertyDefinition><Identification>") + id + "</Identification><Name>" +
                    row.name + "</Name><Type>" + row.type +
                    "</Type><IsOptional>True</IsOptional>"
                    "<IsUniqueIdentifier>False</IsUniqueIdentifier></PropertyDefinition>\n";
    }
    document += "</Properties></ClassDefinition></ClassDefinitions></MetaDictionary>\n";
    for (const KindRow& row : kKinds)
        document += std::string("<") + row.name +
                    (std::string(row.name) == "Steps" ? " g:fmt=\"List\"" : "") + ">" + row.value + "</" +
                    row.name + ">\n";
    return document + "</AAF>\n";
}

// Each kind of value, converted by the program and read back by pyaaf2, which walks the whole file:
// what the description says.
TEST_F(HobrinTest, EachKindOfValueReadsBackInPyaaf2AsTheDescriptionGivesIt) {
    Write("kinds.xml", KindsDocument());
    const Outcome run = Main({"kinds.xml"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::string names;
    for (const KindRow& row : kKinds) names += std::string(" ") + row.name;
    const std::string file = aaf_judge::Quoted(folder_ / "kinds.aaf");
    const std::string read = aaf_judge::Ask("walk " + file + " -- values " + file + names);
    std::string expected = "walked " + (folder_ / "kinds.aaf").string() + "\n";
    for (const KindRow& row : kKinds) expected += std::string(row.name) + "=" + row.read + "\n";
    EXPECT_EQ(read, expected);
}

// Two mobs in the content storage: a composition whose picture slot is a sequence of a source clip
// and a filler, and the master its clip takes from, with a sound filler.
const char* const kMobsDocument = R"(<?xml version="1.0"?>
<AAF xmlns="urn:x-hobrin:aaf-description" xmlns:g="urn:x-hobrin:aaf-annotations">
  <Content g:type="ContentStorage">
    <Mobs>
      <CompositionMob>
        <MobID>[060a2b34.0101.0101.01010f00],13,00,00,00,{0D0E0F10-1112-1314-1516-171819202122}</MobID>
        <Name>Edit</Name>
        <LastModified>May 2, 2003 19:04:25.00</LastModified>
        <CreationTime>May 2, 2003 19:04:25.00</CreationTime>
        <Slots>
          <TimelineMobSlot>
            <SlotID>1</SlotID>
            <SlotName>V1</SlotName>
            <EditRate>25, 1</EditRate>
            <Origin>0</Origin>
            <Segment g:type="Sequence">
              <DataDefinition>Picture</DataDefinition>
              <Length>125</Length>
              <Components>
                <SourceClip>
                  <DataDefinition>Picture</DataDefinition>
                  <Length>100</Length>
                  <SourceID>[060a2b34.0101.0101.01010f00],13,00,00,00,{AAAAAAAA-1112-1314-1516-171819202122}</SourceID>
                  <SourceMobSlotID>1</SourceMobSlotID>
                  <StartTime>10</StartTime>
                </SourceClip>
                <Filler>
                  <DataDefinition>Picture</DataDefinition>
                  <Length>25</Length>
                </Filler>
              </Components>
            </Segment>
          </TimelineMobSlot>
        </Slots>
      </CompositionMob>
      <MasterMob>
        <MobID>[060a2b34.0101.0101.01010f00],13,00,00,00,{AAAAAAAA-1112-1314-1516-171819202122}</MobID>
        <Name>Clip</Name>
        <LastModified>May 2, 2003 19:04:25.00</LastModified>
        <CreationTime>May 2, 2003 19:04:25.00</CreationTime>
        <Slots>
          <TimelineMobSlot>
            <SlotID>1</SlotID>
            <EditRate>48000, 1</EditRate>
            <Origin>0</Origin>
            <Segment g:type="Filler">
              <DataDefinition>Sound</DataDefinition>
              <Length>96000</Length>
            </Segment>
          </TimelineMobSlot>
        </Slots>
      </MasterMob>
    </Mobs>
  </Content>
</AAF>
)";
// The same, written out from the description: mobs by identifier, slots and segments in order.
const char* const kMobsContent =
    "CompositionMob urn:smpte:umid:060a2b34.01010101.01010f00.13000000.0d0e0f10.11121314.15161718.19202122 "
    "name=Edit\n"
    "  slot 1 name=V1 rate=25/1 origin=0\n"
    "    Sequence kind=picture length=125\n"
    "      SourceClip kind=picture length=100 StartTime=10 "
    "SourceID=urn:smpte:umid:060a2b34.01010101.01010f00.13000000.aaaaaaaa.11121314.15161718.19202122 "
    "SourceMobSlotID=1\n"
    "      Filler kind=picture length=25\n"
    "MasterMob urn:smpte:umid:060a2b34.01010101.01010f00.13000000.aaaaaaaa.11121314.15161718.19202122 "
    "name=Clip\n"
    "  slot 1 name=- rate=48000/1 origin=0\n"
    "    Filler kind=sound length=96000\n";

// The stand-in's reader's view of a file.
std::string ContentReadBack(const std::filesystem::path& path) {
    aaf_dump::Held<aaf::IAAFFile> file;
    const std::u16string name = path.u16string();
    EXPECT_EQ(aaf::AAFFileOpenExistingRead(name.c_str(), 0, file.out()), 0) << path;
    return file.get() ? aaf_dump::Content(file.get()) : "";
}

// The mobs, slots and segments of a description: the converter's file read by pyaaf2 and by the
// stand-in's reader, and pyaaf2's own file of the same description read by both, all as described.
TEST_F(HobrinTest, MobsSlotsAndSegmentsReadBackInBothReadersFromBothWriters) {
    Write("mobs.xml", kMobsDocument);
    const Outcome run = Main({"mobs.xml"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::filesystem::path ours = folder_ / "mobs.aaf", theirs = folder_ / "pyaaf2.aaf";
    const std::string o = aaf_judge::Quoted(ours), t = aaf_judge::Quoted(theirs);
    const std::string read =
        aaf_judge::Ask("walk " + o + " -- content " + o + " -- write " +
                       aaf_judge::Quoted(folder_ / "mobs.xml") + " " + t + " -- content " + t);
    EXPECT_EQ(read, "walked " + ours.string() + "\n" + kMobsContent + kMobsContent);
    EXPECT_EQ(ContentReadBack(ours), kMobsContent);
    EXPECT_EQ(ContentReadBack(theirs), kMobsContent);
}

// A data definition the description makes in the header's dictionary is saved beside the
// dictionary's own (pictures and sound), and both readers find all three.
TEST_F(HobrinTest, ADescribedDataDefinitionJoinsTheDictionarysOwn) {
    Write("defs.xml", std::string(kOpen) + R"(<Dictionary g:type="Dictionary"><DataDefinitions>
        <DataDefinition><Identification>{5A5A5A54-0001-0002-0102-030405060708}</Identification>
        <Name>Smell</Name></DataDefinition></DataDefinitions></Dictionary></AAF>)");
    const Outcome run = Main({"defs.xml"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::filesystem::path path = folder_ / "defs.aaf";
    const std::string read = aaf_judge::Ask("header " + aaf_judge::Quoted(path));
    EXPECT_NE(read.find("\ndatadef 5a5a5a54-0001-0002-0102-030405060708 Smell\n"
                        "datadef 6f3c8ce1-6cef-11d2-807d-006008143e6f Picture\n"
                        "datadef 78e1ebe1-6cef-11d2-807d-006008143e6f Sound\n"),
              std::string::npos)
        << read;
    aaf_dump::Held<aaf::IAAFFile> file;
    ASSERT_EQ(aaf::AAFFileOpenExistingRead(path.u16string().c_str(), 0, file.out()), 0);
    aaf_dump::Held<aaf::IAAFDictionary> dictionary;
    ASSERT_EQ(file->GetDictionary(dictionary.out()), 0);
    aaf_dump::Held<aaf::IAAFDataDef> smell;
    ASSERT_EQ(dictionary->LookupDataDef({0x5A5A5A54, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}}, smell.out()), 0);
    EXPECT_EQ(aaf_dump::NameOf(smell.get()), "Smell");
}

TEST_F(HobrinTest, AParseThatStopsLeavesNoOutputAndExitsWithOne) {
    Write("x.xml", std::string(kOpen) + "<Note>1</Note><Nobody/></AAF>");
    struct Row {
        const char* input;
        const char* reason;
    };
    for (const Row& row : {Row{"x.xml", "Message: Expected a Property, Rogues NOT YET IMPLEMENTED\n"},
                           Row{"missing.xml", "Message: unable to open primary document entity"}}) {
        const std::string stem = std::string(row.input).substr(0, std::string(row.input).find('.'));
        Write(stem + ".aaf", "old");
        const Outcome run = Main({row.input});
        EXPECT_EQ(run.code, 1) << row.input;
        EXPECT_EQ(run.out, "Loading the AAF dll...DONE\nParsing " + std::string(row.input) + "\nCreating " +
                               stem + ".aaf\n");
        EXPECT_NE(run.err.find(row.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Not converted: " + std::string(row.input) + " could not be parsed"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder_ / (stem + ".aaf"))) << row.input;
        EXPECT_FALSE(std::filesystem::exists(folder_ / (stem + ".log"))) << row.input;
    }
}

// Each failing AAF step: its report, an old file of the name gone and no output left (also a file
// saved before the step that failed), exit 1.
TEST_F(HobrinTest, AafFailuresAreCaughtReportedAndEndTheRunWithOne) {
    struct Row {
        aaf::FailingCall call;
        const char* out; // what follows "Parsing x.xml\n"
    };
    const Row rows[] = {
        {aaf::FailingCall::kGetPluginManager, "Error '80004005' returned at line 82 in Hobrin\n"},
        {aaf::FailingCall::kRegisterSharedPlugins, "Error '80004005' returned at line 86 in Hobrin\n"},
        {aaf::FailingCall::kOpenNewModify, "Creating x.aaf\n"},
        {aaf::FailingCall::kSave, "Creating x.aaf\n\nx.xml: "},
        {aaf::FailingCall::kGetLastModified, "Creating x.aaf\n\nx.xml: "},
    };
    Write("x.xml", std::string(kOpen) + "</AAF>");
    for (const Row& row : rows) {
        Write("x.aaf", "old");
        aaf::FailNextCallForTesting(row.call, aaf::HRESULT(0x80004005u));
        const Outcome run = Main({"x.xml"});
        EXPECT_EQ(run.code, 1);
        const std::string head = std::string("Loading the AAF dll...DONE\nParsing x.xml\n") + row.out;
        EXPECT_EQ(run.out.substr(0, head.size()), head) << run.out;
        EXPECT_EQ(run.out.find("Saved"), std::string::npos);
        EXPECT_EQ(run.err, "\n***Caught HRESULT 0x80004005***\n");
        EXPECT_FALSE(std::filesystem::exists(folder_ / "x.aaf")) << int(row.call);
        EXPECT_FALSE(std::filesystem::exists(folder_ / "x.log")) << int(row.call);
    }
}

// Hostile descriptions: each ends the run with its reason on the error stream, exit 1 and no output,
// after work bounded by the limits (depth, entity expansion) rather than by the input.
TEST_F(HobrinTest, HostileDescriptionsFailWithTheirReasonAndLeaveNothing) {
    std::string deep = std::string(kOpen) + "<MetaDictionary><TypeDefinitions><TypeDefinitionSet>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    deep += "</TypeDefinitionSet></TypeDefinitions></MetaDictionary></AAF>";
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE AAF [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'i'; ++c) {
        bomb += std::string("<!ENTITY ") + c + " \"";
        for (int k = 0; k < 10; ++k) bomb += std::string("&") + char(c - 1) + ";";
        bomb += "\">";
    }
    bomb += "]>\n" + std::string(kOpen) + "<MetaDictionary>&i;</MetaDictionary></AAF>";
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE AAF [<!ENTITY e SYSTEM \"/etc/hostname\">]>\n" +
        std::string(kOpen) + "<MetaDictionary>&e;</MetaDictionary></AAF>";
    // A class whose IsConcrete is no Boolean enumerator: the stand-in's status for an unknown name.
    const std::string wrongType = std::string(kOpen) + R"(<MetaDictionary><ClassDefinitions><ClassDefinition>
        <Identification>{0A0B0C0E-1111-2222-0102-030405060799}</Identification>
        <ParentClass>InterchangeObject</ParentClass><Name>Odd</Name><IsConcrete>Maybe</IsConcrete>
        </ClassDefinition></ClassDefinitions></MetaDictionary></AAF>)";
    struct Row {
        const char* what;
        const std::string& document;
        const char* reason;
    };
    const Row rows[] = {
        {"nested 100,000 deep", deep, "\nMessage: Element nested deeper than 10000 levels\n"},
        {"an entity bomb", bomb, "\nFatal Error at file "},
        {"an external entity elsewhere", external, "\nFatal Error at file "},
        {"a word where an enumerator stands", wrongType, "\nHRESULT: 80aa0006\n"},
    };
    for (const Row& row : rows) {
        Write("x.xml", row.document);
        const Outcome run = Main({"x.xml"});
        EXPECT_EQ(run.code, 1) << row.what;
        EXPECT_NE(run.err.find(row.reason), std::string::npos) << row.what << ": " << run.err;
        EXPECT_EQ(run.out.find("Saved"), std::string::npos) << row.what;
        EXPECT_FALSE(std::filesystem::exists(folder_ / "x.aaf")) << row.what;
        EXPECT_FALSE(std::filesystem::exists(folder_ / "x.log")) << row.what;
    }
}

TEST_F(HobrinTest, AMissingModuleSaysFailedAndItsFirstCallFails) {
    win32::SetModuleLoadFailureForTesting("AAFCOAPI.dll", 126);
    Write("x.xml", std::string(kOpen) + "</AAF>");
    Write("x.aaf", "old");
    const Outcome run = Main({"x.xml"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(
        run.out,
        "Loading the AAF dll...FAILED\nParsing x.xml\nError '8007007e' returned at line 82 in Hobrin\n");
    EXPECT_EQ(run.err, "\n***Caught HRESULT 0x8007007e***\n");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "x.aaf"));
}

TEST_F(HobrinTest, AnUnwritableLogEndsTheRunWithTheUsage) {
    const Outcome run = Main({"no-such-folder\\x.xml"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err,
              "Output file no-such-folder\\x.log could not be opened for write.\n"
              "usage : Hobrin.exe [-h] in.xml [text]\n-h       = help : print this message and exit.\n");
}

// The program as a user runs it: element counts and the order of the log's start tags against
// xmllint's reading of the same input; a copy without the module beside it says FAILED.
TEST_F(HobrinTest, TheProgramCountsTheElementsXmllintCountsInTheirOrder) {
    Write("x.xml", kDocument);
    const std::string program = HOBRIN_PROGRAM;
    const Command run = Shell("'" + program + "' x.xml 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
    Command count = Shell("xmllint --xpath 'count(//*)' x.xml");
    ASSERT_EQ(count.status, 0) << "xmllint is needed";
    while (!count.out.empty() && count.out.back() == '\n') count.out.pop_back();
    EXPECT_NE(run.out.find(" ms (" + count.out + " elements, "), std::string::npos) << run.out << count.out;
    std::vector<std::string> tags;
    std::istringstream log(ReadFile(folder_ / "x.log"));
    for (std::string line; std::getline(log, line);) {
        const size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos || line[at] != '<' || line.compare(at, 2, "</") == 0 ||
            line.compare(at, 4, "<!--") == 0)
            continue;
        tags.push_back(line.substr(at + 1, line.find_first_of(" >", at) - at - 1));
    }
    ASSERT_EQ(std::to_string(tags.size()), count.out);
    for (size_t k = 0; k < tags.size(); k += 5) {
        const Command name = Shell("xmllint --xpath 'name((//*)[" + std::to_string(k + 1) + "])' x.xml");
        EXPECT_EQ(name.out, tags[k] + "\n") << k;
    }

    const std::filesystem::path alone = folder_ / "alone";
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(program, alone / "Hobrin");
    const Command failed = Shell("'" + (alone / "Hobrin").string() + "' x.xml 2>/dev/null");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out.rfind("Loading the AAF dll...FAILED\n", 0), 0u) << failed.out;
    const Command usage = Shell("'" + program + "' 2>&1 >/dev/null");
    EXPECT_EQ(usage.status, 1);
    EXPECT_NE(usage.out.find(" [-h] in.xml [text]\n-h       = help : print this message and exit.\n"),
              std::string::npos);
    // -h and --help print the usage on standard output and make no file.
    for (const char* option : {"-h", "--help"}) {
        const Command help = Shell("'" + program + "' " + option + " 2>/dev/null");
        EXPECT_EQ(help.status, 0) << option;
        EXPECT_NE(help.out.find(" [-h] in.xml [text]\n-h       = help : print this message and exit.\n"),
                  std::string::npos)
            << help.out;
        EXPECT_FALSE(std::filesystem::exists(folder_ / (std::string(option) + ".log"))) << option;
        EXPECT_FALSE(std::filesystem::exists(folder_ / (std::string(option) + ".aaf"))) << option;
    }
}

} // namespace hobrin_tests
