// A fixture for the entity property sheet: a world of graphics to edit (SheetWorld) in a folder of
// its own, the sheet built for the selected graphics as the editor's Properties command builds it,
// and helpers that read the graphics back.
#pragma once

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "SheetWorld.h"
#include "kdprop/GraphicPropertySheet.h"
#include "kdprop/PropLibrary.h"

#include "platform/HostServices.h"
#include "platform/UiTesting.h"

namespace kdprop::test {

class SheetFixture : public ui::testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        PropPageInit();
        platform::DefaultHeadlessHost().Reset();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override {
        sheet.reset();
        world.reset();
        WindowTest::TearDown();
    }
    // The world (with the regen-method lines given); made once per test.
    SheetWorld& World(const std::vector<std::string>& regenMethods = {}) {
        if (!world)
            world = std::make_unique<SheetWorld>(folder.path().toStdString(), regenMethods);
        return *world;
    }
    // The sheet for the selected graphics (or for the drawing's defaults with GF_NORMAL).
    CGraphicPropertySheet& Sheet(uint32_t filter = GF_SELECTED, Graphic* root = nullptr) {
        SheetWorld& w = World();
        sheet.reset(InitGraphicPropertySheet(nullptr, w.app, w.drawing, root != nullptr ? root : w.root, filter));
        Graphic* cursor = nullptr;
        Graphic* parent = root != nullptr ? root : w.root;
        for (Graphic* g = GraphicFirst(parent, &cursor, 0, filter); g != nullptr; g = GraphicNext(parent, &cursor, 0, filter))
            results.push_back(AddGraphicPropertyPage(w.app, g, sheet.get()));
        return *sheet;
    }
    // The captions of the sheet's pages in order.
    std::vector<std::string> PageCaptions() const {
        std::vector<std::string> captions;
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            captions.push_back(sheet->GetPage(i)->TabCaption());
        return captions;
    }
    static platform::HeadlessHost& Host() { return platform::DefaultHeadlessHost(); }
    int Beeps() const { return static_cast<int>(Host().CallsNamed("Beep").size()); }

    QTemporaryDir folder;
    std::unique_ptr<SheetWorld> world;
    std::unique_ptr<CGraphicPropertySheet> sheet;
    std::vector<int32_t> results;
};

} // namespace kdprop::test
