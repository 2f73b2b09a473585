/*
 * Sorts the registered scenes and adds them to the runtime, the game scenes first so that their
 * place matches their index.
 */
#include "content/scene_table.hpp"

#include <algorithm>

namespace vr::content {

void registerScenes(Runtime& rt) {
    auto games = GameScenes::items();
    std::sort(games.begin(), games.end(), [](const GameScene& a, const GameScene& b) { return a.index < b.index; });
    int expected = 0;
    for (const auto& g : games) {
        // With indices 0, 1, 1, 3 the second 1 is skipped, and so is 3, because expected stays at
        // 2.
        if (g.index != expected) {
            log::error("scene table: scene \"" + g.name + "\" has index " + std::to_string(g.index) +
                       ", expected " + std::to_string(expected) + "; skipped");
            continue;
        }
        rt.addScene(g.name, g.build);
        ++expected;
    }
    auto fixtures = FixtureScenes::items();
    std::sort(fixtures.begin(), fixtures.end(),
              [](const FixtureScene& a, const FixtureScene& b) { return a.name < b.name; });
    for (const auto& f : fixtures) rt.addScene(f.name, f.build);
}

}  // namespace vr::content
