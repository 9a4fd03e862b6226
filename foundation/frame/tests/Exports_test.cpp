// Tests of the shared library Elvast as a client process sees it: exactly the committed names are
// exported, and loading it puts its new handler in place until it is unloaded.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <new>
#include <set>
#include <string>

namespace {

std::set<std::string> ExportedNames() {
    char command[1024];
    std::snprintf(command, sizeof command, "nm -D --defined-only '%s'", ELVAST_FILE);
    std::set<std::string> names;
    FILE* pipe = popen(command, "r");
    if (pipe == nullptr) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char address[64];
        char kind[8];
        char name[512];
        if (std::sscanf(line, "%63s %7s %511s", address, kind, name) == 3) names.insert(name);
    }
    EXPECT_EQ(pclose(pipe), 0) << "nm failed";
    return names;
}

TEST(ElvastExportsTest, ExactlyTheCommittedNames) {
    std::set<std::string> committed;
    std::ifstream list(CORVANE_SOURCE_DIR "/foundation/frame/tests/elvast-exports.txt");
    ASSERT_TRUE(list.good());
    std::string name;
    while (std::getline(list, name))
        if (!name.empty() && name[0] != '#') committed.insert(name);
    const std::set<std::string> exported = ExportedNames();
    for (const std::string& missing : committed)
        EXPECT_TRUE(exported.count(missing) != 0) << "not exported: " << missing;
    for (const std::string& extra : exported)
        EXPECT_TRUE(committed.count(extra) != 0) << "exported but not committed: " << extra;
    EXPECT_GT(committed.size(), 200u);
}

void ProgramHandler() {
    throw std::bad_alloc();
}

TEST(ElvastExportsTest, LoadingInstallsTheNewHandlerAndUnloadingRestoresIt) {
    const std::new_handler before = std::set_new_handler(ProgramHandler);
    void* library = dlopen(ELVAST_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const std::new_handler loaded = std::get_new_handler();
    EXPECT_NE(loaded, ProgramHandler);
    try {
        loaded();
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& failure) {
        EXPECT_STREQ(failure.what(), "bad allocation");
    }
    auto birth = reinterpret_cast<int32_t (*)(const char*, int32_t)>(dlsym(library, "U_Birth"));
    auto death = reinterpret_cast<int32_t (*)()>(dlsym(library, "U_Death"));
    ASSERT_NE(birth, nullptr);
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(birth("Loaded client", 0), 0);
    EXPECT_NE(std::get_new_handler(), loaded); // the reporting one while born
    EXPECT_EQ(death(), 0);
    EXPECT_EQ(std::get_new_handler(), loaded);
    EXPECT_EQ(dlclose(library), 0);
    EXPECT_EQ(std::get_new_handler(), ProgramHandler);
    std::set_new_handler(before);
}

} // namespace
