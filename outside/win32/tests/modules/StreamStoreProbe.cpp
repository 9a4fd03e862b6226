// A program the named-stream tests start: in the folder its argument names (mapped as drive T:) it makes
// five files with a named stream each, then keeps one, renames one through the file calls, deletes one
// through them, and deletes and renames one each on the host behind their back, and ends.
#include <cstdio>
#include <filesystem>
#include <string>

#include "outside/win32/files/Drives.h"
#include "outside/win32/files/Files.h"

namespace {

bool MakeWithStream(const std::string& path) {
    for (const std::string& name : {path, path + ":Afp_AfpInfo"}) {
        const win32::Handle file =
            win32::CreateFileA(name.c_str(), win32::kGenericWrite, 0, nullptr, win32::kCreateNew,
                               win32::kFileAttributeNormal, nullptr);
        if (file == win32::kInvalidHandleValue) return false;
        uint32_t written = 0;
        const bool wrote = win32::WriteFile(file, "info", 4, &written, nullptr);
        win32::CloseHandle(file);
        if (!wrote) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    win32::DriveConfig drive;
    drive.hostFolder = argv[1];
    if (!win32::MapDrive('T', drive)) return 2;
    for (const char* name : {"kept", "renamed", "deleted", "host-deleted", "host-moved"})
        if (!MakeWithStream(std::string("T:\\") + name + ".txt")) return 1;
    if (!win32::MoveFileExA("T:\\renamed.txt", "T:\\renamed-now.txt", 0) ||
        !win32::DeleteFileA("T:\\deleted.txt"))
        return 1;
    const std::filesystem::path folder = argv[1];
    std::error_code failed;
    std::filesystem::remove(folder / "host-deleted.txt", failed);
    std::filesystem::rename(folder / "host-moved.txt", folder / "host-moved-now.txt", failed);
    return failed ? 1 : 0;
}
