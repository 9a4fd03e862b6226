// A disk that takes only so many bytes a file, for tests of writes that fail: a write past the limit
// fails with EFBIG (as on a full disk) instead of raising the file-size signal.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace win32_test {

// For the scope's life, process-wide: every file the process writes is held to the limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};

} // namespace win32_test
