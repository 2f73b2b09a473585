// The ghost rider: the player's bicycle and rider figure at a GhostFigure's
// pose, pale and see-through. Software GL pays for every triangle and every
// byte sent, so the ghost is light: the bicycle's coarse build (no spokes,
// half the segments), the figure at its lowest level of detail without the
// slivers at its poles, all in one mesh built once for the ghost's looks. A
// frame sends only a matrix a part (the bicycle's five pieces and the
// figure's limbs), which the vertex shader picks by the part each vertex
// belongs to. The figure, whose limbs meet inside its body, has a depth pass
// of its own first, so only its nearest surface takes colour and its insides
// never show; the bicycle's thin tubes are blended as they come.
#include "render/ghost_pass.hpp"

#include <algorithm>

#include "platform/visual/ghost_figure.hpp"
#include "render/bicycle_model.hpp"
#include "render/scene_pass.hpp"

namespace vr::render {
namespace {

constexpr int kGhostFloats = 10;  // position, normal, colour, part
constexpr int kFigureLod = 2;     // the fewest segments that still read as the shape

#define VR_GHOST_PARTS "24"
static_assert(GhostPass::kMaxParts == 24, "the shaders' arrays hold kMaxParts");

// The part's matrix takes the vertex to clip space; the normal goes to world
// space, lit as the scene's meshes are. No texture, light-map or fog: a
// ghost is always near.
constexpr const char* kColourVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in float aPart;
uniform mat4 uClip[)" VR_GHOST_PARTS R"(];
uniform mat3 uNormal[)" VR_GHOST_PARTS R"(];
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec4 uTint;  // rgb, and how far the colours go toward it
uniform float uAlpha;
out vec4 vColor;
void main() {
    int part = int(aPart + 0.5);
    vec3 n = normalize(uNormal[part] * aNormal);
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uLightColor * max(dot(n, -uLightDir), 0.0);
    vColor = vec4(mix(aColor, uTint.rgb, uTint.a) * light, uAlpha);
    gl_Position = uClip[part] * vec4(aPos, 1.0);
}
)";
constexpr const char* kColourFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";
// The figures' depth pass: position alone, no colour.
constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 3) in float aPart;
uniform mat4 uClip[)" VR_GHOST_PARTS R"(];
void main() { gl_Position = uClip[int(aPart + 0.5)] * vec4(aPos, 1.0); }
)";
constexpr const char* kDepthFragment = R"(#version 300 es
void main() {}
)";
#undef VR_GHOST_PARTS

float det3(const Mat4& m) {
    Vec3 x{m.at(0, 0), m.at(1, 0), m.at(2, 0)}, y{m.at(0, 1), m.at(1, 1), m.at(2, 1)}, z{m.at(0, 2), m.at(1, 2), m.at(2, 2)};
    return Vec3::dot(x, Vec3::cross(y, z));
}

// A figure's primitive for the ghost, by the key below: the lowest level of
// detail, without slivers; its limbs six-sided with pointed ends, which lie
// inside the next limb, the head, a hand or a shoe. The body, broader than
// the head, keeps round shoulders.
int shapeKey(const FigurePart& part) {
    const bool broad = Vec3{part.local.at(0, 0), part.local.at(1, 0), part.local.at(2, 0)}.magnitude() > 0.25f;
    return static_cast<int>(part.shape) * 2 + (broad ? 1 : 0);
}
MeshData ghostShape(int key) {
    const auto shape = static_cast<visual::PrimitiveShape>(key / 2);
    if (shape == visual::PrimitiveShape::Capsule) return withoutSlivers(makeCapsule(6, key % 2 ? 2 : 1));
    return withoutSlivers(makeShape(shape, 0.15f, kFigureLod));
}

// Appends `mesh` as part `part` in `color`; a mirrored part keeps winding outward.
void append(const MeshData& mesh, int part, Color color, bool mirrored, std::vector<float>& verts,
            std::vector<uint32_t>& indices) {
    const auto base = static_cast<uint32_t>(verts.size() / kGhostFloats);
    for (const Vertex& v : mesh.vertices) {
        const float out[kGhostFloats] = {v.px, v.py, v.pz, v.nx, v.ny, v.nz, color.r, color.g, color.b, static_cast<float>(part)};
        verts.insert(verts.end(), out, out + kGhostFloats);
    }
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        indices.push_back(base + mesh.indices[i]);
        indices.push_back(base + mesh.indices[mirrored ? i + 2 : i + 1]);
        indices.push_back(base + mesh.indices[mirrored ? i + 1 : i + 2]);
    }
}

void releaseMesh(GhostPass::Mesh& m) {
    if (!m.vao) return;
    glDeleteVertexArrays(1, &m.vao);
    GLuint bufs[] = {m.vbo, m.ibo};
    glDeleteBuffers(2, bufs);
    m.vao = m.vbo = m.ibo = 0;
}

GhostPass::Uniforms uniformsOf(GLuint p) {
    GhostPass::Uniforms u;
    u.clip = glGetUniformLocation(p, "uClip");
    u.normal = glGetUniformLocation(p, "uNormal");
    u.lightDir = glGetUniformLocation(p, "uLightDir");
    u.lightColor = glGetUniformLocation(p, "uLightColor");
    u.sky = glGetUniformLocation(p, "uSkyAmbient");
    u.ground = glGetUniformLocation(p, "uGroundAmbient");
    u.tint = glGetUniformLocation(p, "uTint");
    u.alpha = glGetUniformLocation(p, "uAlpha");
    return u;
}

}  // namespace

void GhostPass::release() {
    for (Mesh& m : meshes) releaseMesh(m);
    meshes.clear();
    for (GLuint p : {colourProgram, depthProgram})
        if (p) glDeleteProgram(p);
    colourProgram = depthProgram = 0;
}

void ScenePass::addGhosts(Runtime& rt) {
    GhostPass& gp = ghosts_;
    gp.posed = 0;
    for (visual::GhostFigure* g : rt.findBehaviours<visual::GhostFigure>()) {
        if (!g->drawn()) continue;
        if (gp.poses.size() <= gp.posed) gp.poses.emplace_back();
        GhostPass::Pose& pose = gp.poses[gp.posed];
        pose.mesh = gp.posed++;
        pose.alpha = std::clamp(g->opacity, 0.0f, 1.0f);
        pose.pale = std::clamp(g->paleness, 0.0f, 1.0f);
        pose.tint = g->tint;

        // The bicycle's pieces as the player's move.
        const visual::GhostPose& p = g->pose;
        const visual::GhostLayout& at = g->layout;
        const Mat4 root = Mat4::trs(p.position, p.rotation, {1, 1, 1});
        const Quat spin = Quat::angleAxis(p.wheelAngle, Vec3::right());
        pose.model[0] = root;
        pose.model[1] = root * steerTurn(p.steer);
        // The front wheel turns with the bar, as the player's does.
        pose.model[2] = root * Mat4::trs(at.frontWheel, Quat::angleAxis(p.steer, Vec3::up()) * spin, {1, 1, 1});
        pose.model[3] = root * Mat4::trs(at.rearWheel, spin, {1, 1, 1});
        pose.model[4] = root * Mat4::trs(at.crank, Quat::angleAxis(p.crankAngle, Vec3::right()), {1, 1, 1});
        // Seated as the player's figure is: its crank on the bicycle's.
        RiderPose rider;
        rider.crank = p.crankAngle * kDeg2Rad;
        rider.lean = std::clamp(p.lean, -1.0f, 1.0f);
        const float u = kSeatedBodyUnit;
        const Mat4 body = root * Mat4::trs(at.crank, Quat::identity(), {1, 1, 1}) *
                          Mat4::trs(figureCrankCentre() * -u, Quat::identity(), {u, u, u});
        gp.figure.clear();
        pose.parts = GhostPass::kBikeParts;
        figureParts(rider, body, g->riderMaterial.get(), [&gp, &pose](const FigurePart& part, const Mat4& model, Color c, bool) {
            if (pose.parts == GhostPass::kMaxParts) return;  // past what the shaders hold
            gp.figure.push_back({shapeKey(part), c});
            pose.model[static_cast<size_t>(pose.parts++)] = model;
        });
        uint32_t mirrored = 0;
        for (int i = 0; i < pose.parts; ++i) {
            const Mat4& m = pose.model[static_cast<size_t>(i)];
            pose.normal[static_cast<size_t>(i)] = m.normalMatrix();
            if (det3(m) < 0) mirrored |= 1u << i;
        }

        // The mesh, built again only when the looks change.
        if (gp.meshes.size() <= pose.mesh) gp.meshes.emplace_back();
        GhostPass::Mesh& mesh = gp.meshes[pose.mesh];
        const int kind = std::max(0, g->bicycleMaterial ? bicycleKindOf(g->bicycleMaterial->mainTexture) : 0);
        if (mesh.vao && mesh.bikeKind == kind && mesh.figure == gp.figure && mesh.mirrored == mirrored) continue;
        mesh.bikeKind = kind;
        mesh.figure = gp.figure;
        mesh.mirrored = mirrored;
        gp.vertices.clear();
        gp.indices.clear();
        gp.figureIndices.clear();
        const BikePiece pieces[GhostPass::kBikeParts] = {BikePiece::Frame, BikePiece::Front, BikePiece::Wheel,
                                                         BikePiece::Wheel, BikePiece::Crank};
        for (int i = 0; i < GhostPass::kBikeParts; ++i)
            for (int k = 0; k < static_cast<int>(BikePaint::Count); ++k) {
                const auto paint = static_cast<BikePaint>(k);
                append(bicyclePiece(kind, pieces[i], paint, true), i, bicyclePaint(kind, paint), mirrored >> i & 1,
                       gp.vertices, gp.indices);
            }
        for (size_t j = 0; j < gp.figure.size(); ++j) {
            const int part = GhostPass::kBikeParts + static_cast<int>(j);
            auto shape = gp.shapes.find(gp.figure[j].shape);
            if (shape == gp.shapes.end())
                shape = gp.shapes.emplace(gp.figure[j].shape, ghostShape(gp.figure[j].shape)).first;
            append(shape->second, part, gp.figure[j].color, mirrored >> part & 1, gp.vertices, gp.figureIndices);
        }
        // One index buffer: the bicycle's, then the figure's.
        mesh.bikeIndices = static_cast<GLsizei>(gp.indices.size());
        mesh.figureIndices = static_cast<GLsizei>(gp.figureIndices.size());
        gp.indices.insert(gp.indices.end(), gp.figureIndices.begin(), gp.figureIndices.end());
        if (!mesh.vao) {
            glGenVertexArrays(1, &mesh.vao);
            glGenBuffers(1, &mesh.vbo);
            glGenBuffers(1, &mesh.ibo);
        }
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gp.vertices.size() * sizeof(float)), gp.vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(gp.indices.size() * sizeof(uint32_t)),
                     gp.indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = kGhostFloats * sizeof(float);
        auto floatsIn = [](int floats) { return reinterpret_cast<void*>(static_cast<size_t>(floats) * sizeof(float)); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, floatsIn(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, floatsIn(3));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, floatsIn(6));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, floatsIn(9));
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void ScenePass::drawGhosts(const Mat4& viewProj, const Lighting& light) {
    GhostPass& gp = ghosts_;
    if (gp.posed == 0) return;
    if (!gp.programsBuilt) {
        gp.programsBuilt = true;
        gp.colourProgram = buildProgram("ghost", kColourVertex, kColourFragment);
        gp.depthProgram = buildProgram("ghost depth", kDepthVertex, kDepthFragment);
        if (gp.colourProgram) gp.colour = uniformsOf(gp.colourProgram);
        if (gp.depthProgram) gp.depth = uniformsOf(gp.depthProgram);
    }
    if (!gp.colourProgram || !gp.depthProgram) return;
    stats_.ghosts += static_cast<int>(gp.posed);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    const Vec3 ld = light.direction.normalized();
    for (size_t i = 0; i < gp.posed; ++i) {
        const GhostPass::Pose& pose = gp.poses[i];
        const GhostPass::Mesh& mesh = gp.meshes[pose.mesh];
        const auto parts = static_cast<size_t>(pose.parts);
        for (size_t k = 0; k < parts; ++k) gp.clip[k] = viewProj * pose.model[k];
        glBindVertexArray(mesh.vao);

        // The figure's depth: its nearest surface per pixel, set a hair back so
        // that surface (and only it) passes the colour pass.
        glUseProgram(gp.depthProgram);
        glUniformMatrix4fv(gp.depth.clip, pose.parts, GL_FALSE, gp.clip[0].data());
        glDisable(GL_BLEND);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1, 2);
        glDrawElements(GL_TRIANGLES, mesh.figureIndices, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(mesh.bikeIndices) * sizeof(uint32_t)));
        glDisable(GL_POLYGON_OFFSET_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

        // Colour, blended: the bicycle's thin tubes as they come, then the
        // figure on its own nearest surface.
        const GhostPass::Uniforms& u = gp.colour;
        glUseProgram(gp.colourProgram);
        glUniformMatrix4fv(u.clip, pose.parts, GL_FALSE, gp.clip[0].data());
        glUniformMatrix3fv(u.normal, pose.parts, GL_FALSE, pose.normal[0].data());
        glUniform3f(u.lightDir, ld.x, ld.y, ld.z);
        glUniform3f(u.lightColor, light.color.x * 0.75f, light.color.y * 0.75f, light.color.z * 0.75f);
        glUniform3f(u.sky, light.skyAmbient.x, light.skyAmbient.y, light.skyAmbient.z);
        glUniform3f(u.ground, light.groundAmbient.x, light.groundAmbient.y, light.groundAmbient.z);
        glUniform4f(u.tint, pose.tint.r, pose.tint.g, pose.tint.b, pose.pale);
        glUniform1f(u.alpha, pose.alpha);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawElements(GL_TRIANGLES, mesh.bikeIndices + mesh.figureIndices, GL_UNSIGNED_INT, nullptr);
        stats_.drawCalls += 2;
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace vr::render
