// The paper lists of the Paper page: the printer's papers with their names and the custom entry,
// and the sheet sizes of the engine's paper table matched within 4 mm on paper.
#include <gtest/gtest.h>

#include <string>

#include "kddb/App.h"
#include "kddb/Paper.h"
#include "kddb/Table.h"
#include "Model/PageLayout.h"
#include "Print/PaperListPrinter.h"
#include "Print/PaperListSheet.h"
#include "Resources/Resources.h"
#include "Tools/EngineFixture.h"
#include "View/FakePrinters.h"

class PaperListTest : public kdwtest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        kdw::RegisterResources();
    }
    Table* Variables() { return DrawingGetTable(drawing_, "_DrawingDefaults_"); }
    std::string SizeText(double widthMm, double heightMm) {
        char text[256] = {};
        PaperMakeEntryFromSize(Variables(), widthMm, heightMm, text, sizeof text);
        return text;
    }

    kdwtest::FakePrinters printers;
};

TEST_F(PaperListTest, PrinterPapersAreNamed) {
    printers.caps.papers = {{1, "LETTER", 2159, 2794}, {9, "A4", 2100, 2970}, {256, "Custom Size", 0, 0},
                            {400, "", 1000, 1200}};
    printers.defaultMode.paperSize = 256;
    printers.defaultMode.paperWidth = 1500; // the printer's current custom size
    printers.defaultMode.paperLength = 2500;
    CPrinterPaperCombo list;
    ASSERT_TRUE(list.Fill(Variables(), &printers.defaultMode, &printers.names));
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(list.GetText(0), "Letter 8 1/2 x 11 in");
    EXPECT_EQ(list.GetText(1), "A4 210 x 297 mm");
    ASSERT_FALSE(SizeText(150, 250).empty());
    EXPECT_EQ(list.GetText(2), "Custom Size " + SizeText(150, 250));
    EXPECT_EQ(list.GetText(3), SizeText(100, 120)); // a paper without a name is a custom one
    EXPECT_EQ(list.GetEntrySize(2), (std::pair<int32_t, int32_t>{1500, 2500}));
    EXPECT_EQ(list.GetEntrySize(4), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(list.GetPaperId(1), 9);
    EXPECT_EQ(list.GetPaperId(2), 0);
    EXPECT_EQ(list.GetPaperId(3), 0);

    EXPECT_EQ(list.FindPaperId(9), 1);
    EXPECT_EQ(list.FindPaperId(256), -1); // even though the printer lists a custom paper
    EXPECT_EQ(list.FindPaperId(5), -1);
    bool turned = true;
    EXPECT_EQ(list.FindSize(2100, 2970, &turned), 1);
    EXPECT_FALSE(turned);
    EXPECT_EQ(list.FindSize(2794, 2159, &turned), 0);
    EXPECT_TRUE(turned);
    EXPECT_EQ(list.FindSize(2794, 2000, &turned), -1);
    EXPECT_FALSE(turned);
}

TEST_F(PaperListTest, APrinterWithoutPapersGivesOneEntry) {
    CPrinterPaperCombo list;
    platform::PrinterNames other{"X", "Other", "LPT9:"};
    platform::PrinterMode mode;
    EXPECT_TRUE(list.Fill(Variables(), &mode, &other));
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.GetText(0), SizeText(0, 0));
    EXPECT_EQ(list.GetPaperId(0), 0);
    EXPECT_EQ(list.FindPaperId(1), -1);
}

TEST_F(PaperListTest, PrinterCustomEntry) {
    CPrinterPaperCombo list;
    ASSERT_TRUE(list.Fill(Variables(), &printers.defaultMode, &printers.names));
    ASSERT_EQ(list.count, 3);
    // A size: its text names the smaller side first; a second one replaces it in place.
    EXPECT_EQ(list.SetCustomSize(Variables(), 4000, 3000), 3);
    EXPECT_EQ(list.GetText(3), SizeText(300, 400));
    EXPECT_EQ(list.GetEntrySize(3), (std::pair<int32_t, int32_t>{4000, 3000}));
    EXPECT_EQ(list.SetCustomSize(Variables(), 1000, 2000), 3);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetText(3), SizeText(100, 200));

    // Typed sizes: more than 1 and less than 32000 tenths of a millimetre a side.
    struct Case {
        const char* text;
        int index;
    };
    for (const Case& c : {Case{"0.2 mm x 0.2 mm", 3}, Case{"0.1 mm x 5 mm", -1}, Case{"5 mm x 3200 mm", -1},
                          Case{"5 mm x 3199 mm", 3}, Case{"nonsense", -1}}) {
        EXPECT_EQ(list.SetCustomEntry(Variables(), c.text), c.index) << c.text;
    }
    EXPECT_EQ(list.GetText(3), "5 mm x 3199 mm");
    EXPECT_EQ(list.GetEntrySize(3), (std::pair<int32_t, int32_t>{50, 31990}));
    EXPECT_EQ(list.GetCustomIndex(), 3);
    EXPECT_EQ(list.GetCount(), 4);
}

TEST_F(PaperListTest, SheetSizesWithinFourMillimetres) {
    CSheetSizeCombo list;
    list.Fill(PaperGetHandle(app_), Variables());
    ASSERT_EQ(list.count, 10);
    EXPECT_EQ(list.GetText(9), "ISO A4 Size (210 mm x 297 mm)");
    CPageLayout layout;
    layout.scaleValue = 0.5;
    layout.unitValue = 1; // a drawing unit is 0.5 mm on paper
    const auto a4 = list.GetEntrySize(layout, 9);
    EXPECT_NEAR(a4.first, 420, 1e-9);
    EXPECT_NEAR(a4.second, 594, 1e-9);
    EXPECT_EQ(list.GetEntrySize(layout, 10), (std::pair<double, double>{0, 0}));
    struct Case {
        double width;
        double height;
        int index;
    };
    // 4 mm on paper are 8 drawing units here.
    for (const Case& c : {Case{420, 594, 9}, Case{427.9, 586.1, 9}, Case{594, 420, 9}, Case{590, 425, 9},
                          Case{428.5, 594, -1}, Case{594, 841, 8}, Case{1, 1, -1}}) {
        EXPECT_EQ(list.FindSize(layout, c.width, c.height), c.index) << c.width << " x " << c.height;
    }

    // The custom entry holds millimetres on paper, the smaller side first.
    EXPECT_EQ(list.SetCustomSize(layout, Variables(), 300, 100), 10);
    EXPECT_EQ(list.GetText(10), SizeText(50, 150));
    const auto custom = list.GetEntrySize(layout, 10);
    EXPECT_NEAR(custom.first, 100, 1e-9);
    EXPECT_NEAR(custom.second, 300, 1e-9);
    EXPECT_EQ(list.FindSize(layout, 300, 100), 10);
    EXPECT_EQ(list.SetCustomEntry(Variables(), "100 mm x 50 mm"), 10);
    EXPECT_EQ(list.GetCount(), 11);
    EXPECT_NEAR(list.GetEntrySize(layout, 10).first, 200, 1e-9);
    EXPECT_EQ(list.SetCustomEntry(Variables(), "no size"), -1);
    EXPECT_EQ(list.GetText(10), "100 mm x 50 mm");

    CSheetSizeCombo empty;
    empty.Fill(nullptr, Variables());
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.FindSize(layout, 420, 594), -1);
}
