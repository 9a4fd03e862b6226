// Tests of the converter program: its names, texts and exit codes in process over the AAF module it
// loads by name, and the program itself as a user runs it, judged by xmllint.
#include "tools/aaf/Converter.h"

#include "outside/aaf/tests/Pyaaf2Judge.h"

#include "base/StreamRest.h"
#include "outside/win32/Modules.h"
#include "outside/win32/SystemTime.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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
    // pyaaf2 finds the property the document defines, in the meta-dictionary and on the header.
    const std::string file = aaf_judge::Quoted(folder_ / "x.aaf");
    const std::string read = aaf_judge::Ask("definitions " + file + " Header -- values " + file + " Note");
    EXPECT_NE(read.find("\n  property Note 0a0b0c0e-1111-2222-0102-030405060708 type=String optional=True\n"),
              std::string::npos)
        << read;
    EXPECT_NE(read.find("\nNote=made by the converter\n"), std::string::npos) << read;
    EXPECT_TRUE(std::filesystem::exists(folder_ / "x.log"));
}

// A parse that stops part-way, or an input that is not there: the reason on the error stream, no
// summary, nothing saved, neither output left (an older AAF file of the name is gone too), exit 1.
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
