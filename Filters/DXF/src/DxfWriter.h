// The DXF writer: writes a drawing as an ASCII DXF file of release 12 ("AC1009"): HEADER, TABLES,
// BLOCKS, ENTITIES and the end-of-file marker. It owns the text form (group lines, number
// formatting, section and table framing, the order and omission rules of the groups) and pulls
// what goes into each record from the export context, one record at a time. Lines are collected in
// a buffer and handed to the stream in large blocks; the file is written beside the destination
// under a temporary name and renamed over it only when it is complete.
#pragma once

#include "DxfRecords.h"
#include "ExportContext.h"
#include "FilterStream.h"

#include "kddb/KddbTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dxf {

// Results of a write.
enum : int32_t {
    kWriteNoDrawing = -1,
    kWriteNoRoot = -2,
    kWriteCannotOpen = -3,
    kWriteMemory = -4,
    kWriteIncomplete = -5,
};

// Formats a real the way the writer does: fixed point with the decimals, trailing zeros trimmed
// back to one digit after the point when the decimals are more than 1. The length written.
std::size_t FormatReal(char* out, double value, int decimals);

class DxfWriter {
public:
    // State bits; once any is set, no further line is written.
    enum : uint16_t {
        kStateEof = 0x01,
        kStateCannotOpen = 0x02,
        kStateWriteFailed = 0x08,
        kStateMemory = 0x20,
        kStateRefused = 0x80,
    };

    // The longest value of a group line.
    static constexpr std::size_t kValueMax = 256;

    // Opens the stream on the path as it is (the caller chooses a temporary name) and makes the
    // export context. failAfter, when not SIZE_MAX, makes the output fail once that many bytes
    // would be exceeded, as a full disk does.
    DxfWriter(const char* path, App* app, Graphic* root, Drawing* drawing, uint32_t mode,
              std::size_t failAfter = SIZE_MAX);
    ~DxfWriter();
    DxfWriter(const DxfWriter&) = delete;
    DxfWriter& operator=(const DxfWriter&) = delete;

    // Writes the file: 0, or a negative result.
    int32_t Run();
    // Closes the stream: false when the close failed.
    bool Close();
    uint16_t State() const { return state_; }

    // The line writers: each does nothing once the state is set.
    void Group(int code, std::string_view text);
    void Integer(int code, long value);
    void Real(int code, double value);

private:
    void Line(std::string_view text);
    void Flush();
    void Point(int code, const Point3& p, bool zAlways);
    void Degrees(int code, double radians);
    // The groups the omission rules leave out at their default.
    void RealUnlessZero(int code, double value);
    void RealUnlessOne(int code, double value);
    void DegreesUnlessZero(int code, double radians);
    void IntegerUnlessZero(int code, long value);

    void WriteHeader();
    void WriteTables();
    void WriteBlocks();
    void WriteEntities();
    void EntityWalk(ExportContext& context);
    void WriteEntity(ExportContext& context, EntityRecord& record);
    void WriteCommon(const EntityRecord& record);
    void WriteExtendedData(ExportContext& context);
    void WriteVertices(ExportContext& context, const EntityRecord& polyline);
    void WriteDimension(const DimensionData& data);
    void Expand(ExportContext& context);

    std::unique_ptr<FilterStream> stream_;
    std::unique_ptr<ExportContext> context_;
    uint16_t state_ = 0;
    int decimals_ = kExportDefaultDecimals;
    bool unblock_ = false;
    int32_t progressStep_ = 0;
    std::size_t written_ = 0;
    std::size_t failAfter_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    EntityDataStore store_;
    EntityRecord vertexRecord_;
};

// DXFWRITE: writes the drawing to the path (the archive is not used). The file is made under a
// temporary name beside the path and renamed over it on success, so that a failed write leaves an
// earlier file as it was. 0 or a negative result.
int32_t DxfWrite(const char* path, void* archive, Graphic* root, Drawing* drawing, App* app, uint32_t mode,
                 std::size_t failAfter = SIZE_MAX);

} // namespace dxf
