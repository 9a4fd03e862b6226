// The skin description reader: XML texts that name an effect's parameters, bitmap resources and the
// controls of its window, read with expat into parameter records, control records and a resource list.
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/framework/ControlRecord.h"
#include "audio/framework/ParameterSet.h"

struct XML_ParserStruct;

namespace audio {

// A skin text that does not parse: expat's error text, " at line " and the line number.
class CSkinError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Owns one expat parser (no fixed encoding). Each of its callbacks calls a virtual operation with the
// parser's arguments; the ones here do nothing (notStandalone answers 0, which stops a document
// that is not standalone). No external entity is loaded and parameter entities are not parsed.
class CXmlReader {
public:
    CXmlReader();
    virtual ~CXmlReader();
    CXmlReader(const CXmlReader&) = delete;
    CXmlReader& operator=(const CXmlReader&) = delete;

    // attributes: name/value pairs ending in null.
    virtual void startElement(const char* name, const char** attributes);
    virtual void endElement(const char* name);
    virtual void characterData(const char* text, int length);
    virtual void processingInstruction(const char* target, const char* data);
    virtual void defaultText(const char* text, int length);
    virtual int notStandalone();
    virtual void unparsedEntity(const char* name, const char* base, const char* systemId,
                                const char* publicId, const char* notation);
    virtual void notation(const char* name, const char* base, const char* systemId, const char* publicId);
    virtual void startNamespace(const char* prefix, const char* uri);
    virtual void endNamespace(const char* prefix);

protected:
    // Feeds bytes to the parser; raises CSkinError on a parse error.
    void feed(const char* bytes, int length, bool final);

private:
    XML_ParserStruct* parser_;
};

struct SkinResource {
    std::string name;
    std::string path;
    std::string type; // "BITMAP", "CURSOR" or "ICON"
    int32_t id = 0;
};

class CSkinReader : public CXmlReader {
public:
    // The largest byte block a parameter may declare; larger ones are refused with a warning.
    static constexpr int32_t kMaxBlockSize = 1 << 20;

    // Starts the enclosing element, so that a skin text may hold several top-level elements.
    CSkinReader();
    // Ends the enclosing element.
    ~CSkinReader() override;

    // Parses one skin text: the control records start anew, parameters and resources add to or replace
    // those of earlier texts. Reads 512-byte pieces, each cut at its first zero byte, and stops after
    // a piece shorter than 512 bytes. Raises CSkinError; the tables keep what the text gave until then.
    void parse(std::istream& input);

    // The parameter set's record count: a parameter of many tracks adds at most this many copies.
    void setParameterLimit(int32_t limit) { parameterLimit_ = limit > 0 ? limit : 1; }

    const std::vector<ControlRecord>& controlRecords() const { return controls_; }
    const std::vector<ParameterRecord>& parameterRecords() const { return parameters_; }
    const std::vector<SkinResource>& resources() const { return resources_; }
    // The ids of every resource, whatever its type, in list order.
    std::vector<int32_t> resourceIds() const;
    // The id of the resource the last template named as background; -1 when it names none.
    int32_t backgroundId() const;
    const std::vector<std::string>& templates() const { return templates_; }

    void startElement(const char* name, const char** attributes) override;
    void endElement(const char* name) override;

    // Pixel width of a byte value in tooltip texts.
    static int32_t characterWidth(uint8_t c);
    // Turns each backslash-n pair into a newline in place and measures the text.
    static void measureTooltip(char* text, int32_t* width, int32_t* height);

private:
    void readParameter(const char** attributes);
    void readResource(const char* name, const char** attributes);
    void readControl(const char* name, const char** attributes);
    void putParameter(const ParameterRecord& record);
    int32_t findParameter(const char* name) const;
    int32_t resourceId(const char* name) const;

    std::vector<std::string> stack_;
    int32_t depth_ = 0;
    std::string backgroundName_;
    std::vector<ControlRecord> controls_;
    std::vector<ParameterRecord> parameters_;
    std::vector<SkinResource> resources_;
    std::vector<std::string> templates_;
    int32_t currentContainer_ = -1;
    int32_t containerCounter_ = 0;
    int32_t parameterLimit_ = 1024;
};

} // namespace audio
