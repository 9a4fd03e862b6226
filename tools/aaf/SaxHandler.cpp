// The SAX2 handler: frames, the annotated log and the parse reports.
#include "tools/aaf/SaxHandler.h"

#include "tools/aaf/LogText.h"

#include "outside/win32/files/WinPath.h"

#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/XMLString.hpp>

#include <string>

namespace {

// The parser gives a null pointer for an attribute that is absent, which a string cannot be built
// from; absent and empty therefore look the same to the rest of the handler.
std::u16string Text(const XMLCh* text) {
    return text ? std::u16string(text) : std::u16string();
}

// The value of the converter's attribute of that local name, "" when absent.
std::u16string Annotation(const xercesc::Attributes& attributes, const char16_t* localName) {
    return Text(attributes.getValue(kAafAttributeNamespace, localName));
}

std::u16string Wide(const char* text) {
    std::u16string wide;
    // The cast to unsigned char prevents sign extension: where char is signed, byte 0xE9 would
    // otherwise become 0xFFE9 instead of 0x00E9.
    for (; *text; ++text) wide.push_back(char16_t(static_cast<unsigned char>(*text)));
    return wide;
}

// Blank, tab and line feed; a carriage return and other white space stay.
bool Trimmed(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\n';
}

} // namespace

std::string aafTranscode(const XMLCh* text) {
    if (!text) return std::string();
    return win32::detail::Utf16ToUtf8(text);
}

// log shares the buffer of logStream but has its own state, so a later write failure shows on log
// and not on logStream. Both streams have to outlive the handler. The first frame stands for the
// document itself, so each element has a parent and current is not null.
aafSAXHandler::aafSAXHandler(aafHolder<aaf::IAAFFile> file_, std::ostream& logStream,
                             std::ostream& errorStream_)
    : file(std::move(file_)), log(logStream.rdbuf()), errorStream(&errorStream_) {
    log.copyfmt(logStream);
    log.clear(logStream.rdstate());
    frames_.push_back(std::make_unique<aafElementFrame>());
    current = frames_.back().get();
}

// Members are destroyed in reverse order of declaration: the handlers go before the frames they
// were given pointers to, and the file goes after both.
aafSAXHandler::~aafSAXHandler() = default;

void aafSAXHandler::setDocumentLocator(const xercesc::Locator* locator_) {
    locator = locator_;
}

// A SAXParseException needs a position, so before the parser has supplied a locator the other
// exception is thrown instead.
void aafSAXHandler::raise(const char16_t* message) const {
    if (!locator) throw aafHolderError("_rep");
    throw xercesc::SAXParseException(message, *locator);
}

// The limit grows with the input: 1000 bytes allow 65536 + 16 * 1000 = 81536 characters. Exactly
// that many pass, one more ends the parse. The count is raised before the test, so it includes the
// text that was refused.
void aafSAXHandler::countText(uint64_t characters) {
    parsedText += characters;
    if (parsedText <= textLimit()) return;
    const std::string message = "Entities expand the description past " + std::to_string(textLimit()) +
                                " characters, its limit (" + std::to_string(kMaxParsedTextFloor) + ", and " +
                                std::to_string(kMaxParsedTextPerByte) + " for each of its " +
                                std::to_string(inputBytes) + " bytes)";
    raise(Wide(message.c_str()).c_str());
}

void aafSAXHandler::internalEntityDecl(const XMLCh* name, const XMLCh* value) {
    const size_t length = value ? xercesc::XMLString::stringLen(value) : 0;
    // 1024 characters are accepted and 1025 refused. The check is made at the declaration, so an
    // entity that is too long ends the parse even if nothing refers to it.
    if (length > kMaxEntityText) {
        const std::string message = "Entity " + aafTranscode(name) + " has " + std::to_string(length) +
                                    " characters of text; an internal entity has at most " +
                                    std::to_string(kMaxEntityText);
        raise(Wide(message.c_str()).c_str());
    }
    // A name declared again keeps its first text, as the parser does.
    entityText_.emplace(Text(name), length);
}

void aafSAXHandler::startEntity(const XMLCh* name) {
    // The entity's text is about to be handed over: refused before it is, when it would pass the bound.
    const auto found = entityText_.find(Text(name));
    // countText is called only when it is certain to raise. In the normal case the text is counted
    // as it arrives in characters, and counting it here as well would charge it twice. Names
    // without an entry pass through.
    if (found != entityText_.end() && parsedText + found->second > textLimit()) countText(found->second);
}

void aafSAXHandler::startElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qName,
                                 const xercesc::Attributes& attributes) {
    // The tag's text: "<", the name, each attribute as ' name="value"', and ">".
    uint64_t tag = xercesc::XMLString::stringLen(qName) + 2;
    for (XMLSize_t i = 0; i < attributes.getLength(); ++i)
        tag += xercesc::XMLString::stringLen(attributes.getQName(i)) +
               xercesc::XMLString::stringLen(attributes.getValue(i)) + 4;
    // For <a b="cd"> this is 1 + 2 for the tag and 1 + 2 + 4 for the attribute, 10 characters in
    // all, just as written.
    countText(tag);
    ++elements;
    // current is still the parent here, so a parent at depth 10000 is the deepest that can exist
    // and it can have no child elements. The test comes before the frame is allocated.
    if (current->depth >= kMaxElementDepth) raise(u"Element nested deeper than 10000 levels");
    auto made = std::make_unique<aafElementFrame>();
    aafElementFrame& frame = *made;
    frame.parent = current;
    frame.uri = Text(uri);
    frame.localName = Text(localName);
    frame.qName = Text(qName);
    frame.gType = Annotation(attributes, u"type");
    frame.gSuper = Annotation(attributes, u"super");
    frame.gFmt = Annotation(attributes, u"fmt");
    frame.gCount = Annotation(attributes, u"count");
    frame.gIndex = Annotation(attributes, u"index");
    frame.gUid = Annotation(attributes, u"uid");
    frame.gOpaqueAuid = Annotation(attributes, u"opaque_auid");
    frame.depth = current->depth + 1;
    // The frame lives on the heap, so the reference taken above and the parent pointers of deeper
    // frames stay valid when the vector grows.
    frames_.push_back(std::move(made));
    current = &frame;

    // The tag is left without its ">" until recognition is over, so that attributes found on the
    // way land inside it. Writing it before the checks also means that the log names the element
    // at which a parse failed.
    log << xmlIndent(uint32_t(frame.depth)) << '<';
    xmlEscape(log, frame.qName.c_str());
    log << xmlAttribute("g", "type", frame.gType.c_str()) << xmlAttribute("g", "super", frame.gSuper.c_str())
        << xmlAttribute("g", "fmt", frame.gFmt.c_str()) << xmlAttribute("g", "count", frame.gCount.c_str())
        << xmlAttribute("g", "index", frame.gIndex.c_str()) << xmlAttribute("g", "uid", frame.gUid.c_str())
        << xmlAttribute("g", "opaque_auid", frame.gOpaqueAuid.c_str());

    if (frame.uri != kAafElementNamespace) raise(u"Element not in AAF namespace");

    frame.name = aafName(frame.localName.c_str());
    frame.isList = frame.gFmt == u"List";
    frame.typeName = aafName(frame.gType.c_str());
    frame.typeKeyword = typeKeywordOf(frame.gType);

    // The name, list flag and g:type fields have to be filled before this call, since the
    // recogniser reads them from the frame.
    frame.expectation = recognise(frame.name, frame.parent->expectation);

    log << xmlAttribute("g", "cat", "", Wide(kindName(frame.ownKind)))
        << xmlAttribute("g", "nest", "", Wide(kindName(frame.expectation))) << '>';
    // begin runs last, when the kind, definitions and expectation of the frame are complete.
    if (frame.element) frame.element->begin(frame);
}

// The parser may deliver one run of text in several calls, so the pieces are appended. Text on
// both sides of a child also joins up: a, a child element, then c gives "ac". Ignored elements
// still count towards the bound, but store nothing.
void aafSAXHandler::characters(const XMLCh* text, const XMLSize_t length) {
    countText(length);
    chars += uint32_t(length);
    if (current->ownKind == kIgnore) return;
    current->text.append(text, length);
}

// White space between elements counts towards the bound only; it enters neither the frame's text
// nor characterCount.
void aafSAXHandler::ignorableWhitespace(const XMLCh*, const XMLSize_t length) {
    countText(length);
}

// The order matters: the handler gets the full text in parse, then end completes it, and only then
// is the parent told through newitem. The frame is popped last, because newitem still reads it.
void aafSAXHandler::endElement(const XMLCh*, const XMLCh*, const XMLCh*) {
    aafElementFrame& frame = *current;
    std::u16string& text = frame.text;
    size_t end = text.size();
    while (end > 0 && Trimmed(text[end - 1])) --end;
    size_t begin = 0;
    while (begin < end && Trimmed(text[begin])) ++begin;
    // A text of blanks only becomes empty, since both ends meet; blanks inside the text stay.
    text = text.substr(begin, end - begin);

    if (!text.empty()) {
        log << xmlIndent(uint32_t(frame.depth + 1));
        xmlEscape(log, text.data(), text.size());
    }
    if (frame.element) {
        // Called for empty text as well, so handlers have to cope with it.
        frame.element->parse(frame, frame.typeCategory, text);
        frame.element->end(frame);
    }
    log << xmlIndent(uint32_t(frame.depth)) << "</";
    xmlEscape(log, frame.qName.c_str());
    log << '>';
    if (frame.parent->element) frame.parent->element->newitem(frame);

    current = frame.parent;
    frames_.pop_back();
}

void aafSAXHandler::report(const char* kind, const xercesc::SAXParseException& exception) {
    *errorStream << '\n'
                 << kind << " at file " << aafTranscode(exception.getSystemId()) << ", line "
                 << exception.getLineNumber() << ", char " << exception.getColumnNumber()
                 << "\nMessage: " << aafTranscode(exception.getMessage()) << std::endl;
}

void aafSAXHandler::warning(const xercesc::SAXParseException& exception) {
    report("Warning", exception);
}

// Counts and returns without throwing, as fatalError does. Warnings are reported but leave the
// count alone.
void aafSAXHandler::error(const xercesc::SAXParseException& exception) {
    ++errors;
    report("Error", exception);
}

void aafSAXHandler::fatalError(const xercesc::SAXParseException& exception) {
    ++errors;
    report("Fatal Error", exception);
}

void aafSAXHandler::resetErrors() {
    // Only the error count starts again. Elements, characters, input bytes and parsed text go on
    // adding up if one handler serves several parses.
    errors = 0;
}
