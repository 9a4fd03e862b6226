// Prototype slots of the vocabulary: ownership of the prototype editors the schema classes install.
#include "dvd/vocabulary/KeyGroup.h"

PrototypeSlot::~PrototypeSlot() {
    Reset();
}

void PrototypeSlot::Reset(EditorBase* editor, PrototypeDeleter deleter) noexcept {
    EditorBase* const old = editor_;
    const PrototypeDeleter oldDeleter = deleter_;
    editor_ = editor;
    deleter_ = editor != nullptr ? deleter : nullptr;
    if (old != nullptr && old != editor && oldDeleter != nullptr) oldDeleter(old);
}
