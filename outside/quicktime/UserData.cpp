// QuickTime stand-in: a movie's user data, read from the 'udta' atoms of the file's 'moov' atom. The
// file is outside input: every atom must lie within its parent and the file, or the reading stops there.
#include "outside/quicktime/MovieRecord.h"
#include "outside/quicktime/Movies.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

namespace qt {

struct UserDataRecord {
    std::vector<std::pair<OSType, std::vector<char>>> items;
};

namespace {

constexpr OSType kMovieAtom = 0x6D6F6F76;    // 'moov'
constexpr OSType kUserDataAtom = 0x75647461; // 'udta'

uint32_t Be32(const char* at) {
    return uint32_t(uint8_t(at[0])) << 24 | uint32_t(uint8_t(at[1])) << 16 | uint32_t(uint8_t(at[2])) << 8 |
           uint8_t(at[3]);
}

// One atom's header at `at` within [at, end): its type, where its body starts and where it ends; false
// when the header or the body would not fit.
struct Atom {
    OSType type = 0;
    uint64_t start = 0;
    uint64_t body = 0;
    uint64_t end = 0;
};
bool ReadHeader(std::ifstream& file, uint64_t at, uint64_t end, Atom& atom) {
    if (end < at || end - at < 8) return false;
    char header[16];
    file.seekg(std::streamoff(at));
    if (!file.read(header, 8)) return false;
    uint64_t size = Be32(header);
    atom.type = Be32(header + 4);
    atom.start = at;
    atom.body = at + 8;
    if (size == 1) {
        if (end - at < 16 || !file.read(header + 8, 8)) return false;
        size = uint64_t(Be32(header + 8)) << 32 | Be32(header + 12);
        atom.body = at + 16;
    } else if (size == 0) {
        size = end - at; // to the end of its parent
    }
    if (size < atom.body - at || size > end - at) return false;
    atom.end = at + size;
    return true;
}

// The items of one 'udta' body, kept while they fit (a 32-bit zero may end the list).
void ReadItems(std::ifstream& file, const Atom& udta, UserDataRecord& record) {
    uint64_t at = udta.body;
    Atom item;
    while (ReadHeader(file, at, udta.end, item)) {
        std::vector<char> bytes(size_t(item.end - item.body));
        file.seekg(std::streamoff(item.body));
        if (!bytes.empty() && !file.read(bytes.data(), std::streamsize(bytes.size()))) return;
        record.items.emplace_back(item.type, std::move(bytes));
        at = item.end;
    }
}

std::shared_ptr<UserDataRecord> ReadUserData(const std::string& path) {
    auto record = std::make_shared<UserDataRecord>();
    std::ifstream file(path, std::ios::binary);
    if (!file) return record;
    file.seekg(0, std::ios::end);
    const auto size = uint64_t(std::max<std::streamoff>(file.tellg(), 0));
    Atom top;
    for (uint64_t at = 0; ReadHeader(file, at, size, top); at = top.end) {
        if (top.type != kMovieAtom) continue;
        Atom child;
        for (uint64_t in = top.body; ReadHeader(file, in, top.end, child); in = child.end)
            if (child.type == kUserDataAtom) ReadItems(file, child, *record);
        break;
    }
    return record;
}

const std::vector<char>* Item(UserData userData, OSType type, int32_t index) {
    if (userData == nullptr || index < 1) return nullptr;
    int32_t found = 0;
    for (const auto& [itemType, bytes] : userData->items)
        if (itemType == type && ++found == index) return &bytes;
    return nullptr;
}

} // namespace

UserData GetMovieUserData(Movie movie) {
    if (movie == nullptr) {
        NoteMoviesError(paramErr);
        return nullptr;
    }
    if (!movie->userData) movie->userData = ReadUserData(movie->path);
    NoteMoviesError(noErr);
    return movie->userData.get();
}

int32_t CountUserDataType(UserData userData, OSType type) {
    if (userData == nullptr) return 0;
    return int32_t(std::count_if(userData->items.begin(), userData->items.end(),
                                 [type](const auto& item) { return item.first == type; }));
}

OSErr GetUserData(UserData userData, Handle data, OSType type, int32_t index) {
    if (data == nullptr) return paramErr;
    const std::vector<char>* item = Item(userData, type, index);
    if (item == nullptr) return userDataItemNotFound;
    if (SetHandleSize(data, int32_t(item->size())) != noErr) return memFullErr;
    std::copy(item->begin(), item->end(), data->bytes.begin());
    return noErr;
}

OSErr GetUserDataText(UserData userData, Handle text, OSType type, int32_t index, int16_t regionTag) {
    (void)regionTag;
    if (text == nullptr) return paramErr;
    const std::vector<char>* item = Item(userData, type, index);
    if (item == nullptr) return userDataItemNotFound;
    // The first text of the item: its length, its language, then the bytes (cut to the item).
    size_t length = 0;
    if (item->size() >= 4)
        length = std::min<size_t>(uint16_t(uint8_t((*item)[0]) << 8 | uint8_t((*item)[1])), item->size() - 4);
    if (SetHandleSize(text, int32_t(length)) != noErr) return memFullErr;
    if (length > 0) std::memcpy(text->bytes.data(), item->data() + 4, length);
    return noErr;
}

namespace {

std::atomic<bool> gUpdateFails{false};

void PutBe32(std::vector<char>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (24 - 8 * i));
}
void AppendAtom(std::vector<char>& to, OSType type, const std::vector<char>& body) {
    const size_t at = to.size();
    to.resize(at + 8);
    PutBe32(to, at, uint32_t(8 + body.size()));
    PutBe32(to, at + 4, type);
    to.insert(to.end(), body.begin(), body.end());
}

} // namespace

OSErr AddUserData(UserData userData, Handle data, OSType type) {
    if (userData == nullptr || data == nullptr) return paramErr;
    userData->items.emplace_back(type, data->bytes);
    return noErr;
}

OSErr RemoveUserData(UserData userData, OSType type, int32_t index) {
    if (userData == nullptr) return paramErr;
    int32_t found = 0;
    for (auto item = userData->items.begin(); item != userData->items.end(); ++item) {
        if (item->first == type && ++found == index) {
            userData->items.erase(item);
            return noErr;
        }
    }
    return userDataItemNotFound;
}

void SetUpdateMovieResourceFailsForTesting(bool fails) {
    gUpdateFails = fails;
}

OSErr UpdateMovieResource(Movie movie, int16_t resRefNum, int16_t resId, const char* resName) {
    (void)resId;
    (void)resName;
    if (movie == nullptr) return NoteMoviesError(paramErr);
    const std::string path = WritablePathOf(resRefNum);
    if (path.empty() || path != movie->path) return NoteMoviesError(permErr);
    if (gUpdateFails) return NoteMoviesError(-36);
    UserData userData = GetMovieUserData(movie);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!file) return NoteMoviesError(permErr);
    file.seekg(0, std::ios::end);
    const auto size = uint64_t(std::max<std::streamoff>(file.tellg(), 0));
    std::ifstream reader(path, std::ios::binary);
    Atom top, moov;
    bool found = false;
    uint64_t last = 0;
    for (uint64_t at = 0; ReadHeader(reader, at, size, top); at = top.end) {
        if (top.type == kMovieAtom && !found) {
            moov = top;
            found = true;
        }
        last = top.end;
    }
    if (!found) return NoteMoviesError(invalidMovie);
    // The new body: every child but the user data, then the user data of the items.
    std::vector<char> body;
    Atom child;
    for (uint64_t in = moov.body; ReadHeader(reader, in, moov.end, child); in = child.end) {
        if (child.type == kUserDataAtom) continue;
        const size_t at = body.size();
        body.resize(at + size_t(child.end - in));
        reader.seekg(std::streamoff(in));
        if (!reader.read(body.data() + at, std::streamsize(child.end - in)))
            return NoteMoviesError(invalidMovie);
    }
    std::vector<char> items;
    for (const auto& [type, bytes] : userData->items) AppendAtom(items, type, bytes);
    if (!items.empty()) AppendAtom(body, kUserDataAtom, items);
    std::vector<char> atom;
    AppendAtom(atom, kMovieAtom, body);
    reader.close();
    // The last atom is rewritten where it is; another becomes free space and the movie goes after
    // everything (its size field stays as it was, only its type changes).
    const bool atEnd = moov.end == size && last == size;
    const uint64_t writeAt = atEnd ? moov.start : size;
    if (!atEnd) {
        file.seekp(std::streamoff(moov.start + 4));
        file.write("free", 4);
    }
    file.seekp(std::streamoff(writeAt));
    file.write(atom.data(), std::streamsize(atom.size()));
    file.close();
    if (!file) return NoteMoviesError(-36);
    if (atEnd && writeAt + atom.size() < size) std::filesystem::resize_file(path, writeAt + atom.size());
    return NoteMoviesError(noErr);
}

} // namespace qt
