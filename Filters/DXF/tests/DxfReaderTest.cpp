// The reader: its tokenizer, the section dispatch and the result codes, the HEADER and TABLES
// sections, and the records of the BLOCKS, ENTITIES and OBJECTS sections as the import sees them.
#include "DxfTestSupport.h"

#include "kddb/AppCallbacks.h"
#include "kddb/Graphic.h"

#include <cmath>
#include <numbers>

namespace dxf::test {
namespace {

// Builds one LINE on layer 0, by default from (0,0) to (1,0). The coordinates are texts, not
// numbers, so that a test can also pass values such as "1e999" or "nan" that the reader has to
// refuse.
std::string Line(const char* x1 = "0", const char* y1 = "0", const char* x2 = "1", const char* y2 = "0") {
    return Groups({{0, "LINE"}, {8, "0"}, {10, x1}, {20, y1}, {11, x2}, {21, y2}});
}

// Tests look at reader_ and context_ after ReadText and before Finish, and at the report and the
// drawing after Finish. The onConvert_ hook sees each record as it is handed to the import, while
// its data is still filled.
class Reader : public DxfTest {};

// The tokenizer and the section dispatch.

TEST_F(Reader, ResultsOfWholeFiles) {
    // The expected result is the entity count of a good file or the code of a failed one. A pair
    // cut after its code line counts as truncated, while a wrong marker, such as "section" in
    // lower case, is a structure error. CLASSES is skipped even with ignore off, whereas
    // THUMBNAILIMAGE needs it on.
    struct Case {
        const char* what;
        std::string text;
        bool ignore;
        int32_t result;
    } cases[] = {
        {"only EOF", Eof(), false, 0},
        {"two lines", EntitiesFile(Line() + Line()), false, 2},
        {"comments anywhere", Groups({{999, "made by hand"}, {0, "SECTION"}, {999, "a comment"}, {2, "ENTITIES"}}) +
                                  Line() + Groups({{999, "x"}, {0, "ENDSEC"}}) + Eof(),
         false, 1},
        {"no EOF", Section("ENTITIES", Line()), false, kResultTruncated},
        {"ends inside a pair", Groups({{0, "SECTION"}}) + "  2\n", false, kResultTruncated},
        {"lower-case section marker", Groups({{0, "section"}, {2, "ENTITIES"}}) + Groups({{0, "ENDSEC"}}) + Eof(),
         false, kResultStructure},
        {"a section of its own", Section("THUMBNAILIMAGE", Groups({{90, "3"}, {310, "ABCDEF"}})) + Eof(), false,
         kResultStructure},
        {"a section of its own, ignored", Section("THUMBNAILIMAGE", Groups({{90, "3"}, {310, "AB"}})) + Eof(), true, 0},
        {"classes are skipped", Section("CLASSES", Groups({{0, "CLASS"}, {1, "X"}})) + EntitiesFile(Line()), false, 1},
        {"a group 2 missing", Groups({{0, "SECTION"}, {1, "ENTITIES"}}) + Eof(), false, kResultStructure},
        {"a name without SECTION", Groups({{0, "LINE"}}) + Eof(), false, kResultStructure},
    };
    for (const Case& c : cases) {
        // Set in each round, as the setting would otherwise carry over from the case before.
        IgnoreUnknown(c.ignore);
        EXPECT_EQ(ReadText(c.text), c.result) << c.what;
        Finish();
    }
}

TEST_F(Reader, AValueLineOver255CharactersIsCutWithoutShiftingTheNextPairs) {
    // The 300 characters exceed the limit by 45. If the rest were left in the stream it would be
    // taken for the next group code, and the height in group 40 would not arrive as 3.
    std::string longText(300, 'a');
    std::string text = EntitiesFile(Groups({{0, "TEXT"}, {8, "0"}, {1, longText}, {10, "1"}, {20, "2"}, {40, "3"}}) +
                                    Line());
    std::string seen;
    onConvert_ = [&](const EntityRecord& record, uint16_t) {
        if (record.type == kTypeText) {
            seen = record.As<TextData>().text.str();
            EXPECT_EQ(record.As<TextData>().height, 3.0);
        }
    };
    EXPECT_EQ(ReadText(text), 2);
    EXPECT_EQ(seen, std::string(255, 'a'));
    // The cut line still counts as one line, so the line numbers in messages stay true to the
    // file.
    EXPECT_EQ(reader_->LinesRead(), static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n')));
}

// The callback is a plain function pointer and cannot capture anything, so the test and its
// callback share these globals.
uint16_t StopAtSecond(int32_t, const char*);
int g_steps = 0;
int g_entities = 0;
uint16_t StopAtSecond(int32_t, const char*) {
    ++g_steps;
    // Answers 1 to go on until the first entity has been converted, then 0 to cancel.
    return g_entities >= 1 ? 0 : 1;
}

TEST_F(Reader, AProgressAnswerOfZeroCancelsAndKeepsWhatWasRead) {
    AppGetCallbacks(app_)->progressStep = StopAtSecond;
    // The globals outlive a test, so they are reset before each use.
    g_steps = 0;
    g_entities = 0;
    onConvert_ = [](const EntityRecord&, uint16_t) { ++g_entities; };
    EXPECT_EQ(ReadText(EntitiesFile(Line() + Line("5", "5", "6", "6") + Line())), kResultCancelled);
    Finish();
    // Of the three lines only the first is converted, and it stays in the drawing although the
    // read ends with the cancel code.
    EXPECT_EQ(g_entities, 1);
    EXPECT_GE(g_steps, 3);
    ASSERT_EQ(ModelSpace().size(), 1u);
    AppGetCallbacks(app_)->progressStep = nullptr;
}

int32_t g_beginCalls = 0;
int32_t g_endCalls = 0;
int32_t CountBegin(int32_t, const char*) {
    // Returns 1 for the first begin and 2 for the second, so the answer is never 0 in this test.
    return ++g_beginCalls;
}
void CountEnd() {
    ++g_endCalls;
}

// The counts are checked before Finish, so both begins and the end must come from the read itself.
TEST_F(Reader, ProgressBeginsTwiceAndEndsOnceAndNotAtAllForAFileThatCannotBeOpened) {
    AppGetCallbacks(app_)->progressStart = CountBegin;
    AppGetCallbacks(app_)->progressEnd = CountEnd;
    g_beginCalls = 0;
    g_endCalls = 0;
    EXPECT_EQ(ReadText(EntitiesFile(Line())), 1);
    EXPECT_EQ(g_beginCalls, 2);
    EXPECT_EQ(g_endCalls, 1);
    Finish();
    g_beginCalls = 0;
    g_endCalls = 0;
    // ReadText takes the contents of a file, so a missing one has to go through DxfRead. Opening
    // fails before progress begins, and therefore no end is due either.
    EXPECT_EQ(DxfRead(folder_.File("missing.dxf").c_str(), nullptr, root_, drawing_, app_), kResultCannotOpen);
    EXPECT_EQ(g_beginCalls, 0);
    EXPECT_EQ(g_endCalls, 0);
    AppGetCallbacks(app_)->progressStart = nullptr;
    AppGetCallbacks(app_)->progressEnd = nullptr;
}

// HEADER.

std::string Header(std::initializer_list<Group> groups) {
    // Gives the section without EOF, so that tests can put further sections after it.
    return Section("HEADER", Groups(groups));
}

TEST_F(Reader, HeaderVariablesTakeTheirValuesInTheOrderTheyArrive) {
    // Group 9 names a variable and the groups up to the next 9 carry its values. $EXTMIN comes
    // without a group 30, so its third coordinate stays 0, while $EXTMAX gives all three.
    std::string text = Header({{9, "$EXTMIN"}, {10, "1.5"}, {20, "2.5"}, {9, "$EXTMAX"}, {10, "7"}, {20, "8"},
                               {30, "9"}, {9, "$DIMDEC"}, {70, "4"}, {9, "$DWGCODEPAGE"}, {3, "ANSI_1252"},
                               {9, "$PLINEGEN"}, {70, "1"}, {9, "$DWGCODEPAGE"}, {3, "ANSI_1252"},
                               {9, "$CLAYER"}, {8, ""}, {9, "$TEXTSTYLE"}, {7, "ROMANS"}, {9, "$LTSCALE"},
                               {40, "1e999"}}) +
                       Eof();
    // The result counts entities, so a file with nothing but a header gives 0.
    ASSERT_EQ(ReadText(text), 0);
    const HeaderRecord& h = *reader_->Header();
    EXPECT_EQ(h.Real(kHdrExtmin, 0), 1.5);
    EXPECT_EQ(h.Real(kHdrExtmin, 1), 2.5);
    EXPECT_EQ(h.Real(kHdrExtmin, 2), 0.0);
    EXPECT_EQ(h.Real(kHdrExtmax, 2), 9.0);
    // $DIMDEC is looked up by its name, and the row number found is turned into the row type.
    EXPECT_TRUE(h.Present(HeaderRow(HeaderRowOf("$DIMDEC"))));
    EXPECT_EQ(h.Int(kHdrPlinegen), 1);
    // The code page arrives as a text in group 3 but is kept as an integer. The file gives it
    // twice, and the repetition is no error.
    EXPECT_EQ(h.Int(kHdrDwgcodepage), 0);
    EXPECT_EQ(h.Text(kHdrClayer).str(), "0");       // an empty text leaves the field
    EXPECT_EQ(h.Text(kHdrTextstyle).str(), "ROMANS");
    EXPECT_EQ(h.Real(kHdrLtscale), 1.0);            // a value that is no finite number is refused
    EXPECT_FALSE(h.Present(kHdrLtscale));
    EXPECT_FALSE(h.Present(kHdrPdmode));
    EXPECT_EQ(h.Text(kHdrAcadver).str(), "AC1009"); // the defaults
    EXPECT_EQ(h.Int(kHdrCecolor), 256);
    EXPECT_EQ(h.Real(kHdrTdcreate), 2449710.495988541);
}

TEST_F(Reader, UnknownHeaderVariablesAndGroups) {
    std::string text = Header({{9, "$ACADMAINTVER"}, {70, "6"}, {9, "$PDMODE"}, {70, "3"}}) + Eof();
    // Without the ignore setting the first unknown variable, $ACADMAINTVER, ends the read.
    EXPECT_EQ(ReadText(text), kResultStructure);
    Finish();
    IgnoreUnknown();
    ASSERT_EQ(ReadText(text), 0);
    // The value of the unknown variable is skipped up to the next group 9, so the known variable
    // after it is still read.
    EXPECT_EQ(reader_->Header()->Int(kHdrPdmode), 3);
    Finish();
    // Ignoring covers unknown variables, not a known one with the wrong group: $PDMODE takes its
    // value from group 70, and group 40 fails even with the setting on.
    EXPECT_EQ(ReadText(Header({{9, "$PDMODE"}, {40, "3"}}) + Eof()), kResultStructure); // a wrong group code
}

// TABLES.

std::string Table(const char* name, std::initializer_list<Group> header, const std::string& entries) {
    // The header groups stand between the table's name and its first entry, where the declared
    // count in group 70 belongs.
    return Groups({{0, "TABLE"}, {2, name}}) + Groups(header) + entries + Groups({{0, "ENDTAB"}});
}

// BYLAYER and ByBlock are dropped whatever their case. DASHED has a count of 2 in group 73 and two
// elements in group 49, which are multiplied by the header's $LTSCALE of 2: 0.5 becomes 1.0 and
// -0.25 becomes -0.5. CONTINUOUS is appended last.
TEST_F(Reader, LineTypesLeaveOutTheirPseudoNamesAndEndWithContinuous) {
    std::string ltypes =
        Groups({{0, "LTYPE"}, {2, "BYLAYER"}, {70, "0"}, {0, "LTYPE"}, {2, "ByBlock"}, {70, "0"}, {0, "LTYPE"},
                {2, "DASHED"}, {70, "0"}, {3, ""}, {72, "65"}, {73, "2"}, {40, "0.75"}, {49, "0.5"}, {49, "-0.25"}});
    std::string text = Header({{9, "$LTSCALE"}, {40, "2"}}) + Section("TABLES", Table("LTYPE", {{70, "3"}}, ltypes)) + Eof();
    ASSERT_EQ(ReadText(text), 0);
    const auto& list = reader_->Tables().ltypes;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->name.str(), "DASHED");
    // An empty description is stored as null, not as an empty text.
    EXPECT_TRUE(list[0]->description.IsNull());
    EXPECT_EQ(list[0]->elements, (std::vector<double>{1.0, -0.5})); // times $LTSCALE
    EXPECT_EQ(list[1]->name.str(), "CONTINUOUS");
    EXPECT_EQ(list[1]->flags, 64);
    // The tables are handed to the import once, even though the file has no entities.
    EXPECT_EQ(context_->setTablesCalls, 1);
}

// The count in group 73 has to come before the first element and match the number of elements
// exactly. A count of 30000 in a file of a few lines is refused as well, as the file could not
// hold that many.
TEST_F(Reader, LineTypeCountsMustMatchTheirElements) {
    struct Case {
        const char* what;
        // The arrays behind these lists live as long as the cases because the struct is filled by
        // aggregate initialisation. A constructor taking the list would end that, and the loop
        // would read dead memory.
        std::initializer_list<Group> groups;
    } cases[] = {
        {"fewer elements than the count", {{0, "LTYPE"}, {2, "A"}, {73, "2"}, {49, "1"}}},
        {"more elements than the count", {{0, "LTYPE"}, {2, "A"}, {73, "1"}, {49, "1"}, {49, "2"}}},
        {"an element before the count", {{0, "LTYPE"}, {2, "A"}, {49, "1"}}},
        {"a negative count", {{0, "LTYPE"}, {2, "A"}, {73, "-3"}}},
        {"a count the file cannot hold", {{0, "LTYPE"}, {2, "A"}, {73, "30000"}, {49, "1"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadText(Section("TABLES", Table("LTYPE", {}, Groups(c.groups))) + Eof()), kResultStructure)
            << c.what;
        Finish();
    }
}

// The LAYER table declares one entry and holds three; all three are read, and the default layer 0
// makes four. The negative colour -2 is kept with its sign, and an empty line type is stored as
// null.
TEST_F(Reader, TablesGrowBeyondTheirDeclaredCountAndEndWithTheDefaults) {
    std::string layers = Groups({{0, "LAYER"}, {2, "A"}, {62, "1"}, {0, "LAYER"}, {2, "B"}, {62, "-2"}, {6, ""},
                                 {0, "LAYER"}, {2, "C"}, {70, "5"}});
    std::string text = Header({{9, "$SNAPUNIT"}, {10, "0.5"}, {20, "0.5"}}) +
                       Section("TABLES", Table("VPORT", {{70, "1"}},
                                               Groups({{0, "VPORT"}, {2, "*ACTIVE"}, {70, "0"}, {14, "2"}, {24, "3"}})) +
                                             Table("LAYER", {{70, "1"}}, layers)) +
                       Eof();
    ASSERT_EQ(ReadText(text), 0);
    TableLists& t = reader_->Tables();
    ASSERT_EQ(t.layers.size(), 4u);
    EXPECT_EQ(t.layers[1]->colour, -2);
    EXPECT_TRUE(t.layers[1]->lineType.IsNull());
    EXPECT_EQ(t.layers[2]->flags, 5);
    EXPECT_EQ(t.layers[3]->name.str(), "0");
    ASSERT_EQ(t.vports.size(), 2u);
    // Groups 14 and 24 set the spacing of the file's own entry, so $SNAPUNIT reaches only the
    // default entry, which is appended after it.
    EXPECT_EQ(t.vports[0]->snapSpacing.x, 2.0); // the file's own
    EXPECT_EQ(t.vports[1]->snapSpacing.x, 0.5); // the appended one follows the header
    EXPECT_EQ(t.vports[1]->flags, -1);
    // The file has no STYLE or LTYPE table, so each of these lists holds its default alone.
    EXPECT_EQ(t.styles.size(), 1u);
    EXPECT_EQ(t.ltypes.size(), 1u);
}

TEST_F(Reader, AFileWithoutTablesGetsTheDefaultsBeforeItsFirstEntity) {
    // -1 means that no entity has been seen yet, so only the first call of the hook makes the
    // checks.
    int tablesAtFirstEntity = -1;
    onConvert_ = [&](const EntityRecord&, uint16_t) {
        if (tablesAtFirstEntity < 0) {
            tablesAtFirstEntity = context_->setTablesCalls;
            TableLists* t = context_->tablesSeen;
            // A failed ASSERT leaves only the lambda, not the test, but that is enough to keep the
            // lines below from using a null pointer.
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(t->vports.size(), 1u);
            EXPECT_EQ(t->vports[0]->name.str(), "*ACTIVE");
            EXPECT_EQ(t->ltypes[0]->name.str(), "CONTINUOUS");
            EXPECT_EQ(t->layers[0]->name.str(), "0");
            EXPECT_EQ(t->styles[0]->name.str(), "STANDARD");
        }
    };
    ASSERT_EQ(ReadText(EntitiesFile(Line())), 1);
    EXPECT_EQ(tablesAtFirstEntity, 1);
}

TEST_F(Reader, GroupsOfLaterReleasesInTablesNeedIgnoreUnknownObjects) {
    // Release 2000 tables: owner handles in the table header, subclass markers, DIMSTYLE's
    // own header groups after its count, and groups the entries of release 12 do not have.
    std::string text =
        Section("TABLES",
                Table("VPORT", {{5, "8"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"}},
                      Groups({{0, "VPORT"}, {5, "23"}, {330, "8"}, {100, "AcDbSymbolTableRecord"}, {2, "*Active"},
                              {70, "0"}, {79, "1"}})) +
                    Table("DIMSTYLE", {{5, "4"}, {70, "1"}, {100, "AcDbDimStyleTable"}, {71, "1"}, {340, "27"}},
                          Groups({{0, "DIMSTYLE"}, {105, "2B"}, {2, "Standard"}, {3, ""}, {5, "ARROW"}, {40, "2"},
                                  {178, "3"}, {289, "3"}}))) +
        Eof();
    // Without the setting the file is refused; the same text is then read again with it.
    EXPECT_EQ(ReadText(text), kResultStructure);
    Finish();
    IgnoreUnknown();
    ASSERT_EQ(ReadText(text), 0);
    TableLists& t = reader_->Tables();
    // The file's "*Active" does not stand in for the default "*ACTIVE": the default entry is
    // appended all the same, which makes two.
    ASSERT_EQ(t.vports.size(), 2u);
    EXPECT_EQ(t.vports[0]->name.str(), "*Active");
    // Dimension styles get no default entry, so the list holds just the one from the file.
    ASSERT_EQ(t.dimstyles.size(), 1u);
    const DimstyleRecord& d = *t.dimstyles[0];
    EXPECT_TRUE(d.texts[0] == "");        // an empty DIMPOST is an empty text
    EXPECT_TRUE(d.texts[1].IsNull());     // DIMAPOST not given
    EXPECT_TRUE(d.texts[2] == "ARROW");   // group 5 is DIMBLK
    EXPECT_EQ(d.reals[0], 2.0);
    // Group 178 is stored at index 16; group 289, which release 12 does not have, is skipped
    // without disturbing it.
    EXPECT_EQ(d.integers[16], 3);
}

// The smallest case of the rule: a single unknown group in an otherwise plain entry decides
// between failure and success.
TEST_F(Reader, AVportGroupOfItsOwnIsAStructureErrorUnlessIgnored) {
    std::string text = Section("TABLES", Table("VPORT", {}, Groups({{0, "VPORT"}, {2, "V1"}, {79, "0"}}))) + Eof();
    EXPECT_EQ(ReadText(text), kResultStructure);
    Finish();
    IgnoreUnknown();
    ASSERT_EQ(ReadText(text), 0);
    // The file's entry comes first, ahead of the default one.
    EXPECT_EQ(reader_->Tables().vports[0]->name.str(), "V1");
}

// BLOCKS, ENTITIES, OBJECTS.

TEST_F(Reader, SkippedAndUnknownEntities) {
    std::string spline = Groups({{0, "SPLINE"}, {8, "0"}, {70, "8"}, {10, "1"}});
    std::string hatch = Groups({{0, "HATCH"}, {8, "0"}, {2, "SOLID"}});
    // SPLINE is a name the reader knows but has no record for. It is passed on with kTypeNone and
    // its name, counted in the result and listed in the report, all without the ignore setting.
    ASSERT_EQ(ReadText(EntitiesFile(spline + Line())), 2);
    EXPECT_EQ(context_->Types(), (std::vector<int16_t>{kTypeNone, kTypeLine}));
    EXPECT_EQ(context_->converted[0].name, "SPLINE");
    Finish();
    EXPECT_EQ(report_.Count("SPLINE"), 1u);
    // HATCH is not known at all, so it is a structure error until unknown objects are ignored.
    // From then on it is treated just like SPLINE.
    EXPECT_EQ(ReadText(EntitiesFile(hatch + Line())), kResultStructure);
    Finish();
    IgnoreUnknown();
    ASSERT_EQ(ReadText(EntitiesFile(hatch + Line())), 2);
    EXPECT_EQ(context_->Types(), (std::vector<int16_t>{kTypeNone, kTypeLine}));
    Finish();
    EXPECT_EQ(report_.Count("HATCH"), 1u);
}

TEST_F(Reader, TextStylesAndRecordDefaults) {
    std::vector<std::string> styles;
    std::vector<double> values;
    onConvert_ = [&](const EntityRecord& r, uint16_t) {
        switch (r.type) {
        case kTypeText:
            styles.push_back(r.As<TextData>().style.str());
            break;
        case kTypeAttdef:
            // An ATTDEF may arrive without a style, so the null is tested before the text is
            // taken.
            styles.push_back(r.As<AttributeData>().style.IsNull() ? "(null)" : r.As<AttributeData>().style.str());
            break;
        case kTypeEllipse:
            values.push_back(r.As<EllipseData>().start);
            values.push_back(r.As<EllipseData>().end);
            break;
        case kTypeInsert:
            values.push_back(r.As<InsertData>().columns);
            values.push_back(r.As<InsertData>().rows);
            break;
        default:
            break;
        }
    };
    // Covers group 7 empty, missing and given. For TEXT both an empty and a missing style become
    // STANDARD. For ATTDEF only the empty one does, and the missing one stays null.
    std::string text =
        Section("TABLES", Table("STYLE", {{70, "1"}}, Groups({{0, "STYLE"}, {2, "ROMANS"}, {70, "0"}, {40, "0"}}))) +
        EntitiesFile(Groups({{0, "TEXT"}, {1, "a"}, {7, ""}, {0, "TEXT"}, {1, "b"}, {0, "TEXT"}, {7, "ROMANS"},
                             {0, "ATTDEF"}, {2, "TAG"}, {0, "ATTDEF"}, {2, "TAG"}, {7, ""}, {0, "ELLIPSE"},
                             {10, "0"}, {11, "1"}, {40, "0.5"}, {0, "INSERT"}, {2, "B"}}));
    // Three TEXT, two ATTDEF, one ELLIPSE and one INSERT make 7.
    ASSERT_EQ(ReadText(text), 7);
    EXPECT_EQ(styles, (std::vector<std::string>{"STANDARD", "STANDARD", "ROMANS", "(null)", "STANDARD"}));
    EXPECT_EQ(values, (std::vector<double>{1.0, 2 * std::numbers::pi, 1, 1}));
}

TEST_F(Reader, AttributesAreConvertedBeforeTheirInsert) {
    // Group 66 with value 1 announces that attributes follow the INSERT, up to SEQEND.
    std::string insert = Groups({{0, "INSERT"}, {8, "0"}, {66, "1"}, {2, "B"}, {10, "1"}, {20, "2"}, {0, "ATTRIB"},
                                 {2, "T1"}, {1, "v1"}, {0, "ATTRIB"}, {2, "T2"}, {1, "v2"}, {0, "SEQEND"}, {8, "0"}});
    // Both attributes, the INSERT and the LINE count, but SEQEND does not, hence 4.
    ASSERT_EQ(ReadText(EntitiesFile(insert + Line())), 4);
    EXPECT_EQ(context_->Types(), (std::vector<int16_t>{kTypeAttrib, kTypeAttrib, kTypeInsert, kTypeLine}));
    Finish();
    // Here a LINE arrives where another ATTRIB or the SEQEND is due, so the sequence is broken.
    std::string broken = Groups({{0, "INSERT"}, {66, "1"}, {2, "B"}, {0, "ATTRIB"}, {2, "T1"}}) + Line();
    EXPECT_EQ(ReadText(EntitiesFile(broken)), kResultStructure);
}

TEST_F(Reader, PolylinesHandTheirVerticesOverFirst) {
    std::vector<double> endWidths;
    onConvert_ = [&](const EntityRecord& r, uint16_t) {
        if (r.type == kTypeVertex) {
            // The polyline's own data is still in the store while its vertices are converted, so a
            // vertex can take its defaults from there. The end width is 0.5 although the file
            // gives only group 40, the start width.
            endWidths.push_back(reader_->Store().polyline.endWidth);
        }
    };
    std::string polyline = Groups({{0, "POLYLINE"}, {66, "1"}, {40, "0.5"}, {0, "VERTEX"}, {10, "0"}, {20, "0"},
                                   {0, "VERTEX"}, {10, "1"}, {20, "0"}, {42, "1"}, {0, "SEQEND"}});
    // Two vertices and the polyline, converted last, make 3.
    ASSERT_EQ(ReadText(EntitiesFile(polyline)), 3);
    EXPECT_EQ(context_->Types(), (std::vector<int16_t>{kTypeVertex, kTypeVertex, kTypePolyline}));
    EXPECT_EQ(endWidths, (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(context_->polylinesBegun, 1);
    Finish();
    // Without vertices: no polyline is begun and the record is converted.
    ASSERT_EQ(ReadText(EntitiesFile(Groups({{0, "POLYLINE"}, {66, "1"}}))), 1);
    EXPECT_EQ(context_->polylinesBegun, 0);
    EXPECT_EQ(context_->Types(), (std::vector<int16_t>{kTypePolyline}));
    Finish();
    // The vertices run into a LINE with no SEQEND between them.
    EXPECT_EQ(ReadText(EntitiesFile(Groups({{0, "POLYLINE"}, {0, "VERTEX"}, {10, "0"}}) + Line())), kResultStructure);
}

TEST_F(Reader, MtextKeepsItsCharactersAndLineBreaksAndDropsItsFormatting) {
    // Text chunks come in group 3 and the last one in group 1, joined in that order. Braces and
    // the font and height codes vanish, \P becomes a carriage return and line feed, \~ a space,
    // and the stack \S1^2; reads 1/2. \U+00E9 becomes the single byte E9, while \U+4E2D, which has
    // no such byte, becomes a question mark. A lone backslash at the end is kept.
    struct Case {
        std::initializer_list<Group> chunks;
        const char* text;
    } cases[] = {
        {{{3, "{Hello "}, {1, "World}"}}, "Hello World"},
        {{{1, "Hello"}}, "Hello"},
        {{{1, "{A}\\PB"}}, "A\r\nB"},
        {{{1, "\\fArial|b1|i0;Bold \\H2.5x;big\\~end"}}, "Bold big end"},
        {{{1, "1\\S1^2;\" \\{braces\\} \\\\ back"}}, "11/2\" {braces} \\ back"},
        {{{1, "\\U+00E9t\\U+4E2D\\L\\lu\\O\\o"}}, "\xE9t?u"},
        {{{3, "ab"}, {3, "cd"}, {1, "\\"}}, "abcd\\"},
    };
    for (const Case& c : cases) {
        std::string text;
        onConvert_ = [&](const EntityRecord& r, uint16_t) { text = r.As<MtextData>().text.str(); };
        std::string groups = Groups({{0, "MTEXT"}, {10, "1"}}) + Groups(c.chunks);
        ASSERT_EQ(ReadText(EntitiesFile(groups)), 1) << c.text;
        EXPECT_EQ(text, c.text);
        Finish();
    }
    // Group 1 closes the text, so a group 3 after it is an error.
    EXPECT_EQ(ReadText(EntitiesFile(Groups({{0, "MTEXT"}, {1, "a"}, {3, "b"}}))), kResultStructure);
}

TEST_F(Reader, MultilineCountsAndIndicesAreChecked) {
    auto mline = [](std::initializer_list<Group> groups) { return EntitiesFile(Groups({{0, "MLINE"}}) + Groups(groups)); };
    // Starts at -1 so that the check after the read proves the hook has run; a failed ASSERT
    // inside the hook would not stop the test.
    int32_t vertices = -1;
    onConvert_ = [&](const EntityRecord& r, uint16_t) {
        const MlineData& m = r.As<MlineData>();
        vertices = static_cast<int32_t>(m.vertices.size());
        ASSERT_EQ(m.vertices.size(), 2u);
        EXPECT_EQ(m.vertices[1].vertex.x, 5.0);
        EXPECT_EQ(m.vertices[1].elements[1].parameters, (std::vector<double>{0.25, 0.75}));
    };
    // Group 72 counts the vertices and 73 the elements of each vertex. Every group 11 opens a
    // vertex, and every 74 opens an element and says how many groups 41 follow. The second vertex,
    // at x 5, thus has a first element without parameters and a second one with 0.25 and 0.75.
    ASSERT_EQ(ReadText(mline({{2, "STANDARD"}, {72, "2"}, {73, "2"}, {11, "0"}, {21, "0"}, {31, "0"}, {74, "0"},
                              {74, "0"}, {11, "5"}, {21, "0"}, {31, "0"}, {74, "0"}, {74, "2"}, {41, "0.25"},
                              {41, "0.75"}, {75, "0"}})),
              1);
    EXPECT_EQ(vertices, 2);
    Finish();
    // The hook expects exactly two vertices, so it is removed before the malformed records below.
    onConvert_ = nullptr;
    // Each case breaks one count or one order. Parameters need an element, elements need a vertex,
    // and no count may be exceeded, be given twice or be larger than the file could hold. Area
    // fill, with a group 75 other than 0, is refused too.
    struct Case {
        const char* what;
        std::initializer_list<Group> groups;
    } cases[] = {
        {"three elements of two", {{72, "1"}, {73, "2"}, {11, "0"}, {74, "0"}, {74, "0"}, {74, "0"}}},
        {"an element before the first vertex", {{72, "1"}, {73, "1"}, {74, "1"}}},
        {"a parameter before the first element", {{72, "1"}, {73, "1"}, {11, "0"}, {41, "1"}}},
        {"more parameters than counted", {{72, "1"}, {73, "1"}, {11, "0"}, {74, "1"}, {41, "1"}, {41, "2"}}},
        {"a second vertex count", {{72, "1"}, {72, "1"}}},
        {"a vertex beyond the count", {{72, "1"}, {11, "0"}, {11, "1"}}},
        {"a y before its vertex", {{72, "2"}, {11, "0"}, {21, "0"}, {21, "1"}}},
        {"more vertices than the file holds", {{72, "30000"}, {11, "0"}}},
        {"more elements than the file holds", {{72, "300"}, {73, "30000"}}},
        {"area fill parameters", {{72, "1"}, {73, "1"}, {11, "0"}, {74, "0"}, {75, "1"}, {42, "1"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadText(mline(c.groups)), kResultStructure) << c.what;
        Finish();
    }
}

TEST_F(Reader, ObjectsOfLaterReleasesAreSkippedWithIgnoreUnknownObjects) {
    // Before the first group 49 a colour in group 62 is the fill colour of the style, here 256.
    // After it, groups 62 and 6 belong to the element that the 49 opened. The handle, reactor and
    // subclass groups of later releases are passed over.
    std::string objects = Section(
        "OBJECTS", Groups({{0, "DICTIONARY"}, {5, "C"}, {3, "ACAD_GROUP"}, {350, "D"}, {0, "MLINESTYLE"}, {5, "18"},
                           {102, "{ACAD_REACTORS"}, {330, "17"}, {102, "}"}, {100, "AcDbMlineStyle"}, {2, "STANDARD"},
                           {70, "0"}, {3, ""}, {62, "256"}, {51, "90"}, {52, "90"}, {71, "2"}, {49, "0.5"},
                           {62, "1"}, {6, "BYLAYER"}, {49, "-0.5"}, {62, "2"}, {6, "DASHED"}, {0, "GROUP"}, {5, "E"},
                           {300, ""}, {0, "XRECORD"}, {5, "F"}, {1, "x"}}));
    EXPECT_EQ(ReadText(objects + Eof()), kResultStructure);
    Finish();
    IgnoreUnknown();
    // Objects are not entities, so the result is 0 even though a multiline style was read.
    ASSERT_EQ(ReadText(objects + Eof()), 0);
    ASSERT_EQ(reader_->MlineStyles().size(), 1u);
    const MlineStyleRecord& style = *reader_->MlineStyles()[0];
    EXPECT_EQ(style.name.str(), "STANDARD");
    EXPECT_EQ(style.fillColour, 256);
    ASSERT_EQ(style.elements.size(), 2u);
    EXPECT_EQ(style.elements[1].offset, -0.5);
    EXPECT_EQ(style.elements[1].colour, 2);
    EXPECT_EQ(style.elements[1].lineType.str(), "DASHED");
    Finish();
    // Ignoring unknown objects is still on, but it does not excuse a group in the wrong place
    // within a known object.
    EXPECT_EQ(ReadText(Section("OBJECTS", Groups({{0, "MLINESTYLE"}, {71, "1"}, {6, "X"}})) + Eof()),
              kResultStructure); // a line type before the first element
    Finish();
    // The element count in group 71 is checked as in the line types: neither a negative number nor
    // one beyond what the file can hold is accepted.
    for (const char* count : {"-1", "30000"}) {
        EXPECT_EQ(ReadText(Section("OBJECTS", Groups({{0, "MLINESTYLE"}, {71, count}, {49, "1"}})) + Eof()),
                  kResultStructure)
            << count;
        Finish();
    }
}

TEST_F(Reader, TheViewportRecordTakesItsOwnExtendedData) {
    // The extended data has no names for its values, so their order decides. The first 1070 is the
    // data version, the first 1010 triple the view target (1,2,3) and the second the view
    // direction (0,0,1).
    std::initializer_list<Group> head = {{0, "VIEWPORT"}, {8, "0"}, {10, "5"}, {20, "4"}, {40, "10"}, {41, "8"},
                                         {68, "1"}, {69, "2"}, {1001, "ACAD"}, {1000, "MVIEW"}, {1002, "{"},
                                         {1070, "16"}, {1010, "1"}, {1020, "2"}, {1030, "3"}, {1010, "0"},
                                         {1020, "0"}, {1030, "1"}};
    std::string text = Groups(head);
    // Writes the reals 1.5 to 15.5, so that each value tells its place in the sequence. Only 14
    // have a field: the first is the view twist and the 14th the vertical grid spacing.
    for (int i = 1; i <= 15; ++i) {
        text += Groups({{1040, std::to_string(i) + ".5"}});
    }
    text += Groups({{1070, "7"}, {1002, "}"}});
    std::vector<double> reals;
    std::vector<int16_t> ints;
    std::string names;
    onConvert_ = [&](const EntityRecord& r, uint16_t) {
        const ViewportData& v = r.As<ViewportData>();
        // These are byte offsets into the record's image. A double takes 8 bytes, so +8 is the y
        // of the target, 2.0, and +16 the z of the direction, 1.0.
        const std::size_t offsets[] = {ViewportData::kViewTwist,          ViewportData::kGridSpacingY,
                                       ViewportData::kViewTarget + 8,     ViewportData::kViewDirection + 16,
                                       ViewportData::kCentre,             ViewportData::kHeight};
        for (std::size_t at : offsets) {
            reals.push_back(v.Real(at));
        }
        ints = {v.Int(ViewportData::kId), v.Int(ViewportData::kDataVersion), v.Int(ViewportData::kViewMode)};
        // The names lie in the image as zero-terminated texts and can be read in place.
        names = reinterpret_cast<const char*>(v.image.data() + ViewportData::kApplication);
        names += "/";
        names += reinterpret_cast<const char*>(v.image.data() + ViewportData::kEedName);
    };
    ASSERT_EQ(ReadText(EntitiesFile(text)), 1);
    EXPECT_EQ(reals, (std::vector<double>{1.5, 14.5, 2.0, 1.0, 5.0, 8.0})); // the 15th 1040 is dropped
    // The 7 written after the reals lands in the view mode, so the surplus real did not shift the
    // values behind it.
    EXPECT_EQ(ints, (std::vector<int16_t>{2, 16, 7}));
    EXPECT_EQ(names, "ACAD/MVIEW");
}

TEST_F(Reader, BlocksWithoutEntitiesAreNotConverted) {
    // EMPTY closes right after its header, while FULL holds one LINE. The empty group 1 in FULL is
    // accepted.
    std::string blocks = Section("BLOCKS", Groups({{0, "BLOCK"}, {8, "0"}, {2, "EMPTY"}, {70, "0"}, {10, "0"},
                                                   {0, "ENDBLK"}, {8, "0"}, {0, "BLOCK"}, {2, "FULL"}, {1, ""},
                                                   {3, "FULL"}}) +
                                            Line() + Groups({{0, "ENDBLK"}}));
    // The result is 1 although two records are converted, because a block is not counted as an
    // entity.
    ASSERT_EQ(ReadText(blocks + Eof()), 1);
    EXPECT_EQ(context_->Types(), (std::vector<int16_t>{kTypeBlock, kTypeLine}));
    Finish();
    // An answer of 0 means that no block of that name was found, so an empty block leaves nothing
    // in the drawing.
    EXPECT_EQ(BlocksFindBlock(BlocksFromDrawing(drawing_), "EMPTY"), 0);
    EXPECT_EQ(Block("FULL").size(), 1u);
}

TEST_F(Reader, ReleasedEntityDataLeavesNoPointer) {
    EntityRecord record;
    EntityDataStore store;
    NewEntityData(record, store, kTypeMline);
    record.As<MlineData>().vertices.resize(3);
    // The record does not own its data: the pointer leads into the store, which therefore has to
    // outlive the record.
    ASSERT_EQ(record.data, &store.mline);
    ReleaseEntityData(record);
    EXPECT_EQ(record.data, nullptr);
    // Releasing also empties the store's vector, so the next multiline does not start with the
    // vertices of this one.
    EXPECT_TRUE(store.mline.vertices.empty());
    ReleaseEntityData(record); // nothing to release
    // A record without a type has no data, and its pointer stays null.
    NewEntityData(record, store, kTypeNone);
    EXPECT_EQ(record.data, nullptr);
}

TEST_F(Reader, NumbersThatAreNotFiniteLeaveTheirEntityOut) {
    // 1e999 is beyond the range of a double and "nan" is no number to place a point with. Each
    // costs only its own LINE, not the read, so all three are counted, two are reported and one,
    // from (2,3) to (1,0), reaches the drawing.
    ASSERT_EQ(ReadText(EntitiesFile(Line("1e999") + Line("nan") + Line("2", "3"))), 3);
    Finish();
    EXPECT_EQ(report_.Count("LINE"), 2u);
    ASSERT_EQ(ModelSpace().size(), 1u);
}

} // namespace
} // namespace dxf::test
