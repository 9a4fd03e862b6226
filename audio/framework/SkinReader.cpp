// The skin description reader over expat: parameter, resource, template and control elements.
#include "audio/framework/SkinReader.h"

#include "outside/win32/DebuggerOutput.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace audio {

namespace {

// Pixel widths of the byte values in tooltip texts: 6 for every value not listed.
struct WidthRow {
    const char* characters;
    int32_t width;
};
constexpr WidthRow kWidthRows[] = {
    {"\n", 0},       {" ", 3},  {"!", 2}, {"()", 4}, {",-", 4}, {".", 3},    {"/", 4},  {"0", 5}, {"1", 4},
    {"23456789", 5}, {":;", 3}, {"?", 5}, {"A", 7},  {"CD", 7}, {"GH", 7},   {"IJ", 4}, {"L", 5}, {"M", 8},
    {"N", 7},        {"O", 8},  {"Q", 8}, {"U", 7},  {"W", 10}, {"[\\]", 4}, {"_", 5},  {"a", 5}, {"c", 5},
    {"e", 5},        {"f", 3},  {"i", 2}, {"j", 3},  {"l", 2},  {"m", 8},    {"r", 4},  {"s", 4}, {"t", 3},
    {"w", 8},        {"x", 5},  {"z", 4}, {"{", 5},  {"|", 3},  {"}", 5},
};

// Fills the table with the default 6 first, then lets the rows overwrite it: "GH" with 7 sets both
// 'G' and 'H'. The cast to uint8_t keeps an index from going negative where char is signed.
constexpr std::array<int32_t, 256> MakeWidths() {
    std::array<int32_t, 256> widths{};
    for (int32_t& width : widths) width = 6;
    for (const WidthRow& row : kWidthRows)
        for (const char* c = row.characters; *c != '\0'; ++c) widths[static_cast<uint8_t>(*c)] = row.width;
    return widths;
}
constexpr std::array<int32_t, 256> kWidths = MakeWidths();

// Copies at most N - 1 characters into a field cleared beforehand, so the last byte stays zero and
// a longer text is cut. A null text leaves the field empty.
template <size_t N> void CopyField(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    if (text != nullptr) std::strncpy(field, text, N - 1);
}

const char* SkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    return text;
}

// A decimal number as atof reads one, in every locale: 0 when the text starts with none.
float Decimal(const char* text) {
    // from_chars skips no blanks and takes no plus sign, so both are passed over here. If it finds
    // no number it leaves value at 0.
    text = SkipBlanks(text);
    if (*text == '+') ++text;
    float value = 0;
    const auto result = std::from_chars(text, text + std::strlen(text), value);
    if (result.ec == std::errc::result_out_of_range) return 0;
    return value;
}

// An integer at *text (blanks and a sign allowed), cut to the 32-bit range; advances *text past it.
bool ReadInteger(const char** text, int32_t* value) {
    const char* at = SkipBlanks(*text);
    if (*at == '+') ++at;
    long long wide = 0;
    const auto result = std::from_chars(at, at + std::strlen(at), wide);
    // Without a number neither *text nor *value changes, so callers keep the value they started
    // with.
    if (result.ptr == at) return false;
    // from_chars leaves wide untouched on overflow, so the sign in the text decides which end of
    // the range is taken. The clamp below then cuts to 32 bits: 3000000000 becomes 2147483647.
    if (result.ec == std::errc::result_out_of_range)
        wide = *at == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    wide =
        std::clamp<long long>(wide, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    *value = static_cast<int32_t>(wide);
    *text = result.ptr;
    return true;
}

// Takes the leading integer and ignores what follows: "12px" gives 12, and a text that starts with
// no number gives 0.
int32_t Integer(const char* text) {
    int32_t value = 0;
    ReadInteger(&text, &value);
    return value;
}

// A skin's warnings go to the debug output: the reader runs inside a host whose standard output is not ours.
void Warn(const char* format, const char* name) {
    char text[160];
    std::snprintf(text, sizeof text, format, name);
    win32::OutputDebugStringA(text);
}

// Expat's callbacks, each handing its arguments to the reader's virtual operation.
CXmlReader* ReaderOf(void* data) {
    // The constructor registers a CXmlReader pointer as user data. The cast back from void* has to
    // name that same type; the virtual calls then reach the derived reader.
    return static_cast<CXmlReader*>(data);
}
void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    ReaderOf(data)->startElement(name, attributes);
}
void OnEnd(void* data, const XML_Char* name) {
    ReaderOf(data)->endElement(name);
}
void OnCharacters(void* data, const XML_Char* text, int length) {
    ReaderOf(data)->characterData(text, length);
}
void OnInstruction(void* data, const XML_Char* target, const XML_Char* body) {
    ReaderOf(data)->processingInstruction(target, body);
}
void OnDefault(void* data, const XML_Char* text, int length) {
    ReaderOf(data)->defaultText(text, length);
}
int OnNotStandalone(void* data) {
    return ReaderOf(data)->notStandalone();
}
void OnUnparsedEntity(void* data, const XML_Char* name, const XML_Char* base, const XML_Char* systemId,
                      const XML_Char* publicId, const XML_Char* notation) {
    ReaderOf(data)->unparsedEntity(name, base, systemId, publicId, notation);
}
void OnNotation(void* data, const XML_Char* name, const XML_Char* base, const XML_Char* systemId,
                const XML_Char* publicId) {
    ReaderOf(data)->notation(name, base, systemId, publicId);
}
void OnNamespaceStart(void* data, const XML_Char* prefix, const XML_Char* uri) {
    ReaderOf(data)->startNamespace(prefix, uri);
}
void OnNamespaceEnd(void* data, const XML_Char* prefix) {
    ReaderOf(data)->endNamespace(prefix);
}

// An XML document may have only one root element. With this one held open, each skin's top-level
// elements become its children. A skin text therefore cannot start with an XML declaration, which
// is accepted only at the very beginning of a document.
constexpr char kStartText[] = "<start>";
constexpr char kEndText[] = "</start>";

} // namespace

CXmlReader::CXmlReader() : parser_(XML_ParserCreate(nullptr)) {
    // Expat returns null when it cannot allocate the parser; the calls below need a real one.
    if (parser_ == nullptr) throw std::bad_alloc();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(parser_, &OnCharacters);
    XML_SetProcessingInstructionHandler(parser_, &OnInstruction);
    // Without expansion: references to the document's own entities reach the default handler.
    XML_SetDefaultHandler(parser_, &OnDefault);
    XML_SetNotStandaloneHandler(parser_, &OnNotStandalone);
    XML_SetUnparsedEntityDeclHandler(parser_, &OnUnparsedEntity);
    XML_SetNotationDeclHandler(parser_, &OnNotation);
    XML_SetNamespaceDeclHandler(parser_, &OnNamespaceStart, &OnNamespaceEnd);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

CXmlReader::~CXmlReader() {
    XML_ParserFree(parser_);
}

void CXmlReader::feed(const char* bytes, int length, bool final) {
    if (XML_Parse(parser_, bytes, length, final ? 1 : 0) != XML_STATUS_ERROR) return;
    throw CSkinError(std::string(XML_ErrorString(XML_GetErrorCode(parser_))) + " at line " +
                     std::to_string(XML_GetCurrentLineNumber(parser_)));
}

void CXmlReader::startElement(const char*, const char**) {}
void CXmlReader::endElement(const char*) {}
void CXmlReader::characterData(const char*, int) {}
void CXmlReader::processingInstruction(const char*, const char*) {}
void CXmlReader::defaultText(const char*, int) {}
int CXmlReader::notStandalone() {
    return 0;
}
void CXmlReader::unparsedEntity(const char*, const char*, const char*, const char*, const char*) {}
void CXmlReader::notation(const char*, const char*, const char*, const char*) {}
void CXmlReader::startNamespace(const char*, const char*) {}
void CXmlReader::endNamespace(const char*) {}

// The members are already constructed here and virtual calls reach this class, so the opening tag
// goes through startElement below: stack_ then holds "start" and depth_ is 1.
CSkinReader::CSkinReader() {
    feed(kStartText, static_cast<int>(std::strlen(kStartText)), false);
}

// The closing tag has to be fed here, while stack_ still exists and endElement is still this
// class's. An exception leaving a destructor would end the process, so a parse error is caught.
CSkinReader::~CSkinReader() {
    try {
        feed(kEndText, static_cast<int>(std::strlen(kEndText)), true);
    } catch (const CSkinError&) {
        // A reader whose last text did not parse ends without its closing element.
    }
}

void CSkinReader::parse(std::istream& input) {
    // Container numbers are not reset and go on counting from the previous text. The background
    // name also stays until another template gives one.
    controls_.clear();
    char piece[512];
    for (;;) {
        input.read(piece, sizeof piece);
        const auto got = static_cast<size_t>(input.gcount());
        // The zero padding a deciphered skin ends with never reaches the parser.
        const size_t length = strnlen(piece, got);
        if (length > 0) feed(piece, static_cast<int>(length), false);
        // A short read marks the end of the input. An input of exactly 1024 bytes takes a third
        // read, which gets 0 bytes, feeds nothing and ends the loop.
        if (got < sizeof piece) break;
    }
}

int32_t CSkinReader::characterWidth(uint8_t c) {
    return kWidths[c];
}

void CSkinReader::measureTooltip(char* text, int32_t* width, int32_t* height) {
    // Rewriting in place works because out cannot overtake in: each pair of characters shrinks to
    // one.
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (in[0] == '\\' && in[1] == 'n') {
            *out++ = '\n';
            ++in;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
    // Example: "Hi" and "A" on two lines measure 7 + 2 = 9 and 7 pixels, so the width is 9 + 2 =
    // 11 and the height 2 x 12 + 2 = 26. An empty text still counts as one line and gives 2 by 14.
    int32_t lines = 1;
    int32_t widest = 0;
    int32_t line = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            ++lines;
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        line += kWidths[static_cast<uint8_t>(*c)];
    }
    // The last line has no newline after it to trigger the comparison in the loop.
    widest = std::max(widest, line);
    *height = lines * 12 + 2;
    *width = widest + 2;
}

std::vector<int32_t> CSkinReader::resourceIds() const {
    std::vector<int32_t> ids;
    for (const SkinResource& resource : resources_) ids.push_back(resource.id);
    return ids;
}

// A linear search in which the first match wins; -1 stands for an unknown name.
int32_t CSkinReader::resourceId(const char* name) const {
    for (const SkinResource& resource : resources_)
        if (resource.name == name) return resource.id;
    return -1;
}

// The name is resolved at the time of the call, so the background's resource may be declared after
// the template that names it.
int32_t CSkinReader::backgroundId() const {
    return resourceId(backgroundName_.c_str());
}

// The result is a position in parameters_. It holds only until the next closing parameters
// element, whose sort may move the records.
int32_t CSkinReader::findParameter(const char* name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (std::strcmp(parameters_[i].name, name) == 0) return static_cast<int32_t>(i);
    return -1;
}

// A record whose name is already known is replaced whole and keeps its position, so a later skin
// text can redefine a parameter without adding a second one.
void CSkinReader::putParameter(const ParameterRecord& record) {
    const int32_t found = findParameter(record.name);
    if (found >= 0)
        parameters_[static_cast<size_t>(found)] = record;
    else
        parameters_.push_back(record);
}

void CSkinReader::startElement(const char* name, const char** attributes) {
    stack_.emplace_back(name);
    ++depth_;
    // The element's own name was just pushed, so its parent is the entry below it. For a skin's
    // top-level element that is the enclosing "start".
    const std::string parent = stack_.size() >= 2 ? stack_[stack_.size() - 2] : std::string();
    if (parent == "parameters") readParameter(attributes);
    if (parent == "resources") readResource(name, attributes);
    if (std::strcmp(name, "template") == 0) {
        for (const char** a = attributes; a[0] != nullptr; a += 2) {
            if (std::strcmp(a[0], "background") == 0) backgroundName_ = a[1];
            // Each template name is listed once, in the order of first appearance.
            if (std::strcmp(a[0], "name") == 0 &&
                std::find(templates_.begin(), templates_.end(), a[1]) == templates_.end())
                templates_.emplace_back(a[1]);
        }
    }
    // Only direct children of a template become controls, whatever their element name.
    if (parent == "template") readControl(name, attributes);
}

// Any child of a parameters element declares a parameter; its element name is not looked at.
// Attributes that are absent leave the defaults of ParameterRecord in place.
void CSkinReader::readParameter(const char** attributes) {
    ParameterRecord record;
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
        const std::string key = a[0];
        const char* value = a[1];
        if (key == "min") record.min = Decimal(value);
        if (key == "max") record.max = Decimal(value);
        if (key == "default") record.value = record.defaultValue = Decimal(value);
        if (key == "step") record.step = Decimal(value);
        if (key == "label") CopyParameterText(record.label, value);
        if (key == "name") CopyParameterText(record.name, value);
        if (key == "localizedName") CopyParameterText(record.localizedName, value);
        if (key == "size") record.size = Integer(value);
        if (key == "nTracks") record.tracks = Integer(value);
        if (key == "style")
            record.style = std::strcmp(value, "automatable") == 0 ? kStyleAutomatable
                           : std::strcmp(value, "external") == 0  ? kStyleExternal
                                                                  : kStyleOther;
    }
    // A skin that gives no localized name shows the host the name.
    if (record.localizedName[0] == '\0') std::memcpy(record.localizedName, record.name, sizeof record.name);
    // A block that large would exhaust memory in every program of the store.
    if (record.size > kMaxBlockSize) {
        Warn("\nWarning: Parameter \"%s\" is larger than 1 MiB!\n", record.name);
        return;
    }
    putParameter(record);
    // The track copies "Name1" ... ; no more than the parameter set can hold.
    const int32_t copies = std::min(record.tracks, parameterLimit_);
    // The count includes the parameter itself: "Gain" with nTracks 4 gives Gain, Gain1, Gain2 and
    // Gain3, while 0 or 1 gives Gain alone. The copies differ only in name and share the localized
    // name.
    for (int32_t track = 1; track < copies; ++track) {
        ParameterRecord copy = record;
        char named[kParameterTextSize + 16];
        std::snprintf(named, sizeof named, "%s%d", record.name, track);
        CopyParameterText(copy.name, named);
        putParameter(copy);
    }
}

void CSkinReader::readResource(const char* name, const char** attributes) {
    const char* type = std::strcmp(name, "bitmap") == 0   ? "BITMAP"
                       : std::strcmp(name, "cursor") == 0 ? "CURSOR"
                       : std::strcmp(name, "icon") == 0   ? "ICON"
                                                          : nullptr;
    if (type == nullptr) return;
    SkinResource resource;
    resource.type = type;
    // Tracked apart from the value, so that an explicit id of 0 counts as given.
    bool hasId = false;
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
        if (std::strcmp(a[0], "name") == 0) resource.name = a[1];
        if (std::strcmp(a[0], "path") == 0) resource.path = a[1];
        if (std::strcmp(a[0], "id") == 0) {
            resource.id = Integer(a[1]);
            hasId = true;
        }
    }
    // Unlike a parameter, a resource whose name is already listed is dropped and the first entry
    // stays.
    if (std::any_of(resources_.begin(), resources_.end(),
                    [&](const SkinResource& known) { return known.name == resource.name; }))
        return;
    // The number follows the list length: the first resource without an id gets 1001 if the list
    // is empty, or 1004 if three are already there.
    if (!hasId) resource.id = 1001 + static_cast<int32_t>(resources_.size());
    resources_.push_back(std::move(resource));
}

void CSkinReader::readControl(const char* name, const char** attributes) {
    // The counter moves before the record is filled, so a container's own record carries its new
    // number. The first container is 1.
    if (std::strcmp(name, "container") == 0) currentContainer_ = ++containerCounter_;
    ControlRecord record;
    CopyField(record.type, name);
    record.container = currentContainer_;
    // Set before the attributes are read, because the parameter attribute copies the tag into the
    // parameters it binds.
    record.tag = static_cast<int32_t>(controls_.size());
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
        const std::string key = a[0];
        const char* value = a[1];
        if (key == "name") CopyField(record.name, value);
        if (key == "style") CopyField(record.style, value);
        if (key == "size") {
            // "%d,%d,%d,%d": numbers that are missing stay 0.
            int32_t* fields[] = {&record.x, &record.y, &record.width, &record.height};
            // ReadInteger moves at past each number, and anything but a comma then ends the list:
            // "10,20 30" sets x to 10 and y to 20 and leaves the size alone.
            const char* at = value;
            for (size_t i = 0; i < 4; ++i) {
                if (!ReadInteger(&at, fields[i])) break;
                if (*at != ',') break;
                ++at;
            }
        }
        if (key == "fontsize") record.fontSize = Integer(value);
        if (key == "fgColor") CopyField(record.textColour, value);
        if (key == "bgColor") CopyField(record.backgroundColour, value);
        // An empty value keeps the record's default instead of searching for a resource with an
        // empty name. Names are resolved at once, so the resources must come before the templates
        // that use them.
        if (*value != '\0') {
            if (key == "handle") record.handle = resourceId(value);
            if (key == "background") record.background = resourceId(value);
            if (key == "backgroundOver") record.backgroundOver = resourceId(value);
            if (key == "handleOver") record.handleOver = resourceId(value);
        }
        if (key == "parameter") {
            // The control keeps a position, so the parameters element must be closed, and thereby
            // sorted, before a template binds to it.
            record.parameter = findParameter(value);
            if (record.parameter < 0) {
                Warn("\nWarning: Parameter \"%s\" not found!\n", value);
            } else {
                ParameterRecord& bound = parameters_[static_cast<size_t>(record.parameter)];
                bound.controlIndex = record.tag;
                const int32_t copies = std::min(bound.tracks, parameterLimit_);
                // Builds and cuts the names the same way as readParameter, so the copies are found
                // again: a control bound to "Gain" with three tracks is also entered in Gain1 and
                // Gain2.
                for (int32_t track = 1; track < copies; ++track) {
                    char named[kParameterTextSize + 16];
                    std::snprintf(named, sizeof named, "%s%d", value, track);
                    char cut[kParameterTextSize];
                    CopyParameterText(cut, named);
                    const int32_t copy = findParameter(cut);
                    if (copy >= 0) parameters_[static_cast<size_t>(copy)].controlIndex = record.tag;
                }
            }
        }
        if (key == "group") {
            CopyField(record.groupName, value);
            if (*value != '\0')
                record.groupValue = static_cast<int32_t>(
                    std::count_if(controls_.begin(), controls_.end(), [&](const ControlRecord& other) {
                        return std::strcmp(other.groupName, record.groupName) == 0;
                    }));
        }
        if (key == "ButtonText") CopyField(record.buttonText, value);
        if (key == "ToolTip") {
            CopyField(record.tooltipText, value);
            if (record.tooltipText[0] != '\0') {
                // Measuring also rewrites the text, so it works on the record's copy and leaves
                // expat's attribute string untouched. The rewritten text is no longer than before
                // and still fits the field.
                measureTooltip(record.tooltipText, &record.tooltipWidth, &record.tooltipHeight);
                record.hasTooltip = true;
            }
        }
        if (key == "base") record.logBase = Decimal(value);
        if (key == "drawMode") {
            const float mode = Decimal(value);
            // Converting a float that does not fit an int32_t is undefined, and Decimal may return
            // a NaN or an infinity. The limit of 2e9 lies below 2147483647; within it the fraction
            // is dropped, so 2.7 gives 2.
            record.drawMode = std::isfinite(mode) && std::fabs(mode) < 2e9f ? static_cast<int32_t>(mode) : 0;
        }
        if (key == "alpha") record.alpha = Decimal(value);
    }
    // Controls are told apart by name: a later one with the same name takes over the earlier one's
    // place in the list.
    for (ControlRecord& known : controls_) {
        if (std::strcmp(known.name, record.name) == 0) {
            known = record;
            return;
        }
    }
    controls_.push_back(record);
}

void CSkinReader::endElement(const char* name) {
    if (std::strcmp(name, "parameters") == 0) {
        // Groups the parameters by style; the stable sort keeps their declared order within one
        // style. Records from earlier texts are sorted along with the new ones, so every index is
        // assigned again afterwards.
        std::stable_sort(
            parameters_.begin(), parameters_.end(),
            [](const ParameterRecord& a, const ParameterRecord& b) { return a.style < b.style; });
        for (size_t i = 0; i < parameters_.size(); ++i) parameters_[i].index = static_cast<int32_t>(i);
    }
    // Controls that follow a closed container belong to none until the next one opens.
    if (std::strcmp(name, "container") == 0) currentContainer_ = -1;
    if (depth_ == 0) {
        depth_ = -1;
        return;
    }
    // Undoes the push in startElement, so that the parent of the next sibling is found correctly.
    if (!stack_.empty()) stack_.pop_back();
    --depth_;
}

} // namespace audio
