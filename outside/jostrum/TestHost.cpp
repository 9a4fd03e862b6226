// The effect interface's test host over the kernel stand-in's modules and resources and the GDI
// stand-in's memory device contexts.
#include "outside/jostrum/TestHost.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <stdexcept>

#include "outside/win32/Modules.h"
#include "outside/win32/Resources.h"

namespace jostrum {

namespace {

uint32_t Le32(const std::vector<uint8_t>& data) {
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}
uint16_t Le16(const uint8_t* bytes) {
    return uint16_t(bytes[0] | bytes[1] << 8);
}

// Host memory: every block made and not yet disposed, by its handle.
struct Block {
    void* data = nullptr; // the handle points here
    uint64_t size = 0;
};
std::mutex g_handleMutex;
std::map<Handle, std::unique_ptr<Block>> g_blocks;
std::atomic<int32_t> g_failHandles{0};
std::atomic<uint64_t> g_handleLimit{uint64_t{1} << 30};

void ThrowAsAsked(Throw what) {
    if (what == Throw::BadAlloc) throw std::bad_alloc();
    if (what == Throw::Runtime) throw std::runtime_error("host callback failed");
}

bool Inside(const Rect32& rect, const World& world) {
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           rect.right <= world.width && rect.bottom <= world.height;
}

} // namespace

std::optional<EffectDescription> ReadEffectDescription(const uint8_t* bytes, size_t size) {
    const std::optional<std::vector<win32::PluginProperty>> properties =
        win32::ParsePropertyList(bytes, size);
    if (!properties || properties->empty()) return std::nullopt;
    EffectDescription out;
    out.propertyCount = properties->size();
    out.vendor = properties->front().vendor;
    for (const win32::PluginProperty& property : *properties)
        out.oneVendor = out.oneVendor && property.vendor == out.vendor;
    using win32::PropertyCode;
    const auto find = [&](char a, char b, char c, char d, size_t least) -> const std::vector<uint8_t>* {
        const win32::PluginProperty* found = win32::FindProperty(*properties, PropertyCode(a, b, c, d));
        return found != nullptr && found->data.size() >= least ? &found->data : nullptr;
    };
    const auto counted = [](const std::vector<uint8_t>& data, std::string* text) {
        if (data.empty() || data[0] > data.size() - 1) return false;
        text->assign(data.begin() + 1, data.begin() + 1 + data[0]);
        return true;
    };
    const std::vector<uint8_t>* kind = find('k', 'i', 'n', 'd', 4);
    const std::vector<uint8_t>* name = find('n', 'a', 'm', 'e', 1);
    const std::vector<uint8_t>* category = find('c', 'a', 't', 'g', 1);
    const std::vector<uint8_t>* entry = find('w', 'x', '8', '6', 1);
    const std::vector<uint8_t>* pluginVersion = find('e', 'P', 'V', 'R', 4);
    const std::vector<uint8_t>* interface = find('e', 'S', 'V', 'R', 4);
    const std::vector<uint8_t>* version = find('e', 'V', 'E', 'R', 4);
    const std::vector<uint8_t>* info = find('e', 'I', 'N', 'F', 2);
    const std::vector<uint8_t>* global = find('e', 'G', 'L', 'O', 4);
    const std::vector<uint8_t>* match = find('e', 'M', 'N', 'A', 1);
    const std::vector<uint8_t>* aeFlags = find('a', 'e', 'F', 'L', 4);
    if (kind == nullptr || name == nullptr || category == nullptr || entry == nullptr ||
        pluginVersion == nullptr || interface == nullptr || version == nullptr || info == nullptr ||
        global == nullptr || match == nullptr || aeFlags == nullptr)
        return std::nullopt;
    if (!counted(*name, &out.name) || !counted(*category, &out.category) || !counted(*match, &out.matchName))
        return std::nullopt;
    out.entryName.assign(entry->begin(), std::find(entry->begin(), entry->end(), 0));
    out.kind = Le32(*kind);
    out.pluginVersion = Le32(*pluginVersion);
    out.interfaceMajor = Le16(interface->data());
    out.interfaceMinor = Le16(interface->data() + 2);
    out.version = Le32(*version);
    out.info = Le16(info->data());
    out.globalFlags = Le32(*global);
    out.aeFlags = Le32(*aeFlags);
    return out;
}

std::optional<ArgbFrames> ReadArgbFrames(const std::string& hostPath, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return std::nullopt;
    std::ifstream file(hostPath, std::ios::binary);
    if (!file) return std::nullopt;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    ArgbFrames frames{width, height, {}};
    std::vector<uint8_t> picture(bytes);
    while (file.read(reinterpret_cast<char*>(picture.data()), std::streamsize(bytes)))
        frames.pictures.push_back(picture);
    if (file.gcount() != 0 || frames.pictures.empty()) return std::nullopt;
    return frames;
}

// The callbacks: each finds its instance from the effect reference.
struct HostCallbackTable {
    static TestInstance* InstanceOf(EffectRef ref) { return reinterpret_cast<TestInstance*>(ref); }

    static ErrorCode AddParam(EffectRef ref, int32_t index, const ParamDef* def) {
        TestInstance* instance = InstanceOf(ref);
        if (instance == nullptr || def == nullptr || index < -1) return kErrBadParameter;
        TestHost& host = *instance->host_;
        if (!host.config_.failParamName.empty() &&
            std::strncmp(def->name, host.config_.failParamName.c_str(), sizeof def->name) == 0)
            return host.config_.addParamAnswer;
        std::lock_guard lock(host.mutex_);
        // The input layer is the list's first entry, always there.
        const size_t at = index == -1 ? host.params_.size() + 1 : size_t(index);
        if (at == 0 || at > host.params_.size() + 1) return kErrBadParameter;
        host.params_.insert(host.params_.begin() + ptrdiff_t(at - 1), *def);
        return kErrNone;
    }
    static ErrorCode RegisterUi(EffectRef ref, const CustomUiInfo* info) {
        TestInstance* instance = InstanceOf(ref);
        if (instance == nullptr || info == nullptr) return kErrBadParameter;
        std::lock_guard lock(instance->host_->mutex_);
        instance->host_->uis_.push_back(*info);
        return kErrNone;
    }
    static ErrorCode CheckoutParam(EffectRef ref, int32_t index, int32_t time, int32_t timeStep,
                                   uint32_t timeScale, ParamDef* out) {
        TestInstance* instance = InstanceOf(ref);
        if (instance == nullptr || out == nullptr || index != 0 || timeStep <= 0) return kErrBadParameter;
        TestHost& host = *instance->host_;
        ThrowAsAsked(host.config_.checkoutThrows);
        {
            std::lock_guard lock(host.mutex_);
            host.checkouts_.push_back({index, time, timeStep, timeScale});
        }
        *out = ParamDef();
        out->type = kParamLayer;
        instance->ShowFrame(time / timeStep, &out->layer, &instance->checkedOut_);
        instance->holdsCheckout_ = true;
        return kErrNone;
    }
    static ErrorCode CheckinParam(EffectRef ref, ParamDef* def) {
        TestInstance* instance = InstanceOf(ref);
        if (instance == nullptr || def == nullptr || !instance->holdsCheckout_) return kErrBadParameter;
        instance->holdsCheckout_ = false;
        def->layer = World();
        std::lock_guard lock(instance->host_->mutex_);
        ++instance->host_->checkins_;
        return kErrNone;
    }
    static ErrorCode Progress(EffectRef ref, int32_t done, int32_t total) {
        TestInstance* instance = InstanceOf(ref);
        if (instance == nullptr) return kErrBadParameter;
        TestHost& host = *instance->host_;
        {
            std::lock_guard lock(host.mutex_);
            ++host.progressCalls_;
        }
        return host.config_.onProgress ? host.config_.onProgress(done, total) : host.config_.progressAnswer;
    }
    // Nearest-pixel scaling: each target pixel takes the source pixel its position maps to.
    static ErrorCode Copy(EffectRef ref, const World* source, World* target, const Rect32* sourceRect,
                          const Rect32* targetRect) {
        TestInstance* instance = InstanceOf(ref);
        if (instance == nullptr || source == nullptr || target == nullptr || source->data == nullptr ||
            target->data == nullptr)
            return kErrBadParameter;
        TestHost& host = *instance->host_;
        ThrowAsAsked(host.config_.copyThrows);
        if (host.config_.onCopy) host.config_.onCopy();
        const Rect32 from = sourceRect != nullptr ? *sourceRect : Rect32{0, 0, source->width, source->height};
        const Rect32 to = targetRect != nullptr ? *targetRect : Rect32{0, 0, target->width, target->height};
        const ErrorCode answer = Inside(from, *source) && Inside(to, *target) ? kErrNone : kErrBadParameter;
        {
            std::lock_guard lock(host.mutex_);
            host.copies_.push_back({from, to, source->width, target->width, answer});
        }
        if (answer != kErrNone) return answer;
        const int64_t sw = from.right - from.left, sh = from.bottom - from.top;
        const int64_t tw = to.right - to.left, th = to.bottom - to.top;
        for (int64_t y = 0; y < th; ++y) {
            const int64_t sy = from.top + y * sh / th;
            const uint8_t* sourceRow = source->data + sy * source->rowBytes;
            uint8_t* targetRow = target->data + (to.top + y) * target->rowBytes;
            for (int64_t x = 0; x < tw; ++x)
                std::memcpy(targetRow + 4 * (to.left + x), sourceRow + 4 * (from.left + x * sw / tw), 4);
        }
        return kErrNone;
    }
    static Handle NewHandle(uint64_t size) {
        if (g_failHandles.load() > 0 && g_failHandles.fetch_sub(1) > 0) return nullptr;
        if (size > g_handleLimit.load()) return nullptr;
        auto block = std::make_unique<Block>();
        block->data = std::calloc(size_t(std::max<uint64_t>(size, 1)), 1);
        if (block->data == nullptr) return nullptr;
        block->size = size;
        const Handle handle = &block->data;
        std::lock_guard lock(g_handleMutex);
        g_blocks.emplace(handle, std::move(block));
        return handle;
    }
    static void DisposeHandle(Handle handle) {
        std::unique_ptr<Block> block;
        {
            std::lock_guard lock(g_handleMutex);
            const auto found = g_blocks.find(handle);
            if (found == g_blocks.end()) return;
            block = std::move(found->second);
            g_blocks.erase(found);
        }
        std::free(block->data);
    }
    static uint64_t HandleSize(Handle handle) {
        std::lock_guard lock(g_handleMutex);
        const auto found = g_blocks.find(handle);
        return found != g_blocks.end() ? found->second->size : 0;
    }
    static ErrorCode PlatformData(EffectRef ref, int32_t item, void* out) {
        TestInstance* instance = InstanceOf(ref);
        if (instance == nullptr || out == nullptr || item != kPlatformModuleInstance) return kErrBadParameter;
        const TestHost& host = *instance->host_;
        void* module = nullptr;
        switch (host.config_.moduleAnswer) {
        case ModuleAnswer::Loaded:
            // The module that holds the entry the host calls.
            module = win32::ModuleOfAddress(reinterpret_cast<const void*>(host.entry_));
            break;
        case ModuleAnswer::Other:
            module = host.config_.otherModule;
            break;
        case ModuleAnswer::None:
            return kErrBadParameter;
        }
        std::memcpy(out, &module, sizeof module);
        return kErrNone;
    }
    static int32_t Print(char* buffer, uint32_t size, const char* format, ...) {
        // The print callback has no effect reference: its failures are asked for process-wide.
        ThrowAsAsked(g_printThrows.load());
        if (buffer == nullptr || format == nullptr) return -1;
        va_list arguments;
        va_start(arguments, format);
        const int written = std::vsnprintf(buffer, size, format, arguments);
        va_end(arguments);
        return written;
    }
    static ErrorCode DrawingDc(EffectRef ref, DrawContext context, gdi::HDC* dc) {
        TestInstance* instance = InstanceOf(ref);
        if (instance == nullptr || dc == nullptr || context != instance->Context() ||
            !instance->host_->config_.givesDrawingDc)
            return kErrBadParameter;
        *dc = instance->DrawingDc();
        return *dc != nullptr ? kErrNone : kErrFailed;
    }

    static inline std::atomic<Throw> g_printThrows{Throw::Nothing};

    static constexpr HostCallbacks kTable = {AddParam,   RegisterUi,   CheckoutParam, CheckinParam,
                                             Progress,   Copy,         NewHandle,     DisposeHandle,
                                             HandleSize, PlatformData, Print,         DrawingDc};
};

size_t LiveHandleCount() {
    std::lock_guard lock(g_handleMutex);
    return g_blocks.size();
}

void FailNextHandles(int32_t count) {
    g_failHandles.store(std::max(count, 0));
}

void SetHandleLimit(uint64_t bytes) {
    g_handleLimit.store(bytes);
}

TestHost::TestHost(TestHostConfig config) : config_(std::move(config)) {}

TestHost::~TestHost() {
    if (module_ != nullptr) win32::FreeLibrary(module_);
}

bool TestHost::Load(const std::string& windowsPath) {
    module_ = win32::LoadLibraryA(windowsPath.c_str());
    if (module_ == nullptr) {
        loadError_ = "not a module";
        return false;
    }
    const auto read = [this](uint16_t language, EffectDescription* out) {
        const win32::HRSRC list =
            language == kLanguageUsEnglish
                ? win32::FindResourceA(module_, win32::MakeIntResourceA(kEffectPropertyListId),
                                       win32::kPropertyListType)
                : win32::FindResourceExA(module_, win32::kPropertyListType,
                                         win32::MakeIntResourceA(kEffectPropertyListId), language);
        if (list == nullptr) return false;
        const std::optional<EffectDescription> description =
            ReadEffectDescription(static_cast<const uint8_t*>(win32::LoadResource(module_, list)),
                                  win32::SizeofResource(module_, list));
        if (!description || description->kind != kKindEffect) return false;
        *out = *description;
        return true;
    };
    if (!read(kLanguageUsEnglish, &description_)) {
        loadError_ = "no effect property list";
    } else if (!read(kLanguageBritishEnglish, &britishDescription_)) {
        loadError_ = "no British English property list";
    } else {
        entry_ =
            reinterpret_cast<EffectEntry>(win32::GetProcAddress(module_, description_.entryName.c_str()));
        if (entry_ == nullptr) loadError_ = "no entry " + description_.entryName;
    }
    if (entry_ != nullptr) return true;
    win32::FreeLibrary(module_);
    module_ = nullptr;
    return false;
}

void TestHost::SetFrames(ArgbFrames frames) {
    frames_ = std::move(frames);
}

std::unique_ptr<TestInstance> TestHost::NewInstance() {
    return std::unique_ptr<TestInstance>(new TestInstance(this));
}

std::vector<ParamDef> TestHost::DefinedParams() const {
    std::lock_guard lock(mutex_);
    return params_;
}
std::vector<CustomUiInfo> TestHost::RegisteredUis() const {
    std::lock_guard lock(mutex_);
    return uis_;
}
std::vector<CopyCall> TestHost::Copies() const {
    std::lock_guard lock(mutex_);
    return copies_;
}
std::vector<CheckoutCall> TestHost::Checkouts() const {
    std::lock_guard lock(mutex_);
    return checkouts_;
}
int32_t TestHost::Checkins() const {
    std::lock_guard lock(mutex_);
    return checkins_;
}
int32_t TestHost::ProgressCalls() const {
    std::lock_guard lock(mutex_);
    return progressCalls_;
}

TestInstance::TestInstance(TestHost* host) : host_(host) {
    in_.callbacks = &HostCallbackTable::kTable;
    in_.effectRef = reinterpret_cast<EffectRef>(this);
    params_.emplace_back(); // the input layer
    for (ParamDef def : host_->DefinedParams()) {
        if (def.type == kParamSlider) def.slider.value = def.slider.defaultValue;
        params_.push_back(def);
    }
    for (ParamDef& def : params_) paramPointers_.push_back(&def);
}

TestInstance::~TestInstance() {
    if (dc_ != nullptr) {
        gdi::SelectObject(dc_, previous_);
        gdi::DeleteDC(dc_);
        gdi::DeleteObject(section_);
    }
}

void TestInstance::ShowFrame(int32_t frame, World* world, std::vector<uint8_t>* pixels) const {
    const ArgbFrames& frames = host_->frames_;
    *world = World();
    if (frames.pictures.empty()) return;
    *pixels = frames.pictures[size_t(std::clamp<int64_t>(frame, 0, int64_t(frames.pictures.size()) - 1))];
    *world = World{frames.width, frames.height, frames.width * 4, pixels->data()};
}

void TestInstance::EnsureOutput() {
    const TestHostConfig& config = host_->config_;
    const int32_t width = std::max(config.outputWidth > 0 ? config.outputWidth : host_->frames_.width, 0);
    const int32_t height = std::max(config.outputHeight > 0 ? config.outputHeight : host_->frames_.height, 0);
    // The world follows the frames' size, as a host's preview at another resolution does.
    if (output_.data != nullptr && output_.width == width && output_.height == height) return;
    outputPixels_.assign(size_t(width) * size_t(height) * 4, 0);
    output_ = World{};
    if (outputPixels_.empty()) return;
    output_ = World{width, height, width * 4, outputPixels_.data()};
    in_.extent = Rect16{0, 0, int16_t(width), int16_t(height)};
}

ErrorCode TestInstance::Command(int32_t command, void* extra) {
    const TestHostConfig& config = host_->config_;
    EnsureOutput();
    in_.timeStep = config.timeStep;
    in_.timeScale = config.timeScale;
    in_.totalTime = config.totalTime.value_or(int32_t(host_->frames_.pictures.size()) * config.timeStep);
    in_.pixelAspectNum = config.pixelAspectNum;
    in_.pixelAspectDen = config.pixelAspectDen;
    {
        std::lock_guard lock(host_->mutex_);
        in_.globalData = out_.globalData = host_->globalData_;
    }
    in_.sequenceData = out_.sequenceData = sequenceData_;
    HostCallbackTable::g_printThrows.store(config.printThrows);
    const ErrorCode answer = host_->entry_(command, &in_, &out_, paramPointers_.data(), &output_, extra);
    {
        std::lock_guard lock(host_->mutex_);
        host_->globalData_ = out_.globalData;
    }
    sequenceData_ = out_.sequenceData;
    return answer;
}

ErrorCode TestInstance::Render(int32_t frame, int32_t quality, uint8_t fill) {
    EnsureOutput();
    std::fill(outputPixels_.begin(), outputPixels_.end(), fill);
    in_.quality = quality;
    in_.currentTime = frame * host_->config_.timeStep;
    params_[0].type = kParamLayer;
    ShowFrame(frame, &params_[0].layer, &inputPixels_);
    return Command(kCommandRender);
}

ErrorCode TestInstance::Event(EventRecord& event) {
    return Command(kCommandEvent, &event);
}

gdi::HDC TestInstance::DrawingDc() {
    if (dc_ != nullptr) return dc_;
    gdi::BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = kDrawingWidth;
    header.height = -kDrawingHeight;
    header.planes = 1;
    header.bitCount = 32;
    void* bits = nullptr;
    section_ = gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    if (section_ == nullptr) return nullptr;
    sectionBits_ = static_cast<uint32_t*>(bits);
    std::fill(sectionBits_, sectionBits_ + size_t(kDrawingWidth) * kDrawingHeight, 0x00FFFFFFu);
    dc_ = gdi::CreateCompatibleDC(nullptr);
    if (dc_ == nullptr) return nullptr;
    previous_ = gdi::SelectObject(dc_, section_);
    return dc_;
}

uint32_t TestInstance::DrawnPixel(int32_t x, int32_t y) {
    return DrawingDc() != nullptr ? gdi::GetPixel(dc_, x, y) : gdi::kClrInvalid;
}

} // namespace jostrum
