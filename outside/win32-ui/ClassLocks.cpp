// The per-user class locks: open-file-description locks on files named by the class name's bytes in
// hexadecimal.
#include "outside/win32-ui/ClassLocks.h"

#include "outside/win32/Process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace win32::detail {
namespace {

struct Held {
    int fd = -1;
    int windows = 0;
    std::string path; // of the held lock file, while fd holds it
    pid_t taker = -1; // the process that took it (a forked child inherits its parent's)
};

// An exclusive lock of the whole file, without waiting. It belongs to the open file description, as
// flock's does: a forked child shares it, and it goes with the description's last descriptor.
bool TakeWholeFile(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

// Whether another open file description holds a lock on the file. The question takes no lock, so that
// a process asking (FindWindowA, as often as it likes) never makes a holder's own take fail or a
// process's single-instance check see its own class held.
bool WholeFileHeld(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
}

// A held lock file is unlinked before it is let go, so that no file stays behind the last window of
// its class; a process that opened it just before finds, once it has the lock, that the name no longer
// leads to its file (HoldClassLock), and takes the name's new file instead.
void Release(Held& held) {
    if (held.fd < 0) return;
    ::unlink(held.path.c_str());
    ::close(held.fd);
    held.fd = -1;
}

// The locks held, each let go at the end of the process that took it (windows it never destroyed): a
// forked child that ends leaves its parent's in place.
struct HeldLocks {
    std::map<std::string, Held> byClass;
    ~HeldLocks() {
        for (auto& [lowerClass, held] : byClass)
            if (held.taker == ::getpid()) Release(held);
    }
};

std::mutex gMutex;
HeldLocks gHeld; // guarded by gMutex

std::string LockPath(const std::string& lowerClass) {
    const std::string folder = PrivateTempHostFolder();
    if (folder.empty()) return "";
    std::string name = folder + "/window-class-";
    for (const unsigned char c : lowerClass) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        name += hex;
    }
    return name + ".lock";
}

} // namespace

void HoldClassLock(const std::string& lowerClass) {
    std::lock_guard lock(gMutex);
    Held& held = gHeld.byClass[lowerClass];
    if (held.windows++ > 0) return;
    const std::string path = LockPath(lowerClass);
    if (path.empty()) return;
    // A file unlinked by its holder between our open and our lock is not the lock any more: a few more
    // tries take the file the name leads to now.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return;
        if (!TakeWholeFile(fd)) {
            ::close(fd); // another process has one: nothing to hold
            return;
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            held.fd = fd;
            held.path = path;
            held.taker = ::getpid();
            return;
        }
        ::close(fd);
    }
}

void DropClassLock(const std::string& lowerClass) {
    std::lock_guard lock(gMutex);
    const auto found = gHeld.byClass.find(lowerClass);
    if (found == gHeld.byClass.end() || --found->second.windows > 0) return;
    Release(found->second);
    gHeld.byClass.erase(found);
}

bool ClassLockHeldElsewhere(const std::string& lowerClass) {
    {
        std::lock_guard lock(gMutex);
        const auto found = gHeld.byClass.find(lowerClass);
        if (found != gHeld.byClass.end() && found->second.fd >= 0) return false; // this process holds it
    }
    const std::string path = LockPath(lowerClass);
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = WholeFileHeld(fd);
    ::close(fd);
    return held;
}

} // namespace win32::detail
