// The credits sheet behind the About box: its caption, its five pages and the OK button's text.
#include "Resources/WindowResourceIds.h"

#include <iterator>

#include "Resources/ResourceIds.h"
#include "platform/Resources.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"

namespace kdw {

namespace {

using namespace ui;

constexpr uint32_t kChild = kWsChild | kWsVisible;
constexpr uint32_t kGroup = kChild | kBsGroupBox;
// Without kSsNoPrefix an ampersand in the text would be swallowed and underline the letter after
// it.
constexpr uint32_t kLine = kChild | kSsLeft | kSsNoPrefix;
constexpr uint32_t kCentred = kChild | kSsCenter | kSsNoPrefix;
// Pages start hidden and disabled, since kWsVisible is left out and kWsDisabled is set. Whatever
// shows a page has to enable it as well.
constexpr uint32_t kPageStyle = kWsChild | kWsDisabled;

// These titles are separate from the captions in kPages and need not agree with them: the initials
// page has an empty caption there, and the Hall of Fame title is longer here. Change both places
// when a page is renamed.
const platform::StringResource kStrings[] = {
    {kIdsCreditsCaption, "Best People"},       {kIdsCreditsEngineering, "Engineering"},
    {kIdsCreditsQuality, "Quality Assurance"}, {kIdsCreditsInitials, "H.O.P.R.W."},
    {kIdsCreditsZooKeepers, "Zoo Keepers"},    {kIdsCreditsHallOfFame, "Zandorin Hall of Fame"},
    {kIdsCreditsAppreciate, "Appreciate"},
};

// A group box comes before its lines, which are placed inside it by coordinates alone. The first
// line lies 12 units below the top of the box and the others follow 10 apart, so a box for n lines
// is 18 + 10 * n high: 48 for three lines, 38 for two. The next box starts 4 units below the last.
// Adding a line means growing its box and moving what lies below.
const DialogItem kEngineeringItems[] = {
    {-1, "BUTTON", "Drawing engine", kGroup, 6, 4, 138, 48},
    {-1, "STATIC", "Tamsin Orrelby - graphics", kLine, 12, 16, 128, 8},
    {-1, "STATIC", "Ludo Fenwarth - undo", kLine, 12, 26, 128, 8},
    {-1, "STATIC", "Brenna Quillacott - curves", kLine, 12, 36, 128, 8},
    {-1, "BUTTON", "Editor", kGroup, 6, 56, 138, 48},
    {-1, "STATIC", "Ansel Marrowgate - tools", kLine, 12, 68, 128, 8},
    {-1, "STATIC", "Wenna Pulcroft - tool bars", kLine, 12, 78, 128, 8},
    {-1, "STATIC", "Otto Brisketh - printing", kLine, 12, 88, 128, 8},
    {-1, "BUTTON", "Filters and plug-ins", kGroup, 6, 108, 138, 38},
    {-1, "STATIC", "Ilse Vantorbury - filters", kLine, 12, 120, 128, 8},
    {-1, "STATIC", "Casimir Dunlevet - dimensions", kLine, 12, 130, 128, 8},
};

// The closing sentence is 18 units high, room for two rows, so that it can wrap within the width
// of the boxes.
const DialogItem kQualityItems[] = {
    {-1, "BUTTON", "Testing", kGroup, 6, 4, 138, 58},
    {-1, "STATIC", "Maribel Thorncastle - big drawings", kLine, 12, 16, 128, 8},
    {-1, "STATIC", "Perrin Alsworthy - every dialog", kLine, 12, 26, 128, 8},
    {-1, "STATIC", "Gudrun Fellowby - plotters", kLine, 12, 36, 128, 8},
    {-1, "STATIC", "Rowan Ketterick - old files", kLine, 12, 46, 128, 8},
    {-1, "BUTTON", "Release", kGroup, 6, 66, 138, 38},
    {-1, "STATIC", "Selwyn Harrowdale - builds", kLine, 12, 78, 128, 8},
    {-1, "STATIC", "Edda Plumridge - samples", kLine, 12, 88, 128, 8},
    {-1, "STATIC", "Nothing ships until it draws a straight line.", kCentred, 6, 118, 138, 18},
};

// Five lines need a box 68 high. The closing sentence is short and gets a single row of 10 units.
const DialogItem kInitialsItems[] = {
    {-1, "BUTTON", "The first five", kGroup, 6, 4, 138, 68},
    {-1, "STATIC", "H. - who drew the first line", kLine, 12, 16, 128, 8},
    {-1, "STATIC", "O. - who made it stay drawn", kLine, 12, 26, 128, 8},
    {-1, "STATIC", "P. - who put it on paper", kLine, 12, 36, 128, 8},
    {-1, "STATIC", "R. - who made it undoable", kLine, 12, 46, 128, 8},
    {-1, "STATIC", "W. - who asked for a second one", kLine, 12, 56, 128, 8},
    {-1, "STATIC", "They know who they are.", kCentred, 6, 90, 138, 10},
};

// The items have the id -1 because they are fixed text that no code needs to look up.
const DialogItem kZooKeeperItems[] = {
    {-1, "BUTTON", "Keepers of the build machines", kGroup, 6, 4, 138, 48},
    {-1, "STATIC", "Fabian Orloway", kLine, 12, 16, 128, 8},
    {-1, "STATIC", "Juniper Maddoxley", kLine, 12, 26, 128, 8},
    {-1, "STATIC", "Thaddeus Crumwell", kLine, 12, 36, 128, 8},
    {-1, "BUTTON", "Keepers of the bug zoo", kGroup, 6, 56, 138, 38},
    {-1, "STATIC", "Odile Brackwater", kLine, 12, 68, 128, 8},
    {-1, "STATIC", "Lazlo Penhallick", kLine, 12, 78, 128, 8},
    {-1, "STATIC", "No bug was harmed without a test.", kCentred, 6, 108, 138, 18},
};

// Four lines need a box 58 high, which ends at 62, well clear of the closing sentence at 80.
const DialogItem kHallOfFameItems[] = {
    {-1, "BUTTON", "For services to drafting", kGroup, 6, 4, 138, 58},
    {-1, "STATIC", "The pencil, for showing the way", kLine, 12, 16, 128, 8},
    {-1, "STATIC", "The first pen plotter (retired)", kLine, 12, 26, 128, 8},
    {-1, "STATIC", "The drawing board in room 3", kLine, 12, 36, 128, 8},
    {-1, "STATIC", "Everyone who sent a drawing", kLine, 12, 46, 128, 8},
    {-1, "STATIC", "Thank you for drawing with Zandorin.", kCentred, 6, 80, 138, 18},
};

// The pages share one size, 150 x 150, so they can take each other's place in the same sheet. The
// boxes run from 6 to 144 across, which leaves 6 units on both sides. Items placed below 150 would
// be cut off.
const DialogTemplate kPages[] = {
    {kIddCreditsEngineering, nullptr, kPageStyle, 0, 0, 150, 150, "Engineering", "MS Sans Serif", 8,
     kEngineeringItems},
    {kIddCreditsQuality, nullptr, kPageStyle, 0, 0, 150, 150, "Quality Assurance", "MS Sans Serif", 8,
     kQualityItems},
    {kIddCreditsInitials, nullptr, kPageStyle, 0, 0, 150, 150, "", "MS Sans Serif", 8, kInitialsItems},
    {kIddCreditsZooKeepers, nullptr, kPageStyle, 0, 0, 150, 150, "Zoo Keepers", "MS Sans Serif", 8,
     kZooKeeperItems},
    {kIddCreditsHallOfFame, nullptr, kPageStyle, 0, 0, 150, 150, "Hall of Fame", "MS Sans Serif", 8,
     kHallOfFameItems},
};

} // namespace

// The string count is taken from the array, so a new title needs no other change here, and a page
// added to kPages is registered by the loop. Both arrays are static and stay valid for the whole
// run.
void RegisterCreditsResources() {
    platform::RegisterStringResources(kModule, kStrings, std::size(kStrings));
    for (const DialogTemplate& page : kPages)
        RegisterDialogTemplate(kModule, page);
}

} // namespace kdw
