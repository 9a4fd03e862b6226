// The foundation library's export mark and the Toolbox types its plain-function interface shares.
#pragma once

#include <cstdint>

// Marks a function, variable or class that the shared library Elvast shows by name.
#define ELVAST_EXPORT __attribute__((visibility("default")))
#define ELVAST_C extern "C" ELVAST_EXPORT

typedef char* Ptr;
typedef Ptr* Handle; // address of a master pointer; the master pointer holds the data (null: empty)
typedef int16_t OSErr;
typedef uint8_t Boolean;
typedef uint32_t OSType;
typedef uint8_t* StringPtr; // length-prefixed text: a length byte, then at most 255 characters

// A rectangle of the Toolbox: top, left, bottom, right.
struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
