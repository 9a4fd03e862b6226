// Kobrane's hold on the host's main window: one QuickTime port for the window per host run, kept in the
// importer's class block 'IMQT', which every movie is attached to between draws.
#include "media/importers/kobrane/QtImport.h"

#include "media/quicktime/Yolvin.h"
#include "outside/host/Ivrane.h"
#include "outside/host/IvraneWindows.h"

#include <cstring>

namespace kobrane {

namespace {

constexpr uint32_t kClassKey = host::LowFirstCode('I', 'M', 'Q', 'T');
constexpr int32_t kClassBlockBytes = 36;
constexpr size_t kPortOffset = 20;
// A port association drawn into by QuickTime directly.
constexpr int32_t kDirectPort = 2;

} // namespace

int32_t AttachToHostWindow(QtImportPrivate& file) {
    const host::ClassDataFuncs* classData = HostClassData();
    if (classData == nullptr) return qt::noErr;
    auto* block = static_cast<uint8_t*>(classData->getClassData(kClassKey));
    if (block == nullptr) {
        block = static_cast<uint8_t*>(host::MqNewPtr(kClassBlockBytes));
        if (block == nullptr) return qt::memFullErr;
        std::memset(block, 0, kClassBlockBytes);
        classData->setClassData(kClassKey, block);
    }
    // The port's address in the block's word at byte 20 (a machine word here).
    qt::GWorldPtr port = nullptr;
    std::memcpy(&port, block + kPortOffset, sizeof port);
    if (port == nullptr) {
        const win32::Hwnd window = host::GetMainWnd();
        if (window != 0 && qtCreatePortAssociation(window, nullptr, kDirectPort) != nullptr) {
            port = qtGetNativeWindowPort(window);
            std::memcpy(block + kPortOffset, &port, sizeof port);
            qtSetGWorld(port, nullptr);
        }
    }
    if (port == reinterpret_cast<qt::GWorldPtr>(intptr_t(-1))) {
        port = nullptr;
        std::memcpy(block + kPortOffset, &port, sizeof port);
        return qt::noErr;
    }
    if (file.movie == nullptr) return qt::invalidMovie;
    qtSetMovieGWorld(static_cast<qt::Movie>(file.movie), port);
    return qtGetMoviesError();
}

} // namespace kobrane
