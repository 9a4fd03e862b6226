// The base of the element handlers: what each handler holds, the four calls of its life cycle, its
// trace lines and the parse errors it raises at the document's current position.
#pragma once

#include "tools/aaf/AafCall.h"
#include "tools/aaf/ElementFrame.h"

#include <xercesc/sax/Locator.hpp>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct aafIntegerText;

// Equal when the first field, both 16-bit fields and all eight last bytes are.
bool aafAuidEqual(const aaf::AUID& a, const aaf::AUID& b);

class aafElement {
public:
    // The frame and locator are not owned; the file holder is a reference of the handler's own; the
    // handler's log writes into logStream's buffer with a copy of its state and format.
    aafElement(aafElementFrame* frame, const xercesc::Locator* locator, aafHolder<aaf::IAAFFile> file,
               std::ostream* logStream);
    aafElement(const aafElement&) = delete;
    aafElement& operator=(const aafElement&) = delete;
    virtual ~aafElement();

    // Right after the handler is made at the element's start.
    virtual void begin(aafElementFrame& frame) = 0;
    // At the element's end, before end(), with the trimmed text.
    virtual void parse(aafElementFrame& frame, int32_t typeCategory, const std::u16string& text) = 0;
    // On the parent's handler, once per child element after the child's end().
    virtual void newitem(aafElementFrame& child) = 0;
    virtual void end(aafElementFrame& frame) = 0;
    // The object the element builds (no reference added); null here.
    virtual aaf::IAAFObject* object();

    aafHolder<aaf::IAAFClassDef> definedClass;
    bool redefined = false;
    aafHolder<aaf::IAAFPropertyValue> value;
    aafElementFrame* frame;
    const xercesc::Locator* locator;
    aafHolder<aaf::IAAFFile> file;
    std::ostream log;

protected:
    // Throws the parser's parse exception with the message at the locator's position.
    [[noreturn]] void raise(const char16_t* message) const;
    // The number as a value of the integer type `type` (one the frame's element gives, its rename
    // when named is the frame's renameTypeDef): `size` bytes, little-endian, two's complement, past 8
    // bytes the 64 bits sign-extended; the vector holds at least 8 bytes. A number the type cannot hold
    // raises "<element>: <written> does not fit its type <name> (<range>)"; a position (1 on) says
    // which number of a list it is.
    std::vector<uint8_t> integerBytes(const aafElementFrame& own, aaf::IAAFTypeDef* type,
                                      aaf::IUnknown* renamed, const std::u16string& written,
                                      const aafIntegerText& number, uint32_t* size,
                                      size_t position = 0) const;
    // Replaces `value` by a value of the frame's rename type carrying it, when the frame has one.
    void wrapInRename(const aafElementFrame& own);
    // The trace line of one call: a new line indented to the frame's own depth, the class name, "(",
    // the frame's name and the suffix.
    void trace(const aafElementFrame& own, const char* className, const char* suffix);
    // The trace line of newitem: ")::newitem(", the child's name, ")".
    void traceNewItem(const aafElementFrame& own, const char* className, const aafElementFrame& child);
};

// The value a child element's handler made for its parent (null when it made none); the child must
// have a handler.
inline aaf::IAAFPropertyValue* aafChildValue(const aafElementFrame& child) {
    return child.element->value.get();
}

// Keeps every handler of one conversion alive until the conversion ends, since the frames and later
// handlers point at them without owning them.
class aafElementPool {
public:
    template <typename Handler, typename... Arguments> Handler* make(Arguments&&... arguments) {
        auto made = std::make_unique<Handler>(std::forward<Arguments>(arguments)...);
        Handler* handler = made.get();
        handlers_.push_back(std::move(made));
        return handler;
    }
    size_t size() const { return handlers_.size(); }

private:
    std::vector<std::unique_ptr<aafElement>> handlers_;
};
