// What the export sources share: the project a handle holds and the caller's text records, each
// checked before use. Raises std::invalid_argument (the frame's -1) for a null handle or record.
#pragma once

#include <cstddef>
#include <string>

#include "dvd/api/DravelAPI.h"

// Marks a definition as one of the library's exported C functions.
#define DR_API_EXPORT extern "C" __attribute__((visibility("default")))

class DREditor;
class NodePtr;
namespace Image {
class ImageScript;
}
namespace DR_UTILITIES {
class DR;
}

namespace ExportSupport {

// The project object of the handle; a null handle or an empty cell raise.
DR_UTILITIES::DR& ProjectOf(DR_Project handle);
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
