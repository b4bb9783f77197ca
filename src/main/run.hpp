// The program entry: builds the shell, registers the plugins, the start-up hook and the
// command dispatcher, and runs the window's event loop.
#pragma once

namespace dv {

// Returns only by ending the process.
int run(int argc, char** argv);

}  // namespace dv
