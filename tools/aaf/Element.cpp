// The element handlers' base.
#include "tools/aaf/Element.h"

#include "tools/aaf/LogText.h"
#include "tools/aaf/Name.h"
#include "tools/aaf/ValueText.h"

#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include <algorithm>
#include <string>
#include <vector>

bool aafAuidEqual(const aaf::AUID& a, const aaf::AUID& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return false;
    return true;
}

// Sharing the buffer makes the lines of all handlers land in one log in the order they are
// written. With a null logStream the handler's log has no buffer and its output is dropped.
aafElement::aafElement(aafElementFrame* frame_, const xercesc::Locator* locator_,
                       aafHolder<aaf::IAAFFile> file_, std::ostream* logStream)
    : frame(frame_), locator(locator_), file(std::move(file_)),
      log(logStream ? logStream->rdbuf() : nullptr) {
    if (logStream) {
        log.copyfmt(*logStream);
        // copyfmt does not carry the error state over, so it is copied separately. Both copies are
        // taken once; later changes to logStream's state or format do not reach this handler.
        log.clear(logStream->rdstate());
    }
}

aafElement::~aafElement() = default;

aaf::IAAFObject* aafElement::object() {
    return nullptr;
}

// The parse exception needs a position, so without a locator a holder error is thrown instead.
void aafElement::raise(const char16_t* message) const {
    if (!locator) throw aafHolderError("_rep");
    throw xercesc::SAXParseException(message, *locator);
}

std::vector<uint8_t> aafElement::integerBytes(const aafElementFrame& own, aaf::IAAFTypeDef* type,
                                              aaf::IUnknown* renamed, const std::u16string& written,
                                              const aafIntegerText& number, uint32_t* size,
                                              size_t position) const {
    aafHolder<aaf::IAAFTypeDefInt> integer;
    aafQuery(type, aaf::kIidIAAFTypeDefInt, integer);
    aafCheck(integer->GetSize(size));
    int32_t isSigned = 0;
    aafCheck(integer->IsSigned(&isSigned));
    // The same number can pass or fail by sign: 200 fits one unsigned byte but not one signed
    // byte.
    if (!aafIntegerFits(number, *size, isSigned != 0)) {
        const aafName typeName(static_cast<aaf::IUnknown*>(type));
        std::u16string named = typeName.text() ? typeName.text() : u"";
        std::u16string range = aafIntegerRange(*size, isSigned != 0);
        // With a rename, the message leads with the rename's name and moves the underlying type
        // into the brackets: "R (T, range)" instead of "T (range)".
        if (renamed) {
            const aafName renameName(renamed);
            range = named + u", " + range;
            named = renameName.text() ? renameName.text() : u"";
        }
        const std::string place = position ? " (number " + std::to_string(position) + " of the list)" : "";
        // The exception keeps its own copy of the message, so the temporary string may end with
        // this statement.
        raise((own.qName + u": " + written + std::u16string(place.begin(), place.end()) +
               u" does not fit its type " + named + u" (" + range + u")")
                  .c_str());
    }
    // The fill supplies the sign beyond 64 bits: for a 16-byte type, a negative number has 0xFF in
    // bytes 8 to 15. For a 2-byte type the vector still has 8 bytes, and -2 starts with FE FF.
    std::vector<uint8_t> bytes(std::max<uint32_t>(*size, 8), number.negative ? 0xFF : 0x00);
    for (size_t i = 0; i < 8; ++i) bytes[i] = uint8_t(number.bits() >> (8 * i));
    return bytes;
}

// Call it after value is set, since the new value is built from the old one.
void aafElement::wrapInRename(const aafElementFrame& own) {
    if (!own.renameTypeDef) return;
    aafHolder<aaf::IAAFPropertyValue> renamed;
    aafCheck(own.renameTypeDef->CreateValue(value.get(), renamed.out()));
    value = renamed;
}

// The suffix has to close the bracket opened here: ")::end" gives "Class(name)::end".
void aafElement::trace(const aafElementFrame& own, const char* className, const char* suffix) {
    log << xmlIndent(uint32_t(own.depth)) << className << '(';
    xmlEscape(log, own.name.text());
    log << suffix;
}

// The indent follows the parent's depth, not the child's, because the call is made on the parent's
// handler.
void aafElement::traceNewItem(const aafElementFrame& own, const char* className,
                              const aafElementFrame& child) {
    log << xmlIndent(uint32_t(own.depth)) << className << '(';
    xmlEscape(log, own.name.text());
    log << ")::newitem(";
    xmlEscape(log, child.name.text());
    log << ')';
}
