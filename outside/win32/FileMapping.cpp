// Named file mappings over POSIX shared-memory objects. Each object begins with a header page that
// counts the handles all processes hold, changed under an exclusive lock of the object, so that the
// last close removes the name; the mapped bytes follow the header.
#include "outside/win32/FileMapping.h"

#include "outside/win32/LastError.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/KernelObjects.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace win32 {

namespace {

// The header: "CVFM", the handle count, the size of the mapped bytes (8 bytes, little-endian as the
// host is: the header is only read by this code on this machine).
constexpr size_t kHeaderBytes = 4096;
constexpr char kMagic[4] = {'C', 'V', 'F', 'M'};
constexpr size_t kMaxMappingBytes = size_t{1} << 40;

struct Header {
    char magic[4];
    uint32_t handles;
    uint64_t size;
};

class MappingObject final : public detail::KernelObject {
public:
    MappingObject(int fd, std::string name, uint64_t size) : fd_(fd), name_(std::move(name)), size_(size) {}
    ~MappingObject() override {
        if (fd_ >= 0) close(fd_);
    }
    void OnClose() override {
        if (name_.empty()) return;
        // Counts this handle out; the last one removes the name.
        flock(fd_, LOCK_EX);
        Header header{};
        if (pread(fd_, &header, sizeof header, 0) == sizeof header && header.handles > 0) {
            --header.handles;
            if (pwrite(fd_, &header, sizeof header, 0) == sizeof header && header.handles == 0)
                shm_unlink(name_.c_str());
        }
        flock(fd_, LOCK_UN);
    }
    int Fd() const { return fd_; }
    uint64_t Size() const { return size_; }

private:
    int fd_;
    std::string name_; // empty for a mapping without a name
    uint64_t size_;
};

// Views by their address: the start of the whole mapping (header included) and its length.
std::mutex g_viewsMutex;
std::map<const void*, std::pair<void*, size_t>> g_views;

std::string ObjectName(const char* name) {
    const char* space = std::getenv("CORVANE_WIN32_NAMESPACE");
    std::string text = "/corvane-" + std::to_string(getuid()) + "-" + (space != nullptr ? space : "") + "-";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const unsigned char c : std::string(name)) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
            c == '_') {
            text += static_cast<char>(c);
        } else {
            text += '%';
            text += kHex[c >> 4];
            text += kHex[c & 15];
        }
    }
    return text;
}

Handle FailMapping(uint32_t error) {
    SetLastError(error);
    return nullptr;
}

// Counts a handle in (a new object also gets its header and size); answers the mapped size, 0 when
// the object is not one of ours.
uint64_t CountIn(int fd, bool made, uint64_t size) {
    flock(fd, LOCK_EX);
    Header header{};
    uint64_t answer = 0;
    if (made) {
        std::memcpy(header.magic, kMagic, 4);
        header.handles = 1;
        header.size = size;
        if (ftruncate(fd, static_cast<off_t>(kHeaderBytes + size)) == 0 &&
            pwrite(fd, &header, sizeof header, 0) == sizeof header)
            answer = size;
    } else if (struct stat status{}; fstat(fd, &status) == 0 && status.st_size >= off_t(kHeaderBytes) &&
                                     pread(fd, &header, sizeof header, 0) == sizeof header &&
                                     std::memcmp(header.magic, kMagic, 4) == 0 && header.size > 0 &&
                                     header.size <= uint64_t(status.st_size) - kHeaderBytes) {
        // The size the header declares must lie within the object: a view past its end would fault
        // on first touch.
        ++header.handles;
        if (pwrite(fd, &header, sizeof header, 0) == sizeof header) answer = header.size;
    }
    flock(fd, LOCK_UN);
    return answer;
}

Handle OpenNamed(const char* name, bool create, uint64_t size) {
    const std::string object = ObjectName(name);
    bool made = false;
    int fd = -1;
    if (create) {
        fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        made = fd >= 0;
    }
    if (fd < 0) fd = shm_open(object.c_str(), O_RDWR, 0600);
    if (fd < 0) return FailMapping(errno == ENOENT ? kErrorFileNotFound : kErrorAccessDenied);
    struct stat status {};
    if (fstat(fd, &status) != 0 || status.st_uid != getuid()) {
        close(fd);
        return FailMapping(kErrorAccessDenied);
    }
    const uint64_t mapped = CountIn(fd, made, size);
    if (mapped == 0) {
        if (made) shm_unlink(object.c_str());
        close(fd);
        return FailMapping(kErrorAccessDenied);
    }
    Handle handle = detail::AddObject(std::make_shared<MappingObject>(fd, object, mapped));
    if (handle == nullptr) return FailMapping(kErrorNotEnoughMemory);
    SetLastError(made ? kErrorSuccess : kErrorAlreadyExists);
    return handle;
}

} // namespace

Handle CreateFileMappingA(Handle file, void* /*security*/, uint32_t /*protect*/, uint32_t sizeHigh,
                          uint32_t sizeLow, const char* name) {
    const uint64_t size = (uint64_t{sizeHigh} << 32) | sizeLow;
    if (file != kInvalidHandleValue || size == 0 || size > kMaxMappingBytes)
        return FailMapping(kErrorInvalidParameter);
    if (name != nullptr && name[0] != '\0') return OpenNamed(name, true, size);
    // A mapping of this process alone: an unnamed object, removed at once.
    const std::string object = ObjectName("") + "anonymous-" + std::to_string(getpid());
    const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return FailMapping(kErrorAccessDenied);
    shm_unlink(object.c_str());
    if (CountIn(fd, true, size) == 0) {
        close(fd);
        return FailMapping(kErrorNotEnoughMemory);
    }
    Handle handle = detail::AddObject(std::make_shared<MappingObject>(fd, std::string(), size));
    if (handle == nullptr) return FailMapping(kErrorNotEnoughMemory);
    SetLastError(kErrorSuccess);
    return handle;
}

Handle OpenFileMappingA(uint32_t /*access*/, bool /*inherit*/, const char* name) {
    if (name == nullptr || name[0] == '\0') return FailMapping(kErrorInvalidParameter);
    return OpenNamed(name, false, 0);
}

void* MapViewOfFile(Handle mapping, uint32_t /*access*/, uint32_t offsetHigh, uint32_t offsetLow,
                    size_t bytes) {
    const auto object = detail::FindObjectAs<MappingObject>(mapping);
    if (object == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    const uint64_t offset = (uint64_t{offsetHigh} << 32) | offsetLow;
    if (offset > object->Size() || (bytes != 0 && bytes > object->Size() - offset)) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    const size_t length = static_cast<size_t>(kHeaderBytes + object->Size());
    void* whole = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, object->Fd(), 0);
    if (whole == MAP_FAILED) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    void* view = static_cast<uint8_t*>(whole) + kHeaderBytes + offset;
    std::lock_guard lock(g_viewsMutex);
    g_views[view] = {whole, length};
    return view;
}

bool UnmapViewOfFile(const void* address) {
    std::pair<void*, size_t> whole;
    {
        std::lock_guard lock(g_viewsMutex);
        const auto found = g_views.find(address);
        if (found == g_views.end()) {
            SetLastError(kErrorInvalidAddress);
            return false;
        }
        whole = found->second;
        g_views.erase(found);
    }
    munmap(whole.first, whole.second);
    return true;
}

} // namespace win32
