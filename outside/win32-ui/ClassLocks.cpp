// The per-user class locks: flock on files named by the class name's bytes in hexadecimal.
#include "outside/win32-ui/ClassLocks.h"

#include "outside/win32/Process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace win32::detail {
namespace {

struct Held {
    int fd = -1;
    int windows = 0;
};

std::mutex gMutex;
std::map<std::string, Held> gHeld;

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
    Held& held = gHeld[lowerClass];
    if (held.windows++ > 0) return;
    const std::string path = LockPath(lowerClass);
    if (path.empty()) return;
    held.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (held.fd >= 0 && ::flock(held.fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(held.fd); // another process has one: nothing to hold
        held.fd = -1;
    }
}

void DropClassLock(const std::string& lowerClass) {
    std::lock_guard lock(gMutex);
    const auto found = gHeld.find(lowerClass);
    if (found == gHeld.end() || --found->second.windows > 0) return;
    if (found->second.fd >= 0) ::close(found->second.fd);
    gHeld.erase(found);
}

bool ClassLockHeldElsewhere(const std::string& lowerClass) {
    {
        std::lock_guard lock(gMutex);
        const auto found = gHeld.find(lowerClass);
        if (found != gHeld.end() && found->second.fd >= 0) return false; // this process holds it
    }
    const std::string path = LockPath(lowerClass);
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace win32::detail
