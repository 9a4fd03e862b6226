// String tables from defaults and 'LStr' resources, replacement tags, double-byte-safe rewriting,
// balls of strings and the conversion of a table back to a resource.
#include "foundation/frame/StringTables.h"

#include "foundation/frame/Internal.h"
#include "foundation/frame/Memory.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/Services.h"
#include "foundation/frame/Strings.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr OSType kStringResourceType = 0x4C537472; // 'LStr'
constexpr int32_t kCoreStringsId = 1001;
// Size of the buffer MakeTableSafe cleans into, terminator included. A text that gets rewritten
// there is cut to 1023 bytes.
constexpr size_t kCleanBuffer = 1024;

// Tag in the form {{*name*}}, or empty for none. It is read when a table or ball is made, so
// changing it later leaves existing ones as they are.
char g_tag[32] = "";
// Set by the first birth, so that the Script Manager is asked once. Asking again at a later birth
// would undo the clearing of g_dbcsSafe in LoadStrings.
bool g_dbcsDecided = false;
bool g_dbcsSafe = false;
// What born package tables hold (pointer arrays, resource copies, flag handles): tables have no
// disposal, so their storage is kept here for the life of the process.
std::vector<Handle>& TableStorage() {
    static auto* storage = new std::vector<Handle>(); // never destroyed: tables outlive static teardown
    return *storage;
}
// While set, STR_DisposeBall passes the strings of a ball with a resource id to this writer before
// freeing them.
STR_GenerationWriter g_writer = nullptr;
void* g_writerReference = nullptr;

// A ball's own part, at the start of its handle; its pointer array and copied strings follow.
struct BallHeader {
    Handle array;        // pointer array built from the resource, or the table's own array
    Handle resourceCopy; // detached copy of the resource data
    // strings points to the caller's defaults, to the block of array, or to the tail of this same
    // handle. In the last case the ball's block must stay where it is for as long as the ball
    // lives.
    STR_Table table;
    int32_t resourceId;
    char name[32];
};

// Gives the text of an entry with its replacement tags intact. A flagged entry is one block
// holding the chosen text, a zero byte, then the full text, so the full text starts just past the
// first terminator. With chosen "Save" it starts at offset 5.
const char* FullText(const STR_Table& table, int32_t index) {
    const char* text = table.strings[index];
    if (text == nullptr || table.flags == nullptr || (*table.flags)[index] == 0) return text;
    return text + std::strlen(text) + 1;
}

// Gives the table a pointer array of its own (in *own) before an entry is changed, so that a default
// array of the caller is never written.
bool OwnArray(STR_Table& table, Handle* own) {
    // A table loaded from a resource already has its own array, built by LoadStrings, and is
    // changed in place.
    if (*own != nullptr) return true;
    const size_t bytes = sizeof(const char*) * static_cast<size_t>(table.count);
    *own = U_AllocateHandle(0x1C0005, "replacement string array", bytes);
    if (*own == nullptr) return false;
    std::memcpy(**own, table.strings, bytes);
    table.strings = reinterpret_cast<const char**>(**own);
    return true;
}

// Makes entry index a replacement entry of chosen (length bytes) and the full string.
int32_t ReplaceEntry(STR_Table& table, Handle* own, int32_t index, const char* chosen, size_t length,
                     const char* full) {
    // The array and the flags are made on the first replacement, so a table without replacements
    // costs no extra memory. If a later allocation fails, the entry keeps its old text and the
    // table stays usable.
    if (!OwnArray(table, own)) return elvast::kOutOfMemory;
    if (table.flags == nullptr) {
        table.flags =
            U_AllocateHandleClear(0x1C0005, "replacement string array", static_cast<uint64_t>(table.count));
        if (table.flags == nullptr) return elvast::kOutOfMemory;
    }
    const size_t fullLength = std::strlen(full);
    // Room for both texts and their terminators: chosen "Save" out of "Save{{*AB*}}Keep" takes 4 +
    // 1 + 16 + 1 = 22 bytes. FullText and the freeing in STR_DisposeBall rely on this being one
    // block.
    Ptr block = U_AllocatePtr(0x1C0005, "string table replacement entry", length + 1 + fullLength + 1);
    if (block == nullptr) return elvast::kOutOfMemory;
    std::memcpy(block, chosen, length);
    block[length] = '\0';
    std::memcpy(block + length + 1, full, fullLength + 1);
    // The old block is released after the new one is filled, so chosen and full may point into it.
    // An entry that is cut by a tag and then cleaned counts once in replaced.
    const bool wasReplacement = (*table.flags)[index] != 0;
    if (wasReplacement)
        U_FreePtr(const_cast<Ptr>(table.strings[index]));
    else
        ++table.replaced;
    table.strings[index] = block;
    (*table.flags)[index] = 1;
    return 0;
}

// Cuts each tagged entry down to one variant. With the tag {{*XY*}}, "Open{{*XY*}}Start{{*Z*}}Run"
// becomes "Start"; with no tag set or no match it becomes "Open", the part before the first tag.
// The chosen part contains no further tag, so a second pass would skip the entry.
int32_t ApplyReplacementTags(STR_Table& table, Handle* own) {
    const size_t tagLength = std::strlen(g_tag);
    // Strips the three characters at either end: {{*XY*}} has 8 characters, which leaves the 2 of
    // "XY". The ends themselves are not compared with the braces.
    const std::string name = tagLength > 6 ? std::string(g_tag + 3, tagLength - 6) : std::string();
    for (int32_t i = 0; i < table.count; ++i) {
        const char* text = table.strings[i];
        if (text == nullptr) continue;
        const char* first = U_strstr(text, "{{*");
        if (first == nullptr) continue;
        const char* chosen = text;
        size_t length = static_cast<size_t>(first - text);
        if (tagLength != 0) {
            // The search resumes 3 characters on, past the opening mark just examined; resuming at
            // the mark itself would find it again without end.
            for (const char* at = first; at != nullptr; at = U_strstr(at + 3, "{{*")) {
                if (std::strncmp(at + 3, name.c_str(), name.size()) != 0) continue;
                const char* close = at + 3 + name.size();
                // The name matched, but the closing mark must follow directly. Otherwise the tag
                // is reported as a warning and the search goes on with the next one.
                if (std::strncmp(close, "*}}", 3) != 0) {
                    Up_ReportErrString(0x1C0005, 4, "bad replacement string tag.");
                    continue;
                }
                chosen = close + 3;
                const char* next = U_strstr(chosen, "{{*");
                // The variant runs to the next opening mark, whatever its name, or to the end of
                // the text.
                length = next != nullptr ? static_cast<size_t>(next - chosen) : std::strlen(chosen);
                break;
            }
        }
        const std::string full = text;
        const int32_t result = ReplaceEntry(table, own, i, chosen, length, full.c_str());
        if (result != 0) return result;
    }
    return 0;
}

// Rewrites the symbol bytes that Clean replaces, working on the text already chosen by tag. It
// therefore has to run after ApplyReplacementTags, which looks for tags in the current text.
int32_t MakeTableSafe(STR_Table& table, Handle* own) {
    for (int32_t i = 0; i < table.count; ++i) {
        const char* text = table.strings[i];
        if (text == nullptr) continue;
        char cleaned[kCleanBuffer];
        Boolean changed = 0;
        STR_MakeDBCSSafeStr(text, sizeof cleaned, cleaned, &changed);
        // Being too long for the buffer does not count as a change, so a long text without such
        // symbols keeps its entry uncut.
        if (!changed) continue;
        // Taken through FullText so that the tagged original survives a second replacement and can
        // still be written to a resource.
        const std::string full = FullText(table, i);
        const int32_t result = ReplaceEntry(table, own, i, cleaned, std::strlen(cleaned), full.c_str());
        if (result != 0) return result;
    }
    return 0;
}

// Loads 'LStr' resource id into the table: entries the resource holds replace the defaults, the rest
// keep them. Reads stay inside the resource's bytes. *loaded tells whether the table now uses them.
int32_t LoadStrings(int32_t id, STR_Table& table, Handle* array, Handle* copy, bool* loaded,
                    const char* what) {
    *loaded = false;
    if (table.count <= 0) return 0;
    const elvast::FrameServices& services = elvast::Services();
    Handle resource = services.getResource != nullptr
                          ? services.getResource(kStringResourceType, static_cast<int16_t>(id))
                          : nullptr;
    if (resource == nullptr) return 0;
    // Finding the core strings resource turns safe mode off, even if detaching it fails below.
    // Tables handled earlier in the same birth have already been treated under the old setting.
    if (id == kCoreStringsId) g_dbcsSafe = false;
    Handle slot = resource;
    // On failure the table keeps its defaults and the caller sees success. A handle other than the
    // resource itself may have come back in slot and is freed here.
    const int32_t detached = U_DetachResource(resource, what, &slot);
    if (detached != 0) {
        if (slot != resource) U_FreeHandle(slot);
        Up_ReportSyserrString(0x1C0003, 4, detached, "detaching strings.");
        return 0;
    }
    Handle pointers = U_AllocateHandleClear(0x1C0003, "string table",
                                            sizeof(const char*) * static_cast<size_t>(table.count));
    if (pointers == nullptr) {
        U_FreeHandle(slot);
        return elvast::kOutOfMemory;
    }
    auto* entries = reinterpret_cast<const char**>(*pointers);
    // Starting from the defaults means that entries the resource lacks need no further handling.
    for (int32_t i = 0; i < table.count; ++i) entries[i] = table.strings[i];
    uint64_t size = 0;
    U_GetHandleSize(slot, &size);
    const char* data = *slot;
    int32_t present = 0;
    // The data is a big-endian 16-bit count followed by zero-terminated strings back to back. In
    // 00 02 "Yes" 00 "No" 00 the strings start at offsets 2 and 6, and the walk ends at 9. A
    // resource under 2 bytes or with a negative count supplies nothing.
    if (size >= 2)
        present = static_cast<int16_t>((static_cast<uint8_t>(data[0]) << 8) | static_cast<uint8_t>(data[1]));
    size_t at = 2;
    for (int32_t i = 0; i < present && i < table.count && at < size; ++i) {
        const void* end = std::memchr(data + at, '\0', size - at);
        if (end == nullptr) break; // an unterminated last string keeps its default
        // Entries point straight into the detached copy, so that handle has to live as long as the
        // table. An empty string in the resource also replaces its default.
        entries[i] = data + at;
        at = static_cast<size_t>(static_cast<const char*>(end) - data) + 1;
    }
    table.strings = entries;
    *array = pointers;
    *copy = slot;
    *loaded = true;
    return 0;
}

// Stops at 0x7FFF because the table keeps its count in 16 signed bits. A null list counts as
// empty.
int32_t CountDefaults(const char** defaults) {
    int32_t count = 0;
    if (defaults != nullptr)
        while (defaults[count] != STR_END_OF_DEFAULTS && count < 0x7FFF) ++count;
    return count;
}

// The common routine of both cleaners; substitute 0 keeps double-byte and other high bytes.
void Clean(const char* text, char substitute, int32_t size, char* out, Boolean* changed) {
    // Cleared before the size check, so the flag is valid even when nothing is written to out.
    if (changed != nullptr) *changed = 0;
    if (size <= 0 || out == nullptr) return;
    int32_t used = 0;
    out[0] = '\0';
    for (int32_t i = 0; text != nullptr && text[i] != '\0';) {
        // A first byte directly before the terminator is taken as a single byte; a width of 2
        // there would step over the end of the text.
        const int32_t width =
            substitute != 0 && text[i + 1] != '\0' && U_CharByte(text, static_cast<int16_t>(i)) == -1 ? 2 : 1;
        const auto byte = static_cast<uint8_t>(text[i]);
        const char* replacement = nullptr;
        char single[2] = {substitute, '\0'};
        if (width == 1) {
            switch (byte) {
            case 0x99:
                replacement = "TM";
                break;
            case 0xA9:
                replacement = "(C)";
                break;
            case 0xB0:
                replacement = "dgr";
                break;
            case 0xB7:
                replacement = "*";
                break;
            case 0xBC:
                replacement = "d";
                break;
            default:
                break;
            }
        }
        // A double-byte character becomes one substitute, not two: with '?', a pair followed by
        // "a" gives "?a". The five symbols above keep their spelled-out form.
        if (replacement == nullptr && substitute != 0 && (width == 2 || byte >= 0x80)) replacement = single;
        if (replacement != nullptr) {
            if (changed != nullptr) *changed = 1;
            U_CopyString(replacement, size - used, out + used);
            // The length is measured after the copy, since the room left may not hold the whole
            // replacement.
            used += static_cast<int32_t>(std::strlen(out + used));
        } else {
            // Stops before a character that does not fit together with the terminator, so a pair
            // is not split here.
            if (used + width + 1 > size) break;
            std::memcpy(out + used, text + i, static_cast<size_t>(width));
            used += width;
            out[used] = '\0';
        }
        i += width;
    }
    out[used] = '\0';
}

} // namespace

// Brings back the state before the first birth, so the next one asks the Script Manager again.
// Storage of tables already born is kept.
void elvast::ResetStringTablesForTesting() {
    g_tag[0] = '\0';
    g_dbcsDecided = false;
    g_dbcsSafe = false;
    g_writer = nullptr;
    g_writerReference = nullptr;
}

// Fills the listed tables in order, up to the descriptor with a null table. Each starts afresh
// from its defaults, so a repeated birth picks up the current tag. The first failure ends the
// loop, and the tables after it are left untouched.
ELVAST_C int32_t STRp_BirthStrTab(STR_PackageDescriptor* descriptors) {
    if (descriptors == nullptr) return elvast::kBadParameter;
    if (!g_dbcsDecided) {
        g_dbcsDecided = true;
        const elvast::FrameServices& services = elvast::Services();
        g_dbcsSafe =
            services.getScriptManagerVariable != nullptr && services.getScriptManagerVariable(36) != 0;
    }
    int32_t result = 0;
    for (STR_PackageDescriptor* d = descriptors; d->table != nullptr && result == 0; ++d) {
        STR_Table& table = *d->table;
        table.count = static_cast<int16_t>(CountDefaults(d->defaults));
        table.replaced = 0;
        table.strings = d->defaults;
        table.flags = nullptr;
        Handle own = nullptr;
        Handle copy = nullptr;
        bool loaded = false;
        // Package 1 loads resource 1001, the core strings. Package 0 has no resource and uses its
        // defaults.
        if (d->package != 0)
            result = LoadStrings(d->package + 1000, table, &own, &copy, &loaded, "detaching strings");
        if (result == 0) result = ApplyReplacementTags(table, &own);
        // Loaded strings are left as the resource has them; this cleaning is for defaults.
        // g_dbcsSafe is read after LoadStrings, which may just have cleared it.
        if (result == 0 && !loaded && g_dbcsSafe) result = MakeTableSafe(table, &own);
        // Runs after a failure too, so handles already taken for the failing table are recorded as
        // well.
        for (Handle kept : {own, copy, table.flags})
            if (kept != nullptr) TableStorage().push_back(kept);
    }
    return result;
}

// A bad index gives a visible "[?]" instead of null, but an entry that is itself null is returned
// as null.
ELVAST_C const char* STRp_Lookup(const STR_Table* table, int16_t index) {
    if (table == nullptr || index < 0 || index >= table->count) return "[?]";
    return table->strings[index];
}

// Severity 16 is fatal, so this report sets the died flag. The code 0x1C0002 means package 0x1C,
// site 2.
ELVAST_C int32_t STRp_ForgotInit(int32_t package) {
    char text[64];
    std::snprintf(text, sizeof text, "no strings for pkg #%d!", static_cast<int>(package));
    Up_ReportErrString(0x1C0002, 16, text);
    return elvast::kNoStringsForPackage;
}

// Releases nothing: born tables and the strings looked up in them stay valid afterwards.
ELVAST_C int32_t STRp_Death() {
    return 0;
}

// Call this before the tables are born. Null clears the tag; one longer than 31 characters is
// ignored, the former tag stays and the result is still 0.
ELVAST_C int32_t STR_UseReplacementTag(const char* tag) {
    if (tag == nullptr) tag = "";
    if (std::strlen(tag) <= 31) std::strcpy(g_tag, tag);
    return 0;
}

// False until the first birth has asked the Script Manager.
ELVAST_C int32_t STR_IsDBCSafeMode(Boolean* flag) {
    if (flag != nullptr) *flag = g_dbcsSafe ? 1 : 0;
    return 0;
}

ELVAST_C int32_t STR_MakeDBCSSafeStr(const char* text, int32_t size, char* out, Boolean* changed) {
    Clean(text, 0, size, out, changed);
    return 0;
}

ELVAST_C int32_t STR_CleanTo7BitOnly(const char* text, char substitute, int32_t size, char* out,
                                     Boolean* changed) {
    Clean(text, substitute, size, out, changed);
    return 0;
}

// Makes a table with storage of its own that STR_DisposeBall can release. If the resource loads,
// its strings are used and copyDefaults has no effect. With neither a resource nor a copy, the
// ball points at the caller's defaults, which must then outlive it.
ELVAST_C int32_t STR_NewBall(const char** defaults, int32_t resourceId, const char* name,
                             Boolean copyDefaults, Handle* ball) {
    if (ball == nullptr) return elvast::kBadParameter;
    *ball = nullptr;
    STR_Table table{static_cast<int16_t>(CountDefaults(defaults)), 0, defaults, nullptr};
    Handle array = nullptr;
    Handle copy = nullptr;
    bool loaded = false;
    if (resourceId != 0) {
        char what[64];
        if (name != nullptr && name[0] != '\0')
            std::snprintf(what, sizeof what, "plugin %s", name);
        else
            std::snprintf(what, sizeof what, "plugin w/ untitled LStr");
        const int32_t result = LoadStrings(resourceId, table, &array, &copy, &loaded, what);
        if (result != 0) return result;
    }
    const bool copying = !loaded && copyDefaults;
    size_t extra = 0;
    if (copying) {
        // Pointers first, then the characters: "Yes" and "No" with 8-byte pointers need 16 + 4 + 3
        // = 23 bytes. A null default is counted as an empty string, matching the copy below.
        extra = sizeof(const char*) * static_cast<size_t>(table.count);
        for (int32_t i = 0; i < table.count; ++i)
            extra += (defaults[i] != nullptr ? std::strlen(defaults[i]) : 0) + 1;
    }
    Handle made = U_AllocateHandleClear(0x1C0004, "ball of strings", sizeof(BallHeader) + extra);
    if (made == nullptr) {
        if (array != nullptr) U_FreeHandle(array);
        if (copy != nullptr) U_FreeHandle(copy);
        return elvast::kOutOfMemory;
    }
    auto* header = reinterpret_cast<BallHeader*>(*made);
    header->array = array;
    header->resourceCopy = copy;
    header->table = table;
    header->resourceId = resourceId;
    if (name != nullptr) std::snprintf(header->name, sizeof header->name, "%s", name);
    if (copying) {
        // The pointer array directly follows the header and the characters follow the array, so
        // freeing the ball frees the copy too.
        auto* pointers = reinterpret_cast<const char**>(*made + sizeof(BallHeader));
        char* strings = reinterpret_cast<char*>(pointers + table.count);
        for (int32_t i = 0; i < table.count; ++i) {
            const char* text = defaults[i] != nullptr ? defaults[i] : "";
            const size_t length = std::strlen(text) + 1;
            std::memcpy(strings, text, length);
            pointers[i] = strings;
            strings += length;
        }
        header->table.strings = pointers;
    }
    *ball = made;
    // The ball is handed out before this step, so after an error here the caller still holds it
    // and must dispose of it. A loaded array is edited in place; otherwise the first replacement
    // makes a new one and stores it in the header.
    return ApplyReplacementTags(header->table, &header->array);
}

// The text belongs to the ball or to the caller's defaults, so it must not be used after the ball
// is disposed of.
ELVAST_C const char* STR_BallStringLookup(Handle ball, int16_t index) {
    if (ball == nullptr || *ball == nullptr) return "[?]";
    return STRp_Lookup(&reinterpret_cast<BallHeader*>(*ball)->table, index);
}

ELVAST_C int32_t STR_DisposeBall(Handle ball) {
    if (ball == nullptr || *ball == nullptr) return elvast::kBadParameter;
    auto* header = reinterpret_cast<BallHeader*>(*ball);
    bool wrote = false;
    int32_t written = 0;
    // Writing comes first, while the strings still exist. A ball with resource id 0 is not
    // written.
    if (g_writer != nullptr && header->resourceId != 0) {
        written = STR_ConvertStrTab2Resource(&header->table, header->resourceId,
                                             header->name[0] != '\0' ? header->name : nullptr, g_writer,
                                             g_writerReference);
        wrote = true;
    }
    int32_t first = 0;
    STR_Table& table = header->table;
    // Replacement blocks are reached through the pointer array, so they are freed before the
    // array, and the ball goes last because its header holds the other handles.
    if (table.flags != nullptr) {
        for (int32_t i = 0; i < table.count; ++i)
            if ((*table.flags)[i] != 0) U_FreePtr(const_cast<Ptr>(table.strings[i]));
        first = U_FreeHandle(table.flags);
    }
    if (header->array != nullptr) U_FreeHandle(header->array);
    if (header->resourceCopy != nullptr) U_FreeHandle(header->resourceCopy);
    const int32_t freed = U_FreeHandle(ball);
    if (first == 0) first = freed;
    // The writer's result takes precedence over errors in freeing. Without a writer, the first
    // error from freeing the flags or the ball is returned.
    return wrote ? written : first;
}

ELVAST_C int32_t STR_SetQuesselGeneration(STR_GenerationWriter writer, void* reference) {
    g_writer = writer;
    g_writerReference = writer != nullptr ? reference : nullptr;
    return 0;
}

// Builds the layout that LoadStrings reads and hands it to the writer. Full texts are written, so
// another tag can choose differently when the resource is loaded. {"Yes", null} gives 00 02 "Yes"
// 00 00, 7 bytes. A negative count is treated as 0.
ELVAST_C int32_t STR_ConvertStrTab2Resource(const STR_Table* table, int32_t resourceId, const char* name,
                                            STR_GenerationWriter writer, void* reference) {
    if (table == nullptr) return elvast::kBadParameter;
    const int32_t count = table->count < 0 ? 0 : table->count;
    size_t bytes = 2;
    long missing = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* text = FullText(*table, i);
        if (text == nullptr) ++missing;
        bytes += (text != nullptr ? std::strlen(text) : 0) + 1;
    }
    Handle resource = U_AllocateHandleClear(0, "string resource tab", bytes);
    if (resource == nullptr) return elvast::kOutOfMemory;
    char* out = *resource;
    out[0] = static_cast<char>((count >> 8) & 0xFF);
    out[1] = static_cast<char>(count & 0xFF);
    size_t at = 2;
    for (int32_t i = 0; i < count; ++i) {
        const char* text = FullText(*table, i);
        const size_t length = text != nullptr ? std::strlen(text) : 0;
        if (length != 0) std::memcpy(out + at, text, length);
        at += length + 1; // the cleared handle holds the terminator
    }
    // The handle is freed below, so the writer has to copy whatever it wants to keep. Without a
    // writer the result is 0, but null entries are still reported.
    const int32_t result = writer != nullptr ? writer(reference, resource, resourceId, name) : 0;
    if (missing != 0) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "there were %ld NULLs in your table, they are now zero-length strings.", missing);
        Up_ReportErrString(0, 4, text);
    }
    U_FreeHandle(resource);
    return result;
}
