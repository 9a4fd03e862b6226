// The C run time's path splitting and joining, bounded, for 8-bit and 16-bit paths.
#include "outside/win32/files/PathSplit.h"

#include <string>
#include <string_view>

namespace win32 {
namespace {

template <class Char> bool IsSeparator(Char c) {
    return c == Char('\\') || c == Char('/');
}

// A caller's buffer: null with size 0 when the part is not wanted.
template <class Char> struct Part {
    Char* buffer;
    size_t size;
    bool Bad() const { return (buffer == nullptr) != (size == 0); }
    void Clear() const {
        if (buffer != nullptr) buffer[0] = Char(0);
    }
    bool Fits(std::basic_string_view<Char> text) const { return buffer == nullptr || text.size() < size; }
    void Put(std::basic_string_view<Char> text) const {
        if (buffer == nullptr) return;
        text.copy(buffer, text.size());
        buffer[text.size()] = Char(0);
    }
};

template <class Char>
int32_t Split(const Char* path, Part<Char> drive, Part<Char> dir, Part<Char> fname, Part<Char> ext) {
    const Part<Char> parts[] = {drive, dir, fname, ext};
    const auto clearAll = [&] {
        for (const Part<Char>& part : parts) part.Clear();
    };
    for (const Part<Char>& part : parts) {
        if (part.Bad()) {
            clearAll();
            return kSplitInvalid;
        }
    }
    if (path == nullptr) {
        clearAll();
        return kSplitInvalid;
    }
    std::basic_string_view<Char> rest(path);
    std::basic_string_view<Char> drivePart;
    if (rest.size() >= 2 && rest[1] == Char(':')) {
        drivePart = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    size_t lastSeparator = std::basic_string_view<Char>::npos;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (IsSeparator(rest[i])) lastSeparator = i;
    }
    const size_t nameStart = lastSeparator == std::basic_string_view<Char>::npos ? 0 : lastSeparator + 1;
    const std::basic_string_view<Char> dirPart = rest.substr(0, nameStart);
    const std::basic_string_view<Char> name = rest.substr(nameStart);
    const size_t dot = name.rfind(Char('.'));
    const std::basic_string_view<Char> fnamePart =
        dot == std::basic_string_view<Char>::npos ? name : name.substr(0, dot);
    const std::basic_string_view<Char> extPart =
        dot == std::basic_string_view<Char>::npos ? std::basic_string_view<Char>() : name.substr(dot);
    if (!drive.Fits(drivePart) || !dir.Fits(dirPart) || !fname.Fits(fnamePart) || !ext.Fits(extPart)) {
        clearAll();
        return kSplitRange;
    }
    drive.Put(drivePart);
    dir.Put(dirPart);
    fname.Put(fnamePart);
    ext.Put(extPart);
    return kSplitOk;
}

template <class Char>
int32_t Make(Char* path, size_t size, const Char* drive, const Char* dir, const Char* fname,
             const Char* ext) {
    if (path == nullptr || size == 0) return kSplitInvalid;
    std::basic_string<Char> out;
    if (drive != nullptr && drive[0] != Char(0)) {
        out.push_back(drive[0]);
        out.push_back(Char(':'));
    }
    if (dir != nullptr && dir[0] != Char(0)) {
        out += dir;
        if (!IsSeparator(out.back())) out.push_back(Char('\\'));
    }
    if (fname != nullptr) out += fname;
    if (ext != nullptr && ext[0] != Char(0)) {
        if (ext[0] != Char('.')) out.push_back(Char('.'));
        out += ext;
    }
    if (out.size() + 1 > size) {
        path[0] = Char(0);
        return kSplitRange;
    }
    out.copy(path, out.size());
    path[out.size()] = Char(0);
    return kSplitOk;
}

} // namespace

int32_t SplitPath(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize, char* fname,
                  size_t fnameSize, char* ext, size_t extSize) {
    return Split<char>(path, {drive, driveSize}, {dir, dirSize}, {fname, fnameSize}, {ext, extSize});
}

int32_t SplitPath(const char16_t* path, char16_t* drive, size_t driveSize, char16_t* dir, size_t dirSize,
                  char16_t* fname, size_t fnameSize, char16_t* ext, size_t extSize) {
    return Split<char16_t>(path, {drive, driveSize}, {dir, dirSize}, {fname, fnameSize}, {ext, extSize});
}

int32_t MakePath(char* path, size_t size, const char* drive, const char* dir, const char* fname,
                 const char* ext) {
    return Make<char>(path, size, drive, dir, fname, ext);
}

int32_t MakePath(char16_t* path, size_t size, const char16_t* drive, const char16_t* dir,
                 const char16_t* fname, const char16_t* ext) {
    return Make<char16_t>(path, size, drive, dir, fname, ext);
}

} // namespace win32
