// The HEADER and TABLES sections: the header record, the table records and the defaults
// appended when the tables end.
#include "DxfReader.h"

#include "TextRules.h"

#include <algorithm>

namespace dxf {

namespace {

// A group 49 or 41 with its value: two digits, a line end, one digit, a line end.
constexpr int64_t kSmallestNumberGroup = 5;

// Axis 0 writes x and every other value writes y, so callers must first rule out -1 and 2; the
// table readers do so by testing for axis >= 0 && axis < 2.
void SetPoint2(Point2& point, int axis, double value) {
    (axis == 0 ? point.x : point.y) = value;
}

// Everything but 0 and 1 lands in z, so a -1 from AxisOf has to be caught before the call.
void SetPoint3(Point3& point, int axis, double value) {
    (axis == 0 ? point.x : axis == 1 ? point.y : point.z) = value;
}

// The axis (0 x, 1 y, 2 z) of a point group n, n + 10, n + 20 of the base code, or -1.
int AxisOf(int code, int base) {
    // With base 11, code 21 gives 1 and code 31 gives 2, while code 30 gives -1 because it belongs
    // to base 10.
    if (code == base) {
        return 0;
    }
    if (code == base + 10) {
        return 1;
    }
    if (code == base + 20) {
        return 2;
    }
    return -1;
}

} // namespace

// HEADER.

void DxfReader::ReadHeader() {
    // Each HEADER section starts a fresh record. It outlives the section, because the line type
    // scale and the default viewport are taken from it later.
    header_ = std::make_unique<HeaderRecord>();
    while (Clear() && sectionState_ == kInHeader && ReadGroup()) {
        if (code_ == 9) {
            ReadHeaderVariable(*header_);
        } else if (code_ == 0 && ValueIs("ENDSEC")) {
            // The sink gets a plain pointer; the record stays owned by header_. A nonzero sink
            // status becomes the reader's own state, and the section is then not marked as
            // finished.
            sink_->HeaderVariables(header_.get());
            if (sink_->Status() != 0) {
                state_ = sink_->Status();
            } else {
                sectionState_ = kBetweenSections;
            }
        } else if (code_ == 0 || !Ignoring()) {
            // Reached by a group 0 other than ENDSEC even when unknown groups are being ignored,
            // since the section has then ended in the wrong way. Other stray groups get here only
            // when nothing is ignored.
            StructureError();
        }
    }
}

// Reads the value groups of the variable whose name is the current group 9 and files them under
// its table row. Values are collected in locals first and stored only after the whole variable was
// read, so a failure halfway leaves the record untouched. The result is false when reading cannot
// go on.
bool DxfReader::ReadHeaderVariable(HeaderRecord& header) {
    int row = HeaderRowOf(Value());
    if (row < 0) {
        if (!Ignoring()) {
            StructureError();
            return false;
        }
        // An unknown variable has an unknown number of values, so groups are dropped up to the
        // next name (9) or section mark (0). That group is handed back, because ReadHeader has to
        // see it as its next one.
        while (ReadGroup()) {
            if (code_ == 9 || code_ == 0) {
                Redeliver();
                break;
            }
        }
        return true;
    }
    const HeaderVariable& variable = HeaderVariableAt(row);
    std::string text;
    int64_t integer = 0;
    double reals[3] = {0.0, 0.0, 0.0};
    int taken = 0;
    // Cleared here so that the test after the loop speaks of this variable's values and not of an
    // earlier one's.
    invalidValue_ = false;
    for (int i = 0; i < variable.count; ++i) {
        if (!ReadGroup()) {
            return false;
        }
        // Only the first variable.count codes of the row count as expected. Any of them is
        // accepted at any position, and reals are filed by order of arrival, so a point relies on
        // its x group coming before its y group.
        bool expected = std::find(variable.codes.begin(), variable.codes.begin() + variable.count, code_) !=
                        variable.codes.begin() + variable.count;
        if (!expected) {
            // A variable may bring fewer values than its row allows. A point with only 10 and 20
            // where three are expected ends here with taken at 2, and its third component stays
            // 0.0; the group read too far goes back to ReadHeader.
            if (code_ == 9 || code_ == 0) {
                Redeliver();
                break;
            }
            StructureError();
            return false;
        }
        switch (variable.kind) {
        case kHeaderText:
            text.assign(Value());
            break;
        case kHeaderInteger:
            integer = Integer();
            break;
        case kHeaderReal:
            reals[taken] = Real();
            break;
        }
        ++taken;
    }
    if (!Clear() || invalidValue_) {
        return Clear(); // a value that is no finite number leaves the variable as it was
    }
    header.present[static_cast<std::size_t>(row)] = 1;
    // Rows from kHeaderFieldRows on have no slot in values: such variables are checked and marked
    // as present, but their value is dropped. The test must stay ahead of the indexing below.
    if (row >= kHeaderFieldRows) {
        return true;
    }
    HeaderValue& field = header.values[static_cast<std::size_t>(row)];
    // The code page arrives as text but is kept as a number, so it must be handled before the
    // switch, which would store the text itself.
    if (row == kHdrDwgcodepage) {
        field.integer = static_cast<int16_t>(DecimalOf(text));
        return true;
    }
    switch (variable.kind) {
    case kHeaderText:
        // An empty text leaves the field as it was, although the variable already counts as
        // present.
        if (taken > 0 && !text.empty()) {
            field.text.Set(text);
        }
        break;
    case kHeaderInteger:
        if (taken > 0) {
            // Keeps the low 16 bits and reads them as signed: 65535 is stored as -1 and 70000 as
            // 4464.
            field.integer = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(integer)));
        }
        break;
    case kHeaderReal:
        field.real = {reals[0], reals[1], reals[2]};
        break;
    }
    return true;
}

// TABLES.

void DxfReader::ReadTables() {
    // The loop is a state machine over sectionState_. TABLE leads from kInTables to kTableHeader,
    // the table's name (group 2) through ReadTable to kTableEntries, and ENDTAB back to kInTables;
    // ENDSEC ends the section and the loop. Each pass takes one group, so a helper that reads one
    // too far must redeliver it.
    while (Clear() && sectionState_ != kBetweenSections && ReadGroup()) {
        switch (sectionState_) {
        case kInTables:
            if (code_ == 0 && ValueIs("ENDSEC")) {
                // The default records have to be appended before the sink is given the tables, or
                // it would never see them in this call.
                FinishTables();
                if (Clear()) {
                    // Both pointers still belong to the reader. The header pointer is null when no
                    // HEADER section came before.
                    sink_->SetTables(header_.get(), &tables_);
                    sectionState_ = kBetweenSections;
                }
            } else if (code_ == 0 && ValueIs("TABLE")) {
                sectionState_ = kTableHeader;
            } else if (Ignoring()) {
                SkipTo(0, nullptr, true);
            } else {
                StructureError();
            }
            break;
        case kTableHeader:
            if (code_ == 0 && ValueIs("ENDTAB")) {
                sectionState_ = kInTables;
            } else if (code_ == 2) {
                ReadTable();
            } else if (Ignoring()) {
                SkipTo(0, nullptr, true);
            } else {
                StructureError();
            }
            break;
        case kTableEntries:
            if (code_ == 0 && ValueIs("ENDTAB")) {
                sectionState_ = kInTables;
            } else if (code_ == 0 && tableKind_ != 0 && TableKindOf(Value()) == tableKind_) {
                // An entry must carry the name of the table it stands in: a LAYER entry inside the
                // LTYPE table is a structure error, even when unknown groups are ignored. If
                // reading the entry fails, the state stays kTableEntry.
                sectionState_ = kTableEntry;
                ReadTableEntry(tableKind_);
                if (Clear()) {
                    sectionState_ = kTableEntries;
                    Redeliver(); // the group 0 that ended the entry
                }
            } else {
                StructureError();
            }
            break;
        default:
            StructureError();
            break;
        }
    }
}

// The table header after its name: everything up to the first group 0.
void DxfReader::ReadTable() {
    tableKind_ = TableKindOf(Value());
    if (tableKind_ == 0) {
        if (Ignoring()) {
            SkipTo(0, nullptr, true);
            // The state goes back without waiting for ENDTAB. The entries of the unknown table and
            // its ENDTAB then reach ReadTables as group 0 values that are neither ENDSEC nor
            // TABLE, and are skipped there one by one.
            sectionState_ = kInTables;
        } else {
            StructureError();
        }
        return;
    }
    while (ReadGroup()) {
        switch (code_) {
        case 0:
            // The group 0 is either the first entry or, for an empty table, ENDTAB. ReadTables
            // decides which, so it is handed back.
            sectionState_ = kTableEntries;
            Redeliver();
            return;
        case 5:
        case 100:
        case 105:
            break;
        case 70: {
            int16_t count = Int16();
            // The count only sizes the reservation and is never compared with the entries that
            // follow; zero or a negative count is passed over. With 100 records declared but 400
            // bytes left, room is made for 400 / 8 = 50.
            if (count >= 1) {
                // Room for the records the table declares, as far as the file can hold them.
                tables_.Reserve(tableKind_, static_cast<std::size_t>(
                                                std::min<int64_t>(count, (fileLength_ - bytesRead_) / 8)));
            }
            break;
        }
        default:
            // Later releases put more into the table header (owner handles, DIMSTYLE's own
            // groups): dropped like the unknown groups of the entries.
            if (!Ignoring()) {
                StructureError();
                return;
            }
            break;
        }
    }
}

// One table entry, from the group 0 that names it up to the next group 0 (which stays current).
void DxfReader::ReadTableEntry(int kind) {
    // Reports an unwanted group but does not leave the caller's loop. Whether the record is kept
    // is decided by the Clear() test after each loop.
    auto unknown = [this] {
        if (!Ignoring()) {
            StructureError();
        }
    };
    // The cases share one pattern: a new record starts with its defaults, each known group
    // overwrites one field, and the record moves into its table only if Clear() still holds. A
    // repeated group therefore replaces the earlier value, a missing one leaves the default, and a
    // broken entry is freed with its unique_ptr.
    switch (kind) {
    case kTableVport: {
        auto record = std::make_unique<VportRecord>();
        while (ReadGroup() && code_ != 0) {
            VportRecord& r = *record;
            int axis;
            switch (code_) {
            // Handles and subclass markers are listed so that they do not count as unknown groups,
            // which would be an error when nothing is ignored.
            case 5:
            case 100:
                break;
            case 2:
                r.name.Set(Value());
                break;
            case 70:
                r.flags = Int16();
                break;
            case 40:
                r.viewHeight = Real();
                break;
            case 41:
                r.aspectRatio = Real();
                break;
            case 42:
                r.lensLength = Real();
                break;
            case 43:
                r.frontClip = Real();
                break;
            case 44:
                r.backClip = Real();
                break;
            case 50:
                r.snapRotation = Real();
                break;
            case 51:
                r.viewTwist = Angle();
                break;
            case 68:
                r.status = Int16();
                break;
            case 69:
                r.id = Int16();
                break;
            case 71:
                r.viewMode = Int16();
                break;
            case 72:
                r.circleZoom = Int16();
                break;
            case 73:
                r.fastZoom = Int16();
                break;
            case 74:
                r.ucsIcon = Int16();
                break;
            case 75:
                r.snapOn = Int16();
                break;
            case 76:
                r.gridOn = Int16();
                break;
            case 77:
                r.snapStyle = Int16();
                break;
            case 78:
                r.snapIsopair = Int16();
                break;
            default:
                // These points are flat, so axis 2 is refused: code 30 fails this test, matches
                // none of the later bases and ends in unknown(). Only bases 16 and 17 take a z,
                // from 36 and 37.
                if ((axis = AxisOf(code_, 10)) >= 0 && axis < 2) {
                    SetPoint2(r.lowerLeft, axis, Real());
                } else if ((axis = AxisOf(code_, 11)) >= 0 && axis < 2) {
                    SetPoint2(r.upperRight, axis, Real());
                } else if ((axis = AxisOf(code_, 12)) >= 0 && axis < 2) {
                    SetPoint2(r.viewCentre, axis, Real());
                } else if ((axis = AxisOf(code_, 13)) >= 0 && axis < 2) {
                    SetPoint2(r.snapBase, axis, Real());
                } else if ((axis = AxisOf(code_, 14)) >= 0 && axis < 2) {
                    SetPoint2(r.snapSpacing, axis, Real());
                } else if ((axis = AxisOf(code_, 15)) >= 0 && axis < 2) {
                    SetPoint2(r.gridSpacing, axis, Real());
                } else if ((axis = AxisOf(code_, 16)) >= 0) {
                    SetPoint3(r.viewDirection, axis, Real());
                } else if ((axis = AxisOf(code_, 17)) >= 0) {
                    SetPoint3(r.viewTarget, axis, Real());
                } else {
                    unknown();
                }
                break;
            }
        }
        if (Clear()) {
            tables_.vports.push_back(std::move(record));
        }
        break;
    }
    case kTableLtype: {
        auto record = std::make_unique<LtypeRecord>();
        // The scale is taken once per entry, so the HEADER section has to come before TABLES to
        // have an effect; without a header the factor is 1.0.
        double scale = header_ ? header_->Real(kHdrLtscale) : 1.0;
        while (ReadGroup() && code_ != 0) {
            LtypeRecord& r = *record;
            switch (code_) {
            // Groups 44 to 46, 50 and 74 describe shapes or text embedded in a line type. They are
            // read past, so only the plain dash lengths of such a pattern are kept.
            case 4:
            case 5:
            case 44:
            case 45:
            case 46:
            case 50:
            case 74:
            case 100:
                break;
            case 2:
                r.name.Set(Value());
                break;
            case 70:
                r.flags = Int16();
                break;
            case 3:
                r.description.SetOrNull(Value());
                break;
            case 72:
                r.alignment = Int16();
                break;
            case 73: {
                int16_t count = Int16();
                // Each element comes as a group 49 of its own: a count the rest of the file cannot
                // hold is no count.
                if (!CountFits(count, kSmallestNumberGroup)) {
                    StructureError();
                    break;
                }
                r.elementCount = count;
                // The element list gets its full size here and a repeated 73 starts it afresh.
                // From now on elements.size() is the declared count and elementsFilled the number
                // that have arrived; the checks below compare the two.
                r.elements.assign(static_cast<std::size_t>(count), 0.0);
                r.elementsFilled = 0;
                r.haveElements = count > 0;
                break;
            }
            case 40:
                r.patternLength = Real();
                break;
            case 49:
                // A 49 before its 73, after a count of 0, or beyond the declared count is an
                // error, which also keeps the index below inside the list.
                if (!r.haveElements || r.elementsFilled >= r.elements.size()) {
                    StructureError();
                    break;
                }
                // Lengths are stored with the drawing's line type scale already applied: 0.5 in
                // the file with a scale of 2 becomes 1.0. Applying the scale again later would
                // count it twice.
                r.elements[r.elementsFilled++] = Real() * scale;
                break;
            default:
                unknown();
                break;
            }
        }
        // Too few elements are an error as well: a 73 of 4 followed by three groups 49 is refused,
        // so a stored pattern has no unfilled places.
        if (Clear() && record->elementsFilled < record->elements.size()) {
            StructureError();
        }
        // The names are compared without regard to case, and the break leaves the switch, so the
        // record is freed instead of stored. An entry without any name passes this test and is
        // kept.
        if (Clear() && !record->name.IsNull() && (EqualNoCase(record->name.str(), "BYBLOCK") ||
                                                   EqualNoCase(record->name.str(), "BYLAYER"))) {
            break; // the pseudo line types are not stored
        }
        if (Clear()) {
            tables_.ltypes.push_back(std::move(record));
        }
        break;
    }
    case kTableLayer: {
        auto record = std::make_unique<LayerRecord>();
        while (ReadGroup() && code_ != 0) {
            LayerRecord& r = *record;
            switch (code_) {
            case 5:
            case 100:
                break;
            case 2:
                r.name.Set(Value());
                break;
            case 70:
                r.flags = Int16();
                break;
            case 62:
                // The sign matters and has to survive: in DXF a negative colour number marks a
                // layer that is switched off.
                r.colour = Int16();
                break;
            case 6:
                r.lineType.SetOrNull(Value());
                break;
            default:
                unknown();
                break;
            }
        }
        if (Clear()) {
            tables_.layers.push_back(std::move(record));
        }
        break;
    }
    case kTableStyle: {
        auto record = std::make_unique<StyleRecord>();
        while (ReadGroup() && code_ != 0) {
            StyleRecord& r = *record;
            switch (code_) {
            case 5:
            case 100:
                break;
            case 2:
                r.name.Set(Value());
                break;
            case 70:
                r.flags = Int16();
                break;
            case 40:
                r.fixedHeight = Real();
                break;
            case 41:
                r.widthFactor = Real();
                break;
            case 50:
                r.obliqueAngle = Angle();
                break;
            case 71:
                r.generationFlags = Int16();
                break;
            case 42:
                r.lastHeight = Real();
                break;
            case 3:
                r.fontFile.SetOrNull(Value());
                break;
            case 4:
                r.bigFontFile.SetOrNull(Value());
                break;
            default:
                unknown();
                break;
            }
        }
        if (Clear()) {
            tables_.styles.push_back(std::move(record));
        }
        break;
    }
    case kTableView: {
        auto record = std::make_unique<ViewRecord>();
        while (ReadGroup() && code_ != 0) {
            ViewRecord& r = *record;
            int axis;
            switch (code_) {
            case 5:
            case 100:
                break;
            case 2:
                r.name.Set(Value());
                break;
            case 70:
                r.flags = Int16();
                break;
            case 40:
                r.height = Real();
                break;
            case 41:
                r.width = Real();
                break;
            case 42:
                r.lensLength = Real();
                break;
            case 43:
                r.frontClip = Real();
                break;
            case 44:
                r.backClip = Real();
                break;
            case 50:
                r.twist = Angle();
                break;
            case 71:
                r.viewMode = Int16();
                break;
            default:
                // The point codes differ from those of VPORT: here 11 is the view direction and 12
                // the target, while there they are the upper right corner and the view centre.
                // Only the centre is flat, so code 30 is unknown.
                if ((axis = AxisOf(code_, 10)) >= 0 && axis < 2) {
                    SetPoint2(r.centre, axis, Real());
                } else if ((axis = AxisOf(code_, 11)) >= 0) {
                    SetPoint3(r.direction, axis, Real());
                } else if ((axis = AxisOf(code_, 12)) >= 0) {
                    SetPoint3(r.target, axis, Real());
                } else {
                    unknown();
                }
                break;
            }
        }
        if (Clear()) {
            tables_.views.push_back(std::move(record));
        }
        break;
    }
    case kTableDimstyle: {
        auto record = std::make_unique<DimstyleRecord>();
        while (ReadGroup() && code_ != 0) {
            DimstyleRecord& r = *record;
            // These groups are dropped without a complaint. Code 5 is missing from the list on
            // purpose: in a DIMSTYLE it is one of the text values, and the handle comes as 105
            // instead.
            if (code_ == 100 || code_ == 105 || code_ == 340 || (code_ >= 270 && code_ <= 276) ||
                (code_ >= 280 && code_ <= 288)) {
                continue;
            }
            if (code_ == 2) {
                r.name.Set(Value());
            } else if (code_ == 70) {
                r.flags = Int16();
            } else if (code_ >= 3 && code_ <= 7) {
                // Codes 3 to 7 fill places 0 to 4, so 5 goes to texts[2].
                r.texts[static_cast<std::size_t>(code_ - 3)].Set(Value());
            } else if (code_ >= 40 && code_ <= 48) {
                // The reals come in two code ranges that share one array: 40 to 48 fill places 0
                // to 8, and 140 to 147 follow at 9 to 16. Code 142, for example, goes to 142 - 140
                // + 9 = 11.
                r.reals[static_cast<std::size_t>(code_ - 40)] = Real();
            } else if (code_ >= 140 && code_ <= 147) {
                r.reals[static_cast<std::size_t>(code_ - 140 + 9)] = Real();
            } else if (code_ >= 71 && code_ <= 78) {
                // The integers are joined in the same way: 71 to 78 fill places 0 to 7 and 170 to
                // 178 places 8 to 16. Changing either range moves the offset of the second one.
                r.integers[static_cast<std::size_t>(code_ - 71)] = Int16();
            } else if (code_ >= 170 && code_ <= 178) {
                r.integers[static_cast<std::size_t>(code_ - 170 + 8)] = Int16();
            } else {
                unknown();
            }
        }
        if (Clear()) {
            tables_.dimstyles.push_back(std::move(record));
        }
        break;
    }
    case kTableUcs: {
        auto record = std::make_unique<UcsRecord>();
        while (ReadGroup() && code_ != 0) {
            UcsRecord& r = *record;
            int axis;
            if (code_ == 5 || code_ == 100) {
                continue;
            }
            if (code_ == 2) {
                r.name.Set(Value());
            } else if (code_ == 70) {
                r.flags = Int16();
            } else if ((axis = AxisOf(code_, 10)) >= 0) {
                // All three points of a UCS are spatial, so the z groups 30, 31 and 32 are
                // accepted too.
                SetPoint3(r.origin, axis, Real());
            } else if ((axis = AxisOf(code_, 11)) >= 0) {
                SetPoint3(r.xAxis, axis, Real());
            } else if ((axis = AxisOf(code_, 12)) >= 0) {
                SetPoint3(r.yAxis, axis, Real());
            } else {
                unknown();
            }
        }
        if (Clear()) {
            tables_.ucss.push_back(std::move(record));
        }
        break;
    }
    case kTableAppid: {
        auto record = std::make_unique<AppidRecord>();
        while (ReadGroup() && code_ != 0) {
            // Group 71 is dropped here along with the handle and the subclass marker; only the
            // name and the flags are kept.
            if (code_ == 5 || code_ == 71 || code_ == 100) {
                continue;
            }
            if (code_ == 2) {
                record->name.Set(Value());
            } else if (code_ == 70) {
                record->flags = Int16();
            } else {
                unknown();
            }
        }
        if (Clear()) {
            tables_.appids.push_back(std::move(record));
        }
        break;
    }
    default:
        // DWGMGR and BLOCK_RECORD entries are read past; nothing of them is kept.
        while (ReadGroup() && code_ != 0) {
        }
        break;
    }
}

// Appends one default record each to the viewports, line types, layers and styles, behind whatever
// the file supplied; the other tables get none. Every call appends another set, so it must not be
// repeated for the same tables, which is what tablesDone_ lets EnsureTables check.
void DxfReader::FinishTables() {
    auto vport = std::make_unique<VportRecord>();
    if (header_) {
        const HeaderRecord& h = *header_;
        // Each header variable is copied only if the file gave it; otherwise the default of
        // VportRecord stands. Without this test a missing variable would overwrite that default
        // with the header record's own value.
        if (h.Present(kHdrFastzoom)) {
            vport->fastZoom = h.Int(kHdrFastzoom);
        }
        if (h.Present(kHdrGridmode)) {
            vport->gridOn = h.Int(kHdrGridmode);
        }
        if (h.Present(kHdrGridunit)) {
            vport->gridSpacing = {h.Real(kHdrGridunit, 0), h.Real(kHdrGridunit, 1)};
        }
        if (h.Present(kHdrSnapang)) {
            vport->snapRotation = h.Real(kHdrSnapang);
        }
        if (h.Present(kHdrSnapbase)) {
            vport->snapBase = {h.Real(kHdrSnapbase, 0), h.Real(kHdrSnapbase, 1)};
        }
        if (h.Present(kHdrSnapisopair)) {
            vport->snapIsopair = h.Int(kHdrSnapisopair);
        }
        if (h.Present(kHdrSnapmode)) {
            vport->snapOn = h.Int(kHdrSnapmode);
        }
        if (h.Present(kHdrSnapstyle)) {
            vport->snapStyle = h.Int(kHdrSnapstyle);
        }
        if (h.Present(kHdrSnapunit)) {
            vport->snapSpacing = {h.Real(kHdrSnapunit, 0), h.Real(kHdrSnapunit, 1)};
        }
        if (h.Present(kHdrViewctr)) {
            vport->viewCentre = {h.Real(kHdrViewctr, 0), h.Real(kHdrViewctr, 1)};
        }
        if (h.Present(kHdrViewdir)) {
            vport->viewDirection = {h.Real(kHdrViewdir, 0), h.Real(kHdrViewdir, 1), h.Real(kHdrViewdir, 2)};
        }
        if (h.Present(kHdrViewsize)) {
            vport->viewHeight = h.Real(kHdrViewsize);
        }
    }
    // Added last, so the viewport made from the header is always the final one in the list, and
    // the only one if the file had no VPORT entry.
    tables_.vports.push_back(std::move(vport));
    tables_.ltypes.push_back(std::make_unique<LtypeRecord>());
    tables_.layers.push_back(std::make_unique<LayerRecord>());
    tables_.styles.push_back(std::make_unique<StyleRecord>());
    // Set even when header_ is null, since the defaults are then complete as well.
    tablesDone_ = true;
}

// Before the first block or entity of a file whose tables were not finished yet.
void DxfReader::EnsureTables() {
    // After a finished TABLES section nothing is left to do. The early return prevents a second
    // set of defaults and a second SetTables.
    if (tablesDone_) {
        return;
    }
    FinishTables();
    // The same order as at the end of TABLES: defaults first, then the sink. Records read from an
    // unfinished section are passed on with them.
    if (Clear()) {
        sink_->SetTables(header_.get(), &tables_);
    }
}

} // namespace dxf
