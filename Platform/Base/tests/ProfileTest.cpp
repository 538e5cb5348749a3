/*
 * Checks reading and writing of INI files through the profile functions. The write cases compare
 * the whole file byte for byte around one call, because comments, blank lines, duplicates and line
 * ends have to survive a change to one key. The read tests share one text that packs the odd forms
 * of lines into a few sections. The rest cover what holds around a write: refused input leaves the
 * file alone, a change goes through a temporary file renamed over the old one, and a write without
 * a change does not replace the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <optional>

#include <sys/stat.h>

#include "TestFolder.h"
#include "platform/Profile.h"

namespace platform {
namespace {

// One call of ProfileWriteString with the whole file text before and after it. A null value
// deletes the key, and a null key deletes the section.
struct WriteCase {
    const char* name;
    std::optional<std::string> before; // nothing = no file
    const char* section;
    const char* key;
    const char* value;
    std::optional<std::string> after; // nothing = still no file
};

// A replaced line is written anew as key=value in the caller's spelling: "  Key = old " becomes
// "KEY=new", while the header [Sec] stays. Of duplicate keys the first line is replaced, but a
// deletion removes them all, and deleting a section takes every section of that name with its
// comments. A new key goes behind the section's last key, so y=2 lands before "; note" and the
// blank line. Added lines take the file's line end, and an unfinished last line is completed
// first: "k=v\r" becomes "k=v\r\n" before j=w follows.
const WriteCase kWriteCases[] = {
    {"replaces in place and keeps the line end", "; head\r\n[A]\r\nx=1\r\ny=2\r\n", "A", "x", "9",
     "; head\r\n[A]\r\nx=9\r\ny=2\r\n"},
    {"finds section and key case-blind", "[Sec]\n  Key = old \nz=1\n", "sec", "KEY", "new",
     "[Sec]\nKEY=new\nz=1\n"},
    {"only touches its own section", "[a]\nk=1\n[b]\nk=2\n", "b", "k", "5", "[a]\nk=1\n[b]\nk=5\n"},
    {"appends after the section's last key", "[a]\nx=1\n; note\n\n[b]\nz=3\n", "a", "y", "2",
     "[a]\nx=1\ny=2\n; note\n\n[b]\nz=3\n"},
    {"appends right after a header without keys", "[a]\n[b]\n", "a", "k", "v", "[a]\nk=v\n[b]\n"},
    {"appends to the last section without final line end", "[a]\nx=1", "a", "y", "2", "[a]\nx=1\ny=2\n"},
    {"creates the section at the end", "[a]\nx=1", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n"},
    {"creates the section with the file's line end", "[a]\r\nx=1\r\n", "New", "k", "v",
     "[a]\r\nx=1\r\n[New]\r\nk=v\r\n"},
    {"creates a missing file", std::nullopt, "s", "k", "v", "[s]\nk=v\n"},
    {"completes a last line cut after its carriage return", "[a]\r\nk=v\r", "a", "j", "w",
     "[a]\r\nk=v\r\nj=w\r\n"},
    {"ends a lone carriage return like a whole line end", "[a]\r", "b", "j", "w", "[a]\r\n[b]\r\nj=w\r\n"},
    {"keeps duplicates, comments and odd lines byte for byte",
     "junk before\n[a]\nk=1\n  odd line\tx \nk=2\n;c=d\n[a]\nk=3\n", "a", "k", "0",
     "junk before\n[a]\nk=0\n  odd line\tx \nk=2\n;c=d\n[a]\nk=3\n"},
    {"a null value deletes the key", "[a]\r\nx=1\r\n;keep\r\ny=2\r\n", "a", "X", nullptr,
     "[a]\r\n;keep\r\ny=2\r\n"},
    {"deleting removes every line of the key", "[a]\nx=1\nx=2\ny=3", "a", "x", nullptr, "[a]\ny=3"},
    {"deleting a missing key changes nothing", "[a]\nx=1\n", "a", "q", nullptr, "[a]\nx=1\n"},
    {"deleting in a missing file makes no file", std::nullopt, "a", "q", nullptr, std::nullopt},
    {"a null key deletes the section", "[a]\nx=1\n;c\n[b]\ny=2\n[A]\nz=3\n", "a", nullptr, nullptr,
     "[b]\ny=2\n"},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// messages; without it the raw bytes of the struct would be shown.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

// Runs once per row of kWriteCases, each time in a new folder, so no row sees the file of another.
TEST_P(ProfileWrite, GivesTheExpectedText) {
    const WriteCase& c = GetParam();
    test::TestFolder folder;
    ASSERT_TRUE(folder.Valid());
    const std::string file = folder.File("test.ini");
    // Without a text no file is made, and the call starts from a missing one.
    if (c.before)
        folder.Write("test.ini", *c.before);
    // Success is expected of every row, also where a deletion finds nothing to delete.
    EXPECT_TRUE(ProfileWriteString(file, c.section, c.key, c.value));
    if (c.after) {
        EXPECT_EQ(folder.Read("test.ini"), *c.after);
    } else {
        EXPECT_FALSE(FileExists(file));
    }
    // Nothing but the file itself is left in the folder (the temporary file was renamed over it).
    EXPECT_EQ(folder.EntryCount(), c.after ? 1 : 0);
    // Reads the key back through the reader, so that writer and reader agree on the format; a
    // deleted key has to give the default. Rows that delete a section have no key to ask for.
    if (c.key != nullptr) {
        EXPECT_EQ(ProfileGetString(file, c.section, c.key, "<none>"),
                  c.value != nullptr ? c.value : "<none>");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWrite, testing::ValuesIn(kWriteCases),
                         [](const testing::TestParamInfo<WriteCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and wants them unique: "a null key deletes the section"
                             // becomes a_null_key_deletes_the_section. Two rows whose names differ
                             // in punctuation alone would clash.
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 // The cast matters because isalnum is undefined for the negative
                                 // values a plain char can hold.
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });

// Shared by the reading and listing tests, which depend on its order: a key before the first
// header, a header with blanks inside its brackets, a key given twice in different case, and a
// second [intl] behind another section. A new line here also changes the lists that
// ListsKeysAndSections expects.
const char kReadText[] = "outside=1\r\n"
                         "[ Intl ]\r\n"
                         "  sDecimal  =  ,  \r\n"
                         "quoted=\"  spaced  \"\r\n"
                         "single='x'\r\n"
                         "half=\"x\r\n"
                         "empty=\r\n"
                         "n = -42 \r\n"
                         "bad=abc\r\n"
                         "big=99999999999\r\n"
                         "Dup=first\r\n"
                         "dup=second\r\n"
                         "[other]\r\n"
                         "sDecimal=x\r\n"
                         "[intl]\r\n"
                         "late=1\r\n";

TEST(Profile, ReadsAreTrimmedAndCaseBlind) {
    test::TestFolder folder;
    ASSERT_TRUE(folder.Valid());
    folder.Write("read.ini", kReadText);
    const std::string file = folder.File("read.ini");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Blanks around a value go first, then one matching pair of quotes, so "  spaced  " keeps its
    // inner blanks while `half`, with an opening quote alone, keeps that quote. A key with an
    // empty value counts as present and gives "" instead of the default. Of the two dup lines the
    // first one answers.
    const Case cases[] = {
        {"intl", "SDECIMAL", ","},       {"INTL", "quoted", "  spaced  "},
        {"intl", "single", "x"},         {"intl", "half", "\"x"},
        {"intl", "empty", ""},           {"intl", "dup", "first"},
        {"other", "sDecimal", "x"},      {"intl", "missing", "<def>"},
        {"nosuch", "sDecimal", "<def>"}, {"intl", "outside", "<def>"}, // before any section
        {"intl", "late", "<def>"}, // in a second section of the same name: the first one counts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileGetString(file, c.section, c.key, "<def>"), c.expected) << c.section << "/" << c.key;
    }
    // A null default reads as an empty string.
    EXPECT_EQ(ProfileGetString(file, "intl", "missing", nullptr), "");
    // Names are trimmed for reading as for writing.
    EXPECT_EQ(ProfileGetString(file, " intl\t", " quoted ", "<def>"), "  spaced  ");
    EXPECT_EQ(ProfileGetSection(file, "other ").size(), 1u);
    // A missing file behaves like a missing key and gives the default.
    EXPECT_EQ(ProfileGetString(folder.File("none.ini"), "intl", "sDecimal", "d"), "d");
    // The path itself is found case-blind and may use backslashes.
    EXPECT_EQ(ProfileGetString(folder.Path() + "READ.INI", "intl", "sDecimal", ""), ",");
    // Path() already ends in a slash, so this one also holds a doubled separator.
    EXPECT_EQ(ProfileGetString(folder.Path() + "\\Read.Ini", "intl", "sDecimal", ""), ",");

    // The default 7 stands in for a missing or an empty value, but text without a number gives 0.
    // 99999999999 does not fit an int and is held at the largest one, 2147483647.
    EXPECT_EQ(ProfileGetInt(file, "intl", "n", 7), -42);
    EXPECT_EQ(ProfileGetInt(file, "intl", "bad", 7), 0);
    EXPECT_EQ(ProfileGetInt(file, "intl", "empty", 7), 7);
    EXPECT_EQ(ProfileGetInt(file, "intl", "missing", 7), 7);
    EXPECT_EQ(ProfileGetInt(file, "intl", "big", 7), 2147483647);
}

TEST(Profile, AWriteChangesOnlyItsOwnKey) {
    // The values of the other keys read the same before and after the write, whatever line ends the
    // file has and whether its last line is whole.
    const char* const texts[] = {"[a]\r\nk=v\r", "[a]\nk=v", "[a]\r\nk=v\r\n", "[a]\nk=v\n[b]\nm=n\r",
                                 "[a]\rk=v\r"};
    for (const char* text : texts) {
        // Names the text in every failure message of this round.
        SCOPED_TRACE(text);
        test::TestFolder folder;
        ASSERT_TRUE(folder.Valid());
        folder.Write("t.ini", text);
        const std::string file = folder.File("t.ini");
        const std::string k = ProfileGetString(file, "a", "k", "<none>");
        const std::string m = ProfileGetString(file, "b", "m", "<none>");
        const auto sections = ProfileGetSections(file);
        // The first write appends to a section that exists, the second has to create one at the
        // end of the file. Either could run into a last line that has no whole line end.
        ASSERT_TRUE(ProfileWriteString(file, "a", "j", "w"));
        ASSERT_TRUE(ProfileWriteString(file, "c", "j", "w"));
        EXPECT_EQ(ProfileGetString(file, "a", "k", "<none>"), k);
        EXPECT_EQ(ProfileGetString(file, "b", "m", "<none>"), m);
        EXPECT_EQ(ProfileGetString(file, "a", "j", "<none>"), "w");
        EXPECT_EQ(ProfileGetString(file, "c", "j", "<none>"), "w");
    }
    test::TestFolder folder;
    ASSERT_TRUE(folder.Valid());
    folder.Write("t.ini", "[a]\r\nk=v\r");
    EXPECT_EQ(ProfileGetString(folder.File("t.ini"), "a", "k", ""), "v"); // the return ends the line
}

TEST(Profile, ListsKeysAndSections) {
    test::TestFolder folder;
    ASSERT_TRUE(folder.Valid());
    folder.Write("read.ini", kReadText);
    const std::string file = folder.File("read.ini");
    // Names come in file order, without the blanks in "[ Intl ]" and in the spelling met first.
    // The second [intl] is not listed again, and the line before the first header makes no
    // section.
    EXPECT_EQ(ProfileGetSections(file), (std::vector<std::string>{"Intl", "other"}));
    // Dup appears once, in its first spelling, and late is left out because it stands in the
    // second [intl].
    EXPECT_EQ(ProfileGetKeys(file, "INTL"), (std::vector<std::string>{"sDecimal", "quoted", "single", "half",
                                                                      "empty", "n", "bad", "big", "Dup"}));
    const auto entries = ProfileGetSection(file, "other");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"sDecimal", "x"}));
    // An unknown section and a missing file both give empty lists.
    EXPECT_TRUE(ProfileGetKeys(file, "nosuch").empty());
    EXPECT_TRUE(ProfileGetSections(folder.File("none.ini")).empty());
}

TEST(Profile, RefusesWritesThatWouldBreakTheFile) {
    test::TestFolder folder;
    ASSERT_TRUE(folder.Valid());
    const std::string before = "[a]\nx=1\n";
    folder.Write("t.ini", before);
    const std::string file = folder.File("t.ini");
    // Each refused text would change how the file is read afterwards. The line break in the value
    // would start a section [b], an equals sign in the key would blur where the key ends, and a
    // leading semicolon would make the line a comment. In a section name, a bracket or a line
    // break would end the header early.
    EXPECT_FALSE(ProfileWriteString(file, "a", "x", "1\n[b]"));
    EXPECT_FALSE(ProfileWriteString(file, "a", "k=j", "1"));
    EXPECT_FALSE(ProfileWriteString(file, "a", "", "1"));
    EXPECT_FALSE(ProfileWriteString(file, "a", ";k", "1"));
    EXPECT_FALSE(ProfileWriteString(file, "a]", "k", "1"));
    EXPECT_FALSE(ProfileWriteString(file, "a\r\nb", "k", "1"));
    // Compared once after all the refusals, so a single one that wrote something shows here.
    EXPECT_EQ(folder.Read("t.ini"), before);
    // A null section only flushes.
    EXPECT_TRUE(ProfileWriteString(file, nullptr, nullptr, nullptr));
    EXPECT_EQ(folder.Read("t.ini"), before);
    // A file in a missing folder cannot be written.
    EXPECT_FALSE(ProfileWriteString(folder.File("no/such/t.ini"), "a", "k", "v"));
}

TEST(Profile, LeavesAReadOnlyFileAlone) {
    test::TestFolder folder;
    ASSERT_TRUE(folder.Valid());
    folder.Write("ro.ini", "[a]\nx=1\n");
    const std::string file = folder.File("ro.ini");
    // Renaming a new file over this one needs write permission on the folder, not on the file, so
    // the file's own mode has to be respected for the write to fail. All three calls that change a
    // file are tried.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(ProfileWriteString(file, "a", "x", "2"));
    EXPECT_FALSE(ProfileWriteStrings(file, "b", {{"k", "v"}}));
    EXPECT_FALSE(ProfileDeleteSection(file, "a"));
    EXPECT_EQ(folder.Read("ro.ini"), "[a]\nx=1\n");
    EXPECT_EQ(folder.EntryCount(), 1); // no temporary file left behind
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
}

TEST(Profile, WritesReachTheFileAtOnce) {
    test::TestFolder folder;
    ASSERT_TRUE(folder.Valid());
    folder.Write("Kdw30.ini", "[Debug]\nTrace=0\n");
    // Written through another spelling of the path, read back through the first.
    ASSERT_TRUE(ProfileWriteString(folder.Path() + "KDW30.INI", "debug", "Trace", "1"));
    ASSERT_TRUE(ProfileWriteString(folder.Path() + "KDW30.INI", "Recent File List", "File1", "a.kd3"));
    // The header keeps its spelling [Debug] although the write asked for "debug"; the new section
    // goes to the end.
    EXPECT_EQ(folder.Read("Kdw30.ini"), "[Debug]\nTrace=1\n[Recent File List]\nFile1=a.kd3\n");
    EXPECT_EQ(folder.EntryCount(), 1);
    // The deletion takes the header along with its keys.
    EXPECT_TRUE(ProfileDeleteSection(folder.File("Kdw30.ini"), "DEBUG"));
    EXPECT_EQ(folder.Read("Kdw30.ini"), "[Recent File List]\nFile1=a.kd3\n");
}

} // namespace
} // namespace platform

namespace platform {
namespace {

TEST(Profile, WritesManyKeysOfASectionAtOnce) {
    test::TestFolder folder;
    ASSERT_TRUE(folder.Valid());
    folder.Write("t.ini", "[a]\nx=1\n; kept\n[b]\ny=2\n");
    const std::string file = folder.File("t.ini");
    // x is replaced where it stands, while z and w follow it in the order given, ahead of the
    // comment. The section matches in any case, and the blanks around " w " are dropped.
    EXPECT_TRUE(ProfileWriteStrings(file, "A", {{"x", "5"}, {"z", "6"}, {" w ", "7"}}));
    EXPECT_EQ(folder.Read("t.ini"), "[a]\nx=5\nz=6\nw=7\n; kept\n[b]\ny=2\n");
    EXPECT_TRUE(ProfileWriteStrings(file, "c", {{"k", "v"}}));
    EXPECT_EQ(ProfileGetString(file, "c", "k", ""), "v");
    const std::string before = folder.Read("t.ini");
    // The pair for x is valid by itself, yet it must not reach the file when a later pair is
    // refused.
    EXPECT_FALSE(ProfileWriteStrings(file, "a", {{"x", "1"}, {"k=j", "2"}})); // all or nothing
    EXPECT_FALSE(ProfileWriteStrings(file, "a", {{"x", "1\n[b]"}}));
    // A null section is an error here, whereas ProfileWriteString takes it as a flush.
    EXPECT_FALSE(ProfileWriteStrings(file, nullptr, {{"x", "1"}}));
    EXPECT_EQ(folder.Read("t.ini"), before);
    EXPECT_EQ(folder.EntryCount(), 1);
}

} // namespace
} // namespace platform

namespace platform {
namespace {

// A write that leaves the text as it was does not rewrite the file (each rewrite is a new file
// renamed over the old one, so the file would change its inode); one that changes it does.
TEST(Profile, WritesThatChangeNothingLeaveTheFileAlone) {
    test::TestFolder folder;
    ASSERT_TRUE(folder.Valid());
    folder.Write("t.ini", "[a]\nx=1\ny=2\n");
    const std::string file = folder.File("t.ini");
    // Gives 0 when the file cannot be examined, which is why the first result is checked against 0
    // before any comparison.
    auto inode = [&] {
        struct stat info {};
        return stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const auto first = inode();
    ASSERT_NE(first, 0u);
    // Three ways to change nothing: the same value for one key, the same values for several, and
    // deleting a section that is not there. All of them still answer true.
    EXPECT_TRUE(ProfileWriteString(file, "a", "x", "1"));
    EXPECT_TRUE(ProfileWriteStrings(file, "A", {{"x", "1"}, {"y", "2"}}));
    EXPECT_TRUE(ProfileDeleteSection(file, "none"));
    EXPECT_EQ(inode(), first);
    EXPECT_TRUE(ProfileWriteString(file, "a", "y", "3"));
    // The new file is made while the old one still exists, so the two cannot share an inode
    // number.
    EXPECT_NE(inode(), first);
    EXPECT_EQ(folder.Read("t.ini"), "[a]\nx=1\ny=3\n");
}

} // namespace
} // namespace platform
