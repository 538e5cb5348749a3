// The tool factory of the drawing views: the tool commands (32768-35999 and the fence selection
// 38174) and the constructors of their tools. A command whose tool is not part of the program yet
// has its row without a constructor: it builds nothing and says so.
#pragma once

#include <cstddef>

class CTool;

struct ToolFactoryEntry {
    unsigned id;
    const char* toolClass;
    // Null while the tool does not exist.
    CTool* (*construct)(int argument);
    int argument;
};

// The rows in command order.
const ToolFactoryEntry* ToolFactoryTable(std::size_t* count);
// The row of the command, or null.
const ToolFactoryEntry* FindToolFactoryEntry(unsigned id);
// The tool of the command, or null (an id without a row or without a constructor, or no memory).
CTool* ConstructToolForCommand(unsigned id);
// As ConstructToolForCommand, for the tool manager (its idle start of the Single Line tool).
CTool* ConstructToolForCommandId(int id);
// Whether the command-UI update enables the tool command (the enable ranges).
bool IsToolCommandEnabled(unsigned id);
// The tool commands: 32768-35999 and 38174.
inline bool IsToolCommand(unsigned id) {
    return (id >= 32768 && id <= 35999) || id == 38174;
}
