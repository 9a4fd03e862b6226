// The export worker's file clean-up over the Windows file calls.
#include "encoder/korvel/ExportWorker.h"

#include "outside/win32/LastError.h"
#include "outside/win32/files/Files.h"

namespace korvel {

uint32_t DeleteTree(const std::string& path) {
    if (path.empty()) return 0;
    const uint32_t attributes = win32::GetFileAttributesA(path.c_str());
    const bool folder =
        attributes != win32::kInvalidFileAttributes && (attributes & win32::kFileAttributeDirectory) != 0;
    // A link to a folder is removed as the link: what it points at belongs to someone else.
    if (folder && (attributes & win32::kFileAttributeReparsePoint) != 0) {
        win32::SetLastError(0);
        (void)win32::RemoveDirectoryA(path.c_str());
        return win32::GetLastError();
    }
    if (!folder) return win32::DeleteFileA(path.c_str()) ? 1 : 0;
    win32::FindDataA found;
    const win32::Handle search = win32::FindFirstFileA((path + "\\*.*").c_str(), &found);
    if (search != win32::kInvalidHandleValue) {
        do {
            // Only the folder's own "." and ".." are passed over: a name that merely starts with a
            // dot is an entry like any other, and left behind it would keep the folder.
            const std::string name = found.fileName;
            if (name != "." && name != "..") (void)DeleteTree(path + "\\" + name);
        } while (win32::FindNextFileA(search, &found));
        win32::FindClose(search);
    }
    win32::SetLastError(0);
    (void)win32::RemoveDirectoryA(path.c_str());
    return win32::GetLastError();
}

} // namespace korvel
