/*
 * Keeps the bar's fields in a table of 32 slots, each owning an edit and, where given, a label and
 * a lock box, and turns what the user does into events for the sink. A new field takes the slot at
 * nextFreeId_ and gets a provisional place; the final places come from Layout with apply, reached
 * through OnAlignmentChanged. The first focus, typed character or lock click sets editing_ and
 * takes a snapshot of texts and lock states, which Cancel puts back before it reports.
 * PushFieldSet hides the current fields so that a nested set can use the slots after them, and
 * PopFieldSet shows them again.
 */
#include "Shell/EditBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include <algorithm>

#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"
#include "Resources/Artwork.h"
#include "Resources/ResourceIds.h"
#include "Resources/Resources.h"
#include "Shell/FieldEdit.h"
#include "Shell/FramedBitmapButton.h"

namespace {

// Offsets of a field's controls from its base. Bases are multiples of 16, so masking a control id
// with ~0xF gives the base back: 47106, the first label, becomes 47104.
constexpr int kEditPart = 1, kLabelPart = 2, kLockPart = 3;
constexpr int kLockSize = 8;
// The visible characters of an edit; a wider field scrolls.
constexpr int kVisibleCharacters = 10;

// The tooltip part of a command's string (the whole string when it has no line break).
std::string TooltipOf(const std::string& text) {
    // A string such as "Sets the length\nLength\nmore" yields "Length": the text between the first
    // and second line breaks, or up to the end when there is only one.
    const size_t brk = text.find('\n');
    if (brk == std::string::npos)
        return text;
    const size_t end = text.find('\n', brk + 1);
    return text.substr(brk + 1, end == std::string::npos ? std::string::npos : end - brk - 1);
}

} // namespace

CEditBar::CEditBar(QWidget* parent) : QWidget(parent), ui::Wnd(this) {
    const QScreen* screen = QApplication::primaryScreen();
    LargestWidths(screen != nullptr ? screen->geometry().width() : 1024, &maxEditWidth_, &maxLabelWidth_);
    labelFont_ = QFont(QStringLiteral("Liberation Sans"));
    labelFont_.setPixelSize(10);
    editFont_ = QFont(QStringLiteral("Liberation Sans"), 8);
}

// The controls are deleted here while fields_ still exists; destroying_ keeps RemoveFieldsFrom
// from laying out a bar that is going away.
CEditBar::~CEditBar() {
    destroying_ = true;
    RemoveFieldsFrom(1);
}

void CEditBar::LargestWidths(int screenWidth, int* edit, int* label) {
    if (screenWidth < 800) {
        *edit = 56, *label = 48;
    } else if (screenWidth < 1024) {
        *edit = 70, *label = 56;
    } else {
        *edit = 88, *label = 60;
    }
}

bool CEditBar::Create(QWidget* parentFrame) {
    if (parentFrame == nullptr)
        return false;
    setParent(parentFrame);
    ui::SetControlId(this, static_cast<int>(kdw::kIdEditBar));
    setAttribute(Qt::WA_StyledBackground, true);
    SetTitle(0);
    // AddFieldWith places a new field to the right of this width, so an empty bar starts at its
    // left border.
    barSize_ = QSize(kLeftBorder, barHeight_);
    // The hidden default button: Enter in any field presses it.
    defaultButton_ = new CFramedBitmapButton(this);
    defaultButton_->setText(QStringLiteral("OK"));
    defaultButton_->LoadBitmaps(kdw::kIdbOk, kdw::kIdbOkSelected, kdw::kIdbOkFocused, kdw::kIdbOkDisabled);
    ui::SetControlId(defaultButton_, kDefaultButtonId);
    // At y -100 and 50 high the button ends above the bar's top edge, so it is never seen, yet it
    // can still be clicked by the keyboard.
    defaultButton_->setGeometry(kLeftBorder, -100, 23, 50);
    defaultButton_->setFocusPolicy(Qt::NoFocus);
    connect(defaultButton_, &QPushButton::clicked, this, [this] { Enter(); });
    startPosition_ = kLeftBorder;
    // The edit is over once the focus has left the bar (the interaction core gives it back to the
    // main window after every event but a text change).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A null widget, as when the application loses the focus, does not end the edit, so the
        // snapshot is not taken anew on return.
        if (now != nullptr && now != this && !isAncestorOf(now))
            editing_ = false;
    });
    OnAlignmentChanged();
    return true;
}

// ---- fields ----

CEditBar::Field* CEditBar::FieldAtBase(int base) {
    // Every lookup passes through this check, so an id out of range or not on a multiple of 16
    // gives null. That covers the -1 of FieldToControlId, number 33 (base 47616) and the 0 that
    // stands for no current field.
    if (base < kFirstBase || base > kLastBase || (base - kFirstBase) % 16 != 0)
        return nullptr;
    return &fields_[(base - kFirstBase) / 16];
}

const CEditBar::Field* CEditBar::FieldAtBase(int base) const {
    return const_cast<CEditBar*>(this)->FieldAtBase(base);
}

// Sorts a value by range: number 3 gives 47136, control id 47138 is masked to 47136, and what lies
// between is looked up as a descriptor id. An unknown descriptor id falls through to a masked
// value below kFirstBase, which FieldAtBase rejects, so callers must check the slot they get.
int CEditBar::FieldToControlId(int value) const {
    if (value <= 0)
        return -1;
    if (value <= 1000)
        return BaseOfNumber(value);
    if (value >= kFirstBase)
        return value & ~0xF;
    for (int base = kFirstBase; base <= kLastBase; base += 16) {
        const Field* field = FieldAtBase(base);
        if (field->edit != nullptr && field->edit->DescriptorId() == static_cast<unsigned>(value))
            return base;
    }
    return value & ~0xF;
}

CFieldEdit* CEditBar::FieldEdit(int field) const {
    const Field* f = FieldAtBase(FieldToControlId(field));
    return f != nullptr ? f->edit : nullptr;
}

QLabel* CEditBar::FieldLabel(int field) const {
    const Field* f = FieldAtBase(FieldToControlId(field));
    return f != nullptr ? f->label : nullptr;
}

CVORNCheckBox* CEditBar::FieldLockBox(int field) const {
    const Field* f = FieldAtBase(FieldToControlId(field));
    return f != nullptr ? f->lock : nullptr;
}

QSize CEditBar::MeasureEdit(int characters) const {
    const QFontMetrics metrics(editFont_);
    // The 7 pixels are added to the width of the digits before the cap, so a wide font is limited
    // by maxEditWidth_ and the edit scrolls.
    const int width = std::min(metrics.horizontalAdvance(QString(characters, QLatin1Char('0'))) + 7, maxEditWidth_);
    return {width, metrics.height() * 3 / 2};
}

// A field without a label still reserves the largest width. A longer text loses characters from
// its end until it fits, but one character is always kept, even if that alone is too wide.
int CEditBar::MeasureLabelWidth(const std::string& label) const {
    if (label.empty())
        return maxLabelWidth_;
    const QFontMetrics metrics(labelFont_);
    QString text = ui::ToQString(label);
    int width = metrics.horizontalAdvance(text);
    while (width > maxLabelWidth_ && text.size() > 1) {
        text.chop(1);
        width = metrics.horizontalAdvance(text);
    }
    return width;
}

QRect CEditBar::LabelRect(const QRect& edit, int labelWidth, int labelHeight) const {
    // QRect::bottom() is top + height - 1, so the added 1 makes the label's last pixel row the
    // same as the edit's.
    return {edit.left() - kGap - labelWidth, edit.bottom() + 1 - labelHeight, labelWidth, labelHeight};
}

int CEditBar::AddField(unsigned descriptorId) {
    const kdw::EditBarFieldDescriptor* descriptor = kdw::FindEditBarField(descriptorId);
    if (descriptor == nullptr)
        return 0;
    return AddFieldWith(descriptor->label, descriptor->width, descriptor->lockable != 0, descriptor->group,
                        descriptorId);
}

int CEditBar::AddField(const std::string& label, int width, char group, bool lockable) {
    return AddFieldWith(label, width, lockable, group, 0);
}

int CEditBar::AddStandardField(int descriptorId, int) {
    // The width argument is ignored, since the descriptor brings its own. Zero and negative ids
    // are turned away before the cast to unsigned.
    return descriptorId > 0 ? AddField(static_cast<unsigned>(descriptorId)) : 0;
}

// Builds the controls of one field in the slot at nextFreeId_ and returns its number, or 0 with
// nothing created when the slot is missing or taken or the width is not positive. The callbacks
// capture the number and not the slot, so they go on naming the same field while others come and
// go.
int CEditBar::AddFieldWith(const std::string& label, int width, bool lockable, char group, unsigned descriptorId) {
    // No base is left beyond the 32nd field: the ids after it belong to the view's own range.
    Field* field = FieldAtBase(nextFreeId_);
    if (field == nullptr || field->edit != nullptr || width <= 0)
        return 0;
    const int base = nextFreeId_;
    const QSize preferred = MeasureEdit(std::min(width, kVisibleCharacters));
    const int labelWidth = MeasureLabelWidth(label);
    const int labelHeight = QFontMetrics(labelFont_).boundingRect(QStringLiteral("\u00c5p")).height();

    // barSize_ is not widened here, so fields added one after another get their own places only
    // when Layout runs with apply.
    QRect editRect(barSize_.width() + kGap + kGap + labelWidth, barHeight_ / 2 - preferred.height() / 2,
                   preferred.width(), preferred.height());
    auto* edit = new CFieldEdit(this);
    ui::SetControlId(edit, base + kEditPart);
    edit->SetGroup(group);
    edit->SetDescriptorId(descriptorId);
    edit->SetPreferredSize(preferred);
    edit->setFont(editFont_);
    // The limit is the full width in characters, while the size on screen stops at
    // kVisibleCharacters: a width of 20 shows about 10 and accepts 20.
    edit->setMaxLength(width);
    edit->setGeometry(editRect);
    edit->show();
    const int number = NumberOfBase(base);
    // QLineEdit emits textChanged for setText as well, so the sink also hears of changes made by
    // SetFieldText and RestoreValues.
    connect(edit, &QLineEdit::textChanged, this, [this, number] { SendEvent(kEditBarTextChanged, number); });
    edit->onFocusIn = [this, number](CFieldEdit*) { OnFieldActivated(number); };
    edit->onFinishKey = [this, number](CFieldEdit*) { Finish(number); };
    edit->onLockKey = [this, number](CFieldEdit*) { OnLockClicked(number); };
    edit->onModifierReleased = [this](unsigned key) {
        if (modifierSink_)
            modifierSink_(key);
    };
    connect(edit, &QLineEdit::returnPressed, this, [this] { Enter(); });
    field->edit = edit;
    if (currentField_ == 0)
        currentField_ = base + kEditPart;

    if (!label.empty()) {
        auto* text = new QLabel(ui::ToQString(label), this);
        ui::SetControlId(text, base + kLabelPart);
        text->setFont(labelFont_);
        text->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        text->setTextFormat(Qt::PlainText);
        text->setGeometry(LabelRect(editRect, labelWidth, labelHeight));
        text->show();
        field->label = text;
    }
    if (lockable) {
        auto* box = new CVORNCheckBox(this);
        box->Create("", QRect(editRect.left() - kGap - kLockSize, editRect.top(), kLockSize, kLockSize), this,
                    base + kLockPart);
        box->setFont(labelFont_);
        connect(box, &QCheckBox::clicked, this, [this, number] { OnLockClicked(number); });
        edit->SetLockBox(box);
        field->lock = box;
    }
    ++setCount_;
    if (firstField_ == 0)
        firstField_ = base;
    nextFreeId_ = base + 16;
    return number;
}

// Accepts a number, control id or descriptor id and returns 1 when it deleted something, 0 for an
// empty or unknown slot. The pointers are cleared after each delete because other methods test
// them to see whether a slot is in use.
int CEditBar::RemoveFieldNumber(int value) {
    Field* field = FieldAtBase(FieldToControlId(value));
    if (field == nullptr)
        return 0;
    const int base = FieldToControlId(value);
    int destroyed = 0;
    if (field->edit != nullptr) {
        // The current field is dropped before its edit goes, so that neither painting nor typing
        // refers to it afterwards.
        if (currentField_ == base + kEditPart) {
            currentField_ = 0;
            update();
        }
        delete field->edit;
        field->edit = nullptr;
        ++destroyed;
    }
    if (field->label != nullptr) {
        delete field->label;
        field->label = nullptr;
        ++destroyed;
    }
    if (field->lock != nullptr) {
        delete field->lock;
        field->lock = nullptr;
        ++destroyed;
    }
    // A set whose fields are all gone is empty again.
    if (firstField_ != 0) {
        bool any = false;
        for (int other = firstField_; other <= kLastBase && !any; other += 16)
            any = FieldAtBase(other)->edit != nullptr;
        if (!any)
            firstField_ = 0, setCount_ = 0;
    }
    // The last field gives its ids back; a field in the middle leaves a gap.
    const Field* next = FieldAtBase(base + 16);
    // With fields 1 to 3, removing 2 leaves nextFreeId_ alone, as 3 still follows. Removing 3 then
    // walks back over the empty slot 2 to field 1, and the next field becomes number 2.
    if (next == nullptr || next->edit == nullptr) {
        int last = base - 16;
        while (last >= kFirstBase && FieldAtBase(last)->edit == nullptr)
            last -= 16;
        nextFreeId_ = last >= kFirstBase ? last + 16 : kFirstBase;
    }
    return destroyed != 0 ? 1 : 0;
}

void CEditBar::RemoveFieldsFrom(int value) {
    const int from = FieldToControlId(value);
    if (FieldAtBase(from) == nullptr)
        return;
    // Going from the highest base down means each field is the last one when it is removed.
    for (int base = kLastBase; base >= from; base -= 16)
        RemoveFieldNumber(base);
    nextFreeId_ = from;
    if (!destroying_)
        OnAlignmentChanged();
}

void CEditBar::SetFieldText(int value, const std::string& text) {
    CFieldEdit* edit = FieldEdit(value);
    // A field with the focus belongs to the user, so a value set by the program does not overwrite
    // what is being typed.
    if (edit == nullptr || edit->hasFocus())
        return;
    edit->setText(ui::ToQString(text));
    edit->repaint();
}

std::string CEditBar::GetFieldText(int value, int size) {
    CFieldEdit* edit = FieldEdit(value);
    if (edit == nullptr || size <= 0)
        return {};
    std::string text = ui::ToCp1252(edit->text());
    // The size counts a terminating zero as in a C buffer: size 5 returns at most 4 characters,
    // size 1 none.
    if (static_cast<int>(text.size()) > size - 1)
        text.resize(static_cast<size_t>(size - 1));
    return text;
}

void CEditBar::SetTitle(unsigned commandId) {
    title_ = commandId == 0 ? ui::LoadResString(kdw::kIdsEditBarTitle) : TooltipOf(ui::LoadResString(commandId));
    setWindowTitle(ui::ToQString(title_));
    // While the bar floats, window() is the top-level window around it, and the caption the user
    // sees is that window's.
    if (floating_ && window() != nullptr && window() != this)
        window()->setWindowTitle(ui::ToQString(title_));
}

// ---- nested field sets ----

void CEditBar::ShowField(Field& field, bool show) {
    for (QWidget* part : {static_cast<QWidget*>(field.edit), static_cast<QWidget*>(field.label),
                          static_cast<QWidget*>(field.lock)}) {
        // Parts may be null: a field can lack a label or lock box, or may have been removed while
        // its set was on the stack.
        if (part != nullptr)
            part->setVisible(show);
    }
    if (field.edit != nullptr)
        field.edit->setFocusPolicy(show ? Qt::StrongFocus : Qt::NoFocus);
}

// Hides the fields of the current set and starts an empty one. nextFreeId_ stays, so the new
// fields take the slots after the hidden ones. An entry is pushed even when there was nothing to
// hide, so each push can be matched by one pop; the result only tells whether fields were hidden.
bool CEditBar::PushFieldSet() {
    SavedSet saved;
    saved.count = setCount_;
    saved.start = startPosition_;
    if (firstField_ != 0) {
        for (int i = 0, base = firstField_; i < setCount_ && base <= kLastBase; ++i, base += 16) {
            Field* field = FieldAtBase(base);
            saved.bases.push_back(base);
            if (field->edit != nullptr && currentField_ == base + kEditPart) {
                // The focus is handed on before the edit is hidden, as Qt would otherwise move it
                // to a widget of its own choice.
                if (field->edit->hasFocus())
                    field->edit->ReturnFocus()->setFocus();
                currentField_ = 0;
                editing_ = false;
            }
            ShowField(*field, false);
        }
    }
    const bool any = !saved.bases.empty();
    stack_.push_back(std::move(saved));
    firstField_ = 0;
    setCount_ = 0;
    barSize_.setWidth(startPosition_);
    return any;
}

bool CEditBar::PopFieldSet() {
    if (stack_.empty())
        return false;
    SavedSet saved = std::move(stack_.back());
    stack_.pop_back();
    int smallest = 0;
    for (int base : saved.bases) {
        Field* field = FieldAtBase(base);
        if (field == nullptr)
            continue;
        ShowField(*field, true);
        // The first restored field becomes current only when none is, so a field that is still
        // current keeps its mark.
        if (field->edit != nullptr && currentField_ == 0) {
            currentField_ = base + kEditPart;
            update();
        }
        if (smallest == 0 || base < smallest)
            smallest = base;
    }
    // If fields 1 and 2 were pushed and field 3 started the nested set, firstField_ goes back from
    // 47136 to 47104.
    if (smallest != 0 && (firstField_ == 0 || smallest < firstField_))
        firstField_ = smallest;
    setCount_ = saved.count;
    return !saved.bases.empty();
}

// ---- events ----

void CEditBar::SendEvent(int event, int field) {
    if (!sink_)
        return;
    ViewEventRecord record;
    record.code = kViewEventEditBar;
    record.sender = kSenderId;
    record.event = event;
    record.field = field;
    sink_(record);
}

void CEditBar::SetCurrentField(int editId) {
    if (currentField_ == editId)
        return;
    currentField_ = editId;
    if (defaultButton_ != nullptr)
        defaultButton_->setDefault(true);
    update();
}

void CEditBar::OnFieldActivated(int field) {
    // Only the first focus of an edit takes the snapshot; moving on to another field keeps it, so
    // Cancel undoes the changes in all fields at once.
    if (!editing_) {
        editing_ = true;
        SaveValues();
    }
    SetCurrentField(FieldToControlId(field) + kEditPart);
}

// Runs after the box has changed, so State() is the new state. The order matters: the snapshot
// comes first, then the group, then the focus, and the events last, so that the sink finds the
// whole group updated.
void CEditBar::OnLockClicked(int value) {
    const int base = FieldToControlId(value);
    Field* field = FieldAtBase(base);
    if (field == nullptr || field->lock == nullptr || field->edit == nullptr)
        return;
    int state = field->lock->State();
    // An indeterminate box counts as unlocked.
    if (state == 2) {
        state = 0;
        field->lock->SetState(0);
    }
    if (!editing_) {
        // The snapshot records the state before the click.
        editing_ = true;
        // A box that now reads 1 was 0 before the click, so it is turned back while the snapshot
        // is taken and then set again.
        field->lock->SetState(state == 1 ? 0 : 1);
        SaveValues();
        field->lock->SetState(state);
    }
    const char group = field->edit->Group();
    if (group != 0) {
        for (int other = kFirstBase; other < nextFreeId_; other += 16) {
            Field* member = FieldAtBase(other);
            if (other == base || member->edit == nullptr || member->edit->Group() != group)
                continue;
            // Only one field of a group can be locked. If 1 and 2 share a letter and 1 is locked,
            // 2 becomes read-only and its box shows the disabled state 2; unlocking 1 frees both
            // edit and box.
            member->edit->setReadOnly(state == 1);
            if (member->lock != nullptr) {
                member->lock->SetState(state == 1 ? 2 : 0);
                member->lock->setEnabled(state != 1);
            }
        }
    }
    // This leads to OnFieldActivated, which finds editing_ set already and so leaves the snapshot
    // as it is.
    field->edit->setFocus();
    const int number = NumberOfBase(base);
    SendEvent(state == 1 ? kEditBarLocked : kEditBarUnlocked, number);
    if (state == 1) {
        SendEvent(kEditBarTextChanged, number);
        SendEvent(kEditBarTextChanged, number);
    }
}

void CEditBar::Enter() {
    SendEvent(kEditBarEnter, currentField_ != 0 ? NumberOfBase(currentField_ & ~0xF) : 0);
}

void CEditBar::Finish(int field) {
    SendEvent(kEditBarFinish, field);
}

void CEditBar::Cancel() {
    // The old values are back before the escape event goes out, so a sink that reads the fields
    // then gets those.
    RestoreValues();
    SendEvent(kEditBarEscape, 0);
}

void CEditBar::TypeIntoField(unsigned character, unsigned repeat, unsigned) {
    if (character == 27) {
        Cancel();
        return;
    }
    if (currentField_ == 0)
        return;
    Field* field = FieldAtBase(currentField_ & ~0xF);
    if (field == nullptr || field->edit == nullptr) {
        currentField_ = 0;
        return;
    }
    // The snapshot must precede the change of text. With editing_ set here, the focus given at the
    // end does not replace it with the typed value.
    if (!editing_) {
        editing_ = true;
        SaveValues();
    }
    // The first character replaces the whole old value, and repeats follow it: a 5 with repeat 3
    // gives "555".
    field->edit->selectAll();
    // As an edit takes characters: Backspace removes the selected text, other control characters
    // (Ctrl+F typed in the view is character 6) change nothing.
    if (character == 8)
        field->edit->del();
    else if (character >= 0x20)
        for (unsigned i = 0; i < std::max(repeat, 1u); ++i)
            field->edit->insert(QString(QChar(static_cast<char16_t>(character))));
    field->edit->setFocus();
}

// ---- the value snapshot ----

void CEditBar::SaveValues() {
    snapshot_.clear();
    for (int base = kFirstBase; base <= kLastBase; base += 16) {
        const Field* field = FieldAtBase(base);
        // Records carry no field number and are matched by position, so saving stops at the first
        // empty slot; skipping it would shift the later records to the wrong fields.
        if (field->edit == nullptr)
            break;
        snapshot_ += ui::ToCp1252(field->edit->text());
        snapshot_ += '\0';
        snapshot_ += static_cast<char>(field->lock != nullptr ? field->lock->State() : 0);
    }
    hasSnapshot_ = true;
}

void CEditBar::RestoreValues() {
    if (!hasSnapshot_)
        return;
    // The snapshot is taken out and marked as used before any field changes, because setText and
    // the lock events call the sink, which may come back into the bar.
    const std::string saved = std::move(snapshot_);
    snapshot_.clear();
    hasSnapshot_ = false;
    size_t at = 0;
    for (int base = kFirstBase; base <= kLastBase && at < saved.size(); base += 16) {
        const size_t end = saved.find('\0', at);
        if (end == std::string::npos || end + 1 >= saved.size())
            break;
        const std::string text = saved.substr(at, end - at);
        const int state = static_cast<unsigned char>(saved[end + 1]);
        // The lock byte can itself be zero, so it is stepped over by position: for the 7 bytes of
        // "12" and "5" the records start at 0 and 4.
        at = end + 2;
        Field* field = FieldAtBase(base);
        if (field->edit == nullptr)
            continue;
        field->edit->setText(ui::ToQString(text));
        if (field->lock != nullptr && field->lock->State() != state) {
            field->lock->SetState(state);
            const int number = NumberOfBase(base);
            SendEvent(state == 1 ? kEditBarLocked : kEditBarUnlocked, number);
            if (state == 1) {
                SendEvent(kEditBarTextChanged, number);
                SendEvent(kEditBarTextChanged, number);
            }
        }
    }
}

// ---- layout ----

QSize CEditBar::Layout(bool horizontal, bool apply) {
    const QFontMetrics labelMetrics(labelFont_);
    const int labelHeight = labelMetrics.boundingRect(QStringLiteral("\u00c5p")).height();
    QSize size;
    if (horizontal) {
        int x = kLeftBorder;
        const int height = barHeight_;
        for (int base = kFirstBase; base <= kLastBase; base += 16) {
            Field* field = FieldAtBase(base);
            // isHidden() is true only for an edit hidden itself, as by PushFieldSet, so fields are
            // also measured while the bar as a whole is not shown.
            if (field->edit == nullptr || field->edit->isHidden())
                continue;
            x += kGap;
            const std::string label = field->label != nullptr ? ui::ToCp1252(field->label->text().left(64)) : "";
            const int labelWidth = MeasureLabelWidth(label);
            const QSize preferred = field->edit->PreferredSize();
            // With a label of 30 and an edit of 60 pixels, the first edit starts at 6 + 3 + 3 + 30
            // = 42 and ends before 102; the bar is then 104 wide.
            const QRect edit(x + kGap + labelWidth, height / 2 - preferred.height() / 2, preferred.width(),
                             preferred.height());
            x = edit.right() + 1;
            if (apply) {
                field->edit->setGeometry(edit);
                if (field->label != nullptr) {
                    field->label->setFont(labelFont_);
                    field->label->setAlignment(Qt::AlignRight | Qt::AlignBottom);
                    field->label->setGeometry(LabelRect(edit, labelWidth, labelHeight));
                    field->label->setVisible(true);
                }
                if (field->lock != nullptr)
                    field->lock->setGeometry(edit.left() - kGap - kLockSize, edit.top(), kLockSize, kLockSize);
            }
        }
        size = QSize(x + kRightBorder, height);
    } else {
        constexpr int kLabelColumn = 60;
        // The gap is taken off because the loop adds it before each field, which puts the first
        // edit at y 7.
        int y = 7 - kGap;
        int right = 0;
        for (int base = kFirstBase; base <= kLastBase; base += 16) {
            Field* field = FieldAtBase(base);
            if (field->edit == nullptr)
                continue;
            y += kGap;
            const QSize preferred = field->edit->PreferredSize();
            const QRect edit(kLeftBorder + kGap + kLabelColumn, y, preferred.width(), preferred.height());
            y = edit.bottom() + 1;
            right = std::max(right, edit.right() + 1);
            if (apply) {
                field->edit->setGeometry(edit);
                if (field->label != nullptr)
                    field->label->setGeometry(LabelRect(edit, kLabelColumn, labelHeight));
                if (field->lock != nullptr)
                    field->lock->setGeometry(edit.left() - kGap - kLockSize, edit.top(), kLockSize, kLockSize);
            }
        }
        size = QSize(right + kRightBorder, y + 7);
    }
    if (apply) {
        barSize_ = size;
        resize(size);
    }
    return size;
}

void CEditBar::OnAlignmentChanged() {
    // Layout resizes the bar, and a call that comes back here from that resize must not start a
    // second layout.
    if (inAlignmentChange_)
        return;
    inAlignmentChange_ = true;
    // Either bit of 0xA000 gives a row, otherwise a column. The initial style 0x2808 has 0x2000
    // set and so starts as a row.
    Layout((style_ & 0xA000) != 0, true);
    update();
    inAlignmentChange_ = false;
}

// Replaces only the four bits of 0xF000 and returns them. From 0x2808, alignment 0x1000 gives
// 0x1808, a column; 0 or 1 falls back to 0x2000.
unsigned CEditBar::SetAlignment(unsigned alignment) {
    alignment &= ~1u;
    if (alignment == 0)
        alignment = 0x2000;
    style_ = (style_ & ~0xF000u) | (alignment & 0xF000u);
    OnAlignmentChanged();
    return style_ & 0xF000u;
}

QSize CEditBar::CalcFixedLayout(bool stretch, bool horizontal) {
    if (stretch)
        return {horizontal ? 0x7FFF : 0, horizontal ? 0 : 0x7FFF};
    const QSize kept = barSize_;
    const QSize measured = Layout(horizontal, false);
    barSize_ = kept;
    QSize result = measured;
    if (horizontal && !floating_) {
        const QScreen* screen = QApplication::primaryScreen();
        // A docked row asks for twice the screen's width whatever its fields need, 3840 on a
        // screen of 1920.
        result.setWidth(2 * (screen != nullptr ? screen->geometry().width() : 1024));
    }
    if (floating_)
        result.setWidth(std::max(result.width(), 60));
    return result;
}

// With kNoNewWidth the present orientation is measured and the full size returned. Otherwise the
// width picks the shape: with a column of 131 and a row of 300, 131 fails, 200 gives the column
// and 300 the row. The rectangle is then the size without the borders, 8 less in width and 4 in
// height.
int CEditBar::GetSizeRect(int width, bool apply, QRect* rect) {
    if (width == kNoNewWidth) {
        const QSize size = Layout((style_ & 0xA000) != 0, apply);
        if (rect != nullptr)
            *rect = QRect(0, 0, size.width(), size.height());
        return 1;
    }
    constexpr int kBorders = kLeftBorder + kRightBorder;
    if (width <= kBorders)
        return 0;
    const QSize column = Layout(false, false);
    const QSize row = Layout(true, false);
    if (width <= column.width())
        return 0;
    const bool horizontal = width >= row.width();
    const QSize chosen = horizontal ? row : column;
    if (apply) {
        // Layout with apply overwrites barSize_; the controls and the widget keep the new
        // arrangement while the recorded size stays as it was.
        const QSize kept = barSize_;
        Layout(horizontal, true);
        barSize_ = kept;
    }
    if (rect != nullptr)
        *rect = QRect(0, 0, chosen.width() - kBorders, chosen.height() - kTopBorder - kBottomBorder);
    return 1;
}

// ---- commands and painting ----

bool CEditBar::OnCmdMsg(unsigned id, int code, ui::CmdUI* cmdUi) {
    const bool probe = code == ui::kCnCommandProbe || code == ui::kCnUpdateCommandUI;
    if ((id == ui::kIdOk || id == static_cast<unsigned>(kDefaultButtonId)) && code == 0) {
        Enter();
        return true;
    }
    if (id == ui::kIdCancel) {
        // A probe only asks whether the command is handled, so it must not undo the user's values.
        if (!probe)
            Cancel();
        return true;
    }
    if (id == kdw::kIdCancel) {
        if (probe)
            return code == ui::kCnCommandProbe;
        Cancel();
        return false; // the application's own Cancel runs as well
    }
    return ui::Wnd::OnCmdMsg(id, code, cmdUi);
}

void CEditBar::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    const Field* field = FieldAtBase(currentField_ & ~0xF);
    if (field == nullptr || field->edit == nullptr || field->edit->isHidden())
        return;
    QPainter painter(this);
    painter.setPen(QColor(255, 0, 0));
    painter.setBrush(Qt::NoBrush);
    // drawRect reaches one pixel beyond the rectangle at the right and bottom, so adjusting by -2
    // and +1 leaves the same one-pixel gap on all four sides.
    painter.drawRect(field->edit->geometry().adjusted(-2, -2, 1, 1));
}
