// Message records of the media stream objects and their session files.
#include "dvd/vocabulary/StreamSessionMessages.h"

#include "dvd/tree/diagnostics/KV_X.h"

// clang-format off
namespace StreamSessionMessages {
// Lists the stream and session messages as records of code, domain and default text. The codes
// fall as the table goes down: -19021 stands alone, -19801 to -19814 are 14 records mostly about
// sessions, and -19901 to -19932 are 32 mostly about streams, which gives 1 + 14 + 32 = 47. The
// header declares the same size, so adding a record means changing both numbers or the build
// fails. Identify a record by code and not by text, since -19905 and -19916 share one wording.
// Some records report a state and not a failure, such as -19901, -19922 and -19929.
const TesmarMessage kStreamSessionMessages[47] = {
    {-19021, kDomainDVD, "Out of memory"},
    {-19801, kDomainDVD, "Stream type is invalid"},
    {-19802, kDomainDVD, "Creation of new stream failed"},
    {-19803, kDomainDVD, "Stream requested does not exist"},
    {-19804, kDomainDVD, ".ses file is corrupted"},
    {-19805, kDomainDVD, "No tapes have been added for encode"},
    {-19806, kDomainDVD, "No session has been created for encode"},
    {-19807, kDomainDVD, "Session Not Open"},
    {-19808, kDomainDVD, "Illegal Clone - Invalid Type"},
    {-19809, kDomainDVD, "Illegal Clone - No Path Name"},
    {-19810, kDomainDVD, "Illegal Clone - Contains Streams"},
    {-19811, kDomainDVD, "Session Wrapper Not Initialized"},
    {-19812, kDomainDVD, "Session not initialized"},
    {-19813, kDomainDVD, "Invalid session version/Unable to update Stream"},
    {-19814, kDomainDVD, "unable to locate session file"},
    {-19901, kDomainDVD, "End of stream has been reached"},
    {-19902, kDomainDVD, "Stream has not yet been encoded"},
    {-19903, kDomainDVD, "Thumbnail file is not available"},
    {-19904, kDomainDVD, "Line 21 not available for this stream type"},
    {-19905, kDomainDVD, ".str file is corrupted"},
    {-19906, kDomainDVD, "Encode failed"},
    {-19907, kDomainDVD, ""},
    {-19908, kDomainDVD, "Decode failed"},
    {-19909, kDomainDVD, "Parameters not set properly for encode"},
    {-19910, kDomainDVD, "Source not specified prior to encode"},
    {-19911, kDomainDVD, "File cannot be located"},
    {-19912, kDomainDVD, "Stream is already open"},
    {-19913, kDomainDVD, "Closed caption file is invalid"},
    {-19914, kDomainDVD, "No Pictures Found"},
    {-19915, kDomainDVD, "Proxy stream does not support requested functionality"},
    {-19916, kDomainDVD, ".str file is corrupted"},
    {-19917, kDomainDVD, "Stream duration is invalid"},
    {-19918, kDomainDVD, "Stream size is invalid"},
    {-19919, kDomainDVD, "Stream bit rate is invalid"},
    {-19920, kDomainDVD, "Stream source times are invalid"},
    {-19921, kDomainDVD, "File is not valid MPEG"},
    {-19922, kDomainDVD, "Asset mod date has changed, updating will be performed"},
    {-19923, kDomainDVD, "Audio files must have a sample rate of 48k"},
    {-19924, kDomainDVD, "Can't Clone Frame From Itself"},
    {-19925, kDomainDVD, "Can't Get Valid Name for Clone"},
    {-19926, kDomainDVD, "Stream wrapper not initialized"},
    {-19927, kDomainDVD, "Stream cannot be updated"},
    {-19928, kDomainDVD, "Stream already open as proxy"},
    {-19929, kDomainDVD, "Beginning of stream"},
    {-19930, kDomainDVD, "Stream not initialized"},
    {-19931, kDomainDVD, "Invalid stream file type"},
    {-19932, kDomainDVD, "Invalid stream version/Unable to update Stream"},
};
} // namespace StreamSessionMessages
// clang-format on
