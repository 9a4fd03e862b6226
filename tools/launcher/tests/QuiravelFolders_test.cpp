// The launcher program with its temporary folder under folders named with letters beyond ASCII: the
// preprocessed copy of a command file goes there, through the temporary folder the code page names.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A word the shell takes as it stands.
std::string QuiravelQuoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A French desktop's "Vidéos" and "Übung", which the code page 1252 has, lead the preprocessed command
// file to the reader: its refusal names the option the preprocessor made. The Japanese "ビデオ" has no
// form there: the temporary folder is refused, so the preprocessing is, and the program says so. Nothing
// of the run stays in the temporary folder either way.
TEST(QuiravelFolders, APreprocessedCommandFileGoesThroughTheTemporaryFolder) {
    char pattern[] = "/tmp/quiravel-folders-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path top = pattern;
    // The preprocessor turns the macro into an option the reader refuses by name.
    std::ofstream(top / "commands.txt") << "#define WORD BOGUS\n/WORD\n";
    std::string commands = "C:" + (top / "commands.txt").string();
    std::replace(commands.begin(), commands.end(), '/', '\\');
    const struct {
        const char* name;
        const char* said;
    } rows[] = {
        {"Vid\u00e9os", "Unknown command: BOGUS"},
        {"\u00dcbung", "Unknown command: BOGUS"},
        {"\u30d3\u30c7\u30aa", "Preprocessing error"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path temporary = top / row.name / "tmp";
        fs::create_directories(temporary);
        // The compiler stand-in is found on the host's PATH, as the program's own folder does not hold it.
        const std::string command =
            "TMPDIR=" + QuiravelQuoted(temporary.string()) +
            " PATH=" + QuiravelQuoted(std::string(CORVANE_CL_FOLDER) + ":/usr/bin:/bin") + " " +
            QuiravelQuoted(QUIRAVEL_PROGRAM) + " " + QuiravelQuoted("/FC:\"" + commands + "\",P") +
            " 2>&1 >/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string said;
        char chunk[512];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) said.append(chunk, n);
        pclose(pipe);
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        for (const auto& entry : fs::recursive_directory_iterator(temporary))
            EXPECT_TRUE(entry.is_directory()) << entry.path() << " was left";
    }
    fs::remove_all(top);
}

// A command file in a folder of such letters, given as the Linux path a user types (its ",P" outside
// the quotes the program puts around the path) or as a quoted drive path, is preprocessed and read;
// the reader's report names it in its own letters, through the preprocessor's line markers.
TEST(QuiravelFolders, ACommandFileInAFolderOfLettersIsPreprocessedAndNamedInItsLetters) {
    char pattern[] = "/tmp/quiravel-folders-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path top = pattern;
    for (const char* name : {"Vid\u00e9os", "\u00dcbung"}) {
        SCOPED_TRACE(name);
        const fs::path folder = top / name;
        fs::create_directories(folder / "tmp");
        const fs::path file = folder / "commands.txt";
        std::ofstream(file) << "#define WORD BOGUS\n/WORD\n";
        std::string drive = "C:" + file.string();
        std::replace(drive.begin(), drive.end(), '/', '\\');
        for (const std::string& given : {"/FC:" + file.string() + ",P", "/FC:\"" + drive + "\",P"}) {
            SCOPED_TRACE(given);
            const std::string command =
                "TMPDIR=" + QuiravelQuoted((folder / "tmp").string()) +
                " PATH=" + QuiravelQuoted(std::string(CORVANE_CL_FOLDER) + ":/usr/bin:/bin") + " " +
                QuiravelQuoted(QUIRAVEL_PROGRAM) + " " + QuiravelQuoted(given) + " 2>&1 >/dev/null";
            FILE* pipe = popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string said;
            char chunk[512];
            for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) said.append(chunk, n);
            pclose(pipe);
            EXPECT_NE(said.find("Quiravel: " + drive + "(2) : Error: FC > Unknown command: BOGUS\n"),
                      std::string::npos)
                << said;
        }
    }
    fs::remove_all(top);
}

} // namespace
