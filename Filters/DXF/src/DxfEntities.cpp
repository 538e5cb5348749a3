// The BLOCKS, ENTITIES and OBJECTS sections: block headers, entities with their attributes and
// vertices, extended data, the VIEWPORT record's extended data, MTEXT text and MLINESTYLE objects.
#include "DxfReader.h"

#include "TextRules.h"

#include <algorithm>
#include <cstring>

namespace dxf {

namespace {

// A group 41 or 74 with its value, and the nine groups of an MLINE vertex.
constexpr int64_t kSmallestNumberGroup = 5;
// 45, passed to CountFits as the least size of one vertex before the vertices are allocated from a
// count in the file.
constexpr int64_t kSmallestMlineVertex = 9 * kSmallestNumberGroup;
// MTEXT texts are built up to this many characters.
constexpr std::size_t kMtextMax = 32766;

// An entry with read set to false is a known name whose groups are passed over. That differs from
// a name missing from the table, which is a structure error unless Ignoring() holds.
struct EntityName {
    const char* name;
    int16_t type;
    bool read;
};

// In lookup order.
constexpr EntityName kEntityNames[] = {
    {"LINE", kTypeLine, true},      {"POINT", kTypePoint, true},         {"CIRCLE", kTypeCircle, true},
    {"ARC", kTypeArc, true},        {"TRACE", kTypeTrace, true},         {"SOLID", kTypeSolid, true},
    {"TEXT", kTypeText, true},      {"SHAPE", kTypeShape, true},         {"INSERT", kTypeInsert, true},
    {"ATTDEF", kTypeAttdef, true},  {"ATTRIB", kTypeAttrib, true},       {"POLYLINE", kTypePolyline, true},
    {"VERTEX", kTypeVertex, true},  {"3DLINE", kType3dLine, true},       {"3DFACE", kType3dFace, true},
    {"DIMENSION", kTypeDimension, true}, {"VIEWPORT", kTypeViewport, true}, {"3DSOLID", kTypeNone, false},
    {"BODY", kTypeNone, false},     {"ELLIPSE", kTypeEllipse, true},     {"LEADER", kTypeNone, false},
    {"MLINE", kTypeMline, true},    {"MTEXT", kTypeMtext, true},         {"OLEFRAME", kTypeNone, false},
    {"RAY", kTypeRay, true},        {"REGION", kTypeNone, false},        {"SPLINE", kTypeNone, false},
    {"TOLERANCE", kTypeNone, false}, {"XLINE", kTypeXline, true},
};

// Compares exactly, including case, and returns null for an unknown name. The pointer refers to
// the constant table and so stays valid.
const EntityName* FindEntityName(std::string_view name) {
    for (const EntityName& entry : kEntityNames) {
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

// The ranges have gaps: 1006 or 1043, for example, is not accepted. Such a group then counts as
// unknown and reaches the caller's error path.
bool IsExtendedDataCode(int code) {
    return (code >= 1000 && code <= 1005) || (code >= 1010 && code <= 1013) || (code >= 1020 && code <= 1023) ||
           (code >= 1030 && code <= 1033) || (code >= 1040 && code <= 1042) || code == 1070 || code == 1071;
}

// The axis of a point group of the base code (base, base + 10, base + 20), or -1.
int AxisOf(int code, int base) {
    // Code 31 with base 11 has offset 20 and gives axis 2, while code 12 with base 11 has offset 1
    // and gives -1. Neighbouring bases such as 10, 11 and 12 therefore do not catch each other's
    // codes.
    int offset = code - base;
    return offset == 0 ? 0 : offset == 10 ? 1 : offset == 20 ? 2 : -1;
}

// Returns a reference so that callers can assign through it. Anything but 0 and 1 lands on z, so a
// -1 from AxisOf has to be caught before the call.
double& Coordinate(Point3& point, int axis) {
    return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

// One character of an MTEXT formatting code's unicode form (\U+XXXX): the character itself up to
// 0xFF outside the C1 range, else a question mark.
char UnicodeCharacter(std::string_view digits) {
    // The digits are read as hexadecimal without a prefix: 00E9 gives the character 0xE9, and 20AC
    // lies above 0xFF and gives a question mark.
    unsigned value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (result.ec != std::errc() || value > 0xFF || (value >= 0x80 && value < 0xA0)) {
        return '?';
    }
    return static_cast<char>(value);
}

} // namespace

// Groups every entity and block header shares; false for any other group.
bool DxfReader::CommonGroup(EntityRecord& record) {
    // Runs before the type's own groups, so a code handled here never reaches EntityGroup. Layer,
    // line type and colour also set a bit in presentGroups_, which tells Convert that the file
    // gave them explicitly and that they are not just the record's initial values.
    switch (code_) {
    case 5:
        record.handle.Set(Value());
        return true;
    case 8:
        record.layer.Set(Value());
        presentGroups_ |= kPresentLayer;
        return true;
    case 6:
        record.lineType.Set(Value());
        presentGroups_ |= kPresentLineType;
        return true;
    case 62:
        record.colour = Int16();
        presentGroups_ |= kPresentColour;
        return true;
    case 38:
        record.elevation = Real();
        return true;
    case 39:
        record.thickness = Real();
        return true;
    case 67:
        record.paperSpace = Int16();
        return true;
    case 210:
        record.extrusion.x = Real();
        return true;
    case 220:
        record.extrusion.y = Real();
        return true;
    case 230:
        record.extrusion.z = Real();
        return true;
    // These codes are accepted and their values dropped. Without the cases they would count as
    // unknown groups.
    case 48:
    case 60:
    case 90:
    case 100:
    case 340:
        return true;
    default:
        return ExtendedDataGroup();
    }
}

// Hands one extended data group to the sink. A failed start still returns true, because the group
// was recognised; the failure is recorded in state_ instead, and the caller does not add a
// structure error to it.
bool DxfReader::ExtendedDataGroup() {
    if (code_ < 1000 || !IsExtendedDataCode(code_)) {
        return false;
    }
    // Extended data is started at its first group, so an entity without any never starts it. The
    // flag has to be cleared between records, or the groups of the next one would join those of
    // the last.
    if (!extendedDataStarted_) {
        if (!sink_->StartExtendedData()) {
            state_ |= kStateMemory;
            return true;
        }
        extendedDataStarted_ = true;
    }
    // The sink takes a terminated string, so the value is copied and closed with a zero. The
    // buffer has room for kLineMax characters plus that zero, which value_ must not exceed.
    char text[kLineMax + 1];
    std::memcpy(text, value_.data(), value_.size());
    text[value_.size()] = '\0';
    sink_->AddExtendedDataGroup(code_, text);
    return true;
}

// BLOCKS.

void DxfReader::ReadBlocks() {
    EnsureTables();
    // This loop reads a new group on every turn, so its helpers finish with SkipTo(..., true).
    // EntityLoop looks at the current group instead and uses false. Mixing the two would lose a
    // group 0 or handle it twice.
    while (Clear() && sectionState_ != kBetweenSections && ReadGroup()) {
        if (code_ == 0 && ValueIs("ENDSEC")) {
            sectionState_ = kBetweenSections;
        } else if (code_ == 0 && ValueIs("BLOCK")) {
            // ReadBlock loops until the state is kInBlocks, so the state has to be moved to
            // kInBlock before the call.
            sectionState_ = kInBlock;
            ReadBlock();
        } else if (Ignoring()) {
            SkipTo(0, nullptr, true);
        } else {
            StructureError();
        }
    }
}

// Collects the header groups up to the first group 0, which decides the rest. ENDBLK there drops
// the block. Otherwise the header is converted first and its entities follow through EntityLoop,
// and a refused header makes the whole block be passed over.
void DxfReader::ReadBlock() {
    EntityRecord record;
    NewEntityData(record, store_, kTypeBlock);
    record.SetTypeName("BLOCK");
    BlockHeaderData& block = record.As<BlockHeaderData>();
    invalidValue_ = false;
    int axis;
    while (Clear() && sectionState_ != kInBlocks && ReadGroup()) {
        if (code_ == 0) {
            if (ValueIs("ENDBLK")) {
                // A block without entities: its header is not converted.
                SkipTo(0, nullptr, true);
                sectionState_ = kInBlocks;
                break;
            }
            // A zero result has two meanings, told apart by the sink's status: a non-zero status
            // is recorded as a memory failure and ends the reading of this block, while status 0
            // means that this block alone is left out.
            int converted = sink_->Convert(record, presentGroups_);
            if (converted) {
                presentGroups_ = 0;
                // The header's extended data went with it; the first entity's starts anew.
                extendedDataStarted_ = false;
                // The group 0 just read names the first entity and is still current, which is what
                // EntityLoop expects on entry.
                EntityLoop(kInBlock);
            } else if (sink_->Status() != 0) {
                state_ |= kStateMemory;
            } else {
                presentGroups_ = 0;
                extendedDataStarted_ = false;
                // Two skips are needed: the first finds ENDBLK, the second passes the groups that
                // belong to ENDBLK itself and stops at the next group 0, which ReadBlocks then
                // reads.
                SkipTo(0, "ENDBLK", false);
                SkipTo(0, nullptr, true);
                sectionState_ = kInBlocks;
            }
            break;
        }
        if (CommonGroup(record)) {
            continue;
        }
        switch (code_) {
        case 1:
            // An empty value does not replace what the field already holds. The same holds for
            // groups 2 and 3.
            if (!value_.empty()) {
                block.path.Set(Value());
            }
            break;
        case 2:
            if (!value_.empty()) {
                block.name.Set(Value());
            }
            break;
        case 3:
            if (!value_.empty()) {
                block.secondName.Set(Value());
            }
            break;
        case 70:
            block.flags = Int16();
            break;
        default:
            // The axis is assigned inside the condition, so the coordinate is picked without
            // testing codes 10, 20 and 30 separately.
            if ((axis = AxisOf(code_, 10)) >= 0) {
                Coordinate(block.base, axis) = Real();
            } else if (!Ignoring()) {
                StructureError();
            }
            break;
        }
    }
    // All ways out of the loop lead here, the breaks included. The header's data therefore stays
    // alive while EntityLoop reads the block's entities.
    ReleaseEntityData(record);
    record.Clear();
}

// ENTITIES.

void DxfReader::ReadEntities() {
    EnsureTables();
    // Setting up the tables can fail, and in that case the sink is not told that entities begin.
    if (!Clear()) {
        return;
    }
    sink_->BeginEntities();
    while (Clear() && sectionState_ != kBetweenSections && ReadGroup()) {
        if (code_ != 0) {
            if (Ignoring()) {
                SkipTo(0, nullptr, true);
            } else {
                StructureError();
            }
        } else if (ValueIs("ENDSEC")) {
            sectionState_ = kBetweenSections;
        } else {
            // The current group 0 names the first entity. EntityLoop goes on through the following
            // ones and itself sets kBetweenSections at ENDSEC, which also ends this loop.
            EntityLoop(kInEntity);
        }
    }
}

// Expects the current group to be a group 0 with an entity name, on entry and at each turn. One
// turn looks up the name, reads or skips the entity, converts it, frees its data and then tests
// whether the new current group closes the block or section. A single record is reused throughout.
void DxfReader::EntityLoop(SectionState loopState) {
    sectionState_ = loopState;
    EntityRecord record;
    while (Clear() && sectionState_ != kInBlocks && sectionState_ != kBetweenSections) {
        const EntityName* entry = FindEntityName(Value());
        // A name missing from the table ends the loop here unless Ignoring() holds. In that case
        // the entity is passed over like one marked as not read.
        if (!entry && !Ignoring()) {
            StructureError();
            break;
        }
        record.SetTypeName(Value());
        if (entry && entry->read) {
            ReadEntity(record, entry->type);
        } else {
            // The groups are skipped, yet the record still goes to Convert with its type name and
            // kTypeNone, and it is counted below.
            record.type = kTypeNone;
            SkipTo(0, nullptr, false);
        }
        ++entityCount_;
        if (Clear()) {
            // The present bits and the extended data belong to the record just converted. They are
            // cleared afterwards so that the next entity does not inherit its layer, line type or
            // colour bits.
            if (ConvertRecord(record)) {
                presentGroups_ = 0;
                extendedDataStarted_ = false;
            } else {
                state_ |= kStateRefused;
            }
        }
        // The data is freed on failure too, since this lies outside the Clear() test. Resetting
        // the record prepares it for the next turn.
        ReleaseEntityData(record);
        record.Clear();
        record.Reset();
        // Only the end mark that suits the caller is accepted. An ENDBLK inside ENTITIES is not
        // caught here; the next turn looks it up as an entity name and does not find it in the
        // table.
        if (loopState == kInBlock && ValueIs("ENDBLK")) {
            // Passes the groups of ENDBLK itself. True is used because control returns to
            // ReadBlocks, which starts with ReadGroup.
            SkipTo(0, nullptr, true);
            sectionState_ = kInBlocks;
        } else if (loopState == kInEntity && ValueIs("ENDSEC")) {
            sectionState_ = kBetweenSections;
        }
    }
}

// Reduces the sink's result to yes or no and adds the present bits gathered so far. The callers
// turn a false into kStateRefused.
bool DxfReader::ConvertRecord(EntityRecord& record) {
    return sink_->Convert(record, presentGroups_) != 0;
}

// Reads the groups of one entity up to the next group 0, which stays the current group.
bool DxfReader::ReadEntity(EntityRecord& record, int16_t type) {
    NewEntityData(record, store_, type);
    // invalidValue_ is shared by all records. It is cleared at the start of an entity and copied
    // into the record before attributes or vertices are read, because reading those clears it
    // again.
    invalidValue_ = false;
    while (ReadGroup() && code_ != 0) {
        // The order matters: shared groups first, then those of the type. A group neither knows is
        // a structure error unless Ignoring() holds.
        if (!CommonGroup(record) && !EntityGroup(record) && !Ignoring()) {
            StructureError();
        }
    }
    record.invalidValue = invalidValue_;
    // After an error the current group cannot be relied on to start the attributes or vertices, so
    // none are read.
    if (!Clear()) {
        return false;
    }
    switch (type) {
    case kTypeInsert:
        // Either sign is enough: an ATTRIB that follows is read even when group 66 is missing.
        // With group 66 at 1 and no ATTRIB, ReadAttributes goes straight on to demand the SEQEND.
        if (record.As<InsertData>().attributesFollow == 1 || ValueIs("ATTRIB")) {
            return ReadAttributes(record);
        }
        break;
    case kTypePolyline:
        return ReadVertices(record);
    case kTypeViewport:
        // CommonGroup has passed the extended data to the sink by now, so it can be read back only
        // after the last group. The record is filled before EntityLoop converts it.
        ReadViewportExtendedData(record.As<ViewportData>());
        break;
    default:
        break;
    }
    return Clear();
}

// Checks the current group and passes the groups of SEQEND itself. The next group 0 then becomes
// current, as EntityLoop needs it.
bool DxfReader::RequireSeqend() {
    if (!ValueIs("SEQEND")) {
        StructureError();
        return false;
    }
    SkipTo(0, nullptr, false);
    return Clear();
}

// The ATTRIBs of an INSERT, converted before it.
bool DxfReader::ReadAttributes(EntityRecord& insert) {
    bool invalid = insert.invalidValue;
    EntityRecord attribute;
    while (Clear() && ValueIs("ATTRIB")) {
        attribute.SetTypeName("ATTRIB");
        // The result is not used, since Clear() below tells whether reading went well.
        ReadEntity(attribute, kTypeAttrib);
        ++entityCount_;
        if (Clear()) {
            if (ConvertRecord(attribute)) {
                // presentGroups_ is left alone, because it still holds the bits of the INSERT,
                // which is converted after its attributes. EntityLoop clears them once that is
                // done.
                extendedDataStarted_ = false;
            } else {
                state_ |= kStateRefused;
            }
        }
        ReleaseEntityData(attribute);
        attribute.Clear();
        attribute.Reset();
    }
    insert.invalidValue = invalid;
    // SEQEND is demanded only if all attributes went well, so an earlier failure is not followed
    // by a second error.
    return Clear() && RequireSeqend();
}

// The VERTEXes of a POLYLINE, converted before it.
bool DxfReader::ReadVertices(EntityRecord& polyline) {
    // A polyline followed by neither VERTEX nor SEQEND is accepted as well. Whatever group 0 comes
    // next is left to EntityLoop.
    if (!ValueIs("VERTEX")) {
        // A polyline without vertices still ends with its SEQEND.
        return !ValueIs("SEQEND") || RequireSeqend();
    }
    bool invalid = polyline.invalidValue;
    PolylineData& data = polyline.As<PolylineData>();
    // A start width without an end width holds for both ends: group 40 with 0.5 and no group 41
    // gives 0.5 twice. The seen flags are needed because an end width given as 0 must stay 0.
    if (data.startWidthSeen && !data.endWidthSeen) {
        data.endWidth = data.startWidth;
    }
    // Has to come before the first vertex is converted. The call returns nothing, so the sink's
    // status is asked for the outcome.
    sink_->BeginPolyline();
    if (sink_->Status() != 0) {
        state_ |= kStateMemory;
        return false;
    }
    EntityRecord vertex;
    while (Clear() && ValueIs("VERTEX")) {
        vertex.SetTypeName("VERTEX");
        ReadEntity(vertex, kTypeVertex);
        if (Clear() && !ConvertRecord(vertex)) {
            state_ |= kStateRefused;
        }
        ++entityCount_;
        // Cleared whatever the outcome, so the extended data of the next vertex starts anew.
        extendedDataStarted_ = false;
        ReleaseEntityData(vertex);
        vertex.Clear();
        vertex.Reset();
    }
    polyline.invalidValue = invalid;
    return Clear() && RequireSeqend();
}

// The type's own groups; false for a group the type does not have.
bool DxfReader::EntityGroup(EntityRecord& record) {
    // Receives the result of AxisOf within the conditions below. The cases follow one pattern:
    // point groups first, then single codes. The value is read only in the branch that matches, in
    // the form its field needs.
    int axis;
    switch (record.type) {
    case kTypeLine:
    case kType3dLine: {
        LineData& data = record.As<LineData>();
        if ((axis = AxisOf(code_, 10)) >= 0) {
            Coordinate(data.start, axis) = Real();
        } else if ((axis = AxisOf(code_, 11)) >= 0) {
            Coordinate(data.end, axis) = Real();
        } else {
            return false;
        }
        return true;
    }
    case kTypePoint: {
        PointData& data = record.As<PointData>();
        if ((axis = AxisOf(code_, 10)) >= 0) {
            Coordinate(data.location, axis) = Real();
        } else if (code_ == 50) {
            data.angle = Angle();
        } else {
            return false;
        }
        return true;
    }
    case kTypeCircle: {
        CircleData& data = record.As<CircleData>();
        if ((axis = AxisOf(code_, 10)) >= 0) {
            Coordinate(data.centre, axis) = Real();
        } else if (code_ == 40) {
            data.radius = Real();
        } else {
            return false;
        }
        return true;
    }
    case kTypeArc: {
        ArcData& data = record.As<ArcData>();
        if ((axis = AxisOf(code_, 10)) >= 0) {
            Coordinate(data.centre, axis) = Real();
        } else if (code_ == 40) {
            data.radius = Real();
        } else if (code_ == 50) {
            data.start = Angle();
        } else if (code_ == 51) {
            data.end = Angle();
        } else {
            return false;
        }
        return true;
    }
    case kTypeTrace:
    case kTypeSolid:
    case kType3dFace: {
        // 3DFACE has a record of its own because it also stores its invisible edges. The reference
        // lets one loop fill the corners of all three types.
        std::array<Point3, 4>& corners =
            record.type == kType3dFace ? record.As<Face3dData>().corners : record.As<FourCornerData>().corners;
        // Corner n owns the codes 10 + n, 20 + n and 30 + n. Code 32 fails for corners 0 and 1 and
        // then gives axis 2 of corner 2.
        for (int corner = 0; corner < 4; ++corner) {
            if ((axis = AxisOf(code_, 10 + corner)) >= 0) {
                Coordinate(corners[static_cast<std::size_t>(corner)], axis) = Real();
                return true;
            }
        }
        if (record.type == kType3dFace && code_ == 70) {
            record.As<Face3dData>().invisibleEdges = Int16();
            return true;
        }
        return false;
    }
    case kTypeText:
        return TextGroup(record);
    case kTypeShape: {
        ShapeData& data = record.As<ShapeData>();
        if ((axis = AxisOf(code_, 10)) >= 0) {
            Coordinate(data.insertion, axis) = Real();
            return true;
        }
        switch (code_) {
        case 2:
            data.name.Set(Value());
            return true;
        case 40:
            data.size = Real();
            return true;
        case 41:
            data.widthFactor = Real();
            return true;
        case 50:
            data.rotation = Angle();
            return true;
        case 51:
            data.oblique = Angle();
            return true;
        default:
            return false;
        }
    }
    case kTypeInsert: {
        InsertData& data = record.As<InsertData>();
        if ((axis = AxisOf(code_, 10)) >= 0) {
            Coordinate(data.insertion, axis) = Real();
            return true;
        }
        switch (code_) {
        case 2:
            data.block.Set(Value());
            return true;
        case 41:
            data.scale.x = Real();
            return true;
        case 42:
            data.scale.y = Real();
            return true;
        case 43:
            data.scale.z = Real();
            return true;
        case 44:
            data.columnSpacing = Real();
            return true;
        case 45:
            data.rowSpacing = Real();
            return true;
        case 50:
            data.rotation = Angle();
            return true;
        case 66:
            // ReadEntity reads this after the last group to decide whether attributes follow.
            data.attributesFollow = Int16();
            return true;
        case 70:
            data.columns = Int16();
            return true;
        case 71:
            data.rows = Int16();
            return true;
        default:
            return false;
        }
    }
    case kTypeAttdef:
        // ATTDEF and ATTRIB share one record type and one reader. The flag admits the prompt
        // group, which ATTRIB does not have.
        return AttributeGroup(record.As<AttributeData>(), true);
    case kTypeAttrib:
        return AttributeGroup(record.As<AttributeData>(), false);
    case kTypePolyline: {
        PolylineData& data = record.As<PolylineData>();
        if ((axis = AxisOf(code_, 10)) >= 0) {
            Coordinate(data.elevation, axis) = Real();
            return true;
        }
        switch (code_) {
        case 40:
            data.startWidth = Real();
            // The flag separates a width given as 0 from one that was not given. ReadVertices
            // relies on it to fill in the end width.
            data.startWidthSeen = true;
            return true;
        case 41:
            data.endWidth = Real();
            data.endWidthSeen = true;
            return true;
        case 66:
            data.verticesFollow = Int16();
            return true;
        case 70:
            data.flags = Int16();
            return true;
        case 71:
            data.meshM = Int16();
            return true;
        case 72:
            data.meshN = Int16();
            return true;
        case 73:
            data.smoothM = Int16();
            return true;
        case 74:
            data.smoothN = Int16();
            return true;
        case 75:
            data.smoothType = Int16();
            return true;
        default:
            return false;
        }
    }
    case kTypeVertex: {
        VertexData& data = record.As<VertexData>();
        if ((axis = AxisOf(code_, 10)) >= 0) {
            Coordinate(data.location, axis) = Real();
            return true;
        }
        switch (code_) {
        case 40:
            data.startWidth = Real();
            return true;
        case 41:
            data.endWidth = Real();
            return true;
        case 42:
            data.bulge = Real();
            return true;
        case 50:
            data.tangent = Real();
            return true;
        case 70:
            data.flags = Int16();
            return true;
        case 71:
        case 72:
        case 73:
        case 74:
            // Codes 71 to 74 become indices 0 to 3, so 73 fills the third entry.
            data.faceIndices[static_cast<std::size_t>(code_ - 71)] = Int16();
            return true;
        default:
            return false;
        }
    }
    case kTypeDimension:
        return DimensionGroup(record.As<DimensionData>());
    case kTypeViewport: {
        ViewportData& data = record.As<ViewportData>();
        if ((axis = AxisOf(code_, 10)) >= 0) {
            // The viewport record is addressed by byte offsets, and a coordinate takes 8 bytes:
            // code 30 has axis 2 and goes to kCentre + 16.
            data.SetReal(ViewportData::kCentre + 8 * static_cast<std::size_t>(axis), Real());
            return true;
        }
        // Later releases carry the view in the entity's own groups, not in its extended data.
        if ((axis = AxisOf(code_, 16)) >= 0) {
            data.SetReal(ViewportData::kViewDirection + 8 * static_cast<std::size_t>(axis), Real());
            return true;
        }
        if ((axis = AxisOf(code_, 17)) >= 0) {
            data.SetReal(ViewportData::kViewTarget + 8 * static_cast<std::size_t>(axis), Real());
            return true;
        }
        // Maps the remaining view groups to their offsets in the record. Extended data is read
        // after all groups, so where both give the same field the extended data has the last word.
        static constexpr struct {
            int16_t code;
            std::size_t offset;
        } kViewGroups[] = {
            {12, ViewportData::kViewCentreX},   {22, ViewportData::kViewCentreY},  {13, ViewportData::kSnapBaseX},
            {23, ViewportData::kSnapBaseY},     {14, ViewportData::kSnapSpacingX}, {24, ViewportData::kSnapSpacingY},
            {15, ViewportData::kGridSpacingX},  {25, ViewportData::kGridSpacingY}, {42, ViewportData::kLensLength},
            {43, ViewportData::kFrontClip},     {44, ViewportData::kBackClip},     {45, ViewportData::kViewHeight},
            {51, ViewportData::kViewTwist},
        };
        for (const auto& group : kViewGroups) {
            if (code_ == group.code) {
                // Group 51 is the one angle in the table; the others are plain reals.
                data.SetReal(group.offset, code_ == 51 ? Angle() : Real());
                return true;
            }
        }
        switch (code_) {
        case 40:
            data.SetReal(ViewportData::kWidth, Real());
            return true;
        case 41:
            data.SetReal(ViewportData::kHeight, Real());
            return true;
        case 68:
            data.SetInt(ViewportData::kStatus, Int16());
            return true;
        case 69:
            data.SetInt(ViewportData::kId, Int16());
            return true;
        default:
            return false;
        }
    }
    case kTypeEllipse: {
        EllipseData& data = record.As<EllipseData>();
        if ((axis = AxisOf(code_, 10)) >= 0) {
            Coordinate(data.centre, axis) = Real();
        } else if ((axis = AxisOf(code_, 11)) >= 0) {
            Coordinate(data.majorAxis, axis) = Real();
        } else if (code_ == 40) {
            data.ratio = Real();
        } else if (code_ == 41) {
            // The start and end of an ellipse are curve parameters in DXF, not angles in degrees,
            // so they are read as plain reals where ARC uses Angle().
            data.start = Real();
        } else if (code_ == 42) {
            data.end = Real();
        } else {
            return false;
        }
        return true;
    }
    case kTypeMline:
        return MlineGroup(record.As<MlineData>());
    case kTypeMtext:
        return MtextGroup(record.As<MtextData>());
    case kTypeRay:
    case kTypeXline: {
        RayData& data = record.As<RayData>();
        if ((axis = AxisOf(code_, 10)) >= 0) {
            Coordinate(data.base, axis) = Real();
        } else if ((axis = AxisOf(code_, 11)) >= 0) {
            Coordinate(data.direction, axis) = Real();
        } else {
            return false;
        }
        return true;
    }
    default:
        return false;
    }
}

// Reads the groups of TEXT. A false result sends the group back through EntityGroup to ReadEntity,
// which decides whether it is an error.
bool DxfReader::TextGroup(EntityRecord& record) {
    TextData& data = record.As<TextData>();
    int axis;
    if ((axis = AxisOf(code_, 10)) >= 0) {
        Coordinate(data.insertion, axis) = Real();
        return true;
    }
    if ((axis = AxisOf(code_, 11)) >= 0) {
        Coordinate(data.alignment, axis) = Real();
        return true;
    }
    switch (code_) {
    case 1:
        data.text.Set(Value());
        return true;
    case 7:
        // A style group with an empty name means STANDARD. If the group is missing altogether, the
        // record keeps its initial style.
        data.style.Set(!value_.empty() ? Value() : std::string_view("STANDARD"));
        return true;
    case 40:
        data.height = Real();
        return true;
    case 41:
        data.widthFactor = Real();
        return true;
    case 50:
        data.rotation = Angle();
        return true;
    case 51:
        data.oblique = Angle();
        return true;
    case 71:
        data.generationFlags = Int16();
        return true;
    case 72:
        data.horizontal = Int16();
        return true;
    case 73:
        data.vertical = Int16();
        return true;
    default:
        return false;
    }
}

// Close to TextGroup, but with tag, prompt and flags, and with some codes of another meaning. A
// change to the shared codes usually concerns both methods.
bool DxfReader::AttributeGroup(AttributeData& data, bool withPrompt) {
    int axis;
    if ((axis = AxisOf(code_, 10)) >= 0) {
        Coordinate(data.insertion, axis) = Real();
        return true;
    }
    if ((axis = AxisOf(code_, 11)) >= 0) {
        Coordinate(data.alignment, axis) = Real();
        return true;
    }
    switch (code_) {
    case 1:
        data.value.Set(Value());
        return true;
    case 2:
        data.tag.Set(Value());
        return true;
    case 3:
        // For an ATTRIB, group 3 is reported as unknown and ends as a structure error unless
        // Ignoring() holds.
        if (!withPrompt) {
            return false;
        }
        data.prompt.Set(Value());
        return true;
    case 7:
        data.style.Set(!value_.empty() ? Value() : std::string_view("STANDARD"));
        return true;
    case 40:
        data.height = Real();
        return true;
    case 41:
        data.widthFactor = Real();
        return true;
    case 50:
        data.rotation = Angle();
        return true;
    case 51:
        data.oblique = Angle();
        return true;
    case 70:
        data.flags = Int16();
        return true;
    case 71:
        data.generationFlags = Int16();
        return true;
    case 72:
        data.horizontal = Int16();
        return true;
    // Here 73 is the field length and 74 the vertical alignment, whereas in TextGroup 73 is the
    // vertical alignment.
    case 73:
        data.fieldLength = Int16();
        return true;
    case 74:
        data.vertical = Int16();
        return true;
    default:
        return false;
    }
}

// Points of base code 10 to 16 come first, then the single codes. The point bases follow each
// other without a gap, which works because AxisOf accepts only offsets of 0, 10 and 20.
bool DxfReader::DimensionGroup(DimensionData& data) {
    int axis;
    if ((axis = AxisOf(code_, 10)) >= 0) {
        Coordinate(data.definition, axis) = Real();
        return true;
    }
    if ((axis = AxisOf(code_, 11)) >= 0) {
        Coordinate(data.textMiddle, axis) = Real();
        return true;
    }
    if ((axis = AxisOf(code_, 12)) >= 0) {
        Coordinate(data.cloneInsertion, axis) = Real();
        return true;
    }
    // Bases 13, 14 and 15 fill the points 0, 1 and 2: code 24 is the y of point 1.
    for (int point = 0; point < 3; ++point) {
        if ((axis = AxisOf(code_, 13 + point)) >= 0) {
            Coordinate(data.definitionPoints[static_cast<std::size_t>(point)], axis) = Real();
            return true;
        }
    }
    if ((axis = AxisOf(code_, 16)) >= 0) {
        Coordinate(data.arcPoint, axis) = Real();
        return true;
    }
    switch (code_) {
    case 1:
        data.text.Set(Value());
        return true;
    case 2:
        data.block.Set(Value());
        return true;
    case 3:
        data.style.Set(Value());
        return true;
    case 40:
        data.leaderLength = Real();
        return true;
    case 50:
        data.rotation = Angle();
        return true;
    case 51:
        data.horizontal = Angle();
        return true;
    case 52:
        data.oblique = Angle();
        return true;
    case 53:
        data.textRotation = Angle();
        return true;
    case 70:
        data.type = Int16();
        return true;
    // Known groups whose values are not kept.
    case 43:
    case 54:
        return true;
    default:
        return false;
    }
}

// Groups 72 and 73 size the tables, in either order. After that three cursors move through them:
// 11 opens the next vertex, 74 its next element and 41 that element's next parameter. After a
// structure error the method still returns true, because the group is known and ReadEntity must
// not report it again.
bool DxfReader::MlineGroup(MlineData& data) {
    int axis;
    if ((axis = AxisOf(code_, 10)) >= 0) {
        Coordinate(data.start, axis) = Real();
        return true;
    }
    switch (code_) {
    case 2:
        data.style.Set(Value());
        return true;
    case 40:
        data.scale = Real();
        return true;
    case 70:
        data.justification = Int16();
        return true;
    case 71:
        data.flags = Int16();
        return true;
    case 75:
        return true;
    case 72: {
        // A second count would resize the table under the running cursors, so it is refused.
        if (data.vertexCountSet) {
            StructureError();
            return true;
        }
        data.vertexCountSet = true;
        data.vertexCount = Int16();
        // Nothing is allocated for a count of zero or less. Any vertex group that follows then
        // fails the bounds test at the end of this method.
        if (data.vertexCount <= 0) {
            return true;
        }
        // If group 73 has not come yet, the vertices are created without elements and case 73 adds
        // them later.
        int64_t elements = data.elementCountSet && data.elementCount > 0 ? data.elementCount : 0;
        // Both totals are tested before anything is allocated: 3 vertices of 2 elements are
        // checked as 3 entries of 45 and 6 entries of 5. The product is formed in 64 bits.
        if (!CountFits(data.vertexCount, kSmallestMlineVertex) ||
            !CountFits(int64_t{data.vertexCount} * elements, kSmallestNumberGroup)) {
            StructureError();
            return true;
        }
        data.vertices.resize(static_cast<std::size_t>(data.vertexCount));
        for (MlineVertexEntry& vertex : data.vertices) {
            vertex.elements.resize(static_cast<std::size_t>(elements));
        }
        return true;
    }
    case 73: {
        if (data.elementCountSet) {
            StructureError();
            return true;
        }
        data.elementCountSet = true;
        data.elementCount = Int16();
        int64_t elements = data.elementCount > 0 ? data.elementCount : 0;
        if (!CountFits(int64_t(data.vertices.size()) * elements, kSmallestNumberGroup)) {
            StructureError();
            return true;
        }
        // If group 72 has not come yet there are no vertices and this does nothing; case 72 then
        // uses the count stored above.
        for (MlineVertexEntry& vertex : data.vertices) {
            vertex.elements.assign(static_cast<std::size_t>(elements), MlineElementEntry{});
        }
        return true;
    }
    case 74: {
        // Needs an open vertex, both counts and room for one more element. The test is made before
        // the cursor moves: with 2 elements it may go from 0 to 1, while a third group 74 is an
        // error.
        if (data.currentVertex < 0 || data.vertexCount <= 0 || data.elementCount <= 0 ||
            data.currentElement + 1 >= data.elementCount ||
            static_cast<std::size_t>(data.currentVertex) >= data.vertices.size()) {
            StructureError();
            return true;
        }
        MlineVertexEntry& vertex = data.vertices[static_cast<std::size_t>(data.currentVertex)];
        ++data.currentElement;
        MlineElementEntry& element = vertex.elements[static_cast<std::size_t>(data.currentElement)];
        element.parameterCount = Int16();
        // A negative count is taken as no parameters, and a group 41 after it is then an error.
        int64_t count = element.parameterCount > 0 ? element.parameterCount : 0;
        if (!CountFits(count, kSmallestNumberGroup)) {
            StructureError();
            return true;
        }
        // The parameters start as zeros and the cursor goes back to before the first, so the next
        // group 41 fills entry 0.
        element.parameters.assign(static_cast<std::size_t>(count), 0.0);
        data.currentParameter = -1;
        return true;
    }
    case 41: {
        // currentElement is -1 after each group 11, so a parameter is refused until a group 74 has
        // opened an element of the current vertex.
        if (data.currentVertex < 0 || data.currentElement < 0 || data.vertexCount <= 0 || data.elementCount <= 0 ||
            static_cast<std::size_t>(data.currentVertex) >= data.vertices.size()) {
            StructureError();
            return true;
        }
        MlineElementEntry& element = data.vertices[static_cast<std::size_t>(data.currentVertex)]
                                         .elements[static_cast<std::size_t>(data.currentElement)];
        // The number announced by group 74 is binding: after 2 parameters a third is an error.
        if (data.currentParameter + 1 >= static_cast<int>(element.parameters.size())) {
            StructureError();
            return true;
        }
        element.parameters[static_cast<std::size_t>(++data.currentParameter)] = Real();
        return true;
    }
    default:
        break;
    }
    // The vertex groups: 11 moves to the next vertex; the n-th of each code belongs to vertex n.
    static constexpr int kVertexCodes[9] = {11, 21, 31, 12, 22, 32, 13, 23, 33};
    const int* found = std::find(std::begin(kVertexCodes), std::end(kVertexCodes), code_);
    if (found == std::end(kVertexCodes)) {
        return false;
    }
    // The position in the table gives both targets: the group of three picks vertex, direction or
    // miter, and the remainder picks the axis. Code 22 is at 4, hence the y of the direction.
    std::size_t index = static_cast<std::size_t>(found - kVertexCodes);
    // Only the x of the vertex moves on, so it has to come before the vertex's other groups. The
    // element and parameter cursors start again with it.
    if (code_ == 11) {
        ++data.currentVertex;
        data.currentElement = -1;
        data.currentParameter = -1;
    }
    // The number of times this code was seen before must equal the current vertex. A second 21
    // within vertex 0 gives 1 against 0, and a 12 left out of vertex 0 makes the first one in
    // vertex 1 give 0 against 1. Both are errors, as is a vertex beyond the announced count.
    int n = data.vertexGroupCounts[index]++;
    if (n != data.currentVertex || n < 0 || static_cast<std::size_t>(n) >= data.vertices.size()) {
        StructureError();
        return true;
    }
    MlineVertexEntry& vertex = data.vertices[static_cast<std::size_t>(n)];
    Point3& point = index < 3 ? vertex.vertex : index < 6 ? vertex.direction : vertex.miter;
    Coordinate(point, static_cast<int>(index % 3)) = Real();
    return true;
}

bool DxfReader::MtextGroup(MtextData& data) {
    int axis;
    if ((axis = AxisOf(code_, 10)) >= 0) {
        Coordinate(data.insertion, axis) = Real();
        return true;
    }
    if ((axis = AxisOf(code_, 11)) >= 0) {
        Coordinate(data.xAxis, axis) = Real();
        return true;
    }
    if ((axis = AxisOf(code_, 12)) >= 0) {
        Coordinate(data.secondDirection, axis) = Real();
        return true;
    }
    switch (code_) {
    case 3:
    case 1:
        // Long text comes as any number of group 3 chunks closed by one group 1. A chunk after
        // that is an error, because the text has already been built.
        if (data.lastChunkSeen) {
            StructureError();
            return true;
        }
        data.chunks.emplace_back(Value());
        if (code_ == 1) {
            data.lastChunkSeen = true;
            // Has to wait for the last chunk, since BuildMtextText works on the joined text and
            // empties the list.
            BuildMtextText(data);
        }
        return true;
    case 7:
        data.style.Set(Value());
        return true;
    case 40:
        data.height = Real();
        return true;
    case 41:
        data.width = Real();
        return true;
    case 71:
        data.attachment = Int16();
        return true;
    case 72:
        data.direction = Int16();
        return true;
    default:
        return false;
    }
}

// The text of the chunks: ordinary characters are copied, braces dropped, \P becomes a line break,
// \\, \{ and \} their characters, \~ a blank, \U+XXXX its character; every other formatting code
// is left out with its argument.
void DxfReader::BuildMtextText(MtextData& data) {
    // The chunks are joined before any code is interpreted, because a formatting code may begin in
    // one chunk and end in the next.
    std::string all;
    for (const std::string& chunk : data.chunks) {
        all += chunk;
    }
    data.chunks.clear();
    std::string text;
    // Checks the limit for each character, so a code that puts two cannot go past kMtextMax.
    auto put = [&text](char c) {
        if (text.size() < kMtextMax) {
            text.push_back(c);
        }
    };
    for (std::size_t i = 0; i < all.size() && text.size() < kMtextMax; ++i) {
        char c = all[i];
        if (c == '{' || c == '}') {
            continue;
        }
        // A backslash at the very end has no code after it and is copied like any other character.
        if (c != '\\' || i + 1 == all.size()) {
            put(c);
            continue;
        }
        // Moves to the code letter, and the loop's own step then moves past it. Cases with an
        // argument leave i on the last character of that argument for the same reason.
        char code = all[++i];
        switch (code) {
        case 'P':
            put('\r');
            put('\n');
            break;
        case '\\':
        case '{':
        case '}':
            put(code);
            break;
        case '~':
            put(' ');
            break;
        // These codes have no argument, so dropping the letter is enough. Falling into the default
        // would swallow text up to the next semicolon.
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
        case 'N':
            break;
        case 'U':
            // In \U+00E9 i stands on the U, the plus is at i + 1 and the digits run from i + 2 to
            // i + 5, which must still lie inside the text. If the form does not fit, only the
            // backslash and the U are dropped and the rest is copied as text.
            if (i + 5 < all.size() + 0 && all[i + 1] == '+') {
                put(UnicodeCharacter(std::string_view(all).substr(i + 2, 4)));
                i += 5;
            }
            break;
        case 'M':
            // Five characters follow the plus here. The whole code becomes one question mark, as
            // its character is not decoded.
            if (i + 6 < all.size() && all[i + 1] == '+') {
                put('?');
                i += 6;
            }
            break;
        case 'S': {
            // A stacked fraction "top^bottom;" (or / or #) shows as top/bottom.
            std::size_t end = all.find(';', i + 1);
            // Without a semicolon the fraction runs to the end of the text. \S1^2; gives 1/2.
            std::size_t stop = end == std::string::npos ? all.size() : end;
            for (std::size_t j = i + 1; j < stop; ++j) {
                char s = all[j];
                put(s == '^' || s == '#' ? '/' : s);
            }
            // Leaves i on the semicolon, which the loop's step then passes, or at the end of the
            // text, which ends the loop.
            i = stop;
            break;
        }
        default: {
            // A code with an argument up to ';' (\f, \H, \W, \Q, \T, \A, \C, \c, \p, ...).
            std::size_t end = all.find(';', i + 1);
            // \H2.5;Text leaves Text. Without a semicolon everything after the code is dropped.
            i = end == std::string::npos ? all.size() : end;
            break;
        }
        }
    }
    data.text.Set(text);
}

// The VIEWPORT's own extended data fills its record by group code, each counted per code.
void DxfReader::ReadViewportExtendedData(ViewportData& data) {
    // The order of this list is the meaning of the data: the first 1040 item is the view twist,
    // the second the view height, and so on. Rearranging it would put values into the wrong
    // fields.
    static constexpr std::size_t kReals[] = {
        ViewportData::kViewTwist,    ViewportData::kViewHeight,   ViewportData::kViewCentreX,
        ViewportData::kViewCentreY,  ViewportData::kLensLength,   ViewportData::kFrontClip,
        ViewportData::kBackClip,     ViewportData::kSnapRotation, ViewportData::kSnapBaseX,
        ViewportData::kSnapBaseY,    ViewportData::kSnapSpacingX, ViewportData::kSnapSpacingY,
        ViewportData::kGridSpacingX, ViewportData::kGridSpacingY,
    };
    // Ordered in the same way for the 1070 items.
    static constexpr std::size_t kIntegers[] = {
        ViewportData::kDataVersion, ViewportData::kViewMode,  ViewportData::kCircleZoom, ViewportData::kFastZoom,
        ViewportData::kUcsIcon,     ViewportData::kSnapOn,    ViewportData::kGridOn,     ViewportData::kSnapStyle,
        ViewportData::kSnapIsopair, ViewportData::kHiddenInPlot,
    };
    // Each code has its own counter, so it does not matter how points, reals and integers are
    // mixed.
    std::size_t points = 0;
    std::size_t reals = 0;
    std::size_t integers = 0;
    uint16_t code = 0;
    uint32_t size = 0;
    while (Clear() && sink_->NextExtendedDataItem(&code, &size)) {
        switch (code) {
        case 1000:
            // The names are fixed texts and not taken from the item. The lengths 6 and 5 include
            // the closing zero.
            data.SetText(ViewportData::kEedName, 6, "MVIEW");
            break;
        case 1001:
            data.SetText(ViewportData::kApplication, 5, "ACAD");
            break;
        // These items carry nothing for the record and, as they are not counted, do not shift the
        // positions of the others.
        case 1002:
        case 1003:
            break;
        case 1010: {
            double point[3] = {0.0, 0.0, 0.0};
            sink_->ExtendedDataItemValue(code, point, sizeof point);
            // The first point is the view target, the second the view direction. Further points
            // are counted but not stored.
            if (points < 2) {
                std::size_t at = points == 0 ? ViewportData::kViewTarget : ViewportData::kViewDirection;
                for (std::size_t i = 0; i < 3; ++i) {
                    data.SetReal(at + 8 * i, point[i]);
                }
            }
            ++points;
            break;
        }
        case 1040: {
            // The value is fetched in single precision and widened for the record, so it carries
            // about seven significant digits.
            float value = 0.0f;
            sink_->ExtendedDataItemValue(code, &value, sizeof value);
            // Items beyond the end of the list are read and dropped, which keeps the index within
            // bounds.
            if (reals < std::size(kReals)) {
                data.SetReal(kReals[reals], static_cast<double>(value));
            }
            ++reals;
            break;
        }
        case 1070: {
            // Fetched as 32 bits and narrowed to the 16 bits of the record's field.
            int32_t value = 0;
            sink_->ExtendedDataItemValue(code, &value, sizeof value);
            if (integers < std::size(kIntegers)) {
                data.SetInt(kIntegers[integers], static_cast<int16_t>(value));
            }
            ++integers;
            break;
        }
        default:
            if (!Ignoring()) {
                StructureError();
            }
            break;
        }
    }
}

// OBJECTS.

void DxfReader::ReadObjects() {
    // Each turn has to begin at a group 0. Objects other than MLINESTYLE are passed over up to the
    // next one, and ReadMlineStyle hands back the group 0 it stopped at.
    while (Clear() && sectionState_ != kBetweenSections && ReadGroup()) {
        if (code_ != 0) {
            StructureError();
        } else if (ValueIsNoCase("ENDSEC")) {
            // The styles are handed over in one go once the section is complete. If reading stops
            // before ENDSEC, the sink does not get them from here.
            sink_->SetMlineStyles(&mlineStyles_);
            sectionState_ = kBetweenSections;
        } else if (ValueIsNoCase("DICTIONARY")) {
            SkipTo(0, nullptr, true);
        } else if (ValueIs("MLINESTYLE")) {
            ReadMlineStyle();
        } else if (Ignoring()) {
            // Objects of later releases (layouts, records, groups, ...) are read past.
            SkipTo(0, nullptr, true);
        } else {
            StructureError();
        }
    }
}

// Reads one style into a record of its own and adds it to mlineStyles_ only if no error occurred.
// The cursor named element is -1 until the first group 49 and then points to the element being
// filled.
void DxfReader::ReadMlineStyle() {
    auto record = std::make_unique<MlineStyleRecord>();
    int element = -1;
    while (ReadGroup() && code_ != 0) {
        MlineStyleRecord& r = *record;
        switch (code_) {
        case 2:
            r.name.Set(Value());
            break;
        case 3:
            r.description.Set(Value());
            break;
        case 70:
            r.flags = Int16();
            break;
        case 51:
            r.startAngle = Real();
            break;
        case 52:
            r.endAngle = Real();
            break;
        case 71: {
            int16_t count = Int16();
            if (!CountFits(count, kSmallestNumberGroup)) {
                StructureError();
                break;
            }
            // The table is created anew with the announced size and the cursor goes back to before
            // the first element. Group 49 is refused until this has happened, since the table is
            // still empty.
            r.elementCount = count;
            r.elements.assign(static_cast<std::size_t>(count), MlineStyleElement{});
            element = -1;
            break;
        }
        case 49:
            // Group 49 opens the next element, and the line type and colour that follow belong to
            // it. With a count of 2 a third 49 is an error.
            if (element + 1 >= static_cast<int>(r.elements.size())) {
                StructureError();
                break;
            }
            r.elements[static_cast<std::size_t>(++element)].offset = Real();
            break;
        case 6:
            // A line type before the first group 49 has no element to go to.
            if (element < 0) {
                StructureError();
                break;
            }
            r.elements[static_cast<std::size_t>(element)].lineType.Set(Value());
            break;
        case 62:
            // Group 62 has two meanings by position: before the first group 49 it is the fill
            // colour of the style, after it the colour of the current element.
            if (element < 0) {
                r.fillColour = Int16();
            } else {
                r.elements[static_cast<std::size_t>(element)].colour = Int16();
            }
            break;
        // Handle, subclass marker, group marks and owner are accepted without being stored.
        case 5:
        case 100:
        case 102:
        case 330:
            break;
        default:
            StructureError();
            break;
        }
    }
    if (Clear()) {
        // The group 0 that ended this style begins the next object. It is given back because
        // ReadObjects starts its next turn with ReadGroup and would otherwise miss that object.
        Redeliver();
        mlineStyles_.push_back(std::move(record));
    }
}

} // namespace dxf
