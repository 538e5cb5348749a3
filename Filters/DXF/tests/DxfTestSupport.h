// Helpers of the DXF filter's tests: DXF text made from groups, an App on a copy of the default
// settings with [ACAD_Import] options of the test's choosing, a drawing with a root graphic, and
// reads through the reader with a context that records what it converts.
#pragma once

#include "DxfFilter.h"
#include "DxfReader.h"
#include "ImportContext.h"
#include "TempFolder.h"

#include "Records.h"
#include "kddb/App.h"
#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"

#include "platform/HostServices.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dxf::test {

using Group = std::pair<int, std::string>;

// The groups as DXF lines: the code right-aligned in three characters, then the value.
inline std::string Groups(std::initializer_list<Group> groups) {
    std::string text;
    for (const auto& [code, value] : groups) {
        std::string number = std::to_string(code);
        if (number.size() < 3) {
            text += std::string(3 - number.size(), ' ');
        }
        text += number + "\n" + value + "\n";
    }
    return text;
}

inline std::string Section(const char* name, const std::string& body) {
    return Groups({{0, "SECTION"}, {2, name}}) + body + Groups({{0, "ENDSEC"}});
}

inline std::string Eof() {
    return Groups({{0, "EOF"}});
}

// A whole file of an ENTITIES section.
inline std::string EntitiesFile(const std::string& body) {
    return Section("ENTITIES", body) + Eof();
}

// What a conversion saw.
struct Converted {
    int16_t type;
    std::string name;
    std::string layer;
    uint16_t presentGroups;
};

// The import context, recording each record it is handed.
class RecordingContext : public ImportContext {
public:
    using ImportContext::ImportContext;
    int Convert(EntityRecord& record, uint16_t presentGroups) override {
        converted.push_back({record.type, record.typeName, record.layer.str(), presentGroups});
        if (onConvert) {
            onConvert(record, presentGroups);
        }
        return ImportContext::Convert(record, presentGroups);
    }
    void SetTables(HeaderRecord* header, TableLists* tables) override {
        ++setTablesCalls;
        tablesSeen = tables;
        ImportContext::SetTables(header, tables);
    }
    void BeginPolyline() override {
        ++polylinesBegun;
        ImportContext::BeginPolyline();
    }
    std::vector<int16_t> Types() const {
        std::vector<int16_t> types;
        for (const Converted& c : converted) {
            types.push_back(c.type);
        }
        return types;
    }

    std::vector<Converted> converted;
    std::function<void(const EntityRecord&, uint16_t)> onConvert;
    int setTablesCalls = 0;
    int polylinesBegun = 0;
    TableLists* tablesSeen = nullptr;
};

class DxfTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::InstallHost(&host_);
        folder_.Write("KDW30.INI", kdwtest::TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        ini_ = folder_.File("KDW30.INI");
        app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        drawing_ = NewDrawing();
        root_ = drawing_->root;
    }
    void TearDown() override {
        reader_.reset();
        for (Drawing*& drawing : drawings_) {
            DrawingDispose(&drawing);
        }
        AppDispose(&app_);
        platform::InstallHost(nullptr);
    }

    Drawing* NewDrawing() {
        Drawing* drawing = AppDrawingNew(app_, 1);
        DrawingSetGraphic(drawing, GraphicNewEx(GK_GROUP, nullptr, 0));
        drawings_.push_back(drawing);
        return drawing;
    }

    // Sets one [ACAD_Import] key; with the IgnoreUnknownObjects key present the section is read
    // from the settings file instead of its defaults.
    void SetOption(const char* key, const char* value) {
        ASSERT_TRUE(platform::ProfileWriteString(ini_, "ACAD_Import", key, value));
    }
    void IgnoreUnknown(bool on = true) { SetOption("IgnoreUnknownObjects", on ? "1" : "0"); }

    std::string WriteFile(const std::string& text, const char* name = "drawing.dxf") {
        folder_.Write(name, text);
        return folder_.File(name);
    }

    // Reads the text through the reader into the drawing with a recording context; the result.
    int32_t ReadText(const std::string& text, Drawing* drawing = nullptr) {
        std::string path = WriteFile(text);
        Drawing* target = drawing ? drawing : drawing_;
        reader_ = std::make_unique<DxfReader>(path.c_str(), "");
        auto context = std::make_unique<RecordingContext>(app_, target->root, target, &report_);
        context_ = context.get();
        if (onConvert_) {
            context_->onConvert = onConvert_;
        }
        reader_->Attach(std::move(context));
        return reader_->Run();
    }
    // Ends the read: the context places what was read.
    void Finish() {
        reader_.reset();
        context_ = nullptr;
    }

    // The children of a graphic (every live one), in order.
    static std::vector<Graphic*> Children(Graphic* parent) {
        std::vector<Graphic*> children;
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(parent, &cursor, 0, GF_NORMAL); g; g = GraphicNext(parent, &cursor, 0, GF_NORMAL)) {
            children.push_back(g);
        }
        return children;
    }
    // The graphics that model space received: the "$MODEL_SPACE" block's.
    std::vector<Graphic*> ModelSpace(Drawing* drawing = nullptr) {
        Drawing* d = drawing ? drawing : drawing_;
        Table* blocks = BlocksFromDrawing(d);
        Graphic* block = BlockGetGraphic(blocks, BlocksFindBlock(blocks, "$MODEL_SPACE"));
        return block ? Children(block) : std::vector<Graphic*>{};
    }
    std::vector<Graphic*> Block(const char* name, Drawing* drawing = nullptr) {
        Drawing* d = drawing ? drawing : drawing_;
        Table* blocks = BlocksFromDrawing(d);
        Graphic* block = BlockGetGraphic(blocks, BlocksFindBlock(blocks, name));
        return block ? Children(block) : std::vector<Graphic*>{};
    }

    platform::HeadlessHost host_;
    kdwtest::TempFolder folder_;
    std::string ini_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
    std::vector<Drawing*> drawings_;
    LeftOutReport report_;
    std::unique_ptr<DxfReader> reader_;
    RecordingContext* context_ = nullptr;
    std::function<void(const EntityRecord&, uint16_t)> onConvert_;
};

// A DxfTest whose App loads the custom-entity methods from the program folder.
class PluginDxfTest : public DxfTest {
protected:
    void SetUp() override {
        platform::SetProgramFolder(KDW_BIN_DIR);
        DxfTest::SetUp();
    }
    void TearDown() override {
        DxfTest::TearDown();
        platform::SetProgramFolder("");
    }
};

} // namespace dxf::test
