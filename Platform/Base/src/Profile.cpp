/*
 * Reads and edits INI files while keeping untouched lines, comments and line ends as they were.
 * Each call reads the whole file into Line records, and Parse classifies a line whenever its
 * meaning is needed; no contents are kept between calls. Lookups ignore case and use the first
 * section of a name and the first matching key in it. Writing calls check the names, then pass an
 * edit to EditLines, which applies it to the lines and replaces the file through a temporary one
 * if they changed.
 */
#include "platform/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

#include "TextUtil.h"
#include "platform/Paths.h"

namespace platform {

namespace {

using textutil::EqualsNoCase;
using textutil::Trim;

// One line of the file: its text without the line end, and the line end itself ("\r\n", "\n", "\r"
// for a last line cut after the first half of its "\r\n", or "" for a last line without one).
struct Line {
    // Joining text and end of all lines gives back the file byte for byte, which is how WriteLines
    // keeps what no edit touched.
    std::string text;
    std::string end;
    bool operator==(const Line&) const = default;
};

enum class LineKind { Other, Section, Key };

// The views point into the string given to Parse, so they hold only while that line is neither
// changed nor removed. A value to be kept longer must be copied.
struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name; // section name or key
    std::string_view value;
};

// Classifies one line. "[Fonts] x" is the section Fonts, with the rest ignored; "[Fonts" without
// its bracket is Other, even if it contains "=". A semicolon starts a comment only at the front of
// a line: "x=1 ; note" has the value "1 ; note".
ParsedLine Parse(const std::string& text) {
    ParsedLine parsed;
    const std::string_view line = Trim(text);
    if (line.empty() || line.front() == ';')
        return parsed;
    if (line.front() == '[') {
        const std::size_t close = line.find(']');
        if (close != std::string_view::npos) {
            parsed.kind = LineKind::Section;
            parsed.name = Trim(line.substr(1, close - 1));
        }
        return parsed;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return parsed;
    // The first "=" splits the line, so "a=b=c" is the key "a" with the value "b=c".
    parsed.name = Trim(line.substr(0, equals));
    if (parsed.name.empty())
        return parsed;
    parsed.kind = LineKind::Key;
    std::string_view value = Trim(line.substr(equals + 1));
    // Strips one pair of equal quotes, which keeps blanks inside them: "' a '" yields " a ". The
    // size test leaves a lone quote character as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    parsed.value = value;
    return parsed;
}

std::string ProfilePath(const std::string& file) {
    return ResolvePath(file);
}

// Reads the file's lines; nothing when it cannot be read (a missing file is simply empty).
std::optional<std::vector<Line>> ReadLines(const std::string& path) {
    std::vector<Line> lines;
    FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        // Only a missing file counts as empty. Any other failure must stay distinct, or a writer
        // would replace a file it could not read with one holding just the new lines.
        if (errno == ENOENT)
            return lines;
        return std::nullopt;
    }
    std::string content;
    char buffer[8192];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        content.append(buffer, got);
    // fread returns 0 both at the end and on an error, so the stream has to be asked before it is
    // closed.
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (failed)
        return std::nullopt;

    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t newline = content.find('\n', pos);
        Line line;
        if (newline == std::string::npos) {
            line.text = content.substr(pos);
            if (line.text.back() == '\r') {
                line.text.pop_back();
                line.end = "\r";
            }
            pos = content.size();
        } else {
            std::size_t end = newline;
            // For "a\r\n" at the start, newline is 2 and end drops to 1: the text is "a" and the
            // line end "\r\n". The test against pos keeps an empty line from looking back into the
            // line before it.
            if (end > pos && content[end - 1] == '\r')
                --end;
            line.text = content.substr(pos, end - pos);
            line.end = content.substr(end, newline + 1 - end);
            pos = newline + 1;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The line end new lines get: the file's first whole one; "\r\n" when the only end is a carriage
// return that lost its line feed; else "\n".
std::string LineEnd(const std::vector<Line>& lines) {
    bool carriageReturn = false;
    for (const Line& line : lines) {
        if (line.end.find('\n') != std::string::npos)
            return line.end;
        carriageReturn = carriageReturn || !line.end.empty();
    }
    return carriageReturn ? "\r\n" : "\n";
}

// Writes the lines to a temporary file beside `path` and renames it over `path`.
bool WriteLines(const std::string& path, const std::vector<Line>& lines) {
    std::string content;
    for (const Line& line : lines) {
        content += line.text;
        content += line.end;
    }
    std::string folder = FolderOf(path);
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // rename cannot cross file systems, so the temporary file shares the target's folder. mkstemp
    // replaces the six X's with a unique ending and creates the file.
    std::string temp = folder + "." + name + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    struct stat info;
    // Mode for a file that does not exist yet; otherwise the permission bits of the present file
    // are carried over.
    mode_t mode = 0644;
    if (stat(path.c_str(), &info) == 0) {
        mode = info.st_mode & 07777;
        // A read-only file stays as it is, as it would for a write in place (also for root).
        if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0) {
            close(fd);
            unlink(temp.c_str());
            return false;
        }
    }
    // mkstemp creates the file for its owner alone, so the mode is set explicitly, before the file
    // takes its final name.
    bool ok = fchmod(fd, mode) == 0;
    std::size_t done = 0;
    while (ok && done < content.size()) {
        const ssize_t wrote = write(fd, content.data() + done, content.size() - done);
        // A write interrupted by a signal is tried again; a short write just advances done and the
        // loop sends the rest.
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(wrote);
    }
    // The data is flushed before the rename, so that the final name does not come to point at
    // contents still unwritten after a crash.
    ok = ok && fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when an earlier
    // step failed.
    ok = close(fd) == 0 && ok;
    // The rename swaps the files in one step: a reader opening the path gets either the old
    // contents or the new, not a half-written file.
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

// Index of the first header of the section, or npos.
std::size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = Parse(lines[i].text);
        if (parsed.kind == LineKind::Section && EqualsNoCase(parsed.name, section))
            return i;
    }
    return std::string::npos;
}

// Index of the next section header after `header`, or the number of lines.
std::size_t SectionEnd(const std::vector<Line>& lines, std::size_t header) {
    // Any header ends the section, even one repeating the same name, so a repeated section is not
    // merged with the first.
    for (std::size_t i = header + 1; i < lines.size(); ++i) {
        if (Parse(lines[i].text).kind == LineKind::Section)
            return i;
    }
    return lines.size();
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A "]" would end the name early when the header is read back, and a line break would split the
// header in two.
bool ValidSection(std::string_view section) {
    return !Trim(section).empty() && !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

// An "=" would shift the split between key and value, and a leading "[" or ";" would turn the
// written line into a header or a comment, so the key would not be found again.
bool ValidKey(std::string_view key) {
    const std::string_view trimmed = Trim(key);
    return !trimmed.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
           trimmed.front() != '[' && trimmed.front() != ';';
}

// Visits the key lines of the first section of that name (trimmed, as the writer takes it).
template <typename Visit> void ForEachKey(const std::vector<Line>& lines, const char* section, Visit visit) {
    if (section == nullptr)
        return;
    const std::size_t header = FindSection(lines, Trim(section));
    if (header == std::string::npos)
        return;
    const std::size_t end = SectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const ParsedLine parsed = Parse(lines[i].text);
        // The visitor returns false to stop early and true to go on to the next key line.
        if (parsed.kind == LineKind::Key && !visit(parsed))
            return;
    }
}

// No value means a null name, an unreadable file or an absent key. A key that is present with
// nothing after "=" yields an empty string instead, so ProfileGetString returns "" for it and not
// the default.
std::optional<std::string> FindValue(const std::string& file, const char* section, const char* key) {
    if (section == nullptr || key == nullptr)
        return std::nullopt;
    const auto lines = ReadLines(ProfilePath(file));
    if (!lines)
        return std::nullopt;
    std::optional<std::string> value;
    const std::string_view wanted = Trim(key);
    ForEachKey(*lines, section, [&](const ParsedLine& parsed) {
        if (!EqualsNoCase(parsed.name, wanted))
            return true;
        // Copied, since the view points into lines that are gone when this function returns.
        value = std::string(parsed.value);
        return false;
    });
    return value;
}

// Removes every section of that name, not only the first: lookups use the first one, so a
// remaining duplicate would otherwise take its place. Comments and blank lines up to the next
// header go with it.
bool DeleteSection(std::vector<Line>& lines, std::string_view section) {
    bool changed = false;
    // The search starts afresh after each erase, as the line indexes have shifted.
    for (std::size_t header; (header = FindSection(lines, section)) != std::string::npos;) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                    lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(lines, header)));
        changed = true;
    }
    return changed;
}

// Removes all lines with this key in the first section of the name; a duplicate left behind would
// become the key's value at the next lookup. Later sections with the same name are not touched.
bool DeleteKey(std::vector<Line>& lines, std::string_view section, std::string_view key) {
    const std::size_t header = FindSection(lines, section);
    if (header == std::string::npos)
        return false;
    bool changed = false;
    std::size_t end = SectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end;) {
        const ParsedLine parsed = Parse(lines[i].text);
        if (parsed.kind == LineKind::Key && EqualsNoCase(parsed.name, key)) {
            // The following line moves into position i, so i stays and the section's end moves up
            // by one.
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            --end;
            changed = true;
        } else {
            ++i;
        }
    }
    return changed;
}

// Inserts a new line before `index`, making sure the line before it is ended (a carriage return
// alone ends nothing: the reader splits lines at line feeds).
void InsertLine(std::vector<Line>& lines, std::size_t index, std::string text, const std::string& end) {
    if (index > 0 && lines[index - 1].end.find('\n') == std::string::npos)
        lines[index - 1].end = end;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), Line{std::move(text), end});
}

// Changes the first line with this key, or adds one. A missing section is appended to the end of
// the file together with its key. Section and key must be trimmed and valid, which the public
// writers see to.
void SetKey(std::vector<Line>& lines, std::string_view section, std::string_view key,
            std::string_view value) {
    const std::string end = LineEnd(lines);
    std::string text = std::string(key) + "=" + std::string(value);
    const std::size_t header = FindSection(lines, section);
    if (header == std::string::npos) {
        InsertLine(lines, lines.size(), "[" + std::string(section) + "]", end);
        InsertLine(lines, lines.size(), std::move(text), end);
        return;
    }
    const std::size_t sectionEnd = SectionEnd(lines, header);
    // Tracks where a new key goes: after the last key line, so blank lines and comments before the
    // next header stay below it. With the header at 0, a key at 1 and a blank line at 2, the new
    // line gets index 2; in a section without keys it follows the header.
    std::size_t lastKey = header;
    for (std::size_t i = header + 1; i < sectionEnd; ++i) {
        const ParsedLine parsed = Parse(lines[i].text);
        if (parsed.kind != LineKind::Key)
            continue;
        if (EqualsNoCase(parsed.name, key)) {
            // Only the text is replaced, so the line keeps its own line end. The new text uses the
            // caller's spelling of the key and drops any quotes the old value had.
            lines[i].text = std::move(text);
            return;
        }
        lastKey = i;
    }
    InsertLine(lines, lastKey + 1, std::move(text), end);
}

} // namespace

std::string ProfileGetString(const std::string& file, const char* section, const char* key, const char* def) {
    if (auto value = FindValue(file, section, key))
        return *value;
    return def != nullptr ? def : "";
}

int ProfileGetInt(const std::string& file, const char* section, const char* key, int def) {
    const auto value = FindValue(file, section, key);
    // A missing or empty value gives the default, but a value that does not start with a number
    // gives 0: "abc" is 0 and "12px" is 12.
    if (!value || value->empty())
        return def;
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(value->c_str(), &end, 10);
    if (end == value->c_str())
        return 0;
    // strtol stops at the limits of long for numbers beyond them, and these tests then bring the
    // result into the range of int.
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<int>(number);
}

namespace {

// Reads the file's lines, lets the edit change them (it answers whether anything changed) and
// writes them back when they differ from what the file holds: settings saved as they were cost no
// rewrite. Writers of this process take turns, so that no update is lost between reading and
// renaming.
template <typename Edit> bool EditLines(const std::string& file, Edit edit) {
    static std::mutex writeMutex;
    std::lock_guard<std::mutex> lock(writeMutex);
    const std::string path = ProfilePath(file);
    auto lines = ReadLines(path);
    if (!lines)
        return false;
    // Kept for comparison, because SetKey does not tell whether the text it stored differs from
    // the old one.
    const std::vector<Line> before = *lines;
    // Evaluated left to right: when the edit changed nothing, the result is true without writing.
    // Deleting something absent therefore succeeds, and false here means the file could not be
    // read or written.
    return !edit(*lines) || *lines == before || WriteLines(path, *lines);
}

} // namespace

// Null arguments choose the operation: a null key deletes the section, a null value deletes the
// key, and with both given the key is set.
bool ProfileWriteString(const std::string& file, const char* section, const char* key, const char* value) {
    if (section == nullptr)
        return true; // a flush: nothing is cached
    // A line break in the value would put its remainder on a line of its own, to be parsed as a
    // separate entry.
    if (!ValidSection(section) || (key != nullptr && !ValidKey(key)) ||
        (value != nullptr && HasLineBreak(value)))
        return false;
    return EditLines(file, [&](std::vector<Line>& lines) {
        const std::string_view sectionName = Trim(section);
        if (key == nullptr)
            return DeleteSection(lines, sectionName);
        if (value == nullptr)
            return DeleteKey(lines, sectionName, Trim(key));
        SetKey(lines, sectionName, Trim(key), value);
        return true;
    });
}

bool ProfileWriteStrings(const std::string& file, const char* section,
                         const std::vector<std::pair<std::string, std::string>>& pairs) {
    // Unlike in ProfileWriteString, a null section is refused here and not treated as a flush.
    if (section == nullptr || !ValidSection(section))
        return false;
    // All pairs are checked before the edit begins, so one bad pair leaves the file unchanged. The
    // good ones then go out in a single rewrite.
    for (const auto& [key, value] : pairs) {
        if (!ValidKey(key.c_str()) || HasLineBreak(value.c_str()))
            return false;
    }
    return EditLines(file, [&](std::vector<Line>& lines) {
        // Applied in order, so if a key occurs twice in the pairs, the later value replaces the
        // earlier one.
        for (const auto& [key, value] : pairs)
            SetKey(lines, Trim(section), Trim(key), value.c_str());
        return true;
    });
}

bool ProfileDeleteSection(const std::string& file, const char* section) {
    // The null test comes first because ProfileWriteString answers true for a null section without
    // deleting anything.
    return section != nullptr && ProfileWriteString(file, section, nullptr, nullptr);
}

std::vector<std::string> ProfileGetKeys(const std::string& file, const char* section) {
    std::vector<std::string> keys;
    // Taking the keys from ProfileGetSection gives them in file order, without repeats.
    for (auto& entry : ProfileGetSection(file, section))
        keys.push_back(std::move(entry.first));
    return keys;
}

std::vector<std::pair<std::string, std::string>> ProfileGetSection(const std::string& file,
                                                                   const char* section) {
    std::vector<std::pair<std::string, std::string>> entries;
    const auto lines = ReadLines(ProfilePath(file));
    if (!lines)
        return entries;
    ForEachKey(*lines, section, [&](const ParsedLine& parsed) {
        // A repeated key is skipped whatever its case, so the list shows the first value, the same
        // one that ProfileGetString returns.
        for (const auto& entry : entries) {
            if (EqualsNoCase(entry.first, parsed.name))
                return true;
        }
        entries.emplace_back(std::string(parsed.name), std::string(parsed.value));
        return true;
    });
    return entries;
}

std::vector<std::string> ProfileGetSections(const std::string& file) {
    std::vector<std::string> sections;
    const auto lines = ReadLines(ProfilePath(file));
    if (!lines)
        return sections;
    for (const Line& line : *lines) {
        const ParsedLine parsed = Parse(line.text);
        if (parsed.kind != LineKind::Section)
            continue;
        // Repeated headers are listed once, in the spelling and at the place of the first, which
        // is also the section that lookups read.
        bool seen = false;
        for (const std::string& name : sections)
            seen = seen || EqualsNoCase(name, parsed.name);
        if (!seen)
            sections.emplace_back(parsed.name);
    }
    return sections;
}

} // namespace platform
