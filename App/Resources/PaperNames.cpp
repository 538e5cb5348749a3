// The names of the standard printer papers (Windows-1252 text), string 1152 + paper id.
#include "Resources/Resources.h"

#include <iterator>

#include "platform/Resources.h"
#include "Resources/ResourceIds.h"

namespace kdw {

namespace {

// The number added to the base is the paper id Windows uses for a printer's paper size, so A4,
// paper 9, is string 1161 and the table runs from 1153 to 1220. String 1152 itself has no row. The
// two reserved papers, 48 and 49, keep rows of their own so that each id from 1 to 68 has a text.
// The bytes \xBE and \xBD are the three-quarters and one-half signs in Windows-1252; read as
// UTF-8, these single bytes would be invalid.
const platform::StringResource kPaperNames[] = {
    {kIdsPaperNameBase + 1, "Letter 8 1/2 x 11 in"},
    {kIdsPaperNameBase + 2, "Letter Small 8 1/2 x 11 in"},
    {kIdsPaperNameBase + 3, "Tabloid 11 x 17 in"},
    {kIdsPaperNameBase + 4, "Ledger 17 x 11 in"},
    {kIdsPaperNameBase + 5, "Legal 8 1/2 x 14 in"},
    {kIdsPaperNameBase + 6, "Statement 5 1/2 x 8 1/2 in"},
    {kIdsPaperNameBase + 7, "Executive 7 1/4 x 10 1/2 in"},
    {kIdsPaperNameBase + 8, "A3 297 x 420 mm"},
    {kIdsPaperNameBase + 9, "A4 210 x 297 mm"},
    {kIdsPaperNameBase + 10, "A4 Small 210 x 297 mm"},
    {kIdsPaperNameBase + 11, "A5 148 x 210 mm"},
    {kIdsPaperNameBase + 12, "B4 250 x 354"},
    {kIdsPaperNameBase + 13, "B5 182 x 257 mm"},
    {kIdsPaperNameBase + 14, "Folio 8 1/2 x 13 in"},
    {kIdsPaperNameBase + 15, "Quarto 215 x 275 mm"},
    {kIdsPaperNameBase + 16, "10x14 in"},
    {kIdsPaperNameBase + 17, "11x17 in"},
    {kIdsPaperNameBase + 18, "Note 8 1/2 x 11 in"},
    {kIdsPaperNameBase + 19, "Envelope #9 3 7/8 x 8 7/8 in"},
    {kIdsPaperNameBase + 20, "Envelope #10 4 1/8 x 9 1/2 in"},
    {kIdsPaperNameBase + 21, "Envelope #11 4 1/2 x 10 3/8 in"},
    {kIdsPaperNameBase + 22, "Envelope #12 4 \xBE" " x 11 in"},
    {kIdsPaperNameBase + 23, "Envelope #14 5 x 11 1/2 in"},
    {kIdsPaperNameBase + 24, "C size sheet"},
    {kIdsPaperNameBase + 25, "D size sheet"},
    {kIdsPaperNameBase + 26, "E size sheet"},
    {kIdsPaperNameBase + 27, "Envelope DL 110 x 220 mm"},
    {kIdsPaperNameBase + 28, "Envelope C5 162 x 229 mm"},
    {kIdsPaperNameBase + 29, "Envelope C3 324 x 458 mm"},
    {kIdsPaperNameBase + 30, "Envelope C4 229 x 324 mm"},
    {kIdsPaperNameBase + 31, "Envelope C6 114 x 162 mm"},
    {kIdsPaperNameBase + 32, "Envelope C65 114 x 229 mm"},
    {kIdsPaperNameBase + 33, "Envelope B4 250 x 353 mm"},
    {kIdsPaperNameBase + 34, "Envelope B5 176 x 250 mm"},
    {kIdsPaperNameBase + 35, "Envelope B6 176 x 125 mm"},
    {kIdsPaperNameBase + 36, "Envelope 110 x 230 mm"},
    {kIdsPaperNameBase + 37, "Envelope Monarch 3 7/8 x 7 1/2 in"},
    {kIdsPaperNameBase + 38, "6 3/4 Envelope 3 5/8 x 6 1/2 in"},
    {kIdsPaperNameBase + 39, "US Std Fanfold 14 7/8 x 11 in"},
    {kIdsPaperNameBase + 40, "German Std Fanfold 8 1/2 x 12 in"},
    {kIdsPaperNameBase + 41, "German Legal Fanfold 8 1/2 x 13 in"},
    {kIdsPaperNameBase + 42, "B4 (ISO) 250 x 353 mm"},
    {kIdsPaperNameBase + 43, "Japanese Postcard 100 x 148 mm"},
    {kIdsPaperNameBase + 44, "9 x 11 in"},
    {kIdsPaperNameBase + 45, "10 x 11 in"},
    {kIdsPaperNameBase + 46, "15 x 11 in"},
    {kIdsPaperNameBase + 47, "Envelope Invite 220 x 220 mm"},
    {kIdsPaperNameBase + 48, "RESERVED--DO NOT USE"},
    {kIdsPaperNameBase + 49, "RESERVED--DO NOT USE"},
    {kIdsPaperNameBase + 50, "Letter Extra 9 \xBD" " x 12 in"},
    {kIdsPaperNameBase + 51, "Legal Extra 9 \xBD" " x 15 in"},
    {kIdsPaperNameBase + 52, "Tabloid Extra 11.69 x 18 in"},
    {kIdsPaperNameBase + 53, "A4 Extra 9.27 x 12.69 in"},
    {kIdsPaperNameBase + 54, "Letter Transverse 8 \xBD" " x 11 in"},
    {kIdsPaperNameBase + 55, "A4 Transverse 210 x 297 mm"},
    {kIdsPaperNameBase + 56, "Letter Extra Transverse 9\xBD" " x 12 in"},
    {kIdsPaperNameBase + 57, "SuperA/SuperA/A4 227 x 356 mm"},
    {kIdsPaperNameBase + 58, "SuperB/SuperB/A3 305 x 487 mm"},
    {kIdsPaperNameBase + 59, "Letter Plus 8.5 x 12.69 in"},
    {kIdsPaperNameBase + 60, "A4 Plus 210 x 330 mm"},
    {kIdsPaperNameBase + 61, "A5 Transverse 148 x 210 mm"},
    {kIdsPaperNameBase + 62, "B5 (JIS) Transverse 182 x 257 mm"},
    {kIdsPaperNameBase + 63, "A3 Extra 322 x 445 mm"},
    {kIdsPaperNameBase + 64, "A5 Extra 174 x 235 mm"},
    {kIdsPaperNameBase + 65, "B5 (ISO) Extra 201 x 276 mm"},
    {kIdsPaperNameBase + 66, "A2 420 x 594 mm"},
    {kIdsPaperNameBase + 67, "A3 Transverse 297 x 420 mm"},
    {kIdsPaperNameBase + 68, "A3 Extra Transverse 322 x 445 mm"},
};

} // namespace

// RegisterResources calls this once, together with the other registrations. The names go under
// kModule, so a lookup has to give that module and the base plus the paper id. The table has
// static storage and outlives the call, so its texts stay in place however long the registry
// refers to them.
void RegisterPaperNames() {
    // The row count is taken from the array, so a new paper needs only a new row here and no
    // second number to keep in step. The range named beside kIdsPaperNameBase in ResourceIds.h, 1
    // to 68, does have to be changed by hand.
    platform::RegisterStringResources(kModule, kPaperNames, std::size(kPaperNames));
}

} // namespace kdw
