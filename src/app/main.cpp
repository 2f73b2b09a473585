/*
 * Passes the command line to the app and returns its exit code.
 */
#include "app/app.hpp"

int main(int argc, char** argv) { return vr::app::run(argc, argv); }
