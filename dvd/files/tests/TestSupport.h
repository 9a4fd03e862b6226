// Helpers the engine's test programs share: the text of what a call raised, and the host program
// that support files are looked up beside.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <typeinfo>

#include "dvd/files/FileError.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/Process.h"

namespace testsupport {

// The four characters of an error domain, most significant byte first ('DVer' gives "DVer").
inline std::string DomainText(uint32_t domain) {
    const char text[5] = {char(domain >> 24), char(domain >> 16), char(domain >> 8), char(domain), 0};
    return text;
}

// "KV_X <domain> <code>" of an engine error.
inline std::string ErrorText(const KV_X& error) {
    return "KV_X " + DomainText(error.GetDomain()) + " " + std::to_string(error.GetError());
}

// What the call raised: "KV_X <domain> <code>" for an engine error, "bad_cast" for a failed
// dynamic cast, what() of any other standard exception, "no error" when it returned.
template <class Call> std::string Raised(Call&& call) {
    try {
        call();
    } catch (const KV_X& error) {
        return ErrorText(error);
    } catch (const std::bad_cast&) {
        return "bad_cast";
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

// As Raised, with the engine error's message after its code: "KV_X <domain> <code> <message>".
template <class Call> std::string RaisedWithMessage(Call&& call) {
    try {
        call();
    } catch (const KV_X& error) {
        return ErrorText(error) + " " + error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

// What a call of the file layer raised: "FileError <code> [<path>]", "KV_X <domain> <code>",
// "other: <what>" for another standard exception, or "no error".
template <class Call> std::string RaisedBy(Call&& call) {
    try {
        call();
    } catch (const FileError& error) {
        return "FileError " + std::to_string(error.GetError()) + " [" + error.GetPath() + "]";
    } catch (const KV_X& error) {
        return ErrorText(error);
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "no error";
}

// The host program at <drive>:\app\prog.exe: the file (text "program") below `driveFolder`, the
// host folder of that drive, and the process's program path pointing at it. The program's spec
// found before is forgotten, so support files are looked up beside this one.
inline void SetUpHostProgram(const std::filesystem::path& driveFolder, char drive = 'T') {
    std::filesystem::create_directories(driveFolder / "app");
    std::ofstream(driveFolder / "app" / "prog.exe", std::ios::binary) << "program";
    win32::SetHostProgramPathForTesting(std::string(1, drive) + ":\\app\\prog.exe");
    ReleaseAppSpec();
}

// Back to the real program path, the test's program spec forgotten.
inline void TearDownHostProgram() {
    ReleaseAppSpec();
    win32::SetHostProgramPathForTesting("");
}

} // namespace testsupport
