// The operations every page of the export settings dialog answers, and the summary store of
// headings with "label: value" lines in which each page describes its choices for the Summary page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace win32 {
struct DrawItemStruct;
struct MeasureItemStruct;
} // namespace win32

namespace korvel {

// Categories by the position they had when added, each with its lines in order of first insertion.
// Strings are owned copies; a category index that was never added has no lines and ignores writes.
class CSummary {
public:
    virtual ~CSummary() = default;

    // The new category's index is the number of names minus one; lines already stored under that
    // index (after a removal) are kept.
    virtual void AddCategory(const std::string& name);
    virtual size_t GetCategoryCount() const;
    // Replaces the value of the first line whose label matches exactly (case-sensitive), else
    // appends a line; nothing for an index without a line list. An empty label is a line of value
    // alone.
    virtual void SetItem(size_t category, const std::string& label, const std::string& value);
    // Removes the name at that position (when there is one) and then empties the lines stored
    // under the same index; lists are not renumbered.
    virtual void RemoveCategory(size_t index);
    virtual size_t GetItemCount(size_t category) const;
    // Null when out of range; the pointer lives until the category is removed.
    virtual const char* GetCategoryName(size_t index) const;
    // Both outputs null, then the line's label and value when both indexes exist.
    virtual void GetItem(size_t category, size_t item, const char** label, const char** value) const;
    virtual void ClearCategory(size_t index);

    // Empties every category's lines and keeps the categories (the pages whose headings stay).
    void ClearAll();
    // Empties every category's lines and removes every category (the rebuild-afresh pattern).
    void RemoveAll();

private:
    struct Item {
        std::string label;
        std::string value;
    };
    std::vector<std::string> names_;
    std::map<size_t, std::vector<Item>> items_;
};

// Wide text in the process's code page, "x" for each character it lacks; empty for empty text.
std::string CodePageText(const std::u16string& wide);

// The owner-draw records of a combo box item, as the window system passes them.
using DrawItemStruct = win32::DrawItemStruct;
using MeasureItemStruct = win32::MeasureItemStruct;

// A page of the export settings dialog, driven by the dialog frame through this table. The dialog
// handle is 0 until Create; every page answers draw and measure with 1 unless it draws items.
class CControls {
public:
    using Hwnd = uint32_t;

    virtual ~CControls() = default;

    // Ignores 0; otherwise keeps the handle, finds the page's controls and fills them.
    virtual void Create(Hwnd dialog) = 0;
    // Work done on the dialog's loading thread.
    virtual void Load() {}
    // Show or hide the page's controls; nothing before Create.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Enable() {}
    virtual void Disable() {}
    // Sets *handled to 1 for the page's own control ids and to 0 otherwise; answers 0.
    virtual int32_t OnCommand(uint16_t code, int32_t id, Hwnd control, int32_t* handled) = 0;
    virtual int32_t OnDrawItem(int32_t id, DrawItemStruct* item);
    virtual int32_t OnMeasureItem(int32_t id, MeasureItemStruct* item);
    // Releases what the page holds before the dialog ends.
    virtual void Cleanup() {}
    // Brings the page's lines up to date; the summary is owned by the page.
    virtual CSummary* GetSummary() { return &summary_; }

    Hwnd DialogWindow() const { return dialog_; }

protected:
    // Sets *handled (when given) to whether the page handled the id; answers OnCommand's 0.
    static int32_t Handled(int32_t* handled, bool mine) {
        if (handled) *handled = mine ? 1 : 0;
        return 0;
    }
    // Shows or hides the dialog's controls of these ids; nothing before Create.
    void ShowControls(const int32_t* ids, size_t count, bool show) const;
    // Enables or disables them; nothing before Create.
    void EnableControls(const int32_t* ids, size_t count, bool enable) const;

    Hwnd dialog_ = 0;
    CSummary summary_;
};

} // namespace korvel
