// The UI model's cost per frame and per pointer event on a busy HUD.
#include <benchmark/benchmark.h>

#include "platform/services.hpp"
#include "platform/ui/ui.hpp"

namespace vr {
namespace {

// A canvas with `buttons` labelled buttons in a grid, under a few panels.
void buildHud(Runtime& rt, int buttons) {
    SceneObject* canvas = rt.create("Canvas");
    canvas->add<ui::Canvas>();
    auto* scaler = canvas->add<ui::CanvasScaler>();
    scaler->uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    SceneObject* panel = rt.create("Panel", canvas);
    ui::rectOf(*panel).stretch();
    panel->add<ui::CanvasGroup>();
    for (int i = 0; i < buttons; ++i) {
        SceneObject* b = rt.create("Button" + std::to_string(i), panel);
        // Nine buttons to a row, in steps of 110 across and 70 between rows. For i = 13 the column
        // is 4 and the row 1, giving 60 + 440 = 500 and 40 + 70 = 110. The 100 by 60 size leaves
        // gaps of 10 both ways, so neighbours do not overlap.
        ui::rectOf(*b).place({0, 0}, {100, 60}, {60.0f + 110.0f * static_cast<float>(i % 9), 40.0f + 70.0f * static_cast<float>(i / 9)});
        auto* btn = b->add<ui::Button>();
        btn->targetGraphic = b->add<ui::Image>();
        btn->onClick.addListener([] {});
        SceneObject* label = rt.create("Label", b);
        ui::rectOf(*label).stretch();
        label->add<ui::Text>()->text = "Button";
    }
}

void BM_FrameWithHud(benchmark::State& state) {
    Runtime rt;
    installServices(rt);
    buildHud(rt, static_cast<int>(state.range(0)));
    // One frame is run untimed, so work done only on the first frame after the HUD is built stays
    // out of the measured loop.
    rt.frame(1.0 / 60);
    for (auto _ : state) rt.frame(1.0 / 60);
}
BENCHMARK(BM_FrameWithHud)->Arg(50)->Arg(200);

void BM_PointerTarget(benchmark::State& state) {
    Runtime rt;
    installServices(rt);
    buildHud(rt, static_cast<int>(state.range(0)));
    rt.frame(1.0 / 60);
    ui::UiSystem& ui = ui::UiSystem::of(rt);
    // Nothing uses the result, so DoNotOptimize keeps the compiler from dropping the lookup that
    // is being timed.
    for (auto _ : state) benchmark::DoNotOptimize(ui.pointerTarget({600, 500}));
}
BENCHMARK(BM_PointerTarget)->Arg(50)->Arg(200);

}  // namespace
}  // namespace vr

BENCHMARK_MAIN();
