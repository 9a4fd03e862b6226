// The selection's XML form: written as UTF-16 code units with the byte order mark, stored in the
// block little-endian byte by byte; read back through the hardened DOM parser. The blocks come from
// the host's clipboard, so their sizes are checked before anything is allocated.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "outside/xerces-dom1/Dom1.h"
#include "title/editing/LayoutStateSelection.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

void Append(std::vector<char16_t>* out, std::string_view ascii) {
    // Each byte becomes one UTF-16 unit with no decoding or escaping, so callers pass ASCII that
    // is already valid markup. Going through unsigned char keeps a byte of 0x80 or more from being
    // sign-extended.
    for (const char c : ascii) out->push_back(char16_t(static_cast<unsigned char>(c)));
}

void Open(std::vector<char16_t>* out, std::string_view name) {
    Append(out, "<");
    Append(out, name);
    Append(out, ">");
}

void Close(std::vector<char16_t>* out, std::string_view name) {
    Append(out, "</");
    Append(out, name);
    Append(out, ">");
}

// A leaf: the name, " id=" and, when given, " index=", then " />".
void Leaf(std::vector<char16_t>* out, std::string_view name, uint32_t id, const int32_t* index) {
    Append(out, "<");
    Append(out, name);
    // The id is cut to its low 16 bits, the width of an object id, so 65537 would be written as 1.
    Append(out, " id=\"" + std::to_string(uint16_t(id)) + "\"");
    if (index != nullptr) Append(out, " index=\"" + std::to_string(*index) + "\"");
    Append(out, " />");
}

// An empty list still writes its opening and closing tags. Reading then sets the list's flag with
// no ids, which differs from the list being absent.
void ObjectList(std::vector<char16_t>* out, std::string_view name, const std::vector<uint16_t>& ids) {
    Open(out, name);
    for (const uint16_t id : ids) Leaf(out, "Object", id, nullptr);
    Close(out, name);
}

// The leading decimal number of an attribute value (at most 256 characters), saturated to 32 bits;
// false when the attribute is missing or empty.
bool ReadNumber(const dom1::DOM_Element& element, const char* name, int32_t* value) {
    if (!element.hasAttribute(name)) return false;
    const std::string text = element.getAttribute(name).transcode();
    if (text.empty()) return false;
    size_t at = 0;
    const bool negative = text[0] == '-';
    // A sign is skipped, then digits are read up to the first other character: "12ab" gives 12 and
    // "-7" gives -7. Text without digits gives 0 and still counts as present.
    if (text[0] == '-' || text[0] == '+') at = 1;
    int64_t number = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        number = number * 10 + (text[at] - '0');
        // Capping after each digit keeps the 64-bit product from overflowing on long input. The
        // cap is one above INT32_MAX so that -2147483648 can still be reached; a positive
        // 99999999999 is capped and then clamped to 2147483647.
        if (number > int64_t(INT32_MAX) + 1) number = int64_t(INT32_MAX) + 1;
    }
    if (negative) number = -number;
    *value = int32_t(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
    return true;
}

// The id and index of a "TextIndex" or "ControlPoint" leaf; ok turns false when either is missing.
void ReadPosition(const dom1::DOM_Node& node, uint32_t* id, int32_t* index, bool* ok) {
    const dom1::DOM_Element element = node.toElement();
    // Both numbers are read into locals first, so a leaf lacking one of them changes neither
    // output. The id is then reduced to 16 bits: -1 becomes 65535.
    int32_t rawId = 0;
    int32_t rawIndex = 0;
    if (!ReadNumber(element, "id", &rawId) || !ReadNumber(element, "index", &rawIndex)) {
        *ok = false;
        return;
    }
    *id = uint16_t(uint32_t(rawId));
    *index = rawIndex;
}

bool IsElement(const dom1::DOM_Node& node, const char* name) {
    // The node type is tested first, so text and comments between elements are passed over.
    return node.getNodeType() == dom1::DOM_Node::ELEMENT_NODE && node.getNodeName().transcode() == name;
}

// Visits direct children only, in document order. Elements with other names are ignored, and a
// repeated element is visited again, so its later values replace the earlier ones.
template <typename Visit> void ForEachChild(const dom1::DOM_Node& parent, const char* name, Visit visit) {
    for (dom1::DOM_Node child = parent.getFirstChild(); !child.isNull(); child = child.getNextSibling())
        if (IsElement(child, name)) visit(child);
}

void ReadObjectList(const dom1::DOM_Node& list, std::vector<uint16_t>* ids, bool* ok) {
    // Clearing first makes a repeated list replace the earlier one instead of adding to it.
    ids->clear();
    ForEachChild(list, "Object", [&](const dom1::DOM_Node& object) {
        int32_t id = 0;
        if (ReadNumber(object.toElement(), "id", &id))
            ids->push_back(uint16_t(uint32_t(id)));
        else
            *ok = false;
    });
}

bool ParseRoot(SelectionSnapshot* record, const dom1::DOM_Element& root) {
    // One incomplete leaf turns this false for the whole document, but reading continues. The
    // record may then be partly filled, which is why ParseXml passes a copy.
    bool ok = true;
    ForEachChild(root, "ControlPointSelection", [&](const dom1::DOM_Node& selection) {
        ForEachChild(selection, "ControlPoint", [&](const dom1::DOM_Node& point) {
            ReadPosition(point, &record->controlPointId, &record->controlPointIndex, &ok);
            record->hasControlPoint = 1;
        });
    });
    ForEachChild(root, "EditableTextSelection", [&](const dom1::DOM_Node& selection) {
        ForEachChild(selection, "TextIndex", [&](const dom1::DOM_Node& index) {
            ReadPosition(index, &record->caretId, &record->caretIndex, &ok);
            record->hasCaret = 1;
        });
    });
    ForEachChild(root, "TextRangeSelection", [&](const dom1::DOM_Node& selection) {
        ForEachChild(selection, "Start", [&](const dom1::DOM_Node& start) {
            ForEachChild(start, "TextIndex", [&](const dom1::DOM_Node& index) {
                ReadPosition(index, &record->rangeStartId, &record->rangeStartIndex, &ok);
            });
        });
        ForEachChild(selection, "End", [&](const dom1::DOM_Node& end) {
            ForEachChild(end, "TextIndex", [&](const dom1::DOM_Node& index) {
                ReadPosition(index, &record->rangeEndId, &record->rangeEndIndex, &ok);
            });
        });
        record->hasRange = 1;
    });
    ForEachChild(root, "TextObjects", [&](const dom1::DOM_Node& list) {
        ReadObjectList(list, &record->textObjects, &ok);
        record->hasTextObjects = 1;
    });
    ForEachChild(root, "GraphicsObjects", [&](const dom1::DOM_Node& list) {
        ReadObjectList(list, &record->graphicObjects, &ok);
        record->hasGraphicObjects = 1;
    });
    return ok;
}

} // namespace

void LayoutStateSelection::WriteXmlPrologue(std::vector<char16_t>* out) {
    // The byte order mark must be the first unit. SaveSelectionState stores it as the bytes FF FE,
    // which tell the parser that the UTF-16 text is little-endian.
    out->push_back(u'\xFEFF');
    Append(out, "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>");
}

void LayoutStateSelection::WriteXml(std::vector<char16_t>* out, const SelectionSnapshot& record) {
    Open(out, "LayoutSelectionState");
    if (record.hasCaret != 0) {
        Open(out, "EditableTextSelection");
        Leaf(out, "TextIndex", record.caretId, &record.caretIndex);
        Close(out, "EditableTextSelection");
    }
    if (record.hasControlPoint != 0) {
        Open(out, "ControlPointSelection");
        Leaf(out, "ControlPoint", record.controlPointId, &record.controlPointIndex);
        Close(out, "ControlPointSelection");
    }
    // A text range takes the place of the text object list: when both are recorded, only the range
    // is written. Caret, control point and graphics are written independently of this choice.
    if (record.hasRange != 0) {
        Open(out, "TextRangeSelection");
        Open(out, "Start");
        Leaf(out, "TextIndex", record.rangeStartId, &record.rangeStartIndex);
        Close(out, "Start");
        Open(out, "End");
        Leaf(out, "TextIndex", record.rangeEndId, &record.rangeEndIndex);
        Close(out, "End");
        Close(out, "TextRangeSelection");
    } else if (record.hasTextObjects != 0) {
        ObjectList(out, "TextObjects", record.textObjects);
    }
    if (record.hasGraphicObjects != 0) ObjectList(out, "GraphicsObjects", record.graphicObjects);
    Close(out, "LayoutSelectionState");
}

bool LayoutStateSelection::ParseXml(SelectionSnapshot* record, const uint8_t* bytes, size_t count) {
    if (bytes == nullptr || count == 0) return false;
    try {
        dom1::DOMParser parser;
        const dom1::MemBufInputSource source(bytes, count, "LayoutSelectionState");
        parser.parse(source);
        const dom1::DOM_Element root = parser.getDocument().getDocumentElement();
        if (root.isNull()) return false;
        // Parsing works on a copy that is moved back only on success, so a failed read leaves the
        // caller's record untouched. Fields whose elements are absent keep the values they came in
        // with.
        SelectionSnapshot read = *record;
        if (!ParseRoot(&read, root)) return false;
        *record = std::move(read);
        return true;
    } catch (const dom1::XMLException&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool LayoutStateSelection::ReadXml(SelectionSnapshot* record, Lumaret::ReadOnlyDataBlock* block) {
    if (block == nullptr) return false;
    const uint32_t size = block->GetSize();
    // The size is checked against the limit before the buffer is allocated, so an oversized block
    // costs no memory.
    if (size == 0 || size > kMaximumStateBytes) return false;
    try {
        std::vector<uint8_t> bytes(size);
        // Read may deliver fewer bytes than asked, and only those are parsed. The minimum also
        // keeps the count within the buffer; a count of 0 is refused by ParseXml.
        const uint32_t read = std::min(block->Read(bytes.data(), size), size);
        return ParseXml(record, bytes.data(), read);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Appends to the list, so callers start with an empty one. Size query and save both use it, which
// makes them agree for the same selection.
void LayoutStateSelection::WriteDocument(std::vector<char16_t>* out) {
    SelectionSnapshot record;
    TakeSnapshot(&record);
    WriteXmlPrologue(out);
    WriteXml(out, record);
}

int32_t LayoutStateSelection::GetSelectionStateSize(uint32_t* size) {
    // The lock is held until the function returns, so the snapshot is taken under it.
    const ReadLock lock(GetNavigationLayout());
    if (!lock.IsLocked() || size == nullptr) return -1;
    // The size is found by building the document and counting two bytes per unit. With nothing
    // recorded that is 41 units of prologue, byte order mark included, and 45 for the root tags:
    // 86 units, or 172 bytes.
    std::vector<char16_t> document;
    WriteDocument(&document);
    *size = uint32_t(document.size() * 2);
    return 0;
}

int32_t LayoutStateSelection::SaveSelectionState(Lumaret::DataBlock* block) {
    const ReadLock lock(GetNavigationLayout());
    if (!lock.IsLocked() || block == nullptr) return -1;
    std::vector<char16_t> document;
    WriteDocument(&document);
    // The document is built anew, because the selection may have changed since the size was asked.
    // The block is checked against this document before it is locked, so a block that is too small
    // is not written to.
    const uint64_t bytes = uint64_t(document.size()) * 2;
    if (document.empty() || block->GetSize() < bytes) return -1;
    auto* address = static_cast<uint8_t*>(block->LockData());
    if (address == nullptr) return -1;
    // The low byte goes first whatever the machine's byte order, so U+FEFF becomes FF, FE. Bytes
    // of a larger block beyond the document are left as they are.
    for (size_t i = 0; i < document.size(); ++i) {
        address[2 * i] = uint8_t(document[i] & 0xFF);
        address[2 * i + 1] = uint8_t(document[i] >> 8);
    }
    block->UnlockData(address);
    return 0;
}

int32_t LayoutStateSelection::RestoreSelectionState(Lumaret::ReadOnlyDataBlock* block) {
    // Restoring changes the selection, so this takes the write lock where the two functions above
    // take the read lock.
    const WriteLock lock(GetNavigationLayout());
    if (!lock.IsLocked()) return -1;
    SelectionSnapshot record;
    // ApplyState is reached only after the whole block has been read and parsed, so a null,
    // oversized or malformed block leaves the current selection in place.
    if (!ReadXml(&record, block)) return -1;
    ApplyState(record);
    return 0;
}

} // namespace Lumaret::Implementation
