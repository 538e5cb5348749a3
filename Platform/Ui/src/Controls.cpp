/*
 * Builds the controls of dialog templates as Qt widgets that behave like the system's own.
 * CreateControl looks up a class name, first among the registered factories and then among the
 * built-in ones, and marks the new widget with its style bits, id and class name. From then on the
 * widget reports clicks, selection, typing and focus to the window above it through NotifyParent.
 * Grouping, owner drawing and buddy handling read those style bits again later. List and combo
 * boxes keep changes made by the program apart from those of the user, so that a selection set in
 * code sends no selection notification.
 */
#include "platform/Controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>
#include <map>

#include "platform/CommonControls.h"
#include "platform/DeviceContext.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"
#include "platform/Wnd.h"

namespace ui {

namespace {

constexpr const char kStyleProperty[] = "kdw.style";
constexpr const char kClassProperty[] = "kdw.class";

platform::ColorRef FromQColor(const QColor& color) {
    return platform::Rgb(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                         static_cast<uint8_t>(color.blue()));
}

// Index of the first item before which a sorted list takes the text.
template <class Text>
int SortedPlace(int count, const QString& text, Text itemText) {
    for (int i = 0; i < count; ++i) {
        if (text.compare(itemText(i), Qt::CaseInsensitive) < 0)
            return i;
    }
    return count;
}

// The search of the list and combo messages: from the item after `start` to the end, then from the
// top up to `start`.
template <class Match>
int SearchFrom(int count, int start, Match match) {
    if (count <= 0)
        return kLbErr;
    if (start < -1 || start >= count)
        start = -1;
    for (int n = 0; n < count; ++n) {
        const int i = (start + 1 + n) % count;
        if (match(i))
            return i;
    }
    return kLbErr;
}

// Sends focus notifications of a control to the window above it.
class FocusNotifier : public QObject {
public:
    FocusNotifier(unsigned setCode, unsigned killCode, QObject* parent)
        : QObject(parent), setCode_(setCode), killCode_(killCode) {}
    // Returns false in every case, so the watched widget still gets its focus event. The
    // notification names the notifier's parent as the control, which may be another widget than
    // the one watched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            auto* control = qobject_cast<QWidget*>(parent());
            if (control != nullptr && watched != nullptr)
                NotifyParent(control, event->type() == QEvent::FocusIn ? setCode_ : killCode_);
        }
        return false;
    }

private:
    unsigned setCode_;
    unsigned killCode_;
};

// Check boxes and radio buttons leave the system's 3 pixels between the box and the text, so that the
// texts of the templates, measured for that gap, fit their rectangles.
class DialogButtonStyle : public QProxyStyle {
public:
    // A proxy style takes ownership of the style it wraps, so it gets a fresh instance of the same
    // name; wrapping the application's own object would take that away from the application.
    // QApplication must exist by now.
    DialogButtonStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_CheckBoxLabelSpacing || metric == PM_RadioButtonLabelSpacing)
            return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// One instance serves all check boxes and radio buttons and lives until the process ends, since
// setStyle does not take ownership. The base style is the one in use at the first call; a later
// change of the application's style is not followed.
QStyle* ButtonStyle() {
    static QStyle* style = new DialogButtonStyle;
    return style;
}

// A combo box drops its list below itself, at most as high as the list height it was given, in
// every style (some styles would open a menu over the combo as high as the screen instead).
class ComboListStyle : public QProxyStyle {
public:
    ComboListStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Shared by all combo boxes and kept for the life of the process, like ButtonStyle.
QStyle* ComboStyle() {
    static QStyle* style = new ComboListStyle;
    return style;
}

// The notifier is a child of the control and goes away with it, so callers need not keep the
// result. A second call for the same control would send every focus notification twice.
QObject* WatchFocus(QWidget* control, QWidget* focusWidget, unsigned setCode, unsigned killCode) {
    auto* notifier = new FocusNotifier(setCode, killCode, control);
    focusWidget->installEventFilter(notifier);
    return notifier;
}

} // namespace

// The style bits live in a dynamic property, so any widget can carry them without a common base
// class. Setting them here changes nothing in how the widget looks or behaves; ApplyStyle of the
// list and combo boxes does that.
void SetWindowStyle(QWidget* widget, uint32_t style) {
    if (widget != nullptr)
        widget->setProperty(kStyleProperty, static_cast<qulonglong>(style));
}

uint32_t WindowStyle(const QWidget* widget) {
    if (widget == nullptr)
        return 0;
    return static_cast<uint32_t>(widget->property(kStyleProperty).toULongLong());
}

void SetWindowClassName(QWidget* widget, const char* className) {
    if (widget != nullptr)
        widget->setProperty(kClassProperty, QString::fromLatin1(className != nullptr ? className : ""));
}

std::string WindowClassName(const QWidget* widget) {
    return widget != nullptr ? widget->property(kClassProperty).toString().toStdString() : std::string();
}

// A group runs from the nearest sibling at or before the control that has kWsGroup up to the next
// one that has it. For siblings A(group), B, C, D(group), E the control C gives A, B, C and D
// gives D, E. The order is that of the parent's children, and widgets of every kind are included.
// Without a parent the result is empty.
std::vector<QWidget*> ControlGroup(QWidget* control) {
    std::vector<QWidget*> group;
    QWidget* parent = control != nullptr ? control->parentWidget() : nullptr;
    if (parent == nullptr)
        return group;
    std::vector<QWidget*> siblings;
    for (QObject* child : parent->children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w != nullptr && !w->isWindow())
            siblings.push_back(w);
    }
    std::size_t at = 0;
    while (at < siblings.size() && siblings[at] != control)
        ++at;
    // A control that is itself a window was left out of the siblings, so it has no group.
    if (at == siblings.size())
        return group;
    std::size_t first = at;
    // Without a marked sibling before the control the walk stops at index 0, and the first sibling
    // opens the group.
    while (first > 0 && (WindowStyle(siblings[first]) & kWsGroup) == 0)
        --first;
    group.push_back(siblings[first]);
    for (std::size_t i = first + 1; i < siblings.size() && (WindowStyle(siblings[i]) & kWsGroup) == 0; ++i)
        group.push_back(siblings[i]);
    return group;
}

// ---- buttons ----

CheckBox::CheckBox(QWidget* parent, bool automatic, bool threeState)
    : QCheckBox(parent), automatic_(automatic), threeState_(threeState) {
    setStyle(ButtonStyle());
    setTristate(threeState);
}

int CheckBox::GetCheck() const {
    switch (checkState()) {
    case Qt::Checked:
        return kBstChecked;
    case Qt::PartiallyChecked:
        return kBstIndeterminate;
    default:
        return kBstUnchecked;
    }
}

// Any value other than the checked and indeterminate ones unchecks the box.
void CheckBox::SetCheck(int state) {
    setCheckState(state == kBstChecked         ? Qt::Checked
                  : state == kBstIndeterminate ? Qt::PartiallyChecked
                                               : Qt::Unchecked);
}

// Qt calls this on a click. A box that is not automatic keeps its state, and the program sets it
// in answer to the click notification, which is sent all the same.
void CheckBox::nextCheckState() {
    if (!automatic_)
        return;
    const int state = GetCheck();
    // The cycle is unchecked, checked, indeterminate, unchecked; Qt's own would pass the partial
    // state before the checked one.
    if (threeState_)
        SetCheck(state == kBstUnchecked ? kBstChecked : state == kBstChecked ? kBstIndeterminate : kBstUnchecked);
    else
        SetCheck(state == kBstChecked ? kBstUnchecked : kBstChecked);
}

RadioButton::RadioButton(QWidget* parent, bool automatic) : QRadioButton(parent), automatic_(automatic) {
    setStyle(ButtonStyle());
    // Qt would make all radio buttons of one parent exclusive, which would join separate groups of
    // a dialog; nextCheckState does it for each ControlGroup instead.
    setAutoExclusive(false);
}

// Clears the others first and then checks this button, which a click on an already checked button
// leaves checked. Unchecking the others emits no clicked signal, so only the clicked button sends
// a notification.
void RadioButton::nextCheckState() {
    if (!automatic_)
        return;
    for (QWidget* member : ControlGroup(this)) {
        if (auto* radio = dynamic_cast<QRadioButton*>(member); radio != nullptr && radio != this)
            radio->setChecked(false);
    }
    setChecked(true);
}

// Arrow keys move the focus through the enabled radio buttons of the group and wrap at its ends;
// with automatic buttons the choice moves along. Other keys get Qt's handling.
void RadioButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
    const bool backward = key == Qt::Key_Up || key == Qt::Key_Left;
    if (!forward && !backward) {
        QRadioButton::keyPressEvent(event);
        return;
    }
    std::vector<QRadioButton*> radios;
    for (QWidget* member : ControlGroup(this)) {
        if (auto* radio = dynamic_cast<QRadioButton*>(member); radio != nullptr && radio->isEnabled())
            radios.push_back(radio);
    }
    std::size_t at = 0;
    while (at < radios.size() && radios[at] != this)
        ++at;
    // With nowhere to go the key is still consumed, so it does not travel on to the parent.
    if (radios.size() < 2 || at == radios.size())
        return;
    // Adding the size before subtracting keeps the unsigned index from running below zero: from 0
    // of 3 backwards is (0 + 3 - 1) % 3 = 2.
    const std::size_t next = forward ? (at + 1) % radios.size() : (at + radios.size() - 1) % radios.size();
    radios[next]->setFocus(Qt::TabFocusReason);
    // click() goes through nextCheckState and sends the click notification, just as a mouse click
    // would.
    if (automatic_)
        radios[next]->click();
}

// ---- owner drawing ----

platform::FontPtr ControlFont(const QWidget* widget) {
    platform::LogFont logFont;
    const QFont font = widget != nullptr ? widget->font() : QApplication::font();
    // A negative height asks for a character height instead of a cell height. A Qt font sized in
    // points has no pixel size (-1), so the ascent from its metrics stands in.
    logFont.height = -(font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).ascent());
    logFont.weight = font.bold() ? 700 : 400;
    logFont.italic = font.italic();
    logFont.faceName = ToCp1252(font.family());
    return platform::CreateFontIndirect(logFont);
}

// This and the colour functions after it take a role of the widget's palette, so a palette set on
// a single control is respected; a null widget gives the application's colour.
platform::ColorRef SysColorWindow(const QWidget* widget) {
    return FromQColor((widget != nullptr ? widget->palette() : QApplication::palette()).color(QPalette::Base));
}

platform::ColorRef SysColorWindowText(const QWidget* widget) {
    return FromQColor((widget != nullptr ? widget->palette() : QApplication::palette()).color(QPalette::Text));
}

platform::ColorRef SysColorHighlight(const QWidget* widget) {
    return FromQColor(
        (widget != nullptr ? widget->palette() : QApplication::palette()).color(QPalette::Highlight));
}

platform::ColorRef SysColorHighlightText(const QWidget* widget) {
    return FromQColor(
        (widget != nullptr ? widget->palette() : QApplication::palette()).color(QPalette::HighlightedText));
}

platform::ColorRef SysColorButtonFace(const QWidget* widget) {
    return FromQColor((widget != nullptr ? widget->palette() : QApplication::palette()).color(QPalette::Button));
}

platform::ColorRef SysColorButtonShadow(const QWidget* widget) {
    return FromQColor((widget != nullptr ? widget->palette() : QApplication::palette()).color(QPalette::Dark));
}

platform::ColorRef SysColorButtonHighlight(const QWidget* widget) {
    return FromQColor((widget != nullptr ? widget->palette() : QApplication::palette()).color(QPalette::Light));
}

// Lets `draw` paint through a DeviceContext into an image of the item's size and then puts that
// image on the Qt painter. `info` is a copy: its dc and rect are filled in here, and dc points to
// a local context that must not be kept after the callback.
void PaintOwnerDrawItem(QPainter& painter, const QWidget* control, const QRect& rect,
                        const std::function<void(DrawItemInfo&)>& draw, DrawItemInfo info) {
    if (rect.isEmpty())
        return;
    QImage image(rect.size(), QImage::Format_RGB32);
    const platform::ColorRef window = SysColorWindow(control);
    // The callback may leave parts of the item unpainted, so the image starts out in the window
    // colour instead of with undefined pixels.
    image.fill(qRgb(platform::RedOf(window), platform::GreenOf(window), platform::BlueOf(window)));
    {
        platform::RasterContext dc(image);
        // Moves the origin so that the callback can draw in the control's coordinates: for an item
        // at top 40, y = 40 lands in row 0 of the image.
        dc.SetViewportOrg(-rect.left(), -rect.top());
        dc.SelectObject(ControlFont(control));
        info.dc = &dc;
        // The right and bottom edges are exclusive here, so they come from left + width and top +
        // height; QRect's right() and bottom() are one less.
        info.rect = {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
        draw(info);
    }
    painter.drawImage(rect.topLeft(), image);
}

// Draws with a mask in two raster steps, so the context needs no alpha blending. Transparency is
// all or nothing: alpha 128 and up counts as opaque, less as transparent.
void DrawIconImage(platform::DeviceContext& dc, int x, int y, const QImage& icon) {
    if (icon.isNull())
        return;
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    const platform::BitmapPtr mask = platform::CreateCompatibleBitmap(width, height);
    const platform::BitmapPtr image = platform::CreateCompatibleBitmap(width, height);
    if (mask == nullptr || image == nullptr)
        return;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const QRgb pixel = argb.pixel(column, row);
            const bool opaque = qAlpha(pixel) >= 128;
            mask->SetPixel(column, row, opaque ? platform::Rgb(0, 0, 0) : platform::Rgb(255, 255, 255));
            image->SetPixel(column, row,
                            opaque ? platform::Rgb(static_cast<uint8_t>(qRed(pixel)), static_cast<uint8_t>(qGreen(pixel)),
                                                   static_cast<uint8_t>(qBlue(pixel)))
                                   : platform::Rgb(0, 0, 0));
        }
    }
    platform::RasterContext memory;
    memory.SelectObject(mask);
    // AND with the mask blackens the opaque pixels and leaves the others as they are; XOR with the
    // image then puts the colours on the black and changes nothing where the image is 0. The order
    // matters, as XOR on an unblackened background would mix the colours.
    dc.BitBlt(x, y, width, height, &memory, 0, 0, platform::kSrcAnd);
    memory.SelectObject(image);
    dc.BitBlt(x, y, width, height, &memory, 0, 0, platform::kSrcInvert);
}

// Inverts the colours of the dotted frame, so drawing the same rectangle again removes it. No
// pixel may therefore be inverted twice within one call.
void DrawFocusRect(platform::DeviceContext& dc, const platform::Rect& rect) {
    if (rect.IsEmpty())
        return;
    auto invert = [&dc](int x, int y) {
        const platform::ColorRef colour = dc.GetPixel(x, y);
        // Positions for which the context has no pixel to give are skipped.
        if (colour != platform::kInvalidColor)
            dc.SetPixel(x, y, colour ^ 0x00FFFFFFu);
    };
    // Every other pixel along the edges.
    for (int x = rect.left; x < rect.right; x += 2) {
        invert(x, rect.top);
        // In a rectangle one row high the top and bottom edges are the same pixels; a second
        // inversion would wipe out the first. The same holds below for one column.
        if (rect.bottom - 1 > rect.top)
            invert(x, rect.bottom - 1);
    }
    // Starts two rows down and stops before the last row, because the horizontal edges have
    // already inverted the corners.
    for (int y = rect.top + 2; y < rect.bottom - 1; y += 2) {
        invert(rect.left, y);
        if (rect.right - 1 > rect.left)
            invert(rect.right - 1, y);
    }
}

namespace {

// The drawing a list or combo box does unless DrawItem is overridden: one line of text in the
// selected or normal colours.
void DefaultDrawItem(const QWidget* control, const DrawItemInfo& info, const std::string& text) {
    if (info.dc == nullptr)
        return;
    const bool selected = (info.state & kOdsSelected) != 0;
    const platform::ColorRef back = selected ? SysColorHighlight(control) : SysColorWindow(control);
    info.dc->SetBkColor(back);
    info.dc->SetTextColor(selected ? SysColorHighlightText(control) : SysColorWindowText(control));
    // The opaque flag fills the whole rectangle with the background colour set above, which also
    // paints the item when the text is empty; the clip flag cuts long text off at its edge.
    info.dc->ExtTextOut(info.rect.left + 2, info.rect.top, platform::kEtoOpaque | platform::kEtoClipped,
                        &info.rect, text.data(), text.size(), nullptr);
}

int FontLineHeight(const QWidget* widget) {
    return QFontMetrics(widget->font()).height();
}

// Translates the state of Qt's view option into the owner-draw bits. The dc and the rect stay
// unset until PaintOwnerDrawItem fills them in.
DrawItemInfo InfoFor(const QStyleOptionViewItem& option, int row, uintptr_t data) {
    DrawItemInfo info;
    info.itemId = row;
    info.action = kOdaDrawEntire;
    if (option.state & QStyle::State_Selected)
        info.state |= kOdsSelected;
    if (option.state & QStyle::State_HasFocus)
        info.state |= kOdsFocus;
    if (!(option.state & QStyle::State_Enabled))
        info.state |= kOdsDisabled;
    info.itemData = data;
    return info;
}

// The items of an owner-drawn list or combo: as high as the control measures them, drawn by it.
template <class Control>
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    explicit OwnerDrawDelegate(Control* control) : QStyledItemDelegate(control), control_(control) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(option.rect.width(), control_->MeasureItem(index.row()));
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row();
        // The control's DrawItem gets the row as itemId and the row's program data; the context
        // and rectangle are added on the way.
        PaintOwnerDrawItem(*painter, control_, option.rect, [this](DrawItemInfo& info) { control_->DrawItem(info); },
                           InfoFor(option, row, control_->GetItemData(row)));
    }

private:
    Control* control_;
};

// The items of a list with tab stops: each tab moves the text on to the next stop.
class TabStopDelegate : public QStyledItemDelegate {
public:
    explicit TabStopDelegate(ListBox* list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        const QString text = plain.text;
        // The style draws the item with its text removed, which leaves background, selection and
        // focus; the text follows piece by piece.
        plain.text.clear();
        QStyle* style = list_->style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, list_);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect rect = option.rect.adjusted(2, 0, 0, 0);
        const QFontMetrics metrics(option.font);
        int x = 0;
        const QStringList pieces = text.split(QLatin1Char('\t'));
        for (int i = 0; i < pieces.size(); ++i) {
            // With a stop at 50 and a first piece 30 wide, the second piece starts at 50. Two tabs
            // in a row give an empty piece, which still moves on by one stop. x counts from the
            // text's left margin, not from the item's edge.
            if (i > 0)
                x = list_->NextTabStop(x);
            painter->drawText(QRect(rect.left() + x, rect.top(), rect.width() - x, rect.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, pieces[i]);
            x += metrics.horizontalAdvance(pieces[i]);
        }
        painter->restore();
    }

private:
    ListBox* list_;
};

} // namespace

// ---- list box ----

ListBox::ListBox(QWidget* parent, uint32_t style) : QListWidget(parent) {
    SetWindowClassName(this, "ListBox");
    ApplyStyle(style);
    // Qt reports a new current row no matter who caused it. programmatic_ is set around changes
    // made by the methods here, so that the parent hears about those of the user.
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        if (!programmatic_)
            NotifyParent(this, kLbnSelChange);
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { NotifyParent(this, kLbnDblClk); });
    WatchFocus(this, this, kLbnSetFocus, kLbnKillFocus);
}

// Can be called again with other bits. It changes scroll bars, selection mode and drawing; items
// already in the list are not sorted again when kLbsSort is added.
void ListBox::ApplyStyle(uint32_t style) {
    SetWindowStyle(this, style);
    sorted_ = (style & kLbsSort) != 0;
    // Scroll bars as the style asks: a list without WS_HSCROLL never scrolls sideways.
    setHorizontalScrollBarPolicy((style & kWsHScroll) != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const bool ownerDraw = (style & (kLbsOwnerDrawFixed | kLbsOwnerDrawVariable)) != 0;
    if (style & kLbsExtendedSel)
        setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (style & kLbsMultipleSel)
        setSelectionMode(QAbstractItemView::MultiSelection);
    else
        setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate is created only on the change to owner drawing: setItemDelegate does not delete
    // the previous one, and repeated calls would otherwise pile up delegates as children of the
    // list.
    if (ownerDraw && !ownerDraw_)
        setItemDelegate(new OwnerDrawDelegate<ListBox>(this));
    ownerDraw_ = ownerDraw;
    if (ownerDraw_)
        setUniformItemSizes((style & kLbsOwnerDrawVariable) == 0);
    else if ((style & kLbsUseTabStops) != 0 && !tabDelegate_) {
        setItemDelegate(new TabStopDelegate(this));
        tabDelegate_ = true;
    }
}

// The average width of the 52 letters, rounded: a width of 364 gives (364 / 26 + 1) / 2 = (14 + 1)
// / 2 = 7. At least 1, since the tab steps are computed from it.
int ListBox::DialogBaseX() const {
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return std::max(1, (width / 26 + 1) / 2);
}

// Needs kLbsUseTabStops in the style, else the stops stay as they were. Stops are expected in
// ascending order, as NextTabStop takes the first one beyond x.
bool ListBox::SetTabStops(const std::vector<int>& dialogUnits) {
    if ((WindowStyle(this) & kLbsUseTabStops) == 0)
        return false;
    const int baseX = DialogBaseX();
    tabStops_.clear();
    for (const int units : dialogUnits)
        tabStops_.push_back(units * baseX / 4);
    viewport()->update();
    return true;
}

// Answers a position strictly beyond x, so each tab moves the text on even when x is exactly on a
// stop.
int ListBox::NextTabStop(int x) const {
    for (const int stop : tabStops_)
        if (stop > x)
            return stop;
    // Past the last stop (or without stops): every 32 dialog units, as the system places them.
    const int step = std::max(1, tabStops_.size() == 1 ? tabStops_.front() : DialogBaseX() * 8);
    return (x / step + 1) * step;
}

ListBox::~ListBox() = default;

// Sorts only if the list has the sort style, and answers the index where the text ended up, or an
// error from InsertString.
int ListBox::AddString(const std::string& text) {
    if (!sorted_)
        return InsertString(-1, text);
    const QString value = ToQString(text);
    const int place = SortedPlace(count(), value, [this](int i) { return item(i)->text(); });
    return InsertString(place, text);
}

// Puts the text exactly where asked, even in a sorted list; -1 means the end. New items start with
// program data 0. A list at its limit answers kLbErrSpace before the index is looked at.
int ListBox::InsertString(int index, const std::string& text) {
    if (count() >= limit_)
        return kLbErrSpace;
    if (index < -1 || index > count())
        return kLbErr;
    const int at = index == -1 ? count() : index;
    auto* entry = new QListWidgetItem(ToQString(text));
    entry->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(0));
    // Qt can move the current row on an insert or a removal; the flag keeps that from reaching the
    // parent as a selection change.
    programmatic_ = true;
    insertItem(at, entry);
    programmatic_ = false;
    return at;
}

// Answers the number of items left, not an index. takeItem hands the item over to the caller,
// hence the delete.
int ListBox::DeleteString(int index) {
    if (index < 0 || index >= count())
        return kLbErr;
    programmatic_ = true;
    delete takeItem(index);
    programmatic_ = false;
    return count();
}

void ListBox::ResetContent() {
    programmatic_ = true;
    clear();
    programmatic_ = false;
}

int ListBox::GetCount() const {
    return count();
}

// Goes by the selected items and not by the current row, which can exist without being selected.
int ListBox::GetCurSel() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return kLbErr;
    return row(selected.front());
}

// An index out of range, such as -1, removes the selection and answers kLbErr, even when that is
// what the caller wanted.
int ListBox::SetCurSel(int index) {
    programmatic_ = true;
    const bool valid = index >= 0 && index < count();
    if (valid) {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    } else {
        clearSelection();
        // The current row is dropped too, so that a later click on that same row counts as a
        // change and is notified.
        setCurrentRow(-1);
    }
    programmatic_ = false;
    return valid ? index : kLbErr;
}

// Answers the length in bytes of the Windows-1252 text. On a bad index the text is emptied, so the
// overload below returns "" for it.
int ListBox::GetText(int index, std::string& text) const {
    if (index < 0 || index >= count()) {
        text.clear();
        return kLbErr;
    }
    text = ToCp1252(item(index)->text());
    return static_cast<int>(text.size());
}

std::string ListBox::GetText(int index) const {
    std::string text;
    GetText(index, text);
    return text;
}

// A bad index gives kLbErr cast to the unsigned type, which can't be told from an item that stores
// that same value.
uintptr_t ListBox::GetItemData(int index) const {
    if (index < 0 || index >= count())
        return static_cast<uintptr_t>(kLbErr);
    return static_cast<uintptr_t>(item(index)->data(Qt::UserRole).toULongLong());
}

int ListBox::SetItemData(int index, uintptr_t data) {
    if (index < 0 || index >= count())
        return kLbErr;
    // Item data belong to the program: setting them redraws nothing.
    const QSignalBlocker blocker(model());
    item(index)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

// Matches the beginning of an item's text without regard to case. The search starts behind `start`
// and wraps, so passing the last hit finds the next one.
int ListBox::FindString(int start, const std::string& prefix) const {
    const QString value = ToQString(prefix);
    return SearchFrom(count(), start,
                      [&](int i) { return item(i)->text().startsWith(value, Qt::CaseInsensitive); });
}

int ListBox::FindStringExact(int start, const std::string& text) const {
    const QString value = ToQString(text);
    return SearchFrom(count(), start,
                      [&](int i) { return item(i)->text().compare(value, Qt::CaseInsensitive) == 0; });
}

// When nothing matches, the present selection stays.
int ListBox::SelectString(int start, const std::string& prefix) {
    const int found = FindString(start, prefix);
    if (found != kLbErr)
        SetCurSel(found);
    return found;
}

// The item under a point just inside the top left corner is the first visible one; an empty list
// answers 0.
int ListBox::GetTopIndex() const {
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

// The rectangle is in the coordinates of the viewport, so it moves with scrolling;
// InvalidateItemRect passes it to the viewport unchanged.
int ListBox::GetItemRect(int index, QRect& rect) const {
    if (index < 0 || index >= count())
        return kLbErr;
    rect = visualItemRect(item(index));
    return 0;
}

void ListBox::InvalidateItemRect(int index, bool) {
    QRect rect;
    if (GetItemRect(index, rect) != kLbErr)
        viewport()->update(rect);
}

int ListBox::MeasureItem(int) {
    return FontLineHeight(this);
}

void ListBox::DrawItem(const DrawItemInfo& info) {
    DefaultDrawItem(this, info, GetText(info.itemId));
}

// ---- combo box ----

ComboBox::ComboBox(QWidget* parent, uint32_t style) : QComboBox(parent) {
    SetWindowClassName(this, "ComboBox");
    setStyle(ComboStyle());
    // Qt would otherwise add the typed text to the list when Enter is pressed in the edit field.
    setInsertPolicy(QComboBox::NoInsert);
    ApplyStyle(style);
    // activated is sent when the user picks an item, also if it is the one already selected, and
    // not when code sets the index; SetCurSel therefore notifies nobody.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
        NotifyParent(this, kCbnSelChange);
        NotifyParent(this, kCbnSelEndOk);
    });
}

void ComboBox::ApplyStyle(uint32_t style) {
    SetWindowStyle(this, style);
    sorted_ = (style & kCbsSort) != 0;
    const uint32_t kind = style & kCbsTypeMask;
    setEditable(kind == kCbsDropDown || kind == kCbsSimple);
    QLineEdit* edit = lineEdit();
    // Each change to an editable combo makes a new line edit, while a repeated call with the same
    // kind keeps the old one. The comparison with watchedEdit_ keeps that one from being connected
    // twice.
    if (edit != nullptr && edit != watchedEdit_) {
        setCompleter(nullptr); // a drop-down combo does not complete what is typed
        // Typing makes the text the combo's own: no item is selected any more.
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
            if (currentIndex() >= 0) {
                const int cursor = edit->cursorPosition();
                // Clearing the index also clears the edit field, so the text and the cursor are
                // put back afterwards. The combo's own signals are blocked meanwhile, and the
                // parent gets the single kCbnEditChange below.
                const QSignalBlocker blocker(this);
                setCurrentIndex(-1);
                edit->setText(text);
                edit->setCursorPosition(cursor);
            }
            NotifyParent(this, kCbnEditChange);
        });
    }
    watchedEdit_ = edit;
    // The combo takes the focus, with or without an edit field: the field is only its focus proxy's
    // client, and the focus events reach it past any filter.
    if (selfWatcher_ == nullptr)
        selfWatcher_ = WatchFocus(this, this, kCbnSetFocus, kCbnKillFocus);
    const bool ownerDraw = (style & (kCbsOwnerDrawFixed | kCbsOwnerDrawVariable)) != 0;
    if (ownerDraw && !ownerDraw_)
        setItemDelegate(new OwnerDrawDelegate<ComboBox>(this));
    ownerDraw_ = ownerDraw;
}

ComboBox::~ComboBox() = default;

int ComboBox::AddString(const std::string& text) {
    if (!sorted_)
        return InsertString(-1, text);
    const QString value = ToQString(text);
    const int place = SortedPlace(count(), value, [this](int i) { return itemText(i); });
    return InsertString(place, text);
}

// Takes -1 for the end and ignores the sort style, like the list box.
int ComboBox::InsertString(int index, const std::string& text) {
    if (count() >= limit_)
        return kCbErrSpace;
    if (index < -1 || index > count())
        return kCbErr;
    const int at = index == -1 ? count() : index;
    const QSignalBlocker blocker(this);
    const QString editText = isEditable() ? currentText() : QString();
    // Read before the insert, since Qt selects the first item put into an empty combo. An existing
    // selection is left to Qt, which moves its index along when an item goes in before it.
    const bool hadSelection = currentIndex() >= 0;
    insertItem(at, ToQString(text), QVariant::fromValue<qulonglong>(0));
    // An insert into an empty list must not select the new item, nor change the edit text.
    if (!hadSelection) {
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(editText);
    }
    return at;
}

int ComboBox::DeleteString(int index) {
    if (index < 0 || index >= count())
        return kCbErr;
    const QSignalBlocker blocker(this);
    removeItem(index);
    return count();
}

void ComboBox::ResetContent() {
    const QSignalBlocker blocker(this);
    clear();
    if (isEditable())
        setEditText(QString());
}

int ComboBox::GetCount() const {
    return count();
}

int ComboBox::GetCurSel() const {
    return currentIndex() >= 0 ? currentIndex() : kCbErr;
}

// An index out of range clears the selection, and the edit field with it, and answers kCbErr.
int ComboBox::SetCurSel(int index) {
    const QSignalBlocker blocker(this);
    const bool valid = index >= 0 && index < count();
    setCurrentIndex(valid ? index : -1);
    if (!valid && isEditable())
        setEditText(QString());
    // Signals are blocked above, so the repaint is asked for explicitly.
    update();
    return valid ? index : kCbErr;
}

int ComboBox::GetLBText(int index, std::string& text) const {
    if (index < 0 || index >= count()) {
        text.clear();
        return kCbErr;
    }
    text = ToCp1252(itemText(index));
    return static_cast<int>(text.size());
}

std::string ComboBox::GetLBText(int index) const {
    std::string text;
    GetLBText(index, text);
    return text;
}

// Like the list box, answers the error value cast to unsigned for a bad index.
uintptr_t ComboBox::GetItemData(int index) const {
    if (index < 0 || index >= count())
        return static_cast<uintptr_t>(kCbErr);
    return static_cast<uintptr_t>(itemData(index).toULongLong());
}

int ComboBox::SetItemData(int index, uintptr_t data) {
    if (index < 0 || index >= count())
        return kCbErr;
    // The model's change signal is held back, so storing program data neither redraws the combo
    // nor disturbs the edit field.
    const QSignalBlocker blocker(model());
    setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

int ComboBox::FindString(int start, const std::string& prefix) const {
    const QString value = ToQString(prefix);
    return SearchFrom(count(), start, [&](int i) { return itemText(i).startsWith(value, Qt::CaseInsensitive); });
}

int ComboBox::FindStringExact(int start, const std::string& text) const {
    const QString value = ToQString(text);
    return SearchFrom(count(), start,
                      [&](int i) { return itemText(i).compare(value, Qt::CaseInsensitive) == 0; });
}

int ComboBox::SelectString(int start, const std::string& prefix) {
    const int found = FindString(start, prefix);
    if (found != kCbErr)
        SetCurSel(found);
    return found;
}

// dropped_ makes repeated calls harmless: showing an open list or hiding a closed one does nothing
// and sends no notification.
void ComboBox::ShowDropDown(bool show) {
    if (show && !dropped_)
        showPopup();
    else if (!show && dropped_)
        hidePopup();
}

// Turns the height into a number of rows, at least one: 100 pixels with items 16 high give 6. It
// uses the item height of the moment, so it has to be called again after a change of font or
// style.
void ComboBox::SetDroppedHeight(int pixels) {
    droppedHeight_ = pixels;
    const int itemHeight = std::max(1, ownerDraw_ ? MeasureItem(0) : FontLineHeight(this));
    setMaxVisibleItems(std::max(1, pixels / itemHeight));
}

int ComboBox::MeasureItem(int) {
    return FontLineHeight(this);
}

void ComboBox::DrawItem(const DrawItemInfo& info) {
    // An owner-drawn combo with nothing selected asks for item -1, which is drawn as an empty
    // field.
    DefaultDrawItem(this, info, info.itemId >= 0 ? GetLBText(info.itemId) : std::string());
}

void ComboBox::showPopup() {
    // Sent before the list opens, so that the parent can still fill it in its handler.
    NotifyParent(this, kCbnDropDown);
    dropped_ = true;
    QComboBox::showPopup();
}

void ComboBox::hidePopup() {
    QComboBox::hidePopup();
    // Qt may also call this when no list is open; the flag limits kCbnCloseUp to one for each
    // opening. It is cleared before the notification, so a handler already finds the combo closed.
    if (dropped_) {
        dropped_ = false;
        NotifyParent(this, kCbnCloseUp);
    }
}

void ComboBox::paintEvent(QPaintEvent* event) {
    // An editable combo shows its line edit in the field, so only the closed field of one without
    // it has to be drawn by DrawItem.
    if (!ownerDraw_ || isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws frame and arrow without text or icon; the field is then filled by the same
    // DrawItem that paints the rows of the list.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawItemInfo info;
    info.itemId = currentIndex();
    // kOdsComboBoxEdit tells DrawItem that it draws the field and not a row. The field looks
    // selected while the combo has the focus.
    info.state = kOdsComboBoxEdit | (hasFocus() ? kOdsSelected | kOdsFocus : 0u) | (isEnabled() ? 0u : kOdsDisabled);
    info.itemData = info.itemId >= 0 ? GetItemData(info.itemId) : 0;
    PaintOwnerDrawItem(painter, this, field, [this](DrawItemInfo& i) { DrawItem(i); }, info);
}

// ---- up-down control ----

UpDown::UpDown(QWidget* parent, uint32_t style) : QWidget(parent), style_(style) {
    SetWindowStyle(this, style);
    SetWindowClassName(this, "msctls_updown32");
    setFocusPolicy(Qt::NoFocus);
}

// The lower bound may be greater than the upper one, but std::clamp needs them in order, hence min
// and max. The buddy's text is not rewritten until SetPos runs.
void UpDown::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    position_ = std::clamp(position_, std::min(lower_, upper_), std::max(lower_, upper_));
}

void UpDown::SetPos(int position) {
    position_ = std::clamp(position, std::min(lower_, upper_), std::max(lower_, upper_));
    if (buddy_ != nullptr && (style_ & kUdsSetBuddyInt) != 0)
        SetWindowText(buddy_, std::to_string(position_));
}

// What stands in the buddy comes first, because the user may have typed there. It is returned as
// typed, without the range applied; text that is no number falls back on the last position set.
int UpDown::GetPos() const {
    if (buddy_ != nullptr && (style_ & kUdsSetBuddyInt) != 0) {
        bool ok = false;
        const int shown = ToQString(GetWindowText(buddy_)).trimmed().toInt(&ok);
        if (ok)
            return shown;
    }
    return position_;
}

// The old buddy loses the key filter first, and null just detaches. With an align style this also
// moves both widgets, so the buddy must already have its final geometry, and each further call
// narrows it again.
void UpDown::SetBuddy(QWidget* buddy) {
    if (buddy_ != nullptr)
        buddy_->removeEventFilter(this);
    buddy_ = buddy;
    if (buddy_ == nullptr)
        return;
    if ((style_ & kUdsArrowKeys) != 0)
        buddy_->installEventFilter(this);
    if ((style_ & (kUdsAlignRight | kUdsAlignLeft)) != 0) {
        // The arrows take the buddy's height and the end of its width.
        const QRect field = buddy_->geometry();
        const int w = std::min(width(), field.width());
        if ((style_ & kUdsAlignRight) != 0) {
            // QRect's right() is the last pixel inside, hence the + 1. A field at 10 of width 60
            // with arrows 12 wide puts them at 69 + 1 - 12 = 58 and leaves the buddy 48 wide, from
            // 10 to 57.
            setGeometry(field.right() + 1 - w, field.top(), w, field.height());
            buddy_->setGeometry(field.left(), field.top(), field.width() - w, field.height());
        } else {
            setGeometry(field.left(), field.top(), w, field.height());
            buddy_->setGeometry(field.left() + w, field.top(), field.width() - w, field.height());
        }
    }
}

// Takes the sibling created just before this control as its buddy, so it must run after the
// template's controls exist. As the first child it gets none.
void UpDown::TemplateComplete() {
    if ((style_ & kUdsAutoBuddy) == 0 || parentWidget() == nullptr)
        return;
    QWidget* previous = nullptr;
    for (QObject* child : parentWidget()->children()) {
        if (child == this)
            break;
        if (auto* w = qobject_cast<QWidget*>(child); w != nullptr && !w->isWindow())
            previous = w;
    }
    SetBuddy(previous);
}

// Past an end the value wraps to the other one with kUdsWrap and stays at the end without it: in 0
// to 10, a step of 1 from 10 gives 0 or 10. The start is GetPos, so a number typed into the buddy
// counts.
void UpDown::Step(int delta) {
    int next = GetPos() + delta;
    const int low = std::min(lower_, upper_);
    const int high = std::max(lower_, upper_);
    if (next > high)
        next = (style_ & kUdsWrap) != 0 ? low : high;
    else if (next < low)
        next = (style_ & kUdsWrap) != 0 ? high : low;
    SetPos(next);
}

void UpDown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int half = height() / 2;
    for (int i = 0; i < 2; ++i) {
        QStyleOption option;
        option.initFrom(this);
        // The lower button takes the odd pixel: a height of 21 gives 10 and 11.
        option.rect = i == 0 ? QRect(0, 0, width(), half) : QRect(0, half, width(), height() - half);
        option.state |= QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        option.rect.adjust(2, 1, -2, -1);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &option,
                               &painter, this);
    }
}

void UpDown::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    Step(event->position().y() < height() / 2.0 ? 1 : -1);
}

// Watches the buddy's keys, which SetBuddy arranges only with kUdsArrowKeys. Up and Down are
// consumed, so the buddy does not act on them as well.
bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the control classes of dialog templates ----

namespace {

// Created on first use, so classes can be registered from static initialisers in any order, and
// never destroyed, so it stays usable while the program shuts down.
std::map<std::string, ControlFactory>& Factories() {
    static auto* factories = new std::map<std::string, ControlFactory>;
    return *factories;
}

// Maps just a to z, so the result does not depend on the locale. A null name gives "", which
// matches no built-in class.
std::string UpperName(const char* name) {
    std::string key = name != nullptr ? name : "";
    for (char& c : key) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

// Kinds without a case of their own become push buttons. Apart from the group box, each widget
// made here is a QAbstractButton, which the cast at the end relies on.
QWidget* MakeButton(QWidget* parent, const DialogItem& item) {
    const uint32_t kind = item.style & kBsTypeMask;
    QWidget* widget = nullptr;
    switch (kind) {
    case kBsCheckBox:
    case kBsAutoCheckBox:
    case kBs3State:
    case kBsAuto3State: {
        auto* box = new CheckBox(parent, kind == kBsAutoCheckBox || kind == kBsAuto3State,
                                 kind == kBs3State || kind == kBsAuto3State);
        if (item.style & kBsLeftText)
            box->setLayoutDirection(Qt::RightToLeft);
        widget = box;
        break;
    }
    case kBsRadioButton:
    case kBsAutoRadioButton: {
        auto* radio = new RadioButton(parent, kind == kBsAutoRadioButton);
        if (item.style & kBsLeftText)
            radio->setLayoutDirection(Qt::RightToLeft);
        widget = radio;
        break;
    }
    case kBsGroupBox: {
        auto* group = new QGroupBox(parent);
        // A group box only frames its neighbours: it takes neither clicks nor the focus.
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        group->setFocusPolicy(Qt::NoFocus);
        // Returns before the click connection, because a group box is no QAbstractButton.
        return group;
    }
    default: {
        auto* button = new QPushButton(parent);
        // In a Qt dialog push buttons are automatic defaults, and Enter would go to the focused
        // one; here only the template's default button is marked.
        button->setAutoDefault(false);
        button->setDefault(kind == kBsDefPushButton);
        widget = button;
        break;
    }
    }
    auto* button = static_cast<QAbstractButton*>(widget);
    QObject::connect(button, &QAbstractButton::clicked, button, [button] { NotifyParent(button, kBnClicked); });
    return widget;
}

QWidget* MakeEdit(QWidget* parent, const DialogItem& item) {
    if (item.style & kEsMultiline) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly((item.style & kEsReadOnly) != 0);
        // Tab moves on to the next control instead of typing a tab into the text.
        edit->setTabChangesFocus(true);
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { NotifyParent(edit, kEnChange); });
        WatchFocus(edit, edit, kEnSetFocus, kEnKillFocus);
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly((item.style & kEsReadOnly) != 0);
    if (item.style & kEsPassword)
        edit->setEchoMode(QLineEdit::Password);
    if (item.style & kEsNumber)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setAlignment(item.style & kEsRight    ? Qt::AlignRight
                       : item.style & kEsCenter ? Qt::AlignHCenter
                                                : Qt::AlignLeft);
    // textChanged is also emitted when code sets the text, so the parent gets kEnChange for that
    // as well.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { NotifyParent(edit, kEnChange); });
    WatchFocus(edit, edit, kEnSetFocus, kEnKillFocus);
    return edit;
}

// The rectangle and frame kinds become plain frames that let mouse clicks through; every other
// kind becomes a text label.
QWidget* MakeStatic(QWidget* parent, const DialogItem& item) {
    const uint32_t kind = item.style & kSsTypeMask;
    switch (kind) {
    case kSsBlackRect:
    case kSsGrayRect:
    case kSsWhiteRect:
    case kSsBlackFrame:
    case kSsGrayFrame:
    case kSsWhiteFrame:
    case kSsEtchedHorz:
    case kSsEtchedVert:
    case kSsEtchedFrame: {
        auto* frame = new QFrame(parent);
        if (kind == kSsEtchedHorz)
            frame->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        else if (kind == kSsEtchedVert)
            frame->setFrameStyle(QFrame::VLine | QFrame::Sunken);
        else if (kind == kSsEtchedFrame || kind >= kSsBlackFrame)
            frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        else
            frame->setFrameStyle(QFrame::Panel | QFrame::Plain);
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        return frame;
    }
    default:
        break;
    }
    auto* label = new QLabel(parent);
    label->setAlignment((kind == kSsCenter  ? Qt::AlignHCenter
                         : kind == kSsRight ? Qt::AlignRight
                                            : Qt::AlignLeft) |
                        Qt::AlignTop);
    // Only the three plain text kinds break their lines. The choice is also kept in a property,
    // where it outlasts a later change to the label's own setting.
    label->setWordWrap(kind == kSsLeft || kind == kSsCenter || kind == kSsRight);
    label->setProperty("kdw.wraps", label->wordWrap());
    if (item.style & kSsSunken)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setProperty("kdw.prefix", (item.style & kSsNoPrefix) == 0);
    return label;
}

QWidget* MakeScrollBar(QWidget* parent, const DialogItem& item) {
    auto* bar = new QScrollBar((item.style & kSbsVert) ? Qt::Vertical : Qt::Horizontal, parent);
    // Qt's own default range would end at 99.
    bar->setRange(0, 100);
    return bar;
}

} // namespace

// Registering a name again replaces its factory. Case does not matter, and a built-in name may be
// taken over, since CreateControl asks the factories first.
void RegisterControlClass(const char* className, ControlFactory factory) {
    Factories()[UpperName(className)] = std::move(factory);
}

bool IsControlClassRegistered(const char* className) {
    // Upper case, to match UpperName. This list and the branches of CreateControl have to name the
    // same classes, or a template's class is reported as known and then not created.
    static const char* const kBuiltIn[] = {"BUTTON",         "EDIT",          "STATIC",       "LISTBOX",
                                           "COMBOBOX",       "SCROLLBAR",     "MSCTLS_UPDOWN32",
                                           "SYSTREEVIEW32", "SYSLISTVIEW32"};
    const std::string name = UpperName(className);
    for (const char* builtIn : kBuiltIn)
        if (name == builtIn)
            return true;
    return Factories().count(name) != 0;
}

// Answers null for an unknown class or when a factory returns null, so callers have to check. The
// widget belongs to `parent` as far as its maker passed that on.
QWidget* CreateControl(QWidget* parent, const DialogItem& item) {
    const std::string name = UpperName(item.className);
    QWidget* widget = nullptr;
    const auto custom = Factories().find(name);
    if (custom != Factories().end())
        widget = custom->second(parent, item);
    else if (name == "BUTTON")
        widget = MakeButton(parent, item);
    else if (name == "EDIT")
        widget = MakeEdit(parent, item);
    else if (name == "STATIC")
        widget = MakeStatic(parent, item);
    else if (name == "LISTBOX")
        widget = new ListBox(parent, item.style);
    else if (name == "COMBOBOX")
        widget = new ComboBox(parent, item.style);
    else if (name == "SCROLLBAR")
        widget = MakeScrollBar(parent, item);
    else if (name == "MSCTLS_UPDOWN32")
        widget = new UpDown(parent, item.style);
    else if (name == "SYSTREEVIEW32")
        widget = new TreeCtrl(parent, item.style);
    else if (name == "SYSLISTVIEW32")
        widget = new ListCtrl(parent, item.style);
    if (widget != nullptr) {
        // Done after construction and for factory-made widgets too, so a factory need not set
        // these itself. A constructor can't yet read its control id from the widget. The class
        // name is kept as the template spells it and replaces the one a constructor may have set.
        SetWindowStyle(widget, item.style);
        SetControlId(widget, item.id);
        SetWindowClassName(widget, item.className);
    }
    return widget;
}

} // namespace ui
