/*
 * Shows a drawing's thumbnail without loading the drawing: the reader takes the summary subject
 * and a picture block out of the compound file, and the pane keeps such a block and paints from
 * it. The block travels as a raw global handle, so exactly one side must free it; once given to
 * SetPicture it belongs to the pane. Painting composes the picture in an off-screen image, copies
 * that to the widget and then draws the edge in the margins.
 */
#include "Document/FilePreview.h"

#include <QImage>
#include <QPainter>
#include <QPaintEvent>

#include <memory>

#include "kdprop/SummaryInfo.h"
#include "platform/CompoundFile.h"
#include "platform/DeviceContext.h"

CFilePreview::CFilePreview(QWidget* parent) : QWidget(parent) {}

CFilePreview::~CFilePreview() {
    if (picture_ != 0)
        platform::GlobalMemFree(picture_);
}

void CFilePreview::SetPicture(platform::GlobalHandle picture, uint32_t format) {
    // Setting the block the pane already holds must not free it, or picture_ would be left naming
    // released memory.
    if (picture_ != 0 && picture_ != picture)
        platform::GlobalMemFree(picture_);
    picture_ = picture;
    format_ = picture != 0 ? format : 0;
    update();
    repaint();
}

void CFilePreview::paintEvent(QPaintEvent*) {
    const QRect client = contentsRect();
    QImage image(client.size(), QImage::Format_RGB32);
    // A pane whose margins leave no client area yields a null image, which cannot be painted on.
    if (image.isNull())
        return;
    const auto* bytes = picture_ != 0 ? static_cast<const uint8_t*>(platform::GlobalMemLock(picture_)) : nullptr;
    if (bytes == nullptr) {
        image.fill(palette().color(QPalette::Button));
    } else {
        image.fill(Qt::white);
        platform::RasterContext dc(image);
        const platform::Rect rect{0, 0, client.width(), client.height()};
        const size_t size = platform::GlobalMemSize(picture_);
        // A block of another format leaves the pane white, while no block at all shows the button
        // colour.
        if (format_ == kMetafilePicture)
            DrawMetaFilePict(bytes, size, &dc, rect, true);
        else if (format_ == kDib)
            DrawDIB(bytes, size, &dc, rect, true);
        platform::GlobalMemUnlock(picture_);
    }
    QPainter painter(this);
    painter.drawImage(client.topLeft(), image);
    // A sunken edge in the margins, as an edit field has.
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    for (int i = 0; i < client.left(); ++i) {
        const QRect edge = outer.adjusted(i, i, -i, -i);
        painter.setPen(palette().color(i == 0 ? QPalette::Mid : QPalette::Dark));
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(palette().color(i == 0 ? QPalette::Light : QPalette::Midlight));
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
    }
}

void ReadSummaryPreview(const std::string& path, std::string* subject, platform::GlobalHandle* picture,
                        uint32_t* format) {
    try {
        std::unique_ptr<platform::CompoundFile> file;
        CPropertySet* set = nullptr;
        if (GetFileSummaryInfo(path, &file, &set) < 0)
            return;
        if (subject != nullptr) {
            const char* text = OleStdGetStringProperty(set, kPidSubject);
            *subject = text != nullptr ? text : "";
        }
        if (picture != nullptr) {
            uint32_t clipFormat = 0;
            platform::GlobalHandle block = 0;
            uint32_t size = 0;
            if (OleStdGetThumbNailProperty(set, &clipFormat, &block, &size) == kClipFormatTag) {
                if (clipFormat == CFilePreview::kMetafilePicture || clipFormat == CFilePreview::kDib) {
                    *picture = block;
                    if (format != nullptr)
                        *format = clipFormat;
                } else {
                    platform::GlobalMemFree(block);
                }
            }
        }
        // The set is released while the file it was read from is still held; the file goes by
        // itself at the end of the block.
        OleStdFreeSummaryInfo(&set);
    } catch (...) {
        // An unreadable file previews as nothing.
    }
}
