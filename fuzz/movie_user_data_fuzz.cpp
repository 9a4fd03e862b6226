// libFuzzer target of the QuickTime stand-in's own atom reading: any bytes as a movie file must give
// user data and a clip region read within the atoms' bounds, and rewriting the file's 'moov' with one
// more item must not crash; the file left behind is read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "outside/quicktime/MovieRecord.h"
#include "outside/quicktime/MovieSettings.h"
#include "outside/quicktime/Movies.h"

namespace {

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

// In memory where the machine has a tmpfs, named by the process.
const std::string& ScratchPath() {
    static const std::string path = [] {
        const char* folder = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(folder) + "/movie_user_data_fuzz-" + std::to_string(getpid()) + ".mov";
    }();
    return path;
}

// Reads every item of the movie's user data, by type and as text, and its clip region.
void ReadAll(qt::Movie movie) {
    qt::DisposeHandle(qt::GetMovieClipRgn(movie));
    qt::UserData userData = qt::GetMovieUserData(movie);
    qt::Handle data = qt::NewHandle(0);
    for (const qt::OSType type : {0xA9636D74u, 0x6E616D65u, 0x4D514D20u}) {
        const int32_t count = qt::CountUserDataType(userData, type);
        for (int32_t i = 1; i <= count; ++i) {
            qt::GetUserData(userData, data, type, i);
            qt::GetUserDataText(userData, data, type, i, 0);
        }
    }
    qt::DisposeHandle(data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ScratchPath();
    if (!WriteFile(path, data, size)) return 0;
    {
        qt::MovieRecord movie;
        movie.path = path;
        ReadAll(&movie);
        qt::FSSpec location;
        location.path = path;
        int16_t ref = 0;
        if (qt::OpenMovieFile(&location, &ref, qt::fsRdWrPerm) == qt::noErr) {
            qt::Handle item = qt::NewHandle(8);
            qt::AddUserData(qt::GetMovieUserData(&movie), item, 0xA9636D74u);
            qt::UpdateMovieResource(&movie, ref, 0, nullptr);
            qt::DisposeHandle(item);
            qt::CloseMovieFile(ref);
        }
    }
    {
        qt::MovieRecord again;
        again.path = path;
        ReadAll(&again);
    }
    std::remove(path.c_str());
    return 0;
}
