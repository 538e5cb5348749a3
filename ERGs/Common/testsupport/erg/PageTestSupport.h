// What the tests of the plug-ins' property pages share: the entity property sheet's fixture with
// the plug-ins loaded from the program folder, entities of a method selected in its drawing, and
// the plug-in's page found on the sheet and made current.
#pragma once

#include "SheetFixture.h"

#include "erg/PointMath.h"

#include "kdprop/GraphicPropertyPage.h"

#include "kddb/DrawingScale.h"
#include "kddb/RegenMethod.h"

#include "platform/Paths.h"
#include "platform/UiText.h"

#include <QAbstractButton>
#include <QCheckBox>

#include <initializer_list>

namespace erg::test {

class PageFixture : public kdprop::test::SheetFixture {
protected:
    void SetUp() override {
        platform::SetProgramFolder(KDW_BIN_DIR);
        SheetFixture::SetUp();
    }
    void TearDown() override {
        SheetFixture::TearDown();
        platform::SetProgramFolder("");
    }

    // A selected kind-11 entity of the method through the points, on layer "0".
    Graphic* AddEntity(const char* key, std::initializer_list<Point> points) {
        kdprop::test::SheetWorld& w = World();
        Graphic* entity = GraphicNewEx(GK_GROUP, nullptr, 0);
        GraphicGetFields(entity)->regenMethod = RegenMethodFromName(w.app, key);
        EXPECT_NE(GraphicGetFields(entity)->regenMethod, 0u) << key << " did not load";
        for (const Point& p : points) {
            const Vertex v = AsVertex(p);
            GraphicVertexAdd(entity, &v);
        }
        GraphicSetLayer(entity, LayerGetID(w.drawing, "0"));
        GraphicAdd(w.root, entity);
        GraphicSetSelected(entity, 1);
        return entity;
    }

    // The page of the dialog id on the sheet, made current.
    CGraphicPropertyPage& Show(unsigned dialogId) {
        auto* page = dynamic_cast<CGraphicPropertyPage*>(sheet->FindPage(static_cast<uint16_t>(dialogId)));
        EXPECT_NE(page, nullptr) << "no page " << dialogId;
        sheet->SetActivePage(page);
        return *page;
    }
    // The length as the drawing's linear units show it.
    std::string Linear(double value) {
        char text[256] = "";
        EXPECT_TRUE(DrawingStdNumericToText(World().drawing, value, text, sizeof text, 0));
        return text;
    }
    static std::string Text(ui::Wnd& page, int id) { return ui::GetWindowText(page.GetDlgItem(id)); }
    static bool Checked(ui::Wnd& page, int id) {
        auto* button = dynamic_cast<QAbstractButton*>(page.GetDlgItem(id));
        EXPECT_NE(button, nullptr) << "no button " << id;
        return button && button->isChecked();
    }
    // The check box's state: 0, 1, or 2 for the mixed state.
    static int CheckState(ui::Wnd& page, int id) {
        auto* box = dynamic_cast<QCheckBox*>(page.GetDlgItem(id));
        EXPECT_NE(box, nullptr) << "no check box " << id;
        if (!box) {
            return -1;
        }
        return box->checkState() == Qt::PartiallyChecked ? 2 : box->checkState() == Qt::Checked ? 1 : 0;
    }
    // The checked button of the radio group (ids first to last), -1 for none.
    static int Chosen(ui::Wnd& page, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (Checked(page, id)) {
                return id;
            }
        }
        return -1;
    }
    // Types over the whole text of the edit.
    static void TypeOver(ui::Wnd& page, int id, const std::string& text) {
        auto* edit = dynamic_cast<QLineEdit*>(page.GetDlgItem(id));
        ASSERT_NE(edit, nullptr) << "no edit " << id;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, ui::ToQString(text));
    }
};

} // namespace erg::test
