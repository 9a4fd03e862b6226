// The AAF converter program.
#include "tools/aaf/Converter.h"

#include "tools/aaf/SaxHandler.h"

#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Modules.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/WinPath.h"

#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <streambuf>
#include <vector>

namespace {

// What a failing load answers: the platform's status for the last error (a missing module 0x8007007E).
aaf::HRESULT LoadFailure() {
    const uint32_t error = win32::GetLastError();
    return aaf::HRESULT(error == 0 ? 0x80004005u : (0x80070000u | (error & 0xFFFFu)));
}

// The program's arguments and the host's names are UTF-8, whatever the process locale: a name as the
// 16-bit text the platform's paths take, by the platform's own conversion of host names.
std::u16string FromHost(const std::string& text) {
    return win32::detail::Utf8ToUtf16(text);
}

// Reads a host file through its descriptor, which it owns. A read that fails ends the input there
// (the parser then reports the document cut short).
class HostFileStream : public xercesc::BinInputStream {
public:
    explicit HostFileStream(int file) : file_(file) {}
    ~HostFileStream() override { ::close(file_); }
    XMLFilePos curPos() const override { return at_; }
    XMLSize_t readBytes(XMLByte* const into, const XMLSize_t most) override {
        for (;;) {
            const ssize_t got = ::read(file_, into, most);
            if (got >= 0) {
                at_ += XMLFilePos(got);
                return XMLSize_t(got);
            }
            if (errno != EINTR) return 0;
        }
    }
    const XMLCh* getContentType() const override { return nullptr; }

private:
    int file_;
    XMLFilePos at_ = 0;
};

// A document or external entity in a host file, opened by its UTF-8 host path (the parser's own file
// source converts names by the process locale, which is never set); the system id names it in the
// parser's reports.
class HostFileSource : public xercesc::InputSource {
public:
    explicit HostFileSource(std::string hostPath)
        : xercesc::InputSource(FromHost(hostPath).c_str()), hostPath_(std::move(hostPath)) {}
    // A new stream each time; null (the parser reports it) when the file cannot be opened.
    xercesc::BinInputStream* makeStream() const override {
        const int file = ::open(hostPath_.c_str(), O_RDONLY | O_CLOEXEC);
        return file < 0 ? nullptr : new HostFileStream(file);
    }

private:
    std::string hostPath_;
};

// The size of a host file in bytes; 0 when it cannot be read.
uint64_t HostFileBytes(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// Answers only for files in the input's own folder; every other system id (another folder, a URL)
// is refused, so a document can neither read other local files into the log nor reach the network.
// Each file read counts its bytes, once, into the handler's input (what bounds the text it takes).
class LocalEntityResolver : public xercesc::EntityResolver {
public:
    LocalEntityResolver(std::filesystem::path folder, aafSAXHandler& handler)
        : folder_(std::move(folder)), handler_(handler) {}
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
        if (read_.insert(wanted.string()).second) handler_.addInputBytes(HostFileBytes(wanted.string()));
        return new HostFileSource(wanted.string());
    }

private:
    std::filesystem::path folder_;
    aafSAXHandler& handler_;
    std::set<std::string> read_; // the files counted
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
    std::filesystem::remove(win32::detail::ResolvePath(FromHost(name)).path, ignored);
}

// An AAF failure of the program's own steps.
struct AafFailure {
    aaf::HRESULT code;
};
// A parse that stopped; runConversion has reported why.
struct ParseFailure {};
// An input that cannot be read, or a log that cannot be written: the sentence that says so.
struct FileFailure {
    std::string reason;
};

// The log file: written through a descriptor, keeping the first write failure and its reason, so that
// a log cut short (a full disk, a file-size limit) fails the run instead of passing for a whole one.
class LogFileBuffer : public std::streambuf {
public:
    explicit LogFileBuffer(int file) : file_(file) { setp(buffer_, buffer_ + sizeof buffer_); }
    ~LogFileBuffer() override { close(); }
    LogFileBuffer(const LogFileBuffer&) = delete;
    LogFileBuffer& operator=(const LogFileBuffer&) = delete;
    // Writes what is held and closes the file; false when any write (or the close) failed.
    bool close() {
        if (file_ < 0) return error_ == 0;
        flush();
        if (::close(file_) != 0 && error_ == 0) error_ = errno;
        file_ = -1;
        return error_ == 0;
    }
    // errno of the first failure; 0 while every write went through.
    int error() const { return error_; }

protected:
    int overflow(int c) override {
        if (!flush()) return traits_type::eof();
        if (c != traits_type::eof()) {
            *pptr() = char(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return flush() ? 0 : -1; }

private:
    // Writes the held bytes; after a failure every later write is dropped and fails.
    bool flush() {
        const char* at = pbase();
        while (error_ == 0 && at < pptr()) {
            const ssize_t written = ::write(file_, at, size_t(pptr() - at));
            if (written > 0) {
                at += written;
            } else if (written < 0 && errno == EINTR) {
                continue;
            } else {
                error_ = written < 0 ? errno : ENOSPC;
            }
        }
        setp(buffer_, buffer_ + sizeof buffer_);
        return error_ == 0;
    }
    int file_;
    int error_ = 0;
    char buffer_[65536];
};

// What the AAF SDK's module says on the debugger output while the program runs (why a save failed,
// say): the program shows it with the failure, as there is no debugger to read it. Installed for the
// run, removed at its end.
class SdkWords {
public:
    SdkWords() {
        win32::SetDebugOutputSink([this](const std::string& text) {
            std::string line = text;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == '.'))
                line.pop_back();
            if (!line.empty()) lines_.push_back(line);
        });
    }
    ~SdkWords() { win32::SetDebugOutputSink({}); }
    SdkWords(const SdkWords&) = delete;
    SdkWords& operator=(const SdkWords&) = delete;
    // The texts said since the last call (each without its line end or full stop), joined by "; ".
    std::string take() {
        std::string joined;
        for (const std::string& line : lines_) joined += (joined.empty() ? "" : "; ") + line;
        lines_.clear();
        return joined;
    }

private:
    std::vector<std::string> lines_;
};

// The system's reason for an errno value, without a full stop.
std::string Reason(int error) {
    return std::strerror(error);
}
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
    // Entities resolve only to files beside the input, and their expansion is bounded: in number here,
    // in the text they make by the handler.
    reader.setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    xercesc::SecurityManager security;
    security.setEntityExpansionLimit(10000);
    reader.setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);

    auto handler = std::make_unique<aafSAXHandler>(std::move(file), log, err);
    reader.setContentHandler(handler.get());
    reader.setErrorHandler(handler.get());
    reader.setLexicalHandler(handler.get());
    reader.setDeclarationHandler(handler.get());
    handler->resetErrors();

    // The input's Windows path as the host path the parser reads.
    const std::string hostPath = win32::detail::ResolvePath(FromHost(input)).path;
    handler->addInputBytes(HostFileBytes(hostPath));
    std::error_code failed;
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(std::filesystem::path(hostPath).parent_path(), failed);
    LocalEntityResolver resolver(failed ? std::filesystem::path() : folder, *handler);
    reader.setEntityResolver(&resolver);

    uint32_t elapsed = 0;
    bool caught = true;
    try {
        const uint32_t start = uint32_t(xercesc::XMLPlatformUtils::getCurrentMillis());
        const HostFileSource source(hostPath);
        reader.parse(source);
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
    reader.setLexicalHandler(nullptr);
    reader.setDeclarationHandler(nullptr);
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
    // Names are the host's UTF-8 text; bytes that are not cannot name a file the program can find.
    if (win32::detail::Utf16ToUtf8(FromHost(input)) != input) {
        err << "Not converted: the name " << input << " is not UTF-8 text, as the program takes its names."
            << std::endl;
        xercesc::XMLPlatformUtils::Terminate();
        return 1;
    }
    const std::string logName = replaceExtension(input, ".xml", ".log");
    const std::string logHost = win32::detail::ResolvePath(FromHost(logName)).path;
    const int logDescriptor = ::open(logHost.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (logDescriptor < 0) {
        const int error = errno;
        err << "Output file " << logName << " could not be"
            << " opened for write." << std::endl;
        err << logName << ": " << Reason(error) << std::endl;
        usage(err, program);
        xercesc::XMLPlatformUtils::Terminate();
        return 1;
    }
    LogFileBuffer logBuffer(logDescriptor);
    std::ostream logFile(&logBuffer);
    // A log that could not be written whole ends the run as a failure.
    const auto checkLog = [&] {
        if (!logFile.flush() || logBuffer.error() != 0)
            throw FileFailure{"the log " + logName + " could not be written: " + Reason(logBuffer.error())};
    };
    // A run that fails (an input that cannot be read, a parse that stops, an AAF failure, a log cut
    // short) says why on the error stream, keeps no output and exits with 1.
    bool succeeded = false;
    const std::string aafName = replaceExtension(input, ".xml", ".aaf");
    {
        SdkWords sdk;
        std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
        out << "Parsing " << input << std::endl;
        const std::u16string wideName = FromHost(aafName);
        win32::DeleteFileW(wideName.c_str());
        aafHolder<aaf::IAAFFile> file;
        // What the failing step was doing, for its report.
        std::string step = "could not be made";
        try {
            const std::string inputHost = win32::detail::ResolvePath(FromHost(input)).path;
            const int readable = ::open(inputHost.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            const int error = readable < 0 ? errno : ::fstat(readable, &st) != 0 ? errno : 0;
            if (readable >= 0) ::close(readable);
            if (error != 0)
                throw FileFailure{input +
                                  (error == ENOENT ? " is missing" : " could not be read: " + Reason(error))};
            if (S_ISDIR(st.st_mode)) throw FileFailure{input + " could not be read: it is a folder"};
            check(registerSharedPlugins(library, out));
            out << "Creating " << aafName << std::endl;
            check(library.openNewModify(wideName.c_str(), 0, &ProductIdentification(), file.out()));
            if (!file) throw AafFailure{aaf::HRESULT(0x80004003u)};
            if (!runConversion(*reader, input, file, logFile, out, err)) throw ParseFailure{};
            checkLog();
            step = "could not be saved";
            check(file->Save());
            step = "could not be read back after its save";
            aafHolder<aaf::IAAFHeader> header;
            check(file->GetHeader(header.out()));
            if (!header) throw AafFailure{aaf::HRESULT(0x80004003u)};
            aaf::TimeStamp stamp;
            check(header->GetLastModified(&stamp));
            if (!logBuffer.close()) checkLog();
            out << "Saved " << aafName << " at ";
            printTimeStamp(out, stamp);
            out << std::endl;
            succeeded = true;
        } catch (const AafFailure& failure) {
            err << std::endl
                << "***Caught HRESULT 0x" << std::hex << uint32_t(failure.code) << std::dec << "***"
                << std::endl;
            // The SDK's own words, when it said why.
            const std::string words = sdk.take();
            err << "Not converted: " << aafName << " " << step << " (HRESULT 0x" << std::hex
                << uint32_t(failure.code) << std::dec << (words.empty() ? "" : ": " + words) << ")."
                << std::endl;
        } catch (const ParseFailure&) {
            // The SDK's own words, when a call it refused ended the parse.
            const std::string words = sdk.take();
            err << "Not converted: " << input << " could not be parsed"
                << (words.empty() ? "" : " (" + words + ")") << ", so no " << aafName << " was written."
                << std::endl;
        } catch (const FileFailure& failure) {
            err << "Not converted: " << failure.reason << ", so no " << aafName << " was written."
                << std::endl;
        }
        if (file) file->Close();
    }
    xercesc::XMLPlatformUtils::Terminate();
    logBuffer.close();
    if (succeeded) return 0;
    removeOutput(aafName);
    removeOutput(logName);
    return 1;
}
