// The tool manager over the harness with the custom-entity plug-ins loaded and the program's
// factory of the creation tools.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "ToolManagerFixture.h"
#include "kddb/GraphicProperty.h"
#include "kddb/RegenMethod.h"
#include "kddb/Variables.h"
#include "Tools/Core/ToolStrings.h"
#include "Tools/Draw/CurveTools.h"
#include "Tools/Draw/DoubleLineTools.h"
#include "Tools/Draw/PointTool.h"
#include "Tools/Draw/PolygonTools.h"
#include "Tools/Draw/RectangleTools.h"
#include "Tools/Draw/TextTool.h"

namespace kdwtest {

// Gives tests short helpers over the tool manager for starting tools, sending input and reading
// back prompts, menus, entity properties and drawing variables. SetUp installs this factory
// function in the manager, and Start uses the same function to make a tool before handing it over
// with its command number. Input helpers go through the manager's own event entry points, so tools
// see them as view events. The helpers work on the manager, view and drawing set up by the base
// fixture.
inline CTool* MakeDrawTool(int commandId) {
    return CreateDrawTool(commandId);
}

class DrawToolsFixture : public ToolManagerFixture {
protected:
    bool LoadsPlugins() const override { return true; }

    // The base must run first, as it provides the manager that receives the factory.
    void SetUp() override {
        ToolManagerFixture::SetUp();
        manager_->SetToolFactory(MakeDrawTool);
    }
    void Start(int id) { manager_->StartTool(MakeDrawTool(id), id); }
    template <class T>
    T* Current() {
        // Gives null if the running tool is of another class, so callers should check the result
        // before using it.
        return dynamic_cast<T*>(manager_->GetCurrentTool());
    }
    uint16_t Method(const char* name) { return static_cast<uint16_t>(RegenMethodFromName(app_, name)); }
    // A custom entity's own property by local id, as a 32-bit unsigned value (VT_UI4).
    uint32_t OwnProperty(Graphic* entity, uint32_t local) {
        // Local ids count from the base id of the entity's method, so the entity must have a
        // custom method.
        const uint32_t id =
            static_cast<uint32_t>(RegenMethodGetBaseID(app_, GraphicGetFields(entity)->regenMethod)) + local;
        uint32_t value = 12345;
        EXPECT_TRUE(GraphicGetProperty(entity, id, 19, &value)) << local;
        return value;
    }
    static size_t GeneratedCount(Graphic* entity) {
        size_t count = 0;
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(entity, &cursor, 0, GF_GENERATED); g; g = GraphicNext(entity, &cursor, 0, GF_GENERATED))
            ++count;
        return count;
    }
    Table* Variables() { return DrawingGetTable(drawing_, "_DrawingDefaults_"); }
    int IntVariable(uint16_t id, Drawing* drawing = nullptr) {
        // The read's result is not checked; an odd starting value makes a variable that was not
        // read stand out.
        int32_t value = -12345;
        TableGetIntVar(DrawingGetTable(drawing ? drawing : drawing_, "_DrawingDefaults_"), id, &value);
        return value;
    }
    void SetIntVariable(uint16_t id, int value, Drawing* drawing = nullptr) {
        // A failed assertion leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(TableSetIntVar(DrawingGetTable(drawing ? drawing : drawing_, "_DrawingDefaults_"), id, value));
    }
    std::string Prompt() { return StringPart(LoadToolString(manager_->GetCurrentTool()->GetPromptId()), 0); }
    // The texts of the tool's own local menu items and whether each is enabled.
    std::vector<std::string> MenuTexts() {
        // Enabled states depend on how far the tool has got, so the menu is built anew for each
        // look.
        manager_->BuildToolLocalMenu();
        std::vector<std::string> texts;
        for (const LocalMenuItem& item : manager_->GetLocalMenuItems()) {
            if (item.id)
                texts.push_back(item.text + (item.disabled ? " (off)" : ""));
        }
        return texts;
    }
    void Local(unsigned id) {
        // Builds the menu as if it had just been opened, so the command meets items that fit the
        // tool's present state.
        manager_->BuildToolLocalMenu();
        manager_->OnLocalCommand(id);
    }
    // A typed character in the view.
    void Char(unsigned character, unsigned keys = 0) {
        ViewEventRecord record;
        record.code = kViewEventChar;
        record.view = &view_;
        record.character = character;
        record.keys = keys;
        manager_->OnViewChar(record);
    }
    // A press, drag through the points and release at the last one.
    void Drag(std::initializer_list<Point2> path) {
        // The path needs at least one point. With exactly one there is a press and a release but
        // no move.
        const Point2* p = path.begin();
        Mouse(kLeftButtonDown, p->x, p->y, kKeyLeftButton);
        now_ += 1000;
        for (++p; p != path.end(); ++p)
            Mouse(kMouseMove, p->x, p->y, kKeyLeftButton);
        const Point2 last = *(path.end() - 1);
        Mouse(kLeftButtonUp, last.x, last.y, 0);
        now_ += 1000;
    }
};

} // namespace kdwtest
