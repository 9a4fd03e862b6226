// The title envelope: the UTF-16 XML text in which the host stores a title (its motion settings and
// its layout XML), its writer and its reader, the element search the reader uses in place of an XML
// parser, and the data block over caller memory through which layout XML reaches the layout factory.
// Texts are bytes of little-endian UTF-16 units, read at any alignment.
#pragma once

#include <cstdint>
#include <string>

#include "title/entry/Veskar.h"
#include "title/framework/DataBlocks.h"

namespace CG {

// A data block over caller memory of a fixed byte size; never frees it.
class StaticDataBlock : public Lumaret::Implementation::BasicDataBlock,
                        public virtual Lumaret::Implementation::NotThreadSafe {
public:
    StaticDataBlock(void* data, uint32_t size);

    using BasicDataBlock::Read;
    using BasicDataBlock::Write;
};

// The envelope around the layout XML: the byte-order mark, the declaration, the root and title
// elements with the version and the seven motion values, up to and including </Corvane_Title>.
std::u16string EnvelopeHead(const MotionSettings& motion);
// What follows the layout XML: </Corvane_Root>.
std::u16string EnvelopeTail();
// A value as the writer puts it between tags: &, < and > escaped, cut at a NUL.
std::u16string EscapeValue(const std::u16string& value);

// The element of that name inside count bytes of text: its byte length from the "<" of its start tag
// to the ">" of its end tag, with *start set to that "<"; 0 when absent.
int32_t FindUtf16Element(const uint8_t** start, const char16_t* name, int32_t count, const uint8_t* text);
// The leftmost occurrence of the name in count units of text, as a unit index; -1 when absent.
int64_t FindUtf16Name(const char16_t* name, const uint8_t* text, int64_t units);

// The reader's values inside a span (count bytes): the element's text, a boolean and an integer;
// false when the element or its text is absent.
bool ReadElementText(const char16_t* name, int32_t count, const uint8_t* text, std::u16string* value);
bool ReadBoolean(const char16_t* name, int32_t count, const uint8_t* text, bool* value);
// Signed decimal, leading white space skipped, stopping at the first unit not of the number;
// saturated to 32 bits.
bool ReadInteger(const char16_t* name, int32_t count, const uint8_t* text, int32_t* value);

// Little-endian unless the first byte is FE, or FF not followed by FE.
bool IsLittleEndianText(uint32_t count, const uint8_t* text);
// An envelope of a version other than 7.0 stored a backward sequence's settings exchanged.
void SwapLegacyMotionSettings(MotionSettings* motion);

// A title from count bytes of envelope text (from the title cache when the text is there), or null.
Title* ParseTitleEnvelope(int32_t count, const uint8_t* text);

int32_t ReconstructTitle(Title** title, StoredTitleHandle* handle);
int32_t CreateLayoutFromHeaderlessXml(Lumaret::Layout** layout, int32_t count, const uint8_t* text);

} // namespace CG
