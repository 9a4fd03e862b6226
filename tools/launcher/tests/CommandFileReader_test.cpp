// Tests of the option and command-file reader: words and options as one table, scopes, the message
// prefixes, command files with nesting, "#line" directives and the preprocessor (the compiler
// stand-in over cpp), the search order, and hostile files.
#include "tools/launcher/reader/CommandFileReader.h"

#include "outside/win32/Environment.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace launcher {
namespace {

class RecordingSink : public MessageSink {
public:
    void Output(const char* text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// An option that records what reaches it.
class RecordingOption : public ReaderOption {
public:
    int Begin(MessageSink*, Scope) override { return ++calls, 1; }
    int Argument(MessageSink*, Scope, int, char, const char*, const char*) override { return ++calls, 1; }
    int End(MessageSink*, Scope) override { return ++calls, 1; }
    int calls = 0;
};

// A reader with the launcher's options over a temporary folder mapped as X:.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        top_ = std::filesystem::temp_directory_path() / ("corvane-reader-" + std::to_string(getpid()));
        std::filesystem::remove_all(top_);
        std::filesystem::create_directories(top_);
        win32::DriveConfig drive;
        drive.hostFolder = top_.string();
        ASSERT_TRUE(win32::MapDrive('X', drive));
        MakeReader();
    }
    void TearDown() override {
        reader_.reset();
        win32::UnmapDrive('X');
        std::filesystem::remove_all(top_);
    }
    void MakeReader() {
        reader_ = std::make_unique<CommandFileReader>();
        reader_->SetSink(&sink_);
        reader_->AddCommand("F", &file_, 0);
        reader_->AddCommand("FILE", &file_, 0);
        reader_->AddCommand("A", &automatic_, 0);
        reader_->SetDefaultOption(&file_, 0);
    }
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories((top_ / relative).parent_path());
        std::ofstream(top_ / relative, std::ios::binary) << text;
    }
    std::string Messages() const {
        std::string all;
        for (const std::string& text : sink_.texts) all += text + "|";
        return all;
    }

    std::filesystem::path top_;
    RecordingSink sink_;
    TextOption file_;
    FlagOption automatic_;
    std::unique_ptr<CommandFileReader> reader_;
};

TEST_F(ReaderTest, WordsAndOptionsOfACommandLine) {
    struct Case {
        const char* line;
        bool succeeds;
        const char* file; // FILE's value afterwards
        const char* messages;
    };
    const Case cases[] = {
        {"/file:x", true, "X", ""},
        {"/File:x", true, "X", ""},
        {"/FILE:x", true, "X", ""},
        {"-F=a.txt", true, "A.TXT", ""},
        {"/F:a.txt", true, "A.TXT", ""},
        {"/F:\"a b\"\"c\"", true, "a b\"c", ""},
        {"/F:\"\"", true, "\"", ""},
        {"pages.zql", true, "PAGES.ZQL", ""},
        {"\"pages.zql\"", true, "pages.zql", ""},
        {"one two", true, "TWO", ""},
        {"/\"file\":x", false, "", "Error:  > Unknown command: file|"},
        {"/F a.txt", false, "", "Error: F > Missing argument|"},
        {"/F:\"open", true, "open", "Error: F > Unexpected end of line: open|"},
        {"/V:abc", false, "", "Error: V > Invalid Argument: ABC|"},
        {"/A:maybe", false, "", "Error: A > Invalid Argument: MAYBE|"},
    };
    for (const Case& c : cases) {
        sink_.texts.clear();
        sink_.SetCommand("");
        file_.value.clear();
        EXPECT_EQ(reader_->parseCommandLine(0, c.line) != 0, c.succeeds) << c.line;
        if (c.succeeds) {
            EXPECT_EQ(file_.value, c.file) << c.line;
        }
        EXPECT_EQ(Messages(), c.messages) << c.line;
    }
}

// A quoted word reads back as its text after an option's colon and as a word of its own, texts of
// double quotes alone included; the empty text names nothing as a word of its own.
TEST_F(ReaderTest, QuotedWordsReadBackAsTheirText) {
    for (const std::string text :
         {"", "\"", "\"\"", "\"a", "a\"", "\"a b\"", "D:\\Pages\\main.zql", "/media/my disc/x-y,z=1@2"}) {
        file_.value = "unset";
        EXPECT_EQ(reader_->parseCommandLine(0, ("/F:" + QuoteWord(text)).c_str()), 1) << text;
        EXPECT_EQ(file_.value, text) << text;
        file_.value = "unset";
        EXPECT_EQ(reader_->parseCommandLine(0, (QuoteWord(text) + " -A").c_str()), 1) << text;
        EXPECT_EQ(file_.value, text.empty() ? "unset" : text) << text;
    }
    EXPECT_EQ(Messages(), "");
}

TEST_F(ReaderTest, FlagsIntegersAndScopes) {
    struct Case {
        const char* line;
        bool on;
    };
    for (const Case& c : {Case{"/A", true}, Case{"/A:OFF", false}, Case{"-A:on", true}, Case{"/A:0", false},
                          Case{"/A:+", true}, Case{"/A=0", false}, Case{"/A:1", true}}) {
        automatic_.value = !c.on;
        EXPECT_TRUE(reader_->parseCommandLine(0, c.line)) << c.line;
        EXPECT_EQ(automatic_.value, c.on) << c.line;
    }

    IntOption count(3, 1, 10);
    reader_->AddCommand("N", &count, 0);
    EXPECT_TRUE(reader_->parseCommandLine(0, "/N:0x8"));
    EXPECT_EQ(count.value, 8);
    EXPECT_TRUE(reader_->parseCommandLine(0, "/N:010"));
    EXPECT_EQ(count.value, 8); // octal
    EXPECT_FALSE(reader_->parseCommandLine(0, "/N:20"));
    EXPECT_EQ(count.value, 10);                          // clamped, and the argument refused
    EXPECT_FALSE(reader_->parseCommandLine(0, "/N:-5")); // '-' ends the word: an empty argument
    EXPECT_EQ(count.value, 10);
    EXPECT_FALSE(reader_->parseCommandLine(0, "/N:\"-99999999999\""));
    EXPECT_EQ(count.value, 1);
    EXPECT_FALSE(reader_->parseCommandLine(0, "/N"));
    EXPECT_EQ(sink_.texts.back(), "Error: N > Missing argument");

    // An option of another scope is recognised and its arguments read, but never called.
    RecordingOption other;
    reader_->AddCommand("S", &other, 5);
    EXPECT_TRUE(reader_->parseCommandLine(0, "/S:abc,def /F:x"));
    EXPECT_EQ(other.calls, 0);
    EXPECT_EQ(file_.value, "X");
    EXPECT_TRUE(reader_->parseCommandLine(5, "/S:abc"));
    EXPECT_EQ(other.calls, 3);
    // The same name again takes the new option in its place.
    RecordingOption replacement;
    EXPECT_EQ(reader_->AddCommand("S", &replacement, 0), 1);
    EXPECT_EQ(reader_->FindCommand("S")->option, &replacement);
    EXPECT_EQ(reader_->FindCommand("s"), nullptr);
}

TEST_F(ReaderTest, CommandFilesNestAndReportTheirFileAndLine) {
    Write("cmd.txt", "/A\n/FC:inner.txt\n/V:abc\n");
    Write("inner.txt", "/F:inside\n\n/A:OFF\n");
    EXPECT_FALSE(reader_->parseCommandLine(0, "/FC:\"X:\\cmd.txt\""));
    // The inner file was read beside the outer one, and the outer file's line came back after it.
    EXPECT_EQ(file_.value, "INSIDE");
    EXPECT_FALSE(automatic_.value);
    EXPECT_EQ(Messages(), "X:\\cmd.txt(3) : Error: V > Invalid Argument: ABC|");
    // After the files the command line's place comes back: no file in the prefix.
    sink_.texts.clear();
    EXPECT_FALSE(reader_->parseCommandLine(0, "/V:x"));
    EXPECT_EQ(Messages(), "Error: V > Invalid Argument: X|");

    sink_.texts.clear();
    EXPECT_FALSE(reader_->parseCommandLine(0, "/FC:\"X:\\missing.txt\""));
    EXPECT_EQ(Messages(), "Error: FC > Can't open file: X:\\missing.txt!|");
}

TEST_F(ReaderTest, LineDirectivesRenumberAndRenameEvenInsideQuotes) {
    Write("cmd.txt", "#line 10 \"orig.txt\"\n/A\n/V:bad\n");
    EXPECT_FALSE(reader_->parseCommandLine(0, "/FC:\"X:\\cmd.txt\""));
    EXPECT_EQ(Messages(), "orig.txt(11) : Error: V > Invalid Argument: BAD|");

    sink_.texts.clear();
    Write("quoted.txt", "/F:\"#line 40 inner.txt\"\n/V:bad\n#line 99999999999999999999 \"huge.txt\"\n/V:z\n");
    EXPECT_FALSE(reader_->parseCommandLine(0, "/FC:\"X:\\quoted.txt\""));
    // The quoted "#line 40 inner.txt" was a directive (its closing quote taken off the name): F never
    // saw it, and the next line is line 40 of inner.txt; the huge number is held to 32 bits.
    EXPECT_EQ(Messages(), "inner.txt(40) : Error: V > Invalid Argument: BAD|");
}

class PreprocessedTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        savedPath_ = win32::EnvironmentValue("Path");
        win32::SetEnvironmentVariableA(
            "Path", (win32::HostPathToDriveC(CORVANE_CL_FOLDER) + ";" + savedPath_).c_str());
    }
    void TearDown() override {
        win32::SetEnvironmentVariableA("Path", savedPath_.c_str());
        ReaderTest::TearDown();
    }
    // What the private temporary folder holds of the reader's files.
    static std::vector<std::string> TemporaryFiles() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(win32::PrivateTempHostFolder())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("zql", 0) == 0 || name.rfind("ZQL", 0) == 0) names.push_back(name);
        }
        return names;
    }
    std::string savedPath_;
};

TEST_F(PreprocessedTest, ErrorsNameTheOriginalFileAndLine) {
    const std::vector<std::string> before = TemporaryFiles();
    Write("defs.h", "#define FLAG OFF\n");
    Write("opts.txt", "#include \"defs.h\"\n#define VALUE abc\n/A:FLAG\n/V:VALUE\n");
    reader_->Verbose().value = 3;
    EXPECT_FALSE(reader_->parseCommandLine(0, "/FC:\"X:\\opts.txt\",P"));
    EXPECT_FALSE(automatic_.value); // FLAG came from the included header
    ASSERT_EQ(sink_.texts.size(), 4u) << Messages();
    EXPECT_EQ(sink_.texts[0], "Include command file: X:\\opts.txt\n");
    EXPECT_EQ(sink_.texts[1], "Preprocess: X:\\opts.txt\n");
    EXPECT_EQ(sink_.texts[2], "Command   : cl /TC /nologo /E X:\\opts.txt\n");
    EXPECT_EQ(sink_.texts[3], "X:\\opts.txt(4) : Error: V > Invalid Argument: ABC");
    EXPECT_EQ(TemporaryFiles(), before); // the preprocessed copy is gone
}

TEST_F(PreprocessedTest, AFailingPreprocessorIsAnErrorAndLeavesNothing) {
    const std::vector<std::string> before = TemporaryFiles();
    Write("bad.txt", "#error stop here\n/A\n");
    EXPECT_FALSE(reader_->parseCommandLine(0, "/FC:\"X:\\bad.txt\",PREPROCESS=ON"));
    // Reported before the file is being read: no file and line in the prefix.
    EXPECT_EQ(Messages(), "Error: FC > Preprocessing error|");
    EXPECT_EQ(TemporaryFiles(), before);

    // A path with shell words is one argument of the program, never a command.
    sink_.texts.clear();
    Write("a;b $(touch made).txt", "/A:OFF\n");
    automatic_.value = true;
    EXPECT_TRUE(reader_->parseCommandLine(0, "/FC:\"X:\\a;b $(touch made).txt\",P=1")) << Messages();
    EXPECT_FALSE(automatic_.value);
    EXPECT_FALSE(std::filesystem::exists(top_ / "made"));
    EXPECT_FALSE(std::filesystem::exists("made"));
    EXPECT_EQ(TemporaryFiles(), before);
}

// A command file that cannot be preprocessed or opened is not left as the file being read: later
// searches no longer look beside it.
TEST_F(PreprocessedTest, AFileThatFailsIsNoLongerTheFileBeingRead) {
    Write("sub/beside.txt", "/A\n");
    Write("sub/bad.txt", "#error stop here\n");
    for (const char* line : {"/FC:\"X:\\sub\\missing.txt\"", "/FC:\"X:\\sub\\bad.txt\",P"}) {
        EXPECT_FALSE(reader_->parseCommandLine(0, line));
        char found[256];
        EXPECT_FALSE(reader_->Search("beside.txt", found)) << line << " left " << found;
        sink_.texts.clear();
        EXPECT_FALSE(reader_->parseCommandLine(0, "/FC:beside.txt,P=OFF")) << line;
        EXPECT_EQ(Messages(), "Error: FC > Can't open file: BESIDE.TXT!|") << line;
    }
}

// An option whose operation throws (a program's own option, or a text option short of memory) while a
// command file is read leaves the reader as it was: the files closed, their preprocessed copies gone, the
// sink's file and line back, no file being read, and the nesting depth back, so that further reads (more
// of them than files may nest) are not refused.
TEST_F(PreprocessedTest, AThrowFromAnOptionLeavesTheReaderAsItWas) {
    class ThrowingOption : public RecordingOption {
    public:
        int Argument(MessageSink*, Scope, int, char, const char*, const char*) override {
            throw std::runtime_error("option failed");
        }
    } throwing;
    reader_->AddCommand("T", &throwing, kEveryScope);
    Write("sub/outer.txt", "/A\n/FC:\"throws.txt\"\n");
    Write("sub/throws.txt", "/A:OFF\n/T:x\n");
    Write("sub/beside.txt", "/A\n");
    Write("last.txt", "/FC:\"X:\\sub\\beside.txt\"\n");
    const auto descriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const std::vector<std::string> temporaries = TemporaryFiles();
    const auto open = descriptors();
    for (int i = 0; i <= CommandFileReader::kMaximumNesting; ++i) {
        sink_.SetFile("earlier.txt");
        sink_.SetLine(7);
        // The first time through the preprocessor, which leaves a copy to delete.
        EXPECT_THROW(reader_->readFile(0, "X:\\sub\\outer.txt", i == 0), std::runtime_error) << Messages();
        char file[256];
        sink_.GetFile(file);
        EXPECT_STREQ(file, "earlier.txt");
        EXPECT_EQ(sink_.GetLine(), 7);
    }
    EXPECT_EQ(descriptors(), open);
    EXPECT_EQ(TemporaryFiles(), temporaries);
    char found[256];
    EXPECT_FALSE(reader_->Search("beside.txt", found)) << found;
    sink_.texts.clear();
    automatic_.value = false;
    EXPECT_TRUE(reader_->parseCommandLine(0, "/FC:\"X:\\last.txt\"")) << Messages();
    EXPECT_TRUE(automatic_.value);
    EXPECT_EQ(Messages(), "");
}

// Command files of hostile shape: a quote left open runs to the end of its line (reported with the
// file and line, the word used, reading goes on); 100,000 lines are read to the last; shell words are
// text, and the only program a file can start is the preprocessor it names, started directly.
TEST_F(PreprocessedTest, HostileCommandFilesRunOnlyWhatTheyName) {
    Write("open.txt", "/F:\"open ended\n/A:ON\n");
    automatic_.value = false;
    EXPECT_TRUE(reader_->parseCommandLine(0, "/FC:\"X:\\open.txt\"")) << Messages();
    EXPECT_EQ(file_.value, "open ended");
    EXPECT_TRUE(automatic_.value);
    EXPECT_EQ(Messages(), "X:\\open.txt(1) : Error: F > Unexpected end of line: open ended|");

    std::string many;
    for (int i = 0; i < 100000; ++i) many += "/F:n" + std::to_string(i) + "\n";
    Write("many.txt", many + "/A:OFF\n");
    sink_.texts.clear();
    EXPECT_TRUE(reader_->parseCommandLine(0, "/FC:\"X:\\many.txt\"")) << Messages();
    EXPECT_EQ(file_.value, "N99999");
    EXPECT_FALSE(automatic_.value);

    // Each shell word reaches the option as text.
    const std::pair<const char*, const char*> words[] = {
        {"/F:\"$(touch made)\"\n", "$(touch made)"},
        {"/F:`touch made`\n", "MADE`"}, // the blank ends F's word; the default option takes the next
        {"/F:a;touch made\n", "MADE"},  // likewise
        {"/F:\"a|touch made>made\"\n", "a|touch made>made"},
    };
    for (const auto& [line, value] : words) {
        Write("shell.txt", line);
        EXPECT_TRUE(reader_->parseCommandLine(0, "/FC:\"X:\\shell.txt\"")) << line << Messages();
        EXPECT_EQ(file_.value, value) << line;
    }
    // A preprocessor named with shell words is one program of that name, which does not exist.
    Write("inner.txt", "/A\n");
    Write("named.txt", "/OP:\"cl;touch made\"\n/FC:inner.txt,P\n");
    sink_.texts.clear();
    EXPECT_FALSE(reader_->parseCommandLine(0, "/FC:\"X:\\named.txt\""));
    EXPECT_EQ(Messages(), "X:\\named.txt(2) : Error: FC > Preprocessing error|");
    EXPECT_FALSE(std::filesystem::exists(top_ / "made"));
    EXPECT_FALSE(std::filesystem::exists("made"));
}

TEST_F(ReaderTest, SearchTriesItsPlacesInOrder) {
    Write("inc/shared.txt", "inc");
    Write("dir/shared.txt", "dir");
    Write("dir/sub/deep.txt", "deep");
    win32::SetEnvironmentVariableA("INCLUDE", "X:\\inc");
    MakeReader(); // SEARCHPATH comes from INCLUDE at construction
    win32::SetEnvironmentVariableA("INCLUDE", nullptr);
    EXPECT_EQ(reader_->SearchPath().value, "X:\\inc");
    char found[256];
    ASSERT_TRUE(reader_->Search("X:\\dir\\shared.txt", found)); // 1: the name as given
    EXPECT_STREQ(found, "X:\\dir\\shared.txt");
    ASSERT_TRUE(reader_->Search("elsewhere\\shared.txt", found)); // 3: SEARCHPATH
    EXPECT_STREQ(found, "X:\\inc\\shared.txt");
    EXPECT_FALSE(reader_->Search("deep.txt", found));
    // Beside the file being read (4), then there with the name's own folder (5).
    Write("dir/main.txt", "/FC:sub\\deep.txt\n/FC:shared.txt\n");
    Write("dir/sub/deep.txt", "/F:deep\n");
    Write("inc/shared.txt", "/F:inc\n");
    EXPECT_TRUE(reader_->parseCommandLine(0, "/FC:\"X:\\dir\\main.txt\"")) << Messages();
    EXPECT_EQ(file_.value, "INC"); // SEARCHPATH (3) comes before the reading file's folder (4)
}

TEST_F(ReaderTest, HostileFilesEndWithAnErrorNotACrash) {
    Write("self.txt", "/FC:self.txt\n");
    EXPECT_FALSE(reader_->parseCommandLine(0, "/FC:\"X:\\self.txt\""));
    ASSERT_FALSE(sink_.texts.empty());
    EXPECT_EQ(sink_.texts.back(), "X:\\SELF.TXT(1) : Error: FC > Command files nested too deeply: SELF.TXT");

    // Words past their buffers are cut; lines past theirs go on as the next line.
    sink_.texts.clear();
    const std::string longWord(400, 'w');
    Write("long.txt", "/F:" + longWord + "\n" + std::string(5000, ' ') + "/A\n");
    EXPECT_TRUE(reader_->parseCommandLine(0, "/FC:\"X:\\long.txt\"")) << Messages();
    EXPECT_EQ(file_.value, std::string(255, 'W'));
    const std::string longCommand = "/" + std::string(300, 'Q');
    EXPECT_FALSE(reader_->parseCommandLine(0, longCommand.c_str()));
    const std::string& message = sink_.texts.back();
    EXPECT_EQ(message.rfind("Error: "), 0u);
    EXPECT_EQ(message.substr(message.size() - 256), " " + std::string(255, 'Q'));
}

} // namespace
} // namespace launcher
