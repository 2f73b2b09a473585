#pragma once
// The game's entry point: command line, headless loop, window loop and the
// scenario runner.
namespace vr::app {
int run(int argc, char** argv);
}
