/*
 * Supplies the starting values of header, viewport and entity records, and manages where an
 * entity's type-specific data lives. An entity record owns none of that data: NewEntityData resets
 * the slot for its type in a shared EntityDataStore and points the record at it, and
 * ReleaseEntityData lets go of it. Each slot holds one entity at a time, so a record must be
 * finished with before another that uses the same slot is started. The viewport keeps its values
 * in a byte image reached by offset, and the table helpers map a table's name to a kind number and
 * reserve room for its entries.
 */
#include "DxfRecords.h"

#include <algorithm>
#include <cstring>

namespace dxf {

namespace {

constexpr double kJulianDefault = 2449710.495988541;

// Replaces all three reals, so a two-value variable such as the limits gets 0 as its third.
void SetReals(HeaderValue& value, double x, double y, double z = 0.0) {
    value.real = {x, y, z};
}

void PutLe(unsigned char* at, const void* value, std::size_t size) {
    std::memcpy(at, value, size); // the layout is little-endian, as the build's targets are
}

} // namespace

// Gives the header variables their values for when the file does not set them. Rows not named here
// keep what HeaderValue itself starts with, and the real helper below writes only the first of the
// three reals.
HeaderRecord::HeaderRecord() {
    auto text = [this](HeaderRow row, const char* value) { values[row].text.Set(value); };
    auto integer = [this](HeaderRow row, int16_t value) { values[row].integer = value; };
    auto real = [this](HeaderRow row, double value) { values[row].real[0] = value; };
    text(kHdrAcadver, "AC1009");
    for (HeaderRow row : {kHdrAttmode, kHdrAttreq, kHdrBlipmode, kHdrCoords, kHdrDimaso, kHdrDimsho, kHdrDimtih,
                          kHdrDimtoh, kHdrFillmode, kHdrMirrtext, kHdrRegenmode, kHdrShadedge, kHdrTilemode,
                          kHdrUsrtimer, kHdrWorldview, kHdrPsltscale}) {
        integer(row, 1);
    }
    // Colour 256 and line type BYLAYER are the same pair that EntityRecord::Reset gives an entity,
    // so keep the two places in step.
    integer(kHdrCecolor, 256);
    text(kHdrCeltype, "BYLAYER");
    text(kHdrClayer, "0");
    integer(kHdrDimaltd, 2);
    integer(kHdrDragmode, 2);
    integer(kHdrLunits, 2);
    real(kHdrDimaltf, 25.4);
    real(kHdrDimasz, 0.18);
    real(kHdrDimexe, 0.18);
    real(kHdrDimtxt, 0.18);
    real(kHdrDimcen, 0.09);
    real(kHdrDimgap, 0.09);
    real(kHdrDimdli, 0.38);
    real(kHdrDimexo, 0.0625);
    for (HeaderRow row : {kHdrDimlfac, kHdrDimscale, kHdrDimtfac, kHdrLtscale}) {
        real(row, 1.0);
    }
    text(kHdrDimstyle, "*UNNAMED");
    // The box starts inside out, minimum above maximum, which stands for empty. Growing it by a
    // point at x = 5 gives min(1e20, 5) = 5 and max(-1e20, 5) = 5, so the first point sets both
    // ends.
    SetReals(values[kHdrExtmin], 1e20, 1e20, 1e20);
    SetReals(values[kHdrPextmin], 1e20, 1e20, 1e20);
    SetReals(values[kHdrExtmax], -1e20, -1e20, -1e20);
    SetReals(values[kHdrPextmax], -1e20, -1e20, -1e20);
    SetReals(values[kHdrLimmax], 12.0, 9.0);
    SetReals(values[kHdrPlimmax], 12.0, 9.0);
    integer(kHdrLuprec, 4);
    integer(kHdrMaxactvp, 16);
    text(kHdrMenu, "acad");
    SetReals(values[kHdrPucsxdir], 1, 0, 0);
    SetReals(values[kHdrUcsxdir], 1, 0, 0);
    SetReals(values[kHdrPucsydir], 0, 1, 0);
    SetReals(values[kHdrUcsydir], 0, 1, 0);
    integer(kHdrShadedif, 70);
    real(kHdrSketchinc, 0.1);
    integer(kHdrSplinesegs, 8);
    for (HeaderRow row : {kHdrSplinetype, kHdrSurftab1, kHdrSurftab2, kHdrSurftype, kHdrSurfu, kHdrSurfv}) {
        integer(row, 6);
    }
    // Both times start from one constant, so an unset creation time and an unset update time
    // agree.
    real(kHdrTdcreate, kJulianDefault);
    real(kHdrTdupdate, kJulianDefault);
    real(kHdrTextsize, 0.2);
    text(kHdrTextstyle, "STANDARD");
    real(kHdrTracewid, 0.05);
}

// Returns the position in kNames plus one, leaving 0 for an unknown name: LAYER is at index 2 and
// gives 3. The match is exact in case. The order of the names fixes the kind numbers, so a name
// inserted in the middle shifts all those after it.
int TableKindOf(std::string_view name) {
    static constexpr std::string_view kNames[] = {"VPORT", "LTYPE", "LAYER", "STYLE",  "VIEW",
                                                  "DIMSTYLE", "UCS", "APPID", "DWGMGR", "BLOCK_RECORD"};
    // The bound must follow the length of kNames when a name is added.
    for (int i = 0; i < 10; ++i) {
        if (kNames[i] == name) {
            return i + 1;
        }
    }
    return 0;
}

void TableLists::Reserve(int kind, std::size_t count) {
    // Room is added to the current size, so a second table of the same kind extends the list and
    // keeps the entries already there.
    auto grow = [count](auto& list) { list.reserve(list.size() + count); };
    switch (kind) {
    case kTableVport:
        grow(vports);
        break;
    case kTableLtype:
        grow(ltypes);
        break;
    case kTableLayer:
        grow(layers);
        break;
    case kTableStyle:
        grow(styles);
        break;
    case kTableView:
        grow(views);
        break;
    case kTableDimstyle:
        grow(dimstyles);
        break;
    case kTableUcs:
        grow(ucss);
        break;
    case kTableAppid:
        grow(appids);
        break;
    // A kind without a list here reserves nothing and is no error.
    default:
        break;
    }
}

// The centre is half the size, 14.924528 / 2 = 7.462264 and 9 / 2 = 4.5, which puts the lower left
// corner at the origin. The view height equals the viewport height, so the view starts at full
// scale.
ViewportData::ViewportData() {
    SetReal(kCentre, 7.462264);
    // Offsets count bytes: + 8 reaches the second real of a point and + 16 the third.
    SetReal(kCentre + 8, 4.5);
    SetReal(kWidth, 14.924528);
    SetReal(kHeight, 9.0);
    SetInt(kStatus, 1);
    SetInt(kId, 1);
    SetInt(kDataVersion, 16);
    SetReal(kViewDirection + 16, 1.0);
    SetReal(kViewHeight, 9.0);
    SetReal(kViewCentreX, 7.4622);
    SetReal(kViewCentreY, 4.5);
    SetReal(kLensLength, 50.0);
    SetInt(kCircleZoom, 100);
    SetInt(kFastZoom, 1);
    SetInt(kUcsIcon, 1);
    SetReal(kSnapSpacingX, 1.0);
    SetReal(kSnapSpacingY, 1.0);
}

// The copy through memcpy allows offsets that are not aligned for a double. The caller must keep
// the offset and the eight bytes after it inside the image; the other accessors need the same for
// their sizes.
double ViewportData::Real(std::size_t offset) const {
    double value;
    std::memcpy(&value, image.data() + offset, sizeof value);
    return value;
}

void ViewportData::SetReal(std::size_t offset, double value) {
    PutLe(image.data() + offset, &value, sizeof value);
}

int16_t ViewportData::Int(std::size_t offset) const {
    int16_t value;
    std::memcpy(&value, image.data() + offset, sizeof value);
    return value;
}

void ViewportData::SetInt(std::size_t offset, int16_t value) {
    PutLe(image.data() + offset, &value, sizeof value);
}

void ViewportData::SetText(std::size_t offset, std::size_t room, const char* text) {
    // The whole field is zeroed first, which removes the tail of a longer earlier text and
    // supplies the terminator. Since this happens before text is read, text must not point into
    // the same field.
    std::memset(image.data() + offset, 0, room);
    // One byte is kept for the terminator, so a room of 32 holds 31 characters. A room of 0 would
    // wrap round in the subtraction and must not be passed.
    std::size_t length = std::min(std::strlen(text), room - 1);
    std::memcpy(image.data() + offset, text, length);
}

// Empties only the three texts; numbers, type and data pointer stay as they are.
void EntityRecord::Clear() {
    handle.Clear();
    layer.Clear();
    lineType.Clear();
}

// Prepares a record for the next entity with the values that hold when its groups leave them out.
// It does not touch the data pointer, which is NewEntityData's to set.
void EntityRecord::Reset() {
    type = kTypeNone;
    handle.Clear();
    layer.Set("0");
    lineType.Set("BYLAYER");
    // Inside out like the header's extents, so the first point added sets both ends.
    extentsMin = {1.7e200, 1.7e200, 1.7e200};
    extentsMax = {-1.7e200, -1.7e200, -1.7e200};
    elevation = 0.0;
    thickness = 0.0;
    colour = 256;
    paperSpace = 0;
    extrusion = {0.0, 0.0, 1.0};
    typeName[0] = '\0';
    invalidValue = false;
}

void EntityRecord::SetTypeName(std::string_view name) {
    // A longer name is cut to fit the array with its terminator. The length comes from the view,
    // which need not be terminated.
    std::size_t length = std::min(name.size(), sizeof typeName - 1);
    std::memcpy(typeName, name.data(), length);
    typeName[length] = '\0';
}

// Sets the type and gives the record a fresh slot in the store. The store must outlive every use
// of the record's data. Polyline and vertex, like insert and attribute, have separate slots, so an
// owner's data survives while its parts are read.
void NewEntityData(EntityRecord& record, EntityDataStore& store, int16_t type) {
    record.type = type;
    auto make = [&record](auto& data) {
        // The slot is assigned a new value before use, so nothing from the previous entity of that
        // kind carries over.
        data = std::remove_reference_t<decltype(data)>{};
        record.data = &data;
    };
    switch (type) {
    case kTypePoint:
        make(store.point);
        break;
    case kTypeLine:
    // These two types share one slot, as do trace with solid and ray with xline; record.type alone
    // tells them apart afterwards.
    case kType3dLine:
        make(store.line);
        break;
    case kTypeCircle:
        make(store.circle);
        break;
    case kTypeArc:
        make(store.arc);
        break;
    case kTypeTrace:
    case kTypeSolid:
        make(store.fourCorner);
        break;
    case kType3dFace:
        make(store.face3d);
        break;
    case kTypeText:
        make(store.text);
        break;
    case kTypeShape:
        make(store.shape);
        break;
    case kTypeBlock:
        make(store.block);
        break;
    case kTypeAttdef:
        make(store.attdef);
        break;
    case kTypeAttrib:
        make(store.attrib);
        break;
    case kTypePolyline:
        make(store.polyline);
        break;
    case kTypeVertex:
        make(store.vertex);
        break;
    case kTypeDimension:
        make(store.dimension);
        break;
    case kTypeInsert:
        make(store.insert);
        break;
    case kTypeViewport:
        make(store.viewport);
        break;
    case kTypeEllipse:
        make(store.ellipse);
        break;
    case kTypeMline:
        make(store.mline);
        break;
    case kTypeMtext:
        make(store.mtext);
        break;
    case kTypeRay:
    case kTypeXline:
        make(store.ray);
        break;
    default:
        // The type is set even here, so code that uses the data must test the pointer and not rely
        // on the type.
        record.data = nullptr;
        break;
    }
}

// Must run while record.type still names the type the data was made for, so before Reset, because
// the type selects which slot is emptied. A second call does nothing, as the pointer is null by
// then.
void ReleaseEntityData(EntityRecord& record) {
    if (record.data) {
        // Arrays and texts of any size go now; the small records wait for their next use.
        switch (record.type) {
        case kTypeMline:
            record.As<MlineData>() = MlineData{};
            break;
        case kTypeMtext:
            record.As<MtextData>() = MtextData{};
            break;
        default:
            break;
        }
    }
    record.data = nullptr;
}

} // namespace dxf
