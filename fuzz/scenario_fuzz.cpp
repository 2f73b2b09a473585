// Scenario scripts: any text plays against the runner fixture within a small
// frame budget and ends in one of the runner's three outcomes, with the
// closing count line and, on a script error, a message naming the line.
#include <memory>
#include <sstream>

#include "app/runner.hpp"
#include "content/scene_table.hpp"
#include "game/game_state.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/runtime/utc_clock.hpp"
#include "platform/services.hpp"
#include "platform/settings/settings.hpp"
#include "platform/store/progress_store.hpp"

using namespace vr;

namespace {
constexpr long kFrameBudget = 1500;  // 25 s of play at 60 frames a second
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    ProgressStore::instance().resetForTests();
    Settings::current() = Settings{};
    std::filesystem::path dir = fuzz::freshFolder("scenario");

    std::ostringstream out, err;
    int status = 0;
    {
        auto launch = [&](UtcTime start) {
            auto rt = std::make_unique<Runtime>();
            installServices(*rt, dir.string());
            UtcClock::of(*rt).followRuntime(start);
            content::registerScenes(*rt);
            return rt;
        };
        std::unique_ptr<Runtime> rt = launch(UtcTime{} + std::chrono::hours(24 * 365 * 57));
        app::Options options;
        options.headless = true;
        app::AppContext ctx{*rt, options, dir.string()};
        ctx.frameBudget = kFrameBudget;
        // A restart ends this launch as the app's does and starts another on the same folder.
        ctx.relaunch = [&]() -> Runtime& {
            UtcTime now = UtcClock::of(*rt).now();
            if (!ctx.quitNotified) rt->appQuit();
            rt.reset();
            game::resetGameState();
            rt = launch(now);
            return *rt;
        };
        if (!rt->loadScene("Fixture Runner")) fuzz::broken("the runner fixture does not load");
        rt->frame(1.0 / 60);
        status = app::runScriptText(ctx, fuzz::bytes(data, size), out, err);
        if (!ctx.quitNotified) ctx.runtime().appQuit();
    }

    if (status < 0 || status > 2) fuzz::broken("exit status " + std::to_string(status));
    std::string report = out.str();
    size_t last = report.rfind('\n', report.size() >= 2 ? report.size() - 2 : 0);
    std::string closing = report.substr(last == std::string::npos ? 0 : last + 1);
    int passed = -1, failed = -1;
    char tail = 0;
    if (std::sscanf(closing.c_str(), "%d passed, %d failed%c", &passed, &failed, &tail) != 3 || tail != '\n')
        fuzz::broken("no closing count line: " + closing);
    if ((status == 1) != (failed > 0 && status != 2)) fuzz::broken("the exit status does not follow the count");
    if (status == 2 && err.str().rfind("line ", 0) != 0) fuzz::broken("a script error without its line: " + err.str());
    return 0;
}
