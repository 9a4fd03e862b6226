// Hobrin: converts an AAF XML description into an AAF file and an annotated log beside it.
#include "tools/aaf/Converter.h"

#include <iostream>

int main(int argc, char** argv) {
    aafLibrary library;
    return hobrinMain(argc, argv, std::cout, std::cerr, library);
}
