// The program's arguments. A switch is a whole argument "-Name", compared without regard to case;
// every other argument names a file (a path may hold "/Defaults" or begin with a hyphen and still
// be a file: only the switches below are switches).
#pragma once

#include <string>
#include <vector>

struct CommandLineInfo {
    bool defaults = false;    // -Defaults: a quiet start with the defaults
    bool regServer = false;   // -RegServer: register the file types and end
    bool unregServer = false; // -UnregServer: remove the registration and end
    bool embedding = false;   // -Embedding: started to serve an embedded drawing
    bool automation = false;  // -Automation: started by a script
    std::string file;         // the first file named, or empty
    std::vector<std::string> otherFiles;

    // The start was made by the user (not for an embedded drawing, a script or the registration).
    bool IsUserStart() const { return !embedding && !automation && !regServer && !unregServer; }
    // No splash window and no tip of the day.
    bool IsQuietStart() const { return defaults || !file.empty() || !IsUserStart(); }
};

// The arguments after the program's name.
CommandLineInfo ParseCommandLine(const std::vector<std::string>& args);
