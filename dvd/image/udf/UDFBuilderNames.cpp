// The image builder's preparation of the directory tree: legal ISO 9660, Joliet and UDF names, the
// order of every folder, the protection marks of the DVD folders, the VOB table and the video zone.
#include "dvd/image/udf/UDFBuilder.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/image/DirEntryInfo.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/tree/undo/LoggedEdits.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "dvd/vocabulary/VideoTSFileNames.h"

namespace {

// The numbers "~1", "~2", ... a mangled name may take.
constexpr uint32_t kLastMangleNumber = 65534;

// Characters no name of the long ISO 9660 form, Joliet or a Joliet volume identifier may hold.
template <class Char> bool IsReservedNameCharacter(Char c) {
    return c < 32 || c == '*' || c == '/' || c == ':' || c == ';' || c == '?' || c == '\\';
}

// Replaces one for one, so the length stays and different names can become equal: "a:b" and "a?b"
// both turn into "a_b". A caller that needs unique names has to look for duplicates after this
// step, not before.
template <class Text> void ReplaceReserved(Text& text) {
    for (auto& c : text)
        if (IsReservedNameCharacter(c)) c = '_';
}

// One character above 0xFF is enough to count the whole name as wide; makeUdfName picks its length
// limit by this.
bool HasWideCharacter(const std::u16string& name) {
    return std::any_of(name.begin(), name.end(), [](char16_t c) { return c > 0xFF; });
}

// `name` unchanged within `limit` characters; else its first characters and "~i" for the first i
// whose name is not in `used`.
template <class Text, class Set> bool MangleLongName(Text& name, uint32_t limit, const Set& used) {
    // A name within the limit is accepted without a look into `used`. Uniqueness of short names is
    // therefore not settled here; makeJolietName does its own check afterwards.
    if (name.size() <= limit) return true;
    // With limit 8, "ABCDEFGHIJ" becomes "ABCDEF~1", then "ABCDEF~2" if that is taken, and from
    // ten on "ABCDE~10": the suffix grows at the cost of the front part, so the result is exactly
    // `limit` characters long.
    for (uint32_t i = 1; i <= kLastMangleNumber; ++i) {
        const std::string digits = "~" + std::to_string(i);
        // Later numbers are never shorter, so once a suffix does not fit there is no point in
        // going on. The test also keeps the subtraction below from wrapping.
        if (digits.size() > limit) return false;
        Text candidate = name.substr(0, limit - digits.size());
        candidate.append(digits.begin(), digits.end());
        if (used.count(candidate) == 0) {
            name = std::move(candidate);
            return true;
        }
    }
    return false;
}

// The child of `root` named exactly `name`; unbound when there is none.
Image::DirEntry ChildNamed(Image::DirEntry& root, const std::string& name) {
    Image::DirEntry found;
    // The outcome of the lookup shows in `found` alone; the callers test it with IsValid() and
    // skip a missing folder.
    root.LookupEntry(name, found, true);
    return found;
}

bool NameEndsWith(const std::string& text, const std::string& tail) {
    // The length is compared first, because the subtraction would wrap for a text shorter than the
    // tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// Searches the table from the front and returns a reference to the record inside it, so nothing is
// copied.
const TesmarMessage& UDFBuilder::builderMessage(int32_t code) {
    for (const TesmarMessage& record : ImageBuilderMessages::kImageBuilderMessages)
        if (record.GetCode() == code) return record;
    ThrowKVErr(kErrOutOfMemory); // every code asked for is in the table
}

// The root has no siblings, so it gets three empty sets of its own. Its names are set before the
// walk through the folders below it begins.
void UDFBuilder::makeLegalNamesOfTree(Image::DirEntry& root) {
    NarrowNameSet iso;
    WideNameSet udf;
    WideNameSet joliet;
    makeLegalNames(root, iso, udf, joliet);
    makeLegalNamesInDirectory(root);
}

// Walks the tree with a stack of its own instead of recursion, so deep folders do not use up the
// call stack. Names need to be unique within one folder only, which is why the sets live in the
// frame and vanish with it.
void UDFBuilder::makeLegalNamesInDirectory(Image::DirEntry& directory) {
    // One frame per open folder: its entries, the next index and the names given in it so far. A
    // sub-folder is named completely before its next sibling.
    struct Frame {
        explicit Frame(Image::DirEntryArray array) : entries(std::move(array)) {}
        Image::DirEntryArray entries;
        uint32_t next = 0;
        NarrowNameSet iso;
        WideNameSet udf;
        WideNameSet joliet;
        // Next number to try for each pair of filtered base and extension. Without it, a folder
        // with thousands of names that shorten to the same base would try all the taken numbers
        // again for each entry.
        std::map<std::string, uint32_t> isoSuffixes;
    };
    std::vector<Frame> open;
    open.emplace_back(directory.GetEntries());
    while (!open.empty()) {
        // This reference is good only until the stack changes: the pop_back and the emplace_back
        // below both end its use.
        Frame& frame = open.back();
        if (frame.next >= frame.entries.GetCount()) {
            open.pop_back();
            continue;
        }
        // The index moves on before a sub-folder is pushed, so the parent continues with the next
        // sibling once the sub-folder's frame is popped.
        Image::DirEntry child = frame.entries.GetEntry(frame.next++);
        // Lends the frame's counters to makeIsoName for this one call. The pointer has to be
        // cleared again before the push below, since growth of the vector can move the frames.
        isoSuffixes_ = &frame.isoSuffixes;
        try {
            makeLegalNames(child, frame.iso, frame.udf, frame.joliet);
        } catch (...) {
            // The frames are destroyed while the exception leaves this method; the member must not
            // keep pointing into one of them.
            isoSuffixes_ = nullptr;
            throw;
        }
        isoSuffixes_ = nullptr;
        if (child.GetIsDirectory()) open.emplace_back(child.GetEntries());
    }
}

// Derives the three names independently, each from the entry's own name and not from one another.
// Each result goes into its set at once, so that the next sibling sees it as taken. On failure the
// method throws, and names already set on this entry or on earlier ones stay set.
void UDFBuilder::makeLegalNames(Image::DirEntry& entry, NarrowNameSet& iso, WideNameSet& udf,
                                WideNameSet& joliet) {
    std::string name;
    entry.GetName(&name);
    std::string isoName = name;
    // The error carries `name`, the untouched original, because isoName may already have been
    // altered by the attempt.
    if (!makeIsoName(isoName, iso)) ThrowFileErrorMessageForPath(builderMessage(-27304), name);
    iso.insert(isoName);
    entry.SetNameIso9660(isoName);

    std::u16string jolietName = entry.GetNamew();
    if (!makeJolietName(jolietName, joliet)) ThrowFileErrorMessageForPath(builderMessage(-27306), name);
    joliet.insert(jolietName);
    entry.SetNameJoliet(jolietName);

    std::u16string udfName = entry.GetNamew();
    if (!makeUdfName(udfName, udf)) ThrowFileErrorMessageForPath(builderMessage(-27308), name);
    udf.insert(udfName);
    entry.SetNameUdf(udfName);
}

// Limits above 12 select the long form, where reserved characters are replaced and the name is cut
// as a whole. Otherwise the name is split into at most 8 characters, a dot and 3 more, which makes
// up the 12. Although const, the method advances the folder's counters through isoSuffixes_.
bool UDFBuilder::makeIsoName(std::string& name, const NarrowNameSet& used) const {
    if (isoNameLimit_ > 12) {
        ReplaceReserved(name);
        return mangleName(name, isoNameLimit_, used);
    }
    // The last dot separates the extension: "a.b.c" has the base "a.b" and the extension "c".
    // Without a dot the extension is empty.
    const std::size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // A name that starts with its only dot would have an empty base: ".profile" is split into "_"
    // and "profile", and the latter is cut to "pro" further down.
    if (dot == 0) base = "_";
    // Drops a version number behind the extension, so "MOVIE.VOB;1" keeps "VOB".
    if (const std::size_t semicolon = extension.find(';'); semicolon != std::string::npos)
        extension.resize(semicolon);
    if (base.size() > 8) base.resize(8);
    if (extension.size() > 3) extension.resize(3);
    const std::string filteredBase = filterDCharacters(base, false);
    const std::string filteredExtension = filterDCharacters(extension, false);
    if (isoSuffixes_ == nullptr)
        return mangleIsoFileName(name, filteredBase, filteredExtension, isoNameLimit_, used);
    // The slash keeps the pairs "AB" + "C" and "A" + "BC" apart. A pair seen for the first time
    // gets the value 0, which makes the unnumbered name the first candidate.
    uint32_t& from = (*isoSuffixes_)[filteredBase + '/' + filteredExtension];
    return mangleIsoFileName(name, filteredBase, filteredExtension, isoNameLimit_, used, &from);
}

void UDFBuilder::replaceReservedCharacters(std::string& text) {
    ReplaceReserved(text);
}

void UDFBuilder::replaceReservedCharacters(std::u16string& text) {
    ReplaceReserved(text);
}

bool UDFBuilder::makeJolietName(std::u16string& name, const WideNameSet& used) {
    ReplaceReserved(name);
    // mangleWideName takes its limit in bytes and halves it again, hence the doubled character
    // count.
    if (!mangleWideName(name, 2 * kJolietNameCharacters, used)) return false;
    if (used.count(name) == 0) return true;
    // Two names the replacement made equal ("a;b" and "a_b") would be two records of one name, of
    // which readers see one: the later gets "~n" before its extension, the first n free, as an
    // ISO 9660 name does.
    const std::size_t dot = name.rfind(u'.');
    // The dot belongs to the extension here, and a leading dot starts no extension. A second
    // "movie.vob" thus becomes "movie~1.vob", while a second ".abc" becomes ".abc~1".
    const std::u16string extension =
        dot == std::u16string::npos || dot == 0 ? std::u16string() : name.substr(dot);
    const std::u16string base = name.substr(0, name.size() - extension.size());
    for (uint32_t n = 1; n <= kLastMangleNumber; ++n) {
        const std::string digits = "~" + std::to_string(n);
        // Checked before the subtraction in the next line, which would wrap if the suffix and the
        // extension took more than the whole name may have.
        if (digits.size() + extension.size() > kJolietNameCharacters) return false;
        std::u16string candidate = base.substr(0, kJolietNameCharacters - digits.size() - extension.size());
        candidate.append(digits.begin(), digits.end());
        candidate += extension;
        if (used.count(candidate) == 0) {
            name = std::move(candidate);
            return true;
        }
    }
    return false;
}

bool UDFBuilder::makeUdfName(std::u16string& name, const WideNameSet& used) {
    // Has to come before the limit is chosen: both values lie above 0xFF, so a leftover mark would
    // give an otherwise narrow name the limit for wide ones.
    std::erase_if(name, [](char16_t c) { return c == 0xFEFF || c == 0xFFFE; });
    const uint32_t limit = HasWideCharacter(name) ? kUdfWideNameCharacters : kUdfNarrowNameCharacters;
    return mangleWideName(name, 2 * limit, used);
}

bool UDFBuilder::mangleIsoFileName(std::string& out, const std::string& base, const std::string& extension,
                                   uint32_t limit, const NarrowNameSet& used, uint32_t* from) {
    // Four characters are set aside for the dot and the extension, even when there is none. With
    // limit 12 the room is 8: "HOLIDAYS" and "JPG" give "HOLIDAYS.JPG", then "HOLIDA~1.JPG", and
    // "HOLID~10.JPG" for n = 10.
    const std::size_t room = limit > 4 ? limit - 4 : 0;
    const std::string tail = extension.empty() ? std::string() : "." + extension;
    // Candidate 0 is the name itself, candidate n the base cut to make room for "~n"; the last
    // candidate looked at is ~65533.
    for (uint32_t n = from != nullptr ? *from : 0; n < kLastMangleNumber; ++n) {
        std::string candidate;
        if (n == 0) {
            candidate = base + tail;
        } else {
            const std::string suffix = "~" + std::to_string(n);
            if (suffix.size() > room) return false;
            candidate = base.substr(0, std::min(base.size(), room - suffix.size())) + suffix + tail;
        }
        // Needed even with a remembered start number, since another base can lead to the same
        // candidate: "HOLIDAYS" and "HOLIDAYX" both shorten to "HOLIDA~1".
        if (used.count(candidate) == 0) {
            out = std::move(candidate);
            // Within a folder names are added to `used` and not removed, so numbers passed over
            // once need no second look.
            if (from != nullptr) *from = n + 1;
            return true;
        }
    }
    // Remembers that the numbers are used up: the next call for the same pair skips the loop and
    // fails at once.
    if (from != nullptr) *from = kLastMangleNumber;
    return false;
}

bool UDFBuilder::mangleName(std::string& name, uint32_t limit, const NarrowNameSet& used) {
    return MangleLongName(name, limit, used);
}

bool UDFBuilder::mangleWideName(std::u16string& name, uint32_t limitBytes, const WideNameSet& used) {
    return MangleLongName(name, limitBytes / 2, used);
}

int32_t UDFBuilder::sortDirectory(Image::DirEntry& directory, bool recursive) {
    // Folders still to be sorted. A stack replaces recursion, and without `recursive` the loop
    // ends after the first one.
    std::vector<Image::DirEntry> pending{directory};
    while (!pending.empty()) {
        Image::DirEntry folder = std::move(pending.back());
        pending.pop_back();
        Image::DirEntryArray entries = folder.GetEntries();
        const uint32_t count = entries.GetCount();
        // The names are fetched once, so that the comparisons of the sort do not go back to the
        // tree. They compare byte by byte, so "B" comes before "a".
        std::vector<std::string> names(count);
        for (uint32_t i = 0; i < count; ++i) entries.GetEntry(i).GetName(&names[i]);
        // The order a stable exchange of neighbours gives, sorted once and applied as one logged
        // reorder (a pass over the entries; one recorded move per misplaced entry when the tree
        // keeps an undo log), not an exchange or a move at a time.
        std::vector<uint32_t> order(count);
        // After the sort, order[k] holds the old index of the entry that belongs at place k. For
        // the names "C", "A", "B" it is 1, 2, 0.
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&names](uint32_t a, uint32_t b) { return names[a] < names[b]; });
        if (count > 1) AVUndo::ReorderChildren(entries.AsArray(), order, &entries.GetAccessor());
        if (!recursive) break;
        // Pushed from the back, so that the first sub-folder in the new order is popped first and
        // is finished, with all below it, before its next sibling.
        for (uint32_t i = count; i-- > 0;) {
            Image::DirEntry child = entries.GetEntry(i);
            if (child.GetIsDirectory()) pending.push_back(std::move(child));
        }
    }
    return 0;
}

// Marks the three folders and their direct entries; it does not descend further. The CGMS value
// and protection type set here are what fillVobTable and cprMaiOf later read from the entries.
void UDFBuilder::markProtectedFiles(Image::DirEntry& root, Image::ImageScript& script) {
    Image::ImageAdditions additions;
    script.GetAdditions(additions);
    for (const char* folderName : {"VIDEO_TS", "AUDIO_TS", "JACKET_P"}) {
        Image::DirEntry folder = ChildNamed(root, folderName);
        if (!folder.IsValid()) continue;
        folder.SetIsAV(true);
        Image::DirEntryArray entries = folder.GetEntries();
        const uint32_t count = entries.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            Image::DirEntry child = entries.GetEntry(i);
            child.SetIsAV(true);
            // A sub-folder is marked as AV but gets neither a sector header nor protection values.
            if (child.GetIsDirectory()) continue;
            child.SetNeedsSectorHeader(true);
            std::string name;
            child.GetName(&name);
            Image::FileInfo record;
            // The lookup uses the bare file name without its folder. A file with no record there
            // keeps the values it already had.
            if (additions.FindByName(name, record, true)) {
                child.SetCgms(record.GetCgms());
                child.SetProtectionSystemType(static_cast<uint32_t>(record.GetCssType()));
            }
        }
    }
}

// Needs the final extents and the protection types, so it belongs after the layout and after
// markProtectedFiles. Clearing the table first lets it run again without doubling rows.
void UDFBuilder::fillVobTable(Image::DirEntry& root, Image::ImageInfo& info) {
    Image::VobTableArray table = info.GetVobTable();
    table.Clear();
    auto add = [&table](const Image::DirEntry& entry, const std::string& name, uint32_t number) {
        Image::VobTable row = table.AppendNew();
        row.SetFileName(name);
        row.SetVTSNumber(number);
        row.SetVCPRMAI(cprMaiOf(entry));
        row.SetStartAddress(entry.GetExtent());
        // The end is the first sector after the file: extent 1000 with 50 sectors gives 1000 and
        // 1050.
        row.SetEndAddress(entry.GetExtent() + entry.GetSectors());
    };
    // Pairs each folder with the protection type its files must have to get a row: 1 in VIDEO_TS,
    // 2 in AUDIO_TS. Files of another type, 0 included, are left out.
    for (const auto& [folderName, protection] :
         {std::pair<const char*, uint32_t>{"VIDEO_TS", 1}, {"AUDIO_TS", 2}}) {
        Image::DirEntry folder = ChildNamed(root, folderName);
        if (!folder.IsValid()) continue;
        Image::DirEntryArray entries = folder.GetEntries();
        const uint32_t count = entries.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            const Image::DirEntry entry = entries.GetEntry(i);
            if (entry.GetIsDirectory() || entry.GetProtectionSystemType() != protection) continue;
            std::string name;
            entry.GetName(&name);
            if (protection == 1) {
                // Tested before the general ending, which this name has as well; it takes number
                // 0.
                if (name == "VIDEO_TS.VOB")
                    add(entry, name, 0);
                else if (NameEndsWith(name, ".VOB"))
                    add(entry, name, titleSetNumberOf(name));
            } else {
                // Title sets are moved up by 100, so set 1 becomes 101 and set 99 becomes 199,
                // just below the 200 of the two fixed names. The remainder keeps the sum within a
                // byte.
                if (name == "AUDIO_TS.VOB" || name == "AUDIO_SV.VOB")
                    add(entry, name, 200);
                else if (name.rfind("ATS_", 0) == 0 && NameEndsWith(name, ".AOB"))
                    add(entry, name, (titleSetNumberOf(name) + 100u) % 256u);
            }
        }
    }
}

uint8_t UDFBuilder::titleSetNumberOf(const std::string& name) {
    // 255 from the lookup is turned into 0, the number VIDEO_TS.VOB has in the table.
    const uint8_t number = TitleSetNumberOfName(name);
    return number == 255 ? 0 : number;
}

uint8_t UDFBuilder::cprMaiOf(const Image::DirEntry& entry) {
    // Bit 7 is set in all cases and the low three CGMS bits go to bits 4 to 6. CGMS 3 gives 0xB0
    // without protection, 0xB8 with type 1 and 0xB9 with type 2.
    uint32_t value = 0x80 | ((entry.GetCgms() & 7) << 4);
    const uint32_t type = entry.GetProtectionSystemType();
    if (type == 2)
        value |= 0x09;
    else if (type != 0)
        value |= 0x08;
    return static_cast<uint8_t>(value);
}

// Spans the smallest start and the largest end over the files directly in both folders, gaps
// included. Files at 500 with 20 sectors and at 600 with 10 give 500 and 610, the end being
// exclusive. Both results are 0 when there is no file. The extents must have been assigned before.
void UDFBuilder::findVideoZone(Image::DirEntry& root, uint32_t& first, uint32_t& end) {
    first = 0;
    end = 0;
    // Tells "nothing found yet" from a real value; without it the initial 0 would win each
    // std::min.
    bool any = false;
    for (const char* folderName : {"VIDEO_TS", "AUDIO_TS"}) {
        Image::DirEntry folder = ChildNamed(root, folderName);
        if (!folder.IsValid()) continue;
        Image::DirEntryArray entries = folder.GetEntries();
        const uint32_t count = entries.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            const Image::DirEntry entry = entries.GetEntry(i);
            if (entry.GetIsDirectory()) continue;
            const uint32_t start = entry.GetExtent();
            const uint32_t stop = start + entry.GetSectors();
            first = any ? std::min(first, start) : start;
            end = any ? std::max(end, stop) : stop;
            any = true;
        }
    }
}
