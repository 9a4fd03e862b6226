// Message records of projects, imports, media kinds, subtitles, slideshows, decoders and transcoding
// progress.
#include "dvd/vocabulary/EngineMessages.h"

#include "dvd/tree/diagnostics/KV_X.h"

// clang-format off
namespace EngineMessages {
const TesmarMessage kTranscodingProgress[3] = {
    {-3000, kDomainHighLevel, "Transcoding Video"},
    {-3001, kDomainHighLevel, "Transcoding Audio"},
    {-3002, kDomainHighLevel, "Importing Video"},
};

const TesmarMessage kProjectErrors[15] = {
    {-45000, kDomainDVD, "Unknown Version"},
    {-45001, kDomainDVD, "Menu Out Of Range"},
    {-45002, kDomainDVD, "No File Name"},
    {-45003, kDomainDVD, "No Menu Selected"},
    {-45004, kDomainDVD, "Button Out Of Range"},
    {-45005, kDomainDVD, "Button Type Does Not Exist"},
    {-45006, kDomainDVD, "Selection Focus Not Set"},
    {-45007, kDomainDVD, "File of that name already exists"},
    {-45008, kDomainDVD, "File required for this operation"},
    {-45009, kDomainDVD, "Can't locate system temp directory"},
    {-45010, kDomainDVD, "Can't create session file diretory in desired location"},
    {-45011, kDomainDVD, "Bad PPCM Audio Stream"},
    {-45012, kDomainDVD, "Project Directory is Write Locked. Please save the project to a new location."},
    {-45013, kDomainDVD, "Invalid project file"},
    {-19010, kDomainDVD, "Unimplemented"},
};

const TesmarMessage kMediaKindNames[32] = {
    {-45100, kDomainDVD, "Unknown"},
    {-45101, kDomainDVD, "Video"},
    {-45102, kDomainDVD, "Quicktime"},
    {-45103, kDomainDVD, "MPEG"},
    {-45104, kDomainDVD, "DV"},
    {-45105, kDomainDVD, "Audio"},
    {-45106, kDomainDVD, "WAV"},
    {-45107, kDomainDVD, "PCM"},
    {-45108, kDomainDVD, "MPEG-1"},
    {-45109, kDomainDVD, "AC3"},
    {-45110, kDomainDVD, "DTS"},
    {-45111, kDomainDVD, "Still"},
    {-45112, kDomainDVD, "BMP"},
    {-45113, kDomainDVD, "Dapplor"},
    {-45114, kDomainDVD, "JPEG"},
    {-45115, kDomainDVD, "TGA"},
    {-45116, kDomainDVD, "PNG"},
    {-45117, kDomainDVD, "TIFF"},
    {-45118, kDomainDVD, "GIF"},
    {-45119, kDomainDVD, "PICT"},
    {-45120, kDomainDVD, "SPU"},
    {-45121, kDomainDVD, "HLI"},
    {-45122, kDomainDVD, "Subpicture"},
    {-45123, kDomainDVD, "AVI"},
    {-45124, kDomainDVD, "Quicktime"},
    {-45125, kDomainDVD, "MPEG"},
    {-45126, kDomainDVD, "MPEG"},
    {-45127, kDomainDVD, "AIFF"},
    {-45150, kDomainDVD, "Video"},
    {-45151, kDomainDVD, "Image"},
    {-45152, kDomainDVD, "Audio"},
    {-45153, kDomainDVD, "Media"},
};

const TesmarMessage kImportProgressPrefixes[5] = {
    {-45180, kDomainDVD, "Converting still: "},
    {-45181, kDomainDVD, "Converting audio: "},
    {-45182, kDomainDVD, "Importing video: "},
    {-45183, kDomainDVD, "Importing still: "},
    {-45184, kDomainDVD, "Importing audio: "},
};

const TesmarMessage kSubtitleErrors[6] = {
    {-45200, kDomainDVD, "No text found in subtitle"},
    {-45201, kDomainDVD, "Times overlap in subtitle"},
    {-45202, kDomainDVD, "Invalid times in subtitle"},
    {-45203, kDomainDVD, "Video stream required to make Movie"},
    {-45204, kDomainDVD, "Script error: Subtitle image file directory not found"},
    {-45205, kDomainDVD, "Script error: Subtitle directory not specified"},
};

const TesmarMessage kSlideshowErrors[14] = {
    {-45300, kDomainDVD, "Slideshow PGC not valid"},
    {-45301, kDomainDVD, "Slide index out of range"},
    {-45302, kDomainDVD, "Slide not found"},
    {-45303, kDomainDVD, "Illegal slide duration"},
    {-45304, kDomainDVD, "Slide duration too long"},
    {-45305, kDomainDVD, "Illegal fade duration"},
    {-45306, kDomainDVD, "Fade duration too long"},
    {-45307, kDomainDVD, "Fade duration too short"},
    {-45308, kDomainDVD, "Fades not allowed in VCD projects"},
    {-45309, kDomainDVD, "Fades not allowed in infinite stills"},
    {-45310, kDomainDVD, "Infinite stills not allowed with fades"},
    {-45311, kDomainDVD, "Default Transitions don't exist in this project"},
    {-45312, kDomainDVD, "Slideshow uses VOB slides"},
    {-45313, kDomainDVD, "VOB slide can't be modified"},
};

const TesmarMessage kDecoderErrors[12] = {
    {-47001, kDomainDVD, "No decoder available for this stream type."},
    {-47002, kDomainDVD, "No audio decoder available for this stream type."},
    {-47003, kDomainDVD, "No video decoder available for this stream type."},
    {-47004, kDomainDVD, "No still decoder available for this stream type."},
    {-47005, kDomainDVD, "Stream type not supported"},
    {-47006, kDomainDVD, "Decoder does not support audio edits."},
    {-47007, kDomainDVD, "Decoding of audio failed."},
    {-47008, kDomainDVD, "Compressed streams are not supported."},
    {-47009, kDomainDVD, "The source file for this stream is missing."},
    {-47010, kDomainDVD, "Could not make a thumbnail. Make sure you have the appropriate decoder installed."},
    {-47011, kDomainDVD, "This Quick Time movie depends on other files that could not be found."},
    {-47012, kDomainDVD, "This file is copy protected and cannot be used."},
};
} // namespace EngineMessages
// clang-format on
