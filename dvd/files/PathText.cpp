// Path texts: the 16-bit functions, their narrow twins and the byte-level numbering helpers.
#include "dvd/files/PathText.h"

#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace {

using U16 = std::u16string;
constexpr std::size_t npos = U16::npos;

constexpr char16_t kBackslash = 92;
constexpr char16_t kSlash = 47;
constexpr char16_t kColon = 58;
constexpr char16_t kPeriod = 46;
constexpr char16_t kPercent = 37;
constexpr char16_t kUnderscore = 95;

// Longest name the base-name functions look at, and the length companion names are held to.
constexpr int32_t kBaseNameLimit = 256;
// The limit covers folder, base name and suffix together. It is signed 64-bit so that the room
// left can come out negative under a long folder instead of wrapping to a huge size.
constexpr int64_t kCompanionLimit = 244;
// Widest zero padding NumberedFileName writes.
constexpr int32_t kMaxNumberWidth = 255;

// Lock word that serialises NextNumberedName; a zeroed static word is a free lock.
int32_t gNumberingLock = 0;

// ---- Narrow twins: texts go to 16-bit in the ANSI code page and back; other arguments pass.

U16 Widen(const std::string& text) {
    U16 wide;
    MultiByteToWideString(text, wide, 0);
    return wide;
}

// For a std::string the plain overload above is the better match, so this one takes the lengths
// and flags, which need no conversion.
template <typename T> const T& Widen(const T& value) {
    return value;
}

std::string Narrow(const U16& text) {
    std::string narrow;
    WideToMultiByteString(text, narrow, 0);
    return narrow;
}

// Widens the text arguments, runs the 16-bit function and narrows its answer, so a narrow twin has
// no path logic of its own. A length passed through here therefore counts 16-bit units, not bytes
// of the narrow text.
template <typename Fn, typename... Args> std::string ApplyWideTransform(Fn fn, const Args&... args) {
    return Narrow(fn(Widen(args)...));
}

template <typename Fn, typename... Args> bool ApplyWidePredicate(Fn fn, const Args&... args) {
    return fn(Widen(args)...);
}

using WidePredicate = bool (*)(const U16&);

// ---- Small pieces.

char16_t LowerBy32(char16_t c) {
    // Takes 32 off any unit above 96: 'd' (100) becomes 'D' (68), while capitals, digits and the
    // colon pass unchanged.
    return c > 96 ? static_cast<char16_t>(c - 32) : c;
}

// The one test for a drive used in these functions. Only the second unit is looked at; the first
// is not checked to be a letter.
bool HasColonSecond(const U16& path) {
    return path.size() >= 2 && path[1] == kColon;
}

// An empty tail matches any text. The size test comes first because the subtraction after it would
// wrap for a text shorter than the tail.
bool EndsWith(const U16& text, const U16& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The folder part that companion names start from: empty when the path has no folder.
U16 CompanionFolder(const U16& path) {
    // GetParentFolderW hands the path back unchanged when it finds no folder, and a real parent is
    // shorter than its path, so equality means "none". Without the clearing, "clip.mpg" would
    // become its own folder and the companion name would start with it twice.
    U16 folder = GetParentFolderW(path);
    if (folder == path) folder.clear();
    return folder;
}

// Value of one hexadecimal digit of a percent escape; characters that are not digits or
// capitals A-F count c - 87, so lower-case a-f come out right too.
int32_t EscapeDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    // Other characters give a number too, possibly a negative one: 'G' gives 71 - 87 = -16.
    // PercentDecodeW masks the sum to 16 bits for that reason.
    return static_cast<int32_t>(c) - 87;
}

// Adds 1 to a run of decimal digits, growing it by one digit when every digit carries.
void IncrementDecimal(std::string& digits) {
    // Works on the text from its last digit, so the run may be longer than an integer type could
    // hold. "129" turns its 9 into 0, raises the 2 and stops at "130".
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    // Reached when no digit stopped the carry: "99" has become "00" and now becomes "100".
    digits.insert(digits.begin(), '1');
}

} // namespace

// ---- Names and parts.

U16 GetFileNameTruncatedW(const U16& path, int32_t maxLength) {
    // A path that ends in a backslash has an empty name, since what follows the last backslash is
    // taken.
    const std::size_t slash = path.rfind(kBackslash);
    U16 name = slash == npos ? path : path.substr(slash + 1);
    // A negative length means no limit; the test also keeps it from turning into a huge unsigned
    // size.
    if (maxLength >= 0 && name.size() > static_cast<std::size_t>(maxLength)) name.resize(maxLength);
    return name;
}

std::string GetFileNameTruncated(const std::string& path, int32_t maxLength) {
    return ApplyWideTransform(GetFileNameTruncatedW, path, maxLength);
}

// The name is cut to the limit before the period is sought, so a period beyond it is not seen.
// Only the last extension goes: "a.tar.gz" gives "a.tar".
U16 GetBaseNameW(const U16& path) {
    U16 name = GetFileNameTruncatedW(path, kBaseNameLimit);
    const std::size_t dot = name.rfind(kPeriod);
    if (dot != npos) name.resize(dot);
    return name;
}

std::string GetBaseName(const std::string& path) {
    return ApplyWideTransform(GetBaseNameW, path);
}

// One backslash at the end is taken off first, so a folder path yields the folder above it:
// "C:\a\b\" gives "C:\a\". The result keeps its closing backslash. With no folder above, as for
// "clip.mpg" or "C:\", the path comes back as it was, and CompanionFolder depends on that.
U16 GetParentFolderW(const U16& path) {
    if (path.empty()) return path;
    U16 folder = path;
    if (folder.back() == kBackslash) folder.pop_back();
    const std::size_t slash = folder.rfind(kBackslash);
    if (slash == npos) return path;
    folder.resize(slash + 1);
    return folder;
}

std::string GetParentFolder(const std::string& path) {
    return ApplyWideTransform(GetParentFolderW, path);
}

U16 GetExtensionOfPathW(const U16& path) {
    const std::size_t dot = path.rfind(kPeriod);
    return dot == npos ? U16() : path.substr(dot + 1);
}

std::string GetExtensionOfPath(const std::string& path) {
    return ApplyWideTransform(GetExtensionOfPathW, path);
}

// Everything before the first backslash, or the whole text when there is none: "d:\video\a.mpg"
// gives "D:". A path that starts with a backslash has an empty root.
U16 GetRootNameOfPathW(const U16& path) {
    U16 root = path.substr(0, path.find(kBackslash));
    if (!root.empty()) root[0] = LowerBy32(root[0]);
    return root;
}

std::string GetRootNameOfPath(const std::string& path) {
    return ApplyWideTransform(GetRootNameOfPathW, path);
}

U16 GetFirstPathComponentW(const U16& path) {
    U16 first = path.substr(0, path.find(kBackslash));
    if (!first.empty()) first[0] = LowerBy32(first[0]);
    return first;
}

std::string GetFirstPathComponent(const std::string& path) {
    return ApplyWideTransform(GetFirstPathComponentW, path);
}

U16 GetDriveOfPathW(const U16& path) {
    if (!HasColonSecond(path)) return U16();
    return U16{LowerBy32(path[0]), kColon};
}

std::string GetDriveOfPath(const std::string& path) {
    return ApplyWideTransform(GetDriveOfPathW, path);
}

// Takes one leading piece off per call: "C:\a\b" gives "\a\b", then "a\b", then "b", then an empty
// text. A text that is not empty gets shorter at every call, which is what ends the loop of
// FindBelow in the file search.
U16 GetPathWithoutDriveW(const U16& path) {
    if (HasColonSecond(path)) return path.substr(2);
    const std::size_t slash = path.find(kBackslash);
    return slash == npos ? U16() : path.substr(slash + 1);
}

std::string GetPathWithoutDrive(const std::string& path) {
    return ApplyWideTransform(GetPathWithoutDriveW, path);
}

// Unlike GetPathWithoutDriveW, this leaves a text without a drive whole and takes no further
// component off.
U16 StripDriveW(const U16& path) {
    return HasColonSecond(path) ? path.substr(2) : path;
}

std::string StripDrive(const std::string& path) {
    return ApplyWideTransform(StripDriveW, path);
}

// Zero names the last component and -1 the one above it; positive values act as zero. For
// "C:\a\b\c.txt" and -1 the drive goes, the text is cut to "\a\b", and "b" is returned. With fewer
// components than steps the result is empty.
U16 GetAncestorNameW(const U16& path, int32_t n) {
    U16 text = StripDriveW(path);
    // Counted in 64 bits so that n = INT32_MIN needs no negation; every pass shortens the text or
    // ends the loop.
    for (int64_t remaining = n; remaining < 0; ++remaining) {
        const std::size_t slash = text.rfind(kBackslash);
        if (slash == npos) {
            text.clear();
            break;
        }
        text.resize(slash);
    }
    const std::size_t slash = text.rfind(kBackslash);
    return slash == npos ? text : text.substr(slash + 1);
}

std::string GetAncestorName(const std::string& path, int32_t n) {
    return ApplyWideTransform(GetAncestorNameW, path, n);
}

// ---- Joining and relative paths.

U16 JoinPathW(const U16& first, const U16& second) {
    // Joins the texts, then folds each "\..\" with the component before it, first one first.
    // "C:\a\b" and "..\x" join to "C:\a\b\..\x"; the step is found at 6 and the backslash before
    // "b" at 4, so five units from 5 go and "C:\a\x" is left.
    U16 joined = first;
    const std::size_t skip = !second.empty() && second[0] == kBackslash ? 1 : 0;
    // One backslash between the two whenever both have something to join; a leading backslash
    // of the second text never doubles the separator and never replaces it.
    if (!joined.empty() && joined.back() != kBackslash && second.size() > skip) joined += kBackslash;
    joined.append(second, skip, npos);

    static const U16 kStep = u"\\..\\";
    for (;;) {
        const std::size_t p = joined.find(kStep);
        // A step at the very start has no component before it to remove, so folding ends there.
        if (p == npos || p == 0) break;
        const char16_t before = joined[p - 1];
        if (before == kColon) {
            joined.erase(p, 3); // C:\..\x -> C:\x
        } else if (before == kPeriod) {
            // The search would find this same step again at every pass, so the loop has to end
            // here; later steps in the text stay as well.
            if (p >= 2 && joined[p - 2] == kPeriod) break; // ..\..\: a chain of steps is kept
            // "a\.\..\x" becomes "a\..\x" here, and the next pass removes "a" with the step to
            // leave "x".
            joined.erase(p - 1, 2);                        // a "." before the step goes first
        } else {
            const std::size_t slash = joined.rfind(kBackslash, p - 1);
            const std::size_t from = slash == npos ? 0 : slash + 1;
            joined.erase(from, p + kStep.size() - from); // the component and the step together
        }
    }
    return joined;
}

std::string JoinPath(const std::string& first, const std::string& second) {
    return ApplyWideTransform(JoinPathW, first, second);
}

// Folds steps where a component with a backslash before it precedes them, then drops the steps
// left over, so the result holds no "..\" at all. Only a step with its backslash counts: a closing
// ".." stays.
U16 FoldParentStepsW(const U16& path) {
    static const U16 kUp = u"..\\";
    if (path.find(kUp) == npos) return path;

    U16 text = path;
    std::size_t from = 0;
    for (;;) {
        const std::size_t p = text.find(kUp, from);
        if (p == npos) break;
        // The unit before the step is the separator, so the component ends at p - 2 and the search
        // for the backslash in front of it starts there.
        if (p >= 2) {
            const std::size_t slash = text.rfind(kBackslash, p - 2);
            if (slash != npos) {
                const std::size_t start = slash + 1;
                // A step that was itself left unfolded is no component to remove: in "\..\..\x"
                // the second step must not cancel the first.
                if (text.compare(start, p - start, kUp) != 0) {
                    text.erase(start, p + kUp.size() - start);
                    // Searching goes on where the removed component began, because the next step
                    // may now stand there. "C:\a\b\..\..\x" becomes "C:\a\..\x" with the search at
                    // 5, which finds the second step at once and gives "C:\x".
                    from = start;
                    continue;
                }
            }
        }
        from = p + kUp.size();
    }

    // Steps that could not be folded are dropped. Removing one may join characters into a new
    // step, which goes too.
    U16 result;
    result.reserve(text.size());
    for (char16_t c : text) {
        result += c;
        // Testing after each unit catches steps that form only by a removal: from "....\\x" the
        // first removal leaves "..", the next backslash completes another step, and "x" remains.
        if (EndsWith(result, kUp)) result.resize(result.size() - kUp.size());
    }
    return result;
}

std::string FoldParentSteps(const std::string& path) {
    return ApplyWideTransform(FoldParentStepsW, path);
}

// Replaces the leading folders shared with the base by one "..\" for each base folder below them.
// For "C:\a\c\f.m2v" and base "C:\a\b" the last shared backslash is at 4, the base has "b\" left,
// and the result is "..\c\f.m2v". An empty or already relative path comes back as it is.
U16 MakeRelativePathW(const U16& path, const U16& base, bool onlyInsideBase) {
    if (path.empty()) return path;
    const U16 folder = EnsureTrailingBackslashW(base);
    if (folder.empty() || IsRelativePath(path)) return path;

    const std::size_t shared = std::min(path.size(), folder.size());
    std::size_t lastSlash = 0;
    // Units are compared exactly, so letter case matters. Only a shared backslash counts as a
    // meeting point: "C:\ab" and "C:\ac" share "C:\", not "C:\a".
    for (std::size_t i = 0; i < shared && path[i] == folder[i]; ++i) {
        if (path[i] == kBackslash) lastSlash = i;
    }
    // Zero stands for no shared backslash, as with two different drives; no relative path joins
    // those, so the full path is returned.
    if (lastSlash == 0) return path;

    const std::size_t start = lastSlash + 1;
    // Anything left of the base beyond the shared part means that the path lies outside it and
    // would need a "..\" step.
    if (onlyInsideBase && start < folder.size()) return path;
    U16 relative;
    for (std::size_t i = start; i < folder.size(); ++i) {
        if (folder[i] == kBackslash) relative += u"..\\";
    }
    relative.append(path, start, npos);
    return relative;
}

std::string MakeRelativePath(const std::string& path, const std::string& base, bool onlyInsideBase) {
    return ApplyWideTransform(MakeRelativePathW, path, base, onlyInsideBase);
}

// ---- Predicates.

bool EndsWithBackslash(const U16& path) {
    return !path.empty() && path.back() == kBackslash;
}

bool EndsWithBackslash(const std::string& path) {
    // The name is overloaded, so the cast is needed to say which function is passed; it picks the
    // 16-bit one. The other narrow predicates do the same.
    return ApplyWidePredicate(static_cast<WidePredicate>(EndsWithBackslash), path);
}

// Whatever lacks a drive counts as relative, even "\a" or "\\server\x". An empty text does not, so
// the file search treats it as absolute.
bool IsRelativePath(const U16& path) {
    return !path.empty() && !HasColonSecond(path);
}

bool IsRelativePath(const std::string& path) {
    return ApplyWidePredicate(static_cast<WidePredicate>(IsRelativePath), path);
}

bool IsUNCPath(const U16& path) {
    return path.size() >= 2 && path[0] == kBackslash && path[1] == kBackslash;
}

bool IsUNCPath(const std::string& path) {
    return ApplyWidePredicate(static_cast<WidePredicate>(IsUNCPath), path);
}

bool HasDrive(const U16& path) {
    return HasColonSecond(path);
}

bool HasDrive(const std::string& path) {
    return ApplyWidePredicate(static_cast<WidePredicate>(HasDrive), path);
}

bool ContainsDoubleBackslash(const U16& path) {
    return path.find(u"\\\\") != npos;
}

bool ContainsDoubleBackslash(const std::string& path) {
    return ApplyWidePredicate(static_cast<WidePredicate>(ContainsDoubleBackslash), path);
}

// ---- Backslashes and colons.

U16 EnsureTrailingBackslashW(const U16& path) {
    // An empty path becomes a lone backslash.
    return EndsWithBackslash(path) ? path : path + kBackslash;
}

std::string EnsureTrailingBackslash(const std::string& path) {
    return ApplyWideTransform(EnsureTrailingBackslashW, path);
}

U16 AppendBackslashW(const U16& text) {
    return text + kBackslash;
}

std::string AppendBackslash(const std::string& text) {
    return ApplyWideTransform(AppendBackslashW, text);
}

std::string AppendColon(const std::string& text) {
    return text + ':';
}

U16 AddRootBackslashW(const U16& path) {
    // Only a bare drive such as "C:" is changed.
    return path.size() == 2 && path[1] == kColon ? path + kBackslash : path;
}

std::string AddRootBackslash(const std::string& path) {
    return ApplyWideTransform(AddRootBackslashW, path);
}

U16 RemoveRootBackslashW(const U16& path) {
    return path.size() == 3 && path[2] == kBackslash ? path.substr(0, 2) : path;
}

std::string RemoveRootBackslash(const std::string& path) {
    return ApplyWideTransform(RemoveRootBackslashW, path);
}

U16 RemoveTrailingBackslashW(const U16& path) {
    // The length test keeps the backslash of a root: "C:\" stays, while "C:\a\" becomes "C:\a".
    return path.size() > 3 && path.back() == kBackslash ? path.substr(0, path.size() - 1) : path;
}

std::string RemoveTrailingBackslash(const std::string& path) {
    return ApplyWideTransform(RemoveTrailingBackslashW, path);
}

// ---- Character rewriting.

U16 PathToUrlFormW(const U16& path) {
    // The percent sign is escaped so that UrlFormToPathW can give it back: "50%\a" becomes
    // "50%25/a". Other characters, spaces included, are copied as they are.
    U16 url;
    url.reserve(path.size());
    for (char16_t c : path) {
        if (c == kPercent) {
            url += u"%25";
        } else {
            url += c == kBackslash ? kSlash : c;
        }
    }
    return url;
}

std::string PathToUrlForm(const std::string& path) {
    return ApplyWideTransform(PathToUrlFormW, path);
}

U16 UrlFormToPathW(const U16& text) {
    // Slashes are turned before the escapes are decoded, so an escaped slash stays a slash:
    // "a/b%2Fc" gives "a\b/c".
    return PercentDecodeW(SlashesToBackslashesW(text));
}

std::string UrlFormToPath(const std::string& text) {
    return ApplyWideTransform(UrlFormToPathW, text);
}

U16 PercentDecodeW(const U16& text) {
    U16 decoded;
    decoded.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // An escape needs two characters after the sign; a "%" or "%4" at the end of the text is
        // copied as it stands.
        if (text[i] == kPercent && text.size() - i > 2) {
            const int32_t code = EscapeDigit(text[i + 1]) * 16 + EscapeDigit(text[i + 2]);
            // "%41" gives 4 * 16 + 1 = 65, 'A'. One escape makes one 16-bit unit, and the cast and
            // mask give negative codes a defined value.
            decoded += static_cast<char16_t>(static_cast<uint32_t>(code) & 0xFFFFu);
            // The decoded unit is not looked at again, so "%2541" gives "%41" and not "A".
            i += 3;
        } else {
            decoded += text[i++];
        }
    }
    return decoded;
}

// Escapes a percent sign even where it already begins an escape, so that one PercentDecodeW
// restores the exact text: "%41" becomes "%2541" and decodes to "%41".
U16 EscapePercentW(const U16& text) {
    U16 escaped;
    escaped.reserve(text.size());
    for (char16_t c : text) {
        if (c == kPercent) {
            escaped += u"%25";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

U16 SlashesToBackslashesW(const U16& text) {
    U16 result = text;
    std::replace(result.begin(), result.end(), kSlash, kBackslash);
    return result;
}

std::string SlashesToBackslashes(const std::string& text) {
    return ApplyWideTransform(SlashesToBackslashesW, text);
}

U16 DotsToUnderscoresW(const U16& text) {
    U16 result = text;
    std::replace(result.begin(), result.end(), kPeriod, kUnderscore);
    return result;
}

std::string DotsToUnderscores(const std::string& text) {
    return ApplyWideTransform(DotsToUnderscoresW, text);
}

// ---- Companion names.

U16 SiblingPathWithSuffixW(const U16& path, const U16& suffix) {
    // The suffix takes the place of the extension: "C:\out\movie.mpg" with "_ses" has folder
    // "C:\out\" (7 units), leaving 244 - 4 - 7 = 233 for the name, and gives "C:\out\movie_ses".
    const U16 folder = CompanionFolder(path);
    U16 name = GetBaseNameW(path);
    const int64_t room =
        kCompanionLimit - static_cast<int64_t>(suffix.size()) - static_cast<int64_t>(folder.size());
    // Only the base name is shortened, so the suffix survives whole. When folder and suffix alone
    // exceed the limit the name is left uncut.
    if (room >= 0 && name.size() > static_cast<std::size_t>(room)) name.resize(room);
    // Tested after the cut, so a name that already ends in the suffix does not get it twice:
    // "movie_ses.mpg" gives "movie_ses".
    if (!EndsWith(name, suffix)) name += suffix;
    return folder + name;
}

std::string SiblingPathWithSuffix(const std::string& path, const std::string& suffix) {
    return ApplyWideTransform(SiblingPathWithSuffixW, path, suffix);
}

U16 ReplaceExtensionW(const U16& path, const U16& extension, bool fromBaseName) {
    const U16 folder = CompanionFolder(path);
    // From the base name "f.m2v" with "abs" becomes "f.abs"; otherwise the old extension stays and
    // the result is "f.m2v.abs".
    U16 name = fromBaseName ? GetBaseNameW(path) : path;
    // Without this a name such as "f." would end up with two periods before the new extension.
    if (!name.empty() && name.back() == kPeriod) name.pop_back();
    const int64_t room =
        kCompanionLimit - static_cast<int64_t>(extension.size()) - static_cast<int64_t>(folder.size());
    // This also takes the folder off when the whole path was kept above; it is put back at the
    // end. A negative room becomes -1, which means no cut.
    name = GetFileNameTruncatedW(name, room >= 0 ? static_cast<int32_t>(room) : -1);
    // Callers give the extension with or without its period: leading periods are not doubled.
    const std::size_t first = extension.find_first_not_of(kPeriod);
    // An extension that is empty or made of periods alone adds nothing.
    if (first != npos && !EndsWith(name, extension)) {
        name += kPeriod;
        name.append(extension, first, npos);
    }
    return folder + name;
}

std::string ReplaceExtension(const std::string& path, const std::string& extension, bool fromBaseName) {
    return ApplyWideTransform(ReplaceExtensionW, path, extension, fromBaseName);
}

// This and the companion functions below differ only in their suffix. The source's extension is
// not kept, so "a.mpg" and "a.avi" in one folder share the companion "a_ses".
std::string SesDataPath(const std::string& path) {
    return SiblingPathWithSuffix(path, "_ses");
}
std::string SesPath(const std::string& path) {
    return SiblingPathWithSuffix(path, ".ses");
}
std::string VcdSesPath(const std::string& path) {
    return SiblingPathWithSuffix(path, "_vcd_ses");
}
std::string SvcdSesPath(const std::string& path) {
    return SiblingPathWithSuffix(path, "_svcd_ses");
}
std::string PsdSesPath(const std::string& path) {
    return SiblingPathWithSuffix(path, "_psd_ses");
}
// A source that already has this extension normally gets its own path back, since "a.m2v" loses
// ".m2v" and regains it. The same holds for the other functions whose suffix is an extension.
std::string M2vPath(const std::string& path) {
    return SiblingPathWithSuffix(path, ".m2v");
}
std::string DvdPath(const std::string& path) {
    return SiblingPathWithSuffix(path, ".dvd");
}
std::string MpegPath(const std::string& path) {
    return SiblingPathWithSuffix(path, ".mpeg");
}
std::string AbsPath(const std::string& path) {
    return SiblingPathWithSuffix(path, ".abs");
}
std::string BinPath(const std::string& path) {
    return SiblingPathWithSuffix(path, ".bin");
}
std::string WavPath(const std::string& path) {
    return SiblingPathWithSuffix(path, ".wav");
}
std::string Ac3Path(const std::string& path) {
    return SiblingPathWithSuffix(path, ".ac3");
}
std::string LnkPath(const std::string& path) {
    return SiblingPathWithSuffix(path, ".lnk");
}

// ---- Display and numbering.

std::string ElideMiddle(const std::string& text, int32_t maxLength) {
    if (static_cast<int64_t>(text.size()) <= maxLength) return text;
    // The mark " ... " takes five bytes; below that the text is simply cut, and a negative length
    // gives an empty text.
    if (maxLength < 5) return text.substr(0, static_cast<std::size_t>(std::max(maxLength, 0)));
    const std::size_t keepFront = static_cast<std::size_t>(maxLength - 5) / 2;
    // For 20 bytes and a limit of 11, 3 are kept in front and 20 + 5 - 11 = 14 cut, so 3 + 5 + 3 =
    // 11 come out. With an even limit the tail keeps one byte more than the front.
    const std::size_t cut = text.size() + 5 - static_cast<std::size_t>(maxLength);
    return text.substr(0, keepFront) + " ... " + text.substr(keepFront + cut);
}

// Puts the number before the last extension: "menu.m2v" and 7 give "menu_007.m2v". Numbers wider
// than three digits are written in full, and the buffer holds any 32-bit value with its sign.
std::string MakeNumberedName(const std::string& name, int32_t number) {
    const std::size_t dot = name.rfind('.');
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    if (dot == std::string::npos) return name + "_" + digits;
    return name.substr(0, dot) + "_" + digits + name.substr(dot);
}

// Builds a bare name without the folder: "C:\v\clip.mpg", 7 and width 3 give "_clip007.mpg".
std::string NumberedFileName(const std::string& path, int32_t number, int32_t width) {
    const bool negative = number < 0;
    // Negated in 64 bits because the lowest 32-bit number has no positive counterpart in 32.
    const int64_t magnitude = negative ? -static_cast<int64_t>(number) : number;
    const std::string digits = std::to_string(magnitude);
    // The sign counts towards the width: -5 at width 4 is written "-005". A number wider than
    // asked is not cut.
    const std::size_t used = digits.size() + (negative ? 1 : 0);
    const std::size_t wanted = static_cast<std::size_t>(std::clamp(width, 0, kMaxNumberWidth));

    std::string name(1, '_'); // appended, not "_" + text: GCC 12 mistakes that for an overlapping copy
    name += GetBaseName(path);
    if (negative) name += '-';
    if (wanted > used) name.append(wanted - used, '0');
    name += digits;
    const std::string extension = GetExtensionOfPath(path);
    if (!extension.empty()) name += '.' + extension;
    return name;
}

void NextNumberedName(std::string& name) {
    // Held until return, this keeps calls of this function apart from one another; other uses of
    // the same string are not covered.
    WinSpinLock guard(&gNumberingLock);
    const std::size_t underscore = name.rfind('_');
    // The number must start with 1 to 9. "clip_9" becomes "clip_10", but the zero-padded
    // "clip_007" is taken as a plain name and becomes "clip_007_1".
    if (underscore != std::string::npos && underscore + 1 < name.size() && name[underscore + 1] >= '1' &&
        name[underscore + 1] <= '9') {
        // Only the digits count; what follows them is dropped, as a C decimal conversion reads.
        std::size_t end = underscore + 1;
        while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
        std::string number = name.substr(underscore + 1, end - underscore - 1);
        IncrementDecimal(number);
        name.resize(underscore + 1);
        name += number;
    } else {
        name += "_1";
    }
}

// True for a leading separator, a colon anywhere, or a component that is exactly "..". Names such
// as "a..b" pass, but "a\..\b" is refused even though it ends up inside the folder. An empty text
// gives false.
bool PathClimbsOutOfFolder(const std::string& subFolder) {
    if (!subFolder.empty() && (subFolder[0] == '\\' || subFolder[0] == '/')) return true;
    if (subFolder.find(':') != std::string::npos) return true;
    std::size_t start = 0;
    // The start may equal the size, for an empty text or after a closing separator; that empty
    // component compares unequal, and the next start ends the loop.
    while (start <= subFolder.size()) {
        std::size_t end = subFolder.find_first_of("\\/", start);
        if (end == std::string::npos) end = subFolder.size();
        if (subFolder.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

bool IsPlainPathComponent(const std::string& name) {
    // The null character is sought separately because a std::string can hold one, while a function
    // given its c_str() would see the name end there.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

void ThrowVolumeFolderOutside() {
    ThrowDVDErrMsg(-1, "Volume folder outside the output folder.");
}

void CheckVolumeFolderName(const std::string& name) {
    // An empty name is let through here although IsPlainPathComponent refuses it; "..", "a\b" and
    // "C:" throw.
    if (!name.empty() && !IsPlainPathComponent(name)) ThrowVolumeFolderOutside();
}
