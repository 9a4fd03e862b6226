// Tests of file records made from directory-and-name locations: sentinels, disposal, the
// target rule of FILE_New, refused locations, names, locations and platform references.
#include "FileTestSupport.h"

#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/frame/Memory.h"

#include <cstring>

namespace {

namespace ef = elvast::file;

// Gives the tests below a way to build directory-and-name locations and to look at the fields of a
// record behind its handle.
class FileSpecTest : public filetest::FileTest {
protected:
    // Stores the name as a length byte and its characters, so "clip.avi" becomes 8 and eight
    // letters; names must not exceed 255 bytes. The result points at name_ instead of holding the
    // name, so another call changes the name seen through earlier locations too.
    FILEp_FlatLoc Location(int16_t volume, int32_t parent, const char* name) {
        name_[0] = static_cast<uint8_t>(std::strlen(name));
        std::memcpy(name_ + 1, name, name_[0]);
        FILEp_FlatLoc location{};
        location.kind = kFILELocDirAndName;
        location.vRefNum = volume;
        location.parID = parent;
        location.name = name_;
        return location;
    }
    // A handle points to a pointer to the block, hence the extra dereference. The handle must
    // still be live when this is used.
    static const FILEp_SpecRec& Record(Handle spec) { return *reinterpret_cast<FILEp_SpecRec*>(*spec); }
    // One length byte and up to 255 characters.
    uint8_t name_[256] = {};
};

TEST_F(FileSpecTest, NewRecordCarriesSentinelsAndStartValues) {
    const FILEp_FlatLoc location = Location(2, 17, "clip.avi");
    Handle spec = nullptr;
    ASSERT_EQ(ef::New(&location, nullptr, &spec), 0);
    ASSERT_NE(spec, nullptr);
    const FILEp_SpecRec& record = Record(spec);
    EXPECT_EQ(record.head, 0x10AC);
    EXPECT_EQ(record.tail, 0x0A70);
    EXPECT_EQ(record.volume, 2);
    EXPECT_EQ(record.parentId, 17);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.name + 1), record.name[0]), "clip.avi");
    // -1 stands for a value not looked up yet, as opposed to 0, which is a possible type or
    // creator.
    EXPECT_EQ(record.fileType, -1);
    EXPECT_EQ(record.creator, -1);
    EXPECT_EQ(record.directoryId, -1);
    // A new record has both forks closed. In this state InqPlatDepRef answers 783 for either of
    // them.
    EXPECT_EQ(record.dataRef, -1);
    EXPECT_EQ(record.resourceRef, -1);
    EXPECT_EQ(record.useDepth, 0);
    // New made this record itself, so Dispose also releases it. A record placed in the caller's
    // handle has 1 here and must be freed by the caller.
    EXPECT_EQ(record.callerOwned, 0);
    EXPECT_EQ(record.bufferSize, 0); // buffering off
    EXPECT_EQ(ef::Dispose(spec), 0);
    EXPECT_TRUE(Reports().empty());

    // The switch is read when a record is made: with buffering on, the same location gives a
    // buffer size of -1 instead of 0.
    ef::SetFileBuffering(1);
    ASSERT_EQ(ef::New(&location, nullptr, &spec), 0);
    EXPECT_EQ(Record(spec).bufferSize, -1);
    EXPECT_EQ(ef::Dispose(spec), 0);
}

// Dispose zeroes head and tail, and a record is accepted only while both hold their values. The
// second call therefore finds 0 instead of 0x10AC and 0x0A70, reports damage and answers 2.
TEST_F(FileSpecTest, SecondDisposalFindsTheSentinelsClearedAndAnswers2) {
    const FILEp_FlatLoc location = Location(1, 5, "a.txt");
    Handle spec = nullptr;
    ASSERT_EQ(ef::New(&location, nullptr, &spec), 0);
    // The record of a caller-owned handle stays readable after disposal: use one to look inside.
    Handle own = U_AllocateHandleClear(0, "test record", sizeof(FILEp_SpecRec));
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(ef::New(&location, own, nullptr), 0);
    EXPECT_EQ(Record(own).callerOwned, 1);
    EXPECT_EQ(ef::Dispose(own), 0);
    EXPECT_EQ(Record(own).head, 0);
    EXPECT_EQ(Record(own).tail, 0);
    EXPECT_EQ(ef::Dispose(own), 2);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "internal structure is damaged.");
    EXPECT_EQ(Reports()[0].severity, 16);
    EXPECT_EQ(Reports()[0].code, 0x30002);
    // This record was allocated by New, so Dispose is all it needs, whereas the test's own handle
    // also needs U_FreeHandle at the end.
    EXPECT_EQ(ef::Dispose(spec), 0);
    EXPECT_EQ(ef::Dispose(nullptr), 2);
    EXPECT_EQ(U_FreeHandle(own), 0);
}

// The target is either the caller's handle or a pointer that receives a new one. Both together, or
// neither, give 772.
TEST_F(FileSpecTest, NewNeedsExactlyOneTarget) {
    const FILEp_FlatLoc location = Location(1, 5, "a.txt");
    Handle own = U_AllocateHandleClear(0, "test record", sizeof(FILEp_SpecRec));
    ASSERT_NE(own, nullptr);
    Handle out = own; // anything but null
    EXPECT_EQ(ef::New(&location, own, &out), 772);
    // The refusal still writes null through the output pointer, so a caller is not left with an
    // old handle.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ef::New(&location, nullptr, nullptr), 772);
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[0].text, "invalid specification initialization.");
    EXPECT_EQ(Reports()[0].code, 0x30001);
    EXPECT_EQ(U_FreeHandle(own), 0);
}

TEST_F(FileSpecTest, ReinitialisingAValidRecordWarnsAndGoesOn) {
    // The cleared block holds no sentinels, so the first New sees an unused target and reports
    // nothing. Only the second finds a valid record and warns.
    Handle own = U_AllocateHandleClear(0, "test record", sizeof(FILEp_SpecRec));
    ASSERT_NE(own, nullptr);
    FILEp_FlatLoc location = Location(1, 5, "first");
    ASSERT_EQ(ef::New(&location, own, nullptr), 0);
    EXPECT_TRUE(Reports().empty());
    location = Location(3, 9, "second");
    EXPECT_EQ(ef::New(&location, own, nullptr), 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "reinitializing unterminated file specification.");
    // Severity 4 is a warning: New still answers 0 and fills the record with the second location,
    // as volume 3 shows.
    EXPECT_EQ(Reports()[0].severity, 4);
    EXPECT_EQ(Record(own).volume, 3);
    EXPECT_EQ(ef::Dispose(own), 0);
    EXPECT_EQ(U_FreeHandle(own), 0);
}

// Kind 0 passes the kind check but needs a name, and an empty name and a null pointer count alike
// as missing. The other three kinds are refused with the shorter message even though they have a
// name.
TEST_F(FileSpecTest, RefusedLocationsLeaveNoRecord) {
    struct {
        int16_t kind;
        const char* name; // null: a null name pointer
        const char* message;
    } rows[] = {
        {0, "", "invalid file location specification (must include name)."},
        {0, nullptr, "invalid file location specification (must include name)."},
        {2, "a", "invalid file location specification."},
        {6, "a", "invalid file location specification."},
        {-1, "a", "invalid file location specification."},
    };
    for (const auto& row : rows) {
        ClearReports();
        // The helper measures its argument with strlen, so the null row goes in as an empty string
        // and the pointer is set to null afterwards.
        FILEp_FlatLoc location = Location(1, 5, row.name != nullptr ? row.name : "");
        location.kind = row.kind;
        if (row.name == nullptr) location.name = nullptr;
        // Any address that is not null will do, as it only has to be seen replaced by null.
        Handle spec = reinterpret_cast<Handle>(&location);
        EXPECT_EQ(ef::New(&location, nullptr, &spec), 773) << row.kind;
        EXPECT_EQ(spec, nullptr) << row.kind;
        ASSERT_EQ(Reports().size(), 1u) << row.kind;
        EXPECT_EQ(Reports()[0].text, row.message) << row.kind;
    }
    // A caller-owned record that fails is invalidated, not freed.
    Handle own = U_AllocateHandleClear(0, "test record", sizeof(FILEp_SpecRec));
    FILEp_FlatLoc location = Location(1, 5, "");
    EXPECT_EQ(ef::New(&location, own, nullptr), 773);
    // After the failure the block fails the sentinel check but still belongs to the test, which
    // has to free it.
    EXPECT_EQ(ef::ValidRecord(own), nullptr);
    EXPECT_EQ(U_FreeHandle(own), 0);
}

TEST_F(FileSpecTest, NameKindsAndTheSeparator) {
    const FILEp_FlatLoc location = Location(1, 5, "D:\\w\\f.txt"); // a name holding a whole path
    Handle spec = nullptr;
    ASSERT_EQ(ef::New(&location, nullptr, &spec), 0);
    char out[260] = "unchanged";
    // Kind 3 succeeds for this record but writes nothing, so the preset text must survive.
    EXPECT_EQ(ef::InqName(spec, 3, out), 0);
    EXPECT_STREQ(out, "unchanged");
    // Kind 0 gives only the last part of the path: D:\w\f.txt becomes f.txt.
    EXPECT_EQ(ef::InqName(spec, 0, out), 0);
    EXPECT_STREQ(out, "f.txt");
    char separator = 0;
    EXPECT_EQ(ef::InqSeparator(&separator), 0);
    EXPECT_EQ(separator, '\\');
    EXPECT_EQ(Record(spec).useDepth, 0); // every enter left again
    EXPECT_EQ(ef::Dispose(spec), 0);
    EXPECT_EQ(ef::InqName(spec, 0, out), 2);
}

TEST_F(FileSpecTest, PlatformReferencesOfClosedForksAndUnknownKinds) {
    const FILEp_FlatLoc location = Location(4, 5, "a.txt");
    Handle spec = nullptr;
    ASSERT_EQ(ef::New(&location, nullptr, &spec), 0);
    int16_t word = 77;
    // Kind 0 asks for the data fork and kind 3 for the resource fork. Both need an open file, and
    // each failure is reported in its own words.
    EXPECT_EQ(ef::InqPlatDepRef(spec, 0, &word), 783);
    EXPECT_EQ(ef::InqPlatDepRef(spec, 3, &word), 783);
    EXPECT_EQ(ef::InqPlatDepRef(spec, 9, &word), 775);
    // The output is written only on success, so the preset 77 is still there after three failures.
    EXPECT_EQ(word, 77);
    ASSERT_EQ(Reports().size(), 3u);
    EXPECT_EQ(Reports()[0].text, "file \"a.txt\" must be open to find ref number.");
    EXPECT_EQ(Reports()[1].text, "resource fork of file \"a.txt\" must be open to find ref number.");
    EXPECT_EQ(Reports()[2].text, "invalid file reference type for file \"a.txt\".");
    // Routine 35 is 0x23.
    EXPECT_EQ(Reports()[2].code, 0x30023);
    // Kind 5 needs no open file, because it answers with the volume number from the location.
    EXPECT_EQ(ef::InqPlatDepRef(spec, 5, &word), 0);
    EXPECT_EQ(word, 4);
    int32_t permission = 9;
    EXPECT_EQ(ef::InqPerm(spec, &permission), 783);
    EXPECT_EQ(permission, 9);
    EXPECT_EQ(Reports().back().text, "unable to find permission for closed file.");
    EXPECT_EQ(ef::Dispose(spec), 0);
}

TEST_F(FileSpecTest, LocationsCopyAndPointAtTheirOwnBuffer) {
    FILEp_FlatLoc source = Location(2, 8, "x");
    // The literal is split because a hex escape takes in every hex digit after it, so "\x03abc"
    // would be read as one oversized escape. The four bytes are the length 3 and its letters.
    std::memcpy(source.buffer,
                "\x03"
                "abc",
                4);
    source.name = reinterpret_cast<uint8_t*>(source.buffer);
    FILEp_FlatLoc copy{};
    EXPECT_EQ(ef::CopyFlatLoc(&source, &copy), 0);
    // A plain copy of the bytes would leave this pointer aimed at the source's buffer. It has to
    // follow the copy, or the name would be lost with the source.
    EXPECT_EQ(copy.name, reinterpret_cast<uint8_t*>(copy.buffer));
    EXPECT_EQ(copy.vRefNum, 2);
    EXPECT_EQ(copy.parID, 8);
    FILEp_FlatLoc path{};
    path.kind = kFILELocPath;
    std::strcpy(path.buffer, "C:\\a.txt");
    EXPECT_EQ(ef::CopyFlatLoc(&path, &copy), 0);
    EXPECT_EQ(copy.path, copy.buffer);
    FILEp_FlatLoc dialog{};
    dialog.kind = kFILELocSaveDialog;
    dialog.h = 40;
    // The kind is refused only after the bytes were copied, so a failed call has already changed
    // the target.
    EXPECT_EQ(ef::CopyFlatLoc(&dialog, &copy), 773);
    EXPECT_EQ(copy.h, 40); // the bytes stay copied
    EXPECT_EQ(Reports().back().code, 0x3005B);
    // The dialog kind that CopyFlatLoc refuses is accepted here with 0.
    EXPECT_EQ(ef::UpdateFlatLoc(&dialog), 0);
    path.path = nullptr;
    // The pointer is rebuilt from the kind alone, so it may be null beforehand.
    EXPECT_EQ(ef::UpdateFlatLoc(&path), 0);
    EXPECT_EQ(path.path, path.buffer);
}

TEST_F(FileSpecTest, LocationOfAFileRecord) {
    const FILEp_FlatLoc location = Location(3, 12, "media");
    Handle spec = nullptr;
    ASSERT_EQ(ef::New(&location, nullptr, &spec), 0);
    uint8_t name[256] = {};
    FILEp_FlatLoc out{};
    // Preset to another kind to show that the call replaces it. The name pointer, in contrast,
    // must be supplied, because the name is written to the caller's memory.
    out.kind = kFILELocPath;
    out.name = name;
    // The second argument selects the form wanted: 1 is refused with 780 for this record, 0 gives
    // directory and name.
    EXPECT_EQ(ef::InqLocSpec(spec, 1, &out), 780);
    EXPECT_EQ(ef::InqLocSpec(spec, 0, &out), 0);
    EXPECT_EQ(out.kind, 0);
    EXPECT_EQ(out.vRefNum, 3);
    EXPECT_EQ(out.parID, 12);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "media");
    FILEp_FlatLoc best{};
    EXPECT_EQ(ef::InqBestLoc(spec, &best), 0);
    // InqBestLoc needs no name memory from the caller, as it keeps the name in the location's own
    // buffer.
    EXPECT_EQ(best.name, reinterpret_cast<uint8_t*>(best.buffer));
    EXPECT_EQ(best.buffer[0], 5);
    // The location made from it gives the same item back.
    Handle again = nullptr;
    ASSERT_EQ(ef::New(&best, nullptr, &again), 0);
    EXPECT_EQ(Record(again).parentId, 12);
    EXPECT_EQ(ef::Dispose(again), 0);
    EXPECT_EQ(ef::Dispose(spec), 0);
}

} // namespace
