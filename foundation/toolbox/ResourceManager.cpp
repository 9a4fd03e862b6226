// The Resource Manager over the module stand-in's resource tables and private-profile text files.
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/Errors.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32/AsciiCase.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Profile.h"
#include "outside/win32/Resources.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Hands out typed, numbered or named resources as memory handles, read from up to ten open files
// that are either loaded modules or private-profile text files. A file's number is 1000 plus its
// slot in g_files, and InitResources must run first because it gives slot 0 to the module
// hResInst. A file lists the handles it gave out, so a repeated request returns the same handle,
// and release, detach and write calls get from a handle back to its type, id and file. Searches
// over several files go from the highest slot down, so files in higher slots hide those below.
// Failures are left in the shared g_error for ResError, and many calls clear it on entry. Only
// text files are ever written.
constexpr int16_t kFirstFile = 1000;
constexpr int32_t kFiles = 10;
constexpr int16_t kFirstUniqueId = 128;
// One less than the buffer ReadTextResource reads a name into, so the longest name still fits with
// its terminating zero.
constexpr size_t kLongestName = 63;
constexpr OSErr kTooManyFiles = -41;
constexpr OSErr kDirectoryNotFound = -120;
// Also reported for a null FSSpec and for a joined path longer than 255 characters.
constexpr OSErr kBadName = -50;
constexpr OSErr kBadFileNumber = -51;
constexpr OSErr kBadResource = -185;
constexpr OSErr kNotFound = -192;
constexpr OSErr kAddFailed = -194;
constexpr OSErr kRemoveFailed = -196;
constexpr OSType kMenuBarType = 0x4D424152;               // 'MBAR'
constexpr OSType kPictureType = 0x50494354;               // 'PICT'
constexpr OSType kMenuTypes[] = {0x48434D4E, 0x484D4E55}; // 'HCMN', 'HMNU'
// A picture made from a module's bitmap: the record of BitmapPicture, named so.
constexpr char kBitmapPictureName[] = "_BTMP_";
// Five 16-bit fields and one 32-bit value: 5 * 2 + 4 = 14, with the 32-bit value at offset 10.
constexpr int16_t kBitmapPictureBytes = 14;
constexpr size_t kBitmapPictureHandleAt = 10;
// Marks a slot without a module. Null is not used for this, so a slot whose module is null still
// counts as in use.
void* const kNoModule = reinterpret_cast<void*>(~uintptr_t(0));

// One handed-out resource. A null handle marks the entry as free; type and id are kept so that an
// emptied handle can be read again.
struct Loaded {
    Handle handle = nullptr;
    OSType type = 0;
    int16_t id = 0;
    bool named = false;
    std::string name;
};

// The resources handed out from one file, found by type and id and by handle without a walk over
// the list (a file may hand out thousands). Entries keep their places: a cleared one is free and is
// taken again, the first first, before the list grows.
class LoadedList {
public:
    // The entry holding a handle of that type and id: the last in the list, or with `first` the first.
    Loaded* FindKey(OSType type, int16_t id, bool first = false) {
        // One key may have several places, because Append adds an entry without looking for an
        // existing one.
        const auto found = byKey_.find(Key(type, id));
        if (found == byKey_.end() || found->second.empty()) return nullptr;
        const auto& places = found->second;
        // Places stand in the order they were filled, not in ascending order, since Add takes
        // freed ones again: if 0 is cleared and refilled with the key of place 1, the list is {1,
        // 0}. The pointer returned is good only until the list grows.
        return &entries_[first ? *std::min_element(places.begin(), places.end())
                               : *std::max_element(places.begin(), places.end())];
    }
    // The first entry holding the handle.
    Loaded* FindHandle(Handle handle) {
        const auto found = byHandle_.find(handle);
        if (found == byHandle_.end() || found->second.empty()) return nullptr;
        return &entries_[*std::min_element(found->second.begin(), found->second.end())];
    }
    // Into the first free entry, else at the end; Append always at the end.
    void Add(const Loaded& entry) {
        if (free_.empty()) return Append(entry);
        // The set is ordered, so its first element is the lowest free place.
        const size_t place = *free_.begin();
        free_.erase(free_.begin());
        Place(place, entry);
    }
    void Append(const Loaded& entry) {
        // Growing may move the entries, so pointers from FindKey or FindHandle must not be used
        // after this.
        entries_.emplace_back();
        Place(entries_.size() - 1, entry);
    }
    // Frees the entry (which must be one of this list's).
    void Clear(Loaded& entry) {
        // The place comes from the entry's address, so a copy of an entry would give a meaningless
        // index.
        const size_t place = size_t(&entry - entries_.data());
        if (entry.handle == nullptr) return;
        // Both indexes are cleaned before the entry is reset, because their keys are read from the
        // entry itself.
        Forget(byKey_, Key(entry.type, entry.id), place);
        Forget(byHandle_, entry.handle, place);
        entry = Loaded{};
        free_.insert(place);
    }
    // A handle may be listed more than once, so this repeats until the index no longer knows it;
    // each Clear takes one place out, which ends the loop.
    void ClearHandle(Handle handle) {
        while (Loaded* entry = FindHandle(handle)) Clear(*entry);
    }
    void ClearAll() {
        entries_.clear();
        byKey_.clear();
        byHandle_.clear();
        free_.clear();
    }
    // Includes the free entries, so callers must pass over null handles. Changing a handle, type
    // or id through this would leave the two indexes pointing at the wrong places.
    std::vector<Loaded>& Entries() { return entries_; }

private:
    // The type lies above the 16 bits of the id: 'MBAR' with id 128 gives 0x4D4241520080. The cast
    // to uint16_t keeps a negative id from spreading its sign bits over the type.
    static uint64_t Key(OSType type, int16_t id) { return uint64_t(type) << 16 | uint16_t(id); }
    template <typename Map, typename K> static void Forget(Map& map, const K& key, size_t place) {
        const auto found = map.find(key);
        if (found == map.end()) return;
        auto& places = found->second;
        places.erase(std::remove(places.begin(), places.end(), place), places.end());
        // A key without places is dropped, so the maps do not grow with keys no longer in use. The
        // reference to the places is dead after this.
        if (places.empty()) map.erase(found);
    }
    // The one way into an entry: it fills the place and both indexes together, or records the
    // place as free when there is no handle.
    void Place(size_t place, const Loaded& entry) {
        entries_[place] = entry;
        if (entry.handle == nullptr) {
            free_.insert(place);
            return;
        }
        byKey_[Key(entry.type, entry.id)].push_back(place);
        byHandle_[entry.handle].push_back(place);
    }
    std::vector<Loaded> entries_;
    std::unordered_map<uint64_t, std::vector<size_t>> byKey_;
    std::unordered_map<Handle, std::vector<size_t>> byHandle_;
    std::set<size_t> free_;
};

// A slot has three states: free (no module, number 0), module file (a module is set) and text file
// (no module, but a number). IsText and InUse tell them apart by these two fields alone.
struct ResourceFile {
    void* module = kNoModule;
    std::string path;
    LoadedList loaded;
    int16_t number = 0;
    bool InUse() const { return module != kNoModule || number != 0; }
    bool IsText() const { return module == kNoModule && number != 0; }
};

ResourceFile g_files[kFiles];
// A file number, not a slot index. It is 0 until InitResources, which FileOf turns down, so calls
// on the current file find nothing before then.
int16_t g_current = 0;
OSErr g_error = 0;
uint8_t g_loadLite = 0;
// A nesting count, not a flag: while it is 0, lookups in text files find nothing. Writing,
// removing and counting do not depend on it.
uint8_t g_textSearch = 0;
Boolean g_resLoad = 1;
// Both hooks may be null, in which case the step is left out.
elvast::toolbox::ResourceHook g_menuRelease = nullptr;
elvast::toolbox::ResourceHook g_cursorForget = nullptr;

std::string PlainText(const uint8_t* text) {
    // The first byte is the length and the characters follow without a terminator. Null gives an
    // empty string.
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

ResourceFile* FileOf(int16_t number) {
    // Numbers 1000 to 1009 have a slot. A free slot is returned too, so callers that need an open
    // file test InUse themselves.
    if (number < kFirstFile || number >= kFirstFile + kFiles) return nullptr;
    return &g_files[number - kFirstFile];
}

// The file a handle was handed out from, and its entry.
bool Find(Handle handle, ResourceFile** file, Loaded** entry) {
    if (handle == nullptr) return false;
    // The same direction as the lookups: a handle listed in two files belongs to the one in the
    // higher slot.
    for (int32_t slot = kFiles - 1; slot >= 0; --slot)
        if (Loaded* item = g_files[slot].loaded.FindHandle(handle)) {
            *file = &g_files[slot];
            *entry = item;
            return true;
        }
    return false;
}

// The path a text file keeps the type in: "x.txt" becomes "x_.txt" for five types.
std::string TextPath(const ResourceFile& file, OSType type) {
    static const OSType kSiblingTypes[] = {0x4F4D696E, 0x4F4D6F70, 0x4F4D7072, 0x50494E6F, 0x52537072};
    const std::string& path = file.path;
    // The extension is compared without regard to case but written back in lower case: "A.TXT"
    // becomes "A_.txt". Reads, writes and removals all take their path from here, so they agree on
    // the file.
    const bool txt =
        path.size() >= 4 && win32::detail::EqualAsciiNoCase(path.substr(path.size() - 4), ".txt");
    if (txt && std::find(std::begin(kSiblingTypes), std::end(kSiblingTypes), type) != std::end(kSiblingTypes))
        return path.substr(0, path.size() - 4) + "_.txt";
    return path;
}

bool NameIsStorable(const std::string& name) {
    // Names become part of a "Name_..." key, where an equals sign or a line break would cut the
    // key short and brackets could be read as a section header.
    return name.find_first_of("=[]\r\n") == std::string::npos;
}

// A handle of size bytes: the reused one resized, or a new one. Null with the memory error. A size of
// 0 gives an empty handle (its master pointer null), which is no failure.
Handle SizedHandle(Handle reuse, uint32_t bytes) {
    // Resizing the old handle instead of making a new one keeps the copies callers already hold
    // valid. On failure a reused handle is not disposed here; it still belongs to its list.
    Handle handle = reuse;
    if (handle != nullptr)
        ReallocateHandle(handle, Size(bytes));
    else
        handle = NewHandle(Size(bytes));
    g_error = MemError();
    if (handle == nullptr || (bytes != 0 && *handle == nullptr) || g_error != 0) {
        // A missing block without a memory error still has to be reported, so -108 stands in and
        // null never comes back with error 0.
        if (g_error == 0) g_error = -108;
        return nullptr;
    }
    return handle;
}

void PutInt16(char* at, int16_t value) {
    std::memcpy(at, &value, sizeof value);
}

// The 14-byte picture of a module's bitmap of that id: size, frame (0, 0, height, width) and the
// bitmap's handle in 32 bits, named "_BTMP_". Null with -192 when the module has no such bitmap.
Handle ReadBitmapPicture(const ResourceFile& file, int16_t id, Handle reuse, std::string* name, bool* named) {
    // The bitmap belongs to this function until its value is in the record, so both failure paths
    // delete it. After that the record is what names it, and DeletePictureBitmap frees it from
    // there.
    gdi::HBITMAP bitmap = gdi::LoadBitmapA(file.module, win32::MakeIntResourceA(uint16_t(id)));
    gdi::BitmapDescription description;
    if (bitmap == nullptr || gdi::GetObjectA(bitmap, sizeof description, &description) == 0) {
        if (bitmap != nullptr) gdi::DeleteObject(bitmap);
        g_error = kNotFound;
        return nullptr;
    }
    Handle handle = SizedHandle(reuse, kBitmapPictureBytes);
    if (handle == nullptr) {
        gdi::DeleteObject(bitmap);
        return nullptr;
    }
    // The record is written with memcpy at byte offsets, which needs no alignment.
    PutInt16(*handle, kBitmapPictureBytes);
    PutInt16(*handle + 2, 0);
    PutInt16(*handle + 4, 0);
    PutInt16(*handle + 6, int16_t(description.height));
    PutInt16(*handle + 8, int16_t(description.width));
    const auto value = uint32_t(reinterpret_cast<uintptr_t>(bitmap));
    std::memcpy(*handle + kBitmapPictureHandleAt, &value, sizeof value);
    *name = kBitmapPictureName;
    *named = true;
    return handle;
}

// Handle data for one resource of a module: the payload after the flags and the name. Null with the
// error set when it is not there or malformed.
Handle ReadModuleResource(const ResourceFile& file, OSType type, int16_t id, Handle reuse, std::string* name,
                          bool* named) {
    const std::string typeName = elvast::toolbox::ResourceTypeName(type);
    win32::HRSRC found =
        win32::FindResourceA(file.module, win32::MakeIntResourceA(uint16_t(id)), typeName.c_str());
    if (found == nullptr) {
        // Only a missing 'PICT' falls back to a bitmap of the same id; one that is there but
        // malformed is reported as such.
        if (type == kPictureType) return ReadBitmapPicture(file, id, reuse, name, named);
        g_error = kNotFound;
        return nullptr;
    }
    // This memory belongs to the module, so the data is copied into a handle that does not depend
    // on the module staying loaded.
    const auto* data =
        static_cast<const uint8_t*>(win32::LockResource(win32::LoadResource(file.module, found)));
    const uint32_t size = win32::SizeofResource(file.module, found);
    // Two flag bytes must be there. A menu bar needs four, or size - 4 below would wrap around.
    if (data == nullptr || size < 2 || (type == kMenuBarType && size < 4)) {
        g_error = kBadResource;
        return nullptr;
    }
    uint32_t payload = 2;
    *named = (data[0] & 2) != 0;
    name->clear();
    if (*named) {
        // The search stops at the resource's end, so a name without its terminating zero is found
        // out instead of being read past the data.
        const auto* end = static_cast<const uint8_t*>(std::memchr(data + 2, 0, size - 2));
        if (end == nullptr) {
            g_error = kBadResource;
            return nullptr;
        }
        name->assign(reinterpret_cast<const char*>(data + 2), size_t(end - (data + 2)));
        // Skips the terminating zero as well: a two-letter name fills bytes 2 and 3, its zero is
        // byte 4, and the payload starts at 5.
        payload = uint32_t(end - data) + 1;
    }
    const bool menuBar = type == kMenuBarType;
    // A menu bar's handle begins with a 2-byte count put in front of the payload, so for one
    // without a name size - 2 payload bytes plus the count make size again.
    const uint32_t bytes = menuBar ? size : size - payload;
    Handle handle = SizedHandle(reuse, bytes);
    if (handle == nullptr) return nullptr;
    if (menuBar) {
        // For a resource of 12 bytes the count is (12 - 4) / 2 = 4.
        const int16_t count = int16_t((size - 4) / 2);
        std::memcpy(*handle, &count, sizeof count);
        // With a name the payload starts beyond byte 2, and size - payload then keeps the copy
        // from reading past the resource.
        std::memcpy(*handle + 2, data + payload, std::min<size_t>(size - 2, size - payload));
    } else if (bytes != 0) {
        // Left out for an empty payload, whose handle has no block to copy into.
        std::memcpy(*handle, data + payload, bytes);
    }
    return handle;
}

// Handle data for one resource of a text file, while the text search is on. The stored structure's
// length is checked against "_Size" before anything is allocated.
Handle ReadTextResource(const ResourceFile& file, OSType type, int16_t id, Handle reuse, std::string* name,
                        bool* named) {
    // Null without an error, so GetResource goes on to the next file. A missing "_Size" key below
    // has the same effect.
    if (g_textSearch == 0) return nullptr;
    const std::string section = elvast::toolbox::ResourceTypeName(type);
    const std::string path = TextPath(file, type);
    const std::string key = std::to_string(id);
    const uint32_t size =
        win32::GetPrivateProfileIntA(section.c_str(), (key + "_Size").c_str(), 0, path.c_str());
    if (size == 0) return nullptr;
    // The structure is stored as two hex digits a byte plus a two-digit checksum: 10 bytes give 22
    // characters, and 28 are set aside. The sum is done in 64 bits so that it cannot wrap, and the
    // cap of 16 MiB keeps a huge "_Size" from claiming memory.
    std::vector<char> stored(size_t(std::min<uint64_t>(uint64_t(size) * 2 + 8, 1u << 24)));
    const uint32_t length = win32::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", stored.data(),
                                                            uint32_t(stored.size()), path.c_str());
    // For a size of 10 the length must be (10 + 1) * 2 = 22. A size far beyond the cap fails here
    // too, since the text read cannot be that long.
    if (uint64_t(length) != (uint64_t(size) + 1) * 2) {
        g_error = kBadResource;
        return nullptr;
    }
    char text[kLongestName + 1] = {};
    win32::GetPrivateProfileStringA(section.c_str(), (key + "_Name").c_str(), "", text, sizeof text,
                                    path.c_str());
    name->assign(text);
    *named = !name->empty();
    Handle handle = SizedHandle(reuse, size);
    if (handle == nullptr) return nullptr;
    if (!win32::GetPrivateProfileStructA(section.c_str(), key.c_str(), *handle, size, path.c_str())) {
        g_error = kBadResource;
        // A reused handle is still listed and may be held by callers, so only a handle made here
        // is disposed.
        if (reuse == nullptr) DisposeHandle(handle);
        return nullptr;
    }
    return handle;
}

// One resource of one file: the listed handle when it still holds data, else read (into the emptied
// handle when there is one) and listed.
Handle LoadFrom(ResourceFile& file, OSType type, int16_t id) {
    // Takes the last entry of that key, so one appended later by AddResource or RegisterResource
    // wins over one read earlier.
    Loaded* listed = file.loaded.FindKey(type, id);
    // A listed handle whose master pointer is null has lost its data. It is filled again below, so
    // the handle a caller kept becomes usable once more.
    if (listed != nullptr && *listed->handle != nullptr) return listed->handle;
    Handle reuse = listed != nullptr ? listed->handle : nullptr;
    std::string name;
    bool named = false;
    Handle handle = file.IsText() ? ReadTextResource(file, type, id, reuse, &name, &named)
                                  : ReadModuleResource(file, type, id, reuse, &name, &named);
    // A reused handle already has its entry; adding it again would list the same handle twice.
    if (handle == nullptr || listed != nullptr) return handle;
    file.loaded.Add(Loaded{handle, type, id, named, name});
    return handle;
}

// The id of the resource of that name in one file, or -1 (a module's resources compared exactly).
int32_t NamedId(const ResourceFile& file, OSType type, const std::string& name) {
    const std::string typeName = elvast::toolbox::ResourceTypeName(type);
    if (file.IsText()) {
        // As in ReadTextResource, text files count as having nothing while the search is off.
        if (g_textSearch == 0) return -1;
        char text[16] = {};
        // WriteResource keeps a "Name_" key that leads from a name to its id, so no walk over the
        // section is needed.
        const uint32_t length = win32::GetPrivateProfileStringA(
            typeName.c_str(), ("Name_" + name).c_str(), "", text, sizeof text, TextPath(file, type).c_str());
        return length == 0 ? -1 : std::atoi(text);
    }
    struct Search {
        const ResourceFile* file;
        const std::string* type;
        const std::string* name;
        int32_t id = -1;
    } search{&file, &typeName, &name};
    // The callback cannot capture anything, so the search state travels through the integer
    // parameter. Returning true goes on to the next resource, false ends the walk.
    win32::EnumResourceNamesA(
        file.module, typeName.c_str(),
        [](win32::HMODULE module, const char* type, const char* id, intptr_t parameter) {
            auto* wanted = reinterpret_cast<Search*>(parameter);
            win32::HRSRC found = win32::FindResourceA(module, id, type);
            const auto* data =
                static_cast<const uint8_t*>(win32::LockResource(win32::LoadResource(module, found)));
            const uint32_t size = win32::SizeofResource(module, found);
            // A named resource has at least two flag bytes and the name's terminating zero, hence
            // 3. Resources without a name are passed over.
            if (data == nullptr || size < 3 || (data[0] & 2) == 0) return true;
            const auto* end = static_cast<const uint8_t*>(std::memchr(data + 2, 0, size - 2));
            if (end == nullptr || std::string(reinterpret_cast<const char*>(data + 2),
                                              size_t(end - (data + 2))) != *wanted->name)
                return true;
            wanted->id = int32_t(reinterpret_cast<uintptr_t>(id));
            return false;
        },
        reinterpret_cast<intptr_t>(&search));
    return search.id;
}

// Deletes the Win32 bitmap a picture made from a module's bitmap names; nothing for other entries.
void DeletePictureBitmap(const Loaded& entry) {
    // A stored picture has ordinary data at offset 10, so the type, the special name and the size
    // must all fit before those bytes are taken for a bitmap. An emptied handle no longer holds
    // the value.
    if (entry.handle == nullptr || entry.type != kPictureType || !entry.named ||
        entry.name != kBitmapPictureName || *entry.handle == nullptr ||
        GetHandleSize(entry.handle) < kBitmapPictureBytes)
        return;
    uint32_t value = 0;
    std::memcpy(&value, *entry.handle + kBitmapPictureHandleAt, sizeof value);
    gdi::DeleteObject(reinterpret_cast<gdi::HBITMAP>(uintptr_t{value}));
}

// Returns a slot to the free state. The handles still listed are disposed with it, so a caller
// that wants to keep one must detach it first.
void CloseSlot(ResourceFile& file, bool libraryToo) {
    if (!file.InUse()) return;
    const bool library = &file == &g_files[0] && file.module == hResInst;
    // CloseResFile on the library's own file does nothing and reports no error; only the shutdown
    // gets past this line.
    if (library && !libraryToo) return;
    // The handles go, and with a picture's handle the bitmap it alone names.
    for (Loaded& item : file.loaded.Entries()) {
        // Must come before the handle is disposed, because the bitmap's value is stored in the
        // handle's block.
        DeletePictureBitmap(item);
        if (item.handle != nullptr) DisposeHandle(item.handle);
    }
    file.loaded.ClearAll();
    // The library's module was not loaded by OpenResFile, so it is not freed here even at
    // shutdown.
    if (file.module != kNoModule && !library && file.module != nullptr) win32::FreeLibrary(file.module);
    // Kept for the comparison below, since the field is cleared first.
    const int16_t number = file.number;
    file.module = kNoModule;
    file.path.clear();
    file.number = 0;
    // Closing the current file makes slot 0 current again; closing another leaves the current file
    // alone.
    if (g_current == number) g_current = kFirstFile;
}

} // namespace

// Unpacks the type from its top byte down and drops trailing spaces, though one character stays
// even for four spaces. A leading digit gets an underscore, so '1ABC' becomes "_1ABC". Lookups and
// text-file sections both use this spelling, so a change would cut off data already stored.
std::string elvast::toolbox::ResourceTypeName(OSType type) {
    const char code[4] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
    size_t length = 4;
    while (length > 1 && code[length - 1] == ' ') --length;
    std::string name(code, length);
    if (code[0] >= '0' && code[0] <= '9') name.insert(name.begin(), '_');
    return name;
}

OSErr InitResources() {
    // The slots are overwritten, not closed. Files open from an earlier run have to go through
    // EMUL_ShutdownResources first, or their handles and modules are lost.
    for (ResourceFile& file : g_files) file = ResourceFile{};
    g_files[0].module = hResInst;
    g_files[0].number = kFirstFile;
    g_current = kFirstFile;
    g_error = 0;
    return 0;
}

// Closes slot 0 as well, so InitResources is needed before resources can be used again.
void EMUL_ShutdownResources() {
    for (ResourceFile& file : g_files) CloseSlot(file, true);
}

OSErr ResError() {
    // Reading the error does not clear it.
    return g_error;
}

int16_t CurResFile() {
    // Wipes an earlier error, so ResError has to be asked before this call.
    g_error = 0;
    return g_current;
}

void UseResFile(int16_t file) {
    g_error = 0;
    if (FileOf(file) == nullptr) {
        g_error = kBadFileNumber;
        return;
    }
    g_current = file;
}

// Opens a module, or takes a .txt or .ini path as a text file when it does not load as one, and
// makes the file current. A path already open gives its old number and leaves the current file
// unchanged.
int16_t OpenResFile(const uint8_t* name) {
    g_error = 0;
    const std::string path = PlainText(name);
    ResourceFile* free = nullptr;
    for (ResourceFile& file : g_files) {
        if (file.InUse() && file.number != 0 && !file.path.empty() &&
            win32::detail::EqualAsciiNoCase(file.path, path))
            return file.number;
        // The scan goes on after a free slot is found, because the same path may be open in a
        // later one.
        if (!file.InUse() && free == nullptr) free = &file;
    }
    if (free == nullptr) {
        g_error = kTooManyFiles;
        return -1;
    }
    free->path = path;
    // Data-only: the module's resource table is read from its file; none of its code is loaded.
    win32::HMODULE module = g_loadLite != 0
                                ? win32::LoadLibraryExA(path.c_str(), nullptr, win32::kLoadLibraryAsDatafile)
                                : win32::LoadLibraryA(path.c_str());
    if (module != nullptr) {
        free->module = module;
    } else {
        // The text file itself is not looked for, so a path that does not exist yet opens without
        // an error and can be written later.
        g_error = EMUL_ConvertError(win32::GetLastError());
        const size_t dot = path.rfind('.');
        std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
        for (char& c : extension) c = char(std::tolower(uint8_t(c)));
        if (extension != ".txt" && extension != ".ini") {
            free->path.clear();
            // The caller gets -1, so the error must not stay 0.
            if (g_error == 0) g_error = 1;
            return -1;
        }
        g_error = 0;
    }
    // The number follows from the slot: slot 3 gives 1003.
    free->number = int16_t(kFirstFile + (free - g_files));
    g_current = free->number;
    return free->number;
}

// The volume and the permission are ignored. With a directory of 0 or less the name is used as it
// stands.
int16_t HOpenResFile(int16_t, int32_t directory, const uint8_t* name, int8_t) {
    if (directory <= 0) return OpenResFile(name);
    // An id never handed out has no path: refused, where a bare "\name" would open (or, for a
    // text file, later write) a file at the root of the current drive.
    const std::string folder = elvast::toolbox::DirectoryPath(directory);
    if (folder.empty()) {
        g_error = kDirectoryNotFound;
        return -1;
    }
    const std::string path = folder + "\\" + PlainText(name);
    // The path is passed on with a one-byte length, which cannot say more than 255.
    if (path.size() > 255) {
        g_error = kBadName;
        return -1;
    }
    uint8_t pascal[256];
    pascal[0] = uint8_t(path.size());
    std::memcpy(pascal + 1, path.data(), path.size());
    return OpenResFile(pascal);
}

int16_t FSpOpenResFile(const FSSpec* location, int8_t permission) {
    if (location == nullptr) {
        g_error = kBadName;
        return -1;
    }
    return HOpenResFile(location->vRefNum, location->parID, location->name, permission);
}

int16_t HCreateResFile(int16_t volume, int32_t directory, const uint8_t* name) {
    // Nothing is created here; a text file comes into being with the first resource written to it.
    return HOpenResFile(volume, directory, name, 3);
}

void CloseResFile(int16_t number) {
    g_error = 0;
    ResourceFile* file = FileOf(number);
    if (file == nullptr) {
        g_error = kBadFileNumber;
        return;
    }
    CloseSlot(*file, false);
}

void* GetResFileInst(int16_t number) {
    ResourceFile* file = FileOf(number);
    // A text file or a free slot gives kNoModule, which is not null, so a test for null alone does
    // not show that there is a module.
    return file != nullptr ? file->module : nullptr;
}

int16_t HomeResFile(Handle resource) {
    ResourceFile* file = nullptr;
    Loaded* entry = nullptr;
    return Find(resource, &file, &entry) ? int16_t(kFirstFile + (file - g_files)) : int16_t(-1);
}

// Tries the open files from the highest slot down and returns the first hit, loading it if needed.
Handle GetResource(OSType type, int16_t id) {
    g_error = 0;
    for (int32_t slot = kFiles - 1; slot >= 0; --slot) {
        ResourceFile& file = g_files[slot];
        if (!file.InUse() || file.number == 0) continue;
        const OSErr before = g_error;
        Handle found = LoadFrom(file, type, id);
        if (found != nullptr) {
            g_error = 0;
            return found;
        }
        // Not finding it in one module is no failure yet, so the error is put back and the next
        // slot is tried.
        if (g_error == kNotFound) g_error = before;
        // Any other error, such as a malformed resource or no memory, ends the search, so a lower
        // file's resource of the same id does not cover it up.
        if (g_error != 0 && g_error != kNotFound) return nullptr;
    }
    g_error = kNotFound;
    return nullptr;
}

Handle Get1Resource(OSType type, int16_t id) {
    g_error = 0;
    ResourceFile* file = FileOf(g_current);
    // Null with error 0. A resource missing from a text file looks the same, while a module
    // reports -192, so callers should test the handle and not only ResError.
    if (file == nullptr || !file->InUse()) return nullptr;
    return LoadFrom(*file, type, id);
}

Handle GetNamedResource(OSType type, const uint8_t* name) {
    g_error = 0;
    const std::string wanted = PlainText(name);
    if (wanted.size() > kLongestName) {
        g_error = kBadName;
        return nullptr;
    }
    for (int32_t slot = kFiles - 1; slot >= 0; --slot) {
        ResourceFile& file = g_files[slot];
        if (!file.InUse() || file.number == 0) continue;
        const int32_t id = NamedId(file, type, wanted);
        if (id < 0) continue;
        // For a module only the id comes from the name. GetResource then starts again at the
        // highest slot, so the handle may come from a higher file with the same type and id.
        return file.IsText() ? LoadFrom(file, type, int16_t(id)) : GetResource(type, int16_t(id));
    }
    g_error = kNotFound;
    return nullptr;
}

Handle Get1NamedResource(OSType type, const uint8_t* name) {
    g_error = 0;
    const std::string wanted = PlainText(name);
    if (wanted.size() > kLongestName) {
        g_error = kBadName;
        return nullptr;
    }
    ResourceFile* file = FileOf(g_current);
    if (file == nullptr || !file->InUse()) return nullptr;
    const int32_t id = NamedId(*file, type, wanted);
    // A name that is not there gives null with error 0 here, unlike GetNamedResource, which
    // reports -192.
    if (id < 0) return nullptr;
    return file->IsText() ? LoadFrom(*file, type, int16_t(id)) : GetResource(type, int16_t(id));
}

Handle Get1IndResource(OSType type, int16_t index) {
    g_error = 0;
    ResourceFile* file = FileOf(g_current);
    if (file == nullptr || !file->InUse() || file->IsText() || index < 1) return nullptr;
    struct Walk {
        int32_t left;
        int32_t id = -1;
    } walk{index};
    win32::EnumResourceNamesA(
        file->module, elvast::toolbox::ResourceTypeName(type).c_str(),
        [](win32::HMODULE, const char*, const char* id, intptr_t parameter) {
            auto* state = reinterpret_cast<Walk*>(parameter);
            // The index counts from 1. Index 1 stops at the first resource; index 3 in a module
            // with two ends with 1 left and the id still -1, which gives null.
            if (--state->left > 0) return true;
            state->id = int32_t(reinterpret_cast<uintptr_t>(id));
            return false;
        },
        reinterpret_cast<intptr_t>(&walk));
    return walk.id < 0 ? nullptr : GetResource(type, int16_t(walk.id));
}

int16_t Count1Resources(OSType type) {
    g_error = 0;
    ResourceFile* file = FileOf(g_current);
    if (file == nullptr || !file->InUse()) return 0;
    const std::string typeName = elvast::toolbox::ResourceTypeName(type);
    int32_t count = 0;
    if (file->IsText()) {
        char keys[2048] = {};
        // A null key asks for all key names of the section, each ending in a zero and the list in
        // one more, which is where the loop below stops.
        win32::GetPrivateProfileStringA(typeName.c_str(), nullptr, "", keys, sizeof keys,
                                        TextPath(*file, type).c_str());
        for (const char* key = keys; *key != '\0'; key += std::strlen(key) + 1)
            if (std::strstr(key, "_Size") != nullptr) ++count;
    } else {
        win32::EnumResourceNamesA(
            file->module, typeName.c_str(),
            [](win32::HMODULE, const char*, const char*, intptr_t parameter) {
                ++*reinterpret_cast<int32_t*>(parameter);
                return true;
            },
            reinterpret_cast<intptr_t>(&count));
    }
    return int16_t(count);
}

int16_t Unique1ID(OSType type) {
    // Tries ids by loading them, so those already taken end up listed with their handles. With 128
    // and 129 taken the result is 130.
    for (int32_t id = kFirstUniqueId; id < 32767; ++id)
        if (Get1Resource(type, int16_t(id)) == nullptr) {
            // The failed lookup that shows the id to be free may have left -192.
            g_error = 0;
            return int16_t(id);
        }
    return 32767;
}

void _LoadResource(Handle resource) {
    g_error = 0;
    ResourceFile* file = nullptr;
    Loaded* entry = nullptr;
    // Only an emptied handle that is still listed is read again; anything else is left alone
    // without an error.
    if (resource == nullptr || *resource != nullptr || !Find(resource, &file, &entry)) return;
    LoadFrom(*file, entry->type, entry->id);
}

// Ends the handle's life: a menu type goes to the hook first, other types may own a bitmap that is
// deleted, and then the entry and the handle go. Handles not listed are ignored.
void ReleaseResource(Handle resource) {
    g_error = 0;
    ResourceFile* file = nullptr;
    Loaded* entry = nullptr;
    if (!Find(resource, &file, &entry)) return;
    if (std::find(std::begin(kMenuTypes), std::end(kMenuTypes), entry->type) != std::end(kMenuTypes)) {
        if (g_menuRelease != nullptr) g_menuRelease(resource);
    } else {
        DeletePictureBitmap(*entry);
    }
    // The entry goes before the handle, so the list does not hold a handle that no longer exists.
    file->loaded.Clear(*entry);
    DisposeHandle(resource);
}

void DetachResource(Handle resource) {
    g_error = 0;
    if (resource == nullptr) return;
    // Only the entries go; the handle stays alive and is the caller's to dispose from now on. A
    // later request for the resource then reads it into a new handle.
    for (ResourceFile& file : g_files) file.loaded.ClearHandle(resource);
    if (g_cursorForget != nullptr) g_cursorForget(resource);
}

void elvast::toolbox::SetMenuReleaseHook(ResourceHook hook) {
    g_menuRelease = hook;
}

void elvast::toolbox::SetCursorForgetHook(ResourceHook hook) {
    g_cursorForget = hook;
}

std::string elvast::toolbox::ResourceFilePath(int16_t number) {
    const ResourceFile* file = FileOf(number);
    // Slot 0 gives an empty string, since InitResources sets no path for it.
    return file != nullptr && file->InUse() ? file->path : std::string();
}

Handle elvast::toolbox::FindLoadedResource(OSType type, int16_t id) {
    for (int32_t slot = kFiles - 1; slot >= 0; --slot) {
        if (!g_files[slot].InUse()) continue;
        // Loads nothing and takes the first entry of the key, where LoadFrom takes the last. The
        // handle may have been emptied.
        if (const Loaded* item = g_files[slot].loaded.FindKey(type, id, true)) return item->handle;
    }
    return nullptr;
}

bool elvast::toolbox::RegisterResource(Handle handle, OSType type, int16_t id, const std::string& name,
                                       int16_t file) {
    ResourceFile* home = FileOf(file);
    if (handle == nullptr || home == nullptr || !home->InUse()) return false;
    // Appended at the end and not put into a free entry, so LoadFrom finds it ahead of earlier
    // entries of the same key. The file now owns the handle and disposes it on closing.
    home->loaded.Append(Loaded{handle, type, id, !name.empty(), name});
    return true;
}

void GetResInfo(Handle resource, int16_t* id, OSType* type, uint8_t* name) {
    g_error = 0;
    ResourceFile* file = nullptr;
    Loaded* entry = nullptr;
    if (!Find(resource, &file, &entry)) {
        g_error = kNotFound;
        return;
    }
    if (id != nullptr) *id = entry->id;
    if (type != nullptr) *type = entry->type;
    if (name != nullptr) {
        // The length has to fit its one byte, so the caller's buffer needs up to 256 bytes. Each
        // of the three outputs may be null.
        const size_t length = std::min<size_t>(entry->name.size(), 255);
        name[0] = uint8_t(length);
        std::memcpy(name + 1, entry->name.data(), length);
    }
}

int32_t GetResourceSize(Handle resource) {
    g_error = 0;
    return GetHandleSize(resource);
}

void AddResource(Handle data, OSType type, int16_t id, const uint8_t* name) {
    g_error = 0;
    if (data == nullptr) return;
    ResourceFile* file = FileOf(g_current);
    if (file == nullptr || !file->InUse()) {
        g_error = kAddFailed;
        return;
    }
    const std::string text = PlainText(name);
    if (text.size() > kLongestName || !NameIsStorable(text)) {
        g_error = kBadName;
        return;
    }
    // Listed before writing, because WriteResource gets the type, id, name and file from the
    // handle's entry.
    file->loaded.Append(Loaded{data, type, id, !text.empty(), text});
    WriteResource(data);
}

void WriteResource(Handle resource) {
    g_error = 0;
    ResourceFile* file = nullptr;
    Loaded* entry = nullptr;
    // Modules cannot be written, so a handle from one is refused just like a handle that is not
    // listed.
    if (!Find(resource, &file, &entry) || !file->IsText()) {
        g_error = kAddFailed;
        return;
    }
    const std::string section = elvast::toolbox::ResourceTypeName(entry->type);
    const std::string path = TextPath(*file, entry->type);
    const std::string key = std::to_string(entry->id);
    const Size size = GetHandleSize(resource);
    // Id 130 named Foo gives the keys 130_Size, 130, Name_Foo (holding 130) and 130_Name (holding
    // Foo). The first failed write stops the rest.
    bool written = win32::WritePrivateProfileStringA(section.c_str(), (key + "_Size").c_str(),
                                                     std::to_string(size).c_str(), path.c_str()) &&
                   win32::WritePrivateProfileStructA(section.c_str(), key.c_str(), *resource, uint32_t(size),
                                                     path.c_str());
    if (written && entry->named)
        written = win32::WritePrivateProfileStringA(section.c_str(), ("Name_" + entry->name).c_str(),
                                                    key.c_str(), path.c_str()) &&
                  win32::WritePrivateProfileStringA(section.c_str(), (key + "_Name").c_str(),
                                                    entry->name.c_str(), path.c_str());
    // Taken before the flush below, which could replace the last error.
    if (!written) g_error = EMUL_ConvertError(win32::GetLastError());
    // With all names null the call flushes the cached profile to the file.
    win32::WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
}

void RemoveResource(Handle resource) {
    g_error = 0;
    ResourceFile* file = nullptr;
    Loaded* entry = nullptr;
    if (!Find(resource, &file, &entry)) {
        g_error = kRemoveFailed;
        return;
    }
    // Keys are deleted only when the resource comes from the current file and that is a text file;
    // otherwise -196 is reported. The handle is detached in either case, not disposed, so it is
    // left to the caller.
    if (file == FileOf(g_current) && file->IsText()) {
        const std::string section = elvast::toolbox::ResourceTypeName(entry->type);
        const std::string path = TextPath(*file, entry->type);
        const std::string key = std::to_string(entry->id);
        for (const std::string& gone : {key, key + "_Size", key + "_Name"})
            win32::WritePrivateProfileStringA(section.c_str(), gone.c_str(), nullptr, path.c_str());
        if (entry->named)
            win32::WritePrivateProfileStringA(section.c_str(), ("Name_" + entry->name).c_str(), nullptr,
                                              path.c_str());
        win32::WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    } else {
        g_error = kRemoveFailed;
    }
    // DetachResource clears g_error, so the result is carried around it. The entry pointer is no
    // longer valid afterwards.
    const OSErr kept = g_error;
    DetachResource(resource);
    g_error = kept;
}

int16_t GetResAttrs(Handle) {
    g_error = 0;
    return 0;
}

void SetResAttrs(Handle, int16_t) {
    g_error = 0;
}

void ChangedResource(Handle) {
    // Nothing is marked for later: a changed handle reaches its file only through WriteResource.
    g_error = 0;
}

void UpdateResFile(int16_t) {
    // Nothing is pending here, because WriteResource flushes at once.
    g_error = 0;
}

void SetResLoad(Boolean load) {
    g_error = 0;
    g_resLoad = load;
}

void EMUL_SetLoadLibraryLite(uint8_t flag) {
    // Affects only files opened later; modules already loaded stay as they are.
    g_loadLite = flag;
}

uint8_t EMUL_GetLoadLibraryLite() {
    return g_loadLite;
}

void EMUL_BeginEnableSearchResourcesInTextFiles() {
    // Calls nest, so two begins need two ends before text files are closed to lookups again.
    ++g_textSearch;
}

void EMUL_EndEnableSearchResourcesInTextFiles() {
    // An end without its begin is ignored; counting below 0 would wrap to 255 and turn the search
    // on.
    if (g_textSearch > 0) --g_textSearch;
}
