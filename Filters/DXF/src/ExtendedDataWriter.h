// The extended-data encoding of custom entities on export: the item sequence that describes a
// double line, curve, point symbol, leader, group or brush fill inside an ordinary entity, built
// as an engine GK_EED graphic, walked item by item by the writer, and its DXF form. The import
// reads the same sequence back (ImportContext, custom-entity restore).
#pragma once

#include "kddb/KddbRecords.h"
#include "kddb/KddbTypes.h"
#include "kddb/Table.h"

#include <cstdint>
#include <string>

namespace dxf {

class ExtendedDataWriter {
public:
    ExtendedDataWriter(App* app, Drawing* drawing);
    ~ExtendedDataWriter();
    ExtendedDataWriter(const ExtendedDataWriter&) = delete;
    ExtendedDataWriter& operator=(const ExtendedDataWriter&) = delete;

    // Starts a new pending sequence (the previous one goes) for the graphic: with a kind letter
    // ('A' leader, 'C' curve, 'G' group, 'H' brush fill, 'L' double line, 'P' point symbol) the
    // application name and the letter's section; letter 0 an empty sequence. False when the
    // sequence cannot be made, for another letter, or when the section cannot be written.
    bool StartSection(char letter, Graphic* graphic);
    // The empty brush section of a hatch pattern's insertion; only 'H' is taken (another letter
    // leaves the sequence with its application name alone and answers false).
    bool StartEmptyBrushSection(char letter);
    // Appends a brush section to the pending sequence (after a double line's, a curve's, ...).
    bool AppendBrushSection(Graphic* graphic);
    // Adds one item: a string for 1000 to 1005, the character for 1002, a double for 1040 to
    // 1042 (narrowed to single precision), an int32_t for 1070 and 1071, a Vertex for 1010 to
    // 1013 (copied). Other codes add nothing.
    bool AddItem(uint16_t code, const void* value);

    // The walk over the items of the pending sequence, or, without one, over the first GK_EED
    // child of the graphic (extended data it carries itself): true with the item's code and value
    // size; at the end false, and with dispose the pending sequence goes.
    bool NextItem(Graphic* graphic, uint16_t* code, uint32_t* size, bool dispose);
    // The current item's value: text up to the size, numbers and points in their stored form.
    int32_t ItemValue(void* destination, int32_t size) const;
    // The current item's point (codes 1010 to 1033), or null.
    const Vertex* ItemPoint() const;
    // The pending sequence's item table, or null.
    Table* Items() const { return items_; }

    // The DXF form of the pending sequence: a group-code line and a value line per item, 1001
    // always "ACAD", reals with the decimals, points as 1010, 1020 and (when |z| > 1e-7) 1030.
    std::string DxfForm(int decimals) const;

    void Dispose();

private:
    bool Begin();
    bool AddText(uint16_t code, const char* text);
    bool AddInteger(uint16_t code, int32_t value);
    bool AddReal(double value);
    bool AddPoint(const Vertex& vertex);
    bool WriteGraphicBlock(Graphic* graphic);
    bool WriteBrush(Graphic* graphic);
    bool Property(TableEntryID method, Graphic* graphic, uint32_t number, uint16_t vt, void* value);

    App* app_;
    Drawing* drawing_;
    Graphic* pending_ = nullptr;
    Table* items_ = nullptr;
    // The walk.
    Table* walkTable_ = nullptr;
    TableEntryCursor cursor_ = 0;
    TableEntryID current_ = 0;
    bool walking_ = false;
};

} // namespace dxf
