// The preview pane of the drawing file dialogs and the template dialog: a child window that owns a
// thumbnail (a metafile picture or a packed DIB in a moveable block) and draws it over its client
// area, and the reading of a drawing's summary subject and thumbnail for it.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

#include "platform/GlobalMemory.h"

class CFilePreview : public QWidget {
public:
    static constexpr uint32_t kMetafilePicture = 3;
    static constexpr uint32_t kDib = 8;

    explicit CFilePreview(QWidget* parent = nullptr);
    ~CFilePreview() override;

    // Takes the block (0: no picture); the previous one is freed and the pane redrawn at once.
    void SetPicture(platform::GlobalHandle picture, uint32_t format);
    platform::GlobalHandle Picture() const { return picture_; }
    uint32_t PictureFormat() const { return format_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::GlobalHandle picture_ = 0;
    uint32_t format_ = 0;
};

// The subject (property 3) and thumbnail of the file's summary information. Each output may be
// null; nothing is written when the file has no summary information or cannot be read. A thumbnail
// of another format than a metafile picture or a DIB is freed and not handed out. The caller owns
// the block handed out.
void ReadSummaryPreview(const std::string& path, std::string* subject, platform::GlobalHandle* picture,
                        uint32_t* format);
