// The built resources against the lists of the menus, the keys and the default settings text: every
// item of menus 2 and 3 with its id, text, mnemonic and shortcut text, every entry of the
// accelerator tables, the command-id ranges, and the settings text byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "Resources/ResourceIds.h"
#include "Resources/Resources.h"
#include "Shell/SettingsFile.h"

namespace {

// Checks the registered menus, accelerator tables, strings and dialogs, and the default settings
// text, against values written out by hand. The fixture registers the resources before each test,
// and the tests then look them up by id or go through the whole menu and key lists. Menus are
// stored as flat item lists, so Walk first rebuilds the popup path of each item from the flags;
// Sections likewise reduces the settings text to section names and line counts. Comparisons go by
// position, so moving an entry fails a test just as changing one does.
struct MenuLine {
    // Rows of both menus share one array, and this number picks the ones that belong to the menu
    // under test.
    unsigned menu;
    const char* path; // the popups above the item
    // Not unique within a menu: in menu 3, 39241 stands under both &File and &Tools, and 39235
    // under both &View and &Tools. Rows are therefore matched by position, not looked up by id.
    unsigned id;
    // The & stands before the mnemonic letter and the tab before the shortcut text. Leading spaces
    // count too, as in "  D&esktop...", because the whole string is compared.
    const char* text;
};

// Menus 2 and 3 item by item, in order.
const MenuLine kMenuLines[] = {
    {2, "&File", 57600, "&New...\tCtrl+N"},
    {2, "&File", 57601, "&Open...\tCtrl+O"},
    {2, "&File", 57616, "Recent File"},
    {2, "&File", 57665, "E&xit"},
    {2, "&View", 59393, "&Status Bar"},
    {2, "&View", 59424, "&Edit Bar"},
    {2, "&View", 38014, "&Toolbars..."},
    {2, "&Tools", 39234, "&Program Setup..."},
    {2, "&Tools", 39235, "  D&esktop..."},
    {2, "&Tools", 39236, "  &Groups and Blocks..."},
    {2, "&Tools", 39237, "  &File Location..."},
    {2, "&Tools", 39238, "  &Color Palette..."},
    {2, "&Tools", 39207, "&Run Scripts..."},
    {2, "&Help", 38002, "Zandorin Edrion &Help Topics"},
    {2, "&Help", 38145, "Ti&p of the day..."},
    {2, "&Help", 38143, "&Tutorial"},
    {2, "&Help", 57664, "&About Zandorin Edrion..."},
    {3, "&File", 57600, "&New...\tCtrl+N"},
    {3, "&File", 57601, "&Open...\tCtrl+O"},
    {3, "&File", 57602, "&Close"},
    {3, "&File", 57603, "&Save\tCtrl+S"},
    {3, "&File", 57604, "Save &As..."},
    {3, "&File", 38185, "Save Al&l"},
    {3, "&File", 39241, "Li&braries..."},
    {3, "&File", 38187, "Summary &Info..."},
    {3, "&File", 57605, "Page Set&up..."},
    {3, "&File", 57607, "&Print...\tCtrl+P"},
    {3, "&File", 57611, "Sen&d"},
    {3, "&File", 57616, "Recent File"},
    {3, "&File", 57665, "E&xit"},
    {3, "&Edit", 57643, "&Undo\tCtrl+Z"},
    {3, "&Edit", 57644, "&Redo\tCtrl+Y"},
    {3, "&Edit", 57635, "Cu&t\tCtrl+X"},
    {3, "&Edit", 57634, "&Copy\tCtrl+C"},
    {3, "&Edit", 57637, "&Paste\tCtrl+V"},
    {3, "&Edit", 57639, "Paste &Special..."},
    {3, "&Edit/Cle&ar", 57632, "S&election\tDel"},
    {3, "&Edit/Cle&ar", 57633, "Al&l"},
    {3, "&Edit/Cle&ar", 34125, "&Construction"},
    {3, "&Edit/Cle&ar", 38190, "&All constructions"},
    {3, "&Edit", 35999, "S&elect"},
    {3, "&Edit", 57642, "Select Al&l\tCtrl+A"},
    {3, "&Edit/Select &By", 38173, "&Entity Type..."},
    {3, "&Edit/Select &By", 38174, "&Fence"},
    {3, "&Edit/Cop&y Entities", 34100, "&Linear"},
    {3, "&Edit/Cop&y Entities", 34104, "&Radial"},
    {3, "&Edit/Cop&y Entities", 34102, "&Array"},
    {3, "&Edit/Cop&y Entities", 34101, "&Fit Linear"},
    {3, "&Edit/Cop&y Entities", 34105, "Fit Rad&ial"},
    {3, "&Edit/Cop&y Entities", 34103, "Fit Arra&y"},
    {3, "&Edit/Cop&y Entities", 34106, "&Mirror"},
    {3, "&Edit/Cop&y Entities", 34115, "&Vector"},
    {3, "&Edit", 57857, "Lin&ks..."},
    {3, "&Edit", 57872, "<<OLE VERBS GO HERE>>"},
    {3, "&View", 38054, "&Redraw\tF5"},
    {3, "&View/&Zoom", 38108, "Zoom &In\tGray +"},
    {3, "&View/&Zoom", 38109, "Zoom &Out\tGray -"},
    {3, "&View/&Zoom", 34107, "Zoom &Window\tCtrl+Home"},
    {3, "&View/&Zoom", 38057, "E&xtents\tCtrl+BackSp"},
    {3, "&View/&Zoom", 38059, "&Full View\tShift+BackSp"},
    {3, "&View/&Zoom", 38058, "&Printed Size"},
    {3, "&View", 34118, "&Pan to Point\tCtrl+End"},
    {3, "&View", 34119, "Vector Pa&n"},
    {3, "&View", 38061, "Previ&ous View"},
    {3, "&View", 38126, "Gri&d"},
    {3, "&View", 38125, "&Crosshairs"},
    {3, "&View", 39247, "&Aperture"},
    {3, "&View", 38015, "R&ulers"},
    {3, "&View", 39248, "&Status Bar"},
    {3, "&View", 59424, "&Edit Bar"},
    {3, "&View", 38189, "S&ymbol Library..."},
    {3, "&View", 39235, "&Toolbars..."},
    {3, "&View", 38016, "Se&lection Info"},
    {3, "&Insert/Co&nstruction", 32827, "&Horizontal Line"},
    {3, "&Insert/Co&nstruction", 32828, "&Vertical Line"},
    {3, "&Insert/&Point", 32818, "&Dot"},
    {3, "&Insert/&Point", 32819, "&Star"},
    {3, "&Insert/&Point", 32820, "S&quare"},
    {3, "&Insert/&Point", 32821, "C&ross"},
    {3, "&Insert/&Point", 33033, "&Circle"},
    {3, "&Insert/&Line", 32798, "&Single"},
    {3, "&Insert/&Line", 32802, "&Multiline"},
    {3, "&Insert/&Line", 32803, "&Polygon"},
    {3, "&Insert/&Line", 32806, "&Rectangle"},
    {3, "&Insert/&Line", 32800, "Perpen&dicular Line"},
    {3, "&Insert/&Line", 32805, "Paralle&l"},
    {3, "&Insert/&Line", 32799, "Tan &Arc Pt"},
    {3, "&Insert/&Line", 32807, "&Tan to Arc"},
    {3, "&Insert/&Line", 32835, "Tan &from Arc"},
    {3, "&Insert/&Line", 32801, "Li&ne 2 Arcs"},
    {3, "&Insert/D&ouble Line", 32809, "&Single"},
    {3, "&Insert/D&ouble Line", 32811, "&Multiline"},
    {3, "&Insert/D&ouble Line", 32814, "&Rectangle"},
    {3, "&Insert/D&ouble Line", 32810, "Perpen&dicular Line"},
    {3, "&Insert/&Circle/Ellipse", 32778, "&Center and Point"},
    {3, "&Insert/&Circle/Ellipse", 32779, "&Double Point"},
    {3, "&Insert/&Circle/Ellipse", 32834, "Tan to &Arc"},
    {3, "&Insert/&Circle/Ellipse", 32780, "Tan to &Line"},
    {3, "&Insert/&Circle/Ellipse", 32782, "&Triple Point"},
    {3, "&Insert/&Circle/Ellipse", 32785, "&Ellipse"},
    {3, "&Insert/&Circle/Ellipse", 32784, "&Rotated Ellipse"},
    {3, "&Insert/&Arc", 32769, "&Center and Point"},
    {3, "&Insert/&Arc", 32770, "&Double Point"},
    {3, "&Insert/&Arc", 32837, "&Tan to Arc"},
    {3, "&Insert/&Arc", 32772, "Tan to &Line"},
    {3, "&Insert/&Arc", 32830, "Triple Point 1-2-3"},
    {3, "&Insert/&Arc", 32771, "&Elliptical"},
    {3, "&Insert/&Arc", 32775, "&Rotated Elliptical"},
    {3, "&Insert/C&urve", 32786, "&Bezier"},
    {3, "&Insert/C&urve", 32787, "&Spline"},
    {3, "&Insert/C&urve", 32822, "S&ketch"},
    {3, "&Insert", 32823, "&Text"},
    {3, "&Insert/&Dimension", 32789, "&Horizontal"},
    {3, "&Insert/&Dimension", 32794, "&Vertical"},
    {3, "&Insert/&Dimension", 32790, "&Parallel"},
    {3, "&Insert/&Dimension", 32793, "A&ngular"},
    {3, "&Insert/&Dimension", 32791, "&Radius"},
    {3, "&Insert/&Dimension", 32792, "&Diameter"},
    {3, "&Insert/&Dimension", 33035, "&Leader"},
    {3, "&Insert", 38186, "&Picture..."},
    {3, "&Insert", 57856, "&Object..."},
    {3, "F&ormat", 38008, "Pr&operties..."},
    {3, "F&ormat", 32795, "Create &Hatch"},
    {3, "F&ormat", 38050, "Create &Group"},
    {3, "F&ormat", 38053, "E&xplode"},
    {3, "F&ormat", 38088, "Bring to &Front"},
    {3, "F&ormat", 38087, "&Send to Back"},
    {3, "F&ormat/&Align", 38084, "&Bottom"},
    {3, "F&ormat/&Align", 38086, "&Middle"},
    {3, "F&ormat/&Align", 38083, "&Top"},
    {3, "F&ormat/&Align", 38081, "&Left"},
    {3, "F&ormat/&Align", 38085, "&Center"},
    {3, "F&ormat/&Align", 38082, "&Right"},
    {3, "Modif&y", 34015, "&Object Trim"},
    {3, "Modif&y", 34001, "&Stretch"},
    {3, "Modif&y", 34016, "Spli&t"},
    {3, "Modif&y", 34121, "&Meet 2 Lines"},
    {3, "Modif&y", 34009, "C&hamfer"},
    {3, "Modif&y", 34002, "&Line Length"},
    {3, "Modif&y", 34007, "Shrink/E&xtend Line"},
    {3, "Modif&y", 34110, "Arc &Complement"},
    {3, "Modif&y", 34114, "F&illet"},
    {3, "Modif&y", 34122, "T-M&eet 2 Double Lines"},
    {3, "Modif&y", 34123, "I&ntersect 2 Double Lines"},
    {3, "&Modes/&Snaps", 36000, "No Sna&p"},
    {3, "&Modes/&Snaps", 36001, "&Vertex"},
    {3, "&Modes/&Snaps", 36003, "&Middle point"},
    {3, "&Modes/&Snaps", 36004, "A&rc Center"},
    {3, "&Modes/&Snaps", 36008, "&Quadrant Point"},
    {3, "&Modes/&Snaps", 36005, "&Intersection"},
    {3, "&Modes/&Snaps", 36007, "&Grid"},
    {3, "&Modes/&Snaps", 36002, "&Nearest On Graphic"},
    {3, "&Modes/&Snaps", 36006, "&Ortho"},
    {3, "&Modes/&Snaps", 36077, "Sho&w Magnetic point"},
    {3, "&Modes/&Coord system", 36100, "Ab&solute Coords"},
    {3, "&Modes/&Coord system", 36101, "&Relative Coords"},
    {3, "&Modes/&Coord system", 36102, "&Polar Coords"},
    {3, "&Modes/&Coord system", 34120, "Re&locate origin"},
    {3, "&Tools", 39234, "&Program Setup..."},
    {3, "&Tools", 39235, "  D&esktop..."},
    {3, "&Tools", 39236, "  &Groups..."},
    {3, "&Tools", 39237, "  &File Location..."},
    {3, "&Tools", 39238, "  &Color Palette..."},
    {3, "&Tools", 39239, "&Drawing Setup..."},
    {3, "&Tools", 39240, "  Gr&id..."},
    {3, "&Tools", 39241, "  Symb&ol Library..."},
    {3, "&Tools", 39243, "  &Units and Scale..."},
    {3, "&Tools", 39244, "  &Angle..."},
    {3, "&Tools", 39246, "  La&yer..."},
    {3, "&Window", 57650, "&Cascade"},
    {3, "&Window", 57652, "&Tile"},
    {3, "&Window", 57649, "&Arrange Icons"},
    {3, "&Window", 38005, "C&lose all"},
    {3, "&Help", 38002, "Zandorin Edrion &Help Topics"},
    {3, "&Help", 38145, "Ti&p of the day"},
    {3, "&Help", 38143, "&Tutorial"},
    {3, "&Help", 57664, "&About Zandorin Edrion..."},
};

// The items of a menu in order, with the popups above each.
std::vector<MenuLine> Walk(const ui::MenuTemplate& menu, std::vector<std::string>& paths) {
    // The result and paths grow together, one entry each per listed item, so lines[i] belongs to
    // paths[i]. Popups and separators get no entry in either.
    std::vector<MenuLine> lines;
    // The popups open at the current item, outermost first. Its size must stay equal to that of
    // lastOfLevel, because both are pushed and popped as pairs.
    std::vector<std::string> stack;
    // For each open popup, whether it carried the end flag itself. That flag closes the level the
    // popup sits in, which can only happen once the popup's own items are done, so it is kept here
    // until then.
    std::vector<bool> lastOfLevel;
    // Drops what the caller's vector held before; leftovers would shift every path against its
    // item.
    paths.clear();
    for (const ui::MenuItem& item : menu.items) {
        const bool last = (item.flags & ui::kMfEnd) != 0;
        // A popup opens a level and the items after it belong to that level. The continue skips
        // the end handling below, which would otherwise close the new level before its first item
        // was read.
        if (item.flags & ui::kMfPopup) {
            stack.push_back(item.text);
            lastOfLevel.push_back(last);
            continue;
        }
        // A separator is left out of the lists but still reaches the end test below, so a level
        // that finishes with one is closed as well.
        if ((item.flags & ui::kMfSeparator) == 0) {
            // Joins the open popups with slashes: a stack of "&Insert" and "&Line" gives
            // "&Insert/&Line", and an empty stack gives an empty path.
            std::string path;
            for (const std::string& part : stack)
                path += (path.empty() ? "" : "/") + part;
            paths.push_back(path);
            // The path pointer stays null because the joined string is a local, and pointers into
            // paths could dangle when that vector grows. Callers take the path from paths at the
            // same index. The text is held as a pointer, so the lines must not outlive the menu's
            // texts.
            lines.push_back({menu.id, nullptr, item.id, item.text});
        }
        // With no popup open, the end flag marks the end of the menu's top level and the loop
        // below does nothing.
        if (last) {
            // The level ends; so do the levels above whose popup was their own last item.
            while (!stack.empty()) {
                // Example from menu 3: "Re&locate origin" ends "&Coord system", which is itself
                // the last entry of "&Modes". The first round pops "&Coord system" and goes on,
                // the second pops "&Modes" and stops, so the next item starts afresh with the path
                // "&Tools".
                stack.pop_back();
                const bool popupWasLast = lastOfLevel.back();
                lastOfLevel.pop_back();
                // A popup that was not the last of its level has siblings still to come, so the
                // level around it stays open.
                if (!popupWasLast)
                    break;
            }
        }
    }
    return lines;
}

// Tests that use the ui:: lookups need this fixture, since the resources have to be registered
// before they can be found by id.
class Resources : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so within one run of the program the
    // registration is repeated and has to tolerate that.
    void SetUp() override { kdw::RegisterResources(); }
};

// Takes the expected rows from kMenuLines by menu number, so the two constants must equal the 2
// and 3 used there; another value would leave the expected list empty and fail the size check. A
// fatal ASSERT leaves the whole test, so a failure in the first menu keeps the second from being
// checked.
TEST_F(Resources, MenusTwoAndThreeHoldEveryItemOfTheirLists) {
    for (const unsigned id : {kdw::kIdrMainFrame, kdw::kIdrDrawing}) {
        SCOPED_TRACE("menu " + std::to_string(id));
        const ui::MenuTemplate* menu = ui::FindMenu(id);
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> paths;
        // Keeps pointers to the menu's texts, which is fine here because the template is used only
        // within this round of the loop.
        const std::vector<MenuLine> built = Walk(*menu, paths);
        std::vector<MenuLine> expected;
        for (const MenuLine& line : kMenuLines) {
            if (line.menu == id)
                expected.push_back(line);
        }
        // Has to be fatal: the loop below indexes built, paths and expected with one counter, and
        // a shorter list would be read past its end.
        ASSERT_EQ(built.size(), expected.size());
        for (std::size_t i = 0; i < built.size(); ++i) {
            EXPECT_EQ(paths[i], expected[i].path) << "item " << i;
            EXPECT_EQ(built[i].id, expected[i].id) << expected[i].path << " " << expected[i].text;
            // Compares the characters; a plain comparison of the two const char* values would
            // compare addresses.
            EXPECT_STREQ(built[i].text, expected[i].text) << expected[i].path;
        }
    }
}

// Covers all menus, not just the two with full lists, and checks form rather than content: a
// closing end flag, and a text and a nonzero id for each item that is neither popup nor separator.
TEST_F(Resources, EveryMenuEndsEachLevelAndUsesOneTextPerLevelItem) {
    for (const ui::MenuTemplate& menu : kdw::Menus()) {
        SCOPED_TRACE("menu " + std::to_string(menu.id));
        // Guards the back() call below, which is undefined on an empty list.
        ASSERT_FALSE(menu.items.empty());
        // In the flat list the last entry is also the last of its level, whatever its depth.
        // Without the flag, Walk would finish with popups still on its stack.
        EXPECT_NE(menu.items.back().flags & ui::kMfEnd, 0) << "the last item ends its level";
        std::vector<std::string> paths;
        for (const MenuLine& line : Walk(menu, paths)) {
            ASSERT_NE(line.text, nullptr);
            EXPECT_NE(line.id, 0u) << line.text;
        }
    }
    // This menu is checked by its first entry alone, whose text must match exactly, underscores
    // included.
    const ui::MenuTemplate* popup = ui::FindMenu(kdw::kIdrPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(popup->items.front().text, "_SimplePopup_");
}

// One expected key: modifier flags, key code and the command it sends. Key and command are 16 bits
// wide, which holds the largest command listed here, 57681.
struct AccelLine {
    uint8_t flags;
    uint16_t key;
    uint16_t command;
};

// Short names to keep the tables readable. V | C has type int, but it may initialise the 8-bit
// flags in braces because the value is a constant that fits; with non-constant operands the same
// line would be an ill-formed narrowing.
constexpr uint8_t V = ui::kFVirtKey, C = ui::kFControl, S = ui::kFShift;

// With the virtual-key flag set, a letter is given by its capital, which equals its key code, and
// other keys by their Windows code. The menu texts show the match: 0x74 sends 38054, shown as F5,
// and Ctrl with 0x24 sends 34107, shown as Ctrl+Home.
const AccelLine kFrameKeys[] = {
    {V | C, 'G', 36007},  {V | C, 'R', 38089},  {V | C, 'N', 57600},  {V | C, 'O', 57601},
    {V | C, 'S', 57603},  {V | C, 'W', 57602},  {V | C, 'P', 57607},  {V | C, 'Z', 57643},
    {V | C, 'Y', 57644},  {V | C, 'X', 57635},  {V | C, 'C', 57634},  {V | C, 'V', 57637},
    {V | S, 0x76, 34001}, {V, 0x74, 38054},     {V | C, 0x23, 38055}, {V, 0x6B, 38106},
    {V, 0x6D, 38107},     {V | S, 0x08, 38059}, {V | C, 0x08, 38057}, {V | C, 0x24, 34107},
    {V | S, 0x74, 38006}, {V | C, 0x75, 57680}, {V | C | S, 0x75, 57681}, {V | C, 'A', 57642},
    {V | S, 0x70, 57668}, {V, 0x70, 57669},     {V, 0x1B, 38075},
};
// A short list without the file commands: undo, redo, clipboard, select all, the two 0x70 keys and
// Esc.
const AccelLine kInPlaceKeys[] = {
    {V | C, 'Y', 57644}, {V | C, 'Z', 57643}, {V | C, 'X', 57635}, {V | C, 'C', 57634}, {V | C, 'V', 57637},
    {V | S, 0x70, 57668}, {V, 0x70, 57669},   {V | C, 'A', 57642}, {V, 0x1B, 38075},
};
// Ctrl+S sends 57609 here, whereas the frame and file window lists send 57603. Ctrl+Y is absent,
// although Ctrl+Z is present.
const AccelLine kEmbeddedKeys[] = {
    {V | C, 'N', 57600}, {V | C, 'O', 57601}, {V | C, 'W', 57602},  {V | C, 'S', 57609},     {V | C, 'P', 57607},
    {V | C, 'Z', 57643}, {V | C, 'X', 57635}, {V | C, 'C', 57634},  {V | C, 'V', 57637},     {V | C, 0x75, 57680},
    {V | C | S, 0x75, 57681}, {V | C, 'A', 57642}, {V | S, 0x70, 57668}, {V, 0x70, 57669}, {V, 0x1B, 38075},
};
// Has the file commands and select all, but no undo or clipboard keys.
const AccelLine kFileWindowKeys[] = {
    {V | C, 'N', 57600}, {V | C, 'O', 57601},  {V | C, 'S', 57603},      {V | C, 'W', 57602},
    {V | C, 'P', 57607}, {V | C, 0x75, 57680}, {V | C | S, 0x75, 57681}, {V | C, 'A', 57642},
    {V | S, 0x70, 57668}, {V, 0x70, 57669},    {V, 0x1B, 38075},
};
// Commands 1 to 3 are why InARange has a range of such small numbers. Esc sends 38075 here as in
// the other lists.
const AccelLine kEditBarKeys[] = {{V | C, 'L', 1}, {V | C, 'D', 2}, {V | C, 'F', 3}, {V, 0x1B, 38075}};

// Maps each table id to its full list. Tables 2, 3 and 66 must hold the same frame keys, and 999
// and 1000 the same edit bar keys, so a change to one table of a group means changing the others
// or giving it a list of its own.
TEST_F(Resources, AcceleratorTablesHoldEveryEntryOfTheirLists) {
    const std::map<unsigned, std::vector<AccelLine>> expected = {
        {2, {std::begin(kFrameKeys), std::end(kFrameKeys)}},
        {3, {std::begin(kFrameKeys), std::end(kFrameKeys)}},
        {66, {std::begin(kFrameKeys), std::end(kFrameKeys)}},
        {4, {std::begin(kInPlaceKeys), std::end(kInPlaceKeys)}},
        {5, {std::begin(kEmbeddedKeys), std::end(kEmbeddedKeys)}},
        {6, {std::begin(kFileWindowKeys), std::end(kFileWindowKeys)}},
        {999, {std::begin(kEditBarKeys), std::end(kEditBarKeys)}},
        {1000, {std::begin(kEditBarKeys), std::end(kEditBarKeys)}},
    };
    for (const auto& [id, lines] : expected) {
        SCOPED_TRACE("table " + std::to_string(id));
        const ui::AccelTable* table = ui::FindAccelTable(id);
        ASSERT_NE(table, nullptr);
        // Fatal, so that the loop below cannot index past the end of a shorter table.
        ASSERT_EQ(table->entries.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(table->entries[i].flags, lines[i].flags) << "entry " << i;
            EXPECT_EQ(table->entries[i].key, lines[i].key) << "entry " << i;
            EXPECT_EQ(table->entries[i].command, lines[i].command) << "entry " << i;
        }
    }
    // Pins the number itself: taking a key out of both the table and kFrameKeys would pass the
    // loop above but fail here. The pointer is not null at this point, since the loop's ASSERT
    // would have left the test.
    EXPECT_EQ(ui::FindAccelTable(2)->entries.size(), 27u);
}

// Which range an id of the menus and keys falls in.
bool InARange(unsigned id) {
    // Both ends are included: 35999, the "S&elect" item, still falls in the range from 32768, and
    // 36000 opens the next one. Zero and gaps such as 36300 to 36999 lie in no range.
    const std::pair<unsigned, unsigned> ranges[] = {
        {1, 3},         {32000, 32027}, {32768, 35999}, {36000, 36099}, {36100, 36199}, {36200, 36299},
        {37000, 37999}, {38000, 39984}, {47105, 47614}, {57344, 59647},
    };
    for (const auto& [first, last] : ranges) {
        if (id >= first && id <= last)
            return true;
    }
    return false;
}

// Asks only that an id falls in some range, not in a particular one. A new command outside all of
// them needs its range added to InARange.
TEST_F(Resources, EveryCommandLiesInItsRange) {
    // A set, because many commands appear in several menus and key tables; each is then tested and
    // reported once.
    std::set<unsigned> ids;
    for (const ui::MenuTemplate& menu : kdw::Menus()) {
        for (const ui::MenuItem& item : menu.items) {
            // Popups and separators send no command, so their ids are left out.
            if ((item.flags & (ui::kMfPopup | ui::kMfSeparator)) == 0)
                ids.insert(item.id);
        }
    }
    for (const ui::AccelTable& table : kdw::AcceleratorTables()) {
        for (const ui::AccelEntry& entry : table.entries)
            ids.insert(entry.command);
    }
    for (const unsigned id : ids)
        EXPECT_TRUE(InARange(id)) << id;
    // The symbol windows' commands go through a system menu: multiples of 16.
    for (const unsigned id : {39600u, 39616u, 39632u, 39648u, 39984u})
        EXPECT_EQ(id % 16, 0u) << id;
}

TEST_F(Resources, CommandStringsHoldPromptAndTipInFourParts) {
    // A sample of ids from different ranges. Three line feeds divide a string into four parts, of
    // which the first two must not be empty; the last two are not checked.
    for (const unsigned id : {57600u, 32798u, 38145u, 59393u}) {
        const std::string text = ui::LoadResString(id);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << id;
        EXPECT_FALSE(ui::ResStringPart(text, 0).empty()) << id;
        EXPECT_FALSE(ui::ResStringPart(text, 1).empty()) << id;
    }
    // Parts are numbered from 0, so this is the fifth part of string 3; the four-part form tested
    // above does not apply to it.
    EXPECT_EQ(ui::ResStringPart(ui::LoadResString(3), 4), ".kdw");
    EXPECT_EQ(ui::LoadResString(2), "Zandorin Edrion 3.0");
    EXPECT_EQ(ui::ResStringPart(ui::LoadResString(7), 0), "Symbols");
    EXPECT_EQ(ui::ResStringPart(ui::LoadResString(8), 0), "Blocks");
}

TEST_F(Resources, TheGroupAndBlockNameDialogsHoldTheirControls) {
    // The controls are listed in item order, and comparing the vectors checks order as well as
    // presence.
    struct Row {
        unsigned id;
        const char* caption;
        std::vector<int> controls;
    };
    // The block dialog differs from the group dialog by control 102, which comes directly after
    // 101. The ids 1 and 2 are the standard Windows OK and Cancel, and 57669 is the command the
    // key lists tie to key 0x70.
    for (const Row& row : {Row{31802, "Create Group", {99, 101, 1, 2, 57669}},
                           Row{31801, "Create Block", {99, 101, 102, 1, 2, 57669}}}) {
        const ui::DialogTemplate* dialog = ui::FindDialogTemplate(row.id);
        ASSERT_NE(dialog, nullptr) << row.id;
        EXPECT_STREQ(dialog->caption, row.caption);
        std::vector<int> ids;
        for (const ui::DialogItem& item : dialog->items) {
            // Items with id -1 are skipped, so adding or moving one of them does not affect this
            // test.
            if (item.id != -1)
                ids.push_back(item.id);
        }
        EXPECT_EQ(ids, row.controls) << row.id;
    }
}

// The sections of a settings text in order with their numbers of key lines.
std::vector<std::pair<std::string, int>> Sections(const std::string& text) {
    std::vector<std::pair<std::string, int>> sections;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Only the CR LF pair ends a line; a lone line feed would stay inside it and two lines
        // would count as one.
        const std::size_t end = text.find("\r\n", pos);
        // Without a further line end, end is npos and the length becomes huge; substr cuts it to
        // what is left, so an unterminated last line is still read.
        const std::string line = text.substr(pos, end - pos);
        // Steps over both characters of the line end, or goes to the end of the text so that the
        // loop stops.
        pos = end == std::string::npos ? text.size() : end + 2;
        // "[PenWidths]" has 11 characters and yields the 9 between the brackets. Any other line
        // counts as a key line, with or without an equals sign, unless it is empty, starts with ;
        // or #, or comes before the first section.
        if (!line.empty() && line.front() == '[' && line.back() == ']')
            sections.emplace_back(line.substr(1, line.size() - 2), 0);
        else if (!line.empty() && line[0] != ';' && line[0] != '#' && !sections.empty())
            ++sections.back().second;
    }
    return sections;
}

// Compares section order and line counts first, then looks for chosen lines. Those search texts
// begin and end with CR LF, so they match whole lines and not the tail of a longer key; the search
// is also case-sensitive.
TEST_F(Resources, DefaultSettingsTextHasItsSectionsInOrder) {
    const std::string text = DefaultSettingsText();
    // Fatal, because for an empty text size() - 2 below would wrap round and substr would throw.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Each number counts key lines, so adding or removing a setting means changing it here. A
    // section with 0, such as Template_Table, must still have its header.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Converters", 10},        {"Converters32", 10},     {"_PropertyStyles_", 8}, {"ScaleSystem_Table", 3},
        {"LUnit_Table", 16},       {"PenWidths", 7},         {"FontSizes", 7},        {"SSArch", 14},
        {"SSEng", 19},             {"SSAbs", 13},            {"Paper_Table", 10},     {"Layer_Table", 1},
        {"LineStyle_Table", 9},    {"BrushStyle_Table", 137}, {"RegenMethod_Table", 10}, {"RegenMethod_Table32", 10},
        {"Color_Palette", 67},     {"Template_Table", 0},    {"Script_Table", 0},     {"Zandorin_Summary", 1},
        {"Recent File List", 0},   {"KDTips", 4},            {"KDW 3.0 Filter", 1},   {"Desktop", 29},
        {"ACAD_Import", 263},      {"ACAD_Export", 8},       {"System_Defaults", 61}, {"Drawing_Defaults", 238},
    };
    EXPECT_EQ(Sections(text), expected);
    EXPECT_EQ(text.find("[Debug]"), std::string::npos);
    // The brackets matter: the text does contain "AutoSave" in the $AUTOSAVEPATH line, and only a
    // section header is ruled out here.
    EXPECT_EQ(text.find("[AutoSave]"), std::string::npos);
    // The telling lines and the import option that lets newer DXF files open.
    for (const char* line : {"\r\nConv7=Drawing eXchange Format,DXF,KDDXF32.dll,*.DXF\r\n", "\r\nColor3=Red,255,0,0\r\n",
                             "\r\ncolor1=255\r\ncolor2=65535\r\ncolor3=65280\r\ncolor4=16776960\r\ncolor5=16711680\r\n"
                             "color6=16711935\r\ncolor7=0\r\ncolor8=0\r\ncolor9=12632256\r\ncolor10=255\r\n",
                             "\r\ncolor255=0\r\ncolor256=0\r\n",
                             "\r\nUnits=By Drawing\r\nIgnoreUnknownObjects=1\r\n", "\r\n$AUTOSAVEPATH=..\\AutoSave\r\n",
                             "\r\nShowTipsAtStartup=1\r\n", "\r\n$DIMGAP=0.0625\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

} // namespace
