/*
 * Sorts the arguments into switch flags and file names. Each argument is compared with a table
 * that pairs a switch name with the member it sets, so a further switch needs one row and one
 * field. Switches may stand anywhere among the files.
 */
#include "Shell/CommandLine.h"

#include "platform/UiText.h"

CommandLineInfo ParseCommandLine(const std::vector<std::string>& args) {
    CommandLineInfo info;
    struct Switch {
        const char* name;
        bool CommandLineInfo::*flag;
    };
    static const Switch kSwitches[] = {
        {"Defaults", &CommandLineInfo::defaults},     {"RegServer", &CommandLineInfo::regServer},
        {"UnregServer", &CommandLineInfo::unregServer}, {"Embedding", &CommandLineInfo::embedding},
        {"Automation", &CommandLineInfo::automation},
    };
    for (const std::string& arg : args) {
        bool isSwitch = false;
        // A lone "-" is too short for a switch and is taken as a file.
        if (arg.size() > 1 && arg[0] == '-') {
            for (const Switch& s : kSwitches) {
                if (ui::EqualsNoCase(std::string_view(arg).substr(1), s.name)) {
                    info.*(s.flag) = true;
                    isSwitch = true;
                    break;
                }
            }
        }
        if (isSwitch || arg.empty())
            continue;
        // "-Defaults a b" sets the flag, makes "a" the file and puts "b" in otherFiles.
        if (info.file.empty())
            info.file = arg;
        else
            info.otherFiles.push_back(arg);
    }
    return info;
}
