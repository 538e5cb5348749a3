// The coordinate fields of the status bar: typed points in the three modes with their prefixes, the
// locks that constrain the cursor, Enter, texts that are no numbers, the shown position and the
// layout of labels, lock boxes and fields.
#include <QTest>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AppTesting.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/KddbRecords.h"
#include "platform/UiTesting.h"
#include "Resources/ResourceIds.h"
#include "Resources/Resources.h"
#include "Shell/CoordDialog.h"
#include "Shell/FieldEdit.h"

namespace {

// The point that relative and polar input is measured from. Its two coordinates differ, so a
// mix-up of x and y shows in the results.
constexpr double kMx = 100, kMy = 50; // the magnetic point

// Stands in for the view side of the fields. It answers their questions from plain members that a
// test can change, and records the points, pointer moves, cursor updates and beeps they send, so
// that a test can check them afterwards.
class FakeCoordHost : public CoordFieldsHost {
public:
    Drawing* ActiveDrawing() override { return drawing; }
    bool MagneticPoint(double* x, double* y) override {
        if (!hasDocument)
            return false;
        *x = kMx, *y = kMy;
        return true;
    }
    uint32_t SnapMode() override { return snapMode; }
    void EnterTypedPoint(const ViewEventRecord& record) override { points.push_back(record); }
    // The position is written even when the answer is false, so a caller has to go by the returned
    // value and not by the coordinates.
    bool PointerInActiveView(int* x, int* y) override {
        *x = 7, *y = 9;
        return pointerInView;
    }
    void OnViewMouse(const ViewEventRecord& record) override { moves.push_back(record); }
    void UpdateCursorPosition() override { ++cursorUpdates; }
    void Beep() override { ++beeps; }

    Drawing* drawing = nullptr;
    bool hasDocument = true;
    // Has neither the 0x2000 nor the 0x4000 bit set, so the fields start in absolute mode.
    uint32_t snapMode = 4097;
    bool pointerInView = false;
    std::vector<ViewEventRecord> points;
    std::vector<ViewEventRecord> moves;
    int cursorUpdates = 0;
    int beeps = 0;
};

// Runs the real fields against a real drawing, with only the host faked. SetUp needs its order:
// resources before the fields that take their labels from them, the settings file before the App
// that is given its path, and the host before Create.
class CoordFieldsTest : public ui::testing::WindowTest {
protected:
    void SetUp() override {
        ui::testing::WindowTest::SetUp();
        kdw::RegisterResources();
        std::filesystem::copy_file(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI", folder.File("KDW30.INI"));
        app = AppNewEx(nullptr, nullptr, folder.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app, nullptr);
        host.drawing = AppDrawingNew(app, 1);
        ASSERT_NE(host.drawing, nullptr);
        statusBar = std::make_unique<QWidget>();
        // Not deleted by the fixture: the fields are created inside the status bar widget and go
        // with it.
        fields = new CCoordDialog();
        fields->SetHost(&host);
        ASSERT_EQ(fields->Create(statusBar.get()), 1);
        statusBar->show();
    }
    void TearDown() override {
        // The fields go first, while the drawing they work with still exists, then the drawing,
        // and last the App it belongs to.
        statusBar.reset();
        DrawingDispose(&host.drawing);
        AppDispose(&app);
        ui::testing::WindowTest::TearDown();
    }
    void Type(const char* first, const char* second) {
        fields->Field(0)->setText(QString::fromUtf8(first));
        fields->Field(1)->setText(QString::fromUtf8(second));
    }
    void Lock(int index) {
        // The click toggles, so the box has to be unlocked beforehand. A failing assertion in here
        // leaves only this helper, and the test that called it goes on.
        QTest::mouseClick(fields->LockBox(index), Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_TRUE(fields->IsLocked(index));
    }

    kdwtest::ProgramFolder folder;
    App* app = nullptr;
    FakeCoordHost host;
    std::unique_ptr<QWidget> statusBar;
    CCoordDialog* fields = nullptr;
};

// One pair of typed texts with the point expected from it. The polar member is the return value of
// ReadTypedPoint, 1 when the texts were taken as distance and angle; ok tells whether both could
// be read.
struct TypedCase {
    unsigned mode;
    const char* first;
    const char* second;
    double x, y;
    int polar;
    bool ok;
};

TEST_F(CoordFieldsTest, ReadTypedPointInTheThreeModes) {
    // A prefix overrides the mode: "@" measures from the magnetic point, "$" from the origin, and
    // ">" makes the pair distance and angle. So ">5" with "90" in absolute mode goes 5 straight up
    // from (100, 50) to (100, 55). Blanks before and after a prefix are skipped.
    const TypedCase cases[] = {
        {kdw::kIdsCoordAbsolute, "10", "20", 10, 20, 0, true},
        {kdw::kIdsCoordAbsolute, "@10", "20", kMx + 10, 20, 0, true},
        {kdw::kIdsCoordAbsolute, "  $ 10", "@ 5", 10, kMy + 5, 0, true},
        {kdw::kIdsCoordAbsolute, ">5", "90", kMx, kMy + 5, 1, true},
        {kdw::kIdsCoordRelative, "10", "20", kMx + 10, kMy + 20, 0, true},
        {kdw::kIdsCoordRelative, "$10", "-20", 10, kMy - 20, 0, true},
        {kdw::kIdsCoordPolar, "5", "90", kMx, kMy + 5, 1, true},
        {kdw::kIdsCoordPolar, "2", "180", kMx - 2, kMy, 1, true},
        {kdw::kIdsCoordPolar, "0", "45", kMx, kMy, 1, true},      // the magnetic point itself
        {kdw::kIdsCoordPolar, "0", "nothing", kMx, kMy, 1, true}, // the angle is not read then
        {kdw::kIdsCoordPolar, "5", "$20", 5, 20, 0, true},        // "$": both absolute lengths
        {kdw::kIdsCoordPolar, "@5", "$20", kMx + 5, 20, 0, true},
        // Texts that are no numbers give no point.
        {kdw::kIdsCoordAbsolute, "abc", "20", 0, 0, 0, false},
        {kdw::kIdsCoordAbsolute, "10", "", 0, 0, 0, false},
        {kdw::kIdsCoordAbsolute, "@", "20", 0, 0, 0, false},
        {kdw::kIdsCoordRelative, "10", "x", 0, 0, 0, false},
        {kdw::kIdsCoordPolar, "five", "90", 0, 0, 1, false},
        {kdw::kIdsCoordPolar, "5", "north", 0, 0, 1, false},
    };
    for (const TypedCase& c : cases) {
        fields->SetMode(c.mode);
        Type(c.first, c.second);
        // The start values are all wrong on purpose, ok being the opposite of what is expected. A
        // call that left an output unwritten would fail, and unreadable texts must give 0, 0.
        double x = -1, y = -1;
        bool ok = !c.ok;
        EXPECT_EQ(fields->ReadTypedPoint(&x, &y, &ok), c.polar) << c.first << " " << c.second;
        EXPECT_EQ(ok, c.ok) << c.first << " " << c.second;
        EXPECT_NEAR(x, c.x, 1e-9) << c.first << " " << c.second;
        EXPECT_NEAR(y, c.y, 1e-9) << c.first << " " << c.second;
    }
}

TEST_F(CoordFieldsTest, WithoutADrawingTheTypedPointIsTheOrigin) {
    // Put back at the end, because TearDown disposes of the drawing through the host.
    Drawing* drawing = host.drawing;
    host.drawing = nullptr;
    fields->SetMode(kdw::kIdsCoordPolar);
    Type("5", "90");
    double x = -1, y = -1;
    // The third argument may be left out. The return value still tells that the mode is polar,
    // although nothing was computed.
    EXPECT_EQ(fields->ReadTypedPoint(&x, &y), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    host.drawing = drawing;
}

// A cursor position before and after ApplyLocks, with the typed texts and the fields that are
// locked.
struct LockCase {
    unsigned mode;
    const char* first;
    const char* second;
    bool lock1, lock2;
    double vx, vy; // the cursor before
    double x, y;   // and after
};

TEST_F(CoordFieldsTest, ApplyLocksInTheThreeModes) {
    // With distance 5 locked, the cursor at offset (6, 8) from the magnetic point is 10 away, so
    // the offset is halved to (3, 4). With angle 90 locked, offset (3, 4) keeps its length 5 and
    // becomes (0, 5), while (3, -4) lies on the other side and becomes (0, -5). A cursor on the
    // magnetic point has no direction of its own and here moves along angle 0.
    const LockCase cases[] = {
        {kdw::kIdsCoordAbsolute, "10", "20", false, true, 3, 4, 3, 20},
        {kdw::kIdsCoordAbsolute, "10", "20", true, false, 3, 4, 10, 4},
        {kdw::kIdsCoordAbsolute, "10", "20", true, true, 3, 4, 10, 20},
        {kdw::kIdsCoordRelative, "5", "0", true, false, 3, 4, kMx + 5, 4},
        {kdw::kIdsCoordRelative, "5", "-5", false, true, 3, 4, 3, kMy - 5},
        // Distance locked: onto the circle in the cursor's own direction.
        {kdw::kIdsCoordPolar, "5", "0", true, false, kMx + 6, kMy + 8, kMx + 3, kMy + 4},
        {kdw::kIdsCoordPolar, "5", "0", true, false, kMx, kMy, kMx + 5, kMy},
        // Angle locked: onto the line in the typed direction, keeping distance and side.
        {kdw::kIdsCoordPolar, "1", "90", false, true, kMx + 3, kMy + 4, kMx, kMy + 5},
        {kdw::kIdsCoordPolar, "1", "90", false, true, kMx + 3, kMy - 4, kMx, kMy - 5},
        // Texts that are no numbers move nothing.
        {kdw::kIdsCoordAbsolute, "abc", "20", true, false, 3, 4, 3, 4},
        {kdw::kIdsCoordAbsolute, "10", "?", false, true, 3, 4, 3, 4},
        {kdw::kIdsCoordPolar, "", "90", true, false, kMx + 6, kMy + 8, kMx + 6, kMy + 8},
        {kdw::kIdsCoordPolar, "5", "up", false, true, kMx + 3, kMy + 4, kMx + 3, kMy + 4},
    };
    for (const LockCase& c : cases) {
        // Releases the locks of the case before. Otherwise the click in Lock would open a box that
        // is still locked.
        fields->OnCancel();
        fields->SetMode(c.mode);
        Type(c.first, c.second);
        if (c.lock1)
            Lock(0);
        if (c.lock2)
            Lock(1);
        Vertex vertex{};
        // The locks work in the plane only, so z has to come through unchanged.
        vertex.x = c.vx, vertex.y = c.vy, vertex.z = 7;
        fields->ApplyLocks(&vertex);
        EXPECT_NEAR(vertex.x, c.x, 1e-9) << c.first << " " << c.second << " " << c.lock1 << c.lock2;
        EXPECT_NEAR(vertex.y, c.y, 1e-9) << c.first << " " << c.second << " " << c.lock1 << c.lock2;
        EXPECT_EQ(vertex.z, 7);
    }
}

TEST_F(CoordFieldsTest, LockBoxesCycleBetweenUnlockedAndLocked) {
    Lock(0);
    // The second click on the same box opens it again, as there are only the two states.
    QTest::mouseClick(fields->LockBox(0), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(fields->IsLocked(0));
    EXPECT_EQ(fields->LockBox(0)->State(), 0);
    Lock(1);
    fields->OnCancel();
    EXPECT_FALSE(fields->IsLocked(1));
    EXPECT_EQ(fields->LockBox(1)->State(), 0);
    // No lock: the cursor is left alone.
    Type("1", "2");
    Vertex vertex{};
    vertex.x = 3, vertex.y = 4;
    fields->ApplyLocks(&vertex);
    EXPECT_EQ(vertex.x, 3);
    EXPECT_EQ(vertex.y, 4);
}

TEST_F(CoordFieldsTest, EnterSendsTheTypedPointAndAPointerMove) {
    fields->SetMode(kdw::kIdsCoordAbsolute);
    Type("10", "@5");
    // Enter in a field leads to the same action as OnOK, which the rest of the test calls
    // directly.
    QTest::keyClick(fields->Field(0), Qt::Key_Return);
    ASSERT_EQ(host.points.size(), 1u);
    EXPECT_EQ(host.points[0].code, kViewEventTypedPoint);
    EXPECT_EQ(host.points[0].sender, kViewEventSender);
    EXPECT_EQ(host.points[0].px, 10);
    EXPECT_EQ(host.points[0].py, kMy + 5);
    EXPECT_EQ(host.points[0].pz, 0);
    EXPECT_TRUE(host.moves.empty()); // the pointer is not over the view
    host.pointerInView = true;
    fields->OnOK();
    // The move carries the pointer's place in the view, 7 and 9 from the fake host, and not the
    // typed point. It is sent only while the pointer is over the view.
    ASSERT_EQ(host.moves.size(), 1u);
    EXPECT_EQ(host.moves[0].code, kViewEventMouse);
    EXPECT_EQ(host.moves[0].message, kMouseMove);
    EXPECT_EQ(host.moves[0].x, 7);
    EXPECT_EQ(host.moves[0].y, 9);
    EXPECT_EQ(host.beeps, 0);
    // A text that is no number: a beep and no point.
    Type("ten", "5");
    fields->OnOK();
    // Still the two points from Enter and the first OnOK, so the unreadable text added none.
    EXPECT_EQ(host.points.size(), 2u);
    EXPECT_EQ(host.beeps, 1);
}

TEST_F(CoordFieldsTest, ShownPositionsReadBackAsThePosition) {
    for (unsigned mode : {kdw::kIdsCoordAbsolute, kdw::kIdsCoordRelative, kdw::kIdsCoordPolar}) {
        fields->SetMode(mode);
        Vertex vertex{};
        // An offset of (-3, 4): shown as distance 5 in polar mode, with an angle beyond 90
        // degrees, so an angle that lost its quadrant would not read back.
        vertex.x = kMx - 3, vertex.y = kMy + 4;
        fields->ShowPosition(&vertex);
        double x = 0, y = 0;
        bool ok = false;
        fields->ReadTypedPoint(&x, &y, &ok);
        EXPECT_TRUE(ok) << mode;
        // The tolerance is wider than for typed numbers because the shown text is rounded.
        EXPECT_NEAR(x, vertex.x, 1e-3) << mode << " " << fields->Field(0)->text().toStdString();
        EXPECT_NEAR(y, vertex.y, 1e-3) << mode << " " << fields->Field(1)->text().toStdString();
    }
    fields->SetMode(kdw::kIdsCoordPolar);
    Vertex vertex{};
    vertex.x = kMx, vertex.y = kMy + 5;
    fields->ShowPosition(&vertex);
    double shown = 0;
    // The text is read back with the drawing's own conversion, as it is written in the drawing's
    // number format.
    ASSERT_TRUE(DrawingStdTextToNumeric(host.drawing, fields->Field(0)->text().toUtf8().constData(), &shown, 0));
    EXPECT_NEAR(shown, 5, 1e-6);
    // A locked field keeps its text; without a document nothing is shown.
    Lock(0);
    fields->Field(0)->setText("8");
    // The distance would now be 9, so the 8 can only stay because the field is locked.
    vertex.y = kMy + 9;
    fields->ShowPosition(&vertex);
    EXPECT_EQ(fields->Field(0)->text(), "8");
    host.hasDocument = false;
    const QString second = fields->Field(1)->text();
    // Moving x changes the angle, and the second field is not locked. Its text would change if the
    // missing document did not stop the update.
    vertex.x = 0;
    fields->ShowPosition(&vertex);
    EXPECT_EQ(fields->Field(1)->text(), second);
}

TEST_F(CoordFieldsTest, TheModeFollowsTheSnapMode) {
    EXPECT_EQ(fields->Mode(), kdw::kIdsCoordAbsolute);
    EXPECT_EQ(fields->Label(0), "X");
    EXPECT_EQ(fields->Label(1), "Y");
    const int updates = host.cursorUpdates;
    // With both bits set relative mode wins. 0x4000 alone gives polar, and neither of them
    // absolute.
    host.snapMode = 0x2000 | 0x4000;
    fields->UpdateMode();
    EXPECT_EQ(fields->Mode(), kdw::kIdsCoordRelative);
    // Label returns the bytes as they are stored, so the plus-minus sign is the single byte B1 and
    // not its UTF-8 form.
    EXPECT_EQ(fields->Label(0), "\xb1X"); // the string table is in Windows-1252
    host.snapMode = 0x4000;
    fields->UpdateMode();
    EXPECT_EQ(fields->Mode(), kdw::kIdsCoordPolar);
    EXPECT_EQ(fields->Label(1), "Ang");
    fields->UpdateMode(); // unchanged: no update
    // Three calls but two changes of mode: only a change makes the host update the cursor
    // position.
    EXPECT_EQ(host.cursorUpdates, updates + 2);
}

TEST_F(CoordFieldsTest, LabelsLockBoxesAndFieldsSitLeftToRight) {
    QRect needed;
    // Places the labels, lock boxes and fields and also returns the space they take, so it has to
    // run before any rectangle is read.
    fields->LayOutFields(&needed);
    const QRect label1 = fields->LabelRect(0), label2 = fields->LabelRect(1);
    const QRect field1 = fields->Field(0)->geometry(), field2 = fields->Field(1)->geometry();
    const QRect box1 = fields->LockBox(0)->geometry(), box2 = fields->LockBox(1)->geometry();
    EXPECT_EQ(label1.left(), 3);
    // QRect::right() is the last pixel inside, left + width - 1, so the 1 steps past the label and
    // the 2 is the gap.
    EXPECT_EQ(field1.left(), label1.right() + 1 + 2);
    // The box begins 10 pixels left of the field and is 8 wide, so it ends 3 pixels before the
    // field, exactly on the label's last column.
    EXPECT_EQ(box1, QRect(field1.left() - 10, 1, 8, 8)); // the label's top-right corner
    EXPECT_EQ(label2.left(), field1.right() + 1 + 2);
    EXPECT_EQ(box2, QRect(field2.left() - 10, 1, 8, 8));
    // The needed width ends with the second field, and the height is that of a field plus 2
    // pixels.
    EXPECT_EQ(needed, QRect(0, 0, field2.right() + 1, field1.height() + 2));
    EXPECT_EQ(fields->Field(0)->maxLength(), 16);
    EXPECT_EQ(ui::ControlId(fields->Field(1)), static_cast<int>(kdw::kIdCoordField2));
    EXPECT_EQ(ui::ControlId(fields->LockBox(0)), 104);
}

} // namespace
