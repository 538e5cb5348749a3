/*
 * Shows the cursor position in two fields of the status bar and turns typed text back into drawing
 * points. The snap mode selects absolute, relative or polar reading; ShowPosition writes the
 * fields in that mode, and ReadTypedPoint reads them back for both OnOK, which enters the point,
 * and ApplyLocks, which bends a cursor position to the locked fields. Relative and polar values
 * are measured from the magnetic point. All contact with the program goes through the host, and
 * Create must succeed before the fields are used.
 */
#include "Shell/CoordDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <cctype>
#include <cmath>

#include "kddb/DrawingScale.h"
#include "kddb/KddbRecords.h"
#include "platform/HostServices.h"
#include "platform/TimeService.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"
#include "Document/KD25Doc.h"
#include "Resources/Artwork.h"
#include "Resources/ResourceIds.h"
#include "Shell/ControlBarSupport.h"
#include "Shell/EditBar.h"
#include "Shell/FieldEdit.h"
#include "Shell/FramedBitmapButton.h"
#include "Shell/KD25App.h"

namespace {

// The first limit is what a field accepts, the second what is read from it; QLineEdit also cuts
// text set by code to its maximum length.
constexpr int kTextLimit = 16;
constexpr int kReadLimit = 63;

// The field's text without its prefix, and the kind the prefix asks for.
template <typename Kind>
std::string StripPrefix(const std::string& text, Kind* kind, Kind absolute, Kind relative, Kind polar) {
    // Without a prefix the caller's kind stays as it was, so it must be preset. "  @ 12" gives
    // "12" and the relative kind. The casts matter because std::isspace is undefined for negative
    // characters, which accented letters can be.
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at < text.size() && (text[at] == '$' || text[at] == '@' || text[at] == '>')) {
        *kind = text[at] == '$' ? absolute : text[at] == '@' ? relative : polar;
        ++at;
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    }
    return text.substr(at);
}

} // namespace

void CoordFieldsHost::Beep() {
    platform::Host().Beep(platform::kBeepSimple);
}

// The slots stand in order from left to right: label, lock box, field, twice. The id -1 marks a
// label, and a height of 0 marks a field, whose size comes from its widget.
CCoordDialog::CCoordDialog(QWidget* parent)
    : QWidget(parent), ui::Wnd(this),
      layout_{{-1, 24, 12}, {static_cast<int>(kLockBox1), 8, 8}, {static_cast<int>(kdw::kIdCoordField1), 0, 0},
              {-1, 24, 12}, {static_cast<int>(kLockBox2), 8, 8}, {static_cast<int>(kdw::kIdCoordField2), 0, 0}} {
    labelFont_ = QFont(QStringLiteral("Liberation Sans"));
    labelFont_.setPixelSize(10);
    dialogFont_ = GetStatusBarFont();
}

CCoordDialog::~CCoordDialog() = default;

CoordFieldsHost* CCoordDialog::Host() const {
    // A host set on the dialog takes precedence over the application's.
    return host_ != nullptr ? host_ : &TheAppCoordFieldsHost();
}

bool CCoordDialog::MakeField(CFieldEdit*& field, CVORNCheckBox*& box, int fieldId, unsigned boxId, int x) {
    const QFontMetrics metrics(dialogFont_);
    int largestEdit = 88, largestLabel = 60;
    const QScreen* screen = QApplication::primaryScreen();
    CEditBar::LargestWidths(screen != nullptr ? screen->geometry().width() : 1024, &largestEdit, &largestLabel);
    // Room for ten digits and a small margin, but no wider than the edit bar allows for this
    // screen width.
    const int width = std::min(metrics.horizontalAdvance(QStringLiteral("0000000000")) + 7, largestEdit);
    const int height = metrics.height() * 3 / 2;
    field = new CFieldEdit(this);
    ui::SetControlId(field, fieldId);
    field->setFont(dialogFont_);
    field->setMaxLength(kTextLimit);
    // This position is provisional; LayOutFields moves the field and its box to their final
    // places.
    field->setGeometry(x, 0, width, height);
    field->SetPreferredSize(QSize(width, height));
    connect(field, &QLineEdit::returnPressed, this, [this] { OnOK(); });
    box = new CVORNCheckBox(this);
    if (!box->Create("", QRect(x - 10, 1, 8, 8), this, static_cast<int>(boxId)))
        return false;
    box->setFont(labelFont_);
    field->SetLockBox(box);
    connect(box, &QCheckBox::clicked, this, [this, boxId] { OnLockClicked(boxId); });
    return true;
}

int CCoordDialog::Create(QWidget* statusBar) {
    if (statusBar == nullptr)
        return 0;
    setParent(statusBar);
    setAutoFillBackground(true);
    // The default button, outside the visible area: Enter in a field means OK.
    defaultButton_ = new CFramedBitmapButton(this);
    defaultButton_->setText(QStringLiteral("OK"));
    if (!defaultButton_->LoadBitmaps(kdw::kIdbOk, kdw::kIdbOkSelected, kdw::kIdbOkFocused, kdw::kIdbOkDisabled))
        return 0;
    ui::SetControlId(defaultButton_, ui::kIdOk);
    defaultButton_->setGeometry(-100, -100, kDefaultButtonSize, kDefaultButtonSize);
    // Without this the Tab key could put the focus on a button that nobody can see.
    defaultButton_->setFocusPolicy(Qt::NoFocus);
    connect(defaultButton_, &QPushButton::clicked, this, [this] { OnOK(); });
    const QFontMetrics metrics(dialogFont_);
    const QSize sample = metrics.size(0, QStringLiteral("\u00c5p\u00c5p"));
    if (!MakeField(field1_, lock1_, static_cast<int>(kdw::kIdCoordField1), kLockBox1, sample.width() + 4) ||
        !MakeField(field2_, lock2_, static_cast<int>(kdw::kIdCoordField2), kLockBox2,
                   2 * sample.width() + 8 + field1_->width()))
        return 0;
    // Slots 0 and 3 are the two labels. Their real size is known only from the font, and must be
    // in place before LayOutFields runs.
    for (int slot : {0, 3}) {
        layout_[slot].width = sample.width();
        layout_[slot].height = sample.height();
    }
    UpdateMode();
    QRect needed;
    LayOutFields(&needed);
    resize(needed.size());
    // In Qt a widget given a new parent is hidden, so it has to be shown again.
    show();
    return 1;
}

QSize CCoordDialog::sizeHint() const {
    QRect needed;
    // The layout pass also moves the children and stores the label rectangles, hence the cast;
    // repeating it with unchanged sizes gives the same places.
    const_cast<CCoordDialog*>(this)->LayOutFields(&needed);
    return needed.size();
}

void CCoordDialog::LayOutFields(QRect* rect) {
    if (field1_ == nullptr) {
        if (rect != nullptr)
            *rect = QRect();
        return;
    }
    const int bottom = field1_->height() + 2;
    int x = 3;
    int label = 0;
    // A box does not advance x: it lies above the end of its label. With a label 24 wide and a
    // field 70 wide, the label starts at 3, x becomes 29, the box goes to 19, the field to 29, and
    // the second label to 101.
    for (const Slot& slot : layout_) {
        if (slot.id == -1) {
            labelRects_[label++] = QRect(x, bottom - slot.height - 1, slot.width, slot.height);
            x += slot.width + 2;
        } else if (slot.height != 0) {
            if (QWidget* box = ui::FindControl(this, slot.id))
                box->setGeometry(x - (slot.width + 2), 1, slot.width, slot.height);
        } else if (QWidget* field = ui::FindControl(this, slot.id)) {
            field->move(x, bottom - field->height() - 1);
            x += field->width() + 2;
        }
    }
    if (rect != nullptr)
        *rect = QRect(0, 0, x - 2, bottom);
}

void CCoordDialog::UpdateMode() {
    // Relative wins when both snap bits are set, and absolute applies when neither is.
    const uint32_t snap = Host()->SnapMode();
    const unsigned mode = (snap & kSnapRelative)  ? kdw::kIdsCoordRelative
                          : (snap & kSnapPolar) ? kdw::kIdsCoordPolar
                                                : kdw::kIdsCoordAbsolute;
    if (mode != mode_)
        SetMode(mode);
}

void CCoordDialog::SetMode(unsigned modeId) {
    mode_ = modeId;
    const std::string text = ui::LoadResString(modeId);
    // One resource string holds both labels, parted by a line break; without a break the second
    // label is empty.
    const size_t brk = text.find('\n');
    labels_[0] = text.substr(0, brk);
    labels_[1] = brk == std::string::npos ? std::string() : text.substr(brk + 1);
    repaint(labelRects_[0]);
    repaint(labelRects_[1]);
    // mode_ is already set here, so a position that comes back through ShowPosition is shown in
    // the new mode.
    Host()->UpdateCursorPosition();
}

void CCoordDialog::ShowPosition(const Vertex* vertex) {
    if ((locked1_ && locked2_) || vertex == nullptr || isHidden())
        return;
    Drawing* drawing = Host()->ActiveDrawing();
    double mx = 0, my = 0;
    // Without a magnetic point from the host the fields keep their old text, in absolute mode too.
    if (!Host()->MagneticPoint(&mx, &my))
        return;
    double a = vertex->x, b = vertex->y;
    if (mode_ == kdw::kIdsCoordRelative || mode_ == kdw::kIdsCoordPolar)
        a -= mx, b -= my;
    if (mode_ == kdw::kIdsCoordPolar) {
        // An offset of 3, 4 becomes the distance 5 and an angle of about 0.927 radians (53.13
        // degrees).
        const double distance = std::sqrt(a * a + b * b);
        b = (a == 0 && b == 0) ? 0.0 : std::atan2(b, a);
        a = distance;
    }
    const QWidget* focus = QApplication::focusWidget();
    char buffer[64];
    // A locked field holds the user's value and a focused one may be in the middle of typing, so
    // neither is overwritten.
    if (!locked1_ && focus != field1_) {
        // The buffer is emptied first, so a conversion that writes nothing does not show stale
        // text.
        buffer[0] = '\0';
        DrawingStdNumericToText(drawing, a, buffer, sizeof buffer, 0);
        field1_->setText(ui::ToQString(buffer));
    }
    if (!locked2_ && focus != field2_) {
        buffer[0] = '\0';
        if (mode_ == kdw::kIdsCoordPolar)
            DrawingStdAngleToText(drawing, b, buffer, sizeof buffer, 0);
        else
            DrawingStdNumericToText(drawing, b, buffer, sizeof buffer, 0);
        field2_->setText(ui::ToQString(buffer));
    }
}

int CCoordDialog::ReadTypedPoint(double* x, double* y, bool* ok) {
    *x = 0, *y = 0;
    if (ok != nullptr)
        *ok = true;
    // The mode gives each field its kind and a prefix overrides it for that field alone: "$5" with
    // "@2" reads x as absolute and y as relative.
    Kind kind1 = kAbsolute, kind2 = kAbsolute;
    if (mode_ == kdw::kIdsCoordRelative)
        kind1 = kind2 = kRelative;
    else if (mode_ == kdw::kIdsCoordPolar)
        kind1 = kDistance, kind2 = kPolarAngle;
    const std::string text1 =
        StripPrefix(ui::ToCp1252(field1_->text().left(kReadLimit)), &kind1, kAbsolute, kRelative, kPolarAngle);
    const std::string text2 =
        StripPrefix(ui::ToCp1252(field2_->text().left(kReadLimit)), &kind2, kAbsolute, kRelative, kPolarAngle);
    // Only an angle makes the point polar: "$" in the angle field reads both fields as lengths.
    const bool polar = kind1 == kPolarAngle || kind2 == kPolarAngle;
    Drawing* drawing = Host()->ActiveDrawing();
    if (drawing == nullptr)
        return polar ? 1 : 0;
    double a = 0, b = 0;
    bool read = true;
    if (polar) {
        double distance = 0;
        read = DrawingStdTextToNumeric(drawing, text1.c_str(), &distance, 0) != 0;
        // At a distance of practically zero the direction has no effect, so the angle is not read
        // and even an unreadable one does no harm.
        if (read && std::fabs(distance) > 1e-7) {
            double angle = 0;
            read = DrawingStdTextToAngle(drawing, text2.c_str(), &angle, 0) != 0;
            if (read)
                a = distance * std::cos(angle), b = distance * std::sin(angle);
        }
        // A polar offset starts at the magnetic point whatever the prefixes were: from 10, 5 a
        // distance of 10 at a right angle gives 10, 15.
        kind1 = kind2 = kRelative;
    } else {
        read = DrawingStdTextToNumeric(drawing, text1.c_str(), &a, 0) != 0 &&
               DrawingStdTextToNumeric(drawing, text2.c_str(), &b, 0) != 0;
    }
    // A text that is no number gives no point at all.
    if (!read) {
        if (ok != nullptr)
            *ok = false;
        return polar ? 1 : 0;
    }
    double mx = 0, my = 0;
    // The host is asked only when an offset needs it; mx and my stay 0 if it has no point to give.
    if (kind1 == kRelative || kind2 == kRelative)
        Host()->MagneticPoint(&mx, &my);
    *x = a + (kind1 == kRelative ? mx : 0.0);
    *y = b + (kind2 == kRelative ? my : 0.0);
    return polar ? 1 : 0;
}

void CCoordDialog::OnOK() {
    double x = 0, y = 0;
    bool ok = true;
    ReadTypedPoint(&x, &y, &ok);
    // Unreadable text enters no point: the user hears a beep and the fields stay as typed.
    if (!ok) {
        Host()->Beep();
        return;
    }
    // Both events below carry this one time and the same view.
    const uint32_t time = ui::TimeService::Instance().Now();
    ViewEventRecord record;
    record.code = kViewEventTypedPoint;
    record.sender = kViewEventSender;
    record.view = Host()->ActiveToolView();
    record.message = 0;
    record.time = time;
    record.px = x, record.py = y, record.pz = 0;
    Host()->EnterTypedPoint(record);
    int px = 0, py = 0;
    // Typing a point moves no pointer, so a mouse move at the pointer's present place follows it;
    // the view can then take account of the new point without waiting for a real movement.
    if (Host()->PointerInActiveView(&px, &py)) {
        ViewEventRecord move;
        move.code = kViewEventMouse;
        move.view = record.view;
        move.message = kMouseMove;
        move.keys = 0;
        move.time = time;
        move.x = px, move.y = py;
        Host()->OnViewMouse(move);
    }
}

void CCoordDialog::OnCancel() {
    // Flags and boxes are reset together, because the flags otherwise change only when a box is
    // clicked.
    locked1_ = locked2_ = 0;
    lock1_->SetState(0);
    lock2_->SetState(0);
    update();
    // Gives the keyboard back to the main window, unless this widget is itself the top-level
    // window.
    if (QWidget* main = window(); main != nullptr && main != this)
        main->setFocus();
}

void CCoordDialog::OnLockClicked(unsigned boxId) {
    CVORNCheckBox* box = boxId == kLockBox1 ? lock1_ : lock2_;
    // A reference, so the assignment at the end changes the member that belongs to the clicked
    // box.
    int& lock = boxId == kLockBox1 ? locked1_ : locked2_;
    if (box == nullptr)
        return;
    int state = box->State();
    // State 2 is folded into 0, so a click does not leave a third state in the lock.
    if (state == 2) {
        box->SetState(0);
        state = 0;
    }
    lock = state;
}

// Changes the vertex in place. With no lock, while hidden, or when the texts give no point, it
// stays as it is.
void CCoordDialog::ApplyLocks(Vertex* vertex) {
    if ((!locked1_ && !locked2_) || vertex == nullptr || field1_ == nullptr || isHidden())
        return;
    double px = 0, py = 0;
    bool ok = true;
    const int polar = ReadTypedPoint(&px, &py, &ok);
    if (!ok)
        return;
    // With both fields locked nothing of the cursor's position remains, whatever the mode.
    if (locked1_ && locked2_) {
        vertex->x = px, vertex->y = py;
        return;
    }
    // Outside polar reading each lock replaces just its own coordinate.
    if (!polar) {
        if (locked1_)
            vertex->x = px;
        if (locked2_)
            vertex->y = py;
        return;
    }
    double mx = 0, my = 0;
    Host()->MagneticPoint(&mx, &my);
    const double dx = px - mx, dy = py - my;
    const double qx = vertex->x - mx, qy = vertex->y - my;
    // A locked distance keeps the cursor's direction and replaces its length: around 0, 0 a
    // distance of 10 turns the cursor 3, 4 into 6, 8.
    if (locked1_) {
        const double alpha = (qx == 0 && qy == 0) ? 0.0 : std::atan2(qy, qx);
        const double r = std::sqrt(dx * dx + dy * dy);
        vertex->x = mx + r * std::cos(alpha);
        vertex->y = my + r * std::sin(alpha);
    } else {
        // A locked angle keeps the cursor's distance and replaces its direction. A cursor behind
        // the magnetic point gives a negative distance, so the line runs both ways: with a typed
        // 10 at angle 0, the cursor 3, 4 becomes 5, 0 and -3, 4 becomes -5, 0.
        double r = std::sqrt(qx * qx + qy * qy);
        if (qx * dx + qy * dy < 0)
            r = -r;
        const double beta = (dx == 0 && dy == 0) ? 0.0 : std::atan2(dy, dx);
        vertex->x = mx + r * std::cos(beta);
        vertex->y = my + r * std::sin(beta);
    }
}

void CCoordDialog::keyPressEvent(QKeyEvent* event) {
    // Escape releases the locks and leaves the fields; other keys get Qt's usual handling.
    if (event->key() == Qt::Key_Escape) {
        OnCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CCoordDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setFont(labelFont_);
    painter.setPen(palette().buttonText().color());
    // Right alignment sets the text next to its field, and bottom alignment keeps it low, since
    // the lock box sits at the top of the same space.
    for (int i = 0; i < 2; ++i)
        painter.drawText(labelRects_[i], Qt::AlignRight | Qt::AlignBottom, ui::ToQString(labels_[i]));
}

// ---- the application's host ----

Drawing* AppCoordFieldsHost::ActiveDrawing() {
    CKD25App* app = KdwApp();
    return app != nullptr ? app->GetActiveDrawing() : nullptr;
}

bool AppCoordFieldsHost::MagneticPoint(double* x, double* y) {
    CKD25App* app = KdwApp();
    CKD25Doc* document = app != nullptr ? app->GetActiveDocument() : nullptr;
    if (document == nullptr)
        return false;
    // A document without a magnetic point measures from 0, 0 and still answers true; only a
    // missing document answers false, leaving x and y untouched.
    const Vertex* point = document->GetMagneticPoint();
    *x = point != nullptr ? point->x : 0.0;
    *y = point != nullptr ? point->y : 0.0;
    return true;
}

uint32_t AppCoordFieldsHost::SnapMode() {
    CKD25App* app = KdwApp();
    return app != nullptr ? app->GetSnapMode() : 4097;
}

void AppCoordFieldsHost::EnterTypedPoint(const ViewEventRecord& record) {
    // The sinks are optional: until one is set, its events are dropped, and calling an empty
    // std::function would throw.
    if (typedPointSink)
        typedPointSink(record);
}

void AppCoordFieldsHost::OnViewMouse(const ViewEventRecord& record) {
    if (mouseSink)
        mouseSink(record);
}

void AppCoordFieldsHost::UpdateCursorPosition() {
    if (cursorSink)
        cursorSink();
}

AppCoordFieldsHost& TheAppCoordFieldsHost() {
    // Made on the first call and shared by every dialog that has no host of its own, so sinks set
    // on it serve them all.
    static AppCoordFieldsHost host;
    return host;
}
