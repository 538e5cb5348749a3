// The tool bars' pictures: image numbers to strips and strip bitmaps, the strips rendered from the
// artwork (a picture at every named place, magenta elsewhere, the monochrome set without colour),
// the shared lists with their references, the switches of $BWBUTTONS and $LARGEBUTTONS, the
// button frames and picture places, and the framed bitmap button drawn on a raster context.
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>
#include <set>

#include "AppTesting.h"
#include "Common/VariableIds.h"
#include "platform/DeviceContext.h"
#include "platform/TimeService.h"
#include "platform/UiTesting.h"
#include "Resources/Artwork.h"
#include "Resources/Resources.h"
#include "Shell/CoordDialog.h"
#include "Shell/DockManager.h"
#include "Shell/EditBar.h"
#include "Shell/FramedBitmapButton.h"
#include "Shell/MainFrame.h"
#include "Shell/ToolBar.h"
#include "Shell/ToolBarImages.h"

namespace {

// The same grey as the face in kColours, 192 being 0xC0, with full alpha so that it compares equal
// to pixels passed through Opaque.
constexpr QRgb kFace = 0xFFC0C0C0;

// Face, shadow and highlight come first and differ from each other, so a frame test can tell which
// of them was drawn.
const ButtonColours kColours{platform::Rgb(192, 192, 192), platform::Rgb(128, 128, 128),
                             platform::Rgb(255, 255, 255), platform::Rgb(0, 0, 0), platform::Rgb(0, 0, 0)};

// qRgb values carry an alpha of 0xFF. Setting it in the pixel too leaves only the colour to be
// compared.
QRgb Opaque(QRgb pixel) {
    return pixel | 0xFF000000u;
}

// The colour is taken apart and rebuilt by channel, which also gives it the full alpha the pixel
// comparisons expect.
QRgb ColourOf(platform::ColorRef c) {
    return qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

// Whether a place of a strip bitmap holds any drawn pixel.
bool HasPicture(const QImage& strip, int place, QSize size) {
    // Place 3 of a strip with pictures 16 wide begins at x = 48. The strip must be at least (place
    // + 1) widths wide, as the loop does not check it.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (Opaque(strip.pixel(place * size.width() + x, y)) != kdw::kStripTransparent)
                return true;
    return false;
}

// The monochrome switch, the picture size and the strip lists are static state of CToolBarImages,
// shared by all bars and tests. The fixture sets them to small, coloured and empty on both sides
// of each test.
class ToolBarImagesTest : public ui::testing::WindowTest {
protected:
    void SetUp() override {
        ui::testing::WindowTest::SetUp();
        kdw::RegisterResources();
        CToolBarImages::SetMonochrome(false);
        CToolBarImages::SetPictureSize(QSize(16, 15));
        CToolBarImages::FreeAll();
    }
    // A test may end with large pictures or loaded lists, and tests outside this fixture would
    // otherwise start with them.
    void TearDown() override {
        CToolBarImages::SetMonochrome(false);
        CToolBarImages::SetPictureSize(QSize(16, 15));
        CToolBarImages::FreeAll();
        ui::testing::WindowTest::TearDown();
    }
};

TEST(ToolBarImageNumbers, NumbersLieInStripsOfTwenty) {
    struct Case {
        int image;
        bool valid;
        int strip, place;
    };
    // Numbers start at 1, so the strip is (image - 1) / 20 + 1 and the place the remainder: 46
    // gives 45 / 20 = 2, thus strip 3, place 5. Eight strips of twenty end at 160.
    const Case cases[] = {
        {1, true, 1, 0},   {20, true, 1, 19},  {21, true, 2, 0},   {46, true, 3, 5},
        {85, true, 5, 4},  {141, true, 8, 0},  {160, true, 8, 19}, {0, false, 0, 0},
        {-1, false, 0, 0}, {161, false, 0, 0}, {434, false, 0, 0},
    };
    for (const Case& c : cases) {
        int strip = 0, place = 0;
        EXPECT_EQ(CToolBarImages::Locate(c.image, &strip, &place), c.valid) << c.image;
        // For a number without a strip only the result counts; strip and place are not looked at.
        if (c.valid) {
            EXPECT_EQ(strip, c.strip) << c.image;
            EXPECT_EQ(place, c.place) << c.image;
        }
    }
}

TEST(ToolBarImageNumbers, NamesGiveNumbersAndPlacesInTheStrips) {
    struct Case {
        const char* name;
        int image;
        int strip, place; // 0, 0: no strip
    };
    // "cancel" and "LINEWEIGHT" are found in lower and upper case. ViewRulers has a number, 166,
    // but lies past the last strip, while an unknown name gives 0.
    const Case cases[] = {
        {"AlignBottom", 1, 1, 0},  {"cancel", 20, 1, 19},
        {"Line", 85, 5, 4},        {"LINEWEIGHT", 160, 8, 19},
        {"X", 65, 4, 4},           {"FontFace", 158, 8, 17},
        {"ViewRulers", 166, 0, 0}, {"NoSuchPicture", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const int image = kdw::FindImageName(c.name);
        EXPECT_EQ(image, c.image) << c.name;
        // Both start at 0 because the cases without a strip expect 0, 0 after a failed Locate as
        // well.
        int strip = 0, place = 0;
        EXPECT_EQ(CToolBarImages::Locate(image, &strip, &place), c.strip != 0) << c.name;
        EXPECT_EQ(strip, c.strip) << c.name;
        EXPECT_EQ(place, c.place) << c.name;
    }
}

TEST(ToolBarImageNumbers, StripsHaveABitmapPerSizeAndColourSet) {
    struct Case {
        int strip;
        bool large, monochrome;
        unsigned id;
    };
    // The numbers run on from 28673: strip - 1 is added, then 8 for monochrome and 16 for large.
    // Strip 8, large and monochrome, is 28673 + 7 + 8 + 16 = 28704.
    const Case cases[] = {
        {1, false, false, 28673}, {8, false, false, 28680}, {1, false, true, 28681}, {8, false, true, 28688},
        {1, true, false, 28689},  {8, true, false, 28696},  {1, true, true, 28697},  {8, true, true, 28704},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kdw::StripBitmapId(c.strip, c.large, c.monochrome), c.id)
            << c.strip << c.large << c.monochrome;
}

TEST_F(ToolBarImagesTest, EveryNamedPlaceHasItsPictureInEachStripBitmap) {
    for (const bool large : {false, true}) {
        const QSize size = large ? QSize(24, 23) : QSize(16, 15);
        for (const bool monochrome : {false, true}) {
            // Colour is gathered over all strips of a set, since the set as a whole must have
            // some, not each strip.
            bool coloured = false;
            for (int strip = 1; strip <= kdw::kStripCount; ++strip) {
                const QImage bitmap =
                    kdw::LoadBitmapResource(kdw::StripBitmapId(strip, large, monochrome), kFace);
                // The size has to be right before any pixel is read, as the loops below run over
                // twenty full places.
                ASSERT_EQ(bitmap.size(), QSize(size.width() * 20, size.height())) << strip;
                for (int place = 0; place < 20; ++place) {
                    // The reverse of Locate: strip 4, place 4 gives 3 * 20 + 4 + 1 = 65.
                    const int image = (strip - 1) * 20 + place + 1;
                    // The placeholder places of the name list and nothing else are empty.
                    const bool placeholder = image == 65 || image == 155 || image == 156;
                    EXPECT_EQ(HasPicture(bitmap, place, size), !placeholder) << image << " large " << large;
                }
                for (int y = 0; y < bitmap.height(); ++y) {
                    for (int x = 0; x < bitmap.width(); ++x) {
                        const QRgb pixel = Opaque(bitmap.pixel(x, y));
                        // The transparent magenta is itself no grey and fills the space around the
                        // pictures in both sets, so it must be skipped or the monochrome set would
                        // count as coloured.
                        if (pixel != kdw::kStripTransparent &&
                            (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel)))
                            coloured = true;
                    }
                }
            }
            // The monochrome set has only black, grey and white (blended with the grey face).
            EXPECT_EQ(coloured, !monochrome) << "large " << large;
        }
    }
    // The sheet of New leaves its left edge transparent.
    EXPECT_EQ(Opaque(kdw::LoadBitmapResource(28673, kFace).pixel(0, 7)), kdw::kStripTransparent);
    // The strip bitmaps take the 32 numbers 28673 to 28704. The number on either side must give a
    // null image.
    EXPECT_TRUE(kdw::LoadBitmapResource(28672, kFace).isNull());
    EXPECT_TRUE(kdw::LoadBitmapResource(28705, kFace).isNull());
    EXPECT_EQ(kdw::LoadBitmapResource(kdw::kIdbOk, kFace).size(), QSize(16, 16));
    EXPECT_FALSE(kdw::LoadIconResource(kdw::kIdiFlyOutMark).isNull());
    EXPECT_TRUE(kdw::LoadIconResource(334).isNull());
}

TEST_F(ToolBarImagesTest, BarsShareReferenceCountedListsFreedOnASizeChangeAndAReset) {
    // The last number of a record is its image. 1 and 2 lie in strip 1 and 45 in strip 3. 3 and 4
    // would lie in strip 1 too, but belong to a separator and a control button, so the count there
    // is 2, not 4.
    const kdw::ToolButtonRecord records[] = {
        {0, 0, 100, 0, 1}, {0, 0, 101, 0, 2},     {0, 0, 102, 0, 45},
        {15, 0, 0, 0, 3},  {2, 0, 103, 32015, 4}, {0, 0, 104, 0, 0},
    };
    // The first two bars live on the heap so that the test can destroy them at a chosen point and
    // watch their references go.
    auto first = std::make_unique<CVORNToolBar>();
    ASSERT_TRUE(first->SetButtons(records));
    // Separators, control buttons and buttons without a picture hold no strip.
    EXPECT_EQ(CToolBarImages::References(1), 2);
    EXPECT_EQ(CToolBarImages::References(3), 1);
    auto second = std::make_unique<CVORNToolBar>();
    ASSERT_TRUE(second->SetButtons(records));
    EXPECT_EQ(CToolBarImages::References(1), 4);
    // A list is made when it is first drawn from.
    EXPECT_EQ(CToolBarImages::LoadedFrom(1), 0u);
    ASSERT_NE(CToolBarImages::List(1), nullptr);
    EXPECT_EQ(CToolBarImages::LoadedFrom(1), 28673u);
    // The pointer is good only while the list exists. It must not be used after the last reference
    // is gone or the size has changed.
    const QImage* list = CToolBarImages::List(1);
    EXPECT_EQ(list->size(), QSize(320, 15));
    EXPECT_EQ(qAlpha(list->pixel(0, 7)), 0); // magenta became transparent
    // A replaced button gives its reference back.
    ASSERT_TRUE(second->SetButton({0, 0, 105, 0, 150}, 0));
    EXPECT_EQ(CToolBarImages::References(1), 3);
    EXPECT_EQ(CToolBarImages::References(8), 1);
    // The first bar gives back two references to strip 1 and the second its remaining one, which
    // takes the count from 3 to 0.
    first.reset();
    second.reset();
    EXPECT_EQ(CToolBarImages::References(1), 0);
    EXPECT_EQ(CToolBarImages::LoadedFrom(1), 0u); // freed with its last reference

    CVORNToolBar bar;
    ASSERT_TRUE(bar.SetButtons(records));
    // The list is loaded at the small size first; otherwise there would be nothing for the size
    // change to free.
    CToolBarImages::List(1);
    // The picture size is shared, so giving one bar pictures of 24 by 23 discards the lists. The
    // next List call makes them from the large bitmap, 28689, and 20 * 24 pixels wide.
    bar.SetSizes(30, 29, 24, 23);
    EXPECT_EQ(CToolBarImages::LoadedFrom(1), 0u);
    CToolBarImages::List(1);
    EXPECT_EQ(CToolBarImages::LoadedFrom(1), 28689u);
    EXPECT_EQ(CToolBarImages::List(1)->size(), QSize(480, 23));
    // A reset drops the loaded pictures but not the references, so the bar can draw again without
    // setting its buttons anew.
    bar.ResetImages();
    EXPECT_EQ(CToolBarImages::LoadedFrom(1), 0u);
    EXPECT_EQ(CToolBarImages::References(1), 2); // the bar still holds its strips
}

TEST_F(ToolBarImagesTest, ButtonsDrawTheirPicturesCentredAndNumbersOutsideTheStripsNone) {
    // One button with a picture, one with a number just past the last strip, and one whose name is
    // unknown.
    const kdw::ToolButtonRecord records[] = {
        {0, 0, 100, 0, 46}, {0, 0, 101, 0, 161}, {0, 0, 102, 0, 0, "NoSuchPicture"}};
    CVORNToolBar bar;
    ASSERT_TRUE(bar.SetButtons(records));
    // The number 161 is turned into 0, no picture, when the buttons are set, not only when they
    // are drawn.
    EXPECT_EQ(bar.Button(1)->image, 0);
    const QRect r(0, 0, 22, 21);
    const auto draw = [&](int index, uint8_t state) {
        QImage image(22, 21, QImage::Format_RGB32);
        image.fill(Qt::white);
        platform::RasterContext dc(image);
        // The state is changed in a copy, so the bar's own button stays as it was for the next
        // call.
        CToolButton look = *bar.Button(index);
        look.state = state;
        bar.DrawButton(dc, look, r, kColours);
        return image;
    };
    // Nothing but the frame's colours inside a button without a picture.
    for (int index : {1, 2}) {
        const QImage image = draw(index, 0);
        // The area checked, x 3 to 17 and y 3 to 16, lies inside the frame. A set with the face as
        // its single member proves that not one pixel of a picture was drawn.
        std::set<QRgb> colours;
        for (int y = 3; y < 17; ++y)
            for (int x = 3; x < 18; ++x)
                colours.insert(image.pixel(x, y) | 0xFF000000u);
        EXPECT_EQ(colours, std::set<QRgb>{kFace}) << index;
    }
    // The context made here lives until the end of the statement, which is long enough for the
    // call. Numbers without a strip are refused with false.
    EXPECT_FALSE(CToolBarImages::Draw(*std::make_unique<platform::RasterContext>(), 0, 0, 0));
    EXPECT_FALSE(CToolBarImages::Draw(*std::make_unique<platform::RasterContext>(), 161, 0, 0));
    // The Single Line picture's end point (a red square) sits where the centred picture puts it,
    // one pixel further when checked and two when pressed.
    struct Case {
        uint8_t state;
        QPoint origin;
    };
    // Six pixels are spare each way in a button of 22 by 21, yet the picture starts at 2, not 3,
    // from the left. Pressed wins over checked: both together shift by two pixels, not three.
    const Case cases[] = {{0, {2, 3}},
                          {kButtonChecked, {3, 4}},
                          {kButtonPressed, {4, 5}},
                          {kButtonPressed | kButtonChecked, {4, 5}}};
    for (const Case& c : cases) {
        EXPECT_EQ(CVORNToolBar::PictureOrigin(r, QSize(16, 15), c.state), c.origin) << int(c.state);
        const QImage image = draw(0, c.state);
        // The red square is at (2, 12) within the picture, so in the plain state it is read at (4,
        // 15) of the button.
        const QRgb endPoint = image.pixel(c.origin + QPoint(2, 12)) | 0xFF000000u;
        EXPECT_EQ(endPoint, qRgb(255, 0, 0)) << int(c.state);
    }
    EXPECT_EQ(CVORNToolBar::PictureOrigin(QRect(0, 0, 30, 29), QSize(24, 23), 0), QPoint(2, 3));
}

// The owner of a bar: the commands it was sent.
class CommandSink : public QWidget, public ui::Wnd {
public:
    // QWidget comes first in the list of bases and is therefore constructed by the time its
    // pointer is handed to ui::Wnd.
    CommandSink() : ui::Wnd(this) {}
    bool OnCommand(uintptr_t wparam, intptr_t) override {
        // The whole wparam is kept, not just the low word, so a notification code in the upper
        // half would make the comparison with 32803 fail.
        commands.push_back(static_cast<unsigned>(wparam));
        return true;
    }
    std::vector<unsigned> commands;
};

TEST_F(ToolBarImagesTest, AFlyOutMenuShowsTheToolsOfItsBarAsButtons) {
    CommandSink owner;
    owner.resize(900, 200);
    const auto make = [&owner](int index) {
        for (const kdw::ToolBarRecord& layout : kdw::ToolBarLayout()) {
            if (layout.index != index)
                continue;
            auto* bar = new CVORNToolBar();
            EXPECT_TRUE(bar->Create(&owner, 0x40002818, 59424u + static_cast<unsigned>(index)));
            // The owner is the window that gets the bar's commands, which is how the choice from
            // the menu reaches the sink.
            bar->SetOwner(&owner);
            EXPECT_TRUE(bar->SetButtons(layout.buttons));
            bar->SetAlignment(0x2000);
            return bar;
        }
        // Both returns of the lambda must have the same type, so the null pointer needs the cast.
        return static_cast<CVORNToolBar*>(nullptr);
    };
    CVORNToolBar* insert = make(2);
    CVORNToolBar* line = make(4);
    ASSERT_TRUE(insert != nullptr && line != nullptr);
    owner.show();
    // Collected while the menu is open and checked after it has closed, when the menu itself can
    // no longer be asked.
    struct Seen {
        int items = 0;
        std::vector<QRect> geometry;
        QImage image;
    } seen;
    // While the menu is open: its items are buttons, one under the other; the polygon is chosen.
    QTimer watcher;
    // The menu opens and closes within the Advance call below, so the test cannot look at it with
    // statements of its own. The timer does, trying again every 5 ms until a visible menu is
    // found.
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&seen, &watcher] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible())
            return;
        // The timer is stopped before anything else, or a further tick during the grab or the
        // click could add the geometry twice.
        watcher.stop();
        seen.items = static_cast<int>(menu->actions().size());
        for (QAction* action : menu->actions())
            seen.geometry.push_back(menu->actionGeometry(action));
        // The picture has to be taken before the click, which chooses an item and closes the menu.
        seen.image = menu->grab().toImage();
        QTest::mouseClick(menu, Qt::LeftButton, {}, seen.geometry[2].center());
    });
    watcher.start();
    const int flyOut = 3;
    // The button is only pressed here and released at the very end: the fly-out belongs to a press
    // that is held.
    QTest::mousePress(insert, Qt::LeftButton, {}, insert->CurrentRect(flyOut).center());
    // The service's clock is moved on by the delay, so the test does not have to wait for it.
    ui::TimeService::Instance().Advance(CVORNToolBar::kFlyOutDelay);
    ASSERT_EQ(seen.items, 10);
    for (size_t i = 0; i < seen.geometry.size(); ++i) {
        EXPECT_EQ(seen.geometry[i].size(), QSize(22, 21)) << i;
        EXPECT_EQ(seen.geometry[i].left(), seen.geometry[0].left()) << i;
        if (i > 0) {
            // QRect::bottom() is the last row inside the rectangle, so an item that follows
            // without a gap starts one further down.
            EXPECT_EQ(seen.geometry[i].top(), seen.geometry[i - 1].bottom() + 1) << i;
        }
    }
    // The first item shows the Single Line picture: its red end point where the picture is centred.
    const QPoint origin = CVORNToolBar::PictureOrigin(seen.geometry[0], QSize(16, 15), 0);
    EXPECT_EQ(seen.image.pixel(origin + QPoint(2, 12)) | 0xFF000000u, qRgb(255, 0, 0));
    // The fly-out button takes over the command and the picture of the chosen tool, and the owner
    // has been sent that command exactly once.
    EXPECT_EQ(insert->Button(flyOut)->command, 32803);
    EXPECT_EQ(insert->Button(flyOut)->image, 48); // the polygon
    EXPECT_EQ(owner.commands, std::vector<unsigned>{32803});
    QTest::mouseRelease(insert, Qt::LeftButton, {}, insert->CurrentRect(flyOut).center());
}

TEST(ButtonFrame, RaisedCheckedAndPressedFrames) {
    // A 0 in the last two fields means that the pixel is not checked. It cannot be mistaken for a
    // colour, as the colours here have full alpha.
    struct Case {
        uint8_t state;
        QRgb topLeftInside; // the pixel inside the outline at the top left
        QRgb secondRow;     // one further in
        QRgb bottomRightInside;
    };
    const QRgb face = ColourOf(kColours.face), shadow = ColourOf(kColours.shadow),
               light = ColourOf(kColours.highlight);
    const Case cases[] = {
        {0, light, face, shadow},
        {kButtonChecked, shadow, 0, 0},
        {kButtonPressed, shadow, shadow, face},
    };
    for (const Case& c : cases) {
        QImage image(22, 21, QImage::Format_RGB32);
        // Blue is not among the button colours, so a pixel the frame leaves undrawn cannot pass
        // for one of them.
        image.fill(Qt::blue);
        platform::RasterContext dc(image);
        CVORNToolBar::DrawButtonFrame(dc, {0, 0, 22, 21}, c.state, kColours);
        EXPECT_EQ(image.pixel(0, 0) | 0xFF000000u, qRgb(0, 0, 0)) << int(c.state); // the shared outline
        EXPECT_EQ(image.pixel(21, 20) | 0xFF000000u, qRgb(0, 0, 0)) << int(c.state);
        // The outline takes row 0 and column 21. Row 1 and column 20 are therefore the first
        // pixels inside it at the top and on the right.
        EXPECT_EQ(image.pixel(10, 1) | 0xFF000000u, c.topLeftInside) << int(c.state);
        if (c.secondRow != 0) {
            EXPECT_EQ(image.pixel(10, 2) | 0xFF000000u, c.secondRow) << int(c.state);
        }
        if (c.bottomRightInside != 0) {
            EXPECT_EQ(image.pixel(20, 10) | 0xFF000000u, c.bottomRightInside) << int(c.state);
        }
        if (c.state == kButtonChecked) {
            // A dither of white and the highlight colour.
            EXPECT_NE(image.pixel(10, 10), QRgb(0)) << int(c.state);
            // kColours has a white highlight, so both colours of the dither are white and it does
            // not matter which of them falls on this pixel.
            EXPECT_EQ(image.pixel(10, 10) | 0xFF000000u, qRgb(255, 255, 255));
        }
    }
}

// A bitmap of four coloured quarters.
platform::BitmapPtr Quarters(int side) {
    // Red and green lie above blue and yellow. As each corner has its own colour, a picture that
    // is mirrored, cut off or not stretched can be told apart. The side has to be even for equal
    // quarters.
    platform::BitmapPtr bitmap = platform::CreateCompatibleBitmap(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            bitmap->SetPixel(x, y,
                             y < side / 2
                                 ? (x < side / 2 ? platform::Rgb(255, 0, 0) : platform::Rgb(0, 255, 0))
                                 : (x < side / 2 ? platform::Rgb(0, 0, 255) : platform::Rgb(255, 255, 0)));
    return bitmap;
}

// With a single colour any stretching gives the same pixels, so a test can read the middle of the
// button without knowing the scale.
platform::BitmapPtr Solid(platform::ColorRef colour) {
    platform::BitmapPtr bitmap = platform::CreateCompatibleBitmap(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap->SetPixel(x, y, colour);
    return bitmap;
}

class FramedBitmapButtonTest : public ui::testing::WindowTest {
protected:
    // Calls DrawItem directly with a hand-made item, so the button need not be shown or really
    // pressed or focused. The item only points to the local context, which is enough as it is used
    // during the call alone.
    QImage Draw(unsigned state, QSize size = QSize(30, 20)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        platform::RasterContext dc(image);
        ui::DrawItemInfo info;
        info.dc = &dc;
        info.state = state;
        info.rect = {0, 0, size.width(), size.height()};
        button.DrawItem(info);
        return image;
    }
    // Each test gets a new fixture and with it a button without bitmaps.
    CFramedBitmapButton button;
};

TEST_F(FramedBitmapButtonTest, OnlyTheNormalBitmapShowsInEveryStateAndPressedTheFrameSinks) {
    button.SetBitmap(CFramedBitmapButton::kNormal, Solid(platform::Rgb(255, 0, 0)));
    // The button draws with its own colours here, not with kColours, so the edges are compared
    // with the set asked of the button.
    const ButtonColours colours = ButtonColours::Of(&button);
    for (unsigned state :
         {0u, ui::kOdsSelected, ui::kOdsFocus, ui::kOdsDisabled, ui::kOdsSelected | ui::kOdsFocus}) {
        const QImage image = Draw(state);
        EXPECT_EQ(image.pixel(15, 10) | 0xFF000000u, qRgb(255, 0, 0)) << state;
        // Sunken when selected (the shadow inside the outline at the top), raised otherwise.
        const platform::ColorRef edge = state & ui::kOdsSelected ? colours.shadow : colours.highlight;
        // Row 1 is the first below the outline. Focus and disabled alone leave it light; only the
        // selected bit makes it dark.
        EXPECT_EQ(image.pixel(15, 1) | 0xFF000000u, ColourOf(edge)) << state;
    }
}

TEST_F(FramedBitmapButtonTest, TheBitmapOfTheStateShowsWhenItIsThere) {
    button.SetBitmap(CFramedBitmapButton::kNormal, Solid(platform::Rgb(255, 0, 0)));
    button.SetBitmap(CFramedBitmapButton::kSelected, Solid(platform::Rgb(0, 255, 0)));
    button.SetBitmap(CFramedBitmapButton::kFocused, Solid(platform::Rgb(0, 0, 255)));
    button.SetBitmap(CFramedBitmapButton::kDisabled, Solid(platform::Rgb(255, 255, 0)));
    struct Case {
        unsigned state;
        QRgb shown;
    };
    // The order is selected, focused, disabled, then normal. Each row drops the state that won in
    // the row before it.
    const Case cases[] = {
        {0, qRgb(255, 0, 0)},
        {ui::kOdsSelected | ui::kOdsFocus | ui::kOdsDisabled, qRgb(0, 255, 0)}, // selected comes first
        {ui::kOdsFocus | ui::kOdsDisabled, qRgb(0, 0, 255)},
        {ui::kOdsDisabled, qRgb(255, 255, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Draw(c.state).pixel(15, 10) | 0xFF000000u, c.shown) << c.state;
}

TEST_F(FramedBitmapButtonTest, SmallerAndLargerBitmapsAreStretchedToTheButtonLessThreePixels) {
    // Side 4 has to be enlarged and side 64 reduced to fill the same 24 by 14 pixels, which is 30
    // by 20 less three on each side.
    for (int side : {4, 64}) {
        button.SetBitmap(CFramedBitmapButton::kNormal, Quarters(side));
        const QImage image = Draw(0);
        // Inside: (3, 3) to (26, 16).
        EXPECT_EQ(image.pixel(3, 3) | 0xFF000000u, qRgb(255, 0, 0)) << side;
        EXPECT_EQ(image.pixel(26, 3) | 0xFF000000u, qRgb(0, 255, 0)) << side;
        EXPECT_EQ(image.pixel(3, 16) | 0xFF000000u, qRgb(0, 0, 255)) << side;
        EXPECT_EQ(image.pixel(26, 16) | 0xFF000000u, qRgb(255, 255, 0)) << side;
        // The frame around it stays the frame's.
        for (QPoint outside : {QPoint(2, 10), QPoint(27, 10), QPoint(15, 2), QPoint(15, 17)})
            EXPECT_NE(image.pixel(outside) | 0xFF000000u, image.pixel(15, 10) | 0xFF000000u) << side;
        // The quarters meet in the middle of the inside: 24 / 2 = 12 columns make 3 to 14 the left
        // half, and 14 / 2 = 7 rows make 3 to 9 the upper one. Pure red and yellow on neighbouring
        // pixels also show that the stretching does not blend colours.
        EXPECT_EQ(image.pixel(14, 9) | 0xFF000000u, qRgb(255, 0, 0)) << side;
        EXPECT_EQ(image.pixel(15, 10) | 0xFF000000u, qRgb(255, 255, 0)) << side;
    }
}

TEST_F(FramedBitmapButtonTest, LoadingNeedsTheNormalBitmap) {
    kdw::RegisterResources();
    // The bitmap for the selected state exists, but without a normal one the whole call fails and
    // the normal place stays empty.
    EXPECT_FALSE(button.LoadBitmaps(999, kdw::kIdbOkSelected, 0, 0));
    EXPECT_EQ(button.Bitmap(CFramedBitmapButton::kNormal), nullptr);
    // A 0 stands for no bitmap and is no failure: the disabled state simply stays without one.
    EXPECT_TRUE(button.LoadBitmaps(kdw::kIdbOk, kdw::kIdbOkSelected, kdw::kIdbOkFocused, 0));
    EXPECT_EQ(button.Bitmap(CFramedBitmapButton::kNormal)->Width(), kdw::kOkBitmapSize);
    EXPECT_NE(button.Bitmap(CFramedBitmapButton::kFocused), nullptr);
    EXPECT_EQ(button.Bitmap(CFramedBitmapButton::kDisabled), nullptr);
}

} // namespace

namespace {

using kdwtest::AppTest;

TEST_F(AppTest, ColourSetAndButtonSizeVariablesSwitchTheStrips) {
    ASSERT_TRUE(Start());
    CMainFrame* frame = app->MainFrame();
    // The cast gives null when the bar with this number is missing or of another class, and the
    // assertion then ends the test before it is used.
    auto* standard = dynamic_cast<CVORNToolBar*>(frame->Docking()->BarWidget(59434));
    ASSERT_NE(standard, nullptr);
    struct Case {
        int large, monochrome;
        unsigned strip1;
    };
    // Each row changes one of the two variables, and the last returns to the start, so every
    // switch is seen in both directions. The numbers are 28673 plus 8 for monochrome plus 16 for
    // large.
    const Case cases[] = {{0, 0, 28673}, {0, 1, 28681}, {1, 1, 28697}, {1, 0, 28689}, {0, 0, 28673}};
    for (const Case& c : cases) {
        app->SetSysInt(var::kLargeButtons, c.large);
        app->SetSysInt(var::kBwButtons, c.monochrome);
        standard->repaint(); // draws from the strip lists, made again after the switch
        // List makes the strip if the repaint has not, so the number read next is that of a bitmap
        // loaded under the new settings.
        ASSERT_NE(CToolBarImages::List(1), nullptr);
        EXPECT_EQ(CToolBarImages::LoadedFrom(1), c.strip1) << c.large << c.monochrome;
        EXPECT_EQ(CToolBarImages::Monochrome(), c.monochrome != 0);
    }
    // The edit bar's and the coordinate fields' default buttons carry their bitmaps.
    auto* ok = dynamic_cast<CFramedBitmapButton*>(frame->EditBar()->findChild<QPushButton*>());
    ASSERT_NE(ok, nullptr);
    EXPECT_NE(ok->Bitmap(CFramedBitmapButton::kNormal), nullptr);
    ASSERT_NE(frame->CoordFields(), nullptr);
    CFramedBitmapButton* enter = frame->CoordFields()->DefaultButton();
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(ui::ControlId(enter), 1);
    EXPECT_NE(enter->Bitmap(CFramedBitmapButton::kSelected), nullptr);
    EXPECT_LT(enter->geometry().bottom(), 0); // outside the visible area
}

} // namespace
