// The standard fields of the edit bar (descriptors 1001-1052; 1036 does not exist): edit width in
// characters, lockable flag, lock-group letter and label.
#include "Resources/Resources.h"

#include <algorithm>
#include <iterator>

namespace kdw {

namespace {

// Each row holds, in order, the id, the width, the lockable flag, the group letter (0 for none)
// and the label. Rows are found by id and not by position: 1035 is row 34, but because of the gap
// 1037 is row 35, so id - 1001 would miss from there on. Labels repeat, as with the lockable
// Length 1001 in group e and the plain Length 1034, so only the id tells fields apart.
const EditBarFieldDescriptor kFields[] = {
    {1001, 16, 1, 'e', "Length"},   {1002, 16, 1, 0, "Angle"},      {1003, 16, 0, 0, "Radius"},
    {1004, 16, 0, 0, "Diameter"},   {1005, 16, 0, 0, "Circumf."},   {1006, 10, 0, 0, "XScale"},
    {1007, 10, 0, 0, "YScale"},     {1008, 10, 0, 0, "Rotation"},   {1009, 3, 0, 0, "Sets"},
    {1010, 3, 0, 0, "Rows"},        {1011, 3, 0, 0, "Cols"},        {1012, 10, 1, 0, "Size A"},
    {1013, 10, 1, 0, "Size B"},     {1014, 16, 1, 'e', "Delta L"},  {1015, 7, 0, 0, "Ratio "},
    {1016, 7, 0, 0, " : "},         {1017, 10, 1, 0, "Slant"},      {1018, 10, 0, 0, "Start Ang"},
    {1019, 10, 0, 0, "End Ang"},    {1020, 16, 1, 0, "Major"},      {1021, 16, 1, 0, "Minor"},
    {1022, 10, 1, 0, "a:b Ratio"},  {1023, 16, 1, 0, "XStep"},      {1024, 16, 1, 0, "YStep"},
    {1025, 10, 1, 0, "Angle"},      {1026, 10, 1, 0, "+Rot"},       {1027, 16, 1, 0, "X"},
    {1028, 16, 1, 0, "Y"},          {1029, 16, 1, 'g', "Text"},     {1030, 10, 1, 0, "Height"},
    {1031, 16, 0, 0, "Dist.A"},     {1032, 16, 0, 0, "Dist.B"},     {1033, 16, 0, 0, "Angle"},
    {1034, 16, 0, 0, "Length"},     {1035, 16, 1, 0, "Radius"},     {1037, 3, 0, 0, "Sides"},
    {1038, 16, 0, 0, "MAJOR"},      {1039, 16, 0, 0, "minor"},      {1040, 16, 1, 0, "XSize"},
    {1041, 16, 1, 0, "YSize"},      {1042, 16, 1, 0, "XBound"},     {1043, 16, 1, 0, "YBound"},
    {1044, 16, 1, 0, "Distance"},   {1045, 16, 0, 0, "Diameter"},   {1046, 16, 0, 0, "Circumf."},
    {1047, 16, 0, 0, "Radius"},     {1048, 16, 1, 0, "angle"},      {1049, 16, 0, 0, "Distance"},
    {1050, 16, 1, 'f', "Radius"},   {1051, 16, 1, 'f', "Diameter"}, {1052, 16, 1, 'f', "Circumf."},
};

} // namespace

// The result points into the static table, so it stays valid for the whole run and the caller must
// not free it. An id without a row, such as 1036, gives nullptr.
const EditBarFieldDescriptor* FindEditBarField(unsigned id) {
    const auto* found = std::find_if(std::begin(kFields), std::end(kFields),
                                     [id](const EditBarFieldDescriptor& field) { return field.id == id; });
    // The end iterator lies one past the last row and must not be read, so it is turned into
    // nullptr here.
    return found != std::end(kFields) ? found : nullptr;
}

} // namespace kdw
