/*
 * Turns the runtime's object tree into GL draw calls. A frame first gathers: the tree is walked
 * into a flat list of items with the shadow casters beside it, then effects, speed lines, lights
 * and trails are added. The cameras then draw from those shared lists, each choosing levels of
 * detail, joining equal meshes into instanced batches, and laying down opaque meshes, shadows,
 * sky, transparent items and trails in that order. Items name their caster by index, so both lists
 * are rebuilt together. Meshes, programs and textures are made on first use and kept until the
 * destructor, which like the rest needs the GL context current.
 */
#include "render/scene_pass.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/runtime/log.hpp"
#include "platform/ui/animator.hpp"
#include "render/backdrop.hpp"
#include "render/bicycle_model.hpp"
#include "render/mesh.hpp"
#include "render/object_models.hpp"
#include "render/shaders.hpp"

namespace vr::render {
namespace {

// Has to agree with the offsets drawBatches writes and points at: model at 0, normal matrix at 16,
// colour at 25, size and light-map flag at 29, light-map scale and offset at 33, 37 floats in all.
constexpr int kInstanceFloats = 16 + 9 + 4 + 4 + 4;  // model, normal matrix, colour, size, light-map

// The sky of a camera that clears to the skybox; fog fades to its horizon.
constexpr Vec3 kZenith{0.26f, 0.5f, 0.86f};
constexpr Vec3 kHorizon{0.72f, 0.83f, 0.94f};
constexpr Vec3 kGroundSky{0.42f, 0.45f, 0.42f};
constexpr Vec3 kNeutralGround{0.45f, 0.42f, 0.38f};
constexpr float kShadowRange = 45;  // metres from the camera within which things cast shadows

float& axis(Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float axis(const Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

Vec3 column(const Mat4& m, int c) { return {m.at(0, c), m.at(1, c), m.at(2, c)}; }

// The triple product of the matrix's axes. A negative result means the model is mirrored, which
// turns the winding of its triangles over; addItem keeps that so drawBatches can swap the front
// face.
float det3(const Mat4& m) {
    Vec3 x = column(m, 0), y = column(m, 1), z = column(m, 2);
    return Vec3::dot(x, Vec3::cross(y, z));
}

// The six planes of a view-projection (ax + by + cz + d >= 0 inside), normalised.
struct Frustum {
    float p[6][4];
    // Each plane is the matrix's last row plus or minus one of the other three: i = 0 gives w + x
    // >= 0, i = 1 gives w - x >= 0, and so on for y and z. Dividing by the normal's length turns a
    // plane's value into a distance, which sees() can hold against a radius.
    explicit Frustum(const Mat4& vp) {
        for (int i = 0; i < 6; ++i) {
            int row = i / 2;
            float s = (i % 2) ? -1.0f : 1.0f;
            float len = 0;
            for (int c = 0; c < 4; ++c) p[i][c] = vp.at(3, c) + s * vp.at(row, c);
            len = std::sqrt(p[i][0] * p[i][0] + p[i][1] * p[i][1] + p[i][2] * p[i][2]);
            if (len > 0)
                for (float& v : p[i]) v /= len;
        }
    }
    // False only when the sphere lies wholly outside one plane. A sphere just off a corner may
    // still pass, which costs a draw but loses nothing visible.
    bool sees(Vec3 c, float r) const {
        for (const auto& q : p)
            if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
        return true;
    }
};

// Measured from the mesh's origin, not its middle, because addItem takes the model matrix's
// translation as the sphere's centre.
float meshRadius(const MeshData& m) {
    float r = 0;
    for (const Vertex& v : m.vertices) r = std::max(r, std::sqrt(v.px * v.px + v.py * v.py + v.pz * v.pz));
    return r;
}

// The box is symmetric about the origin, so a mesh reaching from 0 to 2 on an axis gets a half
// extent of 2, not 1. It may be larger than the mesh but not smaller.
Vec3 meshHalf(const MeshData& m) {
    Vec3 h{0, 0, 0};
    for (const Vertex& v : m.vertices) h = {std::max(h.x, std::fabs(v.px)), std::max(h.y, std::fabs(v.py)), std::max(h.z, std::fabs(v.pz))};
    return h;
}

Vec3 toVec(Color c) { return {c.r, c.g, c.b}; }

// 11 is the length of the name, tested first to turn other names away cheaply; the two have to
// change together.
bool isFinishLine(const SceneObject& o) { return o.name.size() == 11 && o.name == "FinishPoint"; }

bool standsOnPedals(const SceneObject& o) {
    for (const SceneObject* c : o.children())
        if (c->name.size() == 14 && c->name == "bicycle_pedals") return true;
    return false;
}

// A camera's field of view is vertical for a screen held sideways. Held
// upright, the view keeps the width a square screen would see and grows
// taller, so a portrait phone sees the same road, not a closer one.
float viewFov(const visual::Camera& cam, float aspect) {
    // At an aspect of 0.5625 a 60 degree view becomes 2 * atan(0.577 / 0.5625), about 91.5
    // degrees. The widening stops at 100 degrees, or at the camera's own angle when that is
    // larger.
    float fov = std::clamp(cam.fieldOfView, 1.0f, 179.0f);
    if (aspect < 1) fov = std::min(2 * std::atan(std::tan(fov * kDeg2Rad / 2) / aspect) / kDeg2Rad, std::max(fov, 100.0f));
    return fov;
}

// How far (clip space, negative: down) a riding view's picture moves on a
// tall screen: the rider sits in the lower third, the road ahead below the
// HUD, the sky behind it. Nothing on a screen held sideways.
float portraitShift(const visual::Camera& cam, float aspect) {
    if (cam.orthographic || aspect >= 1 || !cam.object()->compareTag("MainCamera")) return 0;
    // Grows from 0 on a square screen to -0.2 at 9:16 and stays there for taller ones; at 3:4 it
    // is -0.2 * 0.333 / 0.778, about -0.086.
    return -0.2f * std::clamp((1 / aspect - 1) / (16.0f / 9.0f - 1), 0.0f, 1.0f);
}

}  // namespace

// Turns about an axis through the pivot rather than the origin: read from the right, the pivot is
// moved to the origin, the turn applied and the pivot moved back.
Mat4 steerTurn(float degrees) {
    Vec3 pivot = bicycleSteerPivot();
    return Mat4::trs(pivot, Quat::angleAxis(degrees, bicycleSteerAxis()), {1, 1, 1}) *
           Mat4::trs(-pivot, Quat::identity(), {1, 1, 1});
}

// Adds one item for each paint the piece uses, since an item carries a single colour. Meshes are
// uploaded on first use under kind, piece and paint; combinations without triangles are skipped
// and not stored.
void ScenePass::addBikePiece(int kind, int piece, const Mat4& at, const visual::MeshRenderer& mr, int caster) {
    for (int p = 0; p < static_cast<int>(BikePaint::Count); ++p) {
        auto key = std::make_tuple(kind, piece, p);
        auto it = models_.find(key);
        if (it == models_.end()) {
            const MeshData& data = bicyclePiece(kind, static_cast<BikePiece>(piece), static_cast<BikePaint>(p));
            if (data.indices.empty()) continue;
            it = models_.emplace(key, upload(data, false)).first;
        }
        const GpuMesh* lods[kLodLevels] = {&it->second, &it->second, &it->second};
        addItem(lods, at, bicyclePaint(kind, static_cast<BikePaint>(p)), white_, mr, caster);
    }
}

ScenePass::ScenePass() {
    meshProgram(0);
    skyProgram_ = buildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment);
    blobProgram_ = buildProgram("shadow", shaders::kBlobVertex, shaders::kBlobFragment);
    const std::string trailFragment = std::string("#version 300 es\n") + shaders::kFogFunction + shaders::kTrailFragment;
    trailProgram_ = buildProgram("trail", shaders::kTrailVertex, trailFragment.c_str());
    shadowProgram_ = buildProgram("planar shadow", shaders::kShadowVertex, shaders::kShadowFragment);
    resolveProgram_ = buildProgram("shadow resolve", shaders::kShadowResolveVertex, shaders::kShadowResolveFragment);
    if (!resolveProgram_ && shadowProgram_) {
        glDeleteProgram(shadowProgram_);
        shadowProgram_ = 0;  // half a shadow would leave the alpha it wrote; the blob alone grounds things
    }
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);

    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &blobVao_);
    glGenBuffers(1, &blobVbo_);
    glBindVertexArray(blobVao_);
    glBindBuffer(GL_ARRAY_BUFFER, blobVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    glGenVertexArrays(1, &trailVao_);
    glGenBuffers(1, &trailVbo_);
    glBindVertexArray(trailVao_);
    glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
    glEnableVertexAttribArray(0);
    // Seven floats a vertex, position and then colour with alpha, the layout drawTrails writes.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glGenVertexArrays(1, &resolveVao_);
    glGenBuffers(1, &resolveVbo_);
    glBindVertexArray(resolveVao_);
    glBindBuffer(GL_ARRAY_BUFFER, resolveVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    white_ = whiteTexture();
}

ScenePass::~ScenePass() {
    auto free = [](GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    };
    for (auto& [k, m] : meshes_) free(m);
    for (auto& [k, m] : models_) free(m);
    for (auto& [k, parts] : objectMeshes_)
        for (GpuMesh& m : parts) free(m);
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t);
    for (auto& [k, t] : lightmaps_) glDeleteTextures(1, &t);
    // texture() hands white_ out without putting it in textures_, so it is deleted here on its
    // own.
    glDeleteTextures(1, &white_);
    GLuint bufs[] = {instanceVbo_, blobVbo_, trailVbo_, resolveVbo_};
    glDeleteBuffers(4, bufs);
    GLuint vaos[] = {emptyVao_, blobVao_, trailVao_, resolveVao_};
    glDeleteVertexArrays(4, vaos);
    ghosts_.release();
    for (GLuint p : meshPrograms_)
        if (p) glDeleteProgram(p);
    for (GLuint p : {skyProgram_, blobProgram_, trailProgram_, shadowProgram_, resolveProgram_})
        if (p) glDeleteProgram(p);
}

// The bits are 1 for a light-map, 2 for point lights and 4 for a texture: a textured, light-mapped
// item in a scene without point lights is variant 5. Glowing items hold -1 in `lightmapped` and so
// do not set the first bit.
int ScenePass::variantOf(const Item& it, bool pointLights) const {
    return (it.lightmapped > 0.5f ? 1 : 0) | (pointLights ? 2 : 0) | (it.texture != white_ ? 4 : 0);
}

GLuint ScenePass::meshProgram(int variant) {
    if (meshPrograms_[variant] || meshProgramFailed_[variant]) return meshPrograms_[variant];
    // GLSL ES wants the version line before anything else, so the switches follow it and the
    // shared shader text comes last.
    std::string header = "#version 300 es\n";
    if (variant & 1) header += "#define LIGHTMAP\n";
    if (variant & 2) header += "#define POINT_LIGHTS\n";
    if (variant & 4) header += "#define TEXTURED\n";
    std::string vertex = header + shaders::kMeshVertex, fragment = header + shaders::kFogFunction + shaders::kMeshFragment;
    meshPrograms_[variant] = buildProgram("mesh", vertex.c_str(), fragment.c_str());
    meshProgramFailed_[variant] = meshPrograms_[variant] == 0;
    // A variant that does not build falls back to the plain one.
    return meshPrograms_[variant] ? meshPrograms_[variant] : meshPrograms_[0];
}

// Uniform values belong to a program, not to the context, so drawCamera calls this for each
// variant the view may use, after those variants are built. uPlanar is absent here because it
// changes from mesh to mesh; drawBatches sets it.
void ScenePass::setMeshUniforms(GLuint p, const Mat4& viewProj, Vec3 eye, Vec3 viewDir, const Lighting& light, Vec3 fogColor,
                                float fogDensity) {
    glUseProgram(p);
    glUniform3f(glGetUniformLocation(p, "uViewDir"), viewDir.x, viewDir.y, viewDir.z);
    glUniformMatrix4fv(glGetUniformLocation(p, "uViewProj"), 1, GL_FALSE, viewProj.data());
    glUniform3f(glGetUniformLocation(p, "uEye"), eye.x, eye.y, eye.z);
    Vec3 ld = light.direction.normalized();
    glUniform3f(glGetUniformLocation(p, "uLightDir"), ld.x, ld.y, ld.z);
    glUniform3f(glGetUniformLocation(p, "uLightColor"), light.color.x * 0.75f, light.color.y * 0.75f, light.color.z * 0.75f);
    glUniform3f(glGetUniformLocation(p, "uSkyAmbient"), light.skyAmbient.x, light.skyAmbient.y, light.skyAmbient.z);
    glUniform3f(glGetUniformLocation(p, "uGroundAmbient"), light.groundAmbient.x, light.groundAmbient.y, light.groundAmbient.z);
    glUniform3f(glGetUniformLocation(p, "uFogColor"), fogColor.x, fogColor.y, fogColor.z);
    glUniform1f(glGetUniformLocation(p, "uFogDensity"), fogDensity);
    glUniform1i(glGetUniformLocation(p, "uPointCount"), light.points);
    glUniform4fv(glGetUniformLocation(p, "uPointPos"), 4, light.pointPos);
    glUniform3fv(glGetUniformLocation(p, "uPointColor"), 4, light.pointColor);
    glUniform1i(glGetUniformLocation(p, "uTex"), 0);
    glUniform1i(glGetUniformLocation(p, "uLightmap"), 1);
}

void ScenePass::drawSky(const Mat4& viewProj, Vec3 eye, const Lighting& light, Vec3 zenith, Vec3 horizon) {
    if (!skyProgram_) return;
    // Drawn after the opaque meshes at the far plane, so only the pixels they left are shaded.
    glEnable(GL_DEPTH_TEST);
    // LEQUAL rather than LESS: the sky's depth equals the cleared depth, and a strict test would
    // reject it.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram_);
    Mat4 inv = viewProj.inverse();
    glUniformMatrix4fv(glGetUniformLocation(skyProgram_, "uInvViewProj"), 1, GL_FALSE, inv.data());
    glUniform3f(glGetUniformLocation(skyProgram_, "uEye"), eye.x, eye.y, eye.z);
    glUniform3f(glGetUniformLocation(skyProgram_, "uZenith"), zenith.x, zenith.y, zenith.z);
    glUniform3f(glGetUniformLocation(skyProgram_, "uHorizon"), horizon.x, horizon.y, horizon.z);
    glUniform3f(glGetUniformLocation(skyProgram_, "uGround"), kGroundSky.x, kGroundSky.y, kGroundSky.z);
    Vec3 sun = (-light.direction).normalized();
    glUniform3f(glGetUniformLocation(skyProgram_, "uSunDir"), sun.x, sun.y, sun.z);
    glUniform3f(glGetUniformLocation(skyProgram_, "uSunColor"), light.color.x, light.color.y, light.color.z * 0.9f);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    ++stats_.drawCalls;
}

// Items keep the address of the returned mesh, so meshes_ must be a container whose elements stay
// put when others are added. A torus tube of 0.062 gets key 6 and is built at 0.06, shared with
// its neighbours in thickness.
const ScenePass::GpuMesh& ScenePass::mesh(visual::PrimitiveShape shape, float tube, int lod) {
    // Tori share a mesh per hundredth of tube thickness; boxes and planes have one level.
    int tubeKey = shape == visual::PrimitiveShape::Torus ? static_cast<int>(std::lround(std::clamp(tube, 0.005f, 2.0f) * 100)) : 0;
    if (shape == visual::PrimitiveShape::Box || shape == visual::PrimitiveShape::Plane) lod = 0;
    auto key = std::make_tuple(static_cast<int>(shape), tubeKey, lod);
    if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
    MeshData data = makeShape(shape, static_cast<float>(tubeKey) / 100.0f, lod);
    GpuMesh g = upload(data, shape == visual::PrimitiveShape::Box || shape == visual::PrimitiveShape::Plane);
    return meshes_.emplace(key, g).first->second;
}

// Indices are 16-bit, matching GL_UNSIGNED_SHORT in drawBatches, so a mesh can address at most
// 65536 vertices. The radius and half extents are worked out once here, and addItem scales them
// for each item.
ScenePass::GpuMesh ScenePass::upload(const MeshData& data, bool planar) {
    GpuMesh g;
    g.count = static_cast<GLsizei>(data.indices.size());
    g.planar = planar;
    g.radius = meshRadius(data);
    g.half = meshHalf(data);
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(), GL_STATIC_DRAW);
    // The element buffer's binding is recorded in the vertex array, so it has to be bound while
    // g.vao is; drawBatches then needs to bind only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)), data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    // Per-instance attributes come from the instance buffer, pointed at per batch.
    for (GLuint a = 3; a <= 12; ++a) {
        // Attributes 3 to 6 are the model matrix's columns, 7 to 9 the normal matrix's, then
        // colour, size with the light-map flag, and the light-map's scale and offset. The divisor
        // of 1 moves them on once per instance instead of once per vertex.
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return g;
}

// Textures are generated from their name, uploaded once and kept. An empty name gives the shared
// white one, which variantOf reads as untextured.
GLuint ScenePass::texture(const std::string& name) {
    if (name.empty()) return white_;
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    GLuint t = uploadTexture(generateTexture(name), true, true);
    textures_.emplace(name, t);
    return t;
}

GLuint ScenePass::lightmap(int index) {
    if (auto it = lightmaps_.find(index); it != lightmaps_.end()) return it->second;
    GLuint t = uploadTexture(generateLightmap(index), true, true);
    lightmaps_.emplace(index, t);
    return t;
}

// ---------------------------------------------------------------- gathering

void ScenePass::walk(SceneObject& obj, const Mat4& parent, int caster, int bikeKind) {
    // An object that is inactive or destroyed ends the walk here, so its children are left out
    // with it.
    if (!obj.activeInHierarchy() || obj.destroyed()) return;
    Mat4 world = parent * Mat4::trs(obj.localPosition(), obj.localRotation(), obj.localScale());
    // The bicycle and the vehicles cast a blob shadow: the top object so tagged gathers its subtree.
    if (caster < 0 && !havePlayer_ && obj.compareTag("Player")) {
        // The first active "Player" outside another caster's subtree is the one used this frame;
        // pickups, effects and speed lines go by its position.
        havePlayer_ = true;
        player_ = obj.position();
    }
    // Pickups are watched: one that vanishes next to the player was taken.
    if (isFinishLine(obj)) effects_.see(reinterpret_cast<uintptr_t>(&obj), EffectKind::Finish, obj.position(), obj.forward());
    if (obj.compareTag("coins")) effects_.see(reinterpret_cast<uintptr_t>(&obj), EffectKind::Coin, obj.position());
    else if (obj.compareTag("clock")) effects_.see(reinterpret_cast<uintptr_t>(&obj), EffectKind::Clock, obj.position());
    else if (obj.compareTag("bomb")) effects_.see(reinterpret_cast<uintptr_t>(&obj), EffectKind::Bomb, obj.position());
    if (caster < 0) {
        // A bicycle standing on its own (the menu's and the shop's) grounds itself too.
        bool body = obj.compareTag("Player") || obj.compareTag("UseableCars") || (!obj.parent() && standsOnPedals(obj));
        // Pickups and hurdles are grounded by their shadow too.
        bool prop = !body && (obj.compareTag("coins") || obj.compareTag("clock") || obj.compareTag("bomb") ||
                              obj.compareTag("magnet") || obj.compareTag("hurdle") || obj.compareTag("CoinShow"));
        if (body || prop) {
            // The subtree gets an index rather than a pointer, because casters_ grows during the
            // walk and may move its elements. `prop` marks those that get a flattened shadow but
            // no soft blob.
            caster = static_cast<int>(casters_.size());
            casters_.push_back({&obj, {}, {}, false, prop});
        }
    }
    for (const auto& b : obj.behaviours()) {
        bool skinned = false;
        visual::MeshRenderer* mr = meshRendererOf(*b, skinned);
        if (!mr || !mr->enabled()) continue;
        // Riders are figures; a rag-doll (by its object's name) lies sprawled.
        if (skinned || obj.name.find("ragdoll") != std::string::npos) {
            // Sprawling follows from the renderer's class: a plain mesh on a rag-doll object lies
            // down, while a skinned one is drawn riding whatever its object is called.
            addFigure(*mr, world, !skinned, caster);
            continue;
        }
        if (!mr->model.empty()) {
            // bikeKind goes in by reference: a bicycle texture met here also sets the kind for the
            // object's later renderers and, since children are walked last, for its subtree.
            // Siblings are unaffected, as each walk() has its own copy.
            addModel(*mr, parent, world, bikeKind, caster);
            continue;
        }
        const std::shared_ptr<visual::Material>& mat = mr->sharedMaterial;
        Color color = mat ? mat->color : Color::white();
        addItem(mr->shape, mr->torusTube, world * Mat4::trs(mr->localCenter, Quat::identity(), mr->localSize), color,
                texture(mat ? mat->mainTexture : std::string()), *mr, caster);
    }
    for (SceneObject* child : obj.children()) walk(*child, world, caster, bikeKind);
}

ScenePass::Kind ScenePass::kindOf(Behaviour& b) {
    // Every behaviour of every object is asked each frame; a dynamic_cast
    // that fails compares type names, so each class's answer is kept.
    const std::type_info* type = &typeid(b);
    // Compares the addresses of type records, which is cheap. Should a class have more than one
    // record, it merely gets a second entry with the same answer.
    auto known = std::find_if(behaviourKinds_.begin(), behaviourKinds_.end(), [&](const auto& k) { return k.first == type; });
    if (known == behaviourKinds_.end()) {
        // The skinned class is asked about first because it is a MeshRenderer too; in the other
        // order riders would be reported as plain meshes.
        Kind kind = dynamic_cast<visual::SkinnedMeshRenderer*>(&b) ? Kind::Skinned
                    : dynamic_cast<visual::MeshRenderer*>(&b)      ? Kind::Mesh
                    : dynamic_cast<visual::Light*>(&b)             ? Kind::Light
                    : dynamic_cast<visual::TrailRenderer*>(&b)     ? Kind::Trail
                                                                   : Kind::Other;
        known = behaviourKinds_.insert(behaviourKinds_.end(), {type, kind});
    }
    return known->second;
}

visual::MeshRenderer* ScenePass::meshRendererOf(Behaviour& b, bool& skinned) {
    Kind kind = kindOf(b);
    skinned = kind == Kind::Skinned;
    return kind == Kind::Mesh || kind == Kind::Skinned ? static_cast<visual::MeshRenderer*>(&b) : nullptr;
}

void ScenePass::findLightsAndTrails(Runtime& rt) {
    // What the runtime's own search for each class would find, in its order, in one pass.
    lights_.clear();
    // These raw pointers serve the current frame only; draw() fills both lists before
    // updateTrails() and lighting() read them.
    trailRenderers_.clear();
    for (const auto& o : rt.objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (const auto& b : o->behaviours()) {
            if (b->destroying()) continue;
            Kind kind = kindOf(*b);
            if (kind == Kind::Light) lights_.push_back(static_cast<visual::Light*>(b.get()));
            else if (kind == Kind::Trail) trailRenderers_.push_back(static_cast<visual::TrailRenderer*>(b.get()));
        }
    }
}

void ScenePass::addItem(visual::PrimitiveShape shape, float tube, const Mat4& model, Color color, GLuint tex,
                        const visual::MeshRenderer& mr, int caster) {
    if (color.a <= 0.001f) return;
    const GpuMesh* lods[kLodLevels];
    for (int l = 0; l < kLodLevels; ++l) lods[l] = &mesh(shape, tube, l);
    addItem(lods, model, color, tex, mr, caster);
}

void ScenePass::addModel(const visual::MeshRenderer& mr, const Mat4& parent, const Mat4& world, int& kind, int caster) {
    const std::shared_ptr<visual::Material>& mat = mr.sharedMaterial;
    if (int own = mat ? bicycleKindOf(mat->mainTexture) : -1; own >= 0) kind = own;
    int k = std::max(kind, 0);
    SceneObject& obj = *mr.object();
    auto draw = [&](BikePiece piece, const Mat4& at) { addBikePiece(k, static_cast<int>(piece), at, mr, caster); };
    (void)parent;
    if (const std::vector<ModelPart>* parts = objectModel(mr.model)) {
        const ModelAnchor anchor = modelAnchor(mr.model);
        // Upright keeps the object's place alone: its rotation and scale are dropped, so a mast
        // stays still while the object it belongs to turns.
        Mat4 place = anchor == ModelAnchor::Upright ? Mat4::trs(column(world, 3), Quat::identity(), {1, 1, 1}) : world;
        Mat4 at = place * Mat4::trs(mr.localCenter, Quat::identity(), mr.localSize);
        auto& meshes = objectMeshes_[mr.model];
        if (meshes.empty())
            for (const ModelPart& part : *parts) meshes.push_back(upload(part.mesh, false));
        // Far away a prop is its primitive in its own colour; its other parts drop out.
        const GpuMesh* far = caster < 0 && modelHasStandIn(mr.model) ? &mesh(mr.shape, mr.torusTube, kLodLevels - 1) : nullptr;
        bool stoodIn = false;
        for (size_t i = 0; i < parts->size(); ++i) {
            const ModelPart& part = (*parts)[i];
            const GpuMesh* last = &meshes[i];
            if (far) last = part.own && !stoodIn ? far : nullptr;
            stoodIn = stoodIn || last == far;
            const GpuMesh* lods[kLodLevels] = {&meshes[i], &meshes[i], last};
            addItem(lods, at, part.own ? (mat ? mat->color : Color::white()) : part.color, white_, mr, caster);
            items_.back().anchor = anchor;
        }
        return;
    }
    if (mr.model == "bicycle") {
        draw(BikePiece::Frame, world);
        // The fork and bar turn with the front wheel's steering (its axle's heading).
        float steer = 0;
        if (SceneObject* hub = obj.findDescendant("coll_front_wheel"))
            if (!hub->children().empty()) {
                // A wheel spinning about its axle leaves that axle's direction alone, so only
                // steering shows in it. Turned 30 degrees, the axle is (0.866, 0, -0.5) and
                // atan2(0.5, 0.866) gives the 30 back. Without the hub or its child the bar stays
                // straight.
                Vec3 axle = hub->children().front()->localRotation() * Vec3::right();
                steer = std::atan2(-axle.z, axle.x) * kRad2Deg;
            }
        draw(BikePiece::Front, world * steerTurn(steer));
    } else if (mr.model == "bicycle_wheel") {
        draw(BikePiece::Wheel, world);
    } else if (mr.model == "bicycle_crank") {
        draw(BikePiece::Crank, world);
    }
}

void ScenePass::addItem(const GpuMesh* const* lods, const Mat4& model, Color color, GLuint tex, const visual::MeshRenderer& mr,
                        int caster) {
    if (color.a <= 0.001f) return;
    Item it;
    const GpuMesh& gm = *lods[0];
    for (int l = 0; l < kLodLevels; ++l) it.lods[l] = lods[l];
    it.mesh = &gm;
    it.texture = tex;
    it.model = model;
    it.color = color;
    it.size = {column(model, 0).magnitude(), column(model, 1).magnitude(), column(model, 2).magnitude()};
    it.lightmapped = mr.lightmapIndex >= 0 ? 1.0f : 0.0f;
    it.lightmap = mr.lightmapScaleOffset;
    it.lightmapTexture = mr.lightmapIndex >= 0 ? lightmap(mr.lightmapIndex) : white_;
    it.centre = column(model, 3);
    // The largest of the three scales, so that a mesh stretched along one axis still fits in its
    // sphere.
    it.radius = gm.radius * std::max({it.size.x, it.size.y, it.size.z});
    // World-axis half extents of the mesh's box.
    it.extent = {0, 0, 0};
    // Each world axis adds up the absolute shares of the three local half extents, giving the box
    // that encloses the turned one. A unit cube turned 45 degrees about y reaches 0.707 * 0.5 +
    // 0.707 * 0.5 = 0.707 along x.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) axis(it.extent, r) += std::fabs(model.at(r, col)) * axis(gm.half, col);
    const std::shared_ptr<visual::Material>& mat = mr.sharedMaterial;
    // A colour that is fading makes its item transparent even when the material does not say so.
    // That moves it to the sorted, blended pass, and it neither casts a flattened shadow nor
    // counts as ground.
    it.transparent = (mat && mat->transparent) || color.a < 0.999f;
    it.mirrored = det3(model) < 0;
    // -1 means no shadow is cast, and gatherGrounds then treats the item as something shadows may
    // fall on. Effects set kNotGround afterwards to be neither.
    it.caster = caster >= 0 && mr.castShadows ? caster : -1;
    items_.push_back(it);
    if (it.caster >= 0) {
        Caster& c = casters_[static_cast<size_t>(caster)];
        Vec3 lo = it.centre - it.extent, hi = it.centre + it.extent;
        // The first item sets the box outright; widening the zeroes it starts with would stretch
        // every box to the world's origin.
        if (!c.any) {
            c.lo = lo;
            c.hi = hi;
            c.any = true;
        } else {
            c.lo = {std::min(c.lo.x, lo.x), std::min(c.lo.y, lo.y), std::min(c.lo.z, lo.z)};
            c.hi = {std::max(c.hi.x, hi.x), std::max(c.hi.y, hi.y), std::max(c.hi.z, hi.z)};
        }
    }
}

RiderPose ScenePass::riderPose(const visual::MeshRenderer& mr) {
    RiderPose pose;
    // Slot and generation together identify the renderer, so one that reuses a slot under a new
    // generation starts with fresh state.
    uint64_t key = (static_cast<uint64_t>(mr.slot()) << 32) | mr.generation();
    RiderState& st = riders_[key];
    SceneObject& obj = *mr.object();
    // The searches run once for each renderer and their results are kept, found or not, since
    // looking through the tree every frame would be wasteful.
    if (!st.searched) {
        st.searched = true;
        st.renderer = const_cast<visual::MeshRenderer*>(&mr);
        st.animator = obj.get<ui::Animator>();
        st.pedals = obj.root()->findDescendant("bicycle_pedals");
    }
    // The pedals' angle drives the feet when there are pedals. Otherwise the figure pedals by the
    // clock at 4 radians a second, a turn in about 1.57 s, wrapped in double before narrowing so
    // long sessions keep their precision.
    if (SceneObject* p = st.pedals.get()) pose.crank = p->localEulerAngles().x * kDeg2Rad;
    else pose.crank = static_cast<float>(std::fmod(now_ * 4.0, 2 * kPi));
    if (ui::Animator* a = st.animator.get()) {
        pose.lean = std::clamp(a->getFloat("lean"), -1.0f, 1.0f);
        // The clips start when their trigger is taken, as an animation state machine would.
        for (std::string_view t : riderTriggers())
            if (a->consumeTrigger(t)) {
                // All triggers set this frame are consumed, and the last in riderTriggers() order
                // wins. One without a pose of its own, such as "crash", still replaces a running
                // clip and is cleared just below, so it ends the stunt.
                st.clip = std::string(t);
                st.clipStart = now_;
            }
        // stuntPose returns false before touching the pose, so a finished clip leaves the riding
        // pose, lean included, as it was set above.
        if (!st.clip.empty() && !stuntPose(st.clip, static_cast<float>(now_ - st.clipStart), pose)) st.clip.clear();
    }
    return pose;
}

void ScenePass::addFigure(const visual::MeshRenderer& mr, const Mat4& world, bool sprawl, int caster) {
    // The top bit sets keys made from slot and generation apart from the object addresses that
    // walk() passes as keys.
    if (sprawl) effects_.see((1ull << 63) | (static_cast<uint64_t>(mr.slot()) << 32) | mr.generation(), EffectKind::Dust, column(world, 3));
    RiderPose pose = sprawl ? RiderPose{} : riderPose(mr);
    pose.sprawl = sprawl;
    // Body units: half the capsule's height.
    float u = mr.localSize.y;
    Mat4 body = world * Mat4::trs(mr.localCenter, Quat::identity(), {u, u, u});
    if (!sprawl) {
        // On a bicycle the figure sits on its saddle: the figure's crank on the
        // bicycle's, turned with the rider object's own lean, at a grown-up's size.
        uint64_t key = (static_cast<uint64_t>(mr.slot()) << 32) | mr.generation();
        SceneObject* pedals = riders_[key].pedals.get();
        if (SceneObject* bike = pedals ? pedals->parent() : nullptr) {
            u = kSeatedBodyUnit;
            Mat4 bikeWorld = Mat4::trs(bike->position(), bike->rotation(), {1, 1, 1});
            // From the right: the figure's crank, at (0, -0.864, 0.144) once scaled by 0.8, is
            // moved to the origin, turned with the rider's own rotation, put at the pedals and
            // carried along by the bicycle. The bicycle's scale is left out on purpose of size:
            // the rider stays 0.8 m to the unit.
            body = bikeWorld * Mat4::trs(pedals->localPosition(), mr.object()->localRotation(), {1, 1, 1}) *
                   Mat4::trs(figureCrankCentre() * -u, Quat::identity(), {u, u, u});
        }
    }
    const std::shared_ptr<visual::Material>& mat = mr.sharedMaterial;
    figureParts(pose, body, mat.get(), [&](const FigurePart& part, const Mat4& at, Color c, bool shirt) {
        GLuint tex = shirt && mat && riderKindOf(mat->mainTexture) < 0 ? texture(mat->mainTexture) : white_;
        addItem(part.shape, 0.15f, at, c, tex, mr, caster);
    });
}

void ScenePass::figureParts(const RiderPose& pose, const Mat4& body, const visual::Material* mat,
                            const std::function<void(const FigurePart&, const Mat4&, Color, bool)>& each) {
    buildFigure(pose, figure_);
    // The shop's riders ("rider_N") wear their look in plain colours; any
    // other figure wears its material on the shirt.
    int kind = mat ? riderKindOf(mat->mainTexture) : -1;
    const RiderLook* look = kind >= 0 ? &riderLook(kind) : nullptr;
    // Build widens the body across x and z and leaves its height alone; it is applied outside the
    // part's own matrix, so limbs move apart as well as thicken.
    Mat4 built = look ? body * Mat4::trs({}, Quat::identity(), {look->build, 1, look->build}) : body;
    for (const FigurePart& part : figure_) {
        bool shirt = part.paint == BodyPaint::Shirt;
        Color c = look ? lookColor(*look, part.paint) : shirt && mat ? mat->color : bodyColor(part.paint);
        each(part, built * part.local, c, shirt);
    }
}

void ScenePass::collect(Runtime& rt) {
    now_ = rt.time();
    items_.clear();
    casters_.clear();
    // Forgets riders whose renderer is gone, before the walk adds states for new ones.
    std::erase_if(riders_, [](const auto& kv) { return !kv.second.renderer; });
    havePlayer_ = false;
    for (const auto& o : rt.objects())
        if (!o->parent()) walk(*o, Mat4::identity(), -1, -1);
    addGhosts(rt);
    // Has to follow the walk, which reports the things still present through see() and finds the
    // player; particles and pops are read after it.
    effects_.endFrame(now_, havePlayer_, player_);
    particles_.clear();
    effects_.particles(now_, particles_);
    pops_.clear();
    effects_.pops(now_, pops_);
    effectRenderer_.castShadows = false;
    for (const Particle& p : particles_) {
        // addItem drops what is nearly invisible, so the count tells whether back() really is this
        // particle. Without the check the marks below would land on some other item.
        size_t before = items_.size();
        addItem(p.shape, 0.06f, p.model, p.color, white_, effectRenderer_, -1);
        if (items_.size() > before) {
            items_.back().caster = kNotGround;
            if (p.glow) items_.back().lightmapped = -1;
        }
    }
}

void ScenePass::addSpeedLines(float aspect) {
    float k = effects_.speedLines();
    visual::Camera* cam = k > 0.01f ? visual::Camera::main() : nullptr;
    if (!cam || cam->orthographic) return;
    const SceneObject& co = *cam->object();
    Vec3 eye = co.position();
    // Only a view riding along with the player: not a finish camera left behind.
    if (!havePlayer_ || (eye - player_).sqrMagnitude() > 15 * 15) return;
    Quat rot = co.rotation();
    float tanHalf = std::tan(viewFov(*cam, aspect) * kDeg2Rad / 2), shift = portraitShift(*cam, aspect);
    // Streaks along the view at the picture's edges, rushing at the eye: each
    // one reads as a line from the vanishing point out to the frame.
    constexpr int kStreaks = 18;
    constexpr float kNear = 1.6f, kFar = 7.0f, kLength = 0.9f;
    for (int i = 0; i < kStreaks; ++i) {
        // An integer hash of the streak's index and a salt, giving a fixed number from 0 to 1.
        // Each streak thus keeps its own speed, phase, angle and reach from frame to frame with
        // nothing stored.
        auto h = [i](int salt) {
            uint32_t x = static_cast<uint32_t>(i) * 0x9e3779b9u ^ static_cast<uint32_t>(salt) * 0x85ebca6bu;
            x ^= x >> 13;
            x *= 0x5bd1e995u;
            x ^= x >> 15;
            return static_cast<float>(x & 0xffffu) / 65535.0f;
        };
        // Runs from 0 to 1 between 1.4 and 2 times a second, starting at the streak's own phase.
        // As it does, z falls from 7 to 1.6: halfway through it is 4.3.
        float cycle = static_cast<float>(std::fmod(now_ * (1.4 + 0.6 * h(1)) + h(2), 1.0));
        float z = kFar - cycle * (kFar - kNear);
        // Eighteen streaks stand 20 degrees apart, each shifted by up to 12 degrees, so they look
        // uneven but cannot change places.
        float a = 2 * kPi * (static_cast<float>(i) + 0.6f * h(3)) / kStreaks;
        float reach = 0.84f + 0.22f * h(4), ny = std::sin(a);
        float x = reach * std::cos(a) * z * tanHalf * aspect;
        // z * tanHalf is half the view's height at that depth, so a reach of 1 is the picture's
        // edge at any distance. The shifted lens moves the edges: with a shift of -0.2 the top
        // lies at 1.2 and the bottom at 0.8.
        float y = reach * ny * (ny > 0 ? 1 - shift : 1 + shift) * z * tanHalf;
        float width = 0.0035f * z;
        Color c{1, 1, 1, 0.45f * k * std::sin(kPi * cycle)};
        Mat4 model = Mat4::trs(eye + rot * Vec3{x, y, z + kLength / 2}, rot, {width, width, kLength});
        size_t before = items_.size();
        addItem(visual::PrimitiveShape::Box, 0, model, c, white_, effectRenderer_, -1);
        if (items_.size() > before) {
            items_.back().caster = kNotGround;
            items_.back().lightmapped = -1;  // glowing: unlit
        }
    }
}

void ScenePass::updateTrails(Runtime& rt) {
    now_ = rt.time();
    for (visual::TrailRenderer* tr : trailRenderers_) {
        uint64_t key = (static_cast<uint64_t>(tr->slot()) << 32) | tr->generation();
        Trail& t = trails_[key];
        t.renderer = tr;
        if (tr->takeClear()) t.points.clear();
        // The floor keeps a trail time of 0 usable; drawTrails divides by the same value when it
        // works out a point's age.
        double life = std::max(0.01f, tr->time);
        std::erase_if(t.points, [&](const TrailPoint& p) { return now_ - p.born > life; });
        // Comes after the old points are removed, so a trail that has stopped emitting still
        // shortens and fades away.
        if (!tr->isVisible() || !tr->emitting) continue;
        Vec3 p = tr->object()->position();
        // Points are at least 0.1 m apart, so slow movement does not pile them up.
        if (!t.points.empty() && Vec3::distance(t.points.back().position, p) < 0.1f) continue;
        Vec3 dir = t.points.empty() ? tr->object()->forward() : p - t.points.back().position;
        // A level vector across the direction of travel, along which drawTrails widens the ribbon.
        // Straight up or down the cross product vanishes, and the object's own right is used.
        Vec3 side = Vec3::cross(Vec3::up(), dir);
        side = side.sqrMagnitude() > 1e-8f ? side.normalized() : tr->object()->right();
        t.points.push_back({p, side, now_});
        if (t.points.size() > 512) t.points.erase(t.points.begin());
    }
    std::erase_if(trails_, [](const auto& kv) { return !kv.second.renderer; });
}

ScenePass::Lighting ScenePass::lighting() const {
    Lighting l;
    bool sun = false;
    for (visual::Light* light : lights_) {
        if (!light->isActiveAndEnabled()) continue;
        Vec3 c = toVec(light->color) * light->intensity;
        if (light->type == visual::LightType::Directional) {
            // Only the first enabled directional light counts as the sun; later ones are passed
            // over and do not become points.
            if (sun) continue;
            sun = true;
            l.direction = light->object()->forward();
            l.color = c;
        } else if (l.points < 4) {
            Vec3 p = light->object()->position();
            // Lights that are not directional are packed in the order found, four floats for place
            // and range and three for colour. The arrays hold four, so further ones are left out.
            int i = l.points++;
            l.pointPos[i * 4] = p.x;
            l.pointPos[i * 4 + 1] = p.y;
            l.pointPos[i * 4 + 2] = p.z;
            l.pointPos[i * 4 + 3] = std::max(0.01f, light->range);
            l.pointColor[i * 3] = c.x;
            l.pointColor[i * 3 + 1] = c.y;
            l.pointColor[i * 3 + 2] = c.z;
        }
    }
    return l;
}

// ---------------------------------------------------------------- drawing

void ScenePass::draw(Runtime& rt, int width, int height, float scale) {
    // Reset ahead of the early return, so a frame that cannot be drawn leaves no old views behind
    // for those who read views(), such as the pops over the UI.
    stats_ = {};
    views_.clear();
    if (!ok() || width <= 0 || height <= 0) return;
    // The order matters: collect() finds the player addSpeedLines() measures from, and
    // findLightsAndTrails() fills the lists that updateTrails() and lighting() use. All of it
    // happens once, however many cameras follow.
    collect(rt);
    addSpeedLines(static_cast<float>(width) / static_cast<float>(height));
    findLightsAndTrails(rt);
    updateTrails(rt);
    Lighting light = lighting();
    std::vector<visual::Camera*> cams = visual::Camera::allCameras();
    scale_ = std::clamp(scale, 0.05f, 1.0f);
    // Clears obey the scissor box, so one left over from earlier would confine the clear below to
    // part of the target.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, scaledPixels(width, scale_), scaledPixels(height, scale_));
    glDepthMask(GL_TRUE);
    if (cams.empty()) {
        // Nothing to look through: a plain backdrop for the UI.
        glClearColor(0.1f, 0.1f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    for (visual::Camera* c : cams) drawCamera(*c, width, height, light);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, scaledPixels(width, scale_), scaledPixels(height, scale_));
}

void ScenePass::drawCamera(const visual::Camera& cam, int width, int height, const Lighting& sceneLight) {
    Lighting light = sceneLight;
    Rect vpN = cam.viewport;
    float x0 = std::clamp(vpN.x, 0.0f, 1.0f), y0 = std::clamp(vpN.y, 0.0f, 1.0f);
    float x1 = std::clamp(vpN.x + vpN.width, 0.0f, 1.0f), y1 = std::clamp(vpN.y + vpN.height, 0.0f, 1.0f);
    auto px = [](float v, int size) { return static_cast<int>(std::lround(v * static_cast<float>(size))); };
    // Edges are rounded first and the size is their difference, so views that share an edge meet
    // without a gap: on 101 pixels, two halves get 51 and 50.
    int vx = px(x0, width), vy = px(y0, height), vw = px(x1, width) - vx, vh = px(y1, height) - vy;
    if (vw <= 0 || vh <= 0) return;
    ++stats_.cameras;
    // Drawn at the render scale; what depends on the screen (level of detail,
    // the view kept for others) stays in the window's pixels.
    int gx = scaledPixels(vx, scale_), gy = scaledPixels(vy, scale_);
    int gw = std::max(1, scaledPixels(vx + vw, scale_) - gx), gh = std::max(1, scaledPixels(vy + vh, scale_) - gy);
    glViewport(gx, gy, gw, gh);
    glScissor(gx, gy, gw, gh);
    glEnable(GL_SCISSOR_TEST);

    const SceneObject& co = *cam.object();
    Vec3 eye = co.position();
    Quat rot = co.rotation();
    float aspect = static_cast<float>(vw) / static_cast<float>(vh);
    float fov = viewFov(cam, aspect);
    float nearZ = std::max(0.01f, cam.nearClipPlane), farZ = std::max(nearZ + 0.01f, cam.farClipPlane);
    Mat4 proj = cam.orthographic ? Mat4::orthographic(std::max(0.001f, cam.orthographicSize), aspect, nearZ, farZ)
                                 : Mat4::perspective(fov, aspect, nearZ, farZ);
    // This entry is multiplied by depth and then divided by it, so the picture moves by the same
    // amount at each distance. portraitShift returns 0 for orthographic cameras, which have no
    // such division.
    proj.at(1, 2) += portraitShift(cam, aspect);  // a shift of the lens: lines that are straight stay straight
    Mat4 viewProj = proj * Mat4::view(eye, rot);
    views_.push_back({viewProj, eye, {static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vw), static_cast<float>(vh)}});

    bool sky = cam.clearFlags == visual::ClearFlags::Skybox;
    Vec3 zenith = cam.skyZenith.a > 0 ? toVec(cam.skyZenith) : kZenith;
    Vec3 horizon = cam.skyHorizon.a > 0 ? toVec(cam.skyHorizon) : kHorizon;
    Vec3 fogColor = sky ? horizon : toVec(cam.backgroundColor);
    // Fog thickens toward the far plane (or 400 m): the horizon fades into the sky.
    float fogRange = std::min(farZ, 400.0f) * 0.9f;
    // With a far plane at 1000 m the range is 360 m and the density about 0.0042; at 200 m they
    // are 180 m and about 0.0084.
    float fogDensity = 1.52f / fogRange;
    // Also fills grounds_, which both shadow passes look up through groundUnder(), so it has to
    // run first. The light is this camera's own copy, since its sky and ground colours depend on
    // where the camera is.
    Vec3 bounce = gatherGrounds(eye);
    hemisphere(light, sky ? Vec3::lerp(horizon, zenith, 0.5f) : toVec(cam.backgroundColor), bounce);

    glDepthMask(GL_TRUE);
    switch (cam.clearFlags) {
        case visual::ClearFlags::Skybox: glClear(GL_DEPTH_BUFFER_BIT); break;
        case visual::ClearFlags::SolidColor:
            glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case visual::ClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case visual::ClearFlags::Nothing: break;
    }
    // Sits between the clear, which would undo what the hook draws, and the meshes, which are
    // drawn against it.
    if (afterClear_) afterClear_();
    // Meshes, each at the level of detail its size on screen calls for.
    Frustum fr(viewProj);
    std::vector<const Item*> opaque, transparent;
    float pixelsPerUnit = cam.orthographic ? static_cast<float>(vh) / (2 * std::max(0.001f, cam.orthographicSize))
                                           : static_cast<float>(vh) / (2 * std::tan(fov * kDeg2Rad / 2));
    std::vector<const Item*> backdrop, skyItems;
    for (Item& it : items_) {
        // These skip the frustum test and keep their finest level. Their matrix is rewritten for
        // each camera, so the place the walk gave them survives only in the land's height.
        if (it.anchor == ModelAnchor::Repeating || it.anchor == ModelAnchor::Sky) {
            // Laid at this camera's eye: the land snapped to its repeat so it stays put in the world.
            float z = it.anchor == ModelAnchor::Sky ? eye.z : std::floor(eye.z / kBackdropRepeat) * kBackdropRepeat;
            float x = it.anchor == ModelAnchor::Sky ? eye.x : 0.0f;
            float y = it.anchor == ModelAnchor::Sky ? eye.y : it.model.at(1, 3);
            it.model.at(0, 3) = x, it.model.at(1, 3) = y, it.model.at(2, 3) = z;
            it.centre = {x, y, z};
            it.mesh = it.lods[0];
            (it.anchor == ModelAnchor::Sky ? skyItems : backdrop).push_back(&it);
            continue;
        }
        if (!fr.sees(it.centre, it.radius)) {
            ++stats_.culled;
            continue;
        }
        float dist = cam.orthographic ? 1.0f : std::max(0.01f, (it.centre - eye).magnitude());
        // On a view 1080 pixels high at 60 degrees a unit at 1 m covers 935 pixels. A radius of 1
        // m is then 47 pixels at 20 m (level 0), 19 at 50 m (level 1) and 9 at 100 m (level 2).
        float px = it.radius / dist * pixelsPerUnit;  // radius on screen
        it.mesh = it.lods[px > 40 ? 0 : px > 12 ? 1 : 2];
        if (!it.mesh) continue;  // a detail the far stand-in leaves out
        (it.transparent ? transparent : opaque).push_back(&it);
    }
    bool points = light.points > 0;
    // Build the variants this view needs before their uniforms are set.
    for (const Item* it : opaque) meshProgram(variantOf(*it, points));
    for (const Item* it : transparent) meshProgram(variantOf(*it, points));
    for (const Item* it : backdrop) meshProgram(variantOf(*it, points));
    for (const Item* it : skyItems) meshProgram(variantOf(*it, points));
    // Only variants whose point-light bit matches this view are set up, since drawBatches chooses
    // its variants with the same bit.
    for (int v = 0; v < kVariants; ++v)
        if ((v & 2) == (points ? 2 : 0) && meshPrograms_[v]) setMeshUniforms(meshPrograms_[v], viewProj, eye, rot * Vec3::forward(), light, fogColor, fogDensity);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    if (!skyItems.empty()) {
        // Behind everything and clear of the fog: drawn first, leaving the depth as it was.
        glDepthMask(GL_FALSE);
        // A program keeps its fog density until told otherwise, so it is set to 0 for the sky
        // models and put back before anything else is drawn.
        for (int v = 0; v < kVariants; ++v)
            if (meshPrograms_[v]) {
                glUseProgram(meshPrograms_[v]);
                glUniform1f(glGetUniformLocation(meshPrograms_[v], "uFogDensity"), 0);
            }
        drawBatches(skyItems, true, eye, points);
        for (int v = 0; v < kVariants; ++v)
            if (meshPrograms_[v]) {
                glUseProgram(meshPrograms_[v]);
                glUniform1f(glGetUniformLocation(meshPrograms_[v], "uFogDensity"), fogDensity);
            }
        glDepthMask(GL_TRUE);
    }
    drawBatches(opaque, true, eye, points);
    // The far land after the near meshes, so only the pixels they left are shaded.
    drawBatches(backdrop, true, eye, points);
    // Shadows darken pixels already in the picture, so they follow the opaque meshes and the far
    // land. The sky and the transparent items come later and are not darkened.
    drawPlanarShadows(viewProj, eye, light);
    drawShadows(viewProj);
    if (sky) drawSky(viewProj, eye, light, zenith, horizon);

    if (!transparent.empty()) {
        glEnable(GL_BLEND);
        // Alpha has factors of its own so that a pixel at 1 stays at 1: 0.5 drawn over it gives
        // 0.5 + 1 * 0.5. With the colour's factors it would sink to 0.75 and upset whatever reads
        // the picture's alpha.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_CULL_FACE);
        // Farthest first, as blending needs, by the distance of the centres. Depth is tested but
        // not written, so one transparent item does not cut holes in another.
        std::sort(transparent.begin(), transparent.end(), [&](const Item* a, const Item* b) {
            return (a->centre - eye).sqrMagnitude() > (b->centre - eye).sqrMagnitude();
        });
        drawBatches(transparent, false, eye, points);
        glDepthMask(GL_TRUE);
    }
    drawTrails(viewProj, eye, fogColor, fogDensity);
    drawGhosts(viewProj, light);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

// Draws runs of neighbouring items that share mesh, textures and winding with one instanced call
// each. With `opaque` the list is reordered first, in the caller's vector too; without it the
// given order is kept, so sorted transparent items join only where they are already adjacent. A
// non-zero `program` replaces the mesh variants, as the flattened shadows need.
void ScenePass::drawBatches(std::vector<const Item*>& items, bool opaque, Vec3 eye, bool pointLights, GLuint program) {
    if (items.empty()) return;
    auto sameBatch = [](const Item* a, const Item* b) {
        return a->mesh == b->mesh && a->texture == b->texture && a->lightmapTexture == b->lightmapTexture && a->mirrored == b->mirrored;
    };
    if (opaque) {
        // Batches by mesh and texture, nearest batch first and nearest instance first
        // within it, so the depth test rejects hidden pixels before they are shaded.
        // From the eye to the nearest point of the item's box: by their spheres a
        // long road and the wider ground just under it both touch the eye, but
        // the road is nearer and must go first.
        auto dist = [&](const Item* it) {
            Vec3 d = it->centre - eye;
            Vec3 out{std::max(0.0f, std::fabs(d.x) - it->extent.x), std::max(0.0f, std::fabs(d.y) - it->extent.y),
                     std::max(0.0f, std::fabs(d.z) - it->extent.z)};
            return out.magnitude();
        };
        std::sort(items.begin(), items.end(), [&](const Item* a, const Item* b) {
            if (a->mesh != b->mesh) return a->mesh < b->mesh;
            if (a->texture != b->texture) return a->texture < b->texture;
            if (a->lightmapTexture != b->lightmapTexture) return a->lightmapTexture < b->lightmapTexture;
            if (a->mirrored != b->mirrored) return a->mirrored < b->mirrored;
            return dist(a) < dist(b);
        });
        groups_.clear();
        for (size_t i = 0; i < items.size();) {
            size_t j = i + 1;
            while (j < items.size() && sameBatch(items[j], items[i])) ++j;
            // The sort above puts the nearest item of a batch first, so its distance stands for
            // the whole batch.
            groups_.push_back({i, j, dist(items[i])});
            i = j;
        }
        std::stable_sort(groups_.begin(), groups_.end(), [](const Group& a, const Group& b) { return a.nearest < b.nearest; });
        ordered_.clear();
        for (const Group& g : groups_) ordered_.insert(ordered_.end(), items.begin() + static_cast<std::ptrdiff_t>(g.begin), items.begin() + static_cast<std::ptrdiff_t>(g.end));
        items.swap(ordered_);
    }
    scratch_.resize(items.size() * kInstanceFloats);
    float* out = scratch_.data();
    for (const Item* it : items) {
        std::copy(it->model.m.begin(), it->model.m.end(), out);
        auto nm = it->model.normalMatrix();
        std::copy(nm.begin(), nm.end(), out + 16);
        float* r = out + 25;
        r[0] = it->color.r;
        r[1] = it->color.g;
        r[2] = it->color.b;
        r[3] = it->color.a;
        r[4] = it->size.x;
        r[5] = it->size.y;
        r[6] = it->size.z;
        r[7] = it->lightmapped;
        r[8] = it->lightmap.x;
        r[9] = it->lightmap.y;
        r[10] = it->lightmap.z;
        r[11] = it->lightmap.w;
        out += kInstanceFloats;
    }
    // Fresh storage for every list: software GL tracks what queued draws read
    // by buffer, not by range, so writing into a buffer they still read (even
    // past their part) waits for everything drawn so far. Storage given up
    // this way stays with the draws that read it.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto bytes = static_cast<GLsizeiptr>(scratch_.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, scratch_.data());
    const size_t base = 0;

    const GLsizei stride = kInstanceFloats * sizeof(float);
    GLuint current = 0;
    size_t i = 0;
    while (i < items.size()) {
        const Item* a = items[i];
        size_t j = i + 1;
        while (j < items.size() && sameBatch(items[j], a)) ++j;
        GLuint use = program ? program : meshProgram(variantOf(*a, pointLights));
        if (use != current) {
            glUseProgram(use);
            current = use;
        }
        glBindVertexArray(a->mesh->vao);
        // An attribute pointer records the buffer bound at the moment it is set, so the instance
        // buffer has to be bound before the calls below.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // ES 3.0 cannot start an instanced draw at a later instance, so the pointers are moved to
        // the batch's first one instead. For a batch starting at item 10 the colour begins at
        // float 10 * 37 + 25 = 395.
        auto off = [&](int floats) {
            return reinterpret_cast<void*>(base + (i * kInstanceFloats + static_cast<size_t>(floats)) * sizeof(float));
        };
        for (int c = 0; c < 4; ++c) glVertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, stride, off(c * 4));
        for (int c = 0; c < 3; ++c) glVertexAttribPointer(static_cast<GLuint>(7 + c), 3, GL_FLOAT, GL_FALSE, stride, off(16 + c * 3));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, off(25));
        glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, off(29));
        glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, stride, off(33));
        if (!program) glUniform1f(glGetUniformLocation(use, "uPlanar"), a->mesh->planar ? 1.0f : 0.0f);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, a->lightmapTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, a->texture);
        // Our meshes wind outward by the right-hand rule; seen in this left-handed view that is clockwise.
        glFrontFace(a->mirrored ? GL_CCW : GL_CW);
        glDrawElementsInstanced(GL_TRIANGLES, a->mesh->count, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(j - i));
        ++stats_.drawCalls;
        stats_.instances += static_cast<int>(j - i);
        i = j;
    }
    glBindVertexArray(0);
}

// Works in two steps. The casters' items, flattened onto the ground, overwrite the picture's alpha
// with the share of light to keep; then rectangles around them multiply the colour by that alpha.
// Because the first step writes and does not blend, overlapping parts of a body darken the ground
// once, not once per part.
void ScenePass::drawPlanarShadows(const Mat4& viewProj, Vec3 eye, const Lighting& light) {
    if (!shadowProgram_ || casters_.empty()) return;
    // The sun, kept from grazing so a low sun does not stretch shadows across the road.
    Vec3 sun = light.direction.normalized();
    if (sun.y > -0.45f) sun = Vec3{sun.x, -0.45f, sun.z}.normalized();
    // How far a shadow slides along x and z for each metre of height. Sunlight along (0.8, -0.6,
    // 0) gives sx = 1.333, so a point 3 m up falls 4 m along x. The limit above keeps sun.y below
    // zero, so the division holds.
    float sx = -sun.x / sun.y, sz = -sun.z / sun.y;
    // A keep of 1 stands for no shadow. Casters passed over in the loop below are left with it,
    // and their items are dropped when the list is built.
    flats_.assign(casters_.size(), Flat{Mat4::identity(), 1.0f});
    bool any = false;
    resolveQuads_.clear();
    for (size_t i = 0; i < casters_.size(); ++i) {
        const Caster& c = casters_[i];
        if (!c.any) continue;
        Vec3 centre = (c.lo + c.hi) * 0.5f;
        if ((centre - eye).sqrMagnitude() > kShadowRange * kShadowRange) continue;
        float ground = groundUnder(c);
        if (!std::isfinite(ground)) continue;
        // Fainter the higher it flies; gone by 6 m up.
        float fade = std::clamp(1.0f - std::max(0.0f, c.lo.y - ground) / 6.0f, 0.0f, 1.0f);
        if (fade <= 0.02f) continue;
        float g = ground + 0.015f;
        Flat& f = flats_[i];
        // Written column by column, this takes (x, y, z) to (x + sx * (y - g), g, z + sz * (y -
        // g)). Points slide along the sunlight to height g, just above the ground, and one already
        // at that height stays where it is.
        f.onto.m = {1, 0, 0, 0, sx, 0, sz, 0, 0, 0, 1, 0, -sx * g, g, -sz * g, 1};
        // The share of the ground's colour that remains: 0.58 under a caster on the ground, 0.79
        // under one 3 m up.
        f.keep = 1.0f - 0.42f * fade;
        any = true;
        addResolveQuad(viewProj, f.onto, c.lo, c.hi);
    }
    if (!any) return;
    shadowItems_.clear();
    for (const Item& it : items_) {
        if (it.caster < 0 || it.transparent) continue;
        const Flat& f = flats_[static_cast<size_t>(it.caster)];
        if (f.keep >= 1.0f) continue;
        Item s = it;
        s.mesh = it.lods[2];
        s.model = f.onto * it.model;
        // The factor travels in the colour's alpha, the one channel the colour mask below lets
        // through.
        s.color = {0, 0, 0, f.keep};
        shadowItems_.push_back(s);
    }
    if (shadowItems_.empty()) return;
    // Batched by mesh; the order does not matter, each pixel darkens once.
    std::sort(shadowItems_.begin(), shadowItems_.end(), [](const Item& a, const Item& b) { return a.mesh < b.mesh; });
    shadowOrder_.clear();
    for (const Item& it : shadowItems_) shadowOrder_.push_back(&it);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(glGetUniformLocation(shadowProgram_, "uViewProj"), 1, GL_FALSE, viewProj.data());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    // Flattening turns faces over and a flat shape has two sides: draw both.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the flattened shapes toward the eye in depth, so they win against the ground they lie
    // on.
    glPolygonOffset(-1, -4);
    glDisable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    drawBatches(shadowOrder_, false, eye, false, shadowProgram_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Everything else this frame wrote an alpha of 1, which scales nothing.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_BLEND);
    // The colour is multiplied by the alpha stored in the picture, while alpha itself is replaced
    // by the resolve shader's output instead of being blended.
    glBlendFuncSeparate(GL_ZERO, GL_DST_ALPHA, GL_ONE, GL_ZERO);
    glUseProgram(resolveProgram_);
    glBindVertexArray(resolveVao_);
    glBindBuffer(GL_ARRAY_BUFFER, resolveVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(resolveQuads_.size() * sizeof(float)), resolveQuads_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(resolveQuads_.size() / 2));
    glBindVertexArray(0);
    ++stats_.drawCalls;
    glEnable(GL_DEPTH_TEST);
    stats_.shadows += static_cast<int>(shadowItems_.size());
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void ScenePass::addResolveQuad(const Mat4& viewProj, const Mat4& onto, Vec3 lo, Vec3 hi) {
    // The screen rectangle of the caster's box flattened; all of it when part lies behind the eye.
    float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
    for (int k = 0; k < 8; ++k) {
        // The bits of k choose hi or lo on x, y and z, so 0 to 7 visit all eight corners; 5 is
        // (hi.x, lo.y, hi.z).
        Vec3 p{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
        auto c = viewProj.transform4(onto.transformPoint(p));
        if (c[3] <= 0.01f) {
            x0 = y0 = -1;
            x1 = y1 = 1;
            break;
        }
        x0 = std::min(x0, c[0] / c[3]);
        x1 = std::max(x1, c[0] / c[3]);
        y0 = std::min(y0, c[1] / c[3]);
        y1 = std::max(y1, c[1] / c[3]);
    }
    // A little margin for the polygon offset and rounding at the edges.
    x0 = std::max(-1.0f, x0 - 0.01f), y0 = std::max(-1.0f, y0 - 0.01f);
    x1 = std::min(1.0f, x1 + 0.01f), y1 = std::min(1.0f, y1 + 0.01f);
    if (x0 >= x1 || y0 >= y1) return;
    const float q[] = {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1};
    resolveQuads_.insert(resolveQuads_.end(), std::begin(q), std::end(q));
}

Vec3 ScenePass::gatherGrounds(Vec3 eye) {
    // What shadows may fall on: opaque meshes that cast none, near the camera.
    // The widest of them below the eye is the ground the sky's light bounces off.
    grounds_.clear();
    const Item* widest = nullptr;
    for (const Item& it : items_) {
        // The far land and the sky stand at each camera's eye: never ground.
        if (it.transparent || it.caster != -1 || it.anchor != ModelAnchor::Object) continue;
        // Measured to the edge of the item's box and 0 when the eye is above it. A road reaching
        // 200 m from a centre 180 m away therefore still counts as near.
        float dx = std::max(0.0f, std::fabs(it.centre.x - eye.x) - it.extent.x);
        float dz = std::max(0.0f, std::fabs(it.centre.z - eye.z) - it.extent.z);
        if (dx * dx + dz * dz >= kShadowRange * kShadowRange) continue;
        // Pointers into items_, good only while that vector does not grow; it is complete before
        // the first camera is drawn.
        grounds_.push_back(&it);
        if (it.centre.y + it.extent.y < eye.y && (!widest || it.extent.x * it.extent.z > widest->extent.x * widest->extent.z))
            widest = &it;
    }
    return widest ? toVec(widest->color) : kNeutralGround;
}

void ScenePass::hemisphere(Lighting& light, Vec3 sky, Vec3 ground) {
    auto luma = [](Vec3 c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; };
    // The hue of each, softened, at the strength of the day: a night sky gives
    // little light, a sunlit ground bounces more.
    auto tint = [&](Vec3 c, float keep) {
        // Dividing by the brightness leaves only the hue, and the floor of 0.02 keeps a black sky
        // from dividing by zero. `keep` then says how much of the hue is mixed into white.
        float l = std::max(luma(c), 0.02f);
        return Vec3::lerp(Vec3{1, 1, 1}, c * (1.0f / l), keep);
    };
    // A sky of brightness 0.5 gives a day of 0.8 and a sky light of strength 0.55 * 0.8 = 0.44;
    // from 0.625 upward the day is full, and the darkest sky still leaves 0.55.
    float day = std::clamp(luma(sky) * 1.6f, 0.55f, 1.0f);
    float sun = std::clamp(luma(light.color), 0.4f, 1.0f);
    light.skyAmbient = tint(sky, 0.35f) * (0.55f * day);
    light.groundAmbient = tint(ground, 0.5f) * (0.3f * std::min(day, sun));
}

float ScenePass::groundUnder(const Caster& c) const {
    Vec3 centre = (c.lo + c.hi) * 0.5f;
    float halfY = (c.hi.y - c.lo.y) * 0.5f;
    // Returned unchanged when nothing lies beneath, which callers recognise with isfinite and then
    // draw no shadow.
    float ground = -INFINITY;
    for (const Item* it : grounds_) {
        const Vec3& ext = it->extent;
        float top = it->centre.y + ext.y;
        // The caster's centre has to be over the item's world-axis box; its edges are not
        // considered, so a bicycle half over a kerb takes the height under its middle.
        if (std::fabs(centre.x - it->centre.x) > ext.x || std::fabs(centre.z - it->centre.z) > ext.z) continue;
        // A surface may reach a little above the caster's lowest point: for one 2 m tall, up to
        // 0.05 + 0.25 = 0.3 m. Anything higher, such as a deck overhead, is not ground for it, and
        // of those that remain the highest wins.
        if (top > c.lo.y + 0.05f + 0.25f * halfY) continue;  // above the caster's feet
        ground = std::max(ground, top);
    }
    return ground;
}

void ScenePass::drawShadows(const Mat4& viewProj) {
    if (casters_.empty() || !blobProgram_) return;
    bool started = false;
    for (const Caster& c : casters_) {
        if (!c.any || c.prop) continue;
        Vec3 centre = (c.lo + c.hi) * 0.5f;
        Vec3 half = (c.hi - c.lo) * 0.5f;
        float ground = groundUnder(c);
        if (!std::isfinite(ground)) continue;
        float height = std::max(0.0f, c.lo.y - ground);
        // A soft contact shade under the real shadow.
        float alpha = (shadowProgram_ ? 0.3f : 0.6f) * std::clamp(1.0f - height / 4.0f, 0.0f, 1.0f);
        // Beside the flattened shadow the blob has an alpha of 0.3 on the ground, 0.15 at 2 m up
        // and none from 4 m.
        if (alpha <= 0.01f) continue;
        // GL state is set at the first blob that will be drawn and put back below only in that
        // case, so a view without blobs changes nothing.
        if (!started) {
            started = true;
            glUseProgram(blobProgram_);
            glUniformMatrix4fv(glGetUniformLocation(blobProgram_, "uViewProj"), 1, GL_FALSE, viewProj.data());
            glBindVertexArray(blobVao_);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1, -4);
        }
        float spread = 1.0f + height * 0.15f;
        glUniform3f(glGetUniformLocation(blobProgram_, "uCentre"), centre.x, ground + 0.01f, centre.z);
        // The blob is a little larger than the caster's box, at least 0.35 m to each side, and
        // spreads with height: at 2 m up it is 1.3 times as wide.
        glUniform2f(glGetUniformLocation(blobProgram_, "uHalf"), std::max(0.35f, half.x * 1.2f) * spread, std::max(0.35f, half.z * 1.1f) * spread);
        glUniform1f(glGetUniformLocation(blobProgram_, "uAlpha"), alpha);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        ++stats_.drawCalls;
        ++stats_.shadows;
    }
    if (started) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glBindVertexArray(0);
    }
}

void ScenePass::drawTrails(const Mat4& viewProj, Vec3 eye, Vec3 fogColor, float fogDensity) {
    if (trails_.empty() || !trailProgram_) return;
    std::vector<float> verts;
    for (auto& [key, t] : trails_) {
        visual::TrailRenderer* tr = t.renderer.get();
        if (!tr || t.points.size() < 2) continue;
        float life = std::max(0.01f, tr->time);
        // Each pair of neighbouring points makes one quad, with width and colour worked out by age
        // at both ends, so consecutive quads meet along a shared edge.
        for (size_t i = 0; i + 1 < t.points.size(); ++i) {
            const TrailPoint* seg[2] = {&t.points[i], &t.points[i + 1]};
            float corner[2][2][7];
            for (int k = 0; k < 2; ++k) {
                // Age 0 at the head (start width and colour), 1 where points expire.
                float age = std::clamp(static_cast<float>((now_ - seg[k]->born) / life), 0.0f, 1.0f);
                float w = mathf::lerpUnclamped(tr->startWidth, tr->endWidth, age) * 0.5f;
                Color c{mathf::lerpUnclamped(tr->startColor.r, tr->endColor.r, age), mathf::lerpUnclamped(tr->startColor.g, tr->endColor.g, age),
                        mathf::lerpUnclamped(tr->startColor.b, tr->endColor.b, age), mathf::lerpUnclamped(tr->startColor.a, tr->endColor.a, age)};
                Color mc = tr->sharedMaterial ? tr->sharedMaterial->color : Color::white();
                c = c * mc;
                for (int s = 0; s < 2; ++s) {
                    Vec3 p = seg[k]->position + seg[k]->side * (s ? w : -w) + Vec3{0, 0.02f, 0};
                    float v[7] = {p.x, p.y, p.z, c.r, c.g, c.b, c.a};
                    std::copy(v, v + 7, corner[k][s]);
                }
            }
            // Half the index picks the point and its remainder the side, so the two triangles 0,
            // 1, 2 and 1, 3, 2 share the diagonal from 1 to 2.
            for (int idx : {0, 1, 2, 1, 3, 2}) {
                const float* v = corner[idx / 2][idx % 2];
                verts.insert(verts.end(), v, v + 7);
            }
        }
    }
    if (verts.empty()) return;
    glUseProgram(trailProgram_);
    glUniformMatrix4fv(glGetUniformLocation(trailProgram_, "uViewProj"), 1, GL_FALSE, viewProj.data());
    glUniform3f(glGetUniformLocation(trailProgram_, "uEye"), eye.x, eye.y, eye.z);
    glUniform3f(glGetUniformLocation(trailProgram_, "uFogColor"), fogColor.x, fogColor.y, fogColor.z);
    glUniform1f(glGetUniformLocation(trailProgram_, "uFogDensity"), fogDensity);
    glBindVertexArray(trailVao_);
    glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -2);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size() / 7));
    ++stats_.drawCalls;
    // Blending stays on and culling off after this; drawCamera turns both off at its end.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace vr::render
