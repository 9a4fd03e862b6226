// The layout XML writer: one layout of the document model as the UTF-16LE text of the layout file (no
// byte-order mark, no declaration, no white space between markup, padded with spaces to a multiple of 4
// code units), stored in a data block. The model is read through its queries only and never changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "outside/xerces-dom1/Dom1.h"
#include "title/document/model/Layout.h"
#include "title/framework/DataBlocks.h"

namespace restrel::xml {

// Builds one element on the text: the name is kept (not copied) for the end tag. Nothing fails.
class XmlElementWriter {
public:
    XmlElementWriter(std::u16string& buffer, const char16_t* name, bool close);
    XmlElementWriter(std::u16string& buffer, const char16_t* name, const char16_t* attribute,
                     const char16_t* value);

    // "<" and the name.
    void Begin(const char16_t* name);
    // A space and the name; with a value "=", the value unescaped in double quotes.
    void AddAttribute(const char16_t* attribute, const char16_t* value);
    // Up to its first 0 unit (or limit units), escaped: "&amp;", "&lt;", "&gt;"; a carriage return as
    // "&#13;" and every unit XML 1.0 cannot carry (controls, U+FFFE, U+FFFF, a lone surrogate) as U+FFFD,
    // so that what is written always reads back.
    void WriteText(const char16_t* text, size_t limit = SIZE_MAX);
    // "</", the name and ">".
    void End();

private:
    const char16_t* name_ = nullptr;
    uint32_t nameLength_ = 0;
    std::u16string* buffer_;
};

// One whole element: with text its start tag, the escaped text and the end tag; without, the empty form
// ending " />". The attribute is written when its name is given.
void WriteElement(std::u16string& buffer, const char16_t* name, const char16_t* text,
                  const char16_t* attribute = nullptr, const char16_t* value = nullptr);

// tabPos and tabJust of count stops, each read into a version-1 tab record (false: unreadable). Every entry
// after index 0 carries its own leading space; an unreadable stop writes nothing, so the spacing follows
// the index, not what was written before.
using TabStopReader = std::function<bool(uint32_t index, uint8_t* record)>;
void WriteTabStops(std::u16string& buffer, uint32_t count, const TabStopReader& read);

// The whole document of the layout, unpadded.
std::u16string WriteLayoutText(LayoutRecord* layout);

// Pads the text with spaces to a multiple of 4 units and stores its bytes: in existingBlock when that is
// at least as large (it is handed out as it is, without a reference added, its further bytes untouched),
// else in a new HeapDataBlock of exactly the size whose only reference goes to *outBlock. Answers the
// byte size, or 0 when nothing was stored (*outBlock untouched, a new block released). With a null
// outBlock a new block has no owner: it is released and the call only reports the size.
uint32_t EmitToDataBlock(std::u16string& text, Lumaret::DataBlock** outBlock,
                         Lumaret::DataBlock* existingBlock);

// The largest layout file the writer writes: what the reader parses (dom1::DOMParser::kMaximumBytes)
// less room for the byte-order mark and declaration a caller puts before the text (the title envelope
// adds 82 bytes).
inline constexpr uint64_t kLargestLayoutFileBytes = dom1::DOMParser::kMaximumBytes - 256;

// The writer's entry: the layout (valid and recalculated) as layout XML in a block; the flag is ignored.
// 0 (nothing stored) for a text beyond kLargestLayoutFileBytes, the reason sent to the debug log.
uint32_t WriteLayoutXmlToBlock(LayoutRecord* layout, Lumaret::DataBlock** outBlock, uint32_t flag,
                               Lumaret::DataBlock* existingBlock);

} // namespace restrel::xml
