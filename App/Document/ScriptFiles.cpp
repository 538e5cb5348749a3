/*
 * Supplies the file filter for BASIC scripts and pulls a one-line description out of a script's
 * first comment. The reader takes the file byte by byte and stops once the description is
 * complete, so the rest of a long script is not scanned.
 */
#include "Document/ScriptFiles.h"

#include <cstdio>
#include <memory>

#include "Resources/ResourceIds.h"
#include "platform/UiResources.h"

namespace {

constexpr size_t kMaxDescription = 255;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

void GetScriptFileFilter(std::string& pattern, std::string& filter) {
    pattern = "*.bas";
    filter = ui::LoadResString(kdw::kIdsBasicFilesFilter) + ui::LoadResString(kdw::kIdsAllFilesFilter);
}

void ReadScriptDescription(const std::string& path, std::string& description) {
    description.clear();
    if (path.empty())
        return;
    // Each return below closes the file through FileCloser; the null pointer of a failed fopen
    // does not reach the closer.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return;
    std::FILE* in = file.get();
    bool block = false;
    int c = 0;
    // The first comment mark.
    for (;;) {
        c = std::fgetc(in);
        if (c == EOF)
            return;
        if (c == '\'')
            break;
        if (c == '/') {
            const int next = std::fgetc(in);
            if (next == '/')
                break;
            if (next == '*') {
                block = true;
                break;
            }
            if (next == EOF)
                return;
        }
    }
    do
        c = std::fgetc(in);
    while (c == ' ' || c == '\t');
    while (c != EOF && c != '\n' && c != '\r' && description.size() < kMaxDescription) {
        if (block && c == '*') {
            const int next = std::fgetc(in);
            if (next == '/')
                break;
            description.push_back('*');
            c = next;
            continue;
        }
        description.push_back(static_cast<char>(c));
        c = std::fgetc(in);
    }
}
