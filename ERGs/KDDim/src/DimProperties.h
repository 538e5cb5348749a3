// The 39 properties every dimension carries (all six dimension methods share them), their record
// (652 bytes; older drawings hold a 38-entry record of 638 bytes without $DIMAUN), the rules of
// reading and writing them and the drawing variables they are exchanged with.
#pragma once

#include "erg/EntityProperties.h"

namespace kddim {

// Local property ids.
enum DimProperty : uint32_t {
    kDimAso = 1,
    kDimAsz = 2,
    kDimBlk = 3,
    kDimBlk1 = 4,
    kDimBlk2 = 5,
    kDimClrd = 6,
    kDimClre = 7,
    kDimClrt = 8,
    kDimDle = 9,
    kDimExe = 10,
    kDimExo = 11,
    kDimGap = 12,
    kDimScale = 13,
    kDimSd1 = 14,
    kDimSd2 = 15,
    kDimSe1 = 16,
    kDimSe2 = 17,
    kDimSoxd = 18,
    kDimStyle = 19,
    kDimTad = 20,
    kDimTfac = 21,
    kDimTih = 22,
    kDimTix = 23,
    kDimTm = 24,
    kDimTp = 25,
    kDimTofl = 26,
    kDimToh = 27,
    kDimTol = 28,
    kDimTsz = 29,
    kDimTvp = 30,
    kDimTxt = 31,
    kDimZin = 32,
    kArrowInside = 33,
    kDimDli = 34,
    kDimLfac = 35,
    kDimRnd = 36,
    kPenColor = 37,
    kExplodeScale = 38,
    kDimAun = 39,
};

constexpr int32_t kDimPropertyCount = 39;
constexpr uint32_t kDimRecordSize = 652;

class DimensionProperties : public erg::EntityProperties {
public:
    DimensionProperties();

protected:
    erg::PropertyValue ReadValue(Graphic* dimension, uint8_t* record,
                                 const erg::RecordLayout::Entry& entry) override;
    void WriteValue(Graphic* dimension, uint8_t* record, const erg::RecordLayout::Entry& entry,
                    erg::PropertyValue value) override;

private:
    // $DIMASO and $DIMSE1 must be stored as VT_UI2; anything else is reported as corrupt data.
    void CheckStoredType(Graphic* dimension, const uint8_t* record, const erg::RecordLayout::Entry& entry);
};

// The plug-in's one property set.
DimensionProperties& DimProps();

// Reads for the regens: the value, or the fallback when the record cannot be made.
inline double DimR8(Graphic* dimension, uint32_t id, double fallback) {
    return DimProps().GetR8(dimension, id, fallback);
}
inline uint32_t DimInt(Graphic* dimension, uint32_t id, uint32_t fallback) {
    return DimProps().GetInt(dimension, id, fallback);
}

// The overall scale $DIMSCALE as every regen uses it: a magnitude of 1e-7 or less gives 1, values
// below 1e-7 give 1e-7 and values above 1e7 give 1e7.
double DimOverallScale(Graphic* dimension);

} // namespace kddim
