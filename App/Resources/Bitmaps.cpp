// The editor's small bitmaps, as XPM images (registered as data resources of the type "BITMAP"):
// the pictures of the rulers' corner button for model space (998) and paper space (999).
#include <cstring>

#include "platform/Resources.h"
#include "Resources/ResourceIds.h"
#include "Resources/Resources.h"

namespace kdw {

namespace {

// Model space: the axes of the drawing with a circle on them.
constexpr char kModelSpace[] = R"(/* XPM */
static const char* const model_space[] = {
"16 16 3 1",
". c None",
"# c #000000",
"b c #000080",
"................",
"...#............",
"..###...........",
".#.#.#..........",
"...#.....bbb....",
"...#....b...b...",
"...#...b.....b..",
"...#...b.....b..",
"...#...b.....b..",
"...#....b...b...",
"...#.....bbb..#.",
"...#..........##",
"...#############",
"..............##",
"..............#.",
"................"};
)";

// Paper space: a sheet with a folded corner and lines of text.
constexpr char kPaperSpace[] = R"(/* XPM */
static const char* const paper_space[] = {
"16 16 4 1",
". c None",
"# c #000000",
"w c #FFFFFF",
"b c #000080",
"................",
"..#########.....",
"..#wwwwwww##....",
"..#wwwwwww#w#...",
"..#wwwwwww####..",
"..#wwwwwwwwww#..",
"..#wbbbbbbwww#..",
"..#wwwwwwwwww#..",
"..#wbbbbbbbbw#..",
"..#wwwwwwwwww#..",
"..#wbbbbbwwww#..",
"..#wwwwwwwwww#..",
"..#wbbbbbbbww#..",
"..#wwwwwwwwww#..",
"..############..",
"................"};
)";

} // namespace

void RegisterBitmaps() {
    platform::RegisterDataResource(kModule, "BITMAP", "998", kModelSpace, std::strlen(kModelSpace));
    platform::RegisterDataResource(kModule, "BITMAP", "999", kPaperSpace, std::strlen(kPaperSpace));
}

} // namespace kdw
