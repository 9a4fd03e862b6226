// What the exporters' settings pages share of the output file name: reading it from an edit box,
// copying it into a 260-character field, the ".AVI" a name without a dot gets, and whether the file is
// there already.
#pragma once

#include <cstddef>
#include <string>

#include "media/exporters/zpi/DialogToolkit.h"
#include "media/exporters/zpi/ExporterModule.h"
#include "outside/win32-ui/Windows.h"

namespace zpi {

// Characters of a name field, its NUL included.
inline constexpr size_t kNameField = 260;

// The text of the dialog's control, at most 259 characters.
std::string ControlText(win32::Hwnd dialog, int32_t id);
// Copies the name into the field, cut to 259 characters and ended by a NUL.
void CopyName(char (&field)[kNameField], const std::string& name);
// The name with ".AVI" appended when it holds no dot (a dot in a folder's name counts).
std::string WithAviExtension(const std::string& name);
bool FileExists(const std::string& name);

// The output file name of a settings page: its edit box and the texts of its save dialog and of the
// question before an existing file is replaced, and whether the user has accepted replacing it (kept
// until the name changes).
class OutputNameField {
public:
    OutputNameField(int32_t editId, uint32_t titleText, uint32_t filterText, uint32_t overwriteText)
        : editId_(editId), titleText_(titleText), filterText_(filterText), overwriteText_(overwriteText) {}

    void Forget() { overwriteConfirmed_ = false; }
    // The edit box changed: its text into field. True when the name turned empty or non-empty.
    bool Changed(win32::Hwnd page, char (&field)[kNameField]);
    // The "..." button: the save dialog over field; an existing file is taken only when the user accepts
    // replacing it. True when a name was taken into the edit box and field.
    bool Browse(win32::Hwnd page, ZPIExporterModule& module, char (&field)[kNameField]);
    // Whether name may be written: it is not there, or replacing it is accepted (asked unless silent,
    // the answer kept).
    bool MayWrite(ZPIExporterModule& module, const std::string& name, bool silent);

private:
    int32_t editId_;
    uint32_t titleText_;
    uint32_t filterText_;
    uint32_t overwriteText_;
    bool overwriteConfirmed_ = false;
};

// The commands of a page's file name, for its handler chain: the edit box's changes to the page's
// FileNameChanged, the "..." button to its Browse.
template <typename Page> class OutputNameCommands final : public MessageHandler {
public:
    OutputNameCommands(Page& page, int32_t editId, int32_t browseId)
        : page_(page), editId_(editId), browseId_(browseId) {}
    intptr_t OnMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                       win32::LParam lParam) override {
        if (message == win32::kWmCommand) {
            const auto id = static_cast<int32_t>(wParam & 0xFFFF);
            const auto code = static_cast<uint16_t>(wParam >> 16);
            if (id == editId_ && code == win32::kEnChange) {
                page_.FileNameChanged();
                return 1;
            }
            if (id == browseId_ && code == win32::kBnClicked) {
                page_.Browse();
                return 1;
            }
        }
        return MessageHandler::OnMessage(window, message, wParam, lParam);
    }
    intptr_t OnInitDialog(win32::Hwnd, win32::LParam) override { return 1; }

private:
    Page& page_;
    int32_t editId_;
    int32_t browseId_;
};

} // namespace zpi
