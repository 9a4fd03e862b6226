// The outside XML library's first DOM interface, as the layout readers call it: a parser over a memory
// buffer, the parsed document and value handles of its nodes, elements and child lists, and the
// library's 16-bit strings. Over Xerces-C 3.2, whose headers stay out of this one. The caller starts and
// ends the XML platform (xercesc XMLPlatformUtils) itself; parsing without it throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace dom1 {

// Any failure of the parser: its message (UTF-8), the buffer id and the line and column it names.
class XMLException : public std::runtime_error {
public:
    XMLException(const std::string& message, std::string bufferId, uint64_t line, uint64_t column)
        : std::runtime_error(message), bufferId_(std::move(bufferId)), line_(line), column_(column) {}
    const std::string& bufferId() const { return bufferId_; }
    uint64_t line() const { return line_; }
    uint64_t column() const { return column_; }

private:
    std::string bufferId_;
    uint64_t line_;
    uint64_t column_;
};

// A parser string: 16-bit code units.
class DOMString {
public:
    DOMString() = default;
    DOMString(const char16_t* units, size_t length) : units_(units, length) {}
    const char16_t* data() const { return units_.c_str(); }
    size_t length() const { return units_.size(); }
    bool isEmpty() const { return units_.empty(); }
    const std::u16string& units() const { return units_; }
    // UTF-8, cut at 256 bytes on a character boundary; a lone surrogate becomes U+FFFD. The same in every
    // locale.
    std::string transcode() const;
    // Exactly the ASCII name.
    bool equals(const char* ascii) const;

private:
    std::u16string units_;
};

// The bytes of a buffer, neither copied nor owned: they must outlive the parse.
class MemBufInputSource {
public:
    MemBufInputSource(const uint8_t* bytes, size_t size, const char* bufferId)
        : bytes_(bytes), size_(size), bufferId_(bufferId) {}
    MemBufInputSource(const MemBufInputSource&) = delete;
    MemBufInputSource& operator=(const MemBufInputSource&) = delete;
    const uint8_t* bytes() const { return bytes_; }
    size_t size() const { return size_; }
    const char* bufferId() const { return bufferId_; }

private:
    const uint8_t* bytes_;
    size_t size_;
    const char* bufferId_;
};

struct DocumentHolder;
class DOM_Element;
class DOM_NodeList;

// A node of a parsed document, or null. The handle keeps its document alive.
class DOM_Node {
public:
    enum NodeType : uint16_t { ELEMENT_NODE = 1, ATTRIBUTE_NODE = 2, TEXT_NODE = 3, CDATA_SECTION_NODE = 4 };

    DOM_Node() = default;
    bool isNull() const { return node_ == nullptr; }
    uint16_t getNodeType() const;
    DOMString getNodeName() const;
    // The node's value (text of a text node); empty for an element.
    DOMString getNodeValue() const;
    DOM_Node getFirstChild() const;
    DOM_Node getNextSibling() const;
    DOM_NodeList getChildNodes() const;
    // The element behind the node; a null element when the node is not one.
    DOM_Element toElement() const;
    bool operator==(const DOM_Node& other) const { return node_ == other.node_; }

protected:
    DOM_Node(std::shared_ptr<DocumentHolder> document, void* node)
        : document_(std::move(document)), node_(node) {}
    friend class DOM_Document;
    friend class DOM_NodeList;
    std::shared_ptr<DocumentHolder> document_;
    void* node_ = nullptr;
};

class DOM_Element : public DOM_Node {
public:
    DOM_Element() = default;
    DOMString getTagName() const { return getNodeName(); }
    // The attribute's value; empty when it is absent.
    DOMString getAttribute(const char* name) const;
    bool hasAttribute(const char* name) const;

private:
    DOM_Element(std::shared_ptr<DocumentHolder> document, void* node) : DOM_Node(std::move(document), node) {}
    friend class DOM_Node;
    friend class DOM_Document;
};

// The children of a node as they are at the time of the call.
class DOM_NodeList {
public:
    DOM_NodeList() = default;
    size_t getLength() const;
    // Null past the end. Walking the list by index from the first child costs one step per item.
    DOM_Node item(size_t index) const;

private:
    DOM_NodeList(std::shared_ptr<DocumentHolder> document, void* parent)
        : document_(std::move(document)), parent_(parent) {}
    friend class DOM_Node;
    std::shared_ptr<DocumentHolder> document_;
    void* parent_ = nullptr;
    mutable void* cursor_ = nullptr;
    mutable size_t cursorIndex_ = 0;
};

class DOM_Document {
public:
    DOM_Document() = default;
    bool isNull() const { return document_ == nullptr; }
    DOM_Element getDocumentElement() const;

private:
    explicit DOM_Document(std::shared_ptr<DocumentHolder> document) : document_(std::move(document)) {}
    friend class DOMParser;
    std::shared_ptr<DocumentHolder> document_;
};

// Parses without validation, namespaces, DTDs or entities of its own: a document with a DOCTYPE, one
// nested deeper than 256 elements, one of more than 64 MiB or one that is not well formed up to the end
// of its root element throws. What follows the root's end is not looked at (a reused block's padding).
class DOMParser {
public:
    static constexpr size_t kMaximumBytes = size_t(64) << 20;
    static constexpr uint32_t kMaximumDepth = 256;

    DOMParser();
    ~DOMParser();
    DOMParser(const DOMParser&) = delete;
    DOMParser& operator=(const DOMParser&) = delete;

    void parse(const MemBufInputSource& source);
    // The last parsed document; it outlives the parser.
    DOM_Document getDocument() const { return document_; }

private:
    DOM_Document document_;
};

} // namespace dom1
