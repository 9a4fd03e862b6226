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
#include <vector>

// The namespace of the description's elements, and the converter's own namespace of the g:
// attributes. Both are fixed texts of the input format (tools/aaf/README.md).
inline constexpr char16_t kAafElementNamespace[] = u"urn:x-hobrin:aaf-description";
inline constexpr char16_t kAafAttributeNamespace[] = u"urn:x-hobrin:aaf-annotations";

// A 16-bit text of the parser (a message, a system id) in the narrow form of the parser's transcoder.
std::string aafTranscode(const XMLCh* text);

// The deepest nesting of elements the handler takes; an element deeper down ends the parse with
// "Element nested deeper than 10000 levels", so that the frames and the log stay bounded whatever the
// depth of the input.
inline constexpr int32_t kMaxElementDepth = 10000;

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
    void endElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qName) override;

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

    std::vector<std::unique_ptr<aafElementFrame>> frames_; // the stack, the document frame first
    aafElementPool handlers_;
    aafHolder<aaf::IAAFDictionary> dictionary_; // fetched from the file for each element
};
