// Tests of the disc data-file building blocks and the named colour table.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/image/tests/FormatterDouble.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/session/engine/DiscDataFiles.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace disc_data_files_test {

TEST(DiscDataFiles, SplitFolderPath) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"\\Movies\\\\Extras\\", {"Movies", "Extras"}},
        {"Movies", {"Movies"}},
        {"\\", {}},
        {"", {}},
        {"a\\b\\c", {"a", "b", "c"}},
    };
    for (const auto& [path, expected] : cases) {
        std::vector<std::string> names{"kept"};
        SplitFolderPath(path, names);
        ASSERT_EQ(names.front(), "kept"); // appended after what the list held
        EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()), expected) << path;
    }
}

// The rows the table is checked by, and every entry against ImageMagick's colour of the same name.
TEST(DiscDataFiles, NamedColours) {
    const std::pair<uint32_t, uint32_t> rows[] = {
        {0, 0xF0F8FF},  {7, 0x000000},   {9, 0x0000FF},   {50, 0x808080},  {51, 0x008000},
        {76, 0x00FF00}, {113, 0xFF0000}, {136, 0xFFFFFF}, {139, 0x9ACD32},
    };
    for (const auto& [index, rgb] : rows) EXPECT_EQ(GetNamedColour(index), rgb) << index;
    EXPECT_STREQ(GetNamedColourName(0), "AliceBlue");
    EXPECT_STREQ(GetNamedColourName(50), "Gray");
    EXPECT_STREQ(GetNamedColourName(51), "Green");
    EXPECT_STREQ(GetNamedColourName(76), "Lime");
    EXPECT_STREQ(GetNamedColourName(139), "YellowGreen");
    EXPECT_EQ(GetNamedColour(140), 0u);
    EXPECT_EQ(GetNamedColour(0xFFFFFFFFu), 0u);

    // ImageMagick's colours by lower-case name: its SVG value where it lists one, else its first.
    FILE* pipe = popen("convert -list color 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    std::array<char, 4096> chunk{};
    while (size_t n = fread(chunk.data(), 1, chunk.size(), pipe)) listing.append(chunk.data(), n);
    ASSERT_EQ(pclose(pipe), 0) << "ImageMagick's convert is needed: " << listing;
    std::map<std::string, uint32_t> svg;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name, value;
        fields >> name >> value;
        unsigned r = 0, g = 0, b = 0;
        if (std::sscanf(value.c_str(), "srgb(%u,%u,%u)", &r, &g, &b) != 3) continue;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const uint32_t rgb = (r << 16) | (g << 8) | b;
        if (line.find("SVG") != std::string::npos)
            svg[name] = rgb;
        else
            svg.emplace(name, rgb);
    }
    std::string previous;
    for (uint32_t i = 0; i < 140; ++i) {
        std::string name = GetNamedColourName(i);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_LT(previous, name) << i; // alphabetical
        EXPECT_EQ(name.find("grey"), std::string::npos) << name;
        ASSERT_EQ(svg.count(name), 1u) << name;
        // ImageMagick's SVG "gray" is 0x7E7E7E; the CSS value 0x808080 is checked above.
        if (name != "gray") {
            EXPECT_EQ(GetNamedColour(i), svg[name]) << name;
        }
        previous = name;
    }
}

class DataFileEntries : public filespectest::FileSpecDrive {
protected:
    NodePtr tree_{new AVTree(InternName("DirEntry"))};
    Image::DirEntry top_{
        EditorLocator{tree_->AsMultiNode(), tree_->AsMultiNode(), AVUndoAccessor(), nullptr}};

    // Every entry at every depth; each also checked to be expanded.
    imagetest::Listing List() {
        imagetest::Listing listing = imagetest::ListEntries(top_);
        std::vector<Image::DirEntryArray> walk{top_.GetEntries()};
        while (!walk.empty()) {
            Image::DirEntryArray list = walk.back();
            walk.pop_back();
            for (uint32_t i = 0; i < list.GetCount(); ++i) {
                Image::DirEntry entry = list.GetEntry(i);
                EXPECT_TRUE(entry.GetExpanded()) << entry.GetPathname();
                walk.push_back(entry.GetEntries());
            }
        }
        return listing;
    }
};

// Ten files fill the first batch exactly: all are listed, with the empty folder beside them.
TEST_F(DataFileEntries, FoldersAtEveryDepth) {
    for (int i = 0; i < 10; ++i) MakeHostFile("data/ten/f" + std::to_string(i) + ".txt", "x");
    MakeHostFile("data/top.txt", "top");
    std::filesystem::create_directories(Host() / "data" / "empty");
    Image::DirEntryArray entries = top_.GetEntries();
    AddFolderEntries(FileSpec("T:\\data"), entries);
    imagetest::Listing expected{{"top.txt", {false, false, "T:\\data\\top.txt"}},
                                {"empty", {true, false, "T:\\data\\empty"}},
                                {"ten", {true, false, "T:\\data\\ten"}}};
    for (int i = 0; i < 10; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        expected["ten\\" + name] = {false, false, "T:\\data\\ten\\" + name};
    }
    EXPECT_EQ(List(), expected);

    AddFileEntry(FileSpec("T:\\data\\top.txt"), entries);
    EXPECT_EQ(entries.GetCount(), 4u);
    EXPECT_FALSE(entries.GetEntry(3).GetIsDirectory());
}

// A link back to its own parent is listed but not entered: the walk ends.
TEST_F(DataFileEntries, LinkedFolderNotEntered) {
    MakeHostFile("loop/a.txt", "a");
    std::filesystem::create_directory_symlink(Host() / "loop", Host() / "loop" / "back");
    Image::DirEntryArray entries = top_.GetEntries();
    AddFolderEntries(FileSpec("T:\\loop"), entries);
    EXPECT_EQ(List(), (imagetest::Listing{{"a.txt", {false, false, "T:\\loop\\a.txt"}},
                                          {"back", {true, false, "T:\\loop\\back"}}}));
}

TEST_F(DataFileEntries, MissingFolderIsTheFileError) {
    Image::DirEntryArray entries = top_.GetEntries();
    EXPECT_EQ(filespectest::RaisedBy([&] { AddFolderEntries(FileSpec("T:\\none"), entries); }),
              "FileError -16019 [T:\\none]");
}

} // namespace disc_data_files_test
