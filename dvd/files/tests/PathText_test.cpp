// Tests of the path-text functions: documented examples and edge cases as tables, both the narrow
// and the 16-bit forms, code-page handling of the narrow forms, and long or hostile inputs.
#include "dvd/files/PathText.h"

#include "outside/win32/CodePages.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace {

// ASCII to 16-bit, unit for unit; the tables below hold ASCII only.
std::u16string W(const std::string& text) {
    // Each char is widened by itself without a code page. A byte above 7F would give a wrong unit,
    // and where char is signed it would be sign-extended, so the code-page tests below do not use
    // this.
    return std::u16string(text.begin(), text.end());
}

// A count of zero or less gives an empty text.
std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// ---- One-argument text functions, each row run on the narrow and the 16-bit form.

using NarrowFn = std::string (*)(const std::string&);
using WideFn = std::u16string (*)(const std::u16string&);

// One row serves both forms: the 16-bit function gets the widened input and must give the widened
// expected text. The first three members stay in this order because FN fills them by position.
struct UnaryRow {
    const char* function;
    NarrowFn narrow;
    WideFn wide;
    std::string input;
    std::string expected;
};

// FN(GetBaseName) becomes "GetBaseName", GetBaseName, GetBaseNameW: the name as text, the narrow
// function and the 16-bit one. It works only for pairs whose 16-bit name is the narrow one with a
// W added.
#define FN(name) #name, name, name##W

const UnaryRow kUnaryRows[] = {
    {FN(GetBaseName), "readme", "readme"},
    {FN(GetBaseName), R"(C:\v\movie.mpg)", "movie"},
    {FN(GetBaseName), "a.b.c", "a.b"},
    {FN(GetBaseName), R"(C:\a.b\c)", "c"},
    {FN(GetBaseName), ".profile", ""},
    {FN(GetBaseName), "", ""},
    // The name is cut to 256 characters before its extension is looked for.
    {FN(GetBaseName), std::string(300, 'x') + ".mpg", std::string(256, 'x')},
    {FN(GetBaseName), R"(C:\)" + std::string(250, 'x') + ".mpg", std::string(250, 'x')},

    {FN(GetParentFolder), R"(C:\a\b)", R"(C:\a\)"},
    {FN(GetParentFolder), R"(C:\a\b\)", R"(C:\a\)"},
    {FN(GetParentFolder), R"(\a)", R"(\)"},
    {FN(GetParentFolder), "name", "name"},
    {FN(GetParentFolder), R"(C:\)", R"(C:\)"},
    {FN(GetParentFolder), R"(name\)", R"(name\)"},
    {FN(GetParentFolder), "", ""},

    {FN(GetExtensionOfPath), R"(C:\a.b\c)", R"(b\c)"},
    {FN(GetExtensionOfPath), R"(C:\v\movie.mpg)", "mpg"},
    {FN(GetExtensionOfPath), "readme", ""},
    {FN(GetExtensionOfPath), "a.", ""},
    {FN(GetExtensionOfPath), "", ""},

    {FN(GetRootNameOfPath), R"(c:\x\y)", "C:"},
    {FN(GetRootNameOfPath), "abc", "Abc"},
    {FN(GetRootNameOfPath), R"(\\srv\x)", ""},
    {FN(GetRootNameOfPath), "{x", "[x"}, // 123 - 32
    {FN(GetRootNameOfPath), "`x", "`x"}, // 96 is not above 96
    {FN(GetRootNameOfPath), "", ""},

    {FN(GetFirstPathComponent), R"(b.txt\x)", "B.txt"},
    {FN(GetFirstPathComponent), "b.txt", "B.txt"},
    {FN(GetFirstPathComponent), R"(A\B.TXT)", "A"},
    {FN(GetFirstPathComponent), R"(\x)", ""},
    {FN(GetFirstPathComponent), "", ""},

    {FN(GetDriveOfPath), R"(c:\x)", "C:"},
    {FN(GetDriveOfPath), "D:", "D:"},
    {FN(GetDriveOfPath), "C", ""},
    {FN(GetDriveOfPath), R"(\\x)", ""},
    {FN(GetDriveOfPath), "", ""},

    {FN(GetPathWithoutDrive), R"(C:\x\y)", R"(\x\y)"},
    {FN(GetPathWithoutDrive), R"(\\srv\share)", R"(\srv\share)"},
    {FN(GetPathWithoutDrive), R"(a\b)", "b"},
    {FN(GetPathWithoutDrive), "abc", ""},
    {FN(GetPathWithoutDrive), "C", ""},
    {FN(GetPathWithoutDrive), "", ""},

    {FN(StripDrive), R"(C:\x)", R"(\x)"},
    {FN(StripDrive), "C:", ""},
    {FN(StripDrive), "abc", "abc"},
    {FN(StripDrive), "C", "C"},

    {FN(FoldParentSteps), R"(a\b)", R"(a\b)"},
    {FN(FoldParentSteps), R"(C:\a\b\..\..\c)", R"(C:\c)"},
    {FN(FoldParentSteps), R"(C:\a\..\..\b)", R"(C:\b)"},
    {FN(FoldParentSteps), R"(C:\..\a\..\b)", R"(C:\b)"},
    // Steps that cannot be folded are dropped: a leading chain, and a step whose component has
    // no backslash before it.
    {FN(FoldParentSteps), R"(..\..\x)", "x"},
    {FN(FoldParentSteps), R"(x\..\b)", R"(x\b)"},
    {FN(FoldParentSteps), R"(a\..\..\x)", R"(a\x)"},

    {FN(EnsureTrailingBackslash), "", R"(\)"},
    {FN(EnsureTrailingBackslash), "a", R"(a\)"},
    {FN(EnsureTrailingBackslash), R"(a\)", R"(a\)"},

    {FN(AppendBackslash), R"(a\)", R"(a\\)"},
    {FN(AppendBackslash), "", R"(\)"},

    {FN(AddRootBackslash), "C:", R"(C:\)"},
    {FN(AddRootBackslash), "C:x", "C:x"},
    {FN(AddRootBackslash), "ab", "ab"},
    {FN(AddRootBackslash), "C", "C"},

    {FN(RemoveRootBackslash), R"(C:\)", "C:"},
    {FN(RemoveRootBackslash), R"(ab\)", "ab"},
    {FN(RemoveRootBackslash), R"(C:\a)", R"(C:\a)"},
    {FN(RemoveRootBackslash), R"(\)", R"(\)"},

    {FN(RemoveTrailingBackslash), R"(C:\)", R"(C:\)"},
    {FN(RemoveTrailingBackslash), R"(C:\a\)", R"(C:\a)"},
    {FN(RemoveTrailingBackslash), R"(C:\a\\)", R"(C:\a\)"},
    {FN(RemoveTrailingBackslash), R"(ab\)", R"(ab\)"},

    {FN(PathToUrlForm), R"(C:\100%\a b)", "C:/100%25/a b"},
    {FN(UrlFormToPath), "C:/100%25/a%20b", R"(C:\100%\a b)"},
    {FN(UrlFormToPath), "%4a%4A%2f", "JJ/"},
    // A cut escape is copied as it stands.
    {FN(UrlFormToPath), "a%2", "a%2"},
    {FN(UrlFormToPath), "a%", "a%"},
    {FN(SlashesToBackslashes), "a/b/", R"(a\b\)"},
    {FN(DotsToUnderscores), "a.b.c", "a_b_c"},
};

#undef FN

TEST(PathText, UnaryFunctions) {
    for (const UnaryRow& row : kUnaryRows) {
        // The loop goes on after a failure, so the trace names the function and input of the
        // failing row.
        SCOPED_TRACE(std::string(row.function) + "(" + row.input + ")");
        EXPECT_EQ(row.expected, row.narrow(row.input));
        EXPECT_EQ(W(row.expected), row.wide(W(row.input)));
    }
}

// ---- Joining.

struct JoinRow {
    // The two texts are joined with one backslash and ".." steps are folded in the same call, so
    // `expected` shows both effects.
    std::string first;
    std::string second;
    std::string expected;
};

const JoinRow kJoinRows[] = {
    {R"(C:\a)", R"(..\b)", R"(C:\b)"},
    {R"(C:\)", R"(..\b)", R"(C:\b)"},
    {"a", "b", R"(a\b)"},
    {R"(C:\a\)", R"(\b)", R"(C:\a\b)"},
    // Exactly one backslash joins the two, also when only the second text brings one.
    {R"(C:\a)", R"(\b)", R"(C:\a\b)"},
    {"", R"(\x)", "x"},
    {"x", "", "x"},
    {R"(C:\a)", R"(\)", R"(C:\a)"},
    {"", "", ""},
    // A step at the very start is not folded.
    {R"(\..\a)", "b", R"(\..\a\b)"},
    // A "." component goes before the step is folded.
    {R"(C:\a\.)", R"(..\b)", R"(C:\b)"},
    {R"(C:\a\b)", R"(..\..\c)", R"(C:\c)"},
    {"a", R"(..\b)", "b"},
    {R"(\\srv\share)", R"(..\x)", R"(\\srv\x)"},
    // A leading chain of ".." steps is kept.
    {"..", "..", R"(..\..)"},
    {R"(..\..)", "..", R"(..\..\..)"},
    {R"(..\..\..)", "N", R"(..\..\..\N)"},
};

TEST(PathText, JoinPath) {
    for (const JoinRow& row : kJoinRows) {
        SCOPED_TRACE(row.first + " + " + row.second);
        EXPECT_EQ(row.expected, JoinPath(row.first, row.second));
        EXPECT_EQ(W(row.expected), JoinPathW(W(row.first), W(row.second)));
    }
}

// ---- Relative paths.

struct RelativeRow {
    std::string path;
    std::string base;
    // When true, a path that would need a ".." step is returned whole.
    bool onlyInsideBase;
    std::string expected;
};

const RelativeRow kRelativeRows[] = {
    {R"(C:\Projects\Media\a.mpg)", R"(C:\Projects\Show)", false, R"(..\Media\a.mpg)"},
    {R"(C:\Projects\Media\a.mpg)", R"(C:\Projects)", false, R"(Media\a.mpg)"},
    {R"(C:\Projects\Media\a.mpg)", R"(C:\Projects\)", false, R"(Media\a.mpg)"},
    {R"(D:\x.mpg)", R"(C:\p)", false, R"(D:\x.mpg)"},
    {R"(C:\a\b.mpg)", R"(C:\x\y\z)", false, R"(..\..\..\a\b.mpg)"},
    // Only inside the base: a path outside it stays whole.
    {R"(C:\Projects\Media\a.mpg)", R"(C:\Projects\Show)", true, R"(C:\Projects\Media\a.mpg)"},
    {R"(C:\Projects\Media\a.mpg)", R"(C:\Projects)", true, R"(Media\a.mpg)"},
    // The comparison keeps letter case.
    {R"(c:\Projects\a.mpg)", R"(C:\Projects)", false, R"(c:\Projects\a.mpg)"},
    // Paths without a drive are left alone.
    {R"(a\b.mpg)", R"(C:\a)", false, R"(a\b.mpg)"},
    {R"(\\srv\share\a.mpg)", R"(\\srv\share)", false, R"(\\srv\share\a.mpg)"},
    {"", R"(C:\a)", false, ""},
    {R"(C:\a\b.mpg)", "", false, R"(C:\a\b.mpg)"},
    {R"(C:\p\)", R"(C:\p)", false, ""},
    {R"(C:\p)", R"(C:\p\)", false, R"(..\p)"},
};

TEST(PathText, MakeRelativePath) {
    for (const RelativeRow& row : kRelativeRows) {
        // The trace adds "inside" for the strict mode, as the table repeats the same path and base
        // with the flag changed.
        SCOPED_TRACE(row.path + " against " + row.base + (row.onlyInsideBase ? " inside" : ""));
        EXPECT_EQ(row.expected, MakeRelativePath(row.path, row.base, row.onlyInsideBase));
        EXPECT_EQ(W(row.expected), MakeRelativePathW(W(row.path), W(row.base), row.onlyInsideBase));
    }
}

// ---- Functions with a number argument.

using NarrowIntFn = std::string (*)(const std::string&, int32_t);
using WideIntFn = std::u16string (*)(const std::u16string&, int32_t);

// As UnaryRow, with `n` passed unchanged to both forms. What it means depends on the function: a
// maximum length for GetFileNameTruncated, a number of levels for GetAncestorName.
struct IntRow {
    const char* function;
    NarrowIntFn narrow;
    WideIntFn wide;
    std::string input;
    int32_t n;
    std::string expected;
};

// The same macro again, since it was undefined after the first table.
#define FN(name) #name, name, name##W

// For GetFileNameTruncated any negative count means no limit, while 0 cuts everything. For
// GetAncestorName negative counts climb: in C:\a\b\c.mpg, -1 is b, -2 is a, and -3 reaches the
// drive and gives "". Zero and positive counts give the last component. The INT_MIN rows matter
// because its negation does not fit in 32 bits.
const IntRow kIntRows[] = {
    {FN(GetFileNameTruncated), R"(C:\v\movie.mpg)", -1, "movie.mpg"},
    {FN(GetFileNameTruncated), R"(C:\v\movie.mpg)", 5, "movie"},
    {FN(GetFileNameTruncated), R"(C:\v\movie.mpg)", INT_MIN, "movie.mpg"},
    {FN(GetFileNameTruncated), "name", 0, ""},
    {FN(GetFileNameTruncated), "name", -1, "name"},
    {FN(GetFileNameTruncated), R"(C:\v\)", -1, ""},

    {FN(GetAncestorName), R"(C:\a\b\c.mpg)", -1, "b"},
    {FN(GetAncestorName), R"(C:\a\b\c.mpg)", -2, "a"},
    {FN(GetAncestorName), R"(C:\a\b\c.mpg)", -3, ""},
    {FN(GetAncestorName), R"(C:\a\b\c.mpg)", -10, ""},
    {FN(GetAncestorName), R"(C:\a\b\c.mpg)", INT_MIN, ""},
    {FN(GetAncestorName), R"(C:\a\b\c.mpg)", 0, "c.mpg"},
    {FN(GetAncestorName), R"(C:\a\b\c.mpg)", 5, "c.mpg"},
    {FN(GetAncestorName), R"(\\srv\share\f)", -1, "share"},
    {FN(GetAncestorName), "name", -1, ""},
};

#undef FN

TEST(PathText, FunctionsWithCount) {
    for (const IntRow& row : kIntRows) {
        SCOPED_TRACE(std::string(row.function) + "(" + row.input + ", " + std::to_string(row.n) + ")");
        EXPECT_EQ(row.expected, row.narrow(row.input, row.n));
        EXPECT_EQ(W(row.expected), row.wide(W(row.input), row.n));
    }
}

// ---- Predicates.

using NarrowPredicate = bool (*)(const std::string&);
using WidePredicate = bool (*)(const std::u16string&);

// Here the narrow and 16-bit forms are overloads of one name, so FN cannot build the second name.
// PRED casts the name to each pointer type instead, and the cast picks the overload.
struct PredicateRow {
    const char* function;
    NarrowPredicate narrow;
    WidePredicate wide;
    std::string input;
    // A UNC path counts as relative, because IsRelativePath asks only for a drive, and an empty
    // text is not relative. HasDrive looks at the colon in second place without asking for a
    // letter before it, so \: passes.
    bool expected;
};

// clang-format off
#define PRED(name) #name, static_cast<NarrowPredicate>(name), static_cast<WidePredicate>(name)
// clang-format on

const PredicateRow kPredicateRows[] = {
    {PRED(EndsWithBackslash), R"(a\)", true},
    {PRED(EndsWithBackslash), "a", false},
    {PRED(EndsWithBackslash), "", false},
    {PRED(IsRelativePath), "", false},
    {PRED(IsRelativePath), R"(C:\x)", false},
    {PRED(IsRelativePath), "C:", false},
    {PRED(IsRelativePath), R"(\\srv\x)", true},
    {PRED(IsRelativePath), "a", true},
    {PRED(IsUNCPath), R"(\\)", true},
    {PRED(IsUNCPath), R"(\\srv\x)", true},
    {PRED(IsUNCPath), R"(\x)", false},
    {PRED(IsUNCPath), R"(\)", false},
    {PRED(HasDrive), "C:", true},
    {PRED(HasDrive), "C", false},
    {PRED(HasDrive), R"(\:)", true},
    {PRED(ContainsDoubleBackslash), R"(a\\b)", true},
    {PRED(ContainsDoubleBackslash), R"(\a\b\)", false},
    {PRED(ContainsDoubleBackslash), "", false},
};

#undef PRED

TEST(PathText, Predicates) {
    for (const PredicateRow& row : kPredicateRows) {
        SCOPED_TRACE(std::string(row.function) + "(" + row.input + ")");
        // Both forms are held to the same answer, so a change to one alone shows up here.
        EXPECT_EQ(row.expected, row.narrow(row.input));
        EXPECT_EQ(row.expected, row.wide(W(row.input)));
    }
}

TEST(PathText, SeparatorsAndColon) {
    EXPECT_EQ('\\', PathSeparator());
    EXPECT_EQ('.', ExtensionSeparator());
    // The colon is added without looking at the text, so even an empty one becomes ":".
    EXPECT_EQ("C:", AppendColon("C"));
    EXPECT_EQ(":", AppendColon(""));
}

// ---- 16-bit escapes.

TEST(PathText, PercentDecode) {
    struct Row {
        std::u16string input;
        std::u16string expected;
    };
    // An escape takes the two characters after the percent sign whether or not they are hex
    // digits. In %%41 those are % and 4, giving -796, which in 16 bits is 64740 or FCE4, and the 1
    // is then copied as plain text. The %00x row gives its length as 2 because a text built from a
    // pointer would end at the zero.
    const Row rows[] = {
        {u"%41", u"A"},
        {u"%4a%4A", u"JJ"},
        {u"a%20b", u"a b"},
        // Any other digit character c counts c - 87; the code keeps 16 bits.
        {u"%zz", u"\u0253"},   // 35 * 16 + 35
        {u"%%41", u"\uFCE41"}, // (37 - 87) * 16 + 4 = -796
        {u"%00x", std::u16string(u"\0x", 2)},
        // A percent sign among the last two characters is copied with what follows.
        {u"%", u"%"},
        {u"ab%4", u"ab%4"},
        {u"%%", u"%%"},
        {u"", u""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, PercentDecodeW(row.input));
    }
    // Only the percent sign is escaped, and spaces stay as they are.
    EXPECT_EQ(u"50%25 of 100%25", EscapePercentW(u"50% of 100%"));
    EXPECT_EQ(u"", EscapePercentW(u""));
}

TEST(PathText, UrlFormRoundTrip) {
    // The folder named %41 is the hard case. If its percent sign were left as it is, the way back
    // would read the text as an escape and give A. Written as %2541 it decodes once to %41.
    const std::string path = R"(C:\50% off\%41\clip.mpg)";
    EXPECT_EQ("C:/50%25 off/%2541/clip.mpg", PathToUrlForm(path));
    EXPECT_EQ(path, UrlFormToPath(PathToUrlForm(path)));
}

// ---- Companion names.

TEST(PathText, SiblingPathWithSuffix) {
    struct Row {
        std::string path;
        std::string suffix;
        std::string expected;
    };
    // The suffix takes the place of the extension, whether or not it begins with a period. A name
    // that already ends with the suffix is not given it again, so movie_ses.mpg with _ses stays
    // movie_ses.
    const Row rows[] = {
        {R"(C:\v\movie.mpg)", ".ses", R"(C:\v\movie.ses)"},
        {R"(C:\v\movie.mpg)", "_ses", R"(C:\v\movie_ses)"},
        {R"(C:\v\movie_ses.mpg)", "_ses", R"(C:\v\movie_ses)"},
        {"movie.mpg", ".ses", "movie.ses"},
        {R"(C:\v\movie)", "", R"(C:\v\movie)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path + " with " + row.suffix);
        EXPECT_EQ(row.expected, SiblingPathWithSuffix(row.path, row.suffix));
        EXPECT_EQ(W(row.expected), SiblingPathWithSuffixW(W(row.path), W(row.suffix)));
    }
}

TEST(PathText, CompanionNames) {
    // Each function must behave as the general one above with its own fixed suffix. Only the
    // narrow forms are run here.
    struct Row {
        NarrowFn function;
        const char* suffix;
    };
    const Row rows[] = {
        {SesDataPath, "_ses"},    {SesPath, ".ses"}, {VcdSesPath, "_vcd_ses"}, {SvcdSesPath, "_svcd_ses"},
        {PsdSesPath, "_psd_ses"}, {M2vPath, ".m2v"}, {DvdPath, ".dvd"},        {MpegPath, ".mpeg"},
        {AbsPath, ".abs"},        {BinPath, ".bin"}, {WavPath, ".wav"},        {Ac3Path, ".ac3"},
        {LnkPath, ".lnk"},
    };
    const std::string folder = R"(C:\v\)";
    // The folder has 5 characters and the name 300 before its extension, well over the limit for
    // each suffix in the table.
    const std::string longName = folder + std::string(300, 'x') + ".mpg";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.suffix);
        const std::string suffix = row.suffix;
        EXPECT_EQ(folder + "movie" + suffix, row.function(folder + "movie.mpg"));
        // The name is cut so that folder, name and suffix make 244 characters.
        const std::string cut = row.function(longName);
        EXPECT_EQ(244u, cut.size());
        // For .ses the name keeps 244 - 5 - 4 = 235 characters, and for _svcd_ses it keeps 230.
        // The suffix itself is kept whole, since it is what tells the companions apart.
        EXPECT_EQ(folder + std::string(244 - 5 - suffix.size(), 'x') + suffix, cut);
    }
    // A folder longer than the limit leaves the name whole.
    const std::string deepFolder = "C:\\" + std::string(300, 'f') + "\\";
    // This folder has 304 characters, so 244 minus folder and suffix would be below zero. Used as
    // a length, that could not give a sensible cut.
    EXPECT_EQ(deepFolder + "m.ses", SesPath(deepFolder + "m.mpg"));
}

TEST(PathText, ReplaceExtension) {
    struct Row {
        std::string path;
        std::string extension;
        // True replaces the extension, false adds the new one behind the full name, as in
        // clip.mpg.mpa.
        bool fromBaseName;
        std::string expected;
    };
    // From name..mpg the base name is "name.", and its own period is not doubled. The row with
    // "ip" compares the bare end of the name, so clip counts as already having it. In the long row
    // 244 - 3 - 5 = 236 characters remain. The added period is not counted, so the whole path has
    // 245 characters, one more than a companion name.
    const Row rows[] = {
        {R"(C:\v\clip.mpg)", "mpa", true, R"(C:\v\clip.mpa)"},
        {"clip.mpg", "dvd", true, "clip.dvd"},
        {R"(C:\v\a.b.mpg)", "mpa", true, R"(C:\v\a.b.mpa)"},
        {R"(C:\v\name..mpg)", "mpa", true, R"(C:\v\name.mpa)"},
        {R"(C:\v\clip.mpg)", "mpa", false, R"(C:\v\clip.mpg.mpa)"},
        // An extension given with its period gets no second one.
        {R"(C:\v\clip.mpg)", ".mpa", true, R"(C:\v\clip.mpa)"},
        {"project.prj", ".dvd", true, "project.dvd"},
        // An extension of periods only, or none, adds nothing.
        {R"(C:\v\clip.mpg)", "", true, R"(C:\v\clip)"},
        {R"(C:\v\clip.mpg)", "..", true, R"(C:\v\clip)"},
        // A name that already ends with the extension keeps it once.
        {R"(C:\v\clip.mpg)", "ip", true, R"(C:\v\clip)"},
        // Cut to 244 minus the lengths of the extension and the folder.
        {R"(C:\v\)" + std::string(300, 'x') + ".mpg", "dvd", true,
         R"(C:\v\)" + std::string(244 - 3 - 5, 'x') + ".dvd"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path + " with " + row.extension);
        EXPECT_EQ(row.expected, ReplaceExtension(row.path, row.extension, row.fromBaseName));
        EXPECT_EQ(W(row.expected), ReplaceExtensionW(W(row.path), W(row.extension), row.fromBaseName));
    }
}

// ---- Display and numbering.

TEST(PathText, ElideMiddle) {
    std::string hundred;
    // Neighbouring characters differ, so a cut that is off by one place changes the result. A run
    // of one letter would hide it.
    for (int i = 0; i < 100; ++i) hundred += static_cast<char>('!' + i % 90);
    const std::string elided = ElideMiddle(hundred, 80);
    // The mark takes 5 of the 80 characters. Of the other 75 the beginning gets 37 and the end 38,
    // the odd one going to the end.
    EXPECT_EQ(hundred.substr(0, 37) + " ... " + hundred.substr(100 - 38), elided);

    struct Row {
        int32_t maxLength;
        std::string expected;
    };
    const std::string text = "abcdefghij";
    // With 9, four characters are left beside the mark, two on each side. With 6, one is left and
    // goes to the end, and with 5 only the mark fits. Zero and negative limits give an empty text.
    const Row rows[] = {
        {10, "abcdefghij"},
        {11, "abcdefghij"},
        {INT_MAX, "abcdefghij"},
        {9, "ab ... ij"},
        {6, " ... j"},
        {5, " ... "},
        // Below 5 there is no room for the mark: the beginning is kept.
        {4, "abcd"},
        {1, "a"},
        {0, ""},
        {-1, ""},
        {INT_MIN, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.maxLength);
        EXPECT_EQ(row.expected, ElideMiddle(text, row.maxLength));
    }
    EXPECT_EQ("", ElideMiddle("", -1));
    EXPECT_EQ("", ElideMiddle("", 0));
    // A cut text fills the limit exactly.
    EXPECT_EQ(80u, ElideMiddle(std::string(5000, 'p'), 80).size());
}

TEST(PathText, NumberedFileName) {
    struct Row {
        std::string path;
        int32_t number;
        int32_t width;
        std::string expected;
    };
    // The folder is dropped, an underscore goes in front, and the number stands before the
    // extension. The width is a minimum, so 1234 keeps its four digits with width 3. A minus sign
    // counts towards it: -7 becomes -07. A huge width is held to 255 characters, here 254 zeros
    // and the 7.
    const Row rows[] = {
        {R"(C:\v\movie.mpg)", 7, 3, "_movie007.mpg"},
        {"readme", 12, 3, "_readme012"},
        {"movie.mpg", 1234, 3, "_movie1234.mpg"},
        {"movie.mpg", 7, 0, "_movie7.mpg"},
        {"movie.mpg", 7, -5, "_movie7.mpg"},
        {"movie.mpg", -7, 3, "_movie-07.mpg"},
        {"m.mpg", INT_MIN, 3, "_m-2147483648.mpg"},
        {"m.mpg", 7, INT_MAX, "_m" + std::string(254, '0') + "7.mpg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path + " " + std::to_string(row.number) + " " + std::to_string(row.width));
        EXPECT_EQ(row.expected, NumberedFileName(row.path, row.number, row.width));
    }
}

TEST(PathText, MakeNumberedName) {
    // Unlike NumberedFileName, this puts the underscore between name and number and uses at least
    // three digits throughout. An empty name still gets its number.
    const struct {
        const char* name;
        int32_t number;
        const char* expected;
    } rows[] = {
        {"clip.mpg", 1, "clip_001.mpg"},
        {"clip.mpg", 1000, "clip_1000.mpg"},
        {"clip", 1, "clip_001"},
        {"menu.01.mpg", 12, "menu.01_012.mpg"}, // the last period
        {"AVSEQ01.MPG", 2, "AVSEQ01_002.MPG"},
        {"", 3, "_003"},
    };
    // These names are plain file names without a folder, and only the narrow form is run.
    for (const auto& row : rows) EXPECT_EQ(MakeNumberedName(row.name, row.number), row.expected) << row.name;
}

TEST(PathText, NextNumberedName) {
    struct Row {
        std::string name;
        std::string expected;
    };
    // Digits after the last underscore are counted up only if they do not begin with 0, so clip_0
    // and take_09 get a new _1 instead. Text after the digits is lost: take_9b becomes take_10.
    // Thirty nines become a 1 with thirty zeros, which no built-in integer could hold, so the
    // carry has to run through the digits as text.
    const Row rows[] = {
        {"clip", "clip_1"},
        {"clip_1", "clip_2"},
        {"clip_0", "clip_0_1"},
        {"take_9", "take_10"},
        {"take_09", "take_09_1"},
        {"take_", "take__1"},
        {"take_9b", "take_10"},
        {"a_b_19", "a_b_20"},
        {"_5", "_6"},
        {"", "_1"},
        {"take_2147483647", "take_2147483648"},
        // Any count of digits, without overflow.
        {"take_" + std::string(30, '9'), "take_1" + std::string(30, '0')},
        {"take_123456789012345678901234567890", "take_123456789012345678901234567891"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The function changes its argument in place, so the row is copied and stays intact.
        std::string name = row.name;
        NextNumberedName(name);
        EXPECT_EQ(row.expected, name);
    }
}

TEST(PathText, NextNumberedNameFromSeveralThreads) {
    constexpr int kThreads = 4;
    constexpr int kSteps = 50;
    // The vector has its full size before any thread starts, so no element moves while the threads
    // work.
    std::vector<std::string> names(kThreads, "n");
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop goes on changing it. Each thread has its own
        // element, so the texts are not shared and only state inside NextNumberedName could
        // disturb a result.
        threads.emplace_back([&names, t] {
            for (int i = 0; i < kSteps; ++i) NextNumberedName(names[t]);
        });
    }
    // All threads are joined before the names are read.
    for (std::thread& thread : threads) thread.join();
    // The first step turns n into n_1, and each later one adds 1, so 50 steps end at n_50.
    for (const std::string& name : names) EXPECT_EQ("n_50", name);
}

// ---- Narrow forms work on the 16-bit form of their text in the ANSI code page.

class PathTextCodePage : public ::testing::Test {
protected:
    // The ANSI code page holds for the whole process, so it has to be put back or the tests that
    // follow would run under the last one set.
    void TearDown() override { win32::SetAnsiCodePage(saved_); }

private:
    // Read when the fixture is constructed, before the test body changes the page.
    uint32_t saved_ = win32::GetACP();
};

TEST_F(PathTextCodePage, DoubleByteTrailIsNoBackslash) {
    // 83 5C is one katakana character in code page 932; in 1252 its second byte is a backslash.
    const std::string path = "a\x83\x5C";
    // Asserted, since without the page the checks below would be made under some other one and
    // prove nothing.
    ASSERT_TRUE(win32::SetAnsiCodePage(1252));
    EXPECT_TRUE(EndsWithBackslash(path));
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    EXPECT_FALSE(EndsWithBackslash(path));
    // The bytes are 83 5C 5C: one character and then one real backslash. Searching the raw bytes
    // would see two backslashes side by side.
    EXPECT_FALSE(ContainsDoubleBackslash("\x83\x5C\\"));
}

TEST_F(PathTextCodePage, LettersAboveAsciiAreRaisedAfterConversion) {
    ASSERT_TRUE(win32::SetAnsiCodePage(1252));
    // e acute (E9) becomes E acute (C9): 233 - 32.
    EXPECT_EQ("\xC9:", GetDriveOfPath("\xE9:\\x"));
    // Only the first letter is raised. The E9 at the end keeps its value.
    EXPECT_EQ("\xC9t\xE9", GetRootNameOfPath("\xE9t\xE9\\x"));
}

// ---- Long and hostile inputs: every length gives the documented result.

TEST(PathText, LongTexts) {
    // 2000 characters is far above the 260 of MAX_PATH and the 256 to which GetBaseName cuts, so
    // these functions must not share either limit.
    const std::string name(2000, 'n');
    EXPECT_EQ(name, GetFileNameTruncated("C:\\" + name, -1));
    EXPECT_EQ(name, GetAncestorName("C:\\" + name + "\\f", -1));

    const std::string a(1500, 'a');
    const std::string b(1500, 'b');
    // Neither part is cut: the result has 3001 characters.
    EXPECT_EQ(a + "\\" + b, JoinPath(a, b));
    // The step removes a component of 1500 characters as a whole.
    EXPECT_EQ("C:\\" + b, JoinPath("C:\\" + a, "..\\" + b));

    const std::string deep = "C:\\" + Repeat("d\\", 400) + "f";
    const std::string base = "C:\\" + Repeat("e\\", 400);
    EXPECT_EQ(Repeat("..\\", 400) + Repeat("d\\", 400) + "f", MakeRelativePath(deep, base, false));
    // As many steps as folders, so everything between the drive and f is folded away.
    EXPECT_EQ("C:\\f", FoldParentSteps("C:\\" + Repeat("d\\", 400) + Repeat("..\\", 400) + "f"));

    const std::u16string escapes = W(Repeat("%41", 1000));
    // Three units go in for each one that comes out: 3000 in, 1000 out.
    EXPECT_EQ(std::u16string(1000, u'A'), PercentDecodeW(escapes));
}

TEST(PathText, OddTextsTerminateWithoutSteps) {
    // Texts made of separators, dots, colons and cut steps, each joined with each other and with
    // itself: 15 by 15 gives 225 pairs. A folding loop that made no progress on one of them would
    // hang here.
    const std::string odd[] = {
        "",        "\\",      "\\\\",         ":", "C:",         "..",       "..\\", "\\..\\", "\\..\\..\\",
        "...\\\\", ".\\..\\", "C:\\..\\..\\", "%", "a\\.\\..\\", "x..\\..\\"};
    for (const std::string& first : odd) {
        for (const std::string& second : odd) {
            SCOPED_TRACE(first + " + " + second);
            const std::string joined = JoinPath(first, second);
            // Joining adds at most one backslash, and folding only removes.
            EXPECT_LE(joined.size(), first.size() + second.size() + 1);
            // Whatever folding left, the second pass leaves no step.
            EXPECT_EQ(std::string::npos, FoldParentSteps(joined).find("..\\"));
        }
    }
}

} // namespace
