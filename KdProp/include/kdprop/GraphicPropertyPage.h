// The base of every page of the entity property sheet: the built-in pages and the pages of the
// custom-entity plug-ins. A page reads and writes graphic properties by NAME on all the graphics it
// edits at once (through each graphic's method table, so the engine's standard properties and a
// plug-in's own serve alike); where the graphics disagree a variable takes the indeterminate value
// of its type, which is shown as "*****" (or a check box's third state) and never written. Writes
// are deferred: a save exchange queues a write only for the controls the user changed, and the
// queue is replayed at the end of the exchange. Each page may keep a preview graphic that the sheet
// draws beside the pages.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kdprop/PropertySheets.h"

#include "kddb/KddbTypes.h"

#include "platform/GdiObjects.h"

class CGraphicPropertySheet;

namespace platform {
class DeviceContext;
}

// The indeterminate values of the page variables.
inline constexpr unsigned char kIndeterminateByte = 0xFF;
inline constexpr int kIndeterminateInt = static_cast<int>(0x80000000u);
inline constexpr unsigned int kIndeterminateUInt = 0xFFFFFFFFu;
inline constexpr long kIndeterminateLong = static_cast<int32_t>(0x80000000u);
inline constexpr unsigned long kIndeterminateULong = 0xFFFFFFFFul;
inline constexpr unsigned short kIndeterminateWord = 0xFFFF;
inline constexpr int kIndeterminateCheck = 2;
inline constexpr char kIndeterminateStringByte = '\xFF';
// The float's is the largest float, the double's HUGE_VAL; a string's begins with 0xFF.
float IndeterminateFloat();
bool IsIndeterminate(const std::string& text);

class CGraphicPropertyPage : public CVORNPropertyPage {
public:
    CGraphicPropertyPage(unsigned templateId, unsigned captionId);
    ~CGraphicPropertyPage() override;

    // The sheet the page belongs to (null before it was added to one).
    CGraphicPropertySheet* GetGraphicSheet() const;
    Graphic* PreviewGraphic() const { return preview_; }
    unsigned DialogTemplateId() const { return dialogId_; }

    // The edited graphics (preview 0: the children of the edited root that pass the sheet's filter,
    // each with GF_PREVIEW cleared) or the preview graphics (preview 1: the children of the preview
    // container, each marked GF_PREVIEW); null at the end.
    Graphic* GetFirstObject(Graphic** position, int preview);
    Graphic* GetNextObject(Graphic** position, int preview);

    // Reads: 1 when an iterated graphic has the property; the variable takes the common value or the
    // indeterminate value. Writes: 1 when a graphic was written; an indeterminate value writes nothing.
    int GetPropText(const char* name, unsigned char* value, int preview = 0);
    int GetPropText(const char* name, int* value, int preview = 0);
    int GetPropText(const char* name, unsigned int* value, int preview = 0);
    int GetPropText(const char* name, long* value, int preview = 0);
    int GetPropText(const char* name, unsigned long* value, int preview = 0);
    int GetPropText(const char* name, float* value, int preview = 0);
    int GetPropText(const char* name, double* value, int preview = 0);
    int GetPropText(const char* name, std::string* value, int preview = 0);
    int GetPropText(const char* name, unsigned short* value, int preview = 0);
    int SetPropText(const char* name, unsigned char value, int preview = 0);
    int SetPropText(const char* name, int value, int preview = 0);
    int SetPropText(const char* name, unsigned int value, int preview = 0);
    int SetPropText(const char* name, long value, int preview = 0);
    int SetPropText(const char* name, unsigned long value, int preview = 0);
    int SetPropText(const char* name, float value, int preview = 0);
    int SetPropText(const char* name, double value, int preview = 0);
    int SetPropText(const char* name, const std::string& value, int preview = 0);
    int SetPropText(const char* name, unsigned short value, int preview = 0);
    // A check state: an int reads any nonzero value as 1 (2 when mixed) and writes 1 for state 1, 0
    // for 0 or less, nothing for 2 or more; a word is read and written as stored (0xFFFF mixed).
    int GetPropCheck(const char* name, int* state, int preview = 0);
    int GetPropCheck(const char* name, unsigned short* state, int preview = 0);
    int SetPropCheck(const char* name, int state, int preview = 0);
    int SetPropCheck(const char* name, unsigned short state, int preview = 0);
    int GetPropRadio(const char* name, int* index, int preview = 0);
    int GetPropRadio(const char* name, unsigned short* index, int preview = 0);
    int SetPropRadio(const char* name, int index, int preview = 0);
    int SetPropRadio(const char* name, unsigned short index, int preview = 0);
    int GetPropIndex(const char* name, int* index, int preview = 0);
    int SetPropIndex(const char* name, int index, int preview = 0);
    // A flag word as the pair (mask of the mixed bits, the first graphic's value); a write keeps each
    // graphic's own setting of the bits the mask holds.
    int GetPropBits(const char* name, unsigned short* pair, int preview = 0);
    int SetPropBits(const char* name, const unsigned short* pair, int preview = 0);

    // The control's changed flag (1 for a control the table does not know); setting answers 1 when
    // the control is in the table.
    int GetControlStatus(unsigned id) const;
    int SetControlStatus(unsigned id, int flag);
    // Notifications of the control never mark the page changed.
    void IgnoreApply(uint16_t id);
    // A message box without an owner (a null caption shows the application's title).
    int MessageBoxA(const char* text, const char* caption, unsigned type);

    // The deferred exchange: loading reads the edited graphics into the variable and clears the
    // control's changed flag; saving queues the write of the variable when the control changed.
    void DDP_Text(ui::DataExchange* dx, int id, unsigned char& value, const char* name);
    void DDP_Text(ui::DataExchange* dx, int id, int& value, const char* name);
    void DDP_Text(ui::DataExchange* dx, int id, unsigned int& value, const char* name);
    void DDP_Text(ui::DataExchange* dx, int id, long& value, const char* name);
    void DDP_Text(ui::DataExchange* dx, int id, unsigned long& value, const char* name);
    void DDP_Text(ui::DataExchange* dx, int id, float& value, const char* name);
    void DDP_Text(ui::DataExchange* dx, int id, double& value, const char* name);
    void DDP_Text(ui::DataExchange* dx, int id, std::string& value, const char* name);
    void DDP_Text(ui::DataExchange* dx, int id, unsigned short& value, const char* name);
    void DDP_Check(ui::DataExchange* dx, int id, int& state, const char* name);
    void DDP_Check(ui::DataExchange* dx, int id, unsigned short& state, const char* name);
    void DDP_Radio(ui::DataExchange* dx, int id, int& index, const char* name);
    void DDP_Radio(ui::DataExchange* dx, int id, unsigned short& index, const char* name);
    void DDP_Bits(ui::DataExchange* dx, int id, unsigned short* pair, const char* name);
    // Queues the write of the pair when the control changed; reads nothing.
    void DDP_TextSetAt(ui::DataExchange* dx, int id, unsigned short* pair, const char* name);
    // Saving: replays the queued writes (one failing write does not stop the others), empties the
    // queue and stamps the page's id into the last-page field of the edited graphics.
    void DDP_PostProcessing(ui::DataExchange* dx);
    // The writes the replay makes.
    template <class T>
    void DDP_EndText(ui::DataExchange*, int, T& value, const char* name) {
        SetPropText(name, value, 0);
    }
    template <class T>
    void DDP_EndCheck(ui::DataExchange*, int, T& state, const char* name) {
        SetPropCheck(name, state, 0);
    }
    template <class T>
    void DDP_EndRadio(ui::DataExchange*, int, T& index, const char* name) {
        SetPropRadio(name, index, 0);
    }
    void DDP_EndBits(ui::DataExchange*, int, unsigned short* pair, const char* name) { SetPropBits(name, pair, 0); }
    std::size_t PendingWrites() const { return pending_.size(); }

    // Draws the preview graphic fitted into the rectangle.
    virtual void DrawPreview(platform::DeviceContext* dc, Viewport* viewport, const platform::Rect& rect);
    virtual void SetModifiedFlag(int flag);
    // The page's preview graphic, made when its window is first made; none by default.
    virtual Graphic* CreatePreviewGraphic();
    // Gives the preview graphics the values of the changed controls (all of them when `all`).
    virtual void SetPreviewProperties(int all);
    virtual void OnObjectsChanged();
    virtual int OnEditProperty(uint32_t id);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnCommand(uintptr_t wparam, intptr_t lparam) override;
    // Destroys the page window, then the page.
    virtual void OnFinalRelease();

protected:
    // One deferred write, kept under the address of its variable; a later write of the same
    // variable replaces it.
    void QueueWrite(const void* variable, std::function<void(ui::DataExchange*)> write);
    bool Initialising() const { return initialising_ != 0; }

    Graphic* preview_ = nullptr;

private:
    Graphic* Iterate(Graphic** position, int preview, bool first);
    struct ControlStatus {
        unsigned id;
        int changed;
    };
    std::map<const void*, std::function<void(ui::DataExchange*)>> pending_;
    unsigned dialogId_;
    unsigned captionId_;
    int initialising_ = 1;
    std::vector<ControlStatus> status_;
    std::vector<uint16_t> ignored_;
};
