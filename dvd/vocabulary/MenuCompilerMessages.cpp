// Message records of the menu compiler, drawing surfaces, device byte stream and disc-image folder entries.
#include "dvd/vocabulary/MenuCompilerMessages.h"

#include "dvd/tree/diagnostics/KV_X.h"

// clang-format off
namespace MenuCompilerMessages {
const TesmarMessage kMenuCompilerMessages[7] = {
    {-46000, kDomainDVD, "Not A Menu"},
    {-46001, kDomainDVD, "Invalid Button Nubmering"},
    {-46002, kDomainDVD, "Invalid Menu Stream"},
    {-46003, kDomainDVD, "Building Menus..."},
    {-19010, kDomainDVD, "Unimplemented"},
    {-19024, kDomainDVD, "Internal Software Error"},
    {-19001, kDomainDVD, "Not Initialized"},
};

const TesmarMessage kSurfaceMessages[4] = {
    {-55000, kDomainTesmar, "Invalid Use of TesmarSurfaces"},
    {-55001, kDomainTesmar, "Unimplemented Functionality in TesmarSurfaces"},
    {-55001, kDomainTesmar, "Reference count still in effect on TesmarSurface"},
    {-55001, kDomainTesmar, "Invalid DirectShow Use"},
};

const TesmarMessage kDeviceStreamMessages[2] = {
    {-51000, kDomainDVD, "The DVD or CD device controller software on your system does not support writing large blocks of data. We recommend that you update your driver to the latest version to get improved performance. Click \"OK\" to proceed using a reduced buffer size."},
    {-51001, kDomainDVD, "Unable to open stream"},
};

const TesmarMessage kFolderEntryMessages[5] = {
    {-84999, kDomainDVD, "Implementation not yet complete"},
    {-84001, kDomainDVD, "DirEntry must be a directory for this operation"},
    {-84002, kDomainDVD, "A unique name is required"},
    {-84003, kDomainDVD, "Files/Folders must actually exist"},
    {-84004, kDomainDVD, "A name must be supplied"},
};
} // namespace MenuCompilerMessages
// clang-format on
