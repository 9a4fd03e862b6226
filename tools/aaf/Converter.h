// Hobrin, the AAF converter program: the AAF SDK's module loaded by name, the output names, the
// conversion run over the SAX2 reader and the console texts.
#pragma once

#include "tools/aaf/AafCall.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
#include <ostream>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class SAX2XMLReader;
XERCES_CPP_NAMESPACE_END

// The name with its last extension cut when that is exactly oldExtension, then newExtension
// appended ("in.XML" with ".xml" and ".log" gives "in.XML.log").
std::string replaceExtension(const std::string& name, const std::string& oldExtension,
                             const std::string& newExtension);
// The part of a program path after its last backslash; the whole path without one.
std::string baseName(const std::string& path);
// "May 2, 2003 19:04:25.00 GMT"; months outside 1-12 as "Month 13".
void printTimeStamp(std::ostream& out, const aaf::TimeStamp& stamp);

// The AAF SDK's module, loaded by name ("AAFCOAPI.dll") through the platform's module loader, and its
// two entry points bound by name. A call made while the module is not loaded tries to load it once
// more and answers a failure status when it still cannot.
class aafLibrary {
public:
    explicit aafLibrary(std::string name = "AAFCOAPI.dll");
    ~aafLibrary();
    aafLibrary(const aafLibrary&) = delete;
    aafLibrary& operator=(const aafLibrary&) = delete;

    // Negative when the module or one of its entry points cannot be found.
    aaf::HRESULT load();
    aaf::HRESULT openNewModify(const char16_t* fileName, uint32_t modeFlags,
                               const aaf::ProductIdentification* identification, aaf::IAAFFile** file);
    aaf::HRESULT getPluginManager(aaf::IAAFPluginManager** manager);

private:
    std::string name_;
    void* module_ = nullptr;
    aaf::AAFFileOpenNewModifyProc openNewModify_ = nullptr;
    aaf::AAFGetPluginManagerProc getPluginManager_ = nullptr;
};

// The SAX2 run over the input: the reader's features, the handler on the file and the log, the
// timing, the failures reported by kind and the summary line. Never throws; answers whether the
// parse ran to its end without an error (a counted parse error or a caught failure of any kind).
[[nodiscard]] bool runConversion(xercesc::SAX2XMLReader& reader, const std::string& input,
                                 aafHolder<aaf::IAAFFile> file, std::ostream& log, std::ostream& out,
                                 std::ostream& err);

// The whole program on its arguments; answers the exit code: 0 for a saved file, and for -h or
// --help (the usage on standard output); 1 for no argument, an unwritable log, a parser that cannot
// start, a parse that stops or an AAF failure. A run that fails leaves neither the log nor the AAF
// file. The XML parser's platform is initialised and terminated within.
int hobrinMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err, aafLibrary& library);
