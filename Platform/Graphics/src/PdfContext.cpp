// The PDF context: a writer of PDF files of our own, drawing in device pixels.
//
// Each page's content is one stream, deflated as it is written. Its coordinates are device pixels:
// the page's first transformation maps pixel (x, y) to the centre of that pixel on the paper, so
// that the points of thin lines are written as the integers they are; areas (fills, glyphs,
// images, clips), which the device gives by pixel edges, are written half a pixel up and left. The
// writer keeps the graphics state it has set (colours, line width, dashes, clip) and names again
// only what changes; lines drawn with the same pen one after another go into one path, stroked
// when something else is to be drawn. Images and patterns are written after the content of the
// page that uses them.
#include "PaintSupport.h"

#include <QHash>
#include <QPainterPath>

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace platform {

namespace {

// Turns drawing calls into PDF operators and writes them out page by page. Each drawing method
// checks for an open page, sets the clip, then the colour or pen, then adds a path or image; the
// clip goes first because changing it discards the remembered colours and pen. The Writer gathers
// operators in content_, deflates them to the file in portions, and holds images and patterns in
// pending_ until EndPage. Close adds the page tree and the cross-reference table, and the file
// takes its final name last.
constexpr std::size_t kFlushAt = std::size_t{1} << 18; // content bytes deflated at a time
constexpr int kDeflateLevel = 1;
constexpr int kMostPathSegments = 20000; // a path of lines is stroked by then

// At 300 dpi a width of 210 mm is 210 / 25.4 * 300 = 2480.3, so 2480 pixels.
DeviceMetrics PdfMetrics(double widthMm, double heightMm, int dpi) {
    DeviceMetrics m;
    m.technology = DeviceTechnology::RasterPrinter;
    m.widthPixels = int(std::lround(widthMm / 25.4 * dpi));
    m.heightPixels = int(std::lround(heightMm / 25.4 * dpi));
    m.pixelsPerInchX = dpi;
    m.pixelsPerInchY = dpi;
    m.bitsPerPixel = 24;
    m.widthMm = int(std::lround(widthMm));
    m.heightMm = int(std::lround(heightMm));
    return m;
}

void AppendInt(std::string& out, int64_t value) {
    char text[24];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// A number to the decimals given (three by default), without trailing zeros (and without the zero
// before the point).
void AppendNumber(std::string& out, double value, int decimals = 3) {
    double factor = std::pow(10.0, decimals);
    double rounded = std::round(value * factor) / factor;
    // Whole values take the integer route, which also turns a tiny negative such as -0.0001 into 0
    // rather than -0. The bound keeps the cast within int64_t.
    if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e15) {
        AppendInt(out, int64_t(rounded));
        return;
    }
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, decimals).ptr;
    // Trailing zeros go first and the leading zero after: 0.250 becomes .25 and -0.500 becomes
    // -.5.
    while (end[-1] == '0') {
        --end;
    }
    const char* start = text;
    if (start[0] == '0' && start[1] == '.') {
        ++start;
    } else if (start[0] == '-' && start[1] == '0' && start[2] == '.') {
        out.push_back('-');
        start += 2;
    }
    out.append(start, std::size_t(end - start));
}

// The numbers of a matrix that maps device pixels onto the paper, precise enough for the whole page.
void AppendMatrix(std::string& out, double a, double d, double e, double f) {
    // An error in the scale grows with the coordinate: 72 / 350 rounded to .206 would be about
    // 0.86 points off at pixel 3000.
    constexpr int kDecimals = 8;
    AppendNumber(out, a, kDecimals);
    out += " 0 0 ";
    AppendNumber(out, d, kDecimals);
    out += ' ';
    AppendNumber(out, e, kDecimals);
    out += ' ';
    AppendNumber(out, f, kDecimals);
}

void AppendColor(std::string& out, ColorRef color) {
    // Channels of 0 to 255 become 0 to 1, so 128 is written as .502.
    for (int channel : {RedOf(color), GreenOf(color), BlueOf(color)}) {
        AppendNumber(out, channel / 255.0);
        out.push_back(' ');
    }
}

// Deflates the whole of the data (zlib format, what FlateDecode reads).
std::string Compressed(const std::string& data) {
    // The worst-case size, so that compress2 does not run out of room; it then replaces size with
    // the length really used, to which the string is cut.
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  uLong(data.size()), kDeflateLevel) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

std::string RgbBytes(const QImage& image) {
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::string bytes;
    bytes.reserve(std::size_t(rgb.width()) * rgb.height() * 3);
    // Copied row by row because QImage pads scan lines to 4 bytes: a row 3 pixels wide has 9 bytes
    // of colour in 12.
    for (int y = 0; y < rgb.height(); ++y) {
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), std::size_t(rgb.width()) * 3);
    }
    return bytes;
}

} // namespace

// Owns the file, the deflate stream and the record of the graphics state. An object's number is
// its index in offsets_, so it can be referred to before it is written.
class PdfContext::Writer {
public:
    Writer(const std::string& path, double widthMm, double heightMm, int dpi)
        : path_(path), scale_(72.0 / dpi), widthPt_(widthMm / 25.4 * 72.0),
          heightPt_(heightMm / 25.4 * 72.0) {}
    // A file still open here was not completed by Close, so its partial form is removed. The
    // deflate state is kept from page to page and released here.
    ~Writer() {
        if (file_) {
            std::fclose(file_);
            std::error_code ignored;
            std::filesystem::remove(temporary_, ignored);
        }
        if (deflating_) {
            deflateEnd(&zs_);
        }
    }

    bool Open() {
        if (file_) {
            return false;
        }
        // In the same directory as the target, so the final rename stays within one file system.
        // The process id keeps two processes writing the same path apart.
        temporary_ = path_ + ".part" + std::to_string(::getpid());
        file_ = std::fopen(temporary_.c_str(), "wb");
        if (!file_) {
            return false;
        }
        std::setvbuf(file_, nullptr, _IOFBF, std::size_t{1} << 20);
        // Index 0 belongs to the head of PDF's free list, so NewObject hands out 3 first.
        offsets_.assign(3, 0); // 1 the catalog, 2 the page tree
        pages_.clear();
        ok_ = true;
        Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        return true;
    }
    bool IsOpen() const { return file_ != nullptr; }
    bool InPage() const { return inPage_; }
    int Pages() const { return int(pages_.size()); }

    bool BeginPage() {
        if (!file_ || inPage_) {
            return false;
        }
        // The deflate state is allocated for the first page and reset for later ones.
        if (!deflating_) {
            if (deflateInit(&zs_, kDeflateLevel) != Z_OK) {
                return false;
            }
            deflating_ = true;
        } else {
            deflateReset(&zs_);
        }
        contentObject_ = NewObject();
        // The compressed length is unknown until the page ends, so it gets an object of its own
        // that the stream's dictionary refers to and EndPage writes.
        lengthObject_ = NewObject();
        BeginObject(contentObject_);
        Write("<< /Length " + std::to_string(lengthObject_) + " 0 R /Filter /FlateDecode >>\nstream\n");
        streamStart_ = offset_;
        inPage_ = true;
        resources_.clear();
        resourceLists_.clear();
        pending_.clear();
        patterns_.clear();
        // A PDF page starts with default graphics state, so nothing remembered from the page
        // before holds.
        ResetState();
        clipLevel_ = false;
        content_.clear();
        // Device pixel centres to the paper; round caps and joins throughout.
        AppendMatrix(content_, scale_, -scale_, 0.5 * scale_, heightPt_ - 0.5 * scale_);
        // The matrix before this turns the y axis over, as PDF counts upwards. At 300 dpi the
        // scale is .24, and pixel (0, 0) lands .12 points in from the left and top edges.
        content_ += " cm 1 J 1 j\n";
        return true;
    }

    bool EndPage() {
        if (!inPage_) {
            return false;
        }
        // Waiting lines are stroked before the Q, which may not stand inside a path and would
        // change their pen.
        EndPath();
        if (clipLevel_) {
            content_ += "Q\n";
        }
        Deflate(Z_FINISH);
        inPage_ = false;
        // Measured after Z_FINISH has pushed out the last bytes and before the line break ahead of
        // endstream, which does not belong to the data.
        uint64_t length = offset_ - streamStart_;
        Write("\nendstream\nendobj\n");
        BeginObject(lengthObject_);
        Write(std::to_string(length) + "\nendobj\n");
        // These objects had to wait, since the page's stream was being written and PDF objects
        // cannot be nested in one.
        for (const auto& [number, body] : pending_) {
            BeginObject(number);
            Write(body);
            Write("\nendobj\n");
        }
        pending_.clear();
        int page = NewObject();
        BeginObject(page);
        std::string dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        AppendNumber(dict, widthPt_, 4);
        dict += ' ';
        AppendNumber(dict, heightPt_, 4);
        dict += "] /Resources << " + resources_ + ">> /Contents " + std::to_string(contentObject_) +
                " 0 R >>\nendobj\n";
        Write(dict);
        pages_.push_back(page);
        // ok_ stays false after a failed write, so the answer covers the whole file so far.
        return ok_;
    }

    bool Close() {
        if (!file_) {
            return false;
        }
        if (inPage_) {
            EndPage();
        }
        // The page tree can be written now that the list of pages is complete. Its number 2 was
        // fixed in advance because each page names it as parent.
        BeginObject(2);
        std::string kids;
        for (int page : pages_) {
            kids += std::to_string(page) + " 0 R ";
        }
        Write("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) +
              " >>\nendobj\n");
        BeginObject(1);
        Write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
        uint64_t xref = offset_;
        Write("xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n");
        char entry[32];
        for (std::size_t i = 1; i < offsets_.size(); ++i) {
            // Entries must be exactly 20 bytes, 10 + 1 + 5 + 1 + 1 + 2, because readers find them
            // by multiplying the object number.
            std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                          static_cast<unsigned long long>(offsets_[i]));
            Write(entry);
        }
        Write("trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root 1 0 R >>\nstartxref\n" +
              std::to_string(xref) + "\n%%EOF\n");
        bool ok = ok_ && std::fflush(file_) == 0;
        // fclose stands first in the condition so that the file is closed even after an earlier
        // failure.
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        std::error_code error;
        if (ok) {
            // The target path is touched only after everything has been written, so a failure
            // leaves an existing file there as it was.
            std::filesystem::rename(temporary_, path_, error);
        }
        if (!ok || error) {
            std::filesystem::remove(temporary_, error);
            return false;
        }
        return true;
    }

    // ---- the graphics state

    // Sets the clip (device pixels; none for the whole page). A clip cannot be widened in PDF: the
    // state saved before the last clip is restored first, which forgets colours and pens too.
    void UseClip(const std::optional<QRegion>& clip) {
        // With a clip in force, the same region needs nothing; with none in force, asking for none
        // needs nothing.
        if (clipLevel_ ? (clip && *clip == clip_) : !clip) {
            return;
        }
        EndPath();
        if (clipLevel_) {
            content_ += "Q\n";
        }
        // After the Q the state from before the q is back, which the writer has not kept.
        // Everything therefore counts as unset and is named again on demand.
        ResetState();
        clipLevel_ = false;
        if (!clip) {
            return;
        }
        content_ += "q\n";
        clipLevel_ = true;
        clip_ = *clip;
        for (const QRect& r : *clip) {
            AppendArea(r.left(), r.top());
            AppendInt(content_, r.width());
            content_ += ' ';
            AppendInt(content_, r.height());
            content_ += " re\n";
        }
        // An empty region adds no rectangle, and W needs a path, so a rectangle without area is
        // given to shut everything out.
        content_ += clip->isEmpty() ? "0 0 0 0 re W n\n" : "W n\n";
    }

    // Dashes are compared and remembered by address, so callers must pass vectors that outlive the
    // page and do not change, such as those of DashRuns.
    void StrokeWith(ColorRef color, int width, const std::vector<int>& dashes) {
        if (strokeColor_ == color && lineWidth_ == width && dashes_ == &dashes) {
            return;
        }
        // Waiting lines take the pen in force at their S, so they are stroked before it changes.
        EndPath();
        if (strokeColor_ != color) {
            AppendColor(content_, color);
            content_ += "RG\n";
            strokeColor_ = color;
        }
        if (lineWidth_ != width) {
            // Width 0 is PDF's thinnest line that the output device can draw.
            AppendInt(content_, width <= 1 ? 0 : width);
            content_ += " w\n";
            lineWidth_ = width;
        }
        if (dashes_ != &dashes) {
            content_ += '[';
            for (std::size_t i = 0; i < dashes.size(); ++i) {
                if (i) {
                    content_ += ' ';
                }
                AppendInt(content_, dashes[i]);
            }
            // An empty array gives a solid line.
            content_ += "] 0 d\n";
            dashes_ = &dashes;
        }
    }

    void FillWith(ColorRef color) {
        if (fillColor_ == color && fillPattern_.empty()) {
            return;
        }
        EndPath();
        AppendColor(content_, color);
        content_ += "rg\n";
        fillColor_ = color;
        fillPattern_.clear();
    }

    // Fills with the cell repeated from the origin (device pixels).
    void FillWithPattern(const QImage& cell, Point origin) {
        // Ends the lines before the pattern is selected, as colour operators may not stand between
        // path points.
        EndPath();
        std::string name = PatternOf(cell, origin);
        // PatternOf gives the same name for the same cell and origin on a page, so equal names
        // mean the pattern is already set.
        if (name == fillPattern_) {
            return;
        }
        content_ += "/Pattern cs /" + name + " scn\n";
        fillPattern_ = name;
        fillColor_.reset();
    }

    // ---- paths

    // A point of a thin line: pixel centres are the integers.
    void LinePoint(Point p, bool start) {
        AppendInt(content_, p.x);
        content_ += ' ';
        AppendInt(content_, p.y);
        content_ += start ? " m\n" : " l\n";
        // Counts points, including the first of each line.
        ++segments_;
        pathOpen_ = true;
    }
    // A curve of the device (pixel centres half a unit past the indices) added to the lines.
    void CurvePath(const QPainterPath& path) {
        // An empty path must not mark the path as open, or EndPath would write an S with nothing
        // to stroke.
        if (path.elementCount() > 0) {
            AppendPath(path);
            pathOpen_ = true;
        }
    }
    void ClosePath() { content_ += "h\n"; }
    // Lines are stroked when the path ends; a long one is stroked in parts.
    void LinesDone() {
        // Tested after a whole batch of lines, so the cut does not fall inside a line and break
        // its dashes. One batch can therefore exceed the limit.
        if (segments_ > kMostPathSegments) {
            EndPath();
        }
        FlushIfFull();
    }
    void EndPath() {
        if (pathOpen_) {
            content_ += "S\n";
            pathOpen_ = false;
        }
        segments_ = 0;
    }

    // A path in the device's own coordinates, where a pixel's centre lies half a unit past its
    // index (curves, fills, glyphs).
    void AppendPath(const QPainterPath& path) {
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element& e = path.elementAt(i);
            // Qt stores a cubic curve as three elements in a row, two control points and the end,
            // which PDF's c operator takes together. The loop's own ++i covers the third.
            if (e.isCurveTo() && i + 2 < path.elementCount()) {
                for (int k = 0; k < 3; ++k) {
                    AppendArea(path.elementAt(i + k).x, path.elementAt(i + k).y);
                }
                content_ += "c\n";
                i += 2;
                continue;
            }
            AppendArea(e.x, e.y);
            content_ += e.isMoveTo() ? "m\n" : "l\n";
        }
        // Emptying content_ in mid-path does no harm, as the portions join in one deflate stream.
        FlushIfFull();
    }
    // Fills the path with the fill colour or pattern set.
    void FillPath(const QPainterPath& path) {
        EndPath();
        AppendPath(path);
        // Follows the path's own fill rule, which decides whether inner outlines leave holes.
        content_ += path.fillRule() == Qt::OddEvenFill ? "f*\n" : "f\n";
    }
    void FillRectangle(const QRectF& r) {
        EndPath();
        // Pixels 0 to 9, given as x = 0 and width 10, run from -.5 to 9.5 where pixel centres are
        // integers.
        AppendNumber(content_, r.x() - 0.5);
        content_ += ' ';
        AppendNumber(content_, r.y() - 0.5);
        content_ += ' ';
        AppendNumber(content_, r.width());
        content_ += ' ';
        AppendNumber(content_, r.height());
        content_ += " re f\n";
    }

    void DrawImage(const QImage& image, const QRectF& target) {
        EndPath();
        std::string name = ImageOf(image);
        // PDF draws an image into the unit square with its first row at y = 1. For a target at y =
        // 10 and height 20, y = 1 maps to 29.5 - 20 = 9.5 and y = 0 to 29.5, so the image stands
        // upright. The q and Q confine this matrix to the image and leave the remembered state
        // valid.
        content_ += "q ";
        AppendNumber(content_, target.width());
        content_ += " 0 0 ";
        AppendNumber(content_, -target.height());
        content_ += ' ';
        AppendNumber(content_, target.x() - 0.5);
        content_ += ' ';
        AppendNumber(content_, target.y() + target.height() - 0.5);
        content_ += " cm /" + name + " Do Q\n";
    }

private:
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    void Write(const char* data, std::size_t size) {
        if (size && std::fwrite(data, 1, size, file_) != size) {
            // A failure is noted here and reported by EndPage and Close, so callers need not test
            // each write.
            ok_ = false;
        }
        offset_ += size;
    }
    int NewObject() {
        // The 0 is a placeholder until BeginObject. Every number handed out has to be written
        // before Close, or the table would point at the start of the file.
        offsets_.push_back(0);
        return int(offsets_.size() - 1);
    }
    void BeginObject(int number) {
        offsets_[std::size_t(number)] = offset_;
        Write(std::to_string(number) + " 0 obj\n");
    }

    void FlushIfFull() {
        if (content_.size() >= kFlushAt) {
            Deflate(Z_NO_FLUSH);
        }
    }
    // Between BeginPage and EndPage this is the one source of output to the file; anything else
    // written then would land inside the compressed stream.
    void Deflate(int flush) {
        zs_.next_in = reinterpret_cast<Bytef*>(content_.data());
        zs_.avail_in = uInt(content_.size());
        unsigned char out[1 << 16];
        int status;
        do {
            zs_.next_out = out;
            zs_.avail_out = sizeof out;
            status = deflate(&zs_, flush);
            Write(reinterpret_cast<const char*>(out), sizeof out - zs_.avail_out);
        } while (zs_.avail_out == 0 || (flush == Z_FINISH && status == Z_OK));
        content_.clear();
    }

    void ResetState() {
        strokeColor_.reset();
        fillColor_.reset();
        fillPattern_.clear();
        // Width -1 and a null dash pointer stand for "not known", so the next StrokeWith writes
        // both.
        lineWidth_ = -1;
        dashes_ = nullptr;
    }

    void AppendArea(double x, double y) {
        AppendNumber(content_, x - 0.5);
        content_ += ' ';
        AppendNumber(content_, y - 0.5);
        content_ += ' ';
    }

    // An image XObject of the page, named in its resources.
    std::string ImageOf(const QImage& image) {
        // The number is taken now so that the content can name the image at once, while its body
        // waits in pending_. Each call adds a new object, even for an image drawn before.
        int number = NewObject();
        std::string data = Compressed(RgbBytes(image));
        std::string body = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.width()) +
                           " /Height " + std::to_string(image.height()) +
                           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
                           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
        pending_.emplace_back(number, std::move(body));
        std::string name = "Im" + std::to_string(number);
        AddResource("XObject", name, number);
        return name;
    }

    // A tiling pattern of the cell, laid from the origin in device pixels. A cell with transparent
    // pixels (a hatch whose background is not painted) is drawn as squares of its other pixels.
    std::string PatternOf(const QImage& cell, Point origin) {
        // The origin is in the key because it goes into the pattern's matrix: the same cell laid
        // from elsewhere is another pattern.
        std::string key = std::to_string(qHashBits(cell.constBits(), std::size_t(cell.sizeInBytes()))) + ":" +
                          std::to_string(cell.width()) + "x" + std::to_string(cell.height()) + ":" +
                          std::to_string(int(cell.format())) + "@" + std::to_string(origin.x) + "," +
                          std::to_string(origin.y);
        if (auto found = patterns_.find(key); found != patterns_.end()) {
            return found->second;
        }
        int number = NewObject();
        std::string content;
        std::string resources;
        if (cell.hasAlphaChannel()) {
            // Grouped by colour, so each colour is set once and its squares are filled together.
            std::map<QRgb, std::string> squares;
            for (int y = 0; y < cell.height(); ++y) {
                for (int x = 0; x < cell.width(); ++x) {
                    QRgb pixel = cell.pixel(x, y);
                    if (qAlpha(pixel) == 0) {
                        continue;
                    }
                    std::string& out = squares[pixel & 0xFFFFFF];
                    AppendInt(out, x);
                    out += ' ';
                    AppendInt(out, y);
                    out += " 1 1 re\n";
                }
            }
            for (const auto& [rgb, rectangles] : squares) {
                AppendColor(content, Rgb(uint8_t(qRed(rgb)), uint8_t(qGreen(rgb)), uint8_t(qBlue(rgb))));
                content += "rg\n" + rectangles + "f\n";
            }
        } else {
            int image = NewObject();
            std::string data = Compressed(RgbBytes(cell));
            pending_.emplace_back(image,
                                  "<< /Type /XObject /Subtype /Image /Width " + std::to_string(cell.width()) +
                                      " /Height " + std::to_string(cell.height()) +
                                      " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode "
                                      "/Length " +
                                      std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
            // The negative height puts the first image row at y = 0, because y runs downwards in
            // pattern space. An 8 by 8 cell gives 8 0 0 -8 0 8.
            content = std::to_string(cell.width()) + " 0 0 -" + std::to_string(cell.height()) + " 0 " +
                      std::to_string(cell.height()) + " cm /I Do\n";
            resources = "/XObject << /I " + std::to_string(image) + " 0 R >> ";
        }
        // Pattern space is device pixels from the origin, mapped straight onto the paper.
        std::string matrix;
        // A pattern's matrix leads to the page's initial coordinates and bypasses the page's own
        // first matrix, so no half pixel is taken off. At scale .24 an origin of 10 gives 2.4,
        // just where the edge of pixel 10 falls: (10 - .5) * .24 + .12.
        AppendMatrix(matrix, scale_, -scale_, origin.x * scale_, heightPt_ - origin.y * scale_);
        std::string body = "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " +
                           std::to_string(cell.width()) + " " + std::to_string(cell.height()) + "] /XStep " +
                           std::to_string(cell.width()) + " /YStep " + std::to_string(cell.height()) +
                           " /Matrix [" + matrix + "] /Resources << " + resources + ">> /Length " +
                           std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
        pending_.emplace_back(number, std::move(body));
        std::string name = "P" + std::to_string(number);
        AddResource("Pattern", name, number);
        patterns_[key] = name;
        return name;
    }

    void AddResource(const std::string& kind, const std::string& name, int number) {
        std::string& list = resourceLists_[kind];
        list += "/" + name + " " + std::to_string(number) + " 0 R ";
        // Rebuilt from the lists each time, because a dictionary may hold each kind once, with all
        // its names together.
        resources_.clear();
        for (const auto& [k, entries] : resourceLists_) {
            resources_ += "/" + k + " << " + entries + ">> ";
        }
    }

    std::string path_;
    std::string temporary_;
    double scale_;
    double widthPt_;
    double heightPt_;
    FILE* file_ = nullptr;
    bool ok_ = true;
    // Bytes written so far, counted by Write; object positions and the stream length come from it.
    uint64_t offset_ = 0;
    std::vector<uint64_t> offsets_;
    std::vector<int> pages_;

    bool inPage_ = false;
    int contentObject_ = 0;
    int lengthObject_ = 0;
    uint64_t streamStart_ = 0;
    z_stream zs_{};
    bool deflating_ = false;
    std::string content_;
    std::string resources_;
    std::map<std::string, std::string> resourceLists_;
    // Numbers and bodies of objects to be written when the page's stream has ended.
    std::vector<std::pair<int, std::string>> pending_;
    std::map<std::string, std::string> patterns_;

    bool clipLevel_ = false;
    // Meaningful only while clipLevel_ is true.
    QRegion clip_;
    std::optional<ColorRef> strokeColor_;
    std::optional<ColorRef> fillColor_;
    std::string fillPattern_;
    int lineWidth_ = -1;
    // Not owned; it points at the vector last given to StrokeWith.
    const std::vector<int>* dashes_ = nullptr;
    bool pathOpen_ = false;
    int segments_ = 0;
};

// Sizes or resolutions that are not positive fall back to 210 by 297 mm and 300 dpi. The same
// choice is made for the metrics and the writer, so pixels and paper agree.
PdfContext::PdfContext(const std::string& path, double widthMm, double heightMm, int dpi)
    : PagedContext(
          PdfMetrics(widthMm > 0 ? widthMm : 210, heightMm > 0 ? heightMm : 297, dpi > 0 ? dpi : 300)),
      writer_(std::make_unique<Writer>(path, widthMm > 0 ? widthMm : 210, heightMm > 0 ? heightMm : 297,
                                       dpi > 0 ? dpi : 300)) {}

// A document left open is completed here, including a page not yet ended, but the result of Close
// is lost.
PdfContext::~PdfContext() {
    if (writer_->IsOpen()) {
        writer_->Close();
    }
}

bool PdfContext::StartDoc() {
    return writer_->Open();
}

bool PdfContext::StartPage() {
    return writer_->BeginPage();
}

bool PdfContext::EndPage() {
    return writer_->EndPage();
}

bool PdfContext::EndDoc() {
    return writer_->Close();
}

int PdfContext::PageCount() const {
    return writer_->Pages();
}

bool PdfContext::PolylineRuns(const Point* points, const uint32_t* counts, size_t runCount) {
    if (points == nullptr || counts == nullptr) {
        return false;
    }
    if (!writer_->InPage()) {
        return false;
    }
    const Pen* pen = state_.pen.get();
    // Having nothing to draw counts as success.
    if (state_.rop2 == RasterOp2::Nop || pen == nullptr || pen->Style() == PenStyle::Null) {
        return true;
    }
    writer_->UseClip(state_.clip ? std::optional<QRegion>(VisibleRegion()) : std::nullopt);
    int width = DevicePenWidth();
    // Dashes apply to pens up to one pixel wide; wider ones get the shared empty vector and so are
    // solid.
    writer_->StrokeWith(ResolveColor(pen->Color()), width,
                        width <= 1 ? DashRuns(pen->Style()) : DashRuns(PenStyle::Solid));
    // The step in the loop header moves points on even for a run skipped below, so later runs keep
    // their place.
    for (size_t i = 0; i < runCount; points += counts[i], ++i) {
        if (counts[i] < 2) {
            continue;
        }
        for (uint32_t j = 0; j < counts[i]; ++j) {
            writer_->LinePoint(LogicalToDevice(points[j]), j == 0);
        }
    }
    // The lines may stay unstroked here, so that a following call with the same pen and clip
    // extends the same path.
    writer_->LinesDone();
    return true;
}

bool PdfContext::DrawFigure(const Figure& figure) {
    if (!writer_->InPage()) {
        return false;
    }
    if (state_.rop2 == RasterOp2::Nop) {
        return true;
    }
    writer_->UseClip(state_.clip ? std::optional<QRegion>(VisibleRegion()) : std::nullopt);
    const Brush* brush = state_.brush.get();
    // The fill comes before the outline, so the pen's line lies on top of it.
    if (figure.fill != nullptr && brush != nullptr && brush->Style() != BrushStyle::Null) {
        BrushColors colors{ResolveColor(brush->Color()), ResolveColor(state_.bkColor),
                           ResolveColor(state_.textColor), state_.bkMode == BackgroundMode::Opaque};
        bool fill = true;
        if (brush->Style() == BrushStyle::Solid) {
            writer_->FillWith(colors.color);
        } else if (QImage cell = BrushCell(*brush, colors); !cell.isNull()) {
            writer_->FillWithPattern(cell, state_.brushOrigin);
        } else {
            // A pattern brush without a usable bitmap has no cell; the outline is still drawn.
            fill = false;
        }
        if (fill) {
            writer_->FillPath(*figure.fill);
        }
    }
    const Pen* pen = state_.pen.get();
    if (pen != nullptr && pen->Style() != PenStyle::Null) {
        int width = DevicePenWidth();
        writer_->StrokeWith(ResolveColor(pen->Color()), width,
                            width <= 1 ? DashRuns(pen->Style()) : DashRuns(PenStyle::Solid));
        for (size_t i = 0; i < figure.lines.size(); ++i) {
            const std::vector<Point>& line = figure.lines[i];
            for (size_t j = 0; j < line.size(); ++j) {
                // These points are used as device pixels, whereas PolylineRuns converts its points
                // first.
                writer_->LinePoint(line[j], j == 0);
            }
            // closed runs parallel to lines and needs an entry for each of them.
            if (figure.closed[i] && !line.empty()) {
                writer_->ClosePath();
            }
        }
        if (figure.curve != nullptr) {
            writer_->CurvePath(*figure.curve);
        }
        writer_->LinesDone();
    }
    return true;
}

bool PdfContext::DrawTextRun(const TextRun& run) {
    if (!writer_->InPage()) {
        return false;
    }
    if (state_.clip || run.clip != nullptr) {
        QRegion visible = VisibleRegion();
        if (run.clip != nullptr) {
            // The run's own clip narrows the visible region. If nothing is left, the empty clip
            // hides the text.
            visible &= *run.clip;
        }
        writer_->UseClip(visible);
    } else {
        writer_->UseClip(std::nullopt);
    }
    // Painted first, so that the glyphs lie over it.
    if (run.background != nullptr) {
        writer_->FillWith(run.bkColor);
        writer_->FillPath(*run.background);
    }
    if (run.glyphs != nullptr) {
        writer_->FillWith(run.textColor);
        // Text goes out as filled outlines, not as characters in a font.
        writer_->FillPath(*run.glyphs);
    }
    return true;
}

bool PdfContext::DeviceBlit(const Blit& blit) {
    if (!writer_->InPage()) {
        return false;
    }
    PrintedBlit printed;
    if (!PrintableBlit(blit, &printed)) {
        return false;
    }
    // A null image after a successful conversion means there is nothing to paint.
    if (printed.image.isNull()) {
        return true;
    }
    writer_->UseClip(state_.clip ? std::optional<QRegion>(VisibleRegion()) : std::nullopt);
    // A tiled result repeats from the brush origin across the target, so neighbouring blits join
    // up; other images are stretched to the target.
    if (printed.tiled) {
        writer_->FillWithPattern(printed.image, state_.brushOrigin);
        writer_->FillRectangle(printed.target);
    } else {
        writer_->DrawImage(printed.image, printed.target);
    }
    return true;
}

} // namespace platform
