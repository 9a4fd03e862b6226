// Checks of handles and records shared by the export sources.
#include "dvd/api/ExportSupport.h"

#include <cstring>
#include <stdexcept>

#include "dvd/api/DravelAPI.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/session/DRStrings.h"
#include "dvd/session/EngineSession.h"
#include "dvd/session/MenuPGC.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace ExportSupport {

DR_UTILITIES::DR& ProjectOf(DR_Project handle) {
    auto* cell = static_cast<DR_UTILITIES::DR**>(handle);
    if (cell == nullptr || *cell == nullptr) throw std::invalid_argument("no project handle");
    return **cell;
}

DREditor& RootOf(DR_Project handle) {
    DR_UTILITIES::DR& project = ProjectOf(handle);
    if (!project.rootEditor) throw std::invalid_argument("the project was never made");
    return *project.rootEditor;
}

const DR_String& RequireRecord(const DR_String* record) {
    if (record == nullptr) throw std::invalid_argument("no text record given");
    return *record;
}

std::string EntryName(const DR_MediaStream& stream) {
    return std::string(stream.name, strnlen(stream.name, sizeof stream.name));
}

void CopyName(const std::string& text, char* buffer, size_t size) {
    if (buffer == nullptr) throw std::invalid_argument("no buffer for the name");
    if (text.size() >= size) throw std::length_error("the name does not fit the buffer");
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

std::string NarrowText(const DR_String* record) {
    std::string text;
    return DRStrings::ToNarrow(RequireRecord(record), text);
}

void MarkStyleMainMenu(DR_UTILITIES::DR& project, DREditor& root) {
    if (!project.madeFromStyle) return;
    PGCEditor main;
    GetTitleKeyTarget(root, main);
    if (main.IsValid()) main.SetSelected(true);
}

Image::ImageScript CopyOfScript(Image::ImageScript& from, NodePtr& tree) {
    tree = NodePtr(new AVTree);
    AVTreeMultiNode* node = tree->AsMultiNode();
    Image::ImageScript script(EditorLocator{node, node, AVUndoAccessor(), nullptr});
    script.BindSchema(8);
    script.CopyChildrenFrom(from);
    return script;
}

} // namespace ExportSupport
