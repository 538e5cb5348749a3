#include "SheetFixture.h"
#include "kdprop/GraphicPropertyPage.h"

#include "kddb/Style.h"

namespace kdprop::test {
namespace {

class PageTest : public SheetFixture {};

TEST_F(PageTest, Probe) {
    Graphic* text = World().AddText("Zandorin", 2.0);
    GraphicSetTextFormat(text, 1);
    CGraphicPropertySheet& s = Sheet();
    auto* page = static_cast<CGraphicPropertyPage*>(s.GetPage(0));
    double size = 0; unsigned long colour = 5; unsigned short format = 9;
    EXPECT_EQ(page->GetPropText("TextSize", &size), 1);
    EXPECT_EQ(page->GetPropText("PenColor", &colour), 1);
    EXPECT_EQ(page->GetPropText("TextFormat", &format), 1);
    EXPECT_EQ(size, 2.0);
    EXPECT_EQ(colour, 0u);
    EXPECT_EQ(format, 1);
    Graphic* cursor = nullptr; int n = 0;
    for (Graphic* g = page->GetFirstObject(&cursor, 0); g; g = page->GetNextObject(&cursor, 0)) ++n;
    EXPECT_EQ(n, 1);
}

} // namespace
} // namespace kdprop::test
