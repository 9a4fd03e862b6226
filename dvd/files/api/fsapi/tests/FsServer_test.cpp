// Tests of BASE_SERVER and BASE_LOCAL_SERVER: name lookup, shared volume table, default answers, dumps.
#include "dvd/files/api/fsapi/BaseServer.h"

#include <gtest/gtest.h>

#include <string>

#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/files/api/fsapi/tests/FsTestObjects.h"
#include "dvd/files/api/fsapi/tests/FsTestOutput.h"

namespace {

using fstest::Live;
using fstest::Output;
using fstest::Stamped;
using fstest::TestLocalServer;
using fstest::TestVolume;

// Every test starts and ends without a shared table; the scans list C: and D:.
class FsLocalServerTest : public testing::Test {
protected:
    // The table is shared by all local servers, so a temporary one is enough to empty it. The
    // drive list and the scan counter are static too; resetting them lets a test change the list
    // and lets it check absolute scan counts.
    void SetUp() override {
        BASE_LOCAL_SERVER().releaseVolumes();
        TestLocalServer::Drives() = {"C:", "D:"};
        TestLocalServer::Scans() = 0;
    }
    // Runs after the test body's locals are destroyed, so once the table is released, no volume or
    // server may be left. A count above zero means that a reference was leaked or an object was
    // not deleted.
    void TearDown() override {
        BASE_LOCAL_SERVER().releaseVolumes();
        EXPECT_EQ(Live().volumes, 0);
        EXPECT_EQ(Live().servers, 0);
    }
};

TEST(FsServerTest, CompareNames) {
    struct Row {
        const char* a;
        const char* b;
        int32_t length;
        bool exact;
        bool equal;
    };
    // The length is an upper limit, and the comparison also ends where both strings end: "ab" and
    // "AB" match at length 5. A string that ends earlier than the other differs, as "a" and "ab"
    // do at length 2. With length 0 nothing is compared, so even "x" and "y" are equal under exact
    // case.
    const Row rows[] = {
        {"c:\\x", "C:", 2, false, true},   {"c:\\x", "C:", 2, true, false},
        {"C:\\x", "C:", 2, true, true},    {"abc", "ABD", 2, false, true},
        {"abc", "ABD", 3, false, false},   {"ab", "AB", 5, false, true},
        {"a", "ab", 2, false, false},      {"x", "y", 0, true, true},
        {"\xE9", "\xC9", 1, false, false}, // only ASCII letters fold
    };
    for (const Row& row : rows) {
        EXPECT_EQ(BASE_SERVER::compareNames(row.a, row.b, row.length, row.exact) == 0, row.equal)
            << row.a << " / " << row.b << " " << row.length;
    }
    // The result is 1 although "abc" sorts before "abd", so callers may test it against zero but
    // must not take its sign as an ordering as they could with strcmp.
    EXPECT_EQ(BASE_SERVER::compareNames("abc", "abd", 3, false), 1);
}

// Only the part of the path before the first backslash is matched against the volume names, so
// "d:\movies\a.mpg" is looked up as "d:". The last argument asks for exact case.
TEST_F(FsLocalServerTest, LookupVolumeByNameFoldsCaseOnlyWithoutExactCase) {
    TestLocalServer server;
    BASE_VOLUME* volume = nullptr;
    EXPECT_EQ(server.lookupVolumeByName(&volume, "d:\\movies\\a.mpg", false, false), 0);
    ASSERT_NE(volume, nullptr);
    char name[8];
    EXPECT_EQ(volume->getName(name, 8), 0);
    EXPECT_STREQ(name, "D:");
    EXPECT_EQ(volume->getReferenceCount(), 1); // no reference added for the caller
    EXPECT_EQ(TestLocalServer::Scans(), 1);

    // Cleared so that the pointer from the successful lookup cannot hide what the failing one does
    // to the output.
    volume = nullptr;
    const std::string output =
        Output([&] { EXPECT_EQ(server.lookupVolumeByName(&volume, "d:\\x", false, true), -16049); });
    EXPECT_EQ(output, ""); // -16049 is never reported
    EXPECT_EQ(volume, nullptr);
    // The code is also kept in the server, so a miss that prints nothing can still be read
    // afterwards.
    EXPECT_EQ(server.getRetval(), -16049);
    EXPECT_EQ(server.lookupVolumeByName(&volume, "D:\\x", false, true), 0);
    EXPECT_EQ(server.lookupVolumeByName(&volume, "C:", false, true), 0); // no backslash at all
}

TEST_F(FsLocalServerTest, NamesOfAnotherLengthNeverMatch) {
    // The near matches stand before "C:" on purpose: a comparison that took a prefix for a match
    // would stop at "C" or "C:X" and return the wrong volume.
    TestLocalServer::Drives() = {"C", "C:X", "CD:", "C:"};
    TestLocalServer server;
    BASE_VOLUME* volume = nullptr;
    EXPECT_EQ(server.lookupVolumeByName(&volume, "c:\\a", false, false), 0);
    char name[8];
    volume->getName(name, 8);
    EXPECT_STREQ(name, "C:");
    // The name taken from the path is "CD", one character shorter than the listed "CD:".
    EXPECT_EQ(server.lookupVolumeByName(&volume, "CD\\a", false, false), -16049);
    // Here the name is "C:X:", one character longer than the listed "C:X", so a longer request
    // must not match either.
    EXPECT_EQ(server.lookupVolumeByName(&volume, "C:X:\\a", false, false), -16049);
}

TEST_F(FsLocalServerTest, ScansOnceMoreAfterAMissAndOnlyOnceWhenAskedToRescan) {
    TestLocalServer server;
    BASE_VOLUME* volume = nullptr;
    struct Row {
        const char* path;
        bool rescan;
        int32_t result;
        int scans; // scans made by this call
    };
    // The rows depend on their order, because they share one server and one table: the first row
    // fills the table that the second one finds.
    const Row rows[] = {
        {"C:\\a", false, 0, 1},      // empty table: the first getVolumes scans
        {"C:\\a", false, 0, 0},      // found in the table
        {"E:\\a", false, -16049, 1}, // a miss scans once more
        {"C:\\a", true, 0, 1},       // asked to rescan: exactly once
        {"E:\\a", true, -16049, 1},  // no second scan after the caller's
    };
    for (const Row& row : rows) {
        // The counter runs on over all rows, so each row is judged by the difference its own call
        // makes.
        const int before = TestLocalServer::Scans();
        EXPECT_EQ(server.lookupVolumeByName(&volume, row.path, row.rescan, false), row.result);
        EXPECT_EQ(TestLocalServer::Scans() - before, row.scans) << row.path << " " << row.rescan;
    }
}

TEST_F(FsLocalServerTest, NumberOfVolumesScansOnlyWhenEmptyOrAsked) {
    TestLocalServer server;
    int32_t count = 0;
    EXPECT_EQ(server.getNumberOfVolumes(&count, false), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(TestLocalServer::Scans(), 1);
    EXPECT_EQ(server.getNumberOfVolumes(&count, false), 0);
    EXPECT_EQ(TestLocalServer::Scans(), 1);
    // Changing the drive list does not touch the table by itself; the third drive shows up only
    // because the next call asks for a rescan.
    TestLocalServer::Drives() = {"C:", "D:", "E:"};
    EXPECT_EQ(server.getNumberOfVolumes(&count, true), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(TestLocalServer::Scans(), 2);
    EXPECT_EQ(BASE_LOCAL_SERVER::sharedVolumeCount(), 3);

    // Every local server sees the same table.
    TestLocalServer other;
    BASE_VOLUME* const* table = nullptr;
    EXPECT_EQ(other.getVolumes(&count, &table, false), 0);
    EXPECT_EQ(count, 3);
    // The pointers are compared, not the contents: the caller gets the shared array itself and not
    // a copy.
    EXPECT_EQ(table, TestLocalServer::Table());
    EXPECT_EQ(TestLocalServer::Scans(), 2);
}

TEST_F(FsLocalServerTest, ReleaseVolumesEmptiesTheTableAndALaterServerScansAgain) {
    {
        TestLocalServer server;
        int32_t count = 0;
        EXPECT_EQ(server.getNumberOfVolumes(&count, false), 0);
        EXPECT_EQ(Live().volumes, 2);
        // Releasing must free the volumes at once, while the server that scanned them is still
        // alive, and not wait for its destructor.
        EXPECT_EQ(server.releaseVolumes(), 0);
        EXPECT_EQ(BASE_LOCAL_SERVER::sharedVolumeCount(), 0);
        EXPECT_EQ(Live().volumes, 0);
    }
    TestLocalServer later;
    int32_t count = 0;
    EXPECT_EQ(later.getNumberOfVolumes(&count, false), 0);
    EXPECT_EQ(count, 2);
    // One scan came from the first server and one from this one, which found the table empty.
    EXPECT_EQ(TestLocalServer::Scans(), 2);
}

TEST_F(FsLocalServerTest, AnExistingServerStillWorksAfterReleaseVolumes) {
    // The table is freed under a live server: it is treated as empty and made again.
    TestLocalServer server;
    int32_t count = 0;
    EXPECT_EQ(server.getNumberOfVolumes(&count, false), 0);
    EXPECT_EQ(server.releaseVolumes(), 0);
    BASE_VOLUME* volume = nullptr;
    EXPECT_EQ(server.lookupVolumeByName(&volume, "D:\\x", false, false), 0);
    ASSERT_NE(volume, nullptr);
    // The first count made one scan, and the lookup after the release made the second because the
    // table was empty again.
    EXPECT_EQ(TestLocalServer::Scans(), 2);
    EXPECT_EQ(server.releaseVolumes(), 0);
    // Not deleted here: once it is set, the table owns the reference, and the release in TearDown
    // frees the volume.
    auto* held = new TestVolume(fstest::kTestType, "Z:");
    EXPECT_EQ(server.setVolume(0, held), 0); // also allocates a new table
    EXPECT_EQ(TestLocalServer::Table()[0], held);
}

TEST_F(FsLocalServerTest, ReleaseKeepsVolumesThatOthersHold) {
    TestLocalServer server;
    BASE_VOLUME* volume = nullptr;
    ASSERT_EQ(server.lookupVolumeByName(&volume, "C:\\", false, false), 0);
    // The lookup adds no reference for its caller, so the handle has to take one before the table
    // is released; otherwise the raw pointer would dangle.
    QSE_VOLUME held;
    held.assign(volume);
    EXPECT_EQ(server.releaseVolumes(), 0);
    // D: had no other holder and is gone; C: lives on with the handle's reference alone, until the
    // handle is destroyed at the end of the test.
    EXPECT_EQ(Live().volumes, 1);
    EXPECT_EQ(held.get()->getReferenceCount(), 1);
}

TEST_F(FsLocalServerTest, SetVolumeReplacesAndRefusesBadIndexes) {
    TestLocalServer server;
    auto* first = new TestVolume(fstest::kTestType, "C:");
    auto* second = new TestVolume(fstest::kTestType, "D:");
    EXPECT_EQ(server.setVolume(3, first), 0);
    // Setting the same volume in the same slot again must neither add a second reference nor drop
    // the last one, which would delete the volume while it is being stored.
    EXPECT_EQ(server.setVolume(3, first), 0);
    EXPECT_EQ(first->getReferenceCount(), 1);
    // Replacing drops the table's reference to the first volume and so deletes it; that pointer
    // must not be used from here on.
    EXPECT_EQ(server.setVolume(3, second), 0);
    EXPECT_EQ(Live().volumes, 1);
    // 32 and -1 lie just outside the valid indexes. The calls are wrapped to keep their error
    // reports out of the test log.
    Output([&] {
        EXPECT_EQ(server.setVolume(32, second), -16071);
        EXPECT_EQ(server.setVolume(-1, second), -16071);
    });
    // A null volume clears the slot. That no volume is left afterwards also shows that the refused
    // calls took no reference to the second one.
    EXPECT_EQ(server.setVolume(3, nullptr), 0);
    EXPECT_EQ(Live().volumes, 0);
}

TEST_F(FsLocalServerTest, LocalAnswers) {
    TestLocalServer server;
    // The outputs in this test start with values other than the expected ones, so a call that
    // returns 0 without writing its result would fail.
    char name[4] = "abc";
    EXPECT_EQ(server.getName(name, 4), 0);
    EXPECT_STREQ(name, "");
    uint32_t address = 5;
    EXPECT_EQ(server.getAddr(nullptr, &address), 0);
    EXPECT_EQ(address, 0u);
    bool offLine = true;
    EXPECT_EQ(server.isOffLine(&offLine), 0);
    EXPECT_FALSE(offLine);
    EXPECT_EQ(server.login("u", "p"), 0);
    EXPECT_EQ(server.logout(), 0);
    bool flag = true;
    EXPECT_EQ(server.serverFlag(&flag), 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(server.spareValueA(), 2147483647);
    EXPECT_EQ(server.spareValueB(), 0);
    EXPECT_EQ(server.getServerType(), 4);

    // The plain class is used here because it has no drive scan of its own: rescanVolumes answers
    // with not implemented.
    BASE_LOCAL_SERVER base(4);
    const std::string output = Output([&] {
        EXPECT_EQ(base.rescanVolumes(), -16063);
        EXPECT_EQ(base.setWorkingDir("C:\\"), -16063);
    });
    EXPECT_EQ(Stamped(output), "Operation: \"rescanVolumes\", File: \"api\\fsapi\\base\\base_local_server\", "
                               "Line: \"#\", Date: \"#\" Time: \"#\" not implemented for ST_NT_LOCAL!!\n"
                               "EXCEPTION: Not Implemented File err -16063\n"
                               "Operation: \"setWorkingDir\", File: \"api\\fsapi\\base\\base_local_server\", "
                               "Line: \"#\", Date: \"#\" Time: \"#\" not implemented for ST_NT_LOCAL!!\n"
                               "EXCEPTION: Not Implemented File err -16063\n");
    // The table is empty, so counting needs a scan; the scan's error is passed on, and the count
    // is still set to 0 instead of keeping the 5.
    int32_t count = 5;
    Output([&] { EXPECT_EQ(base.getNumberOfVolumes(&count, false), -16063); });
    EXPECT_EQ(count, 0);
}

TEST(FsServerTest, BaseServerOperationsAreNotImplemented) {
    // The type passed to the constructor picks the name in the reports: 7 is printed as ST_FTP, as
    // 4 is printed as ST_NT_LOCAL.
    BASE_SERVER server(7);
    std::string output = Output([&] { EXPECT_EQ(server.init(), -16063); });
    EXPECT_EQ(Stamped(output), "Operation: \"init()\", File: \"api\\fsapi\\base\\base_server\", Line: \"#\", "
                               "Date: \"#\" Time: \"#\" not implemented for ST_FTP!!\n"
                               "EXCEPTION: Not Implemented File err -16063\n");
    int32_t count = 0;
    BASE_VOLUME* volume = nullptr;
    BASE_VOLUME* const* table = nullptr;
    BASE_DIR_ENTRY* entry = nullptr;
    bool flag = false;
    uint32_t word = 0;
    // All the reports are gathered in one string, which is then searched for the operation names.
    output = Output([&] {
        EXPECT_EQ(server.init("a", 0), -16063);
        EXPECT_EQ(server.init(u"a", "b", "c", 1, 2, 3), -16063);
        EXPECT_EQ(server.init("a", "b", "c"), -16063);
        EXPECT_EQ(server.getAddr(nullptr, &word), -16063);
        EXPECT_EQ(server.login("u", "p"), -16063);
        EXPECT_EQ(server.logout(), -16063);
        EXPECT_EQ(server.setPassword("u", "o", "n"), -16063);
        EXPECT_EQ(server.getUserID("u", &word), -16063);
        EXPECT_EQ(server.getGroupID("g", &word), -16063);
        EXPECT_EQ(server.getUserName(1, nullptr, 0), -16063);
        EXPECT_EQ(server.getGroupName(1, nullptr, 0), -16063);
        EXPECT_EQ(server.getNumberOfVolumes(&count, false), -16063);
        EXPECT_EQ(server.getVolumes(&count, &table, false), -16063);
        EXPECT_EQ(server.lookupVolume(0, &volume, false), -16063);
        EXPECT_EQ(server.lookupVolumeByName(&volume, "C:\\", false, false), -16063);
        EXPECT_EQ(server.getSystemVolume(&volume), -16063);
        EXPECT_EQ(server.lookup("C:\\", &entry, 0), -16063);
        EXPECT_EQ(server.lookupw(u"C:\\", &entry), -16063);
        EXPECT_EQ(server.lookupFileChannel("C:\\", 0, nullptr, nullptr), -16063);
        EXPECT_EQ(server.isOffLine(&flag), -16063);
        EXPECT_EQ(server.resolveAlias(&entry, "x", 0), -16063);
    });
    for (const char* operation :
         {"init", "getAddr", "login", "logout", "setPassword", "getUserID", "getGroupID", "getUserName",
          "getGroupName", "getNumberOfVolumes", "getVolumes", "lookupVolume", "getSystemVolume", "lookup",
          "lookupw", "lookupFileChannel", "isOffLine", "resolveAlias"}) {
        // The closing quote is part of the search text, so "lookup" cannot be satisfied by a
        // report for "lookupVolume". The three init overloads with arguments share one entry.
        EXPECT_NE(output.find("Operation: \"" + std::string(operation) +
                              "\", File: "
                              "\"api\\fsapi\\base\\base_server\""),
                  std::string::npos)
            << operation;
    }
    // Unlike the operations above, these two succeed on the base class: there is nothing to
    // release, and the name is empty.
    EXPECT_EQ(server.releaseVolumes(), 0);
    char name[4] = "abc";
    EXPECT_EQ(server.getName(name, 4), 0);
    EXPECT_STREQ(name, "");
    // Quiet mode suppresses the report that logout printed before.
    server.setQuiet(true);
    EXPECT_EQ(Output([&] { server.logout(); }), "");
}

TEST(FsServerTest, BaseServerDump) {
    BASE_SERVER server(4);
    // The first argument is the indentation in spaces: the heading starts at 3 and its fields at
    // 6.
    const std::string output = Output([&] { EXPECT_EQ(server.dump(3, true), 0); });
    EXPECT_EQ(output, "   BASE_SERVER\n"
                      "      retval:             0x00000000\n"
                      "      OSRetval:           0x00000000\n"
                      "      fnoAccessors:       0x00000000\n"
                      "      name:               \n"
                      "      numVols:            0x00000000\n"
                      "      Server Type:        ST_NT_LOCAL\n");
}

TEST_F(FsLocalServerTest, LocalServerDump) {
    TestLocalServer server(10);
    int32_t count = 0;
    // Fills the shared table first, so that the dump has two volumes to show.
    server.getNumberOfVolumes(&count, false);
    std::string output = Output([&] { EXPECT_EQ(server.dump(0, false), 0); });
    EXPECT_EQ(output, "BASE_LOCAL_SERVER\n"
                      "   staticNumVols:      0x00000002\n"
                      "   Server Type:        ST_SERVER_UNKNOWN\n");
    // With the second argument true the dump also goes through the volumes; with false it gave
    // just their number.
    output = Output([&] { EXPECT_EQ(server.dump(0, true), 0); });
    int volumes = 0;
    // The search text includes the line breaks and the indentation, so it counts only whole
    // heading lines. Each search starts one character after the last hit, or it would find the
    // same heading forever.
    for (std::string::size_type at = output.find("\n      BASE_VOLUME\n"); at != std::string::npos;
         at = output.find("\n      BASE_VOLUME\n", at + 1)) {
        ++volumes;
    }
    EXPECT_EQ(volumes, 2);
}

TEST_F(FsLocalServerTest, DestroyingAServerStillHeldIsReported) {
    // Made on the heap so that the destructor runs inside the capture. The added reference is
    // never given back, which is what the destructor reports; the server is destroyed all the
    // same, as the live count in TearDown confirms.
    auto* server = new TestLocalServer;
    server->addReference();
    EXPECT_EQ(Output([&] { delete server; }), "EXCEPTION: Unknown error File err -16052\n");
}

} // namespace
