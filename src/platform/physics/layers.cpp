/*
 * Keeps two tables shared by the whole program, layer names and collision masks, each filled on
 * first use. A mask holds one bit per layer, and names are found by a linear scan.
 * ignoreCollision() writes both directions, so collides(a, b) and collides(b, a) agree.
 */
#include "platform/physics/layers.hpp"

#include <array>

#include "platform/runtime/log.hpp"

namespace vr::layers {
namespace {

// Layers 8 and 9 start out named but lie in the free range, so define() can rename them.
constexpr int kFirstGameLayer = 8;

std::array<std::string, kLayerCount>& names() {
    static std::array<std::string, kLayerCount> n = [] {
        std::array<std::string, kLayerCount> a;
        a[kDefaultLayer] = "Default";
        a[kTransparentFXLayer] = "TransparentFX";
        a[kIgnoreRaycastLayer] = "Ignore Raycast";
        a[kWaterLayer] = "Water";
        a[kUILayer] = "UI";
        a[kTrafficCarLayer] = "TrafficCar";
        a[kTrafficCarVolumeLayer] = "TrafficCarVolume";
        return a;
    }();
    return n;
}

std::array<int, kLayerCount>& matrix() {
    static std::array<int, kLayerCount> m = [] {
        std::array<int, kLayerCount> a;
        a.fill(kAllLayers);
        return a;
    }();
    return m;
}

}  // namespace

void ignoreCollision(int a, int b, bool ignore) {
    // bit() gives 0 for a number out of range, which keeps bad indices from the table.
    if (bit(a) == 0 || bit(b) == 0) {
        log::warn("layer collision " + std::to_string(a) + " / " + std::to_string(b) + ": no such layer");
        return;
    }
    auto& m = matrix();
    if (ignore) {
        m[static_cast<size_t>(a)] &= ~bit(b);
        m[static_cast<size_t>(b)] &= ~bit(a);
    } else {
        m[static_cast<size_t>(a)] |= bit(b);
        m[static_cast<size_t>(b)] |= bit(a);
    }
}

// Layer 31 is the sign bit, so compare with zero, not for greater than zero.
bool collides(int a, int b) { return (collisionMask(a) & bit(b)) != 0; }

int collisionMask(int a) { return bit(a) ? matrix()[static_cast<size_t>(a)] : 0; }

int nameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match layer 3.
    if (name.empty()) return -1;
    const auto& n = names();
    for (int i = 0; i < kLayerCount; ++i)
        if (n[static_cast<size_t>(i)] == name) return i;
    return -1;
}

const std::string& layerToName(int layer) {
    static const std::string none;
    if (layer < 0 || layer >= kLayerCount) return none;
    return names()[static_cast<size_t>(layer)];
}

bool define(int layer, std::string name) {
    if (layer < kFirstGameLayer || layer >= kLayerCount) {
        log::warn("layer " + std::to_string(layer) + " cannot be named \"" + name + "\": only layers 8..31 are free");
        return false;
    }
    // A layer may be given its own name again; an empty name is never taken and clears the old
    // one.
    int taken = nameToLayer(name);
    if (taken >= 0 && taken != layer) {
        log::warn("layer name \"" + name + "\" is already layer " + std::to_string(taken));
        return false;
    }
    names()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

int mask(std::initializer_list<std::string_view> list) {
    int m = 0;
    // An unknown name becomes -1 and then no bit; "Water" and "UI" give 16 + 32 = 48.
    for (std::string_view n : list) m |= bit(nameToLayer(n));
    return m;
}

}  // namespace vr::layers
