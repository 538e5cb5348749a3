/*
 * Drives a check list box inside a real, shown window and compares item states, hit tests, repaint
 * regions and painted pixels with what is expected. The fixture builds a new window and list for
 * each test, lets pending events run, and offers the helpers that turn the list into an image and
 * the system window colour into a comparable pixel. Geometry is worked out from the list's own
 * item height, so the expectations follow whatever font is in use. The icon test first registers a
 * picture as a program resource, while the blank-square test needs a process where that has not
 * happened.
 */
#include <QBuffer>
#include <QPaintEvent>
#include <QPainter>

#include "kdprop/CheckListBox.h"

#include "platform/Resources.h"
#include "platform/UiResources.h"
#include "platform/UiTesting.h"

namespace {

class CheckListTest : public ui::testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window.resize(200, 200);
        list = new CCheckListBox(&window);
        list->setGeometry(10, 10, 150, 120);
        window.show();
        // Delivers the pending show and layout events, so a test starts with a list that is
        // already laid out.
        QCoreApplication::processEvents();
    }
    // The pixels the list shows.
    QImage Shown() { return list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // qRgb gives an opaque pixel, which is also what an RGB32 image returns, so the two can be
    // compared directly.
    QRgb WindowColour() {
        const platform::ColorRef c = ui::SysColorWindow(list);
        return qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
    }
    QWidget window;
    // Owned by the window as its Qt parent, so the fixture does not delete it.
    CCheckListBox* list = nullptr;
};

// Catches the parts of the list that are repainted.
class PaintSpy : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the paint event go on to the list; true would swallow it and
        // nothing would be drawn.
        return false;
    }
    QRegion painted;
};

TEST_F(CheckListTest, ItemsCarryTheirCheckStateInTheirData) {
    EXPECT_EQ(list->AddString("first", 0), 0);
    EXPECT_EQ(list->AddString("second", 1), 1);
    // The index of an insert is not used: the text is added at the end.
    EXPECT_EQ(list->InsertString(0, "third", 1), 2);
    EXPECT_EQ(list->GetText(2), "third");
    EXPECT_EQ(list->IsItemChecked(0), 0);
    EXPECT_EQ(list->IsItemChecked(1), 1);
    EXPECT_EQ(list->GetItemData(1), 1u);
    // An index past the end reads as unchecked.
    EXPECT_EQ(list->IsItemChecked(7), 0);
    list->ToggleItem(0);
    list->ToggleItem(1);
    EXPECT_EQ(list->IsItemChecked(0), 1);
    EXPECT_EQ(list->IsItemChecked(1), 0);
    EXPECT_EQ(list->InvalidateItem(9, 0), 0);
    EXPECT_EQ(list->InvalidateItem(1, 0), 1);

    // A sorted list inserts in its order; a full one refuses and sets no state.
    CCheckListBox sorted(&window, CCheckListBox::kDefaultStyle | ui::kLbsSort);
    sorted.AddString("b", 0);
    sorted.AddString("d", 0);
    // "c" sorts between "b" and "d", so the answer is 1, and the check state has to land at that
    // index.
    EXPECT_EQ(sorted.InsertString(0, "c", 1), 1);
    EXPECT_EQ(sorted.IsItemChecked(1), 1);
    sorted.SetItemLimit(3);
    // "a" would have sorted to index 0. Finding index 0 unchecked below shows that the refused
    // insert did not put its state on "b".
    EXPECT_EQ(sorted.AddString("a", 1), ui::kLbErrSpace);
    EXPECT_EQ(sorted.GetCount(), 3);
    EXPECT_EQ(sorted.IsItemChecked(0), 0);
}

TEST_F(CheckListTest, TogglingRepaintsOnlyThatItem) {
    for (const char* text : {"one", "two", "three"})
        list->AddString(text, 0);
    PaintSpy spy;
    list->viewport()->installEventFilter(&spy);
    QCoreApplication::processEvents(); // the list's own layout and first paint
    // Forgets what was painted so far, so the region holds just what the toggle causes.
    spy.painted = QRegion();
    list->ToggleItem(1);
    QCoreApplication::processEvents();
    QRect second;
    list->GetItemRect(1, second);
    // Equality fails both when a neighbour is repainted and when part of the item is left out.
    EXPECT_EQ(spy.painted, QRegion(second));
}

TEST_F(CheckListTest, ItemsAreAsHighAsTheLetterMAndClicksToggleTheItemUnderThem) {
    for (const char* text : {"one", "two", "three"})
        list->AddString(text, 0);
    QCoreApplication::processEvents();
    const int height = list->ItemHeight();
    EXPECT_GT(height, 8);
    EXPECT_EQ(list->MeasureItem(0), height);
    QRect rect;
    list->GetItemRect(1, rect);
    EXPECT_EQ(rect.height(), height);
    EXPECT_EQ(rect.top(), height);

    EXPECT_EQ(list->ItemFromPoint(QPoint(5, height + 1), 0), 1);
    // Three items end at 3 * height, so this point lies below the last one. With 0 as the last
    // argument that is -1; with 1 it is the item count, 3.
    EXPECT_EQ(list->ItemFromPoint(QPoint(5, 3 * height + 2), 0), -1);
    EXPECT_EQ(list->ItemFromPoint(QPoint(5, 3 * height + 2), 1), 3);
    // Points outside the list answer -1 even with 1 as the last argument.
    EXPECT_EQ(list->ItemFromPoint(QPoint(-5, 5), 1), -1);
    EXPECT_EQ(list->ItemFromPoint(QPoint(5, 10000), 1), -1);

    // A click on the text toggles the mark and selects the item; below the last item, nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(60, height + height / 2));
    EXPECT_EQ(list->IsItemChecked(1), 1);
    EXPECT_EQ(list->GetCurSel(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(60, 3 * height + 5));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->IsItemChecked(i), i == 1 ? 1 : 0);
}

// Before any test registers the icon (each test runs in a process of its own).
TEST_F(CheckListTest, WithoutTheIconTheSquaresAreBlank) {
    list->AddString("checked", 1);
    list->AddString("unchecked", 0);
    const int height = list->ItemHeight();
    platform::Rect check;
    ASSERT_EQ(list->GetCheckRect(0, check), 0);
    const int frame = CCheckListBox::kDialogFrame;
    // The square is inset by the frame on each side. With a height of 20 and a frame of 3, it
    // would run from 3 to 17.
    EXPECT_EQ(check, (platform::Rect{frame, frame, height - frame, height - frame}));
    EXPECT_EQ(list->GetCheckRect(5, check), -1);
    const QImage shown = Shown();
    for (int item = 0; item < 2; ++item) {
        for (int y = frame; y < height - frame; ++y) {
            for (int x = frame; x < height - frame; ++x)
                ASSERT_EQ(shown.pixel(x, item * height + y), WindowColour()) << item << " " << x << "," << y;
        }
    }
}

TEST_F(CheckListTest, TheProgramsIconMarksCheckedItems) {
    // A 12 x 12 red mark whose top left pixel is transparent.
    QImage icon(12, 12, QImage::Format_ARGB32);
    icon.fill(qRgba(255, 0, 0, 255));
    // The transparent corner shows whether the list's background stays visible through the icon.
    icon.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(icon.save(&buffer, "PNG"));
    platform::RegisterDataResource("KdPropCheckTest", "ICON", "W95CHECK", png.constData(),
                                   static_cast<std::size_t>(png.size()));
    ASSERT_TRUE(ui::AddResourceModule("KdPropCheckTest"));

    list->AddString("checked", 1);
    list->AddString("unchecked", 0);
    const int height = list->ItemHeight();
    platform::Rect check;
    ASSERT_EQ(list->GetCheckRect(1, check), 0);
    // Integer division puts an odd leftover pixel below the mark: a height of 17 gives a margin of
    // 2, so the mark covers 2 to 14 and leaves 3.
    const int margin = (height - 12) / 2;
    EXPECT_EQ(check, (platform::Rect{margin, height + margin, margin + 12, height + margin + 12}));
    list->viewport()->repaint();
    const QImage shown = Shown();
    EXPECT_EQ(shown.pixel(margin + 6, margin + 6), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(margin, margin), WindowColour()); // through the transparent pixel
    EXPECT_EQ(shown.pixel(margin + 6, height + margin + 6), WindowColour());
    // The text stands right of the square.
    bool inked = false;
    // The search starts beyond the icon's width and a frame on both sides. A pixel that is neither
    // background nor icon red counts as text.
    for (int x = 12 + 2 * CCheckListBox::kDialogFrame; x < 100 && !inked; ++x) {
        for (int y = 0; y < height && !inked; ++y)
            inked = shown.pixel(x, y) != WindowColour() && shown.pixel(x, y) != qRgb(255, 0, 0);
    }
    EXPECT_TRUE(inked);
}

} // namespace
