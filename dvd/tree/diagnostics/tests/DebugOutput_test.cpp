// Tests of the debug output and the stack dump.
#include "dvd/tree/diagnostics/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <sstream>
#include <string>
#include <vector>

#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// True when the whole line is taken by the scanf format (which must end in %n).
template <typename... Fields> bool Scans(const std::string& line, const char* format, Fields*... fields) {
    int consumed = -1;
    const int matched = std::sscanf(line.c_str(), format, fields..., &consumed);
    return matched == static_cast<int>(sizeof...(Fields)) && consumed == static_cast<int>(line.size());
}

bool IsHeaderLine(const std::string& line) {
    unsigned process = 0;
    unsigned thread = 0;
    return Scans(line, "Stack Dump for Process = %8x Thread = %8x%n", &process, &thread) &&
           line.size() == std::string("Stack Dump for Process = 12345678 Thread = 12345678").size();
}

// "%08X\t%08X\t%04X:%08X %s": code address, frame, segment:offset, then the module path.
bool IsModuleLine(const std::string& line) {
    unsigned long pc = 0;
    unsigned long frame = 0;
    unsigned long offset = 0;
    unsigned section = 0;
    int consumed = -1;
    const int matched =
        std::sscanf(line.c_str(), "%lX\t%lX\t%4X:%lX %n", &pc, &frame, &section, &offset, &consumed);
    const std::size_t colon = line.find(':');
    return matched == 4 && consumed > 0 && pc != 0 && frame != 0 && colon != std::string::npos &&
           line.rfind('\t', colon) + 5 == colon; // four segment digits before the colon
}

// "[%08X] %s + %08X" with a symbol, else "PC = %08x  Frame = %08x".
bool IsSymbolLine(const std::string& line) {
    unsigned long pc = 0, frame = 0;
    if (Scans(line, "PC = %lx  Frame = %lx%n", &pc, &frame)) return true;
    const std::size_t plus = line.rfind(" + ");
    if (line.empty() || line[0] != '[' || plus == std::string::npos) return false;
    unsigned long displacement = 0;
    return Scans(line.substr(0, line.find(']') + 1), "[%lX]%n", &pc) &&
           Scans(line.substr(plus), " + %lX%n", &displacement) && line.find("] ") < plus;
}

TEST(DebugOutput, PrintfWritesToTheSink) {
    debugcapture::Start();
    DebugPrintf("%s %d %08x\n", "value", -3, 0xBEEFu);
    EXPECT_EQ("value -3 0000beef\n", debugcapture::Take());
}

// Without a sink (the engine's debug log closed) nothing reaches the caller's standard output or
// standard error: neither the printf form, the stream nor an exception's line.
TEST(DebugOutput, WithoutASinkNothingIsWrittenToTheCallersOutput) {
    const DebugOutputSink previous = SetDebugOutputSink(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    DebugPrintf("printf %d\n", 1);
    DebugStream() << "stream " << 2 << std::endl;
    DebugWrite("write\n");
    (void)KV_X(kDomainDVD, -1, "thrown");
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string output = testing::internal::GetCapturedStdout();
    SetDebugOutputSink(previous);
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors, "");
}

// The stream hands its text on as it is written, a line in pieces included.
TEST(DebugOutput, TheStreamHandsOnWhatItIsGiven) {
    debugcapture::Start();
    DebugStream() << "one " << 1;
    const std::string before = debugcapture::Take();
    debugcapture::Start();
    DebugStream() << " and more\ntwo" << std::endl;
    EXPECT_EQ(before, "one 1");
    EXPECT_EQ(debugcapture::Take(), " and more\ntwo\n");
}

TEST(DebugOutput, LongTextIsCutAt511) {
    const std::string text(600, 'x');
    debugcapture::Start();
    DebugPrintf("%s", text.c_str());
    EXPECT_EQ(std::string(511, 'x'), debugcapture::Take());
}

TEST(DebugOutput, DumpStackIsSilentWhenOff) {
    ASSERT_FALSE(IsStackCrawlOn());
    debugcapture::Start();
    DumpStack();
    KV_X error(kDomainKV, 4); // the exception line, and no dump
    EXPECT_EQ("EXCEPTION: K.V. err 4\n", debugcapture::Take());
}

// Without symbols the dump names module, segment and offset; after LoadSymbols it names symbols
// where the module exports them. Both forms are checked in one test because loading symbols is
// process-wide and cannot be undone.
TEST(DebugOutput, DumpStackWithoutAndWithSymbols) {
    const std::string dashes(52, '-');
    SetStackCrawl(true);
    debugcapture::Start();
    KV_X first(kDomainDVD, -16000);
    std::vector<std::string> lines = SplitLines(debugcapture::Take());
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ("EXCEPTION: DVD err -16000", lines[0]);
    EXPECT_EQ(dashes, lines[1]);
    EXPECT_TRUE(IsHeaderLine(lines[2])) << lines[2];
    EXPECT_EQ(dashes, lines[3]);
    for (std::size_t i = 4; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(IsModuleLine(lines[i])) << lines[i];
    }
    EXPECT_EQ(" ...", lines.back());

    debugcapture::Start();
    EXPECT_TRUE(LoadSymbols());
    EXPECT_TRUE(LoadSymbols());
    EXPECT_EQ("KV_X::LoadSymbols()\nKV_X::LoadSymbols()\n", debugcapture::Take());

    debugcapture::Start();
    DumpStack();
    lines = SplitLines(debugcapture::Take());
    SetStackCrawl(false);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(dashes, lines[0]);
    EXPECT_TRUE(IsHeaderLine(lines[1])) << lines[1];
    EXPECT_EQ(dashes, lines[2]);
    bool namedSymbol = false;
    for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(IsSymbolLine(lines[i])) << lines[i];
        namedSymbol = namedSymbol || lines[i][0] == '[';
    }
    EXPECT_TRUE(namedSymbol); // at least the C library's and gtest's frames carry names
    EXPECT_EQ(" ...", lines.back());
}

} // namespace
