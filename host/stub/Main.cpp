// The program the user starts: its arguments joined into one command line (each separated by a
// space, as the platform hands it over) and passed to the host library with the program's module.
#include <string>

#include "host/stub/Stub.h"
#include "outside/win32/Modules.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    // The program's own module: the address of its entry names it.
    void* instance = win32::ModuleOfAddress(reinterpret_cast<const void*>(&main));
    return stub::ProgramEntry(instance, nullptr, commandLine.c_str(), stub::kShowNormal);
}
