// The first DOM interface over Xerces-C 3.2's DOM: the parser is a XercesDOMParser that validates
// nothing, resolves no entity of its own, refuses any document type declaration and nesting past the
// depth limit, and counts a fatal error only while the root element is still open.
#include "outside/xerces-dom1/Dom1.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <cstring>

namespace dom1 {

namespace {

using xercesc::DOMNode;

// Turns the untyped pointer the wrappers keep back into a Xerces node. Callers test it for null
// first, because they use the result at once.
DOMNode* Node(void* node) {
    return static_cast<DOMNode*>(node);
}

// UTF-8 of 16-bit units, at most limit bytes, never cutting a character.
std::string Utf8(const char16_t* units, size_t length, size_t limit) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = units[i];
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low unit is
        // consumed by the ++i, and the test of i + 1 keeps a high surrogate at the very end from
        // reading past the text.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        char bytes[4];
        size_t n = 0;
        if (c < 0x80) {
            bytes[n++] = char(c);
        } else if (c < 0x800) {
            bytes[n++] = char(0xC0 | c >> 6);
            bytes[n++] = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            bytes[n++] = char(0xE0 | c >> 12);
            bytes[n++] = char(0x80 | (c >> 6 & 0x3F));
            bytes[n++] = char(0x80 | (c & 0x3F));
        } else {
            bytes[n++] = char(0xF0 | c >> 18);
            bytes[n++] = char(0x80 | (c >> 12 & 0x3F));
            bytes[n++] = char(0x80 | (c >> 6 & 0x3F));
            bytes[n++] = char(0x80 | (c & 0x3F));
        }
        // Ends the text here and does not try the next character, since a shorter one might still
        // fit and would leave a gap. With 255 bytes written and a limit of 256, a two-byte
        // character ends it at 255.
        if (out.size() + n > limit) break;
        out.append(bytes, n);
    }
    return out;
}

std::string Utf8(const XMLCh* text) {
    if (text == nullptr) return {};
    // The cast relies on XMLCh being a 16-bit unit. SIZE_MAX stands for no limit.
    return Utf8(reinterpret_cast<const char16_t*>(text), xercesc::XMLString::stringLen(text), SIZE_MAX);
}

// Xerces gives null for a value a node cannot have, such as an element's; it becomes an empty
// string.
DOMString Wrap(const XMLCh* text) {
    if (text == nullptr) return {};
    return DOMString(reinterpret_cast<const char16_t*>(text), xercesc::XMLString::stringLen(text));
}

// Thrown from the parser's handlers to end a scan that must not go on.
struct Refusal {
    const char* why;
};

class GuardedParser : public xercesc::XercesDOMParser {
public:
    GuardedParser() {
        setValidationScheme(Val_Never);
        // With namespaces off, a prefix is simply part of the name, and one that is never declared
        // is no error.
        setDoNamespaces(false);
        setDoSchema(false);
        setLoadExternalDTD(false);
        setDisableDefaultEntityResolution(true);
        setCreateEntityReferenceNodes(false);
        // The scanner reports its errors to the parser only when told to (otherwise only through an error
        // handler, which none is): error below keeps the first one's message, line and column.
        getScanner()->setErrorReporter(this);
    }

    // Throwing ends the scan at the declaration, so a document that has one yields no DOM at all.
    void doctypeDecl(const xercesc::DTDElementDecl&, const XMLCh* const, const XMLCh* const, const bool,
                     const bool) override {
        throw Refusal{"a document type declaration is not read"};
    }

    void startElement(const xercesc::XMLElementDecl& decl, const unsigned int urlId,
                      const XMLCh* const prefix, const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                      const XMLSize_t count, const bool isEmpty, const bool isRoot) override {
        // Tested before the element is counted: kMaximumDepth elements may be open at once, and
        // one more is refused, even an empty one.
        if (depth_ >= DOMParser::kMaximumDepth) throw Refusal{"elements nest too deep"};
        ++depth_;
        // The base may report an empty element's end through the virtual endElement, which has
        // then lowered depth_ already. In <r><e/></r>, e makes it 2; if it is 1 after the base
        // call, the end was counted. Counting it twice would reach 0 while r is open, and later
        // errors would be ignored.
        const uint32_t before = depth_;
        XercesDOMParser::startElement(decl, urlId, prefix, attributes, count, isEmpty, isRoot);
        if (isEmpty && depth_ == before) Ended(); // the base did not pass the empty element's end on
    }

    void endElement(const xercesc::XMLElementDecl& decl, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const prefix) override {
        XercesDOMParser::endElement(decl, urlId, isRoot, prefix);
        Ended();
    }

    // Keeps the first error while the root is open. Not passed to the base, which throws without an
    // error handler: the scanner ends the parse at a fatal error itself, and parse below turns the kept
    // one into this interface's exception.
    void error(const unsigned int, const XMLCh* const, const xercesc::XMLErrorReporter::ErrTypes type,
               const XMLCh* const text, const XMLCh* const, const XMLCh* const, const XMLFileLoc line,
               const XMLFileLoc column) override {
        // Whatever follows the root's end, as in <a/>junk, does not fail the document. Only the
        // first error is kept, as later ones may just follow from it.
        if (type != xercesc::XMLErrorReporter::ErrType_Warning && !rootEnded_ && !failed_) {
            failed_ = true;
            message_ = Utf8(text);
            line_ = line;
            column_ = column;
        }
    }

    bool failed() const { return failed_; }
    bool rootEnded() const { return rootEnded_; }
    const std::string& message() const { return message_; }
    uint64_t line() const { return line_; }
    uint64_t column() const { return column_; }

private:
    // The test for 0 comes first, as the unsigned depth_ would wrap around. Once set, rootEnded_
    // stays set.
    void Ended() {
        if (depth_ > 0 && --depth_ == 0) rootEnded_ = true;
    }

    uint32_t depth_ = 0;
    bool rootEnded_ = false;
    bool failed_ = false;
    std::string message_;
    uint64_t line_ = 0;
    uint64_t column_ = 0;
};

} // namespace

// Owns the document. Its release frees the nodes as well, so node pointers in the wrappers are
// good only while the holder lives. Copying is deleted because two holders would release the same
// document twice.
struct DocumentHolder {
    explicit DocumentHolder(xercesc::DOMDocument* document) : document(document) {}
    ~DocumentHolder() {
        if (document != nullptr) document->release();
    }
    DocumentHolder(const DocumentHolder&) = delete;
    DocumentHolder& operator=(const DocumentHolder&) = delete;
    xercesc::DOMDocument* document;
};

// Cuts the text at 256 bytes without a sign of it, so use equals to compare and not this.
std::string DOMString::transcode() const {
    return Utf8(units_.data(), units_.size(), 256);
}

bool DOMString::equals(const char* ascii) const {
    const size_t n = std::strlen(ascii);
    if (n != units_.size()) return false;
    // The cast through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9
    // matches U+00E9, not U+FFE9.
    for (size_t i = 0; i < n; ++i)
        if (units_[i] != char16_t(static_cast<unsigned char>(ascii[i]))) return false;
    return true;
}

// 0 is free to mean "no node", since DOM node types start at 1.
uint16_t DOM_Node::getNodeType() const {
    return node_ ? uint16_t(Node(node_)->getNodeType()) : 0;
}

DOMString DOM_Node::getNodeName() const {
    return node_ ? Wrap(Node(node_)->getNodeName()) : DOMString();
}

DOMString DOM_Node::getNodeValue() const {
    return node_ ? Wrap(Node(node_)->getNodeValue()) : DOMString();
}

// Without a child the result is an empty wrapper, whose own calls in turn give empty results, so a
// walk needs no check at each step.
DOM_Node DOM_Node::getFirstChild() const {
    if (node_ == nullptr) return {};
    DOMNode* child = Node(node_)->getFirstChild();
    return child ? DOM_Node(document_, child) : DOM_Node();
}

DOM_Node DOM_Node::getNextSibling() const {
    if (node_ == nullptr) return {};
    DOMNode* next = Node(node_)->getNextSibling();
    return next ? DOM_Node(document_, next) : DOM_Node();
}

// Needs no null check here: a list without a parent has length 0 and gives empty nodes.
DOM_NodeList DOM_Node::getChildNodes() const {
    return DOM_NodeList(document_, node_);
}

// The type test is what makes the cast to DOMElement in the attribute calls valid.
DOM_Element DOM_Node::toElement() const {
    if (node_ == nullptr || Node(node_)->getNodeType() != DOMNode::ELEMENT_NODE) return {};
    return DOM_Element(document_, node_);
}

DOMString DOM_Element::getAttribute(const char* name) const {
    if (node_ == nullptr) return {};
    XMLCh wide[64];
    const size_t n = std::strlen(name);
    // The buffer holds 63 characters and the closing zero, which the loop copies too (i <= n). A
    // longer name is answered as if the attribute were absent.
    if (n >= 64) return {};
    for (size_t i = 0; i <= n; ++i) wide[i] = XMLCh(static_cast<unsigned char>(name[i]));
    // Xerces gives an empty string for a missing attribute as well; hasAttribute tells the two
    // apart.
    return Wrap(static_cast<xercesc::DOMElement*>(Node(node_))->getAttribute(wide));
}

bool DOM_Element::hasAttribute(const char* name) const {
    if (node_ == nullptr) return false;
    XMLCh wide[64];
    const size_t n = std::strlen(name);
    if (n >= 64) return false;
    for (size_t i = 0; i <= n; ++i) wide[i] = XMLCh(static_cast<unsigned char>(name[i]));
    return static_cast<xercesc::DOMElement*>(Node(node_))->hasAttribute(wide);
}

// Walks the children on each call, so keep the result when looping. Text and comments count along
// with elements.
size_t DOM_NodeList::getLength() const {
    size_t n = 0;
    if (parent_ != nullptr)
        for (DOMNode* child = Node(parent_)->getFirstChild(); child; child = child->getNextSibling()) ++n;
    return n;
}

DOM_Node DOM_NodeList::item(size_t index) const {
    if (parent_ == nullptr) return {};
    // The cursor remembers the last place, so rising indexes cost one step each: item(4) after
    // item(3) moves once, while item(2) after it starts over. Past the end the cursor is null, and
    // the next call starts over as well. It changes in a const method, so threads must not share a
    // list without a lock.
    if (cursor_ == nullptr || index < cursorIndex_) {
        cursor_ = Node(parent_)->getFirstChild();
        cursorIndex_ = 0;
    }
    while (cursor_ != nullptr && cursorIndex_ < index) {
        cursor_ = Node(cursor_)->getNextSibling();
        ++cursorIndex_;
    }
    return cursor_ ? DOM_Node(document_, cursor_) : DOM_Node();
}

DOM_Element DOM_Document::getDocumentElement() const {
    if (!document_ || document_->document == nullptr) return {};
    xercesc::DOMElement* root = document_->document->getDocumentElement();
    return root ? DOM_Element(document_, root) : DOM_Element();
}

DOMParser::DOMParser() = default;
DOMParser::~DOMParser() = default;

void DOMParser::parse(const MemBufInputSource& source) {
    const std::string bufferId = source.bufferId() ? source.bufferId() : "";
    // Dropped before anything can throw, so after a failed parse no earlier document is left to be
    // taken for the new one.
    document_ = DOM_Document();
    // Xerces sets its memory manager when the platform is initialised, and the parser below cannot
    // be built without it.
    if (xercesc::XMLPlatformUtils::fgMemoryManager == nullptr)
        throw XMLException("the XML platform is not started", bufferId, 0, 0);
    if (source.bytes() == nullptr || source.size() == 0) throw XMLException("no bytes", bufferId, 0, 0);
    if (source.size() > kMaximumBytes) throw XMLException("the document is too large", bufferId, 0, 0);
    try {
        GuardedParser parser;
        // The last argument leaves the bytes with the caller; they are needed only until parse
        // returns.
        xercesc::MemBufInputSource input(source.bytes(), XMLSize_t(source.size()), bufferId.c_str(), false);
        // 16-bit text without a byte-order mark that starts with an ASCII character: its order is told.
        const uint8_t* b = source.bytes();
        // Judged by the zero bytes of the first two units: 3C 00 3F 00 is little-endian, 00 3C 00
        // 3F big-endian. Other input is left to the detection in Xerces.
        if (source.size() >= 4 && b[0] != 0 && b[1] == 0 && b[2] != 0 && b[3] == 0 &&
            !(b[0] == 0xFF && b[1] == 0xFE))
            input.setEncoding(u"UTF-16LE");
        else if (source.size() >= 4 && b[0] == 0 && b[1] != 0 && b[2] == 0 && b[3] != 0)
            input.setEncoding(u"UTF-16BE");
        try {
            parser.parse(input);
        } catch (const Refusal& refusal) {
            throw XMLException(refusal.why, bufferId, 0, 0);
        }
        // Asked before rootEnded, because the kept error has a message and a place, while a root
        // that never closed tells neither.
        if (parser.failed()) throw XMLException(parser.message(), bufferId, parser.line(), parser.column());
        if (!parser.rootEnded())
            throw XMLException("the document has no complete root element", bufferId, 0, 0);
        // Takes the document from the parser, whose destructor would otherwise free it at the end
        // of this block.
        auto holder = std::make_shared<DocumentHolder>(parser.adoptDocument());
        document_ = DOM_Document(std::move(holder));
    } catch (const XMLException&) {
        throw;
    } catch (const xercesc::XMLException& e) {
        throw XMLException(Utf8(e.getMessage()), bufferId, 0, 0);
    } catch (const xercesc::DOMException& e) {
        throw XMLException(Utf8(e.getMessage()), bufferId, 0, 0);
    } catch (const xercesc::OutOfMemoryException&) {
        throw XMLException("out of memory", bufferId, 0, 0);
    } catch (const std::bad_alloc&) {
        throw XMLException("out of memory", bufferId, 0, 0);
    }
}

} // namespace dom1
