// Exchange in the drawing's own units and of engine variables: lengths and angles as the drawing
// writes them, paper lengths, variables of variable tables, table entry ids in lists and combos,
// colours, drawing scales and text attributes. The report flag and the results are those of the
// report-flag exchange (DataExchange.h).
#pragma once

#include <cstdint>
#include <string>

#include "kddb/KddbTypes.h"

#include "platform/Dialog.h"

// A blank field (nothing but blanks and tabs) saves as 0; a disabled control loads empty.
int DDX_TextBlank(int flag, ui::DataExchange* dx, unsigned id, double& value);
int DDX_TextBlank(int flag, ui::DataExchange* dx, unsigned id, unsigned& value);

// A length in the drawing's coordinate unit (in paper space the first paper unit, or the second
// with unitSel); a text the drawing cannot read stores defaultValue and fails.
int DDX_TextLinear(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing,
                   double defaultValue, int unitSel, int blankAllowed);
// A paper length held in the first paper unit, or in millimetres.
int DDX_TextPaper(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing, int blankAllowed);
int DDX_TextPaperMM(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing,
                    int blankAllowed);
// A world length shown as its length on paper at the scale.
int DDX_TextPaperWorld(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing,
                       double scale, int blankAllowed);
// An angle in the drawing's angle format.
int DDX_TextAngular(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing,
                    int blankAllowed);
// An angle in radians, shown in degrees.
int DDX_TextRadians(int flag, ui::DataExchange* dx, unsigned id, double& radians);

// Variables of an engine variable table; a range is checked when max > min.
int DDX_TextVarNumeric(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId,
                       double min, double max);
int DDX_TextVarInt(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId, long min,
                   long max);
int DDX_TextVarString(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId);
// A variable held in inches, shown in the first paper unit.
int DDX_TextVarDeviceInches(int flag, ui::DataExchange* dx, unsigned id, Table* unitsTable, Table* varTable,
                            unsigned short varId, double min, double max, unsigned messageId);

// Radio groups: the index of the checked button, or a value from a map (map[0] for no button,
// map[i + 1] for button i).
int DDX_RadioVarInt(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId);
int DDX_RadioMap(int flag, ui::DataExchange* dx, unsigned id, int& value, int* map, int count);
int DDX_RadioVarIntMap(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId,
                       long* map, int count);
int DDX_CheckVarInt(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId);

// Table entry ids through lists and combos of attribute control items, by name through an
// attribute combo, and colours through a colour combo.
int DDX_LBTableIndex(int flag, ui::DataExchange* dx, int id, unsigned& entryId);
int DDX_CBTableIndex(int flag, ui::DataExchange* dx, int id, unsigned& entryId);
int DDX_CBTableLookupIndex(int flag, ui::DataExchange* dx, int id, unsigned& entryId);
int DDX_CBTableColor(int flag, ui::DataExchange* dx, int id, unsigned long& colour);

// A drawing scale as text and value; the combo's list stays in falling order of scale.
int DDX_CBScale(int flag, ui::DataExchange* dx, unsigned id, std::string& scaleText, Table* unitsTable,
                double* scaleValue);
int DDX_CBVarString(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId);
int DDX_CBVarIndex(int flag, ui::DataExchange* dx, unsigned id, Table* table, unsigned long varId, int base,
                   int max, int defaultValue);
int DDX_CBVarScale(int flag, ui::DataExchange* dx, unsigned id, Drawing* drawing);

// Text attributes as pairs of words: [0] the bits that differ among the edited graphics, [1] the
// bits' values.
int DDX_CBFontStyle(int flag, ui::DataExchange* dx, unsigned id, unsigned short* pair);
int DDX_ChkBoxEffects(int flag, ui::DataExchange* dx, unsigned short* pair);
int DDX_CBFontSize(int flag, ui::DataExchange* dx, unsigned id, double& size);
