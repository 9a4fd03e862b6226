// The File Manager's directory table over plain paths.
#include "foundation/toolbox/FileManager.h"

#include "outside/win32/AsciiCase.h"

#include <string_view>
#include <vector>

namespace {

constexpr int32_t kFirstDirectoryId = 3;
constexpr size_t kLongestPath = 259;

struct Directory {
    std::string path;
    int32_t id = 0;
};

std::vector<Directory> g_directories;

std::string_view WithoutTrailingBackslash(std::string_view path) {
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return path;
}

} // namespace

int32_t GetDirectoryID(const char* path) {
    if (path == nullptr || *path == '\0') return g_directories.empty() ? 0 : g_directories.front().id;
    const std::string_view text(path);
    if (text.size() > kLongestPath) return 0;
    const std::string_view key = WithoutTrailingBackslash(text);
    for (const Directory& directory : g_directories)
        if (win32::detail::EqualAsciiNoCase(directory.path, key)) return directory.id;
    const int32_t id = kFirstDirectoryId + int32_t(g_directories.size());
    g_directories.push_back(Directory{std::string(key), id});
    return id;
}

std::string elvast::toolbox::DirectoryPath(int32_t directory) {
    for (const Directory& entry : g_directories)
        if (entry.id == directory) return entry.path;
    return {};
}

void elvast::toolbox::ClearDirectories() {
    g_directories.clear();
}
