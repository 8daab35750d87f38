#pragma once

namespace tw {

// The program: parses the command line, then runs the editor window or a command-line task.
int runApplication(int argc, char **argv);

} // namespace tw
