/*
 * Turns the editor's arguments into one action, one file name and a list of error lines, and
 * supplies the texts printed for --help and --version.
 */
#include "CommandLine.h"

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine line;
    bool options = true;
    for (const std::string& arg : args) {
        // After "--", options stays false, so a later "-x" or a second "--" is treated as a file
        // name like any other argument.
        if (options && arg == "--") {
            options = false;
        } else if (options && !arg.empty() && arg[0] == '-') {
            if (arg == "--help" || arg == "-h") {
                // The action changes only from Start, so the first of --help and --version wins:
                // "--version --help" stays Version.
                line.action = line.action == Action::Start ? Action::Help : line.action;
            } else if (arg == "--version") {
                line.action = line.action == Action::Start ? Action::Version : line.action;
            } else {
                line.errors.push_back("unknown option " + arg);
            }
        } else if (line.file.empty()) {
            line.file = arg;
        }
    }
    // Errors clear the file but leave the action alone, so "-p --help" still asks for help.
    if (!line.errors.empty()) {
        line.file.clear();
    }
    return line;
}

const char* CommandLine::Usage() {
    return "Usage: tamblin [FILE.anm]\n"
           "\n"
           "Opens the animation FILE.anm in the editor; without a file the start dialog offers a new\n"
           "animation, an animation to open and the recent files.\n"
           "\n"
           "Options:\n"
           "  --help      show this text\n"
           "  --version   show the version\n"
           "  --          what follows is a file name, even when it starts with \"-\"\n"
           "Qt's own options, such as -platform, are taken too.\n";
}

std::string CommandLine::VersionText() {
    return std::string("tamblin ") + TAMBLIN_VERSION;
}
