/*
 * Draws the UI's icons from code, with no picture files. Small functions build shapes as signed
 * distances, which combine by minimum and maximum; a painter turns each distance into smooth pixel
 * coverage and lays the shapes over one another. A table ties a name to the function that paints
 * it, and drawing an icon means finding its entry, running it on a fresh painter and converting
 * the result to 8-bit RGBA. Within an entry the order of the fills matters, since later ones cover
 * earlier ones.
 */
#include "render/icons.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>

#include "platform/runtime/math.hpp"

namespace vr::render {
namespace {

// ---------------------------------------------------------------- shapes
// Signed distances in icon units: the picture spans -1..1 on both axes, y up;
// negative inside.

struct P {
    float x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, float s) { return {a.x * s, a.y * s}; }
float dot(P a, P b) { return a.x * b.x + a.y * b.y; }
float len(P a) { return std::sqrt(dot(a, a)); }

using Sdf = std::function<float(P)>;

Sdf circle(P c, float r) {
    return [=](P p) { return len(p - c) - r; };
}
// `half` is the full half-size, rounding included: with half.x 0.2 and round 0.05 a core reaching
// 0.15 is grown by 0.05, so the side still lies at 0.2. `round` should not exceed the smaller
// half; equal to it, the box becomes a pill.
Sdf box(P c, P half, float round = 0) {
    return [=](P p) {
        P q{std::fabs(p.x - c.x) - half.x + round, std::fabs(p.y - c.y) - half.y + round};
        P o{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        // The first term is the distance outside the core, the second the negative depth inside
        // it; one of them is zero at any point.
        return len(o) + std::min(std::max(q.x, q.y), 0.0f) - round;
    };
}
// A stroke with round ends that reach r beyond a and b. The two points must differ, as the squared
// length between them is a divisor.
Sdf segment(P a, P b, float r) {
    return [=](P p) {
        P pa = p - a, ba = b - a;
        float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
        return len(pa - ba * h) - r;
    };
}
// The band covers halfWidth to each side of r: r 0.72 with 0.12 runs from 0.6 to 0.84.
Sdf ring(P c, float r, float halfWidth) {
    return [=](P p) { return std::fabs(len(p - c) - r) - halfWidth; };
}
// Any simple polygon, corners in order; `round` softens its corners.
Sdf polygon(std::vector<P> v, float round = 0) {
    return [v = std::move(v), round](P p) {
        // d holds the squared distance to the nearest edge, so a single root at the end is enough;
        // s is the sign, starting outside. At least one corner is required, and neighbouring
        // corners must differ.
        float d = dot(p - v[0], p - v[0]), s = 1;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            P e = v[j] - v[i], w = p - v[i];
            P b = w - e * std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
            d = std::min(d, dot(b, b));
            bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
            // Flips the sign for each edge crossed at the point's height on one side of it, so an
            // odd count means inside. Upward and downward edges are both handled, so the corners
            // may run either way round. Pairing >= with < keeps a corner shared by two edges from
            // counting twice.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        // Unlike in box(), rounding grows the shape: its edges move out by `round`.
        return s * std::sqrt(d) - round;
    };
}
// Corners alternate between the outer and inner radius, anticlockwise from straight up: five
// points give ten corners 36 degrees apart. `turn` is in radians.
std::vector<P> starPoints(P c, float outer, float inner, int points, float turn = 0) {
    std::vector<P> v;
    for (int i = 0; i < points * 2; ++i) {
        float a = kPi / 2 + turn + static_cast<float>(i) * kPi / static_cast<float>(points);
        float r = i % 2 ? inner : outer;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return v;
}
// A negative `inner` stands for 0.45 of the outer radius, so an outer radius of 0.42 gets 0.189.
Sdf star(P c, float outer, float inner = -1, float round = 0.04f) {
    return polygon(starPoints(c, outer, inner < 0 ? outer * 0.45f : inner, 5), round);
}
Sdf heart(P c, float size) {
    return [=](P p) {
        // Folds the heart onto its right half and scales it to unit size. There the tip sits at
        // the origin and the lobes top out near 1.10, so the shift of 0.55 puts the middle of its
        // height at c.
        P q{std::fabs(p.x - c.x) / size, (p.y - c.y) / size + 0.55f};
        float d;
        // Above the line x + y = 1 the nearest outline is the lobe's circle. Below it, it is the
        // notch at (0, 1) or the slanted side x = y, whichever is nearer, and the sign tells which
        // side of that slope the point is on.
        if (q.y + q.x > 1) d = len(q - P{0.25f, 0.75f}) - std::sqrt(2.0f) / 4;
        else {
            float m = 0.5f * std::max(q.x + q.y, 0.0f);
            d = std::sqrt(std::min(dot(q - P{0, 1}, q - P{0, 1}), dot(q - P{m, m}, q - P{m, m}))) * (q.x - q.y > 0 ? 1.0f : -1.0f);
        }
        // Back from unit size to icon units; otherwise outlines would come out the wrong width.
        return d * size;
    };
}
// Turns the shape anticlockwise about c by turning the sample point the other way, hence the minus
// sign.
Sdf rotated(Sdf f, P c, float degrees) {
    float a = -degrees * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    return [=](P p) {
        P d = p - c;
        return f({c.x + d.x * cs - d.y * sn, c.y + d.x * sn + d.y * cs});
    };
}
// The nearest shape wins. Shapes joined here and filled once share one outline around their common
// silhouette; filled one by one, each outline would cut across the shapes before it. An empty list
// gives a distance so large that nothing is painted.
Sdf unite(std::initializer_list<Sdf> fs) {
    std::vector<Sdf> v(fs);
    return [v](P p) {
        float d = 1e9f;
        for (const Sdf& f : v) d = std::min(d, f(p));
        return d;
    };
}
// Keeps what is inside a and outside b, by negating b's distance.
Sdf cut(Sdf a, Sdf b) {
    return [=](P p) { return std::max(a(p), -b(p)); };
}
Sdf within(Sdf a, Sdf b) {
    return [=](P p) { return std::max(a(p), b(p)); };
}
// The half-plane on the side of `n` through point c.
Sdf side(P c, P n) {
    // The normal may have any length but zero; dividing by it keeps the result a distance in icon
    // units.
    float l = len(n);
    return [=](P p) { return -dot(p - c, n * (1 / l)); };
}

// ---------------------------------------------------------------- painting

struct Rgb {
    float r, g, b;
};
Rgb darker(Rgb c, float f = 0.38f) { return {c.r * f, c.g * f, c.b * f}; }

constexpr Rgb kWhite{0.97f, 0.98f, 1.0f};
constexpr Rgb kInk{0.1f, 0.12f, 0.17f};  // outline of the white icons
constexpr Rgb kGold{1.0f, 0.78f, 0.16f};
constexpr Rgb kGoldLight{1.0f, 0.92f, 0.5f};
constexpr Rgb kRed{0.9f, 0.2f, 0.24f};
constexpr Rgb kBlue{0.2f, 0.5f, 0.95f};
constexpr Rgb kGreen{0.25f, 0.75f, 0.35f};

constexpr float kOutline = 5.0f;  // pixels at kIconSize: about 2 dp where an icon shows at 48 to 64 dp

// Holds the picture as premultiplied floats, so many layers can be blended without rounding at
// each step; image() converts at the end. Row 0 is the bottom of the icon, because y grows upward
// with the row.
class Painter {
public:
    Painter() : rgba_(static_cast<size_t>(kIconSize * kIconSize) * 4, 0.0f) {}
    // A filled shape over what is there, with an outline of `outline` pixels
    // outside it (0: none); lit a little from the top.
    void fill(const Sdf& f, Rgb c, float outline = kOutline, Rgb edge = {-1, 0, 0}, float alpha = 1) {
        // A negative red marks an edge colour that was not given. Near-white fills then get the
        // dark ink (kWhite adds up to 2.95, over the 2.6 limit), others a darker shade of
        // themselves.
        if (edge.r < 0) edge = c.r + c.g + c.b > 2.6f ? kInk : darker(c);
        const float unitsPerPixel = 2.0f / kIconSize;
        for (int y = 0; y < kIconSize; ++y)
            for (int x = 0; x < kIconSize; ++x) {
                // Samples at the pixel's centre, hence the half.
                P p{(static_cast<float>(x) + 0.5f) * unitsPerPixel - 1, (static_cast<float>(y) + 0.5f) * unitsPerPixel - 1};
                float d = f(p) / unitsPerPixel;  // pixels
                // Coverage is already zero half a pixel beyond the outline, so these pixels can be
                // skipped.
                if (d > outline + 1) continue;
                float* o = &rgba_[static_cast<size_t>((y * kIconSize + x) * 4)];
                // Coverage falls from 1 to 0 across one pixel centred on the border: for an
                // outline of 5 it is 1 at d = 4.5, one half at 5 and 0 at 5.5. The edge colour is
                // also laid under the fill, so the fill's soft border blends into the outline and
                // not into what lies behind.
                if (outline > 0) over(o, edge, std::clamp(outline + 0.5f - d, 0.0f, 1.0f) * alpha);
                // Brightness runs from 0.92 at the bottom of the icon to 1.04 at the top; image()
                // clamps what goes over 1.
                float lit = 0.92f + 0.12f * (p.y + 1) / 2;
                over(o, {c.r * lit, c.g * lit, c.b * lit}, std::clamp(0.5f - d, 0.0f, 1.0f) * alpha);
            }
    }
    Image image() const {
        Image img;
        img.width = img.height = kIconSize;
        img.rgba.resize(rgba_.size());
        for (size_t i = 0; i < rgba_.size(); i += 4) {
            // Where nothing was painted alpha is 0, and the colour is stored as black instead of
            // being divided by zero.
            float a = rgba_[i + 3];
            // Stored straight (not premultiplied), as the UI shader blends.
            for (int k = 0; k < 3; ++k)
                img.rgba[i + static_cast<size_t>(k)] = static_cast<uint8_t>(std::lround(std::clamp(a > 0 ? rgba_[i + static_cast<size_t>(k)] / a : 0.0f, 0.0f, 1.0f) * 255));
            img.rgba[i + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
        return img;
    }

private:
    // Premultiplied "over".
    static void over(float* o, Rgb c, float a) {
        if (a <= 0) return;
        // The colour is weighted by its alpha on entry: a red of 1 at alpha 0.5 over an empty
        // pixel stores 0.5 and 0.5, and image() divides them back to 1.
        o[0] = c.r * a + o[0] * (1 - a);
        o[1] = c.g * a + o[1] * (1 - a);
        o[2] = c.b * a + o[2] * (1 - a);
        o[3] = a + o[3] * (1 - a);
    }
    std::vector<float> rgba_;
};

// ---------------------------------------------------------------- the set

void speaker(Painter& pt) {
    // The body shared by the sound-on and sound-off icons, kept to the left so that waves or a
    // cross fit on the right.
    pt.fill(unite({box({-0.52f, 0}, {0.2f, 0.24f}, 0.05f), polygon({{-0.42f, 0.24f}, {0.02f, 0.6f}, {0.02f, -0.6f}, {-0.42f, -0.24f}}, 0.04f)}),
            kWhite);
}

// The left arrow is the right one with x negated. That reverses the order of the corners, which
// polygon() accepts.
void arrow(Painter& pt, bool right) {
    float s = right ? 1.0f : -1.0f;
    pt.fill(polygon({{-0.72f * s, 0.2f}, {0.05f * s, 0.2f}, {0.05f * s, 0.55f}, {0.75f * s, 0}, {0.05f * s, -0.55f}, {0.05f * s, -0.2f}, {-0.72f * s, -0.2f}},
                    0.06f),
            kWhite);
}

using Draw = void (*)(Painter&);

// Built on the first call and kept for the program's life. Names are views of string literals, so
// they stay valid, and the painting functions are plain pointers, so their lambdas cannot capture.
// The order here is the order iconNames() reports.
const std::vector<std::pair<std::string_view, Draw>>& table() {
    static const std::vector<std::pair<std::string_view, Draw>> t = {
        {"icon_coin",
         [](Painter& pt) {
             pt.fill(circle({0, 0}, 0.86f), kGoldLight, kOutline, {0.55f, 0.36f, 0.05f});
             pt.fill(circle({0, 0}, 0.66f), kGold, 0);
             pt.fill(star({0, -0.02f}, 0.42f), kGoldLight, 2.5f, {0.72f, 0.48f, 0.06f});
         }},
        {"icon_clock",
         [](Painter& pt) {
             // Painted before the face, which then hides the inner ends of the knob and the
             // button.
             pt.fill(unite({box({0, 0.86f}, {0.16f, 0.1f}, 0.04f), segment({0.56f, 0.62f}, {0.7f, 0.76f}, 0.09f)}), kBlue);
             // The 10-pixel outline, twice the usual, serves as the clock's blue rim.
             pt.fill(circle({0, -0.04f}, 0.8f), kWhite, 10, kBlue);
             for (int i = 0; i < 12; ++i) {
                 float a = static_cast<float>(i) * kPi / 6;
                 // Every third mark starts further in, at 0.56 instead of 0.64, so the quarter
                 // hours are longer.
                 float r0 = i % 3 ? 0.64f : 0.56f;
                 pt.fill(segment({r0 * std::cos(a), -0.04f + r0 * std::sin(a)}, {0.7f * std::cos(a), -0.04f + 0.7f * std::sin(a)}, 0.025f),
                         {0.15f, 0.3f, 0.6f}, 0);
             }
             pt.fill(segment({0, -0.04f}, {0, 0.48f}, 0.065f), kInk, 0);
             pt.fill(segment({0, -0.04f}, {0.34f, -0.2f}, 0.065f), kInk, 0);
             pt.fill(circle({0, -0.04f}, 0.1f), kRed, 0);
         }},
        {"icon_life",
         [](Painter& pt) {
             pt.fill(heart({0, -0.02f}, 1.18f), kRed);
             // The rounding equals the half-height, which makes this highlight a pill.
             pt.fill(rotated(box({-0.38f, 0.34f}, {0.14f, 0.08f}, 0.08f), {-0.38f, 0.34f}, 40), {1, 0.75f, 0.78f}, 0);
         }},
        {"icon_pause",
         [](Painter& pt) {
             pt.fill(unite({box({-0.3f, 0}, {0.17f, 0.62f}, 0.07f), box({0.3f, 0}, {0.17f, 0.62f}, 0.07f)}), kWhite);
         }},
        {"icon_play", [](Painter& pt) { pt.fill(polygon({{-0.42f, 0.62f}, {0.66f, 0}, {-0.42f, -0.62f}}, 0.1f), kWhite); }},
        {"icon_camera",
         [](Painter& pt) {
             pt.fill(unite({box({0, -0.08f}, {0.82f, 0.52f}, 0.14f), box({-0.1f, 0.5f}, {0.3f, 0.16f}, 0.06f)}), kWhite);
             pt.fill(circle({0.02f, -0.08f}, 0.38f), kInk, 0);
             pt.fill(circle({0.02f, -0.08f}, 0.26f), {0.3f, 0.6f, 0.95f}, 0);
             pt.fill(circle({-0.06f, 0.0f}, 0.08f), kWhite, 0);
             pt.fill(circle({0.6f, 0.26f}, 0.08f), kRed, 0);
         }},
        {"icon_bell",
         [](Painter& pt) {
             // The clapper and the top knob go first, so the bell's body covers the parts that
             // reach into it.
             pt.fill(circle({0, -0.66f}, 0.17f), kGold);
             pt.fill(circle({0, 0.74f}, 0.12f), kGold);
             pt.fill(unite({circle({0, 0.18f}, 0.46f), polygon({{-0.46f, 0.18f}, {0.46f, 0.18f}, {0.62f, -0.42f}, {-0.62f, -0.42f}}),
                            box({0, -0.46f}, {0.78f, 0.1f}, 0.08f)}),
                     kGold);
             pt.fill(rotated(box({-0.2f, 0.3f}, {0.07f, 0.2f}, 0.07f), {-0.2f, 0.3f}, 25), kGoldLight, 0);
         }},
        {"icon_steering",
         [](Painter& pt) {
             pt.fill(unite({ring({0, 0}, 0.72f, 0.12f), circle({0, 0}, 0.2f), segment({0, 0}, {-0.68f, 0.08f}, 0.1f), segment({0, 0}, {0.68f, 0.08f}, 0.1f),
                            segment({0, 0}, {0, -0.7f}, 0.1f)}),
                     kWhite);
         }},
        {"icon_tilt",
         [](Painter& pt) {
             // The half-plane keeps only the part of the ring above y = 0.35. The ring's middle
             // line crosses that height at x = 0.72 either side, within the base of each arrowhead
             // below (0.6 to 0.95).
             pt.fill(within(ring({0, 0}, 0.8f, 0.07f), side({0, 0.35f}, {0, 1})), kWhite, 4);
             pt.fill(polygon({{-0.95f, 0.35f}, {-0.6f, 0.35f}, {-0.78f, 0.08f}}), kWhite, 4);
             pt.fill(polygon({{0.95f, 0.35f}, {0.6f, 0.35f}, {0.78f, 0.08f}}), kWhite, 4);
             pt.fill(rotated(box({0, -0.12f}, {0.32f, 0.58f}, 0.1f), {0, -0.12f}, -22), kWhite);
             // Turned about the centre of the box behind it, not its own, so the two stay aligned
             // at any angle.
             pt.fill(rotated(box({0, -0.08f}, {0.22f, 0.42f}, 0.03f), {0, -0.12f}, -22), {0.3f, 0.6f, 0.95f}, 0);
         }},
        {"icon_hand",
         [](Painter& pt) {
             Rgb skin{1.0f, 0.86f, 0.7f};
             // The cuff comes first, and the palm overlaps its upper edge.
             pt.fill(box({0.1f, -0.84f}, {0.34f, 0.14f}, 0.05f), kBlue);
             pt.fill(unite({segment({-0.14f, -0.05f}, {-0.14f, 0.72f}, 0.15f), box({0.1f, -0.36f}, {0.38f, 0.4f}, 0.2f),
                            segment({0.12f, -0.02f}, {0.12f, 0.16f}, 0.13f), segment({0.36f, -0.06f}, {0.36f, 0.08f}, 0.12f),
                            segment({-0.32f, -0.36f}, {-0.56f, -0.06f}, 0.13f)}),
                     skin, kOutline, {0.35f, 0.22f, 0.14f});
             pt.fill(box({-0.14f, 0.66f}, {0.08f, 0.08f}, 0.06f), {1, 0.95f, 0.9f}, 0);
         }},
        {"icon_lock",
         [](Painter& pt) {
             // The legs stand at the ring's radius and are as thick as the ring, so arch and legs
             // join evenly. They end at -0.1, below the gold body's top at 0.1, which is painted
             // over them.
             pt.fill(unite({within(ring({0, 0.18f}, 0.36f, 0.1f), side({0, 0.18f}, {0, 1})), segment({-0.36f, 0.18f}, {-0.36f, -0.1f}, 0.1f),
                            segment({0.36f, 0.18f}, {0.36f, -0.1f}, 0.1f)}),
                     {0.78f, 0.8f, 0.85f});
             pt.fill(box({0, -0.36f}, {0.62f, 0.46f}, 0.12f), kGold);
             pt.fill(unite({circle({0, -0.26f}, 0.12f), polygon({{-0.06f, -0.3f}, {0.06f, -0.3f}, {0.1f, -0.6f}, {-0.1f, -0.6f}})}),
                     {0.45f, 0.3f, 0.05f}, 0);
         }},
        {"icon_star", [](Painter& pt) { pt.fill(star({0, -0.06f}, 0.92f, 0.42f, 0.06f), kGold, kOutline, {0.6f, 0.35f, 0.02f}); }},
        // The bare word: a white star the scene tints (the rating's stars).
        {"star", [](Painter& pt) { pt.fill(star({0, -0.06f}, 0.92f, 0.42f, 0.06f), kWhite, kOutline, {0.45f, 0.3f, 0.05f}); }},
        {"icon_sound_on",
         [](Painter& pt) {
             speaker(pt);
             // Two waves within 50 degrees of the speaker's axis.
             P c{0.0f, 0};
             float sn = std::sin(50 * kDeg2Rad), cs = std::cos(50 * kDeg2Rad);
             // Each half-plane bounds one side of the wedge: the first keeps y below x * tan 50,
             // the second above its negative. At x = 0.4 that leaves about 0.48 up and down.
             Sdf wedge = within(side(c, {sn, -cs}), side(c, {sn, cs}));
             pt.fill(within(unite({ring(c, 0.4f, 0.075f), ring(c, 0.68f, 0.075f)}), wedge), kWhite);
         }},
        {"icon_sound_off",
         [](Painter& pt) {
             speaker(pt);
             pt.fill(unite({segment({0.28f, 0.3f}, {0.78f, -0.3f}, 0.09f), segment({0.28f, -0.3f}, {0.78f, 0.3f}, 0.09f)}), kRed);
         }},
        {"icon_share",
         [](Painter& pt) {
             P a{0.48f, 0.52f}, b{-0.5f, 0}, c{0.48f, -0.52f};
             pt.fill(unite({segment(a, b, 0.08f), segment(b, c, 0.08f), circle(a, 0.24f), circle(b, 0.24f), circle(c, 0.24f)}), kWhite);
         }},
        {"icon_rate",
         [](Painter& pt) {
             pt.fill(star({-0.6f, -0.2f}, 0.34f), kGold, 4, {0.6f, 0.35f, 0.02f});
             pt.fill(star({0.6f, -0.2f}, 0.34f), kGold, 4, {0.6f, 0.35f, 0.02f});
             // Painted last so that the larger middle star overlaps both side stars.
             pt.fill(star({0, 0.1f}, 0.52f), kGold, kOutline, {0.6f, 0.35f, 0.02f});
         }},
        {"icon_shop",
         [](Painter& pt) {
             // The handle stops at y = 0.25, under the bag's top edge at 0.3, so the bag painted
             // next hides its cut ends.
             pt.fill(within(ring({0, 0.3f}, 0.3f, 0.07f), side({0, 0.25f}, {0, 1})), kWhite);
             pt.fill(polygon({{-0.62f, 0.3f}, {0.62f, 0.3f}, {0.72f, -0.78f}, {-0.72f, -0.78f}}, 0.06f), {1.0f, 0.55f, 0.2f});
             pt.fill(unite({circle({-0.3f, 0.12f}, 0.07f), circle({0.3f, 0.12f}, 0.07f)}), {0.5f, 0.22f, 0.05f}, 0);
         }},
        {"icon_trophy",
         [](Painter& pt) {
             Sdf handles = unite({ring({-0.52f, 0.44f}, 0.22f, 0.06f), ring({0.52f, 0.44f}, 0.22f, 0.06f)});
             // The rings are whole; the cup painted over them hides their inner halves.
             pt.fill(handles, kGold);
             pt.fill(box({0, -0.74f}, {0.46f, 0.12f}, 0.04f), {0.55f, 0.32f, 0.15f});
             pt.fill(unite({within(circle({0, 0.78f}, 0.58f), side({0, 0.78f}, {0, -1})), box({0, 0.74f}, {0.58f, 0.06f}),
                            box({0, -0.14f}, {0.08f, 0.3f}), box({0, -0.48f}, {0.3f, 0.1f}, 0.04f)}),
                     kGold, kOutline, {0.6f, 0.35f, 0.02f});
             pt.fill(star({0, 0.44f}, 0.2f), kGoldLight, 0);
         }},
        {"icon_settings",
         [](Painter& pt) {
             Sdf gear = [](P p) {
                 float a = std::atan2(p.y, p.x);
                 // The cosine makes eight teeth around the circle. Scaled by 2.5 and clamped it
                 // stays flat at the tips and in the gaps, with the radius between 0.52 and 0.80.
                 float tooth = std::clamp(std::cos(a * 8) * 2.5f, -1.0f, 1.0f);  // flat-topped teeth
                 // Measured along the radius, so it is only roughly a distance beside the slanted
                 // flanks of the teeth.
                 return len(p) - (0.66f + 0.14f * tooth);
             };
             pt.fill(cut(gear, circle({0, 0}, 0.26f)), kWhite);
         }},
        {"icon_arrow_left", [](Painter& pt) { arrow(pt, false); }},
        {"icon_arrow_right", [](Painter& pt) { arrow(pt, true); }},
        {"icon_ad",
         [](Painter& pt) {
             pt.fill(box({0, 0}, {0.86f, 0.62f}, 0.16f), {1.0f, 0.68f, 0.12f});
             pt.fill(polygon({{-0.24f, 0.36f}, {0.4f, 0}, {-0.24f, -0.36f}}, 0.06f), kWhite, 3.5f, {0.5f, 0.28f, 0.0f});
         }},
        {"icon_endless",
         [](Painter& pt) {
             // A lemniscate traced by short strokes.
             std::vector<Sdf> strokes;
             // One turn of t draws the whole figure: t = 0 is the right end at x = 0.82, and a
             // quarter turn is the crossing in the middle. The factor 1.25 makes the loops taller.
             auto at = [](float t) {
                 float d = 1 + std::sin(t) * std::sin(t);
                 return P{0.82f * std::cos(t) / d, 0.82f * 1.25f * std::sin(t) * std::cos(t) / d};
             };
             constexpr int kSteps = 40;
             // Neighbouring strokes share an end point and their round ends fill the joints; the
             // last one ends where the first began.
             for (int i = 0; i < kSteps; ++i)
                 strokes.push_back(segment(at(static_cast<float>(i) * 2 * kPi / kSteps), at(static_cast<float>(i + 1) * 2 * kPi / kSteps), 0.11f));
             // The same minimum as unite(), which takes only a list written out in the code and
             // not a vector filled by a loop.
             pt.fill([strokes](P p) {
                 float d = 1e9f;
                 for (const Sdf& f : strokes) d = std::min(d, f(p));
                 return d;
             },
                     {0.35f, 0.8f, 1.0f});
         }},
        {"icon_check", [](Painter& pt) { pt.fill(polygon({{-0.72f, 0.06f}, {-0.48f, 0.3f}, {-0.2f, 0.02f}, {0.5f, 0.7f}, {0.74f, 0.46f}, {-0.2f, -0.46f}}, 0.05f), kGreen); }},
    };
    return t;
}

Draw lookup(std::string_view name) {
    for (const auto& [n, d] : table())
        if (n == name) return d;
    return nullptr;
}

// Older scenes name some pictures by the bare word ("hand", "lock", "tilt").
Draw find(std::string_view name) {
    // The exact name goes first, so "star" finds its own white picture and not the gold
    // "icon_star".
    if (Draw d = lookup(name)) return d;
    // A name that already has the prefix has had its one chance, and an empty name must not turn
    // into a bare prefix.
    if (name.empty() || name.rfind("icon_", 0) == 0) return nullptr;
    return lookup("icon_" + std::string(name));
}

}  // namespace

// Also true for a bare word such as "hand", although iconNames() lists only "icon_hand".
bool isIconName(std::string_view name) { return find(name) != nullptr; }

// An unknown name gives a fully transparent picture of the usual size, not an error; callers who
// need to tell the difference ask isIconName() first.
Image drawIcon(std::string_view name) {
    Painter pt;
    if (Draw d = find(name)) d(pt);
    return pt.image();
}

const std::vector<std::string_view>& iconNames() {
    // Collected once from the table, so the returned reference and the names in it stay valid
    // between calls.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v;
        for (const auto& [n, d] : table()) v.push_back(n);
        return v;
    }();
    return names;
}

}  // namespace vr::render
