// What the export sources share: the project a handle holds and the caller's text records, each
// checked before use. Raises std::invalid_argument (the frame's -1) for a null handle or record, and
// for a handle this library did not hand out or has disposed of.
#pragma once

#include <cstddef>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/platform/base/geometry/Rectangles.h"

// Marks a definition as one of the library's exported C functions.
#define DR_API_EXPORT extern "C" __attribute__((visibility("default")))

class DREditor;
class FileSpec;
class NodePtr;
class PGCEditor;
namespace Image {
class ImageScript;
}
namespace DR_UTILITIES {
class DR;
}

namespace ExportSupport {

// A new handle cell, holding no project yet, entered in the table of handles handed out. Throws
// std::bad_alloc when none can be had.
DR_UTILITIES::DR** NewProjectCell();
// Destroys the cell's project and takes the cell out of the table, once it is not in use: an export
// running on the project on another thread ends first. A handle the table does not hold (null,
// disposed of already, or a caller's own memory) is left alone, as is a project whose export is
// still running on this thread (a progress callback disposing of the project being built). Never
// throws. Disposed cells are kept, emptied, so that a stale handle never names a later project.
void DisposeProjectCell(DR_Project handle) noexcept;

// The project object of the handle; a null handle, a handle the table does not hold and an empty
// cell raise. Takes the project's lock until the running export's frame ends (recursively: an
// export, or a progress callback, on the thread that holds it goes on), so that calls on one project
// from several threads run one after another.
DR_UTILITIES::DR& ProjectOf(DR_Project handle);
// Takes the project's lock as ProjectOf does, for an export that works on the project over several
// frames of its own (make a DR_UTILITIES::HoldScope first); nothing for a handle ProjectOf refuses.
void HoldProject(DR_Project handle) noexcept;
// Its root editor; a project whose creation failed before it had one raises.
DREditor& RootOf(DR_Project handle);
// The record, which must not be null.
const DR_String& RequireRecord(const DR_String* record);
// A stream selector's entry name: up to its zero byte, never past the 16-byte field.
std::string EntryName(const DR_MediaStream& stream);
// Copies a name with its zero into a caller's buffer of `size` bytes; a null buffer raises, and a
// name that does not fit raises std::length_error before anything is written.
void CopyName(const std::string& text, char* buffer, size_t size);
// The record's 8-bit text by the interface's reading rule; a null record raises.
std::string NarrowText(const DR_String* record);
// The record's text as the path of a file or folder, which must be a Windows path (a drive letter
// and a colon, or a network path): a FileError ('MFer') names what is wrong with it instead of the
// file layer failing on a path it cannot look up. -16034 "No name for file" for an empty text (also
// a record of length 0 or of a kind without text), -16022 "Illegal argument" for a UTF-16 name
// with characters the ANSI code page lacks, -16049 "Volume not found" for a path without a drive (a
// Linux path, a relative name). A null record raises as NarrowText does.
std::string PathText(const DR_String* record);
// PathText made into a file specification.
FileSpec FileOf(const DR_String* record);
// Seconds a movie plays: the play times of its video track's segments added up; 0 without a video
// track.
double MovieSeconds(PGCEditor& movie);

// The rectangle of a new button from its edges, which must lie in the menu frame that button
// coordinates are given in (the process-wide frame, GetDefaultFrameRect), so that a button is never
// moved or stretched from where the caller put it; an edge outside raises std::invalid_argument.
// A right edge left of the left one (a bottom above the top) is width (height) 0, as FromEdges has it.
PixelRect ButtonRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// A new disc-image script in a tree of its own (held by `tree`) holding a copy of `from`'s children:
// what is done to it, also the folder descriptors its getters add, stays off `from`.
Image::ImageScript CopyOfScript(Image::ImageScript& from, NodePtr& tree);

// For a project made from a style: the chain its remote title command leads to (the style's main
// menu) is marked selected again, as a save and a build expect. Nothing for any other project or
// when that command leads nowhere.
void MarkStyleMainMenu(DR_UTILITIES::DR& project, DREditor& root);

// The recorder selection of the device exports back to its state at library load (the test hooks
// call it; the exports themselves never do).
void ForgetRecorderSelection();

} // namespace ExportSupport
