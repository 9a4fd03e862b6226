// Tests of types and creators from names: the extension table's order and letter case, creators
// left alone, mapping routines before the table, the capacities and their reports, and setting the
// type of a file or a directory on T:.
#include "FileItemsFixture.h"

#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/file/FileTypeMap.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

namespace ef = elvast::file;
using ::testing::HasSubstr;

constexpr int32_t kMapTypeA = 0x41414141;   // 'AAAA'
constexpr int32_t kMapTypeB = 0x42424242;   // 'BBBB'
constexpr int32_t kMapCreator = 0x43524541; // 'CREA'
constexpr int32_t kMapRoutineType = 0x524F5554;

// What the mapping routines below were asked, in call order.
struct MapCall {
    void* user;
    Handle spec;
    std::string name;
    std::string ext;
};
std::vector<MapCall> g_typeMapCalls;

// Answers found with its user value as the type for ".mov", nothing for other extensions.
int32_t AnswerMovType(void* user, Handle spec, const char* name, const char* ext, int32_t* type,
                      int32_t* creator, Boolean* found) {
    g_typeMapCalls.push_back({user, spec, name, ext});
    if (std::string(ext) != ".mov") return 0;
    *type = static_cast<int32_t>(reinterpret_cast<intptr_t>(user));
    *creator = kMapCreator;
    *found = 1;
    return 0;
}

// Never answers.
int32_t AnswerNoType(void* user, Handle spec, const char* name, const char* ext, int32_t*, int32_t*,
                     Boolean*) {
    g_typeMapCalls.push_back({user, spec, name, ext});
    return 0;
}

void* MapUser(intptr_t value) {
    return reinterpret_cast<void*>(value);
}

class TypeMapTest : public filetest::ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        g_typeMapCalls.clear();
    }
    void TearDown() override {
        g_typeMapCalls.clear();
        ItemsTest::TearDown();
    }
    struct Answer {
        int32_t type;
        int32_t creator;
        Boolean found;
    };
    // The lookup of a name with the outputs preset to (-7, -9).
    static Answer FromName(const char* name) {
        Answer answer{-7, -9, 2};
        EXPECT_EQ(ef::InqFileTypeFromName(name, &answer.type, &answer.creator, &answer.found), 0);
        return answer;
    }
};

TEST_F(TypeMapTest, NewestEntryWinsComparedInLowerCase) {
    ASSERT_EQ(ef::AddExtensionMap(".avi", kMapTypeA, kMapCreator), 0);
    ASSERT_EQ(ef::AddExtensionMap(".AVI", kMapTypeB, 0), 0);
    Answer answer = FromName("a.AVI");
    EXPECT_EQ(answer.type, kMapTypeB);
    EXPECT_EQ(answer.creator, -9); // the newest entry leaves the creator as it was
    EXPECT_EQ(answer.found, 1);
    // A file on the drive: the file system gives type 0 and creator 0, the map overrides the type.
    Touch("a.AVI");
    Handle spec = Spec("T:\\a.AVI");
    ASSERT_NE(spec, nullptr);
    int32_t type = 0;
    int32_t creator = -1;
    EXPECT_EQ(ef::InqFileType(spec, &type, &creator), 0);
    EXPECT_EQ(type, kMapTypeB);
    EXPECT_EQ(creator, 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(TypeMapTest, CreatorZeroKeepsTheCreatorTheFileSystemGave) {
    ASSERT_EQ(ef::AddExtensionMap(".wav", kMapTypeA, 0), 0);
    ASSERT_EQ(ef::AddExtensionMap(".jpg", kMapTypeB, kMapCreator), 0);
    Handle spec = Spec("T:\\take.WAV");
    ASSERT_NE(spec, nullptr);
    // A record whose creator is known while its type is not: the lookup asks nothing of the file
    // system and lets the map answer.
    Record(spec).creator = 0x46535953; // 'FSYS'
    int32_t type = 0;
    int32_t creator = 0;
    EXPECT_EQ(ef::InqFileType(spec, &type, &creator), 0);
    EXPECT_EQ(type, kMapTypeA);
    EXPECT_EQ(creator, 0x46535953);
    // An entry with a creator replaces it.
    Handle picture = Spec("T:\\still.jpg");
    ASSERT_NE(picture, nullptr);
    Record(picture).creator = 0x46535953;
    EXPECT_EQ(ef::InqFileType(picture, &type, &creator), 0);
    EXPECT_EQ(type, kMapTypeB);
    EXPECT_EQ(creator, kMapCreator);
}

TEST_F(TypeMapTest, EntriesKeepTheirFirstEightBytesAndEmptyOnesAddNothing) {
    ASSERT_EQ(ef::AddExtensionMap("", kMapTypeA, 0), 0);
    ASSERT_EQ(ef::AddExtensionMap(nullptr, kMapTypeA, 0), 0);
    ASSERT_EQ(ef::AddExtensionMap(".ABCDEFGHIJ", kMapTypeA, 0), 0);
    ASSERT_EQ(ef::AddExtensionMap("txt", kMapTypeB, 0), 0); // without its full stop: never matches a name
    EXPECT_EQ(FromName("x.abcdefg").type, kMapTypeA);
    EXPECT_EQ(FromName("x.abcdefghij").found, 0);
    EXPECT_EQ(FromName("x.txt").found, 0);
    // The empty ones took no room: 126 more entries fit.
    for (int i = 2; i < ef::kMostExtensionEntries; ++i) ASSERT_EQ(ef::AddExtensionMap(".e", i, 0), 0) << i;
    EXPECT_EQ(ef::AddExtensionMap(".f", 1, 0), 10);
}

TEST_F(TypeMapTest, RegisteredRoutineWinsOverTheTableAndItsRemovalRestoresIt) {
    ASSERT_EQ(ef::AddExtensionMap(".mov", kMapTypeA, 0), 0);
    ASSERT_EQ(ef::AddFiletypeMapFunc(AnswerNoType, MapUser(1)), 0);
    EXPECT_EQ(FromName("clip.mov").type, kMapTypeA); // a routine that does not answer leaves the table
    ASSERT_EQ(ef::AddFiletypeMapFunc(AnswerMovType, MapUser(kMapRoutineType)), 0);
    ASSERT_EQ(ef::AddFiletypeMapFunc(AnswerMovType, MapUser(kMapTypeB)), 0);
    g_typeMapCalls.clear();
    Answer answer = FromName("Clip.MOV");
    // Called from the last slot down: the newest routine answers first and ends the lookup.
    EXPECT_EQ(answer.type, kMapTypeB);
    EXPECT_EQ(answer.creator, kMapCreator);
    EXPECT_EQ(answer.found, 1);
    ASSERT_EQ(g_typeMapCalls.size(), 1u);
    EXPECT_EQ(g_typeMapCalls[0].name, "Clip.MOV");
    EXPECT_EQ(g_typeMapCalls[0].ext, ".mov");
    EXPECT_EQ(g_typeMapCalls[0].spec, nullptr);
    // With a file record the routine is given its handle.
    Handle spec = Spec("T:\\clip.mov");
    ASSERT_NE(spec, nullptr);
    Record(spec).creator = 0;
    g_typeMapCalls.clear();
    int32_t type = 0;
    EXPECT_EQ(ef::InqFileType(spec, &type, nullptr), 0);
    EXPECT_EQ(type, kMapTypeB);
    ASSERT_EQ(g_typeMapCalls.size(), 1u);
    EXPECT_EQ(g_typeMapCalls[0].spec, spec);
    EXPECT_EQ(g_typeMapCalls[0].name, "clip.mov");
    // Removal takes exactly the pair.
    EXPECT_EQ(ef::RemoveFiletypeMapFunc(AnswerMovType, MapUser(kMapTypeB)), 0);
    EXPECT_EQ(FromName("clip.mov").type, kMapRoutineType);
    EXPECT_EQ(ef::RemoveFiletypeMapFunc(AnswerMovType, MapUser(kMapRoutineType)), 0);
    EXPECT_EQ(FromName("clip.mov").type, kMapTypeA);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(TypeMapTest, FullTablesAnswer10AndAnUnknownRemovalOnlyWarns) {
    for (int i = 0; i < ef::kMostExtensionEntries; ++i) ASSERT_EQ(ef::AddExtensionMap(".x", i, 0), 0) << i;
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(ef::AddExtensionMap(".y", 1, 0), 10);
    for (int i = 0; i < ef::kMostMapRoutines; ++i)
        ASSERT_EQ(ef::AddFiletypeMapFunc(AnswerNoType, MapUser(i)), 0);
    EXPECT_EQ(ef::AddFiletypeMapFunc(AnswerNoType, MapUser(99)), 10);
    EXPECT_EQ(ef::RemoveFiletypeMapFunc(AnswerMovType, MapUser(0)), 0);
    EXPECT_EQ(ef::RemoveFiletypeMapFunc(AnswerNoType, MapUser(5)), 0);
    EXPECT_EQ(ef::RemoveFiletypeMapFunc(AnswerNoType, MapUser(5)), 0);
    const std::vector<filetest::Report> expected = {
        {0x3005E, 8, "too many file extension mapping table entries."},
        {0x3005F, 8, "too many filetype mapping functions."},
        {0x30060, 4, "filetype mapping function not found, and thus not removed."},
        {0x30060, 4, "filetype mapping function not found, and thus not removed."},
    };
    ASSERT_EQ(Reports().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Reports()[i].code, expected[i].code) << i;
        EXPECT_EQ(Reports()[i].severity, expected[i].severity) << i;
        EXPECT_EQ(Reports()[i].text, expected[i].text) << i;
    }
    // The freed slot takes the next registration.
    EXPECT_EQ(ef::AddFiletypeMapFunc(AnswerMovType, MapUser(kMapTypeA)), 0);
    EXPECT_EQ(FromName("a.mov").type, kMapTypeA);
}

TEST_F(TypeMapTest, NameWithoutFullStopCallsNothing) {
    ASSERT_EQ(ef::AddFiletypeMapFunc(AnswerNoType, MapUser(1)), 0);
    ASSERT_EQ(ef::AddExtensionMap(".", kMapTypeA, 0), 0);
    for (const char* name : {"README", "", static_cast<const char*>(nullptr)}) {
        Answer answer{-7, -9, 2};
        EXPECT_EQ(ef::InqFileTypeFromName(name, &answer.type, &answer.creator, &answer.found), 0);
        EXPECT_EQ(answer.found, 0);
        EXPECT_EQ(answer.type, -7);
        EXPECT_EQ(answer.creator, -9);
    }
    EXPECT_TRUE(g_typeMapCalls.empty());
    EXPECT_EQ(FromName("README.").type, kMapTypeA); // a final full stop is an extension of its own
    EXPECT_EQ(g_typeMapCalls.size(), 1u);
}

TEST_F(TypeMapTest, SetFileTypeRefusesDirectoriesAndCannotWriteFiles) {
    Folder("dir");
    Touch("dir/a.txt");
    Handle directory = Spec("T:\\dir");
    Handle file = Spec("T:\\dir\\a.txt");
    ASSERT_NE(directory, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ef::SetFileType(kMapTypeA, kMapCreator, directory), 769);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x3000A);
    EXPECT_EQ(Reports()[0].text, "unable to set file type of directory.");
    ClearReports();
    EXPECT_EQ(ef::SetFileType(kMapTypeA, kMapCreator, file), -4);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x3000A);
    EXPECT_THAT(Reports()[0].text, HasSubstr("setting type of file \"a.txt\""));
    int32_t type = -1;
    int32_t creator = -1;
    EXPECT_EQ(ef::InqFileType(file, &type, &creator), 0);
    EXPECT_EQ(type, 0); // the cached values stay as they were
    EXPECT_EQ(creator, 0);
    EXPECT_EQ(ef::SetFileType(kMapTypeA, kMapCreator, nullptr), 2);
}

} // namespace
