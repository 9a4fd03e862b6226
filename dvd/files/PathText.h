// Path texts: joining, splitting, relative paths, companion names, URL form and numbered names.
#pragma once

#include <cstdint>
#include <string>

// Paths are Windows paths with backslash separators. Narrow texts are in the ANSI code page;
// functions whose name ends in W take and return 16-bit text. Every narrow function that has a
// W twin converts its texts to 16-bit (so a double-byte character whose second byte is 0x5C is
// not taken for a backslash), applies the twin and converts the result back; a text the
// conversion refuses becomes empty on the way (see TextConversion.h). Functions without a twin
// work on the bytes directly, counting one character per byte.
//
// None of these functions touches the disc, keeps state or raises errors: every input, of any
// length, gives a text. All may run on any thread; NextNumberedName serialises its callers.
// Character tests are exact code comparisons (no letter case or locale).

constexpr char PathSeparator() {
    return '\\';
}
constexpr char ExtensionSeparator() {
    return '.';
}

// ---- Names and parts.

// The text after the last backslash (the whole text when it has none), cut to at most
// `maxLength` characters; a negative `maxLength` (the engine passes -1) means no limit.
std::string GetFileNameTruncated(const std::string& path, int32_t maxLength);
std::u16string GetFileNameTruncatedW(const std::u16string& path, int32_t maxLength);

// The name (at most 256 characters of it) without its last period and what follows.
std::string GetBaseName(const std::string& path);
std::u16string GetBaseNameW(const std::u16string& path);

// One trailing backslash is dropped, then everything up to and including the last backslash is
// kept. When no backslash is left the path comes back as given (so a drive root C:\ is its own
// parent); an empty text gives an empty text.
std::string GetParentFolder(const std::string& path);
std::u16string GetParentFolderW(const std::u16string& path);

// The text after the last period of the whole path, even when that period lies in a folder name
// (C:\a.b\c gives b\c); empty when there is no period.
std::string GetExtensionOfPath(const std::string& path);
std::u16string GetExtensionOfPathW(const std::u16string& path);

// The text before the first backslash (the whole text when it has none), its first character
// lowered by 32 when its code is above 96 (c:\x gives C:). For codes above 'z' the result is
// whatever that arithmetic gives.
std::string GetRootNameOfPath(const std::string& path);
std::u16string GetRootNameOfPathW(const std::u16string& path);

// The first component of a path: the text before the first backslash (the whole text when it has
// none), its first character lowered by 32 when its code is above 96 (b.txt gives B.txt). How a
// directory tree resolves a path one component at a time.
std::string GetFirstPathComponent(const std::string& path);
std::u16string GetFirstPathComponentW(const std::u16string& path);

// For a text whose second character is a colon, its first two characters with the first lowered
// as in GetRootNameOfPath; otherwise empty.
std::string GetDriveOfPath(const std::string& path);
std::u16string GetDriveOfPathW(const std::u16string& path);

// For a text whose second character is a colon, the text from its third character on; otherwise
// the text after its first backslash (empty when there is none).
std::string GetPathWithoutDrive(const std::string& path);
std::u16string GetPathWithoutDriveW(const std::u16string& path);

// For a text whose second character is a colon, the text from its third character on; otherwise
// the text unchanged.
std::string StripDrive(const std::string& path);
std::u16string StripDriveW(const std::u16string& path);

// The name of an entry's ancestor, counted on the path without its drive: for n < 0 the last
// backslash and what follows are removed -n times (the text becomes empty when no backslash is
// left), then the text after the last backslash is returned. n = -1 names the folder that holds
// the entry; n >= 0 names the entry itself.
std::string GetAncestorName(const std::string& path, int32_t n);
std::u16string GetAncestorNameW(const std::u16string& path, int32_t n);

// ---- Joining and relative paths.

// `first` and `second` joined by exactly one backslash (none when either is empty; a leading
// backslash of `second` is dropped), then "\..\" steps folded from the left: a step after a drive
// root (C:\..\x) is removed, a "." component before a step goes first, any other component goes
// with the step. Folding stops at a step at the very start of the text or one that follows a ".."
// component, so a leading chain of ".." steps is kept.
std::string JoinPath(const std::string& first, const std::string& second);
std::u16string JoinPathW(const std::u16string& first, const std::u16string& second);

// ---- Folders named by project text.

// True when the sub-folder would leave the folder it is joined to: a step that climbs to a parent
// folder, a rooted name ("\\x", "/x") or a drive-qualified one ("C:x").
bool PathClimbsOutOfFolder(const std::string& subFolder);
// True for one plain folder or file name: not empty, no separator, drive colon or NUL, not "." or "..".
bool IsPlainPathComponent(const std::string& name);
// The error of a volume folder name from a project that would place the volume outside the output
// folder: KV_X 'DVer' -1 "Volume folder outside the output folder.".
[[noreturn]] void ThrowVolumeFolderOutside();
// A volume folder name from a project: empty (the output folder itself) or one plain component;
// anything else raises ThrowVolumeFolderOutside.
void CheckVolumeFolderName(const std::string& name);

// Removes each "..\" step together with the component before it, when that component is
// preceded by a backslash and is not itself ".."; every "..\" left after that is dropped.
std::string FoldParentSteps(const std::string& path);
std::u16string FoldParentStepsW(const std::u16string& path);

// `path` relative to the folder `base`, with one "..\" for each level of the base below the
// common beginning (compared case-sensitively). Paths without a drive, and paths sharing nothing
// with the base beyond their first character, come back unchanged. With `onlyInsideBase`, a path
// outside the base folder comes back unchanged too.
// C:\Projects\Media\a.mpg against C:\Projects\Show gives ..\Media\a.mpg.
std::string MakeRelativePath(const std::string& path, const std::string& base, bool onlyInsideBase);
std::u16string MakeRelativePathW(const std::u16string& path, const std::u16string& base, bool onlyInsideBase);

// ---- Predicates. Both forms share the name.

// The last character is a backslash; false for an empty text.
bool EndsWithBackslash(const std::string& path);
bool EndsWithBackslash(const std::u16string& path);
// False for an empty text and for a text whose second character is a colon; true otherwise
// (UNC paths count as relative).
bool IsRelativePath(const std::string& path);
bool IsRelativePath(const std::u16string& path);
// At least two characters, both first ones backslashes.
bool IsUNCPath(const std::string& path);
bool IsUNCPath(const std::u16string& path);
// At least two characters, the second a colon.
bool HasDrive(const std::string& path);
bool HasDrive(const std::u16string& path);
// Two backslashes in a row anywhere.
bool ContainsDoubleBackslash(const std::string& path);
bool ContainsDoubleBackslash(const std::u16string& path);

// ---- Backslashes and colons.

// Appends a backslash unless the text ends with one (an empty text becomes "\").
std::string EnsureTrailingBackslash(const std::string& path);
std::u16string EnsureTrailingBackslashW(const std::u16string& path);
// Always appends a backslash.
std::string AppendBackslash(const std::string& text);
std::u16string AppendBackslashW(const std::u16string& text);
// Always appends a colon.
std::string AppendColon(const std::string& text);
// A text of exactly two characters whose second is a colon gets a backslash; others unchanged.
std::string AddRootBackslash(const std::string& path);
std::u16string AddRootBackslashW(const std::u16string& path);
// A text of exactly three characters whose third is a backslash loses it; others unchanged.
std::string RemoveRootBackslash(const std::string& path);
std::u16string RemoveRootBackslashW(const std::u16string& path);
// A text of more than three characters that ends with a backslash loses it; others unchanged,
// so a drive root keeps its backslash.
std::string RemoveTrailingBackslash(const std::string& path);
std::u16string RemoveTrailingBackslashW(const std::u16string& path);

// ---- Character rewriting.

// Every percent sign becomes %25, then every backslash a slash.
std::string PathToUrlForm(const std::string& path);
std::u16string PathToUrlFormW(const std::u16string& path);
// Every slash becomes a backslash, then the %XY escapes are decoded (PercentDecodeW).
std::string UrlFormToPath(const std::string& text);
std::u16string UrlFormToPathW(const std::u16string& text);
// Each percent sign and the two characters after it become the one character whose code they
// give in hexadecimal ('0'-'9' are 0-9, 'A'-'F' 10-15, any other character c counts c - 87, so
// 'a'-'f' are 10-15; the code is kept to 16 bits). A percent sign among the last two characters
// is copied as it is, with what follows it.
std::u16string PercentDecodeW(const std::u16string& text);
// Every percent sign becomes %25.
std::u16string EscapePercentW(const std::u16string& text);
// Every slash becomes a backslash.
std::string SlashesToBackslashes(const std::string& text);
std::u16string SlashesToBackslashesW(const std::u16string& text);
// Every period becomes an underscore.
std::string DotsToUnderscores(const std::string& text);
std::u16string DotsToUnderscoresW(const std::u16string& text);

// ---- Companion names.

// The path's folder, then its name without extension cut to 244 minus the lengths of the suffix
// and the folder (no cut when that is below 0), then the suffix unless the name already ends
// with it. C:\v\movie.mpg with ".ses" gives C:\v\movie.ses, with "_ses" C:\v\movie_ses.
std::string SiblingPathWithSuffix(const std::string& path, const std::string& suffix);
std::u16string SiblingPathWithSuffixW(const std::u16string& path, const std::u16string& suffix);

// The path's folder, then its name (without extension when `fromBaseName`, the engine's only use;
// else with it) less one trailing period, cut to 244 minus the lengths of the extension and the
// folder, then a period and the extension unless the name already ends with the extension as
// given. The extension may be given with or without its leading periods; one that holds nothing
// but periods adds nothing. C:\v\clip.mpg with "mpa" gives C:\v\clip.mpa.
std::string ReplaceExtension(const std::string& path, const std::string& extension, bool fromBaseName);
std::u16string ReplaceExtensionW(const std::u16string& path, const std::u16string& extension,
                                 bool fromBaseName);

// SiblingPathWithSuffix with a fixed suffix.
std::string SesDataPath(const std::string& path); // "_ses"
std::string SesPath(const std::string& path);     // ".ses"
std::string VcdSesPath(const std::string& path);  // "_vcd_ses"
std::string SvcdSesPath(const std::string& path); // "_svcd_ses"
std::string PsdSesPath(const std::string& path);  // "_psd_ses"
std::string M2vPath(const std::string& path);     // ".m2v"
std::string DvdPath(const std::string& path);     // ".dvd"
std::string MpegPath(const std::string& path);    // ".mpeg"
std::string AbsPath(const std::string& path);     // ".abs"
std::string BinPath(const std::string& path);     // ".bin"
std::string WavPath(const std::string& path);     // ".wav"
std::string Ac3Path(const std::string& path);     // ".ac3"
std::string LnkPath(const std::string& path);     // ".lnk"

// ---- Display and numbering (bytes, no W twin).

// A text longer than `maxLength` has its middle replaced by " ... " so that exactly `maxLength`
// characters remain: the first (maxLength - 5) / 2 and the rest from the end (80 of a 100-byte
// text keeps 37 and 38). Below 5 there is no room for the mark: the text is cut to its first
// `maxLength` characters (none for 0 or less). Shorter texts come back unchanged.
std::string ElideMiddle(const std::string& text, int32_t maxLength);

// "_" + the path's base name + `number` in decimal, padded on the left with '0' to `width`
// characters with a minus sign counting as one (widths of 0 or less pad nothing, widths above
// 255 count as 255), + "." and the path's extension when it has one. (movie.mpg, 7, 3) gives
// _movie007.mpg; the result holds no folder.
std::string NumberedFileName(const std::string& path, int32_t number, int32_t width);

// The name without its extension (the text from its last period), "_", `number` in decimal padded
// on the left with '0' to 3 digits, then "." and the extension when the name has one: clip.mpg
// with 1 gives clip_001.mpg, with 1000 clip_1000.mpg; clip with 1 gives clip_001.
std::string MakeNumberedName(const std::string& name, int32_t number);

// Numbers a name one further: a name ending in "_" and a number that begins with a digit 1-9
// gets that number plus 1, with anything after its digits dropped (take_9b becomes take_10); any
// other name gets "_1" appended (clip_0 becomes clip_0_1). The number may have any count of
// digits. Callers are serialised by one process-wide spin lock.
void NextNumberedName(std::string& name);
