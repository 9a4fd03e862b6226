// The file extensions the engine takes for audio, video and still-picture media, and the checks of a
// file against them.
#pragma once

#include <string>
#include <vector>

class FileSpec;

// Lower case, without the point, in this order: "mp3", "wav", "mpa", "wma", "abs", "aif", "aiff".
const std::vector<std::string>& AudioExtensions();
// "avi", "ifo", "m1v", "m2p", "m2v", "mov", "mp2", "mp4", "mpeg", "mpg", "mpv", "qt", "vbs", "vob",
// "wmv", "xtl", "dvr-ms", "dvr"; without `withIfo` the same less "ifo" (17 entries).
const std::vector<std::string>& VideoExtensions(bool withIfo = true);
// "qzv" (the layered still), "bmp", "jpeg", "jpg", "pct", "pict", "png", "tga", "tif", "tiff".
const std::vector<std::string>& StillExtensions();

// True when the file's extension, in lower case, is in the list; an unset file has none.
bool IsAudioFile(const FileSpec& file);
bool IsVideoFile(const FileSpec& file);
bool IsStillFile(const FileSpec& file);
