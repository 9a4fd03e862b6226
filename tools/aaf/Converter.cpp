// The AAF converter program.
#include "tools/aaf/Converter.h"

#include "tools/aaf/SaxHandler.h"

#include "outside/win32/LastError.h"
#include "outside/win32/Modules.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/WinPath.h"

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// What a failing load answers: the platform's status for the last error (a missing module 0x8007007E).
aaf::HRESULT LoadFailure() {
    const uint32_t error = win32::GetLastError();
    return aaf::HRESULT(error == 0 ? 0x80004005u : (0x80070000u | (error & 0xFFFFu)));
}

// A narrow text as 16-bit characters by the process locale's multibyte conversion.
std::u16string Wide(const std::string& text) {
    std::u16string wide;
    std::mbstate_t state{};
    const char* at = text.c_str();
    const char* end = at + text.size();
    while (at < end) {
        wchar_t unit = 0;
        const size_t used = std::mbrtowc(&unit, at, size_t(end - at), &state);
        if (used == size_t(-1) || used == size_t(-2)) {
            wide.push_back(char16_t(static_cast<unsigned char>(*at)));
            ++at;
            state = std::mbstate_t{};
            continue;
        }
        if (unit >= 0x10000) {
            const uint32_t v = uint32_t(unit) - 0x10000;
            wide.push_back(char16_t(0xD800 + (v >> 10)));
            wide.push_back(char16_t(0xDC00 + (v & 0x3FF)));
        } else {
            wide.push_back(char16_t(unit));
        }
        at += used == 0 ? 1 : used;
    }
    return wide;
}

// Answers only for files in the input's own folder; every other system id (another folder, a URL)
// is refused, so a document can neither read other local files into the log nor reach the network.
class LocalEntityResolver : public xercesc::EntityResolver {
public:
    explicit LocalEntityResolver(std::filesystem::path folder) : folder_(std::move(folder)) {}
    xercesc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const systemId) override {
        std::string id = aafTranscode(systemId);
        if (id.rfind("file://", 0) == 0) id.erase(0, 7);
        if (id.empty() || folder_.empty() || id.find(':') != std::string::npos ||
            id.find('\\') != std::string::npos)
            return nullptr;
        const std::filesystem::path given(id);
        std::error_code failed;
        const std::filesystem::path wanted =
            std::filesystem::weakly_canonical(given.is_absolute() ? given : folder_ / given, failed);
        if (failed || wanted.parent_path() != folder_ || !std::filesystem::is_regular_file(wanted, failed))
            return nullptr;
        const std::u16string path = Wide(wanted.string());
        return new xercesc::LocalFileInputSource(path.c_str());
    }

private:
    std::filesystem::path folder_;
};

const aaf::ProductIdentification& ProductIdentification() {
    static const aaf::ProductIdentification identification = [] {
        aaf::ProductIdentification id;
        id.companyName = u"Grivane Corporation";
        id.productName = u"Hobrin";
        id.productVersionString = u"Test";
        id.productId = {0x3DAF7D89, 0xE931, 0x427E, {0x88, 0xB4, 0x21, 0xC8, 0x09, 0x1C, 0xAA, 0xFA}};
        id.platform = u"Win32";
        id.productVersion = {1, 0, 0, 0, 2};
        return id;
    }();
    return identification;
}

void usage(std::ostream& stream, const std::string& program) {
    stream << "usage : " << baseName(program) << " [-h] in.xml [text]" << std::endl;
    stream << "-h       = help"
           << " : print this message and exit." << std::endl;
}

// Removes an output of a failed run; one that is not there is no failure.
void removeOutput(const std::string& name) {
    std::error_code ignored;
    std::filesystem::remove(win32::detail::ResolvePath(Wide(name)).path, ignored);
}

// An AAF failure of the program's own steps.
struct AafFailure {
    aaf::HRESULT code;
};
// A parse that stopped; runConversion has reported why.
struct ParseFailure {};
void check(aaf::HRESULT hr) {
    if (hr < 0) throw AafFailure{hr};
}

// Registers the shared plug-ins; a failure is written with the line of the call that failed.
aaf::HRESULT registerSharedPlugins(aafLibrary& library, std::ostream& out) {
    aaf::IAAFPluginManager* manager = nullptr;
    aaf::HRESULT hr = library.getPluginManager(&manager);
    char line[128];
    if (hr < 0 || !manager) {
        std::snprintf(line, sizeof line, "Error '%0x' returned at line %d in %s\n", unsigned(hr), 82,
                      "Hobrin");
        out << line;
        return hr < 0 ? hr : aaf::HRESULT(0x80004003u);
    }
    hr = manager->RegisterSharedPlugins();
    if (hr < 0) {
        std::snprintf(line, sizeof line, "Error '%0x' returned at line %d in %s\n", unsigned(hr), 86,
                      "Hobrin");
        out << line;
    }
    manager->Release();
    return hr;
}

} // namespace

std::string replaceExtension(const std::string& name, const std::string& oldExtension,
                             const std::string& newExtension) {
    std::string result = name;
    if (!oldExtension.empty()) {
        const size_t dot = result.rfind(oldExtension[0]);
        if (dot != std::string::npos && result.compare(dot, std::string::npos, oldExtension) == 0)
            result.erase(dot);
    }
    return result + newExtension;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void printTimeStamp(std::ostream& out, const aaf::TimeStamp& stamp) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (stamp.month >= 1 && stamp.month <= 12)
        out << kMonths[stamp.month - 1];
    else
        out << "Month " << std::dec << int(stamp.month);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%d:%02d:%02d.%02d", stamp.hour, stamp.minute, stamp.second,
                  stamp.fraction);
    out << ' ' << std::dec << int(stamp.day) << ", " << std::dec << stamp.year << ' ' << clock << " GMT";
}

aafLibrary::aafLibrary(std::string name) : name_(std::move(name)) {}

aafLibrary::~aafLibrary() {
    if (module_) win32::FreeLibrary(module_);
}

aaf::HRESULT aafLibrary::load() {
    if (module_) return 0;
    void* module = win32::LoadLibraryA(name_.c_str());
    if (!module) return LoadFailure();
    auto* open = reinterpret_cast<aaf::AAFFileOpenNewModifyProc>(
        win32::GetProcAddress(module, "AAFFileOpenNewModify"));
    auto* plugins =
        reinterpret_cast<aaf::AAFGetPluginManagerProc>(win32::GetProcAddress(module, "AAFGetPluginManager"));
    if (!open || !plugins) {
        const aaf::HRESULT failure = LoadFailure();
        win32::FreeLibrary(module);
        return failure;
    }
    module_ = module;
    openNewModify_ = open;
    getPluginManager_ = plugins;
    return 0;
}

aaf::HRESULT aafLibrary::openNewModify(const char16_t* fileName, uint32_t modeFlags,
                                       const aaf::ProductIdentification* identification,
                                       aaf::IAAFFile** file) {
    const aaf::HRESULT loaded = load();
    if (loaded < 0) return loaded;
    return openNewModify_(fileName, modeFlags, identification, file);
}

aaf::HRESULT aafLibrary::getPluginManager(aaf::IAAFPluginManager** manager) {
    const aaf::HRESULT loaded = load();
    if (loaded < 0) return loaded;
    return getPluginManager_(manager);
}

bool runConversion(xercesc::SAX2XMLReader& reader, const std::string& input, aafHolder<aaf::IAAFFile> file,
                   std::ostream& log, std::ostream& out, std::ostream& err) {
    reader.setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, true);
    reader.setFeature(xercesc::XMLUni::fgSAX2CoreNameSpacePrefixes, true);
    reader.setFeature(xercesc::XMLUni::fgXercesSchema, false);
    reader.setFeature(xercesc::XMLUni::fgXercesSchemaFullChecking, false);
    reader.setFeature(xercesc::XMLUni::fgSAX2CoreValidation, true);
    reader.setFeature(xercesc::XMLUni::fgXercesDynamic, true);
    // Entities resolve only to files beside the input, and their expansion is bounded.
    reader.setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    xercesc::SecurityManager security;
    security.setEntityExpansionLimit(10000);
    reader.setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);

    // The input's Windows path as the host path the parser opens.
    const std::string hostPath = win32::detail::ResolvePath(Wide(input)).path;
    std::error_code failed;
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(std::filesystem::path(hostPath).parent_path(), failed);
    LocalEntityResolver resolver(failed ? std::filesystem::path() : folder);
    reader.setEntityResolver(&resolver);

    auto handler = std::make_unique<aafSAXHandler>(std::move(file), log, err);
    reader.setContentHandler(handler.get());
    reader.setErrorHandler(handler.get());
    handler->resetErrors();

    uint32_t elapsed = 0;
    bool caught = true;
    try {
        const uint32_t start = uint32_t(xercesc::XMLPlatformUtils::getCurrentMillis());
        reader.parse(hostPath.c_str());
        elapsed = uint32_t(xercesc::XMLPlatformUtils::getCurrentMillis()) - start;
        caught = false;
    } catch (const xercesc::SAXParseException& exception) {
        handler->error(exception);
    } catch (const xercesc::SAXException& exception) {
        err << "\nError in file " << input << "\nMessage: " << aafTranscode(exception.getMessage()) << "\n"
            << std::endl;
    } catch (const int32_t code) {
        err << "\nHRESULT: " << std::hex << uint32_t(code) << std::dec << std::endl;
    } catch (...) {
        err << "\nUnexpected exception in file " << input << std::endl;
    }
    const bool converted = !caught && handler->errorCount() == 0;
    if (handler->errorCount() == 0)
        out << std::endl
            << input << ": " << elapsed << " ms (" << handler->elementCount() << " elements, "
            << handler->characterCount() << " chars)" << std::endl;
    reader.setContentHandler(nullptr);
    reader.setErrorHandler(nullptr);
    reader.setEntityResolver(nullptr);
    reader.setProperty(xercesc::XMLUni::fgXercesSecurityManager, nullptr);
    return converted;
}

int hobrinMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err, aafLibrary& library) {
    out << "Loading the AAF dll...";
    out << (library.load() < 0 ? "FAILED" : "DONE") << std::endl;
    try {
        xercesc::XMLPlatformUtils::Initialize();
    } catch (const xercesc::XMLException& exception) {
        err << "Error during initialization! Message:\n" << aafTranscode(exception.getMessage()) << std::endl;
        return 1;
    }
    const std::string program = argc > 0 && argv[0] ? argv[0] : "";
    if (argc < 2) {
        usage(err, program);
        xercesc::XMLPlatformUtils::Terminate();
        return 1;
    }
    const std::string input = argv[1];
    // The usage offers -h; --help is its long form. Asked for, the usage goes to standard output.
    if (input == "-h" || input == "--help") {
        usage(out, program);
        xercesc::XMLPlatformUtils::Terminate();
        return 0;
    }
    const std::string logName = replaceExtension(input, ".xml", ".log");
    const std::string logHost = win32::detail::ResolvePath(Wide(logName)).path;
    std::ofstream logFile(logHost, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!logFile) {
        err << "Output file " << logName << " could not be"
            << " opened for write." << std::endl;
        usage(err, program);
        xercesc::XMLPlatformUtils::Terminate();
        return 1;
    }
    // A run that fails (a parse that stops, an AAF failure) says why on the error stream, keeps no
    // output and exits with 1.
    bool succeeded = false;
    const std::string aafName = replaceExtension(input, ".xml", ".aaf");
    {
        std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
        out << "Parsing " << input << std::endl;
        win32::DeleteFileA(aafName.c_str());
        const std::u16string wideName = Wide(aafName);
        aafHolder<aaf::IAAFFile> file;
        try {
            check(registerSharedPlugins(library, out));
            out << "Creating " << aafName << std::endl;
            check(library.openNewModify(wideName.c_str(), 0, &ProductIdentification(), file.out()));
            if (!file) throw AafFailure{aaf::HRESULT(0x80004003u)};
            if (!runConversion(*reader, input, file, logFile, out, err)) throw ParseFailure{};
            check(file->Save());
            aafHolder<aaf::IAAFHeader> header;
            check(file->GetHeader(header.out()));
            if (!header) throw AafFailure{aaf::HRESULT(0x80004003u)};
            aaf::TimeStamp stamp;
            check(header->GetLastModified(&stamp));
            out << "Saved " << aafName << " at ";
            printTimeStamp(out, stamp);
            out << std::endl;
            succeeded = true;
        } catch (const AafFailure& failure) {
            err << std::endl
                << "***Caught HRESULT 0x" << std::hex << uint32_t(failure.code) << std::dec << "***"
                << std::endl;
        } catch (const ParseFailure&) {
            err << "Not converted: " << input << " could not be parsed, so no " << aafName << " was written."
                << std::endl;
        }
        if (file) file->Close();
    }
    xercesc::XMLPlatformUtils::Terminate();
    logFile.close();
    if (succeeded) return 0;
    removeOutput(aafName);
    removeOutput(logName);
    return 1;
}
