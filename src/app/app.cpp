#include "app/app.hpp"

#include <cstdio>

namespace vr::app {
int run(int, char**) {
    std::puts("veloroad: headless build (the window is not built yet)");
    return 0;
}
}  // namespace vr::app
