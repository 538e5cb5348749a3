// Opens the entity property sheet as the editor's Properties command does, on a selected line
// (General, Pen and Brush), on a selected text (Text) and on a selected block insertion (Block
// Insertion), shows every page in turn and saves a picture of the sheet per page as a user sees it:
// grabbed from the screen on a display (Xvfb), rendered by the widgets on the offscreen platform.
//
//   KdPropSheetShots --out DIR [--compare DIR]
//
// With --compare each picture is compared with the one of the same name in that folder; a picture
// that differs (in size, or in more than 0.5 % of its pixels by more than 40 in a channel) is kept
// in DIR with a difference picture beside it, and the program ends with status 1.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../SheetWorld.h"
#include "kdprop/GraphicPropertySheet.h"
#include "kdprop/PropLibrary.h"

#include "platform/ModalRunner.h"
#include "platform/TimeService.h"

namespace {

struct Shot {
    std::string name;
    QImage image;
};

QImage Grab(QWidget& window) {
    QCoreApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return window.grab().toImage();
    // What the display shows: the window's pixels from the screen.
    QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    return screen->grabWindow(window.winId()).toImage();
}

// Runs the sheet for the selected graphics of the world and takes one picture per page.
void ShootSheet(kdprop::test::SheetWorld& world, const std::vector<std::string>& names, std::vector<Shot>& shots) {
    CGraphicPropertySheet* sheet =
        InitGraphicPropertySheet(nullptr, world.app, world.drawing, world.root, GF_SELECTED);
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(world.root, &cursor, 0, GF_SELECTED); g != nullptr;
         g = GraphicNext(world.root, &cursor, 0, GF_SELECTED))
        AddGraphicPropertyPage(world.app, g, sheet);
    ui::TestModalRunner runner;
    runner.onUnexpected = [](const std::string& what) { std::fprintf(stderr, "unexpected: %s\n", what.c_str()); };
    runner.ExpectDialog([&](ui::Dialog&) {
        if (!QTest::qWaitForWindowExposed(sheet))
            std::fprintf(stderr, "the sheet was not shown\n");
        for (int i = 0; i < sheet->GetPageCount() && i < static_cast<int>(names.size()); ++i) {
            if (names[static_cast<std::size_t>(i)].empty())
                continue; // the same General page again
            sheet->SetActivePage(i);
            for (int pass = 0; pass < 5; ++pass)
                QCoreApplication::processEvents();
            shots.push_back({names[static_cast<std::size_t>(i)], Grab(*sheet)});
        }
        sheet->EndDialog(static_cast<int>(ui::kIdCancel));
    });
    sheet->DoModal();
    delete sheet;
}

// The share of pixels that differ clearly, and a picture of where.
double Difference(const QImage& a, const QImage& b, QImage& where) {
    where = QImage(a.size(), QImage::Format_RGB32);
    where.fill(Qt::white);
    long long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40 ||
                std::abs(qBlue(p) - qBlue(q)) > 40) {
                ++differing;
                where.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    return static_cast<double>(differing) / (static_cast<double>(a.width()) * a.height());
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::string out;
    std::string compare;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--out")
            out = argv[i + 1];
        else if (option == "--compare")
            compare = argv[i + 1];
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: KdPropSheetShots --out DIR [--compare DIR]\n");
        return 2;
    }
    QDir().mkpath(QString::fromStdString(out));
    ui::TimeService::Instance().SetManual(true);
    PropPageInit();
    std::vector<Shot> shots;
    {
        QTemporaryDir folder;
        kdprop::test::SheetWorld world(folder.path().toStdString());
        world.AddLine(0, 0, 10, 5, 0x0000FF);
        ShootSheet(world, {"line-general", "line-pen", "line-brush"}, shots);
    }
    {
        QTemporaryDir folder;
        kdprop::test::SheetWorld world(folder.path().toStdString());
        world.AddText("Zandorin", 2.0);
        ShootSheet(world, {"", "text"}, shots);
    }
    {
        QTemporaryDir folder;
        kdprop::test::SheetWorld world(folder.path().toStdString());
        world.AddInsertion(nullptr);
        ShootSheet(world, {"", "insertion"}, shots);
    }
    int status = 0;
    for (const Shot& shot : shots) {
        const QString file = QString::fromStdString(out + "/" + shot.name + ".png");
        if (shot.image.isNull() || !shot.image.save(file)) {
            std::fprintf(stderr, "%s: no picture\n", shot.name.c_str());
            status = 1;
            continue;
        }
        if (compare.empty())
            continue;
        const QImage golden(QString::fromStdString(compare + "/" + shot.name + ".png"));
        const QImage got = shot.image.convertToFormat(QImage::Format_RGB32);
        if (golden.isNull() || golden.size() != got.size()) {
            std::fprintf(stderr, "%s: %dx%d, the golden picture is %dx%d\n", shot.name.c_str(), got.width(),
                         got.height(), golden.width(), golden.height());
            status = 1;
            continue;
        }
        QImage where;
        const double share = Difference(got, golden.convertToFormat(QImage::Format_RGB32), where);
        if (share > 0.005) {
            where.save(QString::fromStdString(out + "/" + shot.name + "-difference.png"));
            std::fprintf(stderr, "%s: %.2f %% of the pixels differ\n", shot.name.c_str(), share * 100);
            status = 1;
        }
    }
    ui::TimeService::Instance().SetManual(false);
    return status;
}
