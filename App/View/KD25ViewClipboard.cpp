// Copy and paste of the drawing view inside the program: the selected graphics go to the clipboard
// as native drawing data (a compound file whose "Contents" stream the native filter writes and reads
// back), and a paste reads them, or a text, into the drawing in the middle of the view.
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Common/AppServices.h"
#include "Document/KD25Doc.h"
#include "Tools/Core/DrawingFunctions.h"
#include "View/KD25View.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/FileFilter.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/KddbRecords.h"
#include "kddb/Matrix.h"
#include "kddb/Undo.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"
#include "platform/Archive.h"
#include "platform/CompoundFile.h"
#include "platform/HostServices.h"
#include "platform/Stream.h"
#include "platform/UiText.h"

namespace {

// The clipboard format of drawing data of this program.
constexpr char kDrawingDataFormat[] = "application/x-zandorin-drawing";
constexpr char kContents[] = "Contents";
// The name the native filter is chosen by.
constexpr char kClipboardName[] = "Clipboard.kdw";
// What is written: the live selected graphics.
constexpr uint32_t kSelectedGraphics = GF_NORMAL | GF_SELECTED;
constexpr unsigned kIdPaste = 57637;
constexpr int32_t kMessageSize = 256;

// Writing the drawing data leaves the document's modified state as it was, also on a failure.
class ModifiedStateGuard {
public:
    ModifiedStateGuard(CKD25Doc* document, Drawing* drawing) : document_(document), drawing_(drawing) {
        DrawingFields* fields = DrawingGetFields(drawing_);
        engineModified_ = fields != nullptr ? fields->modified : 0;
        documentModified_ = document_->IsModified();
    }
    ~ModifiedStateGuard() {
        if (DrawingFields* fields = DrawingGetFields(drawing_))
            fields->modified = engineModified_;
        if (document_->IsModified() != documentModified_)
            document_->SetModified(documentModified_);
    }
    ModifiedStateGuard(const ModifiedStateGuard&) = delete;
    ModifiedStateGuard& operator=(const ModifiedStateGuard&) = delete;

private:
    CKD25Doc* document_;
    Drawing* drawing_;
    int32_t engineModified_ = 0;
    bool documentModified_ = false;
};

// The selected graphics of the document as the image of a compound file; empty on failure.
std::vector<uint8_t> SelectionData(CKD25Doc* document, App* app) {
    std::vector<uint8_t> bytes;
    std::unique_ptr<platform::CompoundFile> file;
    if (platform::CompoundFile::CreateInMemory(&file) != platform::kStorageOk)
        return bytes;
    {
        std::unique_ptr<platform::Stream> stream;
        if (file->Root().CreateStream(kContents, true, &stream) != platform::kStorageOk)
            return bytes;
        platform::Archive archive(*stream, platform::Archive::Mode::Store);
        archive.SetDocument(document);
        std::string path = kClipboardName;
        char message[kMessageSize] = {};
        if (GraphicFileSave(document->GetRootGraphic(), document->GetDrawing(), app, kSelectedGraphics, path.data(),
                            &archive, message, kMessageSize, 1) == 0)
            return bytes;
        archive.Close();
    }
    if (file->ToBytes(&bytes) != platform::kStorageOk)
        bytes.clear();
    return bytes;
}

} // namespace

bool CKD25View::CopySelectionToClipboard() {
    CKD25Doc* document = GetKdDocument();
    Drawing* drawing = GetDrawing();
    Graphic* root = document != nullptr ? document->GetRootGraphic() : nullptr;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (services_ == nullptr || root == nullptr || clipboard == nullptr ||
        GraphicCount(root, 0, kSelectedGraphics) == 0)
        return false;
    std::vector<uint8_t> bytes;
    {
        ModifiedStateGuard keep(document, drawing);
        try {
            bytes = SelectionData(document, services_->GetEngineApp());
        } catch (const std::exception&) {
            bytes.clear();
        }
    }
    if (bytes.empty())
        return false;
    auto* data = new QMimeData;
    data->setData(kDrawingDataFormat,
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    clipboard->setMimeData(data);
    return true;
}

bool CKD25View::PasteFromClipboard() {
    CKD25Doc* document = GetKdDocument();
    Drawing* drawing = GetDrawing();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (document == nullptr || drawing == nullptr || data == nullptr)
        return false;
    if (data->hasFormat(kDrawingDataFormat)) {
        const QByteArray raw = data->data(kDrawingDataFormat);
        const std::vector<uint8_t> bytes(raw.begin(), raw.end());
        std::unique_ptr<platform::CompoundFile> file;
        if (platform::CompoundFile::OpenFromMemory(bytes, true, &file) != platform::kStorageOk)
            return false;
        platform::Host().BeginWaitCursor();
        HideToolPreview();
        DeselectAll(drawing, viewport_);
        Graphic* group = document->ReadGraphicsFromStorage(file->Root(), 1.0, nullptr);
        platform::Host().EndWaitCursor();
        if (group != nullptr)
            PlaceGraphic(kIdPaste, group, true);
        else
            UpdateAfterSelectionChange(false);
        return true;
    }
    if (!data->hasText() || data->text().isEmpty())
        return false;
    HideToolPreview();
    DeselectAll(drawing, viewport_);
    if (Graphic* text = document->TextGraphicFromText(ui::ToCp1252(data->text()).c_str()))
        PlaceGraphic(kIdPaste, text, false);
    else
        UpdateAfterSelectionChange(false);
    return true;
}

void CKD25View::OnUpdateEditPaste(ui::CmdUI& ui) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    ui.Enable(data != nullptr && (data->hasFormat(kDrawingDataFormat) || (data->hasText() && !data->text().isEmpty())));
}

void CKD25View::PlaceGraphic(unsigned commandId, Graphic* graphic, bool unpack) {
    CKD25Doc* document = GetKdDocument();
    Drawing* drawing = GetDrawing();
    Graphic* root = document != nullptr ? document->GetRootGraphic() : nullptr;
    if (root == nullptr || graphic == nullptr)
        return;
    // The middle of the graphic comes to the middle of the view.
    const Extents* window = ViewportGetExtents(viewport_);
    const Extents* box = GraphicGetExtentsSel(graphic, 0);
    if (window != nullptr && box != nullptr && ExtentsValid(window) && ExtentsValid(box)) {
        Vertex* offset = VertexNewEx((window->x1 + window->x2) / 2 - (box->x1 + box->x2) / 2,
                                     (window->y1 + window->y2) / 2 - (box->y1 + box->y2) / 2, 0);
        Matrix* matrix = offset != nullptr ? MatrixOffset(nullptr, offset) : nullptr;
        VertexDispose(&offset);
        if (matrix == nullptr)
            throw std::bad_alloc();
        GraphicTransform(graphic, matrix, 0, 0);
        MatrixDispose(&matrix);
    }
    DeselectAll(drawing, viewport_);
    std::string caption;
    LoadCommandString(&caption, commandId, 1);
    UndoRecord* record = UndoEngineStartRecord(drawing, caption.c_str());
    // The graphic came into the drawing before the step began: the step holds its coming too, so
    // that undoing the step takes it away again.
    UndoEngineAddGraphic(drawing, graphic);
    if (unpack) {
        UnpackGraphicGroup(graphic, 1, record, 1);
    } else {
        GraphicSetSelected(graphic, 1);
    }
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(root, &cursor, 0, GF_NORMAL | GF_SELECTED); g != nullptr;
         g = GraphicNext(root, &cursor, 0, GF_NORMAL | GF_SELECTED))
        GraphicDrawEx2(g, nullptr, viewport_, 3, 0xFFFFFFFFu);
    UndoEngineEndRecord(drawing);
    if (DrawingFields* fields = DrawingGetFields(drawing))
        fields->modified = 1;
    UpdateAfterSelectionChange(true);
}
