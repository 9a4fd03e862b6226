// Checks of handles and records shared by the export sources.
#include "dvd/api/ExportSupport.h"

#include <cstring>
#include <stdexcept>

#include "dvd/model/DREditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/session/DRStrings.h"
#include "dvd/session/EngineSession.h"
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

std::string NarrowText(const DR_String* record) {
    std::string text;
    return DRStrings::ToNarrow(RequireRecord(record), text);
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
