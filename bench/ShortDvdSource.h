// A 1 s NTSC DVD program stream (test picture and a sine) made by ffmpeg, for the benchmarks that make
// movies of one imported stream.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

// Writes the stream to the host path; false when ffmpeg failed or wrote nothing.
inline bool MakeShortDvdSource(const std::string& path) {
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel quiet -y -f lavfi -i "
                                "testsrc2=size=720x480:rate=30000/1001 -f lavfi -i "
                                "sine=frequency=440:sample_rate=48000 -t 1 -threads 1 -target ntsc-dvd "
                                "-aspect 4:3 '" +
                                path + "' >/dev/null 2>&1";
    struct stat info {};
    return std::system(command.c_str()) == 0 && stat(path.c_str(), &info) == 0 && info.st_size > 0;
}
