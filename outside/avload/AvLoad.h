// The outside media libraries (libavutil, libswresample, libswscale, libavcodec, libavformat) as the
// stand-ins over them load them: on the first call of one of them (AvLoadEntries.cpp), so that a
// process which never calls them does not load them and their hundred-odd dependencies.
#pragma once

#include <dlfcn.h>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

#define AVLOAD_TEXT(x) #x
#define AVLOAD_SONAME(stem, major) "lib" stem ".so." AVLOAD_TEXT(major)

// The sonames of the headers the code was compiled against, as the linker records them, in the order
// their dependencies ask (each may use the ones before it).
#define AVLOAD_LIBRARIES                                                                                     \
    AVLOAD_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),                                                        \
        AVLOAD_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),                                            \
        AVLOAD_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),                                                  \
        AVLOAD_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),                                                  \
        AVLOAD_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)

// The address of the named call of the libraries, loading them first (once per process; then running
// what waits for them, see AvLoadWhenLoaded), stored into *slot. Thread safe. A library that cannot be
// loaded, or a name none of them has, ends the process with a message on the standard error, as the
// dynamic loader does at start-up for a missing library.
extern "C" void* AvLoadBind(void** slot, const char* name);

// Whether libavutil is in the process (a call loaded it, or something links it). Loads nothing.
bool AvLoadLoaded();

// Runs `settle` (a setting of the libraries' own state, such as their message level, that a library
// made when it was loaded) at once when the libraries are in the process, else right after a call
// loads them, on that call's thread; once however often it waits. AvLoadForget takes it back: a library that
// is unloaded first calls it.
void AvLoadWhenLoaded(void (*settle)());
void AvLoadForget(void (*settle)());
