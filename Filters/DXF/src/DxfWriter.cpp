// The DXF writer: the text form, the sections in their order and the safe replacement of the
// destination file.
#include "DxfWriter.h"

#include "DxfFilter.h"

#include "kddb/Matrix.h"

#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace dxf {

namespace {

constexpr std::size_t kBufferSize = 1 << 18;
// Room kept for one group: two lines of at most the longest value each.
constexpr std::size_t kGroupRoom = 2 * (DxfWriter::kValueMax + 16);
// A value this close to zero counts as zero, so the writer leaves out optional groups that hold
// only rounding noise: 5e-8 is dropped, while 2e-7 is written. Anything passed through Zero loses
// that much precision.
constexpr double kTiny = 1e-7;
constexpr double kOneTolerance = 2e-7;

bool Zero(double value) {
    return std::fabs(value) <= kTiny;
}
bool One(double value) {
    return std::fabs(value - 1) <= kOneTolerance;
}
bool Zero(const Point3& p) {
    return Zero(p.x) && Zero(p.y) && Zero(p.z);
}
// Looks at x and y alone, so a point such as (0, 0, 5) still counts as zero here, unlike with the
// Zero overload for points.
bool XyZero(const Point3& p) {
    return Zero(p.x) && Zero(p.y);
}

} // namespace

// Writes no terminator and returns the length, so the caller must build its view from both. The
// room is taken to be 64 characters whatever the caller passes, so a smaller array would be
// overrun. Values that are not finite become 0, and the number of decimals is held between 0 and
// 16.
std::size_t FormatReal(char* out, double value, int decimals) {
    if (!std::isfinite(value)) {
        value = 0.0;
    }
    if (decimals < 0) {
        decimals = 0;
    } else if (decimals > 16) {
        decimals = 16;
    }
    char* end = out + 64;
    auto result = std::to_chars(out, end, value, std::chars_format::fixed, decimals);
    bool fixed = true;
    if (result.ec != std::errc()) {
        // Larger than fixed point can hold in the room: the shortest form.
        result = std::to_chars(out, end, value);
        fixed = false;
    }
    std::size_t length = static_cast<std::size_t>(result.ptr - out);
    if (decimals > 1) {
        // Fixed point has exactly the decimals after its point.
        const char* point = fixed ? out + length - static_cast<std::size_t>(decimals) - 1
                                  : static_cast<const char*>(std::memchr(out, '.', length));
        if (point) {
            // Keeps the point and one digit after it. With 6 decimals, 2.5 arrives as "2.500000":
            // the point is at index 1, so keep is 3 and the text ends as "2.5". In the same way 3
            // becomes "3.0", never "3.".
            const std::size_t keep = static_cast<std::size_t>(point - out) + 2;
            while (length > keep && out[length - 1] == '0') {
                --length;
            }
        }
    }
    // A value that rounds to nothing is written without its sign.
    if (out[0] == '-') {
        // The sign is judged on the finished digits and not on the value, because rounding decides
        // it: -0.0000001 with 6 decimals has become "-0.0" by now and goes out as "0.0".
        bool allZero = true;
        for (std::size_t i = 1; i < length; ++i) {
            if (out[i] != '0' && out[i] != '.') {
                allZero = false;
                break;
            }
        }
        if (allZero) {
            std::memmove(out, out + 1, length - 1);
            --length;
        }
    }
    return length;
}

// Failures are kept in state_ rather than thrown, and Run turns them into result codes. Without a
// buffer nothing else is set up. A stream that does not open still lets the context be made, and
// Run reports the open failure first.
DxfWriter::DxfWriter(const char* path, App* app, Graphic* root, Drawing* drawing, uint32_t mode, std::size_t failAfter)
    : failAfter_(failAfter), buffer_(new(std::nothrow) char[kBufferSize]) {
    if (!buffer_) {
        state_ |= kStateMemory;
        return;
    }
    stream_ = FilterStream::Open(path, "wt");
    if (!stream_) {
        state_ |= kStateCannotOpen;
    }
    try {
        context_ = std::make_unique<ExportContext>(app, root, drawing, mode);
    } catch (const std::bad_alloc&) {
        state_ |= kStateMemory;
        return;
    }
    decimals_ = context_->Decimals();
    unblock_ = context_->Unblock();
    context_->ProgressBegin(1, "Beginning");
}

DxfWriter::~DxfWriter() {
    Close();
}

// Does not flush: bytes still in the buffer are lost, so Run flushes after its EOF group. With no
// stream it reports success, so a failed open is known only from Run's result.
bool DxfWriter::Close() {
    if (!stream_) {
        return true;
    }
    return StreamClose(stream_) == 0;
}

// Lines.

void DxfWriter::Flush() {
    if (used_ == 0) {
        return;
    }
    // The buffer is marked empty before the write is tried, so after a failure the same bytes are
    // not sent again.
    std::size_t count = used_;
    used_ = 0;
    if (!stream_) {
        state_ |= kStateWriteFailed;
        return;
    }
    // SIZE_MAX switches the limit off. Example: with a limit of 300000, 200000 bytes written and
    // 150000 waiting, room is 100000; that much goes out and the state becomes write-failed.
    // written_ never passes the limit, so the subtraction cannot wrap.
    if (failAfter_ != SIZE_MAX && written_ + count > failAfter_) {
        // As a full disk: what fits goes out, then the write fails.
        const std::size_t room = failAfter_ - written_;
        if (room > 0) {
            stream_->WriteBlock(buffer_.get(), 1, room);
        }
        written_ += room;
        state_ |= kStateWriteFailed;
        return;
    }
    if (stream_->WriteBlock(buffer_.get(), 1, count) != count) {
        state_ |= kStateWriteFailed;
        return;
    }
    written_ += count;
}

// Copies without checking the space left. Group makes sure of the room beforehand, so any other
// caller would have to do the same.
void DxfWriter::Line(std::string_view text) {
    char* at = buffer_.get() + used_;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\r';
    at[text.size() + 1] = '\n';
    used_ += text.size() + 2;
}

// Every group of the file passes through here, and once any state bit is set it does nothing. That
// is why the callers can go on writing after an error without testing each call. A value longer
// than kValueMax is not cut but ends the writing as a failed write.
void DxfWriter::Group(int code, std::string_view text) {
    if (state_) {
        return;
    }
    if (text.size() > kValueMax) {
        state_ |= kStateWriteFailed;
        return;
    }
    if (used_ + kGroupRoom > kBufferSize) {
        Flush();
        if (state_) {
            return;
        }
    }
    // The code line and the value line go into the buffer in one piece each.
    char* at = buffer_.get() + used_;
    // Two blanks stand before each code, whatever its length. For code 10 the end pointer is at +
    // 4, and with the line end the line takes 6 bytes. The 14 characters offered to to_chars are
    // more than any int needs, so its error code is not looked at.
    at[0] = ' ';
    at[1] = ' ';
    char* end = std::to_chars(at + 2, at + 16, code).ptr;
    end[0] = '\r';
    end[1] = '\n';
    used_ += static_cast<std::size_t>(end + 2 - at);
    Line(text);
}

void DxfWriter::Integer(int code, long value) {
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value);
    Group(code, std::string_view(text, static_cast<std::size_t>(result.ptr - text)));
}

// The 80 characters cover the 64 that FormatReal takes for granted.
void DxfWriter::Real(int code, double value) {
    char text[80];
    Group(code, std::string_view(text, FormatReal(text, value, decimals_)));
}

// For angles held in radians: a quarter turn, 1.5707963, is written as 90.0. Fields that already
// hold degrees, such as a vertex's tangent, must go through Real instead.
void DxfWriter::Degrees(int code, double radians) {
    Real(code, radians * kRadiansToDegrees);
}

void DxfWriter::RealUnlessZero(int code, double value) {
    if (!Zero(value)) {
        Real(code, value);
    }
}

void DxfWriter::RealUnlessOne(int code, double value) {
    if (!One(value)) {
        Real(code, value);
    }
}

// The test is made on the radians, before the conversion, so the smallest angle written is about
// 0.0000057 degrees.
void DxfWriter::DegreesUnlessZero(int code, double radians) {
    if (!Zero(radians)) {
        Degrees(code, radians);
    }
}

void DxfWriter::IntegerUnlessZero(int code, long value) {
    if (value != 0) {
        Integer(code, value);
    }
}

// The y and z codes follow from the x code: Point(11, ...) writes groups 11, 21 and 31. Unless
// zAlways is set, a z of about zero is left out and x and y stand alone.
void DxfWriter::Point(int code, const Point3& p, bool zAlways) {
    Real(code, p.x);
    Real(code + 10, p.y);
    if (zAlways || !Zero(p.z)) {
        Real(code + 20, p.z);
    }
}

// The run.

int32_t DxfWriter::Run() {
    // The checks run from the earliest failure to the latest, so the first cause is the one
    // returned. The context may be missing after a memory failure and must not be touched before
    // the second test.
    if (state_ & kStateCannotOpen) {
        return kWriteCannotOpen;
    }
    if ((state_ & kStateMemory) || !context_) {
        return kWriteMemory;
    }
    const uint16_t status = context_->Status();
    if (status & ExportContext::kStatusMemory) {
        return kWriteMemory;
    }
    if (status & ExportContext::kStatusNoDrawing) {
        return kWriteNoDrawing;
    }
    if (status & ExportContext::kStatusNoRoot) {
        return kWriteNoRoot;
    }
    try {
        context_->ProgressBegin(kHeaderRows, "");
        WriteHeader();
        int32_t tables = 0;
        // These four tables get at least one entry even when the drawing has none, as WriteTables
        // does, so the progress total has to count an empty one as 1.
        for (int kind : {kExportVport, kExportLtype, kExportLayer, kExportStyle}) {
            tables += std::max(1, context_->TableCount(kind));
        }
        tables += context_->TableCount(kExportAppid);
        context_->ProgressBegin(tables, "");
        WriteTables();
        context_->ProgressBegin(context_->Count(1), "");
        WriteBlocks();
        context_->ProgressBegin(context_->Count(2), "");
        WriteEntities();
        Group(0, "EOF");
        Flush();
    } catch (const std::bad_alloc&) {
        state_ |= kStateMemory;
    }
    // The end mark is set only when nothing has gone wrong. The test below then asks for exactly
    // that one bit, so any error bit, or any status left in the context, makes the file
    // incomplete.
    if (!state_) {
        state_ |= kStateEof;
    }
    context_->ProgressEnd();
    if (state_ != kStateEof || context_->Status() != 0) {
        return kWriteIncomplete;
    }
    return 0;
}

void DxfWriter::WriteHeader() {
    auto header = std::make_unique<HeaderRecord>();
    context_->Header(*header);
    Group(0, "SECTION");
    Group(2, "HEADER");
    for (int row = 0; row < kHeaderRows && !state_; ++row) {
        // Every row takes a progress step, also those that are not written, because Run announced
        // kHeaderRows steps. A refusal sets a state bit, which silences the ENDSEC group below as
        // well.
        if (!context_->ProgressStep(++progressStep_, "")) {
            state_ |= kStateRefused;
            break;
        }
        // The row bound is tested first: present has an entry for each table row, but values has
        // only kHeaderFieldRows of them, so later rows must never reach the lookup below.
        if (row >= kHeaderFieldRows || !header->present[static_cast<std::size_t>(row)]) {
            continue;
        }
        const HeaderVariable& variable = HeaderVariableAt(row);
        const HeaderValue& value = header->values[static_cast<std::size_t>(row)];
        Group(9, variable.name);
        if (variable.kind == kHeaderText) {
            Group(variable.codes[0], value.text.str());
        } else if (variable.kind == kHeaderInteger) {
            Integer(variable.codes[0], value.integer);
        } else {
            // One variable name is followed by one group per component, each with its own code
            // from the variable's table row.
            for (int i = 0; i < variable.count; ++i) {
                Real(variable.codes[static_cast<std::size_t>(i)], value.real[static_cast<std::size_t>(i)]);
            }
        }
    }
    Group(0, "ENDSEC");
}

void DxfWriter::WriteTables() {
    Group(0, "SECTION");
    Group(2, "TABLES");
    struct Table {
        int kind;
        const char* name;
        bool always;
    };
    static constexpr Table kTables[] = {
        {kExportVport, "VPORT", true},  {kExportLtype, "LTYPE", true},   {kExportLayer, "LAYER", true},
        {kExportStyle, "STYLE", true},  {kExportView, "VIEW", false},    {kExportDimstyle, "DIMSTYLE", false},
        {kExportUcs, "UCS", false},     {kExportAppid, "APPID", false},
    };
    for (const Table& table : kTables) {
        int count = context_->TableCount(table.kind);
        // An "always" table with no records is written with a count of 1 and one entry, while the
        // other tables are left out altogether when empty. LTYPE stands before LAYER, whose
        // entries name a line type in group 6.
        if (count == 0 && table.always) {
            count = 1;
        }
        if (count == 0 || state_) {
            continue;
        }
        Group(0, "TABLE");
        Group(2, table.name);
        Integer(70, count);
        for (int i = 0; i < count && !state_; ++i) {
            Group(0, table.name);
            if (!context_->ProgressStep(++progressStep_, "")) {
                state_ |= kStateRefused;
                break;
            }
            switch (table.kind) {
            case kExportVport: {
                VportRecord v;
                context_->FillVport(v);
                Group(2, v.name.str());
                Integer(70, v.flags);
                Real(10, v.lowerLeft.x);
                Real(20, v.lowerLeft.y);
                Real(11, v.upperRight.x);
                Real(21, v.upperRight.y);
                Real(12, v.viewCentre.x);
                Real(22, v.viewCentre.y);
                Real(13, v.snapBase.x);
                Real(23, v.snapBase.y);
                Real(14, v.snapSpacing.x);
                Real(24, v.snapSpacing.y);
                Real(15, v.gridSpacing.x);
                Real(25, v.gridSpacing.y);
                Point(16, v.viewDirection, true);
                Point(17, v.viewTarget, true);
                Real(40, v.viewHeight);
                Real(41, v.aspectRatio);
                Real(42, v.lensLength);
                Real(43, v.frontClip);
                Real(44, v.backClip);
                Real(50, v.snapRotation);
                Real(51, v.viewTwist);
                Integer(71, v.viewMode);
                Integer(72, v.circleZoom);
                Integer(73, v.fastZoom);
                Integer(74, v.ucsIcon);
                Integer(75, v.snapOn);
                Integer(76, v.gridOn);
                Integer(77, v.snapStyle);
                Integer(78, v.snapIsopair);
                break;
            }
            // Group 73 comes from elementCount, but the number of 49 groups comes from the
            // vector's length. NextLtype therefore has to keep the two equal, or the table would
            // announce a different number of elements than follows.
            case kExportLtype: {
                LtypeRecord l;
                context_->NextLtype(l);
                Group(2, l.name.str());
                Integer(70, l.flags);
                Group(3, l.description.str());
                Integer(72, l.alignment);
                Integer(73, l.elementCount);
                Real(40, l.patternLength);
                for (double element : l.elements) {
                    Real(49, element);
                }
                break;
            }
            case kExportLayer: {
                LayerRecord l;
                context_->NextLayer(l);
                Group(2, l.name.str());
                Integer(70, l.flags);
                Group(6, l.lineType.str());
                Integer(62, l.colour);
                break;
            }
            // Nothing is asked of the context here: the entry is made of StyleRecord's defaults,
            // the name STANDARD, the font txt, a width factor of 1 and a last height of 0.2.
            case kExportStyle: {
                StyleRecord s;
                Group(2, s.name.str());
                Integer(70, s.flags);
                Group(3, s.fontFile.str());
                Group(4, s.bigFontFile.str());
                Real(40, s.fixedHeight);
                Real(41, s.widthFactor);
                Real(42, s.lastHeight);
                Real(50, s.obliqueAngle);
                Integer(71, s.generationFlags);
                break;
            }
            // The count came from TableCount and i indexes the application list directly, so that
            // count must not exceed the list's length.
            case kExportAppid: {
                // Every application the extended data names.
                Group(2, context_->Applications()[static_cast<std::size_t>(i)]);
                Integer(70, 0);
                break;
            }
            default:
                break;
            }
        }
        Group(0, "ENDTAB");
    }
    Group(0, "ENDSEC");
}

void DxfWriter::WriteBlocks() {
    Group(0, "SECTION");
    Group(2, "BLOCKS");
    // When insertions are expanded in place, no INSERT refers to a block, so the section is
    // written with no blocks in it.
    if (!unblock_) {
        EntityRecord record;
        NewEntityData(record, store_, kTypeBlock);
        // The reference stays good for the whole loop, although EntityWalk makes new data records
        // in the same store, because a block header has an instance of its own there.
        BlockHeaderData& block = record.As<BlockHeaderData>();
        while (!state_ && context_->NextBlock(block)) {
            if (block.name == "$MODEL_SPACE") {
                continue;
            }
            Group(0, "BLOCK");
            // Only the header data changes from block to block. The shared fields keep
            // EntityRecord's defaults, so this comes down to group 8 with layer "0".
            WriteCommon(record);
            IntegerUnlessZero(70, block.flags);
            Group(2, block.name.str());
            if (!block.path.IsNull()) {
                Group(1, block.path.str());
            }
            Point(10, block.base, true);
            Group(3, block.secondName.str());
            // The walk draws on the same context as NextBlock, so it has to run between one
            // NextBlock and the next, and its entities land between BLOCK and ENDBLK.
            EntityWalk(*context_);
            Group(0, "ENDBLK");
        }
        ReleaseEntityData(record);
    }
    Group(0, "ENDSEC");
}

void DxfWriter::WriteEntities() {
    Group(0, "SECTION");
    Group(2, "ENTITIES");
    // Container 2 is walked first and container 0 is then selected again, so that the second walk
    // continues with the usual entities. Both walks go into the one ENTITIES section.
    if (context_->WritesModelSpaceFirst() && context_->SelectContainer(2)) {
        EntityWalk(*context_);
        context_->SelectContainer(0);
    }
    EntityWalk(*context_);
    Group(0, "ENDSEC");
}

// Serves the top context and the nested ones of Expand alike. Each entity gets fresh data from the
// store, is written, and is then released and reset, so that no layer, colour or thickness carries
// over to the next one.
void DxfWriter::EntityWalk(ExportContext& context) {
    EntityRecord record;
    for (int16_t type = context.NextEntity(); type != kTypeNone && !state_; type = context.NextEntity()) {
        // Progress is reported through the writer's own context even when a nested one is walked,
        // so the step count runs on through expanded insertions.
        if (!context_->ProgressStep(++progressStep_, "")) {
            state_ |= kStateRefused;
            break;
        }
        NewEntityData(record, store_, type);
        WriteEntity(context, record);
        ReleaseEntityData(record);
        record.Reset();
    }
    // A nested context is gone by the time Run makes its last check, so its memory failure has to
    // be carried into the writer's state here.
    if (context.Status() & ExportContext::kStatusMemory) {
        state_ |= kStateMemory;
    }
}

// A field that equals its default is left out: line type BYLAYER, colour 256, zero elevation and
// thickness, paper space 0. The layer is always written. These must stay in step with
// EntityRecord's defaults, which stand for a group that is absent.
void DxfWriter::WriteCommon(const EntityRecord& record) {
    Group(8, record.layer.str());
    if (!record.lineType.IsNull() && !(record.lineType == "BYLAYER")) {
        Group(6, record.lineType.str());
    }
    if (record.colour != 256) {
        Integer(62, record.colour);
    }
    RealUnlessZero(38, record.elevation);
    RealUnlessZero(39, record.thickness);
    IntegerUnlessZero(67, record.paperSpace);
    const Point3& n = record.extrusion;
    // Any departure from (0, 0, 1) writes all three components. For (0, 0, -1) the z alone fails
    // the test, and groups 210, 220 and 230 go out as 0.0, 0.0 and -1.0.
    if (!Zero(n.x) || !Zero(n.y) || !One(n.z)) {
        Point(210, n, true);
    }
}

void DxfWriter::WriteEntity(ExportContext& context, EntityRecord& record) {
    // Tested before Describe, since an expanded insertion is never written itself. The nested walk
    // reuses the same store, so the data of this record must not be relied on after Expand.
    if (record.type == kTypeInsert && unblock_) {
        Expand(context);
        return;
    }
    if (record.type == kTypeViewport && unblock_) {
        return;
    }
    const ExportContext::DescribeResult described = context.Describe(record);
    // An entity left out is passed over and the run goes on. Any other result but kWritten stops
    // the whole export, which then ends as incomplete.
    if (described == ExportContext::kLeftOut) {
        return;
    }
    if (described != ExportContext::kWritten) {
        state_ |= kStateRefused;
        return;
    }
    switch (record.type) {
    case kTypePoint: {
        Group(0, "POINT");
        WriteCommon(record);
        Point(10, record.As<PointData>().location, false);
        break;
    }
    case kTypeLine: {
        const LineData& data = record.As<LineData>();
        Group(0, "LINE");
        WriteCommon(record);
        Point(10, data.start, false);
        Point(11, data.end, false);
        break;
    }
    case kTypeArc: {
        const ArcData& data = record.As<ArcData>();
        // A full circle also arrives as an arc, with start and end equal. The tolerance grows with
        // the end angle, and its fixed part keeps the test usable at an end angle of 0: 0 to 0
        // gives CIRCLE, while 0 to 6.2831853 gives ARC.
        const bool arc = std::fabs(data.end - data.start) > std::fabs(data.end) * kTiny + kTiny;
        Group(0, arc ? "ARC" : "CIRCLE");
        WriteCommon(record);
        Point(10, data.centre, false);
        Real(40, data.radius);
        if (arc) {
            Degrees(50, data.start);
            Degrees(51, data.end);
        }
        break;
    }
    case kTypeSolid: {
        const FourCornerData& data = record.As<FourCornerData>();
        Group(0, "SOLID");
        WriteCommon(record);
        for (int i = 0; i < 4; ++i) {
            Point(10 + i, data.corners[static_cast<std::size_t>(i)], false);
        }
        break;
    }
    case kTypeText: {
        const TextData& data = record.As<TextData>();
        Group(0, "TEXT");
        WriteCommon(record);
        Point(10, data.insertion, false);
        Group(1, data.text.str());
        Real(40, data.height);
        RealUnlessOne(41, data.widthFactor);
        DegreesUnlessZero(50, data.rotation);
        DegreesUnlessZero(51, data.oblique);
        Group(7, data.style.str());
        IntegerUnlessZero(71, data.generationFlags);
        IntegerUnlessZero(72, data.horizontal);
        IntegerUnlessZero(73, data.vertical);
        // The second point is written only when one of the two justification codes is set; a plain
        // text is placed by its insertion point alone.
        if (data.horizontal != 0 || data.vertical != 0) {
            Point(11, data.alignment, true);
        }
        break;
    }
    case kTypePolyline: {
        const PolylineData& data = record.As<PolylineData>();
        Group(0, "POLYLINE");
        WriteCommon(record);
        if (!Zero(data.elevation)) {
            Point(10, data.elevation, true);
        }
        // The widths go out as a pair: if only one is nonzero, the other is still written as 0.0.
        // The mesh and smoothing counts below follow the same rule.
        if (!Zero(data.startWidth) || !Zero(data.endWidth)) {
            Real(40, data.startWidth);
            Real(41, data.endWidth);
        }
        IntegerUnlessZero(66, data.verticesFollow);
        IntegerUnlessZero(70, data.flags);
        if (data.meshM != 0 || data.meshN != 0) {
            Integer(71, data.meshM);
            Integer(72, data.meshN);
        }
        if (data.smoothM != 0 || data.smoothN != 0) {
            Integer(73, data.smoothM);
            Integer(74, data.smoothN);
        }
        IntegerUnlessZero(75, data.smoothType);
        // Its extended data comes before the first vertex.
        WriteExtendedData(context);
        WriteVertices(context, record);
        // Returns instead of breaking, because the extended data has already been written above
        // and the code after the switch would write it again, behind the vertices.
        return;
    }
    case kTypeDimension:
        Group(0, "DIMENSION");
        WriteCommon(record);
        WriteDimension(record.As<DimensionData>());
        break;
    case kTypeViewport: {
        using V = ViewportData;
        const ViewportData& data = record.As<ViewportData>();
        Group(0, "VIEWPORT");
        WriteCommon(record);
        Point(10, {data.Real(V::kCentre), data.Real(V::kCentre + 8), data.Real(V::kCentre + 16)}, false);
        Real(40, data.Real(V::kWidth));
        Real(41, data.Real(V::kHeight));
        Integer(68, data.Int(V::kStatus));
        Integer(69, data.Int(V::kId));
        break;
    }
    case kTypeInsert: {
        const InsertData& data = record.As<InsertData>();
        Group(0, "INSERT");
        WriteCommon(record);
        Group(2, data.block.str());
        Point(10, data.insertion, false);
        RealUnlessOne(41, data.scale.x);
        RealUnlessOne(42, data.scale.y);
        RealUnlessOne(43, data.scale.z);
        RealUnlessZero(44, data.columnSpacing);
        RealUnlessZero(45, data.rowSpacing);
        DegreesUnlessZero(50, data.rotation);
        IntegerUnlessZero(66, data.attributesFollow);
        if (data.columns != 1) {
            Integer(70, data.columns);
        }
        if (data.rows != 1) {
            Integer(71, data.rows);
        }
        break;
    }
    // Leaves without the extended data: no entity has been started here, so its groups would
    // attach to the entity written before.
    default:
        return;
    }
    WriteExtendedData(context);
}

void DxfWriter::WriteDimension(const DimensionData& data) {
    // The 0x80 bit is masked off only for the comparison below; group 70 gets the full type. A
    // type of 131 gives t = 3 and so counts as radial.
    const int t = data.type & ~0x80;
    if (!data.text.IsNull() && data.text.size() > 0) {
        Group(1, data.text.str());
    }
    Group(2, data.block.str());
    if (!data.style.IsNull() && data.style.size() > 0) {
        Group(3, data.style.str());
    }
    Point(10, data.definition, false);
    Point(11, data.textMiddle, false);
    if (!XyZero(data.cloneInsertion)) {
        Point(12, data.cloneInsertion, false);
    }
    const bool radial = t == 3 || t == 4;
    // Groups 13 and 14 are always written for a dimension that is not radial, even at the origin.
    // For a radial one they appear only when set, and group 15 is the one always written.
    for (int i = 0; i < 2; ++i) {
        const Point3& p = data.definitionPoints[static_cast<std::size_t>(i)];
        if (!radial || !XyZero(p)) {
            Point(13 + i, p, false);
        }
    }
    if (radial || !XyZero(data.definitionPoints[2])) {
        Point(15, data.definitionPoints[2], false);
    }
    if (!XyZero(data.arcPoint)) {
        Point(16, data.arcPoint, false);
    }
    RealUnlessZero(40, data.leaderLength);
    // The order fixes the codes: rotation goes to group 50, horizontal to 51, oblique to 52 and
    // text rotation to 53. Zero angles are skipped without shifting the others.
    const double angles[] = {data.rotation, data.horizontal, data.oblique, data.textRotation};
    for (int i = 0; i < 4; ++i) {
        if (!Zero(angles[i])) {
            Degrees(50 + i, angles[i]);
        }
    }
    Integer(70, data.type);
}

// Vertices use a record and a store instance apart from the polyline's, so the polyline's layer is
// still there to be copied into each VERTEX.
void DxfWriter::WriteVertices(ExportContext& context, const EntityRecord& polyline) {
    bool any = false;
    NewEntityData(vertexRecord_, store_, kTypeVertex);
    while (!state_ && context.DescribeVertex(vertexRecord_)) {
        const VertexData& v = vertexRecord_.As<VertexData>();
        // The vertex shares the polyline's layer.
        Group(0, "VERTEX");
        Group(8, polyline.layer.str());
        Point(10, v.location, true);
        RealUnlessZero(40, v.startWidth);
        RealUnlessZero(41, v.endWidth);
        RealUnlessZero(42, v.bulge);
        RealUnlessZero(50, v.tangent);
        IntegerUnlessZero(70, v.flags);
        for (int i = 0; i < 4; ++i) {
            if (v.faceIndices[static_cast<std::size_t>(i)] != 0) {
                Integer(71 + i, v.faceIndices[static_cast<std::size_t>(i)]);
            }
        }
        // Puts the defaults back before the next DescribeVertex, so that a bulge, width or face
        // index of this vertex cannot show up in the next.
        NewEntityData(vertexRecord_, store_, kTypeVertex);
        any = true;
    }
    ReleaseEntityData(vertexRecord_);
    // SEQEND closes the vertex list, so a polyline that gave no vertices gets none.
    if (any) {
        Group(0, "SEQEND");
    }
}

void DxfWriter::WriteExtendedData(ExportContext& context) {
    uint16_t code = 0;
    uint32_t size = 0;
    char text[kValueMax];
    while (context.NextExtendedDataItem(&code, &size)) {
        // After an error the remaining items are still fetched from the context, but nothing more
        // is written.
        if (state_) {
            continue;
        }
        if (code == 1001) {
            Group(1001, "ACAD");
        } else if (code == 1000 || (code >= 1002 && code <= 1005)) {
            // The value starts out empty and its last byte is forced to zero afterwards, so the
            // string ends inside the array whatever was put into it. At most kValueMax - 1
            // characters remain, which Group accepts.
            text[0] = '\0';
            context.ExtendedDataValue(text, sizeof text);
            text[sizeof text - 1] = '\0';
            Group(code, text);
        } else if ((code >= 1010 && code <= 1013) || (code >= 1020 && code <= 1023) || (code >= 1030 && code <= 1033)) {
            const Vertex* v = context.ExtendedDataPoint();
            // The last digit picks the point, whichever of its three codes the item carries: 1011
            // and 1021 both give base 1011, with y in 1021 and z in 1031. Without a point, x and y
            // are written as 0 and z is left out.
            const int base = 1010 + code % 10;
            Real(base, v ? v->x : 0.0);
            Real(base + 10, v ? v->y : 0.0);
            if (v && !Zero(v->z)) {
                Real(base + 20, v->z);
            }
        } else if (code >= 1040 && code <= 1042) {
            // The value is fetched as a float and widened only for writing, so with many decimals
            // 0.1 shows its single precision, as in 0.10000000149.
            float narrow = 0.0f;
            context.ExtendedDataValue(&narrow, sizeof narrow);
            Real(code, static_cast<double>(narrow));
        } else if (code == 1070 || code == 1071) {
            int32_t value = 0;
            context.ExtendedDataValue(&value, sizeof value);
            Integer(code, value);
        }
    }
}

// An insertion written as the graphics it places, through a nested context.
void DxfWriter::Expand(ExportContext& context) {
    Graphic* base = context.InsertionBase();
    if (!base) {
        return; // an insertion of a block that is not there
    }
    Matrix* own = context.InsertionMatrix();
    Matrix* combined = nullptr;
    const Matrix* transform = context.Transform();
    // With both matrices present the product is taken as transform times own, in that order. With
    // only one, that one is used as it is, and with neither the nested context gets a null matrix.
    if (own && transform) {
        combined = MatrixMatrixMultiply(transform, own);
    }
    const Matrix* used = combined ? combined : own ? own : transform;
    {
        // The braces end the nested context before the matrices it was given are disposed of. An
        // insertion inside this block comes back to Expand with the nested context, so the
        // recursion goes as deep as the insertions nest.
        ExportContext nested(context, base, used);
        EntityWalk(nested);
    }
    // Only the product and the insertion's own matrix are released here; the transform came from
    // the context and is left alone.
    MatrixDispose(&combined);
    MatrixDispose(&own);
}

// DXFWRITE.

int32_t DxfWrite(const char* path, void* /*archive*/, Graphic* root, Drawing* drawing, App* app, uint32_t mode,
                 std::size_t failAfter) {
    const std::string target = platform::ResolvePath(path ? path : "");
    if (target.empty()) {
        return kWriteCannotOpen;
    }
    // A name of our own beside the destination, made by mkstemp so that it is new.
    std::string temporary = target + ".~kdXXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        return kWriteCannotOpen;
    }
    // Only the newly made file is wanted from mkstemp: the writer opens it again by name through
    // its own stream.
    close(descriptor);
    int32_t result = kWriteMemory;
    bool closed = false;
    try {
        DxfWriter writer(temporary.c_str(), app, root, drawing, mode, failAfter);
        result = writer.Run();
        closed = writer.Close();
    } catch (const std::bad_alloc&) {
        result = kWriteMemory;
    }
    // An error may show only when the stream is closed, so a good run with a failed close still
    // counts as incomplete and the destination is not replaced.
    if (result == 0 && !closed) {
        result = kWriteIncomplete;
    }
    if (result == 0) {
        // The new file takes the old one's permissions, or those a new file gets.
        struct stat old {};
        if (stat(target.c_str(), &old) == 0) {
            // mkstemp makes the file readable and writable for its owner only, so the mode has to
            // be set before the rename. The mask keeps the permission bits and drops the file
            // type: 0100640 becomes 0640.
            chmod(temporary.c_str(), old.st_mode & 07777);
        } else {
            // The mask can be read only by setting it, so it is put to 0 and straight back. With a
            // mask of 022 the new file gets 0644.
            const mode_t mask = umask(0);
            umask(mask);
            chmod(temporary.c_str(), 0666 & ~mask);
        }
        // The temporary file lies in the destination's directory, so the rename replaces the old
        // file in one step. Until then the old file is untouched, and every failure path leaves it
        // as it was.
        if (std::rename(temporary.c_str(), target.c_str()) != 0) {
            result = kWriteCannotOpen;
        }
    }
    if (result != 0) {
        std::remove(temporary.c_str());
    }
    return result;
}

} // namespace dxf
