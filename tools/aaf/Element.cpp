// The element handlers' base.
#include "tools/aaf/Element.h"

#include "tools/aaf/LogText.h"

#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>

bool aafAuidEqual(const aaf::AUID& a, const aaf::AUID& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return false;
    return true;
}

aafElement::aafElement(aafElementFrame* frame_, const xercesc::Locator* locator_,
                       aafHolder<aaf::IAAFFile> file_, std::ostream* logStream)
    : frame(frame_), locator(locator_), file(std::move(file_)),
      log(logStream ? logStream->rdbuf() : nullptr) {
    if (logStream) {
        log.copyfmt(*logStream);
        log.clear(logStream->rdstate());
    }
}

aafElement::~aafElement() = default;

aaf::IAAFObject* aafElement::object() {
    return nullptr;
}

void aafElement::raise(const char16_t* message) const {
    if (!locator) throw aafHolderError("_rep");
    throw xercesc::SAXParseException(message, *locator);
}

void aafElement::wrapInRename(const aafElementFrame& own) {
    if (!own.renameTypeDef) return;
    aafHolder<aaf::IAAFPropertyValue> renamed;
    aafCheck(own.renameTypeDef->CreateValue(value.get(), renamed.out()));
    value = renamed;
}

void aafElement::trace(const aafElementFrame& own, const char* className, const char* suffix) {
    log << xmlIndent(uint32_t(own.depth)) << className << '(';
    xmlEscape(log, own.name.text());
    log << suffix;
}

void aafElement::traceNewItem(const aafElementFrame& own, const char* className,
                              const aafElementFrame& child) {
    log << xmlIndent(uint32_t(own.depth)) << className << '(';
    xmlEscape(log, own.name.text());
    log << ")::newitem(";
    xmlEscape(log, child.name.text());
    log << ')';
}
