// Tests of FileError: the path and position it carries for each way it is built, and the raise functions.
#include "dvd/files/FileError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/tests/FsTestObjects.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"

namespace {

using filespectest::FileSpecDrive;

template <class Raise> FileError Caught(Raise raise) {
    try {
        raise();
    } catch (const FileError& error) {
        return error;
    }
    ADD_FAILURE() << "no FileError raised";
    return FileError(0, std::string());
}

TEST_F(FileSpecDrive, AFileErrorOfAnUnsetSpecHasAnEmptyPath) {
    const FileError error = Caught([] { ThrowFileError(-16019, FileSpec()); });
    EXPECT_EQ(error.GetPath(), "");
    EXPECT_EQ(error.GetDomain(), FourCharCode("MFer"));
    EXPECT_EQ(error.GetError(), -16019);
    EXPECT_EQ(error.GetPosition(), 0u);
    // No message of its own: the text is the domain's.
    EXPECT_STREQ(error.what(), "File err");
}

TEST_F(FileSpecDrive, AFileErrorOfASetSpecNamesItsFullPath) {
    MakeHostFile("dir/clip.mpg", "c");
    const FileError error =
        Caught([] { ThrowFileError(-16037, FileSpec("T:\\dir\\clip.mpg"), 0x89ABCDEFu, 0x12u); });
    EXPECT_EQ(error.GetPath(), "T:\\dir\\clip.mpg");
    EXPECT_EQ(error.GetError(), -16037);
    EXPECT_EQ(error.GetPositionLow(), 0x89ABCDEFu);
    EXPECT_EQ(error.GetPositionHigh(), 0x12u);
    EXPECT_EQ(error.GetPosition(), 0x1289ABCDEFull);

    const FileError copy(error);
    EXPECT_EQ(copy.GetPath(), "T:\\dir\\clip.mpg");
    EXPECT_EQ(copy.GetPosition(), 0x1289ABCDEFull);
    EXPECT_EQ(copy.GetDomain(), FourCharCode("MFer"));
}

TEST_F(FileSpecDrive, TheFormsThatTakeAPathText) {
    const FileError plain = Caught([] { ThrowFileErrorForPath(-16019, "C:\\missing.vob", 5, 0); });
    EXPECT_EQ(plain.GetPath(), "C:\\missing.vob");
    EXPECT_EQ(plain.GetPosition(), 5u);

    FileError edited(-16054, "C:\\a", 0, 0);
    edited.SetPath("C:\\b");
    EXPECT_EQ(edited.GetPath(), "C:\\b");

    const FileError withMessage(-16053, std::string("Read failed"), std::string("C:\\x.bin"), 0, 1);
    EXPECT_STREQ(withMessage.what(), "Read failed");
    EXPECT_EQ(withMessage.GetPath(), "C:\\x.bin");
    EXPECT_EQ(withMessage.GetPosition(), uint64_t{1} << 32);
}

// The record's code and text go into the error; its own domain does not.
TEST_F(FileSpecDrive, MessageRecordsKeepTheFileDomain) {
    MakeHostFile("img.iso", "i");
    static const TesmarMessage record(-4711, FourCharCode("DVer"), "Image could not be written");
    const FileError forSpec = Caught([] { ThrowFileErrorMessage(record, FileSpec("T:\\img.iso"), 2048, 0); });
    EXPECT_EQ(forSpec.GetDomain(), FourCharCode("MFer"));
    EXPECT_EQ(forSpec.GetError(), -4711);
    EXPECT_STREQ(forSpec.what(), "Image could not be written");
    EXPECT_EQ(forSpec.GetPath(), "T:\\img.iso");
    EXPECT_EQ(forSpec.GetPosition(), 2048u);

    const FileError forPath = Caught([] { ThrowFileErrorMessageForPath(record, "D:\\out.img"); });
    EXPECT_EQ(forPath.GetDomain(), FourCharCode("MFer"));
    EXPECT_EQ(forPath.GetPath(), "D:\\out.img");
    EXPECT_STREQ(forPath.what(), "Image could not be written");

    static const TesmarMessage silent(-1, FourCharCode("KVer"), nullptr);
    EXPECT_EQ(Caught([] { ThrowFileErrorMessageForPath(silent, "p"); }).GetPath(), "p");
}

// A spec whose entry cannot tell its path still gives a FileError, with an empty path: the error
// raised while reading it is swallowed.
// A file-system result: 0 passes; any other code is raised as it is in the file domain, naming no
// path (it is a plain engine error, not a FileError).
TEST(FileError, FileSystemResultsOtherThanZeroAreRaisedInTheFileDomain) {
    EXPECT_NO_THROW(ThrowIfFileSystemError(0));
    for (const int32_t code : {-16019, -16039, 1}) {
        try {
            ThrowIfFileSystemError(code);
            ADD_FAILURE() << code << " raised nothing";
        } catch (const FileError&) {
            ADD_FAILURE() << code << " raised a FileError";
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetError(), code);
            EXPECT_EQ(error.GetDomain(), FourCharCode("MFer"));
        }
    }
}

TEST(FileError, APathThatCannotBeReadIsLeftEmpty) {
    using namespace fstest;
    TheTestFileSystem();
    fstest::Node root;
    root.folder = true;
    fstest::Node* node = &root;
    for (int i = 0; i < 40; ++i) node = node->add("level", true, i + 1);
    auto* volume = new TestVolume(kTestType, "TESTVOL");
    auto* entry = new TestEntry();
    entry->standFor(node, volume);
    const FileSpec deep{FsHandle(0, entry)};
    ASSERT_TRUE(deep.IsSet());
    EXPECT_EQ(filespectest::RaisedBy([&] { (void)deep.GetPath(); }), "KV_X MFer -16021");
    const FileError error = Caught([&] { ThrowFileError(-16000, deep); });
    EXPECT_EQ(error.GetPath(), "");
    EXPECT_EQ(error.GetError(), -16000);
}

} // namespace
