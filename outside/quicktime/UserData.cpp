// QuickTime stand-in: a movie's user data, read from the 'udta' atoms of the file's 'moov' atom. The
// file is outside input: every atom must lie within its parent and the file, or the reading stops there.
#include "outside/quicktime/AtomBody.h"
#include "outside/quicktime/AtomReading.h"
#include "outside/quicktime/MovieRecord.h"
#include "outside/quicktime/MovieSettings.h"
#include "outside/quicktime/Movies.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace qt {

// Reads, edits and writes back the user data of a movie, kept as an ordered list of typed byte
// blocks. The file is read on the first request and the result stays with the movie; later calls
// look up, replace, add or remove items in memory. UpdateMovieResource then builds a new movie
// atom from the file's old one, the current items and the pending track edits, and writes it to
// disk. Sets belong either to a movie, which frees them, or to the caller of NewUserData, who must
// pass them to DisposeUserData.
struct UserDataRecord {
    std::vector<std::pair<OSType, std::vector<char>>> items;
};

namespace {

constexpr OSType kMovieAtom = 0x6D6F6F76;      // 'moov'
constexpr OSType kUserDataAtom = 0x75647461;   // 'udta'
constexpr OSType kClipAtom = 0x636C6970;       // 'clip'
constexpr OSType kClipRegionAtom = 0x6372676E; // 'crgn'

// Each byte goes through uint8_t first: a plain char of 0x80 or more may be negative, and its sign
// bits would spill into the higher bytes. The caller makes sure four bytes are there.
uint32_t Be32(const char* at) {
    return uint32_t(uint8_t(at[0])) << 24 | uint32_t(uint8_t(at[1])) << 16 | uint32_t(uint8_t(at[2])) << 8 |
           uint8_t(at[3]);
}

using Atom = AtomHeader;

bool ReadHeader(std::ifstream& file, uint64_t at, uint64_t end, Atom& atom) {
    return ReadAtomHeader(file, at, end, atom);
}

// The items of one 'udta' body, kept while they fit (a 32-bit zero may end the list).
void ReadItems(std::ifstream& file, const Atom& udta, UserDataRecord& record) {
    uint64_t at = udta.body;
    Atom item;
    while (ReadHeader(file, at, udta.end, item)) {
        std::vector<char> bytes(size_t(item.end - item.body));
        file.seekg(std::streamoff(item.body));
        // A failed read drops this item and keeps those before it. An item with an empty body
        // skips the read and is still recorded.
        if (!bytes.empty() && !file.read(bytes.data(), std::streamsize(bytes.size()))) return;
        record.items.emplace_back(item.type, std::move(bytes));
        at = item.end;
    }
}

// Returns a record even when the file cannot be opened, so callers get an empty set instead of
// null.
std::shared_ptr<UserDataRecord> ReadUserData(const std::string& path) {
    auto record = std::make_shared<UserDataRecord>();
    std::ifstream file(path, std::ios::binary);
    if (!file) return record;
    file.seekg(0, std::ios::end);
    // tellg gives -1 on failure; raising it to 0 keeps the cast from turning it into a huge
    // unsigned size.
    const auto size = uint64_t(std::max<std::streamoff>(file.tellg(), 0));
    Atom top;
    for (uint64_t at = 0; ReadHeader(file, at, size, top); at = top.end) {
        if (top.type != kMovieAtom) continue;
        Atom child;
        // Items of several user data atoms in the same movie atom join one list, in file order.
        for (uint64_t in = top.body; ReadHeader(file, in, top.end, child); in = child.end)
            if (child.type == kUserDataAtom) ReadItems(file, child, *record);
        // Only the first movie atom counts; later ones are not looked at.
        break;
    }
    return record;
}

// The 'crgn' region of the movie's 'clip' atom, its big-endian 16-bit words turned little-endian as
// handles hold them; empty without one, or when its size word is not its atom's size (at least the
// size word and the bounding box, in whole words).
std::vector<char> ReadClipRegion(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    file.seekg(0, std::ios::end);
    const auto size = uint64_t(std::max<std::streamoff>(file.tellg(), 0));
    Atom top;
    for (uint64_t at = 0; ReadHeader(file, at, size, top); at = top.end) {
        if (top.type != kMovieAtom) continue;
        Atom clip, region;
        for (uint64_t in = top.body; ReadHeader(file, in, top.end, clip); in = clip.end) {
            if (clip.type != kClipAtom) continue;
            for (uint64_t on = clip.body; ReadHeader(file, on, clip.end, region); on = region.end) {
                const uint64_t length = region.end - region.body;
                // The shortest region is 10 bytes, a 2-byte size and four 2-byte bounds. The upper
                // limit is what a 16-bit size word can express, and the length must be even for
                // the swap loop below to stay in range.
                if (region.type != kClipRegionAtom || length < 10 || length > 0xFFFF || length % 2 != 0)
                    continue;
                std::vector<char> bytes(static_cast<size_t>(length));
                file.seekg(std::streamoff(region.body));
                if (!file.read(bytes.data(), std::streamsize(bytes.size()))) return {};
                // The size word is compared while still big-endian, before the swap. For a 10-byte
                // region it is 00 0A in the file and 0A 00 in the result.
                if ((uint32_t(uint8_t(bytes[0])) << 8 | uint8_t(bytes[1])) != length) return {};
                for (size_t i = 0; i < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
                return bytes;
            }
        }
        break;
    }
    return {};
}

// The index starts at 1 and counts only items of the given type: in a list A, B, A, index 2 of A
// is the third entry. The pointer goes into the item list, so adding or removing items can make it
// invalid.
const std::vector<char>* Item(UserData userData, OSType type, int32_t index) {
    if (userData == nullptr || index < 1) return nullptr;
    int32_t found = 0;
    for (const auto& [itemType, bytes] : userData->items)
        if (itemType == type && ++found == index) return &bytes;
    return nullptr;
}

} // namespace

// The file is read at most once per movie. An empty result is kept as well, so a movie without a
// clip region is not searched again.
const std::vector<char>& ClipRegionOf(MovieRecord& movie) {
    if (!movie.clipRegion)
        movie.clipRegion = movie.path.empty() ? std::vector<char>{} : ReadClipRegion(movie.path);
    return *movie.clipRegion;
}

// The set is loaded on first use and stays the movie's property: the returned pointer must not go
// to DisposeUserData and must not be used once the movie is gone.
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

// The handle gets a copy of the item, so later changes to either one do not affect the other.
OSErr GetUserData(UserData userData, Handle data, OSType type, int32_t index) {
    if (data == nullptr) return paramErr;
    const std::vector<char>* item = Item(userData, type, index);
    if (item == nullptr) return userDataItemNotFound;
    if (SetHandleSize(data, int32_t(item->size())) != noErr) return memFullErr;
    std::copy(item->begin(), item->end(), data->bytes.begin());
    return noErr;
}

// A track's set starts empty and is not filled from the file. Growing the vector moves the shared
// pointers but not the records, so pointers returned earlier for other tracks stay valid.
UserData GetTrackUserData(Track track) {
    if (track.movie == nullptr || track.index < 1 || track.index > GetMovieTrackCount(track.movie)) {
        NoteMoviesError(paramErr);
        return nullptr;
    }
    std::vector<std::shared_ptr<UserDataRecord>>& sets = track.movie->trackUserData;
    if (sets.size() < size_t(track.index)) sets.resize(size_t(track.index));
    std::shared_ptr<UserDataRecord>& set = sets[size_t(track.index) - 1];
    if (!set) set = std::make_shared<UserDataRecord>();
    NoteMoviesError(noErr);
    return set.get();
}

namespace {

// The sets callers made with NewUserData: only those are theirs to dispose of (a movie's or track's
// set belongs to its movie).
std::mutex gOwnSetsLock;
// The lock covers membership in this set, not the contents of the records.
std::set<UserData> gOwnSets;

} // namespace

OSErr NewUserData(UserData* userData) {
    if (userData == nullptr) return paramErr;
    *userData = new UserDataRecord;
    const std::lock_guard<std::mutex> hold(gOwnSetsLock);
    gOwnSets.insert(*userData);
    return noErr;
}

// Null counts as success. A movie's or track's set is not registered here, so it gives paramErr
// and is not deleted, which would free it a second time when its owner goes.
OSErr DisposeUserData(UserData userData) {
    if (userData == nullptr) return noErr;
    const std::lock_guard<std::mutex> hold(gOwnSetsLock);
    if (gOwnSets.erase(userData) == 0) return paramErr;
    delete userData;
    return noErr;
}

// Replaces an existing item and does not create one; AddUserData does that. A size of 0, with or
// without data, leaves the item in the list with no bytes.
OSErr SetUserDataItem(UserData userData, const void* data, int32_t size, OSType type, int32_t index) {
    if (userData == nullptr || size < 0 || (data == nullptr && size > 0)) return paramErr;
    // Dropping the const is allowed because the record itself came in as non-const; Item adds the
    // const only for its reading callers.
    auto* item = const_cast<std::vector<char>*>(Item(userData, type, index));
    if (item == nullptr) return userDataItemNotFound;
    const char* bytes = static_cast<const char*>(data);
    item->assign(bytes, bytes + size);
    return noErr;
}

OSErr GetUserDataText(UserData userData, Handle text, OSType type, int32_t index, int16_t regionTag) {
    (void)regionTag;
    if (text == nullptr) return paramErr;
    const std::vector<char>* item = Item(userData, type, index);
    if (item == nullptr) return userDataItemNotFound;
    // The first text of the item: its length, its language, then the bytes (cut to the item).
    size_t length = 0;
    // The stored length is limited to the bytes that follow the 4-byte prefix: a 9-byte item
    // claiming 20 gives min(20, 5) = 5. An item shorter than the prefix gives an empty text and
    // noErr.
    if (item->size() >= 4)
        length = std::min<size_t>(uint16_t(uint8_t((*item)[0]) << 8 | uint8_t((*item)[1])), item->size() - 4);
    if (SetHandleSize(text, int32_t(length)) != noErr) return memFullErr;
    if (length > 0) std::memcpy(text->bytes.data(), item->data() + 4, length);
    return noErr;
}

namespace {

std::atomic<bool> gUpdateFails{false};

// Reads from the highest byte down, so 1E 00 00 00 gives 30. The caller must make sure that at + 3
// is inside the vector.
uint32_t LeField(const std::vector<char>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

constexpr OSType kTrackAtom = 0x7472616B;     // 'trak'
constexpr OSType kReferenceAtom = 0x74726566; // 'tref'
constexpr OSType kHeaderAtom = 0x6D766864;    // 'mvhd'
constexpr OSType kTimeCode = 0x746D6364;      // 'tmcd'

// The track atom of the new time-code track: its one sample at `sampleOffset` of the file.
std::vector<char> TimeCodeTrack(const MovieEdits& edits, uint32_t trackId, uint32_t movieDuration,
                                uint64_t sampleOffset) {
    const std::vector<char>& d = edits.description;
    // The 34-byte description, its fields from memory order into the file's.
    Body entry;
    // The fields come from offsets 20, 24, 28 and 32 of the description, which the caller has
    // checked to be at least 34 bytes long. They are little-endian in memory, while the atom needs
    // big-endian.
    entry.Zeros(6)
        .U16(1)
        .U32(0)
        .U32(LeField(d, 20))
        .U32(LeField(d, 24))
        .U32(LeField(d, 28))
        .U8(uint8_t(d[32]))
        .U8(0);
    // The reel name is nested in the sample description as a length, a language of 0 and the text,
    // the same layout GetUserDataText reads. Without a name the atom is left out.
    if (!edits.reel.empty())
        entry.Atom(0x6E616D65, Body().U16(uint32_t(edits.reel.size())).U16(0).Text(edits.reel));
    Body tkhd;
    // This duration is in the movie's time units, while the media header and the time table below
    // use the time code's own scale, so the two must not be exchanged. Flags of 3 mark the track
    // as enabled and used in the movie.
    tkhd.U32(3).U32(0).U32(0).U32(trackId).U32(0).U32(movieDuration).Zeros(8).U16(0).U16(0).U16(0).U16(0);
    tkhd.U32(0x10000).U32(0).U32(0).U32(0).U32(0x10000).U32(0).U32(0).U32(0).U32(0x40000000);
    tkhd.U32(0).U32(0);
    const std::string handlerName = "Time Code Media Handler";
    Body mhlr;
    // The handler name is a Pascal string: a length byte, here 23, and then the text.
    mhlr.U32(0)
        .Text("mhlr")
        .Text("tmcd")
        .U32(0)
        .U32(0)
        .U32(0)
        .U8(uint32_t(handlerName.size()))
        .Text(handlerName);
    Body dhlr;
    dhlr.U32(0).Text("dhlr").Text("alis").U32(0).U32(0).U32(0).U8(0);
    Body gmhd;
    gmhd.Atom(0x676D696E, Body().U32(0).U16(0x40).U16(0x8000).U16(0x8000).U16(0x8000).U16(0).U16(0));
    gmhd.Atom(
        kTimeCode,
        Body().Atom(
            0x74636D69,
            Body().U32(0).U16(0).U16(0).U16(12).U16(0).Zeros(6).U16(0xFFFF).U16(0xFFFF).U16(0xFFFF).U8(0)));
    Body dref;
    // Flag 1 on the data reference says that the sample lies in this same file, which is why the
    // chunk offset below can be a plain file position.
    dref.U32(0).U32(1).Atom(0x616C6973, Body().U32(1));
    Body stbl;
    // The sample tables describe one sample in one chunk, lasting the whole duration. Their counts
    // of 1 belong together and would all have to change for more samples.
    stbl.Atom(0x73747364, Body().U32(0).U32(1).Atom(kTimeCode, entry));
    stbl.Atom(0x73747473, Body().U32(0).U32(1).U32(1).U32(uint32_t(edits.duration)));
    stbl.Atom(0x73747363, Body().U32(0).U32(1).U32(1).U32(1).U32(1));
    stbl.Atom(0x7374737A, Body().U32(0).U32(uint32_t(edits.sample.size())).U32(1));
    stbl.Atom(0x7374636F, Body().U32(0).U32(1).U32(uint32_t(sampleOffset)));
    Body minf;
    minf.Atom(0x676D6864, gmhd).Atom(0x68646C72, dhlr).Atom(0x64696E66, Body().Atom(0x64726566, dref));
    minf.Atom(0x7374626C, stbl);
    Body mdia;
    mdia.Atom(
        0x6D646864,
        Body().U32(0).U32(0).U32(0).U32(uint32_t(edits.scale)).U32(uint32_t(edits.duration)).U16(0).U16(0));
    mdia.Atom(0x68646C72, mhlr).Atom(0x6D696E66, minf);
    Body trak;
    trak.Atom(0x746B6864, tkhd).Atom(0x6D646961, mdia);
    std::vector<char> atom;
    AppendAtom(atom, kTrackAtom, trak.bytes);
    return atom;
}

} // namespace

// Appends a copy of the handle's bytes. Items of the same type may repeat, and the new one gets
// the highest index of its type.
OSErr AddUserData(UserData userData, Handle data, OSType type) {
    if (userData == nullptr || data == nullptr) return paramErr;
    userData->items.emplace_back(type, data->bytes);
    return noErr;
}

// A null or empty set gives no bytes at all instead of an empty atom, so a caller can append the
// result without checking.
std::vector<char> UserDataAtomOf(const UserDataRecord* userData) {
    std::vector<char> items, atom;
    if (userData == nullptr) return atom;
    for (const auto& [type, bytes] : userData->items) AppendAtom(items, type, bytes);
    if (!items.empty()) AppendAtom(atom, kUserDataAtom, items);
    return atom;
}

// Later items of the type move down by one, so removing all of them means passing index 1 until
// userDataItemNotFound comes back.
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

// Works in two phases: first the complete new movie atom is built in memory, then the file is
// changed. Every error found while building returns before the first write, with the file and the
// pending edits as they were.
OSErr UpdateMovieResource(Movie movie, int16_t resRefNum, int16_t resId, const char* resName) {
    (void)resId;
    (void)resName;
    if (movie == nullptr) return NoteMoviesError(paramErr);
    const std::string path = WritablePathOf(resRefNum);
    // The reference number must stand for a writable file, and that file must be the one this
    // movie came from.
    if (path.empty() || path != movie->path) return NoteMoviesError(permErr);
    if (gUpdateFails) return NoteMoviesError(-36);
    // The items have to be in memory by now: the old user data atom is left out of the new body,
    // and this set is what replaces it.
    UserData userData = GetMovieUserData(movie);
    // Opening for both reading and writing keeps the existing contents; opening for output alone
    // would empty the file.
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
    // Also false when bytes that form no atom follow the movie, because `last` then stops short of
    // the size.
    const bool atEnd = moov.end == size && last == size;
    // With a size of 1000, a movie atom from 600 to 1000 is rewritten at 600. One from 100 to 500
    // with other atoms behind it stays in place as free space, and the new one starts at 1000.
    const uint64_t writeAt = atEnd ? moov.start : size;
    const MovieEdits& edits = movie->edits;
    // TimeCodeTrack reads the description at fixed offsets up to byte 32, so a shorter one must
    // not get that far.
    const bool newTimeCode =
        edits.timeCodeIndex != 0 && !edits.sample.empty() && edits.description.size() >= 34;
    // The new body: every child but the user data and the tracks taken out (the tracks referring to
    // a new time-code track with their references made again), then the new track and the user data.
    std::vector<char> body;
    Atom child;
    int32_t trackIndex = 0;
    uint32_t movieDuration = 0, nextTrackId = 0;
    size_t nextIdAt = 0;
    // Holds offsets and not pointers, because the body vector may move in memory as it grows.
    std::vector<size_t> references;
    const auto readInto = [&reader](std::vector<char>& to, uint64_t from, uint64_t end) {
        const size_t at = to.size();
        to.resize(at + size_t(end - from));
        reader.seekg(std::streamoff(from));
        return bool(reader.read(to.data() + at, std::streamsize(end - from)));
    };
    for (uint64_t in = moov.body; ReadHeader(reader, in, moov.end, child); in = child.end) {
        if (child.type == kUserDataAtom) continue;
        if (child.type == kTrackAtom) {
            // Removed tracks are counted too: the numbers in the edits refer to the order of the
            // tracks in the existing file.
            ++trackIndex;
            if (std::find(edits.removed.begin(), edits.removed.end(), trackIndex) != edits.removed.end())
                continue;
            if (newTimeCode && std::find(edits.referencing.begin(), edits.referencing.end(), trackIndex) !=
                                   edits.referencing.end()) {
                std::vector<char> trak;
                Atom part;
                // Copies the parts of the track except its old references, so the track does not
                // end up with two reference atoms.
                for (uint64_t p = child.body; ReadHeader(reader, p, child.end, part); p = part.end)
                    if (part.type != kReferenceAtom && !readInto(trak, p, part.end))
                        return NoteMoviesError(invalidMovie);
                // The zero is a placeholder. The new track's number is known only after the whole
                // movie atom has been walked, since the movie header and the track count both
                // decide it.
                AppendAtom(trak, kReferenceAtom, Body().Atom(kTimeCode, Body().U32(0)).bytes);
                AppendAtom(body, kTrackAtom, trak);
                // The reference is the track's last field: the new track's number goes there.
                references.push_back(body.size() - 4);
                continue;
            }
        }
        const size_t at = body.size();
        if (!readInto(body, in, child.end)) return NoteMoviesError(invalidMovie);
        if (child.type == kHeaderAtom && child.end - child.body >= 100) {
            // The movie header: its length and the next free track number (version 0 or 1).
            const bool wide = body[at + 8] == 1;
            // The offset skips the 8-byte atom header, then 96 bytes, or 108 in version 1, whose
            // two dates and duration are 8 bytes wide instead of 4, 12 bytes more in total.
            nextIdAt = at + 8 + (wide ? 108 : 96);
            // The test above admits bodies of 100 bytes, enough for version 0. A version 1 header
            // needs 112, so a 100-byte one is turned away here if the body ends with it.
            if (nextIdAt + 4 > body.size()) return NoteMoviesError(invalidMovie);
            movieDuration = Be32(body.data() + at + 8 + (wide ? 28 : 16)); // the low word of a wide one
            nextTrackId = Be32(body.data() + nextIdAt);
        }
    }
    std::vector<char> sampleData;
    if (newTimeCode) {
        // Without a movie header there is no next track number to take and update, so the new
        // track cannot be numbered.
        if (nextIdAt == 0) return NoteMoviesError(invalidMovie);
        // Takes the larger value in case the header's number is too low: a next number of 3 in a
        // file with 4 tracks gives the new track 5, and the header then gets 6.
        const uint32_t trackId = std::max<uint32_t>(nextTrackId, uint32_t(trackIndex) + 1);
        PutBe32(body, nextIdAt, trackId + 1);
        for (const size_t at : references) PutBe32(body, at, trackId);
        AppendAtom(sampleData, 0x6D646174, edits.sample); // 'mdat'
        // The sample's bytes start 8 after the write position, behind the size and type of the
        // data atom that is written first.
        const std::vector<char> trak = TimeCodeTrack(edits, trackId, movieDuration, writeAt + 8);
        body.insert(body.end(), trak.begin(), trak.end());
    }

    std::vector<char> items;
    for (const auto& [type, bytes] : userData->items) AppendAtom(items, type, bytes);
    if (!items.empty()) AppendAtom(body, kUserDataAtom, items);
    std::vector<char> atom;
    AppendAtom(atom, kMovieAtom, body);
    // Everything needed from the old file is in memory now, so the reading stream can go before
    // the same file is changed.
    reader.close();
    // The last atom is rewritten where it is; another becomes free space and the movie goes after
    // everything (its size field stays as it was, only its type changes). A new sample goes in an
    // 'mdat' of its own just before the movie.
    if (!atEnd) {
        // Skips the 4-byte size and overwrites only the type, so a reader walking the atoms still
        // steps over the old movie by its full length.
        file.seekp(std::streamoff(moov.start + 4));
        file.write("free", 4);
    }
    file.seekp(std::streamoff(writeAt));
    file.write(sampleData.data(), std::streamsize(sampleData.size()));
    file.write(atom.data(), std::streamsize(atom.size()));
    file.close();
    // Checked after close, because buffered bytes may be written only then and a full disk would
    // show up there.
    if (!file) return NoteMoviesError(-36);
    const uint64_t end = writeAt + sampleData.size() + atom.size();
    // A shorter movie leaves the end of the old one behind it: a new end of 900 in a file of 1000
    // bytes cuts off 100 bytes that would otherwise be read as an atom.
    if (atEnd && end < size) std::filesystem::resize_file(path, end);
    // The edits are now in the file. Left pending, the next update would apply them again, with
    // track numbers that no longer fit the rewritten movie.
    movie->edits = MovieEdits();
    return NoteMoviesError(noErr);
}

} // namespace qt
