// Tests of the exported custom-data class: texts through the Memory Service, empty and replaced
// texts, assignment, and the module's dynamic symbols (read with nm).
#include "encoder/gildane/plugin/CustomData.h"

#include <cstdio>
#include <set>
#include <string>

#include "encoder/gildane/tests/GildaneTestServices.h"

#include <gtest/gtest.h>

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;

// Adds nothing to the base fixture but gives these tests a suite name of their own. The base
// supplies baseline_, the count of live framework blocks that the tests measure against.
class CustomDataTest : public GildaneTest {};

// Reads the text in two calls, the length first and the characters second, passing null for the
// part not wanted. The length leaves out the terminator, so the buffer has one unit more. Its x
// filling makes the check on text[length] fail unless GetName itself wrote the terminator.
std::u16string CustomNameOf(const VCustomData& data) {
    uint32_t length = 99;
    data.GetName(nullptr, &length);
    std::u16string text(length + 1, u'x');
    data.GetName(text.data(), nullptr);
    EXPECT_EQ(text[length], u'\0');
    text.resize(length);
    return text;
}

std::u16string CustomValueOf(const VCustomData& data) {
    uint32_t length = 99;
    data.GetData(nullptr, &length);
    std::u16string text(length + 1, u'x');
    data.GetData(text.data(), nullptr);
    text.resize(length);
    return text;
}

TEST_F(CustomDataTest, AnEmptyNameHasLengthZeroAndCopiesTheTerminator) {
    VCustomData data;
    data.SetName(u"");
    uint32_t length = 99;
    data.GetName(nullptr, &length);
    EXPECT_EQ(length, 0u);
    // The first x must give way to the terminator and the second must survive, so copying an empty
    // text writes exactly one unit.
    char16_t buffer[2] = {u'x', u'x'};
    data.GetName(buffer, &length);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(buffer[1], u'x');
    EXPECT_EQ(LiveFrameworkAllocations(), baseline_ + 1) << "the empty text is a block of its own";
}

TEST_F(CustomDataTest, SettingAgainFreesTheFirstText) {
    VCustomData data;
    data.SetName(u"first");
    data.SetData(u"value");
    EXPECT_EQ(LiveFrameworkAllocations(), baseline_ + 2);
    // Replacing the name must free the block of "first". The count stays at two, one block for the
    // name and one for the value; a kept old block would make it three.
    data.SetName(u"second name");
    EXPECT_EQ(LiveFrameworkAllocations(), baseline_ + 2);
    EXPECT_EQ(CustomNameOf(data), u"second name");
    EXPECT_EQ(CustomValueOf(data), u"value");
}

TEST_F(CustomDataTest, AssignmentGivesTheTargetItsOwnCopies) {
    VCustomData target;
    target.SetName(u"old");
    {
        VCustomData source;
        source.SetName(u"chapter");
        source.SetData(u"12");
        // The target already holds "old", which has to be freed here. The source dies at the end
        // of this scope, so texts that were merely shared would be gone when they are read below.
        target = source;
        const VCustomData& same = target;
        // Assigning an object to itself must keep its texts. An operator that freed them before
        // copying would lose "chapter" and "12".
        target = same;
    }
    EXPECT_EQ(CustomNameOf(target), u"chapter");
    EXPECT_EQ(CustomValueOf(target), u"12");
    EXPECT_EQ(LiveFrameworkAllocations(), baseline_ + 2);
    // An absent text stays absent and reads as empty.
    VCustomData empty;
    target = empty;
    EXPECT_EQ(CustomNameOf(target), u"");
    EXPECT_EQ(LiveFrameworkAllocations(), baseline_);
}

TEST_F(CustomDataTest, ShortMemoryLeavesTheTextAbsent) {
    VCustomData data;
    data.SetName(u"kept");
    // With 0 the very next framework allocation fails; -1 ends the shortage. The failed call still
    // drops the old text, so the name reads as empty and not as "kept".
    FailAllocationsAfter(0);
    data.SetName(u"lost");
    FailAllocationsAfter(-1);
    EXPECT_EQ(CustomNameOf(data), u"");
}

TEST(GildaneModule, ExportsTheEntryAndTheCustomDataClassOnly) {
    std::string command = "nm -D -C --defined-only '";
    command.append(GILDANE_FILE).append("'");
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // A set, because the compiler may emit several variants of one constructor or destructor that
    // nm demangles to the same name.
    std::set<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        // "<address> <type> <name>"
        const size_t first = text.find(' ');
        // Cutting at the second space and no later keeps names that contain spaces whole, such as
        // the operator taking "VCustomData const&".
        const size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
        if (second != std::string::npos) names.insert(text.substr(second + 1));
    }
    ASSERT_EQ(pclose(pipe), 0) << "nm must be installed (binutils)";
    // The resource table is how the kernel stand-in finds the module's resources.
    const std::set<std::string> expected = {
        "VGetCodecIterator",
        "win32_resource_table",
        "Tondrel::VCustomData::VCustomData()",
        "Tondrel::VCustomData::~VCustomData()",
        "Tondrel::VCustomData::operator=(Tondrel::VCustomData const&)",
        "Tondrel::VCustomData::SetName(char16_t const*)",
        "Tondrel::VCustomData::SetData(char16_t const*)",
        "Tondrel::VCustomData::GetName(char16_t*, unsigned int*) const",
        "Tondrel::VCustomData::GetData(char16_t*, unsigned int*) const",
    };
    // Equality works both ways: an additional exported symbol fails the test just as a missing one
    // does.
    EXPECT_EQ(names, expected);
}

} // namespace
} // namespace gildane
