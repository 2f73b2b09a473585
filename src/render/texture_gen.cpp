/*
 * Computes images from a name or index, so the same input gives the same pixels. nameHash turns
 * the name into a seed; generateTexture matches words in the name to a material recipe and falls
 * back to a two-colour pattern chosen by the hash. The recipes are functions of x and y that paint
 * runs over a kSize square, many of them mixing colours by lattice noise. Sprites take another
 * path: icon names go to drawIcon, and other names become a grey shape cut out by alpha.
 */
#include "render/texture_gen.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/runtime/math.hpp"
#include "render/icons.hpp"

namespace vr::render {
namespace {

constexpr int kSize = 128;

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }

uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Hue is in turns and wraps, so patterned may add offsets that pass 1. Hue 0.25 at full s and v
// falls in sector 1 with f = 0.5 and gives (0.5, 1, 0).
Rgb hsv(float h, float s, float v) {
    h = h - std::floor(h);
    float i = std::floor(h * 6), f = h * 6 - i;
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (static_cast<int>(i) % 6) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

// Value noise that tiles over `period` cells.
float lattice(int x, int y, uint32_t seed) {
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x8da6b343u) ^ (static_cast<uint32_t>(y) * 0xd8163841u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}
float noise(float x, float y, int period, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // The % operator keeps the sign, so a negative cell needs the second step: -1 over 8 cells
    // gives 7. Wrapping makes the cell past the last one equal the first, which closes the seam.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    auto sm = [](float t) { return t * t * (3 - 2 * t); };
    float a = lattice(wrap(x0), wrap(y0), seed), b = lattice(wrap(x0 + 1), wrap(y0), seed);
    float c = lattice(wrap(x0), wrap(y0 + 1), seed), d = lattice(wrap(x0 + 1), wrap(y0 + 1), seed);
    float u = sm(fx), v = sm(fy);
    return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}
// Fractal noise over the texture, 0..1, tiling at the texture's edge.
float fbm(int px, int py, int baseCells, uint32_t seed) {
    // Four octaves double the cells and halve the weight: 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375,
    // and dividing by that total brings the sum back to 0..1. Each octave passes its own cell
    // count as the period, so it meets itself at the edge.
    float sum = 0, amp = 0.5f, total = 0;
    for (int o = 0, cells = baseCells; o < 4; ++o, cells *= 2) {
        float x = static_cast<float>(px) * static_cast<float>(cells) / kSize;
        float y = static_cast<float>(py) * static_cast<float>(cells) / kSize;
        sum += amp * noise(x, y, cells, seed + static_cast<uint32_t>(o) * 101u);
        total += amp;
        amp *= 0.5f;
    }
    return sum / total;
}

template <class F>
Image paint(F f) {
    Image img;
    img.width = img.height = kSize;
    img.rgba.resize(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Rgb c = f(x, y);
            uint8_t* p = img.px(x, y);
            p[0] = byte(c.r);
            p[1] = byte(c.g);
            p[2] = byte(c.b);
            p[3] = 255;
        }
    return img;
}

bool has(const std::string& lower, std::string_view word) { return lower.find(word) != std::string::npos; }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The two-colour patterns a name can draw.
enum class Pattern { Stripes, Checks, Dots, Zigzag, Diamonds, Waves, Bands, Camo, Count };

// Separate bits of the hash choose the traits: the low three the pattern, since Count is 8, then
// both hues, the second colour's brightness and the repeats. Adding a Pattern changes what
// existing names draw.
Image patterned(uint32_t h) {
    auto kind = static_cast<Pattern>(h % static_cast<uint32_t>(Pattern::Count));
    float hue = static_cast<float>((h >> 8) & 0xff) / 255.0f;
    Rgb a = hsv(hue, 0.75f, 0.9f);
    Rgb b = hsv(hue + 0.35f + static_cast<float>((h >> 16) & 0x3f) / 255.0f, 0.6f, 0.35f + 0.3f * static_cast<float>((h >> 22) & 1));
    int freq = 2 + static_cast<int>((h >> 24) % 4);  // repeats across the tile
    float period = static_cast<float>(kSize) / static_cast<float>(freq);
    return paint([&](int x, int y) {
        float fx = static_cast<float>(x), fy = static_cast<float>(y);
        float u = std::fmod(fx, period) / period, v = std::fmod(fy, period) / period;
        float t = 0;
        switch (kind) {
            case Pattern::Stripes: t = u < 0.5f ? 0.0f : 1.0f; break;
            case Pattern::Checks: t = (u < 0.5f) != (v < 0.5f) ? 1.0f : 0.0f; break;
            case Pattern::Dots: t = std::hypot(u - 0.5f, v - 0.5f) < 0.3f ? 1.0f : 0.0f; break;
            case Pattern::Zigzag: t = std::fmod(v + std::fabs(u - 0.5f), 0.5f) < 0.25f ? 1.0f : 0.0f; break;
            case Pattern::Diamonds: t = std::fabs(u - 0.5f) + std::fabs(v - 0.5f) < 0.35f ? 1.0f : 0.0f; break;
            case Pattern::Waves: t = std::sin((v + 0.1f * std::sin(u * 2 * (2 * kPi))) * 2 * (2 * kPi)) > 0 ? 1.0f : 0.0f; break;
            case Pattern::Bands: t = 0.5f + 0.5f * std::sin(u * (2 * kPi)); break;
            case Pattern::Camo: t = fbm(x, y, freq, h) > 0.5f ? 1.0f : 0.0f; break;
            case Pattern::Count: break;
        }
        return mix(a, b, t);
    });
}

}  // namespace

// FNV-1a with a final mix. The cast makes bytes above 127 hash alike whether char is signed or
// not. Any change here gives existing names new patterns and noise.
uint32_t nameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    // Mix the low bits, which pick the pattern, from all of the hash.
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    return h;
}

Image generateTexture(std::string_view name) {
    std::string n = lowered(name);
    // Words are matched in lower case, but the hash takes the name as given, so Grass and grass
    // share a recipe and differ in noise.
    uint32_t h = nameHash(name);
    // The first match wins, so the order matters: a name with both road and stripe becomes
    // asphalt. The squares are 16 pixels, eight across, an even count that keeps them alternating
    // over the seam.
    if (has(n, "checker") || has(n, "finish"))
        return paint([](int x, int y) { return ((x / 16) + (y / 16)) % 2 ? Rgb{0.95f, 0.95f, 0.95f} : Rgb{0.08f, 0.08f, 0.08f}; });
    if (has(n, "asphalt") || has(n, "road"))
        return paint([h](int x, int y) {
            float g = 0.26f + 0.1f * fbm(x, y, 16, h) + 0.05f * lattice(x, y, h);
            return Rgb{g, g, g * 1.03f};
        });
    if (has(n, "grass"))
        return paint([h](int x, int y) {
            float t = fbm(x, y, 8, h);
            return mix(Rgb{0.18f, 0.42f, 0.12f}, Rgb{0.35f, 0.6f, 0.2f}, t);
        });
    if (has(n, "sand") || has(n, "dirt"))
        return paint([h](int x, int y) {
            float t = fbm(x, y, 8, h);
            return mix(Rgb{0.62f, 0.5f, 0.33f}, Rgb{0.8f, 0.7f, 0.5f}, t);
        });
    if (has(n, "wood"))
        return paint([h](int x, int y) {
            // Eight waves across, bent by up to 1.5 waves of noise. The whole count and the tiling
            // noise together keep the left and right edges matched.
            float grain = std::sin((static_cast<float>(x) / kSize * 8 + 1.5f * fbm(x, y, 4, h)) * (2 * kPi));
            return mix(Rgb{0.45f, 0.28f, 0.14f}, Rgb{0.62f, 0.42f, 0.22f}, 0.5f + 0.5f * grain);
        });
    if (has(n, "brick"))
        return paint([h](int x, int y) {
            int row = y / 16, off = row % 2 ? 16 : 0;
            bool mortar = y % 16 < 2 || (x + off) % 32 < 2;
            // The lattice is asked per brick, not per pixel, so a brick has one tint between 0.85
            // and 1.15. At x = 40, y = 20 the row is 1 and the offset 16, and 56 / 32 gives brick
            // 1.
            Rgb brick = scale(Rgb{0.62f, 0.26f, 0.18f}, 0.85f + 0.3f * lattice((x + off) / 32, row, h));
            return mortar ? Rgb{0.75f, 0.72f, 0.68f} : brick;
        });
    if (has(n, "metal"))
        return paint([h](int x, int y) {
            float g = 0.6f + 0.15f * noise(static_cast<float>(x) / 2, static_cast<float>(y) / 32, 64, h);
            return Rgb{g, g, g * 1.05f};
        });
    if (has(n, "stripe"))
        return paint([](int x, int) { return (x / 16) % 2 ? Rgb{0.95f, 0.95f, 0.95f} : Rgb{0.85f, 0.1f, 0.1f}; });
    return patterned(h);
}

// False for icons and for round or pointing shapes. generateSprite asks this too, so a word added
// here also changes the drawing from a rounded box to a disc.
bool spriteIsSliced(std::string_view name) {
    if (isIconName(name)) return false;
    std::string n = lowered(name);
    for (std::string_view w : {"circle", "round", "coin", "dot", "knob", "handle", "arrow"})
        if (has(n, w)) return false;
    return true;
}

bool isPanelSprite(std::string_view name) {
    std::string n = lowered(name);
    for (std::string_view w : {"panel", "button", "bar", "background", "frame", "fill", "slider", "box", "circle", "round", "coin", "dot",
                               "knob", "handle", "arrow", "pedal", "pad"})
        if (has(n, w)) return true;
    return false;
}

Image generateSprite(std::string_view name) {
    if (isIconName(name)) return drawIcon(name);
    std::string n = lowered(name);
    Image img;
    img.width = img.height = kSpriteSize;
    img.rgba.assign(kSpriteSize * kSpriteSize * 4, 255);
    const float s = static_cast<float>(kSpriteSize);
    // Signed distance to the shape's edge in pixels (negative inside), then a one-pixel soft edge.
    auto coverage = [&](float x, float y) -> float {
        if (has(n, "arrow")) {
            // The larger of two edge values keeps the area inside both: slanted sides meeting at x
            // = 0.81 s and a straight back at x = 0.18 s, so the arrow points toward larger x.
            float d = std::max(std::fabs(y - s / 2) + (x - s / 2) * 0.9f - s * 0.28f, s * 0.18f - x);
            return std::clamp(0.5f - d, 0.0f, 1.0f);
        }
        if (!spriteIsSliced(name)) return std::clamp(0.5f - (std::hypot(x - s / 2, y - s / 2) - (s / 2 - 1)), 0.0f, 1.0f);
        float r = kSpriteBorder;
        // How far the point lies beyond the inner box, 0 inside it, so the length of (qx, qy)
        // rounds the corners. Along a straight side the outermost pixel gets coverage 0 and the
        // next one 1.
        float qx = std::max(std::fabs(x - s / 2) - (s / 2 - r), 0.0f), qy = std::max(std::fabs(y - s / 2) - (s / 2 - r), 0.0f);
        return std::clamp(0.5f - (std::hypot(qx, qy) - (r - 1)), 0.0f, 1.0f);
    };
    for (int y = 0; y < kSpriteSize; ++y)
        for (int x = 0; x < kSpriteSize; ++x) {
            float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            // A faint top-lit gradient so panels and buttons read as raised.
            float shade = 0.9f + 0.1f * fy / s;
            uint8_t* p = img.px(x, y);
            p[0] = p[1] = p[2] = byte(shade);
            p[3] = byte(coverage(fx, fy));
        }
    return img;
}

// Soft grey between 0.72 and 1, from noise that starts at two cells across, so its patches are
// broad. The index is part of the hashed text and so varies the seed.
Image generateLightmap(int index) {
    uint32_t seed = nameHash("lightmap" + std::to_string(index));
    return paint([seed](int x, int y) {
        float t = 0.72f + 0.28f * fbm(x, y, 2, seed);
        return Rgb{t, t, t};
    });
}

}  // namespace vr::render
