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

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <sstream>
#include <string>
#include <utility>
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

// A description whose meta-dictionary gives the header an optional property per row (of the row's type)
// and sets each to the row's value.
template <typename Rows> std::string HeaderPropertiesDocument(const Rows& rows) {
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
    for (const KindRow& row : rows) {
        std::snprintf(id, sizeof id, "{0A0B0C0E-1111-2222-0102-0304050607%02X}", ++n);
        document += std::string("<PropertyDefinition><Identification>") + id + "</Identification><Name>" +
                    row.name + "</Name><Type>" + row.type +
                    "</Type><IsOptional>True</IsOptional>"
                    "<IsUniqueIdentifier>False</IsUniqueIdentifier></PropertyDefinition>\n";
    }
    document += "</Properties></ClassDefinition></ClassDefinitions></MetaDictionary>\n";
    for (const KindRow& row : rows)
        document += std::string("<") + row.name +
                    (std::string(row.name) == "Steps" ? " g:fmt=\"List\"" : "") + ">" + row.value + "</" +
                    row.name + ">\n";
    return document + "</AAF>\n";
}

// Each kind of value, converted by the program and read back by pyaaf2, which walks the whole file:
// what the description says.
TEST_F(HobrinTest, EachKindOfValueReadsBackInPyaaf2AsTheDescriptionGivesIt) {
    Write("kinds.xml", HeaderPropertiesDocument(kKinds));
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
    std::filesystem::create_directories(folder_ / "folder.xml");
    // An input that cannot be read is named with the reason before any AAF work (no "Creating" line).
    for (const Row& row :
         {Row{"x.xml", "Message: Expected a Property, Rogues NOT YET IMPLEMENTED\n"},
          Row{"missing.xml", "Not converted: missing.xml is missing, so no missing.aaf was written.\n"},
          Row{"folder.xml", "Not converted: folder.xml could not be read: it is a folder, so no folder.aaf "
                            "was written.\n"}}) {
        const std::string stem = std::string(row.input).substr(0, std::string(row.input).find('.'));
        const bool read = stem == "x";
        Write(stem + ".aaf", "old");
        const Outcome run = Main({row.input});
        EXPECT_EQ(run.code, 1) << row.input;
        EXPECT_EQ(run.out, "Loading the AAF dll...DONE\nParsing " + std::string(row.input) + "\n" +
                               (read ? "Creating " + stem + ".aaf\n" : ""));
        if (read) {
            EXPECT_NE(run.err.find(row.reason), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("Not converted: " + std::string(row.input) + " could not be parsed"),
                      std::string::npos)
                << run.err;
        } else {
            EXPECT_EQ(run.err, row.reason);
        }
        EXPECT_FALSE(std::filesystem::exists(folder_ / (stem + ".aaf"))) << row.input;
        EXPECT_FALSE(std::filesystem::exists(folder_ / (stem + ".log"))) << row.input;
    }
}

// Each failing AAF step: its report, an old file of the name gone and no output left (also a file
// saved before the step that failed), exit 1.
TEST_F(HobrinTest, AafFailuresAreCaughtReportedAndEndTheRunWithOne) {
    struct Row {
        aaf::FailingCall call;
        const char* out;  // what follows "Parsing x.xml\n"
        const char* step; // what the report says of the file
    };
    const Row rows[] = {
        {aaf::FailingCall::kGetPluginManager, "Error '80004005' returned at line 82 in Hobrin\n",
         "could not be made"},
        {aaf::FailingCall::kRegisterSharedPlugins, "Error '80004005' returned at line 86 in Hobrin\n",
         "could not be made"},
        {aaf::FailingCall::kOpenNewModify, "Creating x.aaf\n", "could not be made"},
        {aaf::FailingCall::kSave, "Creating x.aaf\n\nx.xml: ", "could not be saved"},
        {aaf::FailingCall::kGetLastModified,
         "Creating x.aaf\n\nx.xml: ", "could not be read back after its save"},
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
        EXPECT_EQ(run.err, "\n***Caught HRESULT 0x80004005***\nNot converted: x.aaf " +
                               std::string(row.step) + " (HRESULT 0x80004005).\n");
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
        {"an entity bomb", bomb, "\nMessage: Entities expand the description past "},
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
    EXPECT_EQ(
        run.err,
        "\n***Caught HRESULT 0x8007007e***\nNot converted: x.aaf could not be made (HRESULT 0x8007007e).\n");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "x.aaf"));
}

TEST_F(HobrinTest, AnUnwritableLogEndsTheRunWithTheUsage) {
    const Outcome run = Main({"no-such-folder\\x.xml"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err,
              "Output file no-such-folder\\x.log could not be opened for write.\n"
              "no-such-folder\\x.log: No such file or directory\n"
              "usage : Hobrin.exe [-h] in.xml [text]\n-h       = help : print this message and exit.\n");
}

// The program as a user runs it: element counts and the order of the log's start tags against
// xmllint's reading of the same input; a copy without the module beside it says FAILED.
TEST_F(HobrinTest, TheProgramCountsTheElementsXmllintCountsInTheirOrder) {
    Write("x.xml", kDocument);
    const std::string program = HOBRIN_PROGRAM;
    const Command run = Shell("'" + program + "' x.xml 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
    aaf_judge::Listed(folder_ / "x.aaf");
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

// The document with one piece of text replaced (its first occurrence).
std::string Replaced(std::string document, const std::string& from, const std::string& to) {
    const size_t at = document.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) document.replace(at, from.size(), to);
    return document;
}

// The line (from 1) of the document on which a text stands.
int LineOf(const std::string& document, const std::string& text) {
    const size_t at = document.find(text);
    return 1 + int(std::count(document.begin(),
                              document.begin() + std::ptrdiff_t(std::min(at, document.size())), '\n'));
}

// Integers at each type's limits, and at 2^31, 2^32, 2^33 and -3e9, as header properties.
const KindRow kLimits[] = {
    {"U8", "{01010100-0000-0000-060e-2b3401040101}", "255", "255"},
    {"U16", "{01010200-0000-0000-060e-2b3401040101}", "65535", "65535"},
    {"U32", "{01010300-0000-0000-060e-2b3401040101}", "4294967295", "4294967295"},
    {"U64", "{01010400-0000-0000-060e-2b3401040101}", "18446744073709551615", "18446744073709551615"},
    {"I8Low", "{01010500-0000-0000-060e-2b3401040101}", "-128", "-128"},
    {"I8High", "{01010500-0000-0000-060e-2b3401040101}", "127", "127"},
    {"I16Low", "{01010600-0000-0000-060e-2b3401040101}", "-32768", "-32768"},
    {"I32Low", "{01010700-0000-0000-060e-2b3401040101}", "-2147483648", "-2147483648"},
    {"I32High", "{01010700-0000-0000-060e-2b3401040101}", "0x7fffffff", "2147483647"},
    {"I64Low", "{01010800-0000-0000-060e-2b3401040101}", "-9223372036854775808", "-9223372036854775808"},
    {"I64High", "{01010800-0000-0000-060e-2b3401040101}", "9223372036854775807", "9223372036854775807"},
    {"At31", "{01010800-0000-0000-060e-2b3401040101}", "2147483648", "2147483648"},
    {"At32", "{01010800-0000-0000-060e-2b3401040101}", "4294967296", "4294967296"},
    {"At33", "{01010800-0000-0000-060e-2b3401040101}", "0x200000000", "8589934592"},
    {"Minus3e9", "{01010800-0000-0000-060e-2b3401040101}", "-3000000000", "-3000000000"},
    {"Start", "{01012001-0000-0000-060e-2b3401040101}", "2246400000", "2246400000"},
    {"Long", "{01012002-0000-0000-060e-2b3401040101}", "8589934592", "8589934592"},
};

// 64-bit values stay whole: positions, lengths and origins past 32 bits (a clip at 13:00:00 of 48 kHz
// sound starts at 2,246,400,000) and every integer type at its limits read back in pyaaf2 as written;
// a number past its type, a denominator of 0 or below and a time stamp field past its byte are refused
// with the file, the element's line, the element and its type, exit 1 and no output.
TEST_F(HobrinTest, IntegersKeepTheirWholeValueInPyaaf2AndNumbersPastTheirTypesAreRefused) {
    std::string mobs = kMobsDocument;
    for (const auto& [from, to] :
         {std::pair<const char*, const char*>{"<Origin>0</Origin>", "<Origin>-3000000000</Origin>"},
          {"<Length>125</Length>", "<Length>8589934592</Length>"},
          {"<Length>100</Length>", "<Length>4294967296</Length>"},
          {"<StartTime>10</StartTime>", "<StartTime>2246400000</StartTime>"},
          {"<Length>25</Length>", "<Length>2147483648</Length>"},
          {"<SourceMobSlotID>1</SourceMobSlotID>", "<SourceMobSlotID>4294967295</SourceMobSlotID>"}})
        mobs = Replaced(mobs, from, to);
    Write("mobs.xml", mobs);
    const Outcome made = Main({"mobs.xml"});
    ASSERT_EQ(made.code, 0) << made.err;
    std::string expected = kMobsContent;
    for (const auto& [from, to] :
         {std::pair<const char*, const char*>{"origin=0\n    Sequence", "origin=-3000000000\n    Sequence"},
          {"length=125", "length=8589934592"},
          {"length=100 StartTime=10", "length=4294967296 StartTime=2246400000"},
          {"length=25", "length=2147483648"},
          {"SourceMobSlotID=1", "SourceMobSlotID=4294967295"}})
        expected = Replaced(expected, from, to);
    const std::string mobsFile = aaf_judge::Quoted(folder_ / "mobs.aaf");
    EXPECT_EQ(aaf_judge::Ask("content " + mobsFile), expected);
    EXPECT_EQ(ContentReadBack(folder_ / "mobs.aaf"), expected);

    Write("limits.xml", HeaderPropertiesDocument(kLimits));
    const Outcome limits = Main({"limits.xml"});
    ASSERT_EQ(limits.code, 0) << limits.err;
    std::string names, values;
    for (const KindRow& row : kLimits) {
        names += std::string(" ") + row.name;
        values += std::string(row.name) + "=" + row.read + "\n";
    }
    const std::string limitsFile = aaf_judge::Quoted(folder_ / "limits.aaf");
    EXPECT_EQ(aaf_judge::Ask("walk " + limitsFile + " -- values " + limitsFile + names),
              "walked " + (folder_ / "limits.aaf").string() + "\n" + values);

    const std::string int64Range = "-9223372036854775808 to 9223372036854775807";
    struct Refused {
        std::string document;
        const char* at; // the refused text, whose line the report names
        std::string message;
    };
    const Refused refused[] = {
        {Replaced(kMobsDocument, "<SlotID>1</SlotID>", "<SlotID>4294967297</SlotID>"), "4294967297",
         "SlotID: 4294967297 does not fit its type UInt32 (0 to 4294967295)"},
        {Replaced(kMobsDocument, "<Length>125</Length>", "<Length>9223372036854775808</Length>"),
         "9223372036854775808",
         "Length: 9223372036854775808 does not fit its type LengthType (Int64, " + int64Range + ")"},
        {Replaced(kMobsDocument, "<Origin>0</Origin>", "<Origin>-9223372036854775809</Origin>"),
         "-9223372036854775809",
         "Origin: -9223372036854775809 does not fit its type PositionType (Int64, " + int64Range + ")"},
        {Replaced(kMobsDocument, "<EditRate>25, 1</EditRate>", "<EditRate>25, 0</EditRate>"), "25, 0",
         "EditRate: the denominator 0 is not above 0"},
        {Replaced(kMobsDocument, "<EditRate>25, 1</EditRate>", "<EditRate>25, -1</EditRate>"), "25, -1",
         "EditRate: the denominator -1 is not above 0"},
        {Replaced(kMobsDocument, "<LastModified>May 2,", "<LastModified>May 300,"), "May 300",
         "LastModified: the day 300 does not fit an unsigned 8-bit integer (0 to 255)"},
        {HeaderPropertiesDocument(
             std::vector<KindRow>{{"Small", "{01010100-0000-0000-060e-2b3401040101}", "300", ""}}),
         "<Small>", "Small: 300 does not fit its type UInt8 (0 to 255)"},
        {HeaderPropertiesDocument(
             std::vector<KindRow>{{"Steps", "{5A5A5A52-0001-0002-0102-030405060708}", "1 70000", ""}}),
         "<Steps", "Steps: 70000 (number 2 of the list) does not fit its type UInt16 (0 to 65535)"},
    };
    for (const Refused& row : refused) {
        Write("x.xml", row.document);
        Write("x.aaf", "old");
        const Outcome run = Main({"x.xml"});
        EXPECT_EQ(run.code, 1) << row.message;
        const std::string report = "\nError at file " + (folder_ / "x.xml").string() + ", line " +
                                   std::to_string(LineOf(row.document, row.at)) + ", char ";
        EXPECT_NE(run.err.find(report), std::string::npos) << report << "\n" << run.err;
        EXPECT_NE(run.err.find("\nMessage: " + row.message + "\n"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("Saved"), std::string::npos) << row.message;
        EXPECT_FALSE(std::filesystem::exists(folder_ / "x.aaf")) << row.message;
        EXPECT_FALSE(std::filesystem::exists(folder_ / "x.log")) << row.message;
    }
}

// A description of 32 KB whose log passes 200 KB: 4,000 skipped elements, each echoed on its lines.
std::string LogHeavyDocument() {
    std::string document = std::string(kOpen) + "<MetaDictionary><TypeDefinitions><TypeDefinitionSet>";
    for (int i = 0; i < 4000; ++i) document += "<a>t</a>";
    return document + "</TypeDefinitionSet></TypeDefinitions></MetaDictionary></AAF>";
}

// What a run of the program in a child left: its exit status (-1 when a signal ended it) and texts.
struct ChildRun {
    int status = -1;
    std::string out, err;
};

// The limits a child runs under (0: none): its address space, and the size of the files it writes.
// Under a sanitizer, whose runtime maps far more address space than any such limit lets it, the
// runtime's own limit stands in for the address space's: AddressSanitizer's on the memory it maps
// (with a small quarantine of freed blocks, so that what it keeps counts little), ThreadSanitizer's on
// the resident memory (its own mappings alone pass any limit on what it maps).
struct ChildLimits {
    rlim_t addressSpace = 0;
    rlim_t fileSize = 0;
};

enum class Sanitizer { kNone, kAddress, kThread };
#if defined(__SANITIZE_ADDRESS__)
constexpr Sanitizer kSanitizer = Sanitizer::kAddress;
#elif defined(__SANITIZE_THREAD__)
constexpr Sanitizer kSanitizer = Sanitizer::kThread;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr Sanitizer kSanitizer = Sanitizer::kAddress;
#elif __has_feature(thread_sanitizer)
constexpr Sanitizer kSanitizer = Sanitizer::kThread;
#else
constexpr Sanitizer kSanitizer = Sanitizer::kNone;
#endif
#else
constexpr Sanitizer kSanitizer = Sanitizer::kNone;
#endif
constexpr bool kSanitized = kSanitizer != Sanitizer::kNone;

// Runs the words (a program and its arguments) in a child in `folder`, under the limits, standard
// output and error kept; the child ignores SIGXFSZ only if the program does.
ChildRun RunChild(const std::vector<std::string>& words, const std::filesystem::path& folder,
                  const ChildLimits& limits = {}) {
    ChildRun run;
    const std::string outPath = (folder / ".child-out").string(), errPath = (folder / ".child-err").string();
    std::vector<std::string> environment;
    for (char** at = environ; *at; ++at) environment.emplace_back(*at);
    if (limits.addressSpace != 0 && kSanitized) {
        const std::string megabytes = std::to_string(limits.addressSpace >> 20);
        const bool address = kSanitizer == Sanitizer::kAddress;
        const std::string name = address ? "ASAN_OPTIONS" : "TSAN_OPTIONS";
        const char* given = std::getenv(name.c_str());
        // The runtime's options once, the given ones with the limit after them.
        std::erase_if(environment,
                      [&name](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
        environment.push_back(name + "=" + (given ? std::string(given) + ":" : "") +
                              (address ? "mmap_limit_mb=" + megabytes + ":quarantine_size_mb=16"
                                       : "hard_rss_limit_mb=" + megabytes));
    }
    std::vector<char*> argv, envp;
    std::vector<std::string> copies = words;
    for (std::string& word : copies) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string here = folder.string();
    const pid_t child = fork();
    if (child == 0) {
        // Only calls a child of a threaded parent may make before exec.
        if (chdir(here.c_str()) != 0) _exit(120);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(121);
        if (limits.addressSpace != 0 && !kSanitized) {
            const rlimit space{limits.addressSpace, limits.addressSpace};
            if (setrlimit(RLIMIT_AS, &space) != 0) _exit(122);
        }
        if (limits.fileSize != 0) {
            const rlimit size{limits.fileSize, limits.fileSize};
            if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(123);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(124);
    }
    if (child < 0) return run;
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

// The names of a folder's entries, sorted.
std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The program in folders named with accents and with Japanese letters, under the C locale and the
// environment's own: the description is found and both outputs are made there, and pyaaf2 reads the
// file; a missing input is named with its letters.
TEST_F(HobrinTest, ADescriptionInFoldersOfAccentsAndJapaneseLettersIsConvertedThere) {
    struct Place {
        const char* folder;
        const char* stem;
    };
    for (const Place& place : {Place{"\xC3\x9C"
                                     "bung",
                                     "\xC3\xB6"}, // Übung, ö
                               Place{"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                                     "\xE3\x83\x93\xE3\x83\x87\xE3\x82\xAA"}}) { // 日本語, ビデオ
        for (const char* locale : {"C", ""}) {
            const std::filesystem::path folder = folder_ / place.folder;
            std::filesystem::create_directories(folder);
            const std::filesystem::path input = folder / (std::string(place.stem) + ".xml");
            std::ofstream(input, std::ios::binary) << kDocument;
            const std::string environment =
                *locale ? std::string("LC_ALL=") + locale + " LANG=" + locale + " " : "";
            const std::string program = environment + "'" + std::string(HOBRIN_PROGRAM) + "' '";
            const Command run = Shell(program + input.string() + "' 2>&1");
            EXPECT_EQ(run.status, 0) << place.stem << " " << locale << ": " << run.out;
            const std::filesystem::path made = folder / (std::string(place.stem) + ".aaf");
            EXPECT_NE(run.out.find("Saved " + made.string() + " at "), std::string::npos) << run.out;
            EXPECT_TRUE(std::filesystem::exists(folder / (std::string(place.stem) + ".log")));
            const std::string file = aaf_judge::Quoted(made);
            EXPECT_EQ(aaf_judge::Ask("walk " + file + " -- values " + file + " Note"),
                      "walked " + made.string() + "\nNote=made by the converter\n");
            const std::filesystem::path missing = folder / "fehlt.xml";
            const Command refused = Shell(program + missing.string() + "' 2>&1 >/dev/null");
            EXPECT_EQ(refused.status, 1);
            EXPECT_EQ(refused.out, "Not converted: " + missing.string() + " is missing, so no " +
                                       (folder / "fehlt.aaf").string() + " was written.\n");
            std::filesystem::remove_all(folder);
        }
    }
}

// A log cut short by a file-size limit is no success: the reason, exit 1, neither output left; with
// a limit the log stays under and the AAF file passes, the SDK's words say what could not be written.
TEST_F(HobrinTest, OutputsCutShortByAFileSizeLimitFailTheRunWithTheirReason) {
    const std::string large = LogHeavyDocument();
    struct Row {
        std::string document;
        const char* reason;
    };
    const Row rows[] = {
        {large,
         "Not converted: the log x.log could not be written: File too large, so no x.aaf was written.\n"},
        {kDocument,
         "\n***Caught HRESULT 0x80aa000e***\nNot converted: x.aaf could not be saved (HRESULT 0x80aa000e: "
         "AAF: cannot write x.aaf: The file is too large).\n"},
    };
    for (const Row& row : rows) {
        Write("x.xml", row.document);
        Write("x.aaf", "old");
        ChildLimits limits;
        limits.fileSize = 65536;
        const ChildRun run = RunChild({HOBRIN_PROGRAM, "x.xml"}, folder_, limits);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, row.reason);
        EXPECT_EQ(run.out.find("Saved"), std::string::npos) << run.out;
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"x.xml"});
    }
}

// The SDK's refusals of a save are said in its words with the file: a duplicate mob identifier, a value
// too long to store; and on a full disk (a small file system of its own) the same for the AAF file,
// and for a log that does not fit; nothing is left on the disk but the input.
TEST_F(HobrinTest, RefusedSavesAndFullDisksAreSaidInWordsWithTheFile) {
    const std::string twice = Replaced(kMobsDocument, "{AAAAAAAA-1112-1314-1516-171819202122}</MobID>",
                                       "{0D0E0F10-1112-1314-1516-171819202122}</MobID>");
    const std::string longNote = Replaced(kDocument, "made by the converter", std::string(40000, 'n'));
    struct Row {
        const std::string& document;
        const char* reason;
    };
    for (const Row& row : {Row{twice, "\n***Caught HRESULT 0x80aa000a***\nNot converted: x.aaf could not be "
                                      "saved (HRESULT 0x80aa000a: "
                                      "AAF: cannot save: two objects of one key in the set Mobs).\n"},
                           Row{longNote, "\n***Caught HRESULT 0x80aa0015***\nNot converted: x.aaf could not "
                                         "be saved (HRESULT 0x80aa0015: "
                                         "AAF: cannot save: a value of more than 65535 bytes).\n"}}) {
        Write("x.xml", row.document);
        const Outcome run = Main({"x.xml"});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, row.reason);
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"x.xml"});
    }

    // A file system of 64 KiB of its own (in a user and mount namespace): the input and the log fit, the
    // AAF file (about 100 KiB) does not; and one where the log does not fit either.
    const std::string large = LogHeavyDocument();
    const std::filesystem::path disk = folder_ / "disk", source = folder_ / "source";
    std::filesystem::create_directories(disk);
    std::filesystem::create_directories(source);
    const std::string script = "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 97; cp \"$2/x.xml\" \"$1/\"; "
                               "cd \"$1\" && \"$3\" x.xml; status=$?; ls -A \"$1\" >&2; exit $status";
    for (const Row& row :
         {Row{kDocument, "\n***Caught HRESULT 0x80aa000e***\nNot converted: x.aaf could not be saved "
                         "(HRESULT 0x80aa000e: "
                         "AAF: cannot write x.aaf: There is not enough space on the disk).\nx.xml\n"},
          Row{large,
              "Not converted: the log x.log could not be written: No space left on device, so no x.aaf was "
              "written.\nx.xml\n"}}) {
        std::ofstream(source / "x.xml", std::ios::binary) << row.document;
        const ChildRun run = RunChild({"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/sh",
                                       "-c", script, "sh", disk.string(), source.string(), HOBRIN_PROGRAM},
                                      folder_);
        ASSERT_NE(run.status, 97) << "a small file system could not be mounted: " << run.err;
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, row.reason);
        EXPECT_EQ(run.out.find("Saved"), std::string::npos) << run.out;
    }
}

// kDocument with a document type of entities before its root and `use` in place of the header's
// note: an entity a of `text`, b of 99 a's and c of 99 b's, and `more` declarations after them.
std::string EntityDocument(const std::string& text, const std::string& use, const std::string& more = "") {
    std::string b, c;
    for (int i = 0; i < 99; ++i) {
        b += "&a;";
        c += "&b;";
    }
    const std::string type = "<!DOCTYPE AAF [<!ENTITY a \"" + text + "\"><!ENTITY b \"" + b +
                             "\"><!ENTITY c \"" + c + "\">" + more + "]>\n";
    std::string document = Replaced(kDocument, "<Note>made by the converter</Note>", use);
    return Replaced(document, "<AAF ", type + "<AAF ");
}

// Entities bounded by what they make: documents of every shape whose entities would expand past
// memory (48 and 136 KB making hundreds of millions of characters; entities within the text limit of
// one entity used 9,801 times in text, in an attribute, as elements and in a default) end, under a
// 512 MB address-space limit, with a refusal that names the limit; exit 1, no output.
TEST_F(HobrinTest, EntitiesThatWouldExpandPastMemoryAreRefusedNamingTheLimit) {
    // The longest text an internal entity may have (the README's 1,024 characters).
    constexpr size_t kEntityText = 1024;
    std::string elements;
    while (elements.size() < kEntityText) elements += "<a/>";
    struct Row {
        const char* shape;
        std::string document;
        std::string message;
    };
    const char* const expand = "Entities expand the description past ";
    const Row rows[] = {
        {"48 KB", EntityDocument(std::string(40000, 'a'), "<Note>&c;</Note>"),
         "Entity a has 40000 characters of text; an internal entity has at most 1024"},
        {"136 KB", EntityDocument(std::string(130000, 'a'), "<Note>&c;</Note>"),
         "Entity a has 130000 characters of text; an internal entity has at most 1024"},
        {"text", EntityDocument(std::string(kEntityText, 'a'), "<Note>&c;</Note>"), expand},
        {"attribute", EntityDocument(std::string(kEntityText, 'a'), "<Note x=\"&c;\">n</Note>"), expand},
        {"elements",
         EntityDocument(elements,
                        "<Note>n</Note>"
                        "<MetaDictionary><TypeDefinitions><TypeDefinitionSet>&c;</TypeDefinitionSet>"
                        "</TypeDefinitions></MetaDictionary>"),
         expand},
        {"default",
         EntityDocument(std::string(kEntityText, 'a'), "<Note>n</Note>", "<!ATTLIST Note d CDATA \"&c;\">"),
         expand},
    };
    for (const Row& row : rows) {
        Write("x.xml", row.document);
        ChildLimits limits;
        limits.addressSpace = rlim_t(512) << 20;
        const ChildRun run = RunChild({HOBRIN_PROGRAM, "x.xml"}, folder_, limits);
        EXPECT_EQ(run.status, 1) << row.shape << ": " << run.err.substr(0, 2000);
        EXPECT_NE(run.err.find("\nMessage: " + row.message), std::string::npos)
            << row.shape << ": " << run.err.substr(0, 2000);
        EXPECT_NE(run.err.find("Not converted: x.xml could not be parsed, so no x.aaf was written.\n"),
                  std::string::npos)
            << row.shape;
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"x.xml"}) << row.shape;
    }
}

// A fixed array's count names bytes a value cannot hold (AAF stores at most 65,535 a value): the SDK
// refuses to make its value, before its memory is taken (the program under a 512 MB address-space limit,
// for a count of 250,000,000), and says so with the type and the limit; exit 1, no output; 32,767
// elements of 2 bytes are taken and read back by pyaaf2.
TEST_F(HobrinTest, AFixedArrayPastWhatAValueHoldsIsRefusedBeforeItsMemoryIsTaken) {
    const auto pairs = [](const char* count) {
        const std::vector<KindRow> rows = {
            {"Pair", "{5A5A5A53-0001-0002-0102-030405060708}", "<Int16>-1</Int16>", ""}};
        return Replaced(HeaderPropertiesDocument(rows), "<ElementCount>2</ElementCount>",
                        std::string("<ElementCount>") + count + "</ElementCount>");
    };
    Write("x.xml", pairs("32767"));
    const Outcome taken = Main({"x.xml"});
    ASSERT_EQ(taken.code, 0) << taken.err;
    const std::string file = aaf_judge::Quoted(folder_ / "x.aaf");
    const std::string read = aaf_judge::Ask("values " + file + " Pair");
    EXPECT_EQ(read.rfind("Pair=[-1,0,0,", 0), 0u) << read.substr(0, 100);
    EXPECT_EQ(std::count(read.begin(), read.end(), ','), 32766) << read.substr(0, 100);
    std::filesystem::remove(folder_ / "x.aaf");
    std::filesystem::remove(folder_ / "x.log");

    for (const char* count : {"32768", "250000000"}) {
        Write("x.xml", pairs(count));
        ChildLimits limits;
        limits.addressSpace = rlim_t(512) << 20;
        const ChildRun run = RunChild({HOBRIN_PROGRAM, "x.xml"}, folder_, limits);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(
            run.err.find("\nHRESULT: 80aa0015\nNot converted: x.xml could not be parsed (AAF: cannot make a "
                         "value of Pair: its " +
                         std::to_string(std::stoull(count) * 2) +
                         " bytes pass the 65535 a value holds), so no x.aaf was written.\n"),
            std::string::npos)
            << run.err;
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"x.xml"}) << count;
    }
}

} // namespace hobrin_tests
