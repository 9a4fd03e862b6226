// The converter's SAX2 handler: one frame per open element, the element-kind recogniser that gives
// each element its meaning and handler, the annotated echo of the document into the log, and the
// parse reports with their counts.
#pragma once

#include "tools/aaf/AafCall.h"
#include "tools/aaf/Element.h"
#include "tools/aaf/ElementFrame.h"

#include <xercesc/sax2/DefaultHandler.hpp>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

// The namespace of the description's elements, and the converter's own namespace of the g:
// attributes. Both are fixed texts of the input format (tools/aaf/README.md).
inline constexpr char16_t kAafElementNamespace[] = u"urn:x-hobrin:aaf-description";
inline constexpr char16_t kAafAttributeNamespace[] = u"urn:x-hobrin:aaf-annotations";

// A 16-bit text of the parser (a message, a system id) as UTF-8, the host's text, whatever the
// process locale.
std::string aafTranscode(const XMLCh* text);

// The deepest nesting of elements the handler takes; an element deeper down ends the parse with
// "Element nested deeper than 10000 levels", so that the frames and the log stay bounded whatever the
// depth of the input.
inline constexpr int32_t kMaxElementDepth = 10000;

// Bounds of what the parser may hand the handler, so that memory and work stay in proportion to the
// input whatever its entities do. The text handed over (characters, and each element's name and
// attributes, as in the document with its entities expanded) is at most kMaxParsedTextFloor
// characters plus kMaxParsedTextPerByte for each byte of the input (the document and each external
// entity file it reads, counted once); and an internal entity's text is at most kMaxEntityText
// characters, so that what a parser expands inside itself (an attribute value, a default) stays bounded
// by its expansion limit too. Past either, the parse ends with a message naming the limit.
inline constexpr uint64_t kMaxParsedTextFloor = 65536;
inline constexpr uint64_t kMaxParsedTextPerByte = 16;
inline constexpr size_t kMaxEntityText = 1024;

class aafSAXHandler : public xercesc::DefaultHandler {
public:
    // The log's formatting state is copied; the handler writes into its buffer. The file is kept
    // for the dictionary the recogniser asks it for. Reports of the error handler go to errorStream.
    aafSAXHandler(aafHolder<aaf::IAAFFile> file, std::ostream& logStream, std::ostream& errorStream);
    ~aafSAXHandler() override;

    void setDocumentLocator(const xercesc::Locator* locator) override;
    void startElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qName,
                      const xercesc::Attributes& attributes) override;
    void characters(const XMLCh* chars, const XMLSize_t length) override;
    void ignorableWhitespace(const XMLCh* chars, const XMLSize_t length) override;
    void endElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qName) override;
    // The text bounds above: an internal entity's declaration, and each entity the content expands.
    void internalEntityDecl(const XMLCh* name, const XMLCh* value) override;
    void startEntity(const XMLCh* name) override;

    // Bytes of input the parser reads: the document's size, and each external entity file's once.
    void addInputBytes(uint64_t bytes) { inputBytes += bytes; }
    // Characters handed over so far, as the bound counts them.
    uint64_t parsedTextCount() const { return parsedText; }

    void warning(const xercesc::SAXParseException& exception) override;
    void error(const xercesc::SAXParseException& exception) override;
    void fatalError(const xercesc::SAXParseException& exception) override;
    void resetErrors() override;

    uint32_t errorCount() const { return errors; }
    uint32_t elementCount() const { return elements; }
    uint32_t characterCount() const { return chars; }

    // The recogniser, on the current frame and its parent: sets the frame's kind, definitions and
    // handler and answers what its children must be.
    aafExpectation recognise(const aafName& name, aafExpectation expectation);
    // The own kind and the children's expectation of a value of type T (category C); may set fields of
    // the current frame.
    std::pair<aafExpectation, aafExpectation> expectationsOfType(aafHolder<aaf::IAAFTypeDef> type,
                                                                 int32_t category, bool isList);
    // The meta-dictionary's fixed names under a property expectation; false when not one of them.
    bool recogniseMetaProperty(const aafName& name);
    void recogniseMetaObject(const aafName& name);

private:
    [[noreturn]] void raise(const char16_t* message) const;
    // Counts text handed over and ends the parse past the bound.
    void countText(uint64_t characters);
    uint64_t textLimit() const { return kMaxParsedTextFloor + kMaxParsedTextPerByte * inputBytes; }
    void report(const char* kind, const xercesc::SAXParseException& exception);
    template <typename Handler> void makeHandler();
    // The value rule of record members and the kinds of a unit.
    aafExpectation recogniseMember(const aafName& name);
    aafExpectation recogniseItem(const aafName& name);
    aafExpectation recogniseUnit(const aafName& name);
    aafExpectation recogniseProperty(const aafName& name);

    const xercesc::Locator* locator = nullptr;
    aafElementFrame* current = nullptr;
    aafHolder<aaf::IAAFFile> file;
    std::ostream log;
    std::ostream* errorStream;
    uint32_t errors = 0;
    uint32_t elements = 0;
    uint32_t chars = 0;
    uint64_t inputBytes = 0;
    uint64_t parsedText = 0;
    // The text length of each internal entity declared, by name (a parameter entity's with its '%').
    std::unordered_map<std::u16string, size_t> entityText_;

    std::vector<std::unique_ptr<aafElementFrame>> frames_; // the stack, the document frame first
    aafElementPool handlers_;
    aafHolder<aaf::IAAFDictionary> dictionary_; // fetched from the file for each element
};
