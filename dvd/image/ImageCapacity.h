// The room of the disc a DVD build makes, the project archive's share of the image, and the
// refusal of an image that does not fit.
#pragma once

#include <cstdint>
#include <string>

class DREditor;

namespace Image {
class DirEntry;
class ImageSink;

// Sectors of 2048 bytes the disc of the build holds: the project's disc by its size and layers (the
// room the VIDEO_TS layout plans with), or the disc a recorder of the sink has identified (its device
// in state 5 with a usable medium, 12) when that one holds fewer. A file, folder or tape sink gives the
// project's disc.
uint64_t BuildDiscSectors(DREditor& project, ImageSink& sink);

// Sectors the files below the image root's "Velmarin" and "SlideShow" folders take (the project
// archive); the walk is iterative, so the depth of the tree does not matter.
uint64_t ArchiveSectors(DirEntry& root);

// "the disc in drive R: (recorder VENDOR PRODUCT)": the disc of the sink's recorder in words, from
// its device information (a drive without a name is "the recorder's drive").
std::string RecorderDiscName(ImageSink& sink);

// "1,234,567": a count with its thousands grouped.
std::string GroupedCount(uint64_t count);

// Refuses an image that the disc cannot hold, before anything of it is written: 'DVer' -27804
// ("Insufficient Space") followed by `sizes`, the image's and the disc's sizes in words.
[[noreturn]] void RefuseImageTooLarge(const std::string& sizes);

} // namespace Image
