// The built-in defaults must agree with the [System_Defaults] and [Drawing_Defaults] sections of
// the default settings text, variable by variable, in the order of the variables' ids.
#include "kddb/Settings.h"

#include "PropertyTypes.h"
#include "TableTestSupport.h"
#include "kddb/Kddb.h"
#include "kddb/Variables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// Gives the section's name and value pairs in file order, which the caller relies on to match them
// with consecutive ids. An empty line ends a section just as a new header does, so entries after a
// blank line are not collected.
Lines DefaultSettingsSection(const std::string& section) {
    std::istringstream in(kddb::test::TempFolder::ReadFile(KDW_TESTDATA_DIR "/KDW30.INI"));
    Lines lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // The file is split at line feeds, so a carriage return would otherwise stay at the end of
        // each value and keep headers from matching.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '[') {
            inside = line == "[" + section + "]";
            continue;
        }
        if (inside && line[0] != '#' && line[0] != ';') {
            // Only the first equals sign splits the line, so a value may hold more of them.
            // Without one, find gives npos, npos + 1 wraps to 0, and the whole line becomes both
            // name and value.
            std::size_t equals = line.find('=');
            lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return lines;
}

// Splits at commas, so "0,0,0" gives three numbers and an empty text gives none. An item that is
// no number counts as 0.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> numbers;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        numbers.push_back(std::strtod(item.c_str(), nullptr));
    }
    return numbers;
}

// Compares one stored default with its text, read according to the type the lookup reports. A
// failed ASSERT leaves only this function, so the caller goes on with the next variable, and the
// trace names the one that failed.
void ExpectDefault(const std::string& name, const std::string& text) {
    SCOPED_TRACE(name + "=" + text);
    uint32_t size = 0, type = 0, count = 0;
    const auto* value =
        static_cast<const unsigned char*>(DefaultsGetProperty(name.c_str(), &size, &type, &count));
    ASSERT_NE(value, nullptr);
    switch (type) {
    case kddb::VT_I2: {
        int16_t v;
        // The value is a plain byte pointer, so it is copied out instead of being read through a
        // cast that would assume alignment.
        std::memcpy(&v, value, 2);
        EXPECT_EQ(size, 2u);
        EXPECT_EQ(v, std::strtol(text.c_str(), nullptr, 10));
        break;
    }
    case kddb::VT_UI2: {
        uint16_t v;
        std::memcpy(&v, value, 2);
        EXPECT_EQ(size, 2u);
        EXPECT_EQ(v, std::strtol(text.c_str(), nullptr, 10));
        break;
    }
    case kddb::VT_I4:
    case kddb::VT_BOOL: {
        int32_t v;
        std::memcpy(&v, value, 4);
        EXPECT_EQ(size, 4u);
        EXPECT_EQ(v, std::strtol(text.c_str(), nullptr, 10));
        break;
    }
    case kddb::VT_R8: {
        std::vector<double> expected = Numbers(text);
        // The counts must agree before the loop, or expected[i] could be read past its end.
        ASSERT_EQ(count, expected.size());
        EXPECT_EQ(size, 8 * count);
        for (uint32_t i = 0; i < count; ++i) {
            double v;
            std::memcpy(&v, value + 8 * i, 8);
            EXPECT_DOUBLE_EQ(v, expected[i]);
        }
        break;
    }
    case kddb::VT_BSTR:
        // The size includes the terminator: "Times New Roman" has 15 characters and a size of 16.
        EXPECT_EQ(size, text.size() + 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(value)), text);
        break;
    default:
        ADD_FAILURE() << "unexpected type " << type;
    }
    if (type != kddb::VT_R8) {
        EXPECT_EQ(count, 1u);
    }
}

TEST(Defaults, EveryVariableMatchesTheDefaultSettingsText) {
    struct Group {
        const char* section;
        uint16_t firstId;
        uint16_t lastId;
    };
    for (const Group& group : {Group{"Drawing_Defaults", kFirstDrawingVariable, kLastDrawingVariable},
                               Group{"System_Defaults", kFirstSystemVariable, kLastSystemVariable}}) {
        Lines lines = DefaultSettingsSection(group.section);
        // Names are paired with ids by position, so one missing or extra line would shift every
        // later pair; the test stops here instead.
        ASSERT_EQ(lines.size(), group.lastId - group.firstId + 1u) << group.section;
        uint16_t id = group.firstId;
        for (const auto& [name, text] : lines) {
            char loaded[64];
            KDDBLoadString(id, loaded, sizeof loaded);
            EXPECT_EQ(loaded, name) << "string " << id;
            ExpectDefault(name, text);
            ++id;
        }
    }
}

TEST(Defaults, KnownValuesAndLookupRules) {
    uint32_t size = 0, type = 0, count = 0;
    // This name is asked for in lower case, the later ones in capitals.
    const void* value = DefaultsGetProperty("$undobuffers", &size, &type, &count);
    ASSERT_NE(value, nullptr);
    int16_t undo;
    std::memcpy(&undo, value, 2);
    EXPECT_EQ(type, kddb::VT_I2);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(undo, 100);

    ASSERT_NE(DefaultsGetProperty("$INSBASE", &size, &type, &count), nullptr);
    EXPECT_EQ(type, kddb::VT_R8);
    EXPECT_EQ(count, 3u);
    // Three doubles of 8 bytes each.
    EXPECT_EQ(size, 24u);

    value = DefaultsGetProperty("$TEXTFONT", &size, &type, &count);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(type, kddb::VT_BSTR);
    EXPECT_EQ(size, 16u);
    EXPECT_STREQ(static_cast<const char*>(value), "Times New Roman");

    EXPECT_EQ(DefaultsGetProperty("$NOSUCHVARIABLE", &size, &type, &count), nullptr);
    EXPECT_EQ(DefaultsGetProperty("$UNDOBUFFER", &size, &type, &count), nullptr) << "a prefix is no match";
    EXPECT_EQ(DefaultsGetProperty("SystemDefaults", &size, &type, &count), nullptr)
        << "the section's own name";
}

TEST(Defaults, SectionsAreFoundByNameWhateverTheCase) {
    struct Case {
        const char* name;
        uint32_t properties;
    };
    for (const Case& c : {Case{"_systemdefaults_", 62}, Case{"_DRAWINGDEFAULTS_", 239}}) {
        const auto* section = static_cast<const unsigned char*>(KDDBGetPropertySection(c.name));
        ASSERT_NE(section, nullptr) << c.name;
        uint32_t count;
        // The number of properties is read from bytes 4 to 7 of the section.
        std::memcpy(&count, section + 4, 4);
        EXPECT_EQ(count, c.properties);
    }
    EXPECT_EQ(KDDBGetPropertySection("_NoSuchResource_"), nullptr);
}

} // namespace
