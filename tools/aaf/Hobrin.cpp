// Hobrin: converts an AAF XML description into an AAF file and an annotated log beside it.
#include "tools/aaf/Converter.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    // A file-size limit fails a write (reported, and the outputs removed) rather than ending the
    // process with a file cut short.
    std::signal(SIGXFSZ, SIG_IGN);
    aafLibrary library;
    return hobrinMain(argc, argv, std::cout, std::cerr, library);
}
