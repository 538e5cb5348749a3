// For the tests of the drawing document: the application started in a temporary program folder
// that holds the file filters, documents of the application's drawing template made without a
// window, drawings with lines, and the bytes of files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppTesting.h"
#include "TestGraphics.h"
#include "Document/KD25Doc.h"
#include "Document/KD25DocTemplate.h"
#include "Resources/ResourceIds.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"
#include "platform/Dialog.h"
#include "platform/Profile.h"
#include "platform/UiIds.h"
#include "platform/UiTesting.h"

namespace kdwtest {

// The program folder of the build, which holds the filter libraries.
inline std::string BinaryFolder() {
    return std::string(KDW_BIN_DIR) + "/";
}

class DocumentTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        const std::string bin = BinaryFolder();
        for (const char* library : {"KD25IO32.so", "KDDXF32.so"}) {
            std::error_code ignored;
            std::filesystem::create_symlink(bin + library, folder.File(library), ignored);
        }
        ASSERT_TRUE(Start());
        // The tests make their own documents: the start-up drawing goes.
        CloseAll();
        // The settings of the tests: no dialogs, no backups, unless a test asks for them.
        SetSys(20743, 0); // $PROMPTSUMINFO
        SetSys(20747, 0); // $BACKUP
        SetSys(20744, 0); // $PROMPTTEMPLATE
    }
    void TearDown() override {
        CKD25Doc::SetSaveFaultForTesting(SaveFault::None);
        CKD25Doc::SetClockForTesting(nullptr);
        CloseAll();
        AppTest::TearDown();
    }
    void SetSys(uint16_t id, int32_t value) { app->SetSysInt(id, value); }
    // The next drawing file dialog is answered as a user does it: the path typed into the name box
    // and OK (a replace prompt answered Yes), or Cancel for an empty path. The name each dialog
    // proposed is kept in proposedNames.
    void AnswerFileDialog(const std::string& path) {
        runner.ExpectDialog(
            [this, path](ui::Dialog& dialog) {
                proposedNames.push_back(dialog.GetDlgItemText(1152));
                if (path.empty()) {
                    ui::testing::Click(dialog, static_cast<int>(ui::kIdCancel));
                    return;
                }
                if (std::filesystem::exists(path) && dialog.windowTitle() != "Open")
                    runner.ExpectMessageBox(platform::kIdYes);
                ui::testing::Type(dialog, 1152, path);
                ui::testing::Click(dialog, static_cast<int>(ui::kIdOk));
            },
            kdw::kIddDrawingFileDialog);
    }
    std::vector<std::string> proposedNames;
    void SetSysText(uint16_t id, const std::string& text) { app->SetSysString(id, text.c_str()); }

    // A new document of the drawing template, made as File New makes it (without its window).
    CKD25Doc* NewDoc() {
        auto* doc = new CKD25Doc;
        app->DrawingTemplate()->AddDocument(doc);
        app->DrawingTemplate()->SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            doc->OnCloseDocument();
            return nullptr;
        }
        return doc;
    }
    // A document opened from the file, or null (the document then is gone, as the template does).
    CKD25Doc* OpenDoc(const std::string& path) {
        auto* doc = new CKD25Doc;
        app->DrawingTemplate()->AddDocument(doc);
        if (!doc->OnOpenDocument(path)) {
            doc->OnCloseDocument();
            return nullptr;
        }
        doc->SetPathName(path, false);
        return doc;
    }
    void CloseAll() {
        if (app == nullptr || app->DrawingTemplate() == nullptr)
            return;
        while (!app->DrawingTemplate()->Documents().empty())
            app->DrawingTemplate()->Documents().front()->OnCloseDocument();
    }

    // A line of two vertices added to the parent (a block, a group, a drawing's root).
    static Graphic* AddLineTo(Graphic* parent, double x1, double y1, double x2, double y2) {
        Graphic* line = kdwtest::NewLine(x1, y1, x2, y2);
        GraphicAdd(parent, line);
        return line;
    }
    static Graphic* AddLine(CKD25Doc* doc, double x1, double y1, double x2, double y2) {
        return AddLineTo(doc->GetRootGraphic(), x1, y1, x2, y2);
    }
    // The end points of the root's children, in order.
    static std::vector<double> Points(CKD25Doc* doc) {
        std::vector<double> points;
        for (Graphic* g : kdwtest::Children(doc->GetRootGraphic())) {
            Vertex* vc = nullptr;
            for (Vertex* v = GraphicVertexFirst(g, &vc, 0, 0); v != nullptr;
                 v = GraphicVertexNext(g, &vc, 0, 0)) {
                points.push_back(v->x);
                points.push_back(v->y);
            }
        }
        return points;
    }
    std::vector<std::string> AutosaveKeys() const {
        return platform::ProfileGetKeys(folder.File("KDW30.INI"), "AutoSave");
    }
    static bool EngineModified(CKD25Doc* doc) { return DrawingGetFields(doc->GetDrawing())->modified != 0; }
};

} // namespace kdwtest
