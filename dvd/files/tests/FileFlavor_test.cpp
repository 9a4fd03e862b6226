// Tests of file flavours and the base file filter.
#include <gtest/gtest.h>

#include "dvd/files/FileFlavors.h"
#include "dvd/files/FileSpec.h"

namespace {

TEST(FileFlavor, EqualsComparesCodeAndNameButNotSecondText) {
    const FileFlavor tiff("TIFF", 0x54494646, "*.tif;*.tiff");
    const struct {
        FileFlavor other;
        bool equal;
    } rows[] = {
        {FileFlavor("TIFF", 0x54494646, "*.tif"), true}, // second text differs
        {FileFlavor("TIFF", 0x54494646, ""), true},
        {FileFlavor("tiff", 0x54494646, "*.tif;*.tiff"), false}, // names compare byte for byte
        {FileFlavor("TIFF", 0x54494647, "*.tif;*.tiff"), false},
        {FileFlavor("TIFF ", 0x54494646, "*.tif;*.tiff"), false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(tiff.Equals(row.other), row.equal) << row.other.GetName() << " " << row.other.GetCode();
        EXPECT_EQ(row.other.Equals(tiff), row.equal);
    }
}

TEST(FileFlavor, SettersClearTheOtherFields) {
    FileFlavor flavor("MPEG", 7, "*.mpg");
    flavor.SetName("Movies");
    EXPECT_EQ(flavor.GetName(), "Movies");
    EXPECT_EQ(flavor.GetCode(), 0u);
    EXPECT_EQ(flavor.GetSecondText(), "");

    flavor = FileFlavor("MPEG", 7, "*.mpg");
    flavor.SetCode(9);
    EXPECT_EQ(flavor.GetCode(), 9u);
    EXPECT_EQ(flavor.GetName(), "");
    EXPECT_EQ(flavor.GetSecondText(), "");
}

TEST(FileFlavor, AssignCopiesAllThreeAndDefaultIsEmpty) {
    FileFlavor flavor;
    EXPECT_EQ(flavor.GetName(), "");
    EXPECT_EQ(flavor.GetCode(), 0u);
    flavor.Assign(FileFlavor("WAV", 0x57415645, "*.wav"));
    const FileFlavor& view = flavor;
    EXPECT_EQ(view.GetName(), "WAV");
    EXPECT_EQ(flavor.GetName(), "WAV");
    EXPECT_EQ(flavor.GetCode(), 0x57415645u);
    EXPECT_EQ(flavor.GetSecondText(), "*.wav");
}

TEST(FileFlavor, BaseFilterAcceptsEverythingAndIsInactive) {
    FileFilter filter;
    EXPECT_TRUE(filter.Accept(FileSpec()));
    EXPECT_FALSE(filter.IsActive());
}

} // namespace
