// Start-up: builds the shell with its command sets and runs it until the window closes.
#pragma once

#include "shell/result.hpp"

namespace corvel::app {

/// Runs the application; the error describes why it could not start or go on.
result<void> run(int argc, char** argv);

}  // namespace corvel::app
