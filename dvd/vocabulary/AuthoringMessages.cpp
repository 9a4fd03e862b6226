// Message records of the authoring operations and actions, and the import texts declared with them.
#include "dvd/vocabulary/AuthoringMessages.h"

#include <string>

#include "dvd/tree/diagnostics/KV_X.h"

// clang-format off
namespace AuthoringMessages {
const TesmarMessage kAuthoringErrors[52] = {
    {-43999, kDomainDVD, "Implementation not yet complete"},
    {-43000, kDomainDVD, "No Stream to Import"},
    {-43001, kDomainDVD, "Video Stream Required"},
    {-43002, kDomainDVD, "Wrong PGC Type"},
    {-43003, kDomainDVD, "Audio Track Required"},
    {-43004, kDomainDVD, "Audio Stream Required"},
    {-43005, kDomainDVD, "Bad PPCM Audio Stream"},
    {-43006, kDomainDVD, "Video Track Required"},
    {-43007, kDomainDVD, "PGC Track Mismatch"},
    {-43008, kDomainDVD, "Track Stream Mismatch"},
    {-43009, kDomainDVD, "Chapter Point Range"},
    {-43010, kDomainDVD, "PGC Entry Point Mismatch"},
    {-43011, kDomainDVD, "No Legal Chapter Point Time"},
    {-43012, kDomainDVD, "Chapter Point Immovable"},
    {-43013, kDomainDVD, "Can't move all selected chapter points the same amount"},
    {-43014, kDomainDVD, "First Play Not Set"},
    {-43015, kDomainDVD, "Can't Find PGC"},
    {-43016, kDomainDVD, "Not a Palette"},
    {-43017, kDomainDVD, "Menu Item Has No Link"},
    {-43018, kDomainDVD, "Maxium number of chapter points reached"},
    {-43019, kDomainDVD, "Selection focus incorrect for selected action"},
    {-43020, kDomainDVD, "Action not available with multiple selection"},
    {-43021, kDomainDVD, "Can't create session file diretory in desired location"},
    {-43022, kDomainDVD, "Naming conflict in asset diretory"},
    {-43023, kDomainDVD, "Copy of session file failed"},
    {-43024, kDomainDVD, "Attempting to save temp version of DR - perform a Save As... first"},
    {-43025, kDomainDVD, "A Filename is required for this operation"},
    {-43026, kDomainDVD, "An empty directory is required"},
    {-43027, kDomainDVD, "Cannot overwrite existing file"},
    {-43028, kDomainDVD, "Invalid editor"},
    {-43029, kDomainDVD, "Invalid button selected"},
    {-43030, kDomainDVD, "Command action has been disabled"},
    {-43031, kDomainDVD, "Illegal opacity value specified"},
    {-43032, kDomainDVD, "Requested command not found"},
    {-43033, kDomainDVD, "Requested command not set"},
    {-43034, kDomainDVD, "Invalid still duration for still type"},
    {-43035, kDomainDVD, "Missing database built for this file"},
    {-43036, kDomainDVD, "PCM or AC3 required for NTSC"},
    {-43037, kDomainDVD, "Video asset incompatible with TV Standard for project"},
    {-43038, kDomainDVD, "Name conflicts with existing object"},
    {-43039, kDomainDVD, "No PGC Exists in the First Play Domain"},
    {-43040, kDomainDVD, "That stream attribute has not yet been set"},
    {-43041, kDomainDVD, "The maximum number of audio tracks has been reached"},
    {-43042, kDomainDVD, "Motion video required for this operation"},
    {-43043, kDomainDVD, "Subpicture Track Required"},
    {-43044, kDomainDVD, "The maximum number of subpicture tracks has been reached"},
    {-43045, kDomainDVD, "The maximum number of titles has been reached"},
    {-43046, kDomainDVD, "A Valid Tesmar Project cound not be found in this folder"},
    {-43047, kDomainDVD, "Invalid DREditor "},
    {-43048, kDomainDVD, "Not a VCD project "},
    {-43049, kDomainDVD, "An undefined language has been selected"},
    {-43050, kDomainDVD, "Feature not supported in VCD Project"},
};

const TesmarMessage kPaletteMessages[3] = {
    {-44000, kDomainDVD, "Palette Group Selected"},
    {-44001, kDomainDVD, "Palette In Use"},
    {-44002, kDomainDVD, "No Missing Palette Assets"},
};

const TesmarMessage kMenuLinkStyleErrors[25] = {
    {-37000, kDomainDVD, "Still video required"},
    {-37001, kDomainDVD, "Can not link to self"},
    {-37002, kDomainDVD, "PGC is not valid"},
    {-37003, kDomainDVD, "Menu Editor is not valid"},
    {-37004, kDomainDVD, "No Menu to link to found"},
    {-37005, kDomainDVD, "No Movie to link to found"},
    {-37006, kDomainDVD, "No Chapter Point to link to found"},
    {-37007, kDomainDVD, "No Background Image found to create Menu"},
    {-37008, kDomainDVD, "Menu Item Editor not valid"},
    {-37009, kDomainDVD, "HLI required for this operation"},
    {-37010, kDomainDVD, "EntryPoint is not valid"},
    {-37011, kDomainDVD, "Invalid button number specified"},
    {-37012, kDomainDVD, "Attempting an insert outside of the array range"},
    {-37013, kDomainDVD, "Video Required"},
    {-37014, kDomainDVD, "Menu background could not be changed"},
    {-37015, kDomainDVD, "Invalid editor"},
    {-37016, kDomainDVD, "Asset cannot be composited in this release"},
    {-37017, kDomainDVD, "Image layer in not present"},
    {-37018, kDomainDVD, "Subpicture layer is not present"},
    {-37019, kDomainDVD, "Invalid stream reference"},
    {-37020, kDomainDVD, "Chapter button has an invalid link"},
    {-37021, kDomainDVD, "Can't find legal In Time for Video Trim"},
    {-37022, kDomainDVD, "Can't find legal Out Time for Video Trim"},
    {-37023, kDomainDVD, "Invalid Style PGC"},
    {-37024, kDomainDVD, "Text layer required for selected operation"},
};

const TesmarMessage kMenuBuildMessages[2] = {
    {-46003, kDomainDVD, "Building Menus..."},
    {-19001, kDomainDVD, "Not Initialized"},
};

const TesmarMessage kMediaImportMessages[6] = {
    {-41000, kDomainDVD, "Not a Folder"},
    {-41001, kDomainDVD, "Not a File"},
    {-41002, kDomainDVD, "Adding "},
    {-42000, kDomainDVD, "Selection Focus not set"},
    {-42001, kDomainDVD, "Select All not allowed"},
    {-19010, kDomainDVD, "Unimplemented"},
};

const std::string kVerboseImportLogName("VerboseImport.Log");
const std::string kImportKindNames[9] = {
    "AVDecoder", "Matrox", "MPEG Audio", "MPEG Video", "Program Stream", "WAVE/PCM", "AIFF/PCM", "AC-3 Audio",
    "Dapplor",
};
} // namespace AuthoringMessages
// clang-format on
