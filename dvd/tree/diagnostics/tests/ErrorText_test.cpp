// Tests of message-file reading and the error-message finder.
#include "dvd/tree/diagnostics/ErrorText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/Files.h"

namespace {

// 16-bit text as file bytes.
std::string LittleEndian(const std::u16string& text, bool mark) {
    // The byte order mark is written as two raw bytes, and without it the first character starts
    // at byte 0. The reader then has only the bytes to go by, which the tests without a mark rely
    // on.
    std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t c : text) {
        // Low byte first, so U+2028 becomes the bytes 28 20, and any 16-bit unit can be written,
        // U+FFFF included.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}
std::string BigEndian(const std::u16string& text, bool mark) {
    std::string bytes = mark ? std::string("\xFE\xFF", 2) : std::string();
    for (char16_t c : text) {
        // High byte first, so the digit 7 becomes 00 37.
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

// The host program at T:\app\prog.exe; message files below "T:\app\Error Strings\English".
class ErrorText : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        testsupport::SetUpHostProgram(Host());
    }
    // SetLanguage is static, so the folder it finds outlives a test. Looking it up once the host
    // program is torn down, but before the drive goes, keeps the next test from reading this
    // test's folder.
    void TearDown() override {
        testsupport::TearDownHostProgram();
        ASSERT_TRUE(CErrorMessageFinder::SetLanguage(2)); // forget this test's folder
        FileSpecDrive::TearDown();
    }

    // Writing a file does not look the message folder up again. A test that creates or changes the
    // folder itself has to call Rescan before the finder can see it.
    void Put(const std::string& file, const std::string& bytes,
             const std::string& folder = "Error Strings/English") {
        MakeHostFile("app/" + folder + "/" + file, bytes);
    }
    // Looks the message folder up again, as a language change does.
    static void Rescan() { ASSERT_TRUE(CErrorMessageFinder::SetLanguage(2)); }

    // The message of `code` in a file made of `bytes`, or "<none>".
    std::string Read(const std::string& bytes, int32_t code) {
        // Each call overwrites the same file and opens it with a new CErrorMapFile, so a row
        // cannot see what an earlier row left behind.
        MakeHostFile("one.txt", bytes);
        std::u16string message;
        if (!CErrorMapFile("T:\\one.txt").FindMessage(code, message)) return "<none>";
        std::string narrow;
        // Units from 0x80 up become '?', so expected texts can be compared as plain ASCII.
        for (char16_t c : message) narrow += c < 0x80 ? static_cast<char>(c) : '?';
        return narrow;
    }
};

// Each row is one small file and one sought code. A line is a code, a symbol and a message; the
// symbol is skipped, and the code is decimal, or hex after an x in either case, as in x1F = 1 * 16
// + 15 = 31.
TEST_F(ErrorText, MessageFileLines) {
    struct Case {
        const char* what;
        std::string bytes;
        int32_t code;
        const char* expected;
    };
    // Without a mark the bytes are read high byte first. A little-endian '1' (31 00) then becomes
    // U+3100, which is no digit, so code 1 is not found. Hex digits past the eighth push the
    // earlier ones out: of x123456789ABCDEF01234 only DEF01234 is left, a negative int32_t. The
    // last two rows look for code 0, which a line without digits would match, and so show that
    // such files hold no line at all.
    const Case cases[] = {
        {"LE with mark, hex code", LittleEndian(u"x1F SYM two words", true), 31, "two words"},
        {"inner and trailing blanks kept", LittleEndian(u"12\tS   a  b  \n", true), 12, "a  b  "},
        {"BE with mark", BigEndian(u"-5 S neg\n7 S seven", true), 7, "seven"},
        {"BE without mark", BigEndian(u"-5 S negative five", false), -5, "negative five"},
        {"LE without mark reads swapped", LittleEndian(u"1 S one", false), 1, "<none>"},
        {"hex in either case", LittleEndian(u"XfF S ff", true), 255, "ff"},
        {"first matching line wins", LittleEndian(u"3 A first\n3 B second", true), 3, "first"},
        {"U+2028 ends a line", LittleEndian(u"1 A x\u20282 B y", true), 2, "y"},
        {"U+FFFF stops reading", LittleEndian(u"1 A x\n\uFFFF\n2 B y", true), 2, "<none>"},
        {"no line end at the end", LittleEndian(u"9 S last", true), 9, "last"},
        {"no digits give 0", LittleEndian(u"abc S zero", true), 0, "zero"},
        {"20 hex digits wrap", LittleEndian(u"x123456789ABCDEF01234 S big", true), int32_t(0xDEF01234),
         "big"},
        {"U+FFFF ends a begun line", LittleEndian(u"2 S cut\uFFFF here", true), 2, "cut"},
        {"odd length drops the last byte", LittleEndian(u"4 S four", true) + "\x41", 4, "four"},
        {"code only", LittleEndian(u"8", true), 8, ""},
        {"empty file", "", 0, "<none>"},
        {"one byte", "\xFF", 0, "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.bytes, c.code), c.expected) << c.what;
}

// CR and LF each end a line, so every CR LF pair leaves an empty line between them. Such a line
// has no digits and therefore counts as code 0.
TEST_F(ErrorText, CrLfLeavesEmptyCodeZeroLines) {
    const std::string bytes = LittleEndian(u"5 S five\r\n6 S six\r\n", true);
    // The CR is not part of the message, or the text would be "six" with a trailing CR.
    EXPECT_EQ(Read(bytes, 6), "six");
    EXPECT_EQ(Read(bytes, 0), ""); // the empty line between CR and LF
    // The same bytes now go through the finder, which treats an empty text differently from
    // CErrorMapFile.
    Put("KVErrMessages.txt", bytes);
    Rescan();
    CErrorMessageFinder finder;
    EXPECT_EQ(finder.FindMessage(0, kDomainKV, "dflt"), "dflt"); // empty counts as not found
    EXPECT_EQ(finder.FindMessage(5, kDomainKV, "dflt"), "five");
}

TEST_F(ErrorText, AMegabyteLineAndDamagedLinesGiveATextOrTheDefault) {
    std::u16string big = u"1 S ";
    // The message has 1 << 20 = 1,048,576 characters, which is twice as many bytes in the file.
    big.append(1 << 20, u'a');
    big += u"\n2 S after\n";
    // The reader must find its way past the long line to the next one, and the check below shows
    // that the long message itself is not cut.
    EXPECT_EQ(Read(LittleEndian(big, true), 2), "after");
    EXPECT_EQ(Read(LittleEndian(big, true), 1).size(), size_t{1} << 20);
    std::u16string noEnd = u"3 S ";
    noEnd.append(1 << 20, u'b');
    // The long line has no line end and another code, so the search has to stop at the end of the
    // file.
    EXPECT_EQ(Read(LittleEndian(noEnd, true), 4), "<none>");
}

// Every character of a line is looked at a bounded number of times, so a megabyte run of white
// space before a line's code reads as fast as any other megabyte (a rescan per blank would not
// end); runs elsewhere in a line keep their meaning.
TEST_F(ErrorText, LongRunsOfWhiteSpaceAnywhereInALine) {
    const std::u16string megabyte(size_t{1} << 20, u' ');
    const std::u16string run(4096, u' ');
    std::u16string mixed; // tabs, blanks and ideographic spaces
    // The index runs 0, 1, 2, 0 and so on through the three characters, so neighbouring characters
    // of the run always differ.
    for (size_t i = 0; i < run.size(); ++i) mixed += u"\t \u3000"[i % 3];
    struct Case {
        const char* what;
        std::u16string text;
        int32_t code;
        std::string expected;
    };
    // Where a run stands decides what becomes of it. Before the code, and on either side of the
    // symbol, it only separates; inside the message it is kept in full. A line of nothing but
    // white space has no digits and so is a code 0 line with an empty message.
    const Case cases[] = {
        {"a megabyte before the code", megabyte + u"7 S seven\n", 7, "seven"},
        {"mixed white space before a code that differs", mixed + u"6 S six\n7 S seven", 7, "seven"},
        {"a megabyte line of blanks only is code 0", megabyte + u"\n8 S eight", 0, ""},
        {"a line of blanks only, then the sought line", run + u"\n8 S eight", 8, "eight"},
        {"a last line of blanks only", u"8 S eight\n" + run, 0, ""},
        {"between code and symbol", u"9" + run + u"S nine", 9, "nine"},
        {"between symbol and message", u"9 S" + run + u"nine", 9, "nine"},
        {"inside the message", u"5 S a" + run + u"b", 5, "a" + std::string(run.size(), ' ') + "b"},
        {"after a code that differs", u"4" + run + u"S four\n5 S five", 5, "five"},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(LittleEndian(c.text, true), c.code), c.expected) << c.what;
}

TEST_F(ErrorText, FailedConversionGivesUnknownError) {
    // U+00E9 has a place in the ANSI code page, as byte E9, but the two Chinese characters of code
    // 6 have none.
    Put("KVErrMessages.txt", LittleEndian(u"5 S caf\u00E9\n6 S \u4E2D\u6587", true));
    Rescan();
    CErrorMessageFinder finder;
    EXPECT_EQ(finder.FindMessage(5, kDomainKV, "dflt"), "caf\xE9");
    // The line was found, so the caller's default is not used. The whole text is replaced, not
    // just the characters that cannot be converted.
    EXPECT_EQ(finder.FindMessage(6, kDomainKV, "dflt"), "Unknown error");
}

// FindAllMessages gathers the texts that several files give for one code: the first stands alone
// and the others follow quoted in brackets. FindMessage gives the first text only.
TEST_F(ErrorText, TwoFilesWithATextAreJoined) {
    Put("TesmarErrMessages.txt", LittleEndian(u"-40 S first cause", true));
    Put("OSErrMessages.txt", LittleEndian(u"-40 S second cause", true));
    Rescan();
    CErrorMessageFinder finder;
    std::string text;
    ASSERT_TRUE(finder.FindAllMessages(-40, kDomainTesmar, text));
    EXPECT_EQ(text, "first cause (possible other causes are \"second cause\")");
    EXPECT_EQ(finder.FindMessage(-40, kDomainTesmar, "dflt"), "first cause");
    // The -901 text from the high-level file when it has one; three causes.
    Put("HighLevelErrMessages.txt", LittleEndian(u"-901 S maybe: ", true));
    // No Rescan is needed here: the folder is already known, and files added to it are seen by the
    // next lookup.
    Put("SCSIErrMessages.txt", LittleEndian(u"-40 S third", true));
    // The new text replaces what the string held from the first call instead of being added to it.
    ASSERT_TRUE(finder.FindAllMessages(-40, kDomainTesmar, text));
    EXPECT_EQ(text, "first cause (maybe: \"second cause\", \"third\")");
    EXPECT_FALSE(finder.FindAllMessages(-41, kDomainTesmar, text));
}

// The full text is a lead-in, the message, then the short domain name and code in brackets. The
// checks go through the cases that leave a part out and the defaults used when no file supplies a
// text.
TEST_F(ErrorText, ExceptionTexts) {
    Rescan(); // no message folder at all
    CErrorMessageFinder finder;
    EXPECT_EQ(finder.GetExceptionMessage(KV_X(kDomainDVD, -16000)),
              "Could not complete the last command because:  Access denied (DVDErr, -16000)");
    KV_X final(kDomainDVD, -16000, "Shown as it is");
    // A final message is shown alone, with neither the lead-in nor the domain and code.
    final.SetFinal(true);
    EXPECT_EQ(finder.GetExceptionMessage(final), "Shown as it is");
    EXPECT_EQ(finder.GetExceptionMessage(KV_X(kDomainKV, 7, "own text")),
              "Could not complete the last command because:  own text (KVErr, 7)");
    // A standard exception carries no domain or code, so only the lead-in is added.
    EXPECT_EQ(finder.GetStdExceptionMessage(std::runtime_error("boom")),
              "Could not complete the last command because:  boom");
    EXPECT_EQ(finder.GetDefaultMessage(), "Could not complete the last command because:  Unknown error");
    EXPECT_EQ(finder.GetMessage(123, kDomainDVD), "Unknown error");
    EXPECT_EQ(finder.GetMessageOr(123, kDomainDVD, "or this"), "or this");
    EXPECT_EQ(finder.GetMessageOrFallback(123, kDomainDVD, ""), "Unknown error");
    EXPECT_EQ(finder.GetMessage(TesmarMessage(5, kDomainDVD, "record default")), "record default");
    EXPECT_EQ(finder.GetHighLevelMessage(-10, "out of memory"), "out of memory");
    // The code appears twice, as unsigned hex and as signed decimal: 0x80040200 is -2147220992 as
    // an int32_t.
    EXPECT_EQ(finder.GetCOMErrorMessage(int32_t(0x80040200)),
              "Media error 0x80040200 (UnknownErr, " + std::to_string(int32_t(0x80040200)) + ")");
    std::string text = "x";
    // The suffix is added to the end of the given string and brings its own leading blank.
    CErrorMessageFinder::AppendDomainAndCode(text, -3, kDomainOS);
    EXPECT_EQ(text, "x (OSErr, -3)");
    // A domain without files always falls back.
    EXPECT_EQ(finder.FindMessage(1, kDomainEdit, "none"), "none");
}

// A code no message file has gets the words of the layer that owns it: the file systems' texts of
// their codes, the sense words of a recorder's or tape drive's answer (the additional senses in the
// words of the SCSI tables), none for a code no layer knows. The words take the place of a bare
// domain name, or follow the exception's own text.
TEST_F(ErrorText, ACodeWithoutAMessageIsToldInTheWordsOfItsLayer) {
    Rescan(); // no message folder at all
    struct Row {
        uint32_t domain;
        int32_t code;
        const char* own; // null: no text of its own
        const char* text;
    };
    // Sense codes pack the sense key, the additional sense and its qualifier into one byte each:
    // 0x056301 is sense 5/63/01, or 5 * 65536 + 0x63 * 256 + 1 = 353025. The same code gets the
    // same words in different domains. An additional sense without words, such as FF/01, is given
    // by its numbers. The texts are joined with ": " whatever the first ends in, hence "R::".
    const Row rows[] = {
        {kDomainDVD, -16000, "C:\\x\\clip.mpg cannot be opened for reading",
         "C:\\x\\clip.mpg cannot be opened for reading: Access denied (DVDErr, -16000)"},
        {kDomainTesmar, -16006, nullptr, "No free blocks (TesmarErr, -16006)"},
        {kDomainDVD, -16037, "the image cannot be written to the image file C:\\d.iso",
         "the image cannot be written to the image file C:\\d.iso: No room on disk (DVDErr, -16037)"},
        {kDomainTesmar, 0x030C00, nullptr, "medium error, write error (sense 3/0C/00) (TesmarErr, 199680)"},
        {kDomainDVD, 0x030C00, nullptr, "medium error, write error (sense 3/0C/00) (DVDErr, 199680)"},
        {kDomainDVD, 0x056301, "No free blocks: the image cannot be written to the disc in drive R:",
         "No free blocks: the image cannot be written to the disc in drive R:: illegal request, packet does "
         "not fit in available space (sense 5/63/01) (DVDErr, 353025)"},
        {kDomainOS, 0x052100, nullptr,
         "illegal request, logical block address out of range (sense 5/21/00) (OSErr, 336128)"},
        {kDomainTesmar, 0x0D0002, nullptr,
         "volume overflow, end of partition or medium detected (sense D/00/02) (TesmarErr, 851970)"},
        {kDomainDVD, 0x05FF01, nullptr,
         "illegal request, additional sense FF/01 (sense 5/FF/01) (DVDErr, 392961)"},
        {kDomainDVD, -19922, "own words", "own words (DVDErr, -19922)"},
        {kDomainDVD, 7, nullptr, "DVD err (DVDErr, 7)"},
    };
    CErrorMessageFinder finder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // A null text selects the constructor without a message, for which what() gives the domain
        // name; that is the case where the layer's words replace it.
        const KV_X error =
            row.own != nullptr ? KV_X(row.domain, row.code, row.own) : KV_X(row.domain, row.code);
        EXPECT_EQ(finder.GetExceptionMessage(error),
                  std::string("Could not complete the last command because:  ") + row.text);
    }
}

// A text from the files goes before the built-in ones: the DVD file replaces "Access denied", code
// -900 of the high-level file replaces the lead-in, and code -1 replaces "Unknown error".
TEST_F(ErrorText, MessagesComeFromTheFilesWhenPresent) {
    Put("DVDErrMessages.txt", LittleEndian(u"-16000 S The disc is full", true));
    // The blank after "Failed:" belongs to the message and separates it from the text that
    // follows. Without it the two would run together.
    Put("HighLevelErrMessages.txt", LittleEndian(u"-900 S Failed: \n-1 S Something went wrong", true));
    Rescan();
    CErrorMessageFinder finder;
    EXPECT_EQ(finder.GetExceptionMessage(KV_X(kDomainDVD, -16000)),
              "Failed: The disc is full (DVDErr, -16000)");
    EXPECT_EQ(finder.GetMessage(5, kDomainDVD), "Something went wrong");
}

TEST_F(ErrorText, WinSubfolderAndErrorMessagesFolderAreFallbacks) {
    // Only the fallback folder exists at first, with the file one level deeper, in Win.
    Put("KVErrMessages.txt", LittleEndian(u"1 S from Win", true), "ErrorMessages/English/Win");
    Rescan();
    CErrorMessageFinder finder;
    EXPECT_EQ(finder.FindMessage(1, kDomainKV, "dflt"), "from Win");
    // "Error Strings" comes first once it exists.
    Put("KVErrMessages.txt", LittleEndian(u"1 S from Error Strings", true));
    // The folder found before is still in use, so the new one is noticed only after another
    // lookup.
    Rescan();
    EXPECT_EQ(finder.FindMessage(1, kDomainKV, "dflt"), "from Error Strings");
}

// A message folder beside the program that is a link or a shortcut whose target is missing is looked up
// again at each rescan, also while the program's folder shows no change: the target may come elsewhere.
TEST_F(ErrorText, AMessageFolderLinkWhoseTargetIsMissingIsLookedUpAgain) {
    // The switch is set back in a destructor because a failing ASSERT leaves the test early, and
    // later tests must not run with it on.
    struct KeptAtOnce {
        KeptAtOnce() { win32::SetFolderNamesKeptAtOnceForTesting(true); }
        ~KeptAtOnce() { win32::SetFolderNamesKeptAtOnceForTesting(false); }
    } kept;
    for (const char* candidate : {"link", "shortcut"}) {
        SCOPED_TRACE(candidate);
        // Clears what the round before left behind. "Error Strings" is tried first, so if its link
        // stayed, it would answer in place of the shortcut. Removing the link does not touch its
        // target.
        std::filesystem::remove_all(Host() / "msgs");
        std::filesystem::remove_all(Host() / "app" / "ErrorMessages.lnk");
        std::filesystem::remove_all(Host() / "app" / "Error Strings");
        if (std::string(candidate) == "link") {
            ASSERT_EQ(symlink((Host() / "msgs").c_str(), (Host() / "app" / "Error Strings").c_str()), 0);
        } else {
            // The target exists while the shortcut to it is made and is removed afterwards, which
            // leaves a shortcut that points to nothing.
            std::filesystem::create_directories(Host() / "msgs");
            FileSpec("T:\\msgs").CreateAlias(FileSpec("T:\\app\\ErrorMessages.lnk"));
            std::filesystem::remove(Host() / "msgs");
        }
        // The program's folder last changed long ago: a missing answer could be kept.
        const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        // This has to come after the link or shortcut is made, since adding an entry to the folder
        // sets its modification time to now.
        ASSERT_EQ(utimensat(AT_FDCWD, (Host() / "app").c_str(), times, 0), 0);
        CErrorMessageFinder finder;
        Rescan();
        EXPECT_EQ(finder.FindMessage(1, kDomainKV, "dflt"), "dflt");
        // The second lookup would be answered from a kept result, if the first had left one.
        Rescan();
        EXPECT_EQ(finder.FindMessage(1, kDomainKV, "dflt"), "dflt");
        // The target lies outside the app folder, so creating it leaves that folder's times as
        // they were. Only a fresh lookup through the link can find the file.
        MakeHostFile("msgs/English/KVErrMessages.txt", LittleEndian(u"1 S from the target", true));
        Rescan();
        EXPECT_EQ(finder.FindMessage(1, kDomainKV, "dflt"), "from the target");
    }
}

// Languages are numbered 0 to 12; here 2 reads the English folder and 3 the French one. A number
// outside the range is refused and leaves the current language in force.
TEST_F(ErrorText, LanguagesAndTheirFolders) {
    Put("KVErrMessages.txt", LittleEndian(u"1 S un", true), "Error Strings/French");
    Put("KVErrMessages.txt", LittleEndian(u"1 S one", true));
    Rescan();
    CErrorMessageFinder finder;
    EXPECT_FALSE(CErrorMessageFinder::SetLanguage(13));
    EXPECT_FALSE(CErrorMessageFinder::SetLanguage(-1));
    EXPECT_EQ(finder.FindMessage(1, kDomainKV, "dflt"), "one"); // unchanged
    // No Rescan follows, because SetLanguage itself looks up the folder of the new language.
    ASSERT_TRUE(CErrorMessageFinder::SetLanguage(3));
    EXPECT_EQ(finder.FindMessage(1, kDomainKV, "dflt"), "un");
    std::string name;
    ASSERT_TRUE(CErrorMessageFinder::GetLanguageName(0, name));
    EXPECT_EQ(name, "SimpleChinese");
    ASSERT_TRUE(CErrorMessageFinder::GetLanguageName(12, name));
    EXPECT_EQ(name, "Thai");
    // A refused number leaves the caller's string alone, so it still holds the name from the call
    // before.
    EXPECT_FALSE(CErrorMessageFinder::GetLanguageName(13, name));
    EXPECT_EQ(name, "Thai");
}

TEST_F(ErrorText, WithoutAProgramPathEveryLookupGivesItsDefault) {
    win32::SetHostProgramPathForTesting("!");
    // The order matters: the path is replaced, the app spec released, and only then is the folder
    // looked up again, so the lookup does not rest on the earlier program path.
    ReleaseAppSpec();
    Rescan();
    CWinErrorMessageFinder finder;
    EXPECT_EQ(finder.FindMessage(1, kDomainKV, "dflt"), "dflt");
    EXPECT_EQ(finder.GetMessage(1, kDomainKV), "Unknown error");
}

} // namespace
