// A program the host-text tests start in a folder of their choosing: it makes its first argument the
// ANSI code page and prints, as the bytes the narrow calls answer, its command line, the variable
// CORVANE_PROBE_TEXT, "Path", the temporary folder, its own file and where the default search finds the
// stand-in's library, each with the call's last error, after every refusal the calls said on the debug
// output ("said=" lines).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "outside/win32/CodePages.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Environment.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/ProcessStart.h"

namespace {

// Prints "<label>=<text>|<last error>", the text empty when the call answered nothing.
void Print(const char* label, uint32_t length, const char* text) {
    const uint32_t error = win32::GetLastError();
    std::printf("%s=%s|%u\n", label, length != 0 ? text : "", error);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !win32::SetAnsiCodePage(static_cast<uint32_t>(std::atoi(argv[1])))) return 2;
    win32::SetDebugOutputSink([](const std::string& text) { std::printf("said=%s\n", text.c_str()); });
    char buffer[4096];
    win32::SetLastError(0);
    const char* line = win32::GetCommandLineA();
    Print("line", line[0] != '\0', line);
    win32::SetLastError(0);
    Print("text", win32::GetEnvironmentVariableA("CORVANE_PROBE_TEXT", buffer, sizeof buffer), buffer);
    win32::SetLastError(0);
    Print("path", win32::GetEnvironmentVariableA("Path", buffer, sizeof buffer), buffer);
    win32::SetLastError(0);
    Print("temp", win32::GetTempPathA(sizeof buffer, buffer), buffer);
    win32::SetLastError(0);
    Print("program", win32::GetModuleFileNameA(nullptr, buffer, sizeof buffer), buffer);
    // Beside none of the folders above but the system folder, the stand-in's own.
    win32::SetLastError(0);
    Print("system",
          win32::SearchPathA(nullptr, "liboutside_win32.so", nullptr, sizeof buffer, buffer, nullptr),
          buffer);
    return 0;
}
