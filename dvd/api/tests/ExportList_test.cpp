// The names Parvane shows are exactly the committed list of its C interface, each a function.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(ApiExports, LibraryShowsExactlyTheListedFunctions) {
    std::set<std::string> listed;
    std::ifstream list(PARVANE_EXPORT_LIST);
    ASSERT_TRUE(list.good());
    for (std::string name; std::getline(list, name);) {
        if (!name.empty()) listed.insert(name);
    }
    FILE* pipe = popen("nm -D --defined-only '" PARVANE_PATH "'", "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
    ASSERT_EQ(pclose(pipe), 0) << "nm failed (binutils is in scripts/packages.txt)";

    std::set<std::string> shown;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        if (name.rfind("ParvaneTest", 0) == 0) continue; // the test queries of builds with tests
        EXPECT_EQ(type, "T") << name;
        shown.insert(name);
    }
    EXPECT_EQ(shown, listed);
}

} // namespace
