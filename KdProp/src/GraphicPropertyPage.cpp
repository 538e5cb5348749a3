/*
 * Moves named properties between page variables and the sheet's graphics, and tracks which
 * controls the user changed. Loading reads a property from the iterated graphics and merges the
 * answers into a common or an indeterminate value. Saving queues one write per variable, and
 * DDP_PostProcessing makes the writes after the controls have been read. OnCommand marks changed
 * controls and tells the sheet; the queueing step consults those marks, so a tracked but untouched
 * control writes nothing. A page may also own a preview graphic, which is held in the sheet's
 * preview container and drawn by DrawPreview.
 */
#include "kdprop/GraphicPropertyPage.h"

#include <QAbstractButton>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>

#include "EngineSupport.h"
#include "kdprop/GraphicPropertySheet.h"
#include "kdprop/PropLibrary.h"

#include "kddb/App.h"
#include "kddb/Draw.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/RegenMethod.h"
#include "kddb/Viewport.h"

#include "platform/Controls.h"
#include "platform/HostServices.h"
#include "platform/ModalRunner.h"
#include "platform/UiText.h"
#include "platform/WinApp.h"

namespace {

// VT codes of the reads and writes.
constexpr uint16_t kVtI4 = 3;
constexpr uint16_t kVtR4 = 4;
constexpr uint16_t kVtR8 = 5;
constexpr uint16_t kVtBstr = 8;
constexpr uint16_t kVtBool = 11;
constexpr uint16_t kVtUi1 = 17;
constexpr uint16_t kVtUi2 = 18;
constexpr uint16_t kVtUi4 = 19;

// How a page variable of type T crosses the method table: its VT code, the value as the engine
// stores it, its indeterminate value and its comparison.
template <class T>
struct Property;
// Shared base for the specialisations below: plain casts between variable and stored form, and
// comparison with ==. Each specialisation adds its own indeterminate value.
template <class Variable, class Stored, uint16_t Vt>
struct ExactProperty {
    using Type = Stored;
    static constexpr uint16_t kVt = Vt;
    static bool Equal(Stored a, Stored b) { return a == b; }
    static Variable ToVariable(Stored s) { return static_cast<Variable>(s); }
    static Stored ToStored(Variable v) { return static_cast<Stored>(v); }
};
template <>
struct Property<unsigned char> : ExactProperty<unsigned char, uint8_t, kVtUi1> {
    static unsigned char Indeterminate() { return kIndeterminateByte; }
};
template <>
struct Property<int> : ExactProperty<int, int32_t, kVtI4> {
    static int Indeterminate() { return kIndeterminateInt; }
};
template <>
struct Property<unsigned int> : ExactProperty<unsigned int, uint32_t, kVtUi4> {
    static unsigned int Indeterminate() { return kIndeterminateUInt; }
};
// The engine side is 32 bits wide whatever the size of long, so values must fit int32_t.
template <>
struct Property<long> : ExactProperty<long, int32_t, kVtI4> {
    static long Indeterminate() { return kIndeterminateLong; }
};
template <>
struct Property<unsigned long> : ExactProperty<unsigned long, uint32_t, kVtUi4> {
    static unsigned long Indeterminate() { return kIndeterminateULong; }
};
template <>
struct Property<unsigned short> : ExactProperty<unsigned short, uint16_t, kVtUi2> {
    static unsigned short Indeterminate() { return kIndeterminateWord; }
};
// Hides the exact Equal of the base, so graphics whose values differ only by rounding still count
// as having a common value.
template <>
struct Property<float> : ExactProperty<float, float, kVtR4> {
    static float Indeterminate() { return IndeterminateFloat(); }
    static bool Equal(float a, float b) { return CompareFloatRough(&a, &b) == 0; }
};
template <>
struct Property<double> : ExactProperty<double, double, kVtR8> {
    // HUGE_VAL is infinity for IEEE doubles, while float uses the finite FLT_MAX.
    static double Indeterminate() { return HUGE_VAL; }
    static bool Equal(double a, double b) { return CompareDoubleRough(&a, &b) == 0; }
};

// Compares bytes instead of using Equal, so a value that is only roughly equal to the marker still
// counts as a real value and gets written.
template <class T>
bool IsIndeterminateValue(T value) {
    const T marker = Property<T>::Indeterminate();
    return std::memcmp(&value, &marker, sizeof value) == 0;
}

// The graphic's method table and the id of the named property; false when it has no such property.
bool Resolve(Graphic* graphic, const char* name, const GraphicVtbl** table, int32_t* id) {
    const GraphicVtbl* methods = GraphicGetVtbl(graphic);
    if (methods == nullptr || methods->GetIDsOfNames == nullptr || name == nullptr)
        return false;
    const char* names[] = {name};
    *id = -1;
    // The id was preset to -1, so a lookup that reports success without storing an id also counts
    // as no such property.
    if (methods->GetIDsOfNames(graphic, names, 1, 0, id) == 0 || *id == -1)
        return false;
    *table = methods;
    return true;
}

// The text the control of a command shows as its window class ("Edit", "KDComboBox", ...).
struct Notification {
    const char* className;
    // Only the first count codes are valid. The unused ones are zero, and searching them would
    // make code 0 match by accident.
    unsigned codes[3];
    int count;
};
// Notifications that mean a control's content has changed. For an edit field this is each change
// of text, well before the value is final.
constexpr Notification kChangeNotifications[] = {
    {"Edit", {ui::kEnChange}, 1},
    {"Button", {ui::kBnClicked, ui::kBnDoubleClicked}, 2},
    {"ComboBox", {ui::kCbnEditChange, ui::kCbnSelChange, ui::kCbnSelEndOk}, 3},
    {"KDComboBox", {ui::kCbnEditChange, ui::kCbnSelChange, ui::kCbnSelEndOk}, 3},
    {"KDListBox", {ui::kLbnSelChange, ui::kLbnDblClk}, 2},
    {"ListBox", {ui::kLbnSelChange}, 1},
};
constexpr unsigned kLbnSelCancel = 3;
// Notifications that mean the user has finished with a control. An edit field commits on losing
// focus, while a button click appears in both tables because it changes and commits at once.
constexpr Notification kCommitNotifications[] = {
    {"Edit", {ui::kEnKillFocus}, 1},
    {"Button", {ui::kBnClicked, ui::kBnDoubleClicked}, 2},
    {"ComboBox", {ui::kCbnSelEndOk, ui::kCbnSelEndCancel}, 2},
    {"KDComboBox", {ui::kCbnSelEndOk, ui::kCbnSelEndCancel}, 2},
    {"KDListBox", {ui::kLbnDblClk, kLbnSelCancel}, 2},
    {"ListBox", {ui::kLbnSelChange}, 1},
};

// The first row whose class matches, ignoring case, decides the answer. A class without a row
// gives false, so such controls are never marked as changed.
template <std::size_t N>
bool InTable(const Notification (&table)[N], const std::string& className, unsigned code) {
    for (const Notification& row : table) {
        if (!ui::EqualsNoCase(className, row.className))
            continue;
        return std::find(row.codes, row.codes + row.count, code) != row.codes + row.count;
    }
    return false;
}

// The button type is a number in the masked style bits, not a set of flags, so it is compared as a
// whole.
bool IsRadioButton(const QWidget* control) {
    const uint32_t kind = ui::WindowStyle(control) & ui::kBsTypeMask;
    return kind == ui::kBsRadioButton || kind == ui::kBsAutoRadioButton;
}

} // namespace

float IndeterminateFloat() {
    return FLT_MAX;
}

// Only the first byte is tested, so further text after the marker does not matter. An empty text
// is an ordinary value and may be written.
bool IsIndeterminate(const std::string& text) {
    return !text.empty() && text.front() == kIndeterminateStringByte;
}

// ---- construction ----

CGraphicPropertyPage::CGraphicPropertyPage(unsigned templateId, unsigned captionId)
    : CVORNPropertyPage(templateId, captionId), dialogId_(templateId), captionId_(captionId) {}

// The preview is taken out of the container before it is disposed, otherwise the container would
// still refer to a destroyed graphic.
CGraphicPropertyPage::~CGraphicPropertyPage() {
    if (preview_ != nullptr) {
        CGraphicPropertySheet* sheet = GetGraphicSheet();
        if (sheet != nullptr && sheet->GetPreviewContainer() != nullptr)
            GraphicDelete(sheet->GetPreviewContainer(), preview_);
        GraphicDispose(&preview_);
    }
}

// Null when the page has no sheet or one of another type, so callers test the result before use.
CGraphicPropertySheet* CGraphicPropertyPage::GetGraphicSheet() const {
    return dynamic_cast<CGraphicPropertySheet*>(GetSheet());
}

// The page must have been created with new. Nothing may touch it after this call.
void CGraphicPropertyPage::OnFinalRelease() {
    if (IsCreated())
        DestroyWindow();
    delete this;
}

// ---- iteration ----

Graphic* CGraphicPropertyPage::GetFirstObject(Graphic** position, int preview) {
    return Iterate(position, preview, true);
}

Graphic* CGraphicPropertyPage::GetNextObject(Graphic** position, int preview) {
    return Iterate(position, preview, false);
}

// Shared step of GetFirstObject and GetNextObject. The caller keeps position between calls and
// must pass the same preview value throughout, since that value selects the parent being walked.
// Null means the end, or that there is no sheet or no parent.
Graphic* CGraphicPropertyPage::Iterate(Graphic** position, int preview, bool first) {
    CGraphicPropertySheet* sheet = GetGraphicSheet();
    Graphic* parent = sheet == nullptr ? nullptr : preview != 0 ? sheet->GetPreviewContainer() : sheet->GetRoot();
    if (parent == nullptr)
        return nullptr;
    // Previews are walked with all filter bits set; real graphics are limited by the sheet's
    // flags, such as selected ones only.
    const uint32_t filter = preview != 0 ? 0xFFFFFFFFu : sheet->GetGraphicFlags();
    Graphic* graphic = first ? GraphicFirst(parent, position, 0, filter) : GraphicNext(parent, position, 0, filter);
    // Walking has a side effect: each returned graphic has GF_PREVIEW set or cleared to match the
    // container it came from.
    if (graphic != nullptr)
        kdprop::SetGraphicFlag(graphic, GF_PREVIEW, preview != 0);
    return graphic;
}

// ---- reading and writing by name ----

namespace {

// Reads the property of every iterated graphic into `value`: the common value, or the indeterminate
// value at the first difference.
template <class T, class Page>
int ReadProperty(Page* page, const char* name, T* value, int preview) {
    using P = Property<T>;
    // Stays 0 when no graphic supplies the property, and *value then keeps what the caller had in
    // it. Stored ints 5, 5 and 5 give 5; with 5, 7 and 5 the second read sets the indeterminate
    // value and ends the loop.
    int found = 0;
    typename P::Type first{};
    Graphic* position = nullptr;
    for (Graphic* g = page->GetFirstObject(&position, preview); g != nullptr; g = page->GetNextObject(&position, preview)) {
        const GraphicVtbl* table = nullptr;
        int32_t id = 0;
        if (!Resolve(g, name, &table, &id) || table->GetProperty == nullptr)
            continue;
        typename P::Type read{};
        if (table->GetProperty(g, static_cast<uint32_t>(id), P::kVt, &read) == 0)
            continue;
        if (found == 0) {
            // Later reads are compared with this stored form, not with the converted *value.
            first = read;
            *value = P::ToVariable(read);
            found = 1;
        } else if (!P::Equal(first, read)) {
            *value = P::Indeterminate();
            break;
        }
    }
    return found;
}

// Writes the value (as the engine takes it) to every iterated graphic that has the property.
template <class Page>
int WriteProperty(Page* page, const char* name, uint16_t vt, void* value, int preview) {
    // Becomes 1 once a graphic having the property has been given the value. The result of
    // SetProperty itself plays no part.
    int written = 0;
    Graphic* position = nullptr;
    for (Graphic* g = page->GetFirstObject(&position, preview); g != nullptr; g = page->GetNextObject(&position, preview)) {
        const GraphicVtbl* table = nullptr;
        int32_t id = 0;
        if (!Resolve(g, name, &table, &id) || table->SetProperty == nullptr)
            continue;
        table->SetProperty(g, static_cast<uint32_t>(id), vt, value);
        written = 1;
    }
    return written;
}

template <class T, class Page>
int WriteValue(Page* page, const char* name, T value, int preview) {
    // An indeterminate variable means the graphics differ and the user chose no common value, so
    // each graphic keeps its own.
    if (IsIndeterminateValue(value))
        return 0;
    // The engine receives an address, so the converted value needs a variable of the exact stored
    // type.
    typename Property<T>::Type stored = Property<T>::ToStored(value);
    return WriteProperty(page, name, Property<T>::kVt, &stored, preview);
}

} // namespace

// Defines one getter and setter pair per numeric type. Despite the name no text is involved: the
// overload picks the Property specialisation, and with it the VT code and marker.
#define KDPROP_PROPERTY_ACCESSORS(Type)                                                                          \
    int CGraphicPropertyPage::GetPropText(const char* name, Type* value, int preview) {                        \
        return ReadProperty(this, name, value, preview);                                                       \
    }                                                                                                          \
    int CGraphicPropertyPage::SetPropText(const char* name, Type value, int preview) {                         \
        return WriteValue(this, name, value, preview);                                                         \
    }
KDPROP_PROPERTY_ACCESSORS(unsigned char)
KDPROP_PROPERTY_ACCESSORS(int)
KDPROP_PROPERTY_ACCESSORS(unsigned int)
KDPROP_PROPERTY_ACCESSORS(long)
KDPROP_PROPERTY_ACCESSORS(unsigned long)
KDPROP_PROPERTY_ACCESSORS(float)
KDPROP_PROPERTY_ACCESSORS(double)
KDPROP_PROPERTY_ACCESSORS(unsigned short)
#undef KDPROP_PROPERTY_ACCESSORS

int CGraphicPropertyPage::GetPropText(const char* name, std::string* value, int preview) {
    int found = 0;
    std::string first;
    // One string holder serves all reads and is handed to BStringNULL on both the normal and the
    // exception path, because the std::string work in the loop can throw.
    KDBSTR holder = nullptr;
    try {
        Graphic* position = nullptr;
        for (Graphic* g = GetFirstObject(&position, preview); g != nullptr; g = GetNextObject(&position, preview)) {
            const GraphicVtbl* table = nullptr;
            int32_t id = 0;
            if (!Resolve(g, name, &table, &id) || table->GetProperty == nullptr)
                continue;
            if (table->GetProperty(g, static_cast<uint32_t>(id), kVtBstr, &holder) == 0)
                continue;
            // Copied at once, since the next read reuses the holder. A null string counts as
            // empty.
            const std::string read = holder != nullptr ? holder : "";
            if (found == 0) {
                first = read;
                *value = read;
                found = 1;
            } else if (read != first) {
                *value = std::string(1, kIndeterminateStringByte);
                break;
            }
        }
    } catch (...) {
        BStringNULL(&holder);
        throw;
    }
    BStringNULL(&holder);
    return found;
}

int CGraphicPropertyPage::SetPropText(const char* name, const std::string& value, int preview) {
    // Same rule as for numbers: the marker for differing texts is never written to a graphic.
    if (IsIndeterminate(value))
        return 0;
    // The cast only fits the table's untyped value parameter.
    return WriteProperty(this, name, kVtBstr, const_cast<char*>(value.c_str()), preview);
}

int CGraphicPropertyPage::GetPropCheck(const char* name, int* state, int preview) {
    // Read as a truth value: any nonzero value is 1.
    int found = 0;
    int32_t first = 0;
    Graphic* position = nullptr;
    for (Graphic* g = GetFirstObject(&position, preview); g != nullptr; g = GetNextObject(&position, preview)) {
        const GraphicVtbl* table = nullptr;
        int32_t id = 0;
        int32_t read = 0;
        if (!Resolve(g, name, &table, &id) || table->GetProperty == nullptr ||
            table->GetProperty(g, static_cast<uint32_t>(id), kVtBool, &read) == 0)
            continue;
        // Normalised before comparing, so 1 and -1 on two graphics agree as checked and do not
        // give the indeterminate state.
        read = read != 0 ? 1 : 0;
        if (found == 0) {
            first = read;
            *state = read;
            found = 1;
        } else if (read != first) {
            *state = kIndeterminateCheck;
            break;
        }
    }
    return found;
}

// This overload uses the plain 16-bit accessor. Values are not reduced to 0 or 1, and differing
// graphics give kIndeterminateWord instead of kIndeterminateCheck.
int CGraphicPropertyPage::GetPropCheck(const char* name, unsigned short* state, int preview) {
    return GetPropText(name, state, preview);
}

int CGraphicPropertyPage::SetPropCheck(const char* name, int state, int preview) {
    // The third state of a check box leaves the graphics as they are. Below it, 1 is written as
    // true and anything else as false.
    if (state >= kIndeterminateCheck)
        return 0;
    int32_t value = state == 1 ? 1 : 0;
    return WriteProperty(this, name, kVtBool, &value, preview);
}

int CGraphicPropertyPage::SetPropCheck(const char* name, unsigned short state, int preview) {
    return SetPropText(name, state, preview);
}

// The property's value is used as the button index without any offset, so the plain accessors
// suffice.
int CGraphicPropertyPage::GetPropRadio(const char* name, int* index, int preview) {
    return GetPropText(name, index, preview);
}

int CGraphicPropertyPage::GetPropRadio(const char* name, unsigned short* index, int preview) {
    return GetPropText(name, index, preview);
}

int CGraphicPropertyPage::SetPropRadio(const char* name, int index, int preview) {
    return SetPropText(name, index, preview);
}

int CGraphicPropertyPage::SetPropRadio(const char* name, unsigned short index, int preview) {
    return SetPropText(name, index, preview);
}

// An index also needs no conversion; differing graphics give the indeterminate int.
int CGraphicPropertyPage::GetPropIndex(const char* name, int* index, int preview) {
    return GetPropText(name, index, preview);
}

int CGraphicPropertyPage::SetPropIndex(const char* name, int index, int preview) {
    return SetPropText(name, index, preview);
}

// Yields a pair: pair[1] holds the first graphic's bits and pair[0] marks the bits on which any
// later graphic differs from it. First 0x0005 and then 0x0006 give pair[0] = 0x0003 and pair[1] =
// 0x0005. The pair is left untouched when nothing was found.
int CGraphicPropertyPage::GetPropBits(const char* name, unsigned short* pair, int preview) {
    int found = 0;
    uint16_t first = 0;
    uint16_t mask = 0;
    Graphic* position = nullptr;
    for (Graphic* g = GetFirstObject(&position, preview); g != nullptr; g = GetNextObject(&position, preview)) {
        const GraphicVtbl* table = nullptr;
        int32_t id = 0;
        uint16_t read = 0;
        if (!Resolve(g, name, &table, &id) || table->GetProperty == nullptr ||
            table->GetProperty(g, static_cast<uint32_t>(id), kVtUi2, &read) == 0)
            continue;
        if (found == 0) {
            first = read;
            found = 1;
        } else {
            // No early exit here, unlike the other getters: every graphic may add differing bits
            // to the mask.
            mask = static_cast<uint16_t>(mask | (read ^ first));
        }
    }
    if (found != 0) {
        pair[0] = mask;
        pair[1] = first;
    }
    return found;
}

// Counterpart of GetPropBits, merging per graphic. With pair[0] = 0x0003 and pair[1] = 0x0005, a
// graphic holding 0x0006 gets (0x0005 & ~0x0003) | (0x0006 & 0x0003) = 0x0006, so its mixed bits
// survive.
int CGraphicPropertyPage::SetPropBits(const char* name, const unsigned short* pair, int preview) {
    int written = 0;
    Graphic* position = nullptr;
    for (Graphic* g = GetFirstObject(&position, preview); g != nullptr; g = GetNextObject(&position, preview)) {
        const GraphicVtbl* table = nullptr;
        int32_t id = 0;
        if (!Resolve(g, name, &table, &id) || table->SetProperty == nullptr)
            continue;
        // Declared inside the loop because the merged value can differ from graphic to graphic.
        uint16_t value = pair[1];
        if (pair[0] != 0) {
            // Mixed bits keep each graphic's own setting.
            uint16_t current = 0;
            if (table->GetProperty != nullptr)
                table->GetProperty(g, static_cast<uint32_t>(id), kVtUi2, &current);
            value = static_cast<uint16_t>((pair[1] & ~pair[0]) | (current & pair[0]));
        }
        table->SetProperty(g, static_cast<uint32_t>(id), kVtUi2, &value);
        written = 1;
    }
    return written;
}

// ---- control status ----

int CGraphicPropertyPage::GetControlStatus(unsigned id) const {
    for (const ControlStatus& entry : status_) {
        if (entry.id == id)
            return entry.changed;
    }
    // An id that is not tracked counts as changed, so its value is written on saving instead of
    // being silently dropped.
    return 1;
}

// Affects tracked ids only. For others it returns 0 and adds no entry, and GetControlStatus goes
// on answering 1.
int CGraphicPropertyPage::SetControlStatus(unsigned id, int flag) {
    for (ControlStatus& entry : status_) {
        if (entry.id == id) {
            entry.changed = flag;
            return 1;
        }
    }
    return 0;
}

// Notifications from this control no longer mark it or the page as changed; OnCommand checks the
// list before anything else is recorded.
void CGraphicPropertyPage::IgnoreApply(uint16_t id) {
    ignored_.push_back(id);
}

int CGraphicPropertyPage::MessageBoxA(const char* text, const char* caption, unsigned type) {
    return ui::MessageBox(text != nullptr ? text : "", caption != nullptr ? caption : ui::AppTitle(), type);
}

// ---- the deferred exchange ----

void CGraphicPropertyPage::QueueWrite(const void* variable, std::function<void(ui::DataExchange*)> write) {
    // Keyed by the variable's address, so queueing the same variable again replaces its earlier
    // write instead of making two.
    pending_[variable] = std::move(write);
}

// Loading reads the property into the variable and clears the control's changed mark. Saving
// queues the write only for a changed control. The lambda holds value by reference and name as a
// bare pointer, so both must live until DDP_PostProcessing; in return the write sees what DDX
// stored in the variable after this call.
#define KDPROP_DDP_TEXT(Type)                                                                                    \
    void CGraphicPropertyPage::DDP_Text(ui::DataExchange* dx, int id, Type& value, const char* name) {        \
        if (!dx->IsSaving()) {                                                                                 \
            GetPropText(name, &value, 0);                                                                      \
            SetControlStatus(static_cast<unsigned>(id), 0);                                                    \
        } else if (GetControlStatus(static_cast<unsigned>(id)) != 0) {                                         \
            QueueWrite(&value, [this, id, &value, name](ui::DataExchange* d) { DDP_EndText(d, id, value, name); }); \
        }                                                                                                      \
    }
KDPROP_DDP_TEXT(unsigned char)
KDPROP_DDP_TEXT(int)
KDPROP_DDP_TEXT(unsigned int)
KDPROP_DDP_TEXT(long)
KDPROP_DDP_TEXT(unsigned long)
KDPROP_DDP_TEXT(float)
KDPROP_DDP_TEXT(double)
KDPROP_DDP_TEXT(std::string)
KDPROP_DDP_TEXT(unsigned short)
#undef KDPROP_DDP_TEXT

void CGraphicPropertyPage::DDP_Check(ui::DataExchange* dx, int id, int& state, const char* name) {
    // Follows the pattern of DDP_Text, with the tri-state read of GetPropCheck on loading.
    if (!dx->IsSaving()) {
        GetPropCheck(name, &state, 0);
        SetControlStatus(static_cast<unsigned>(id), 0);
    } else if (GetControlStatus(static_cast<unsigned>(id)) != 0) {
        QueueWrite(&state, [this, id, &state, name](ui::DataExchange* d) { DDP_EndCheck(d, id, state, name); });
    }
}

void CGraphicPropertyPage::DDP_Check(ui::DataExchange* dx, int id, unsigned short& state, const char* name) {
    // Here the 16-bit overload of GetPropCheck is chosen, which brings its different mark for
    // mixed values.
    if (!dx->IsSaving()) {
        GetPropCheck(name, &state, 0);
        SetControlStatus(static_cast<unsigned>(id), 0);
    } else if (GetControlStatus(static_cast<unsigned>(id)) != 0) {
        QueueWrite(&state, [this, id, &state, name](ui::DataExchange* d) { DDP_EndCheck(d, id, state, name); });
    }
}

void CGraphicPropertyPage::DDP_Radio(ui::DataExchange* dx, int id, int& index, const char* name) {
    // The status is kept under the id given here. OnCommand marks a radio group under its first
    // button, so id must be that button's for a change to be saved.
    if (!dx->IsSaving()) {
        GetPropRadio(name, &index, 0);
        SetControlStatus(static_cast<unsigned>(id), 0);
    } else if (GetControlStatus(static_cast<unsigned>(id)) != 0) {
        QueueWrite(&index, [this, id, &index, name](ui::DataExchange* d) { DDP_EndRadio(d, id, index, name); });
    }
}

void CGraphicPropertyPage::DDP_Radio(ui::DataExchange* dx, int id, unsigned short& index, const char* name) {
    if (!dx->IsSaving()) {
        GetPropRadio(name, &index, 0);
        SetControlStatus(static_cast<unsigned>(id), 0);
    } else if (GetControlStatus(static_cast<unsigned>(id)) != 0) {
        QueueWrite(&index, [this, id, &index, name](ui::DataExchange* d) { DDP_EndRadio(d, id, index, name); });
    }
}

void CGraphicPropertyPage::DDP_Bits(ui::DataExchange* dx, int id, unsigned short* pair, const char* name) {
    // Only loading differs from DDP_TextSetAt, which does not read the property itself; saving is
    // shared.
    if (!dx->IsSaving()) {
        GetPropBits(name, pair, 0);
        SetControlStatus(static_cast<unsigned>(id), 0);
        return;
    }
    DDP_TextSetAt(dx, id, pair, name);
}

// For a pair whose values the caller obtains in another way: loading just clears the changed mark.
// The pair is captured as a pointer, so the array must outlive the exchange.
void CGraphicPropertyPage::DDP_TextSetAt(ui::DataExchange* dx, int id, unsigned short* pair, const char* name) {
    if (!dx->IsSaving())
        SetControlStatus(static_cast<unsigned>(id), 0);
    else if (GetControlStatus(static_cast<unsigned>(id)) != 0)
        QueueWrite(pair, [this, id, pair, name](ui::DataExchange* d) { DDP_EndBits(d, id, pair, name); });
}

// Must be the last step of an exchange, after the DDX calls have filled the variables that the
// queued writes refer to. Does nothing on loading.
void CGraphicPropertyPage::DDP_PostProcessing(ui::DataExchange* dx) {
    if (!dx->IsSaving())
        return;
    platform::Host().BeginWaitCursor();
    // The queue is moved out first, so a write that queues another one does not alter the
    // container being walked, and nothing is carried over twice.
    auto queue = std::move(pending_);
    pending_.clear();
    for (auto& [variable, write] : queue) {
        // A write that fails leaves the others to be made.
        try {
            write(dx);
        } catch (const std::exception&) {
            // discarded: the graphics keep what the other writes gave them
        }
    }
    queue.clear();
    Graphic* position = nullptr;
    // Notes this page's dialog id on each edited graphic, whether or not any write was made.
    for (Graphic* g = GetFirstObject(&position, 0); g != nullptr; g = GetNextObject(&position, 0))
        GraphicSetLastPage(g, static_cast<uint16_t>(dialogId_));
    platform::Host().EndWaitCursor();
}

// ---- the page window ----

bool CGraphicPropertyPage::OnInitDialog() {
    // While this is set, OnCommand records nothing, so filling the controls does not look like
    // user input.
    initialising_ = 1;
    const bool result = CVORNPropertyPage::OnInitDialog();
    CGraphicPropertySheet* sheet = GetGraphicSheet();
    // A preview is made once per page and only if the sheet has a container to hold it.
    if (preview_ == nullptr && sheet != nullptr && sheet->GetPreviewContainer() != nullptr) {
        if (Graphic* made = CreatePreviewGraphic()) {
            GraphicAdd(sheet->GetPreviewContainer(), made);
            // Stored as well as added, because the destructor must later remove and dispose this
            // same graphic.
            preview_ = made;
            kdprop::SetGraphicFlag(made, GF_PREVIEW, true);
            // Every preview present takes the values its page shows.
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                // Pages whose window does not exist yet are skipped, since they have no control
                // values to hand over.
                auto* page = dynamic_cast<CGraphicPropertyPage*>(sheet->GetPage(i));
                if (page != nullptr && page->IsCreated())
                    page->SetPreviewProperties(1);
            }
        }
    }
    initialising_ = 0;
    // The page starts unmodified, whatever happened during initialisation.
    modified_ = 0;
    return result;
}

bool CGraphicPropertyPage::OnSetActive() {
    if (!CVORNPropertyPage::OnSetActive())
        return false;
    // Rebuilt on each activation from the controls that exist now, all marked unchanged. Until the
    // first activation the list is empty, so GetControlStatus reports 1 for every id.
    status_.clear();
    for (QWidget* child : ui::Descendants(this))
        status_.push_back({static_cast<unsigned>(ui::ControlId(child)), 0});
    if (CGraphicPropertySheet* sheet = GetGraphicSheet())
        sheet->UpdatePreview(0);
    return true;
}

// Runs after the base class has dispatched the command, so the handlers of the page have already
// acted when the change is recorded. The base result is returned in every case.
bool CGraphicPropertyPage::OnCommand(uintptr_t wparam, intptr_t lparam) {
    const bool result = CVORNPropertyPage::OnCommand(wparam, lparam);
    // A zero lparam means the command came from no control, for example from a menu.
    if (initialising_ != 0 || lparam == 0)
        return result;
    unsigned id = ui::LowWord(wparam);
    const unsigned code = ui::HighWord(wparam);
    if (std::find(ignored_.begin(), ignored_.end(), static_cast<uint16_t>(id)) != ignored_.end())
        return result;
    auto* control = reinterpret_cast<QWidget*>(lparam);
    const std::string className = ui::WindowClassName(control);
    int notes = 0;
    if (InTable(kChangeNotifications, className, code)) {
        // A radio group is tracked under its first button.
        if (ui::EqualsNoCase(className, "Button") && IsRadioButton(control)) {
            // Without this, a click on the third button of a group would mark an id that no
            // DDP_Radio call asks about.
            const std::vector<QWidget*> group = ui::ControlGroup(control);
            if (!group.empty())
                id = static_cast<unsigned>(ui::ControlId(group.front()));
        }
        // Marked before the commit test below, which relies on the status.
        SetControlStatus(id, 1);
        notes |= 1;
    }
    // A commit counts only on a page already modified and for a changed control. The first button
    // click on a fresh page therefore gives 1, a second gives 3, and leaving a changed edit field
    // gives 2.
    if (modified_ != 0 && InTable(kCommitNotifications, className, code) && GetControlStatus(id) != 0)
        notes |= 2;
    // Bit 1 reports a change and bit 2 a finished edit; the sheet gets both in one call.
    if (notes != 0) {
        SetModifiedFlag(1);
        if (CGraphicPropertySheet* sheet = GetGraphicSheet())
            sheet->CommitCurrentPage(notes);
    }
    return result;
}

// The base class is told on each call, but the sheet only when the state flips between modified
// and unmodified.
void CGraphicPropertyPage::SetModifiedFlag(int flag) {
    SetModified(flag != 0);
    if ((flag != 0) != (modified_ != 0)) {
        // Set before the sheet is called, so a nested call with the same flag finds no change and
        // does not notify again.
        modified_ = flag;
        if (CGraphicPropertySheet* sheet = GetGraphicSheet())
            sheet->CommitCurrentPage(flag != 0 ? 1 : 0);
    }
}

// ---- the preview ----

void CGraphicPropertyPage::DrawPreview(platform::DeviceContext* dc, Viewport* viewport, const platform::Rect& rect) {
    if (preview_ == nullptr || dc == nullptr || viewport == nullptr)
        return;
    // Both the graphic and its extents are marked dirty, so values set since the last drawing show
    // in the picture and in its size.
    GraphicSetDirty(preview_, 1);
    GraphicSetExtentsDirty(preview_, 1);
    const KddbRect device{rect.left, rect.top, rect.right, rect.bottom};
    ViewportSetRect(viewport, &device);
    // Zero means no regeneration method; the graphic is then drawn as it stands.
    const uint16_t method = GraphicGetFields(preview_)->regenMethod;
    CGraphicPropertySheet* sheet = GetGraphicSheet();
    // Regeneration has to precede the extents below, because it can change the geometry they are
    // measured from. Without a sheet the current application is used.
    if (method != 0)
        RegenMethodRegen(sheet != nullptr ? sheet->GetApp() : AppGetCurrentApp(), method, preview_);
    // Fits the view to the graphic with equal scales on both axes. If the extents cannot be set,
    // nothing is drawn.
    if (!ViewportSetExtents(viewport, GraphicGetExtentsSel(preview_, 0), VIEWPORT_FIT_ASPECT | VIEWPORT_EQUAL_SCALES))
        return;
    ViewportSetGDIStuff(viewport, nullptr, dc, 1, 1);
    ViewportSetDrawing(viewport, GraphicGetDrawing(preview_));
    GraphicDrawEx2(preview_, nullptr, viewport, 1, GF_NORMAL);
}

// Default for pages without a preview: null keeps preview_ empty, and DrawPreview then returns at
// once. An override hands over a graphic that the page adds to the container and disposes itself.
Graphic* CGraphicPropertyPage::CreatePreviewGraphic() {
    return nullptr;
}

// Hook for pages that copy their control values to the previews. It runs on every created page
// whenever one page adds a preview.
void CGraphicPropertyPage::SetPreviewProperties(int) {}

void CGraphicPropertyPage::OnObjectsChanged() {}

// The default answers 0 for any property; pages with something to edit override it.
int CGraphicPropertyPage::OnEditProperty(uint32_t) {
    return 0;
}
