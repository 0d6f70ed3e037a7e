#pragma once

#include <string>
#include <vector>

// What the editor's command line asks for: `tamblin [FILE.anm]`, or its usage or version.
class CommandLine {
public:
    enum class Action { Start, Help, Version };

    // Reads the arguments after the program's name (Qt's own options already taken out). The first
    // argument that is not an option names the animation to open, "--" ends the options, --help and
    // --version win over everything else. An option the editor does not know is reported, and then no
    // file is opened: the editor starts as without arguments rather than guess what was meant.
    static CommandLine Parse(const std::vector<std::string>& args);

    // The text of --help.
    static const char* Usage();
    // "tamblin 0.1", the version of the build.
    static std::string VersionText();

    Action action = Action::Start;
    // The animation to open; empty for the start dialog.
    std::string file;
    // One line for standard error per option not understood: "unknown option -p".
    std::vector<std::string> errors;
};
