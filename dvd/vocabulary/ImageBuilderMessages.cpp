// Message records of the image builder, formatters, recorders, media prompts and recording devices.
#include "dvd/vocabulary/ImageBuilderMessages.h"

#include "dvd/tree/diagnostics/KV_X.h"

// clang-format off
namespace ImageBuilderMessages {
// Holds four message tables for building and recording discs, each record made of a code, a domain
// and a default text. The tables share one domain, so the code is what tells their records apart.
// The recorder table computes its codes from a base, while the other three write them out. As they
// stand, no code occurs twice in the four tables. Each array length is repeated in the header, and
// the two declarations must agree or the file does not compile.
const TesmarMessage kImageBuilderMessages[30] = {
    {-27301, kDomainDVD, "Cannot build a disc image with no files in it"},
    {-27302, kDomainDVD, "purported root directory isn't a directory"},
    {-27303, kDomainDVD, "Unexpected files were found in the AUDIO_TS or VIDEO_TS directory."},
    {-27304, kDomainDVD, "Cannot Generate Legal ISO9660 Name"},
    {-27305, kDomainDVD, "Cannot Convert File Name to Unicode"},
    {-27306, kDomainDVD, "Cannot Generate Legal Joliet File Name"},
    {-27307, kDomainDVD, "Cannot Generate Legal UDF Compressed File Name"},
    {-27308, kDomainDVD, "Cannot Generate Legal UDF File Name"},
    {-27309, kDomainDVD, "Found a file in VIDEO_TS with a length that is not an integer number of sectors!"},
    {-27310, kDomainDVD, "Duplicate File found"},
    {-27311, kDomainDVD, "Unable to Resolve Alias"},
    {-27312, kDomainDVD, "Invalid Stream"},
    {-27313, kDomainDVD, "Target Volume will fit on a Single Layer"},
    {-27314, kDomainDVD, "Unexpected error in layer planner."},
    {-27315, kDomainDVD, "Target is not a folder. Hit OK if you'd like to delete it."},
    {-27316, kDomainDVD, "There is already a VIDEO_TS folder at this location. Hit OK if you'd like to delete it."},
    {-27317, kDomainDVD, "Layer Break has not been properly set during Formatting"},
    {-27318, kDomainDVD, "This Authoring Script has not been run through the Project Verifier. Do you wish to continue"},
    {-27319, kDomainDVD, "This Authoring Script has some outstanding violations in the Project Verifier. Do you wish to continue"},
    {-27320, kDomainDVD, "Rom Data folder does not exist"},
    {-27321, kDomainDVD, "Two file names on the disc are the same except for case differences:"},
    {-27322, kDomainDVD, "Are you sure you want to continue?"},
    {-27323, kDomainDVD, "Empty Project"},
    {-27324, kDomainDVD, "Your Directory Structure Exceeds 8 levels which is invalid for ISO9660.  Hit OK if you would like to proceed with the build."},
    {-27325, kDomainDVD, "Can't Create Working Directory"},
    {-27326, kDomainDVD, "Invalid Stream File"},
    {-27327, kDomainDVD, "The file system size exceeds maximum size allowed for this media. Please reduce the number of assets in your project."},
    {-19012, kDomainDVD, "User cancel"},
    {-19024, kDomainDVD, "Internal Software Error"},
    {-19010, kDomainDVD, "Unimplemented"},
};

// The recorder base code; it stands before the recorder group, whose codes are this base minus
// each record's offset.
const int32_t kRecorderBaseCode = -27200;
// Subtracting from a negative base moves the code further from zero: offset 1 gives -27200 - 1 =
// -27201, and offset 10 gives -27210, "Insert a blank disc, then click OK." Offsets jump from 4 to
// 10, so index and offset part ways: the first four records have offset index + 1, the rest index
// + 6, as with index 18 and offset 24. Find a record by its code, not by arithmetic on the index.
// Changing the base moves this whole table but not the media prompts, whose codes are literals in
// the same number range.
const TesmarMessage kRecorderMessages[19] = {
    {kRecorderBaseCode - 1, kDomainDVD, "Could not make the disc ready for writing"},
    {kRecorderBaseCode - 2, kDomainDVD, "Disc capacity is too small. Hit OK if you would like to continue with the record."},
    {kRecorderBaseCode - 3, kDomainDVD, "Disc is not a blank DVD-R"},
    {kRecorderBaseCode - 4, kDomainDVD, "No Disc"},
    {kRecorderBaseCode - 10, kDomainDVD, "Insert a blank disc, then click OK."},
    {kRecorderBaseCode - 11, kDomainDVD, "Insert a blank disc and close the tray, then click OK."},
    {kRecorderBaseCode - 12, kDomainDVD, "The disc is probably upside down.  Please turn it over, then click OK."},
    {kRecorderBaseCode - 13, kDomainDVD, "Recorder cannot record on this kind of disc."},
    {kRecorderBaseCode - 14, kDomainDVD, "Recorder does not recognize this disc format."},
    {kRecorderBaseCode - 15, kDomainDVD, "Recorder cannot record on this kind of disc format."},
    {kRecorderBaseCode - 16, kDomainDVD, "Recorder cannot record on a cleaning cartridge."},
    {kRecorderBaseCode - 17, kDomainDVD, "You have chosen to test-write the disc but the recorder doesn't know how to do that."},
    {kRecorderBaseCode - 18, kDomainDVD, "The disc is write protected.  Move the write-protect tab or switch to the off position and try again."},
    {kRecorderBaseCode - 19, kDomainDVD, "The disc is persistently write protected.  You should use a different disc."},
    {kRecorderBaseCode - 20, kDomainDVD, "The disc is write protected by the drive.  If the drive is external, turn it off and on again.  If not, restart to make the disc writable."},
    {kRecorderBaseCode - 21, kDomainDVD, "The disc is write protected for unknown reasons.  Use another disc."},
    {kRecorderBaseCode - 22, kDomainDVD, "This disc is not blank.  Are you sure you want to erase everything on it?"},
    {kRecorderBaseCode - 23, kDomainDVD, "This version of Grenwick does not record onto this type of disc."},
    {kRecorderBaseCode - 24, kDomainDVD, "Cannot erase disk"},
};

// The codes fit around the recorder table. The first five, -27205 to -27209, fill the gap between
// recorder offsets 4 and 10, and the other ten, -27230 to -27239, start after the last recorder
// code, -27224. A new recorder offset from 5 to 9 or from 30 to 39 would therefore repeat a code
// used here; 25 to 29 are free in both tables. The table mixes questions, progress texts and
// failures, so a code from it does not by itself mean that the operation failed. Code -27208, for
// example, reports a transfer that completed with some data left out.
const TesmarMessage kMediaPrompts[15] = {
    {-27205, kDomainDVD, "Please insert media for second layer... "},
    {-27206, kDomainDVD, "A media error has occured. Please correct the problem and hit OK"},
    {-27207, kDomainDVD, "This Image is not an integral of 2048 sector size"},
    {-27208, kDomainDVD, "The target media is full. The transfer has completed successfully although some data has been omitted."},
    {-27209, kDomainDVD, "This Image has sector headers. Hit OK if you would like to continue with the record with the sector headers removed."},
    {-27230, kDomainDVD, "Please insert media for the next copy... "},
    {-27231, kDomainDVD, "Target Media is not ready... "},
    {-27232, kDomainDVD, "Hit OK to continue."},
    {-27233, kDomainDVD, "Waiting...."},
    {-27234, kDomainDVD, "Media Is Write Protected. Please Insert New Media... "},
    {-27235, kDomainDVD, "Unknown Media Error has occured.  Please Insert New Media."},
    {-27236, kDomainDVD, "An underrun condition occured. Please refer to your user manual for tips on workaround solutions"},
    {-27237, kDomainDVD, "Please reinsert test media to begin writing."},
    {-27238, kDomainDVD, "Critical Operation in Progress... Please wait for Cancel...."},
    {-27239, kDomainDVD, "Waiting for Cancel..."},
};

// Here the code follows from the index without a gap: the record at index i has -27800 - i, so
// index 4 is -27804, "Insufficient Space". Index 0 is a real error, "Not Found", and not a success
// entry. A record inserted in the middle would break this relation for those behind it, so a new
// one fits best at the end, with -27808 and the length raised to 9 here and in the header.
const TesmarMessage kRecordingDeviceErrors[8] = {
    {-27800, kDomainDVD, "Not Found"},
    {-27801, kDomainDVD, "Init failure"},
    {-27802, kDomainDVD, "Invalid Unit"},
    {-27803, kDomainDVD, "Invalid Media"},
    {-27804, kDomainDVD, "Insufficient Space"},
    {-27805, kDomainDVD, "Empty Source"},
    {-27806, kDomainDVD, "Generic Error"},
    {-27807, kDomainDVD, "Index out of Range"},
};
} // namespace ImageBuilderMessages
// clang-format on
