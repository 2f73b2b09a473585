// The ghost rider: the player's bicycle model and rider figure built from a
// GhostFigure's pose, pale and see-through. Every part is put into world
// space on the CPU into one buffer, so the ghosts cost two draw calls
// however many parts they have. Software GL pays for every triangle, so the
// ghost is lighter than the player: the figure at its lowest level of detail,
// the wheels without spokes. The figure, whose limbs meet inside its body,
// has a depth pass of its own first (position only, no colour), so only its
// nearest surface takes colour and its insides never show; the bicycle's
// thin tubes are blended as they come.
#include <algorithm>

#include "platform/visual/ghost_figure.hpp"
#include "render/bicycle_model.hpp"
#include "render/scene_pass.hpp"

namespace vr::render {
namespace {

constexpr int kGhostFloats = 10;  // position, normal, colour

// The vertices are in world space already, lit per vertex as the scene's
// meshes are; no texture, light-map or fog (a ghost is always near).
constexpr const char* kColourVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 10) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
out vec4 vColor;
void main() {
    vec3 light = mix(uGroundAmbient, uSkyAmbient, aNormal.y * 0.5 + 0.5) + uLightColor * max(dot(aNormal, -uLightDir), 0.0);
    vColor = vec4(aColor.rgb * light, aColor.a);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
constexpr const char* kColourFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";
// The figures' depth pass: position alone, no colour.
constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(aPos, 1.0); }
)";
constexpr const char* kDepthFragment = R"(#version 300 es
void main() {}
)";
constexpr int kFigureLod = 2;     // the fewest segments that still read as the shape

float det3(const Mat4& m) {
    Vec3 x{m.at(0, 0), m.at(1, 0), m.at(2, 0)}, y{m.at(0, 1), m.at(1, 1), m.at(2, 1)}, z{m.at(0, 2), m.at(1, 2), m.at(2, 2)};
    return Vec3::dot(x, Vec3::cross(y, z));
}

// Appends `mesh` through `model` in `color` to the ghost buffers.
void append(const MeshData& mesh, const Mat4& model, Color color, std::vector<float>& verts,
            std::vector<uint32_t>& indices) {
    const auto base = static_cast<uint32_t>(verts.size() / kGhostFloats);
    const std::array<float, 9> n = model.normalMatrix();
    for (const Vertex& v : mesh.vertices) {
        const Vec3 p = model.transformPoint({v.px, v.py, v.pz});
        Vec3 nn{n[0] * v.nx + n[3] * v.ny + n[6] * v.nz, n[1] * v.nx + n[4] * v.ny + n[7] * v.nz,
                n[2] * v.nx + n[5] * v.ny + n[8] * v.nz};
        nn = nn.normalized();
        const float out[kGhostFloats] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, color.r, color.g, color.b, color.a};
        verts.insert(verts.end(), out, out + kGhostFloats);
    }
    // A mirrored part keeps winding outward.
    const bool mirrored = det3(model) < 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        indices.push_back(base + mesh.indices[i]);
        indices.push_back(base + mesh.indices[mirrored ? i + 2 : i + 1]);
        indices.push_back(base + mesh.indices[mirrored ? i + 1 : i + 2]);
    }
}

}  // namespace

void ScenePass::addGhosts(Runtime& rt) {
    ghostVertices_.clear();
    ghostIndices_.clear();
    ghostFigureIndices_.clear();
    for (visual::GhostFigure* g : rt.findBehaviours<visual::GhostFigure>()) {
        if (!g->drawn()) continue;
        const float pale = std::clamp(g->paleness, 0.0f, 1.0f);
        const float alpha = std::clamp(g->opacity, 0.0f, 1.0f);
        auto paint = [&](Color c) {
            const Color& t = g->tint;
            return Color{c.r + (t.r - c.r) * pale, c.g + (t.g - c.g) * pale, c.b + (t.b - c.b) * pale, alpha};
        };
        const visual::GhostPose& p = g->pose;
        const visual::GhostLayout& at = g->layout;
        const Mat4 root = Mat4::trs(p.position, p.rotation, {1, 1, 1});
        const int kind = std::max(0, g->bicycleMaterial ? bicycleKindOf(g->bicycleMaterial->mainTexture) : 0);
        auto piece = [&](BikePiece which, const Mat4& model) {
            for (int k = 0; k < static_cast<int>(BikePaint::Count); ++k)
                if (which != BikePiece::Wheel || static_cast<BikePaint>(k) != BikePaint::Metal)  // the spokes
                append(bicyclePiece(kind, which, static_cast<BikePaint>(k)), model,
                       paint(bicyclePaint(kind, static_cast<BikePaint>(k))), ghostVertices_, ghostIndices_);
        };
        piece(BikePiece::Frame, root);
        piece(BikePiece::Front, root * steerTurn(p.steer));
        // The wheels spin about their axles; the front one turns with the bar, as the player's does.
        const Quat spin = Quat::angleAxis(p.wheelAngle, Vec3::right());
        piece(BikePiece::Wheel, root * Mat4::trs(at.frontWheel, Quat::angleAxis(p.steer, Vec3::up()) * spin, {1, 1, 1}));
        piece(BikePiece::Wheel, root * Mat4::trs(at.rearWheel, spin, {1, 1, 1}));
        piece(BikePiece::Crank, root * Mat4::trs(at.crank, Quat::angleAxis(p.crankAngle, Vec3::right()), {1, 1, 1}));
        // Seated as the player's figure is: its crank on the bicycle's.
        RiderPose pose;
        pose.crank = p.crankAngle * kDeg2Rad;
        pose.lean = std::clamp(p.lean, -1.0f, 1.0f);
        const float u = kSeatedBodyUnit;
        const Mat4 body = root * Mat4::trs(at.crank, Quat::identity(), {1, 1, 1}) *
                          Mat4::trs(figureCrankCentre() * -u, Quat::identity(), {u, u, u});
        figureParts(pose, body, g->riderMaterial.get(), [&](const FigurePart& part, const Mat4& model, Color c, bool) {
            auto shape = ghostShapes_.find(static_cast<int>(part.shape));
            if (shape == ghostShapes_.end())
                shape = ghostShapes_.emplace(static_cast<int>(part.shape), makeShape(part.shape, 0.15f, kFigureLod)).first;
            append(shape->second, model, paint(c), ghostVertices_, ghostFigureIndices_);
        });
    }
    if (ghostFigureIndices_.empty() && ghostIndices_.empty()) return;
    // One index buffer: the bicycles', then the figures'.
    ghostBikeCount_ = ghostIndices_.size();
    ghostIndices_.insert(ghostIndices_.end(), ghostFigureIndices_.begin(), ghostFigureIndices_.end());
    if (!ghostVao_) {
        glGenVertexArrays(1, &ghostVao_);
        glGenBuffers(1, &ghostVbo_);
        glGenBuffers(1, &ghostIbo_);
        glBindVertexArray(ghostVao_);
        glBindBuffer(GL_ARRAY_BUFFER, ghostVbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ghostIbo_);
        const GLsizei stride = kGhostFloats * sizeof(float);
        auto at = [](int floats) { return reinterpret_cast<void*>(static_cast<size_t>(floats) * sizeof(float)); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(3));
        glEnableVertexAttribArray(10);
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(6));
        glBindVertexArray(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, ghostVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ghostVertices_.size() * sizeof(float)), ghostVertices_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ghostIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ghostIndices_.size() * sizeof(uint32_t)),
                 ghostIndices_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void ScenePass::drawGhosts(const Mat4& viewProj, const Lighting& light) {
    if (ghostIndices_.empty()) return;
    if (!ghostProgramsBuilt_) {
        ghostProgramsBuilt_ = true;
        ghostColourProgram_ = buildProgram("ghost", kColourVertex, kColourFragment);
        ghostDepthProgram_ = buildProgram("ghost depth", kDepthVertex, kDepthFragment);
    }
    if (!ghostColourProgram_ || !ghostDepthProgram_) return;
    glBindVertexArray(ghostVao_);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    const auto bikes = static_cast<GLsizei>(ghostBikeCount_);
    const auto figures = static_cast<GLsizei>(ghostIndices_.size() - ghostBikeCount_);
    const void* figuresAt = reinterpret_cast<const void*>(ghostBikeCount_ * sizeof(uint32_t));

    // The figures' depth: their nearest surface per pixel, set a hair back so
    // that surface (and only it) passes the colour pass.
    glUseProgram(ghostDepthProgram_);
    glUniformMatrix4fv(glGetUniformLocation(ghostDepthProgram_, "uViewProj"), 1, GL_FALSE, viewProj.data());
    glDisable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 2);
    glDrawElements(GL_TRIANGLES, figures, GL_UNSIGNED_INT, figuresAt);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // Colour, blended: the bicycles' thin tubes as they come, then the
    // figures on their own nearest surface.
    const GLuint p = ghostColourProgram_;
    glUseProgram(p);
    glUniformMatrix4fv(glGetUniformLocation(p, "uViewProj"), 1, GL_FALSE, viewProj.data());
    const Vec3 ld = light.direction.normalized();
    glUniform3f(glGetUniformLocation(p, "uLightDir"), ld.x, ld.y, ld.z);
    glUniform3f(glGetUniformLocation(p, "uLightColor"), light.color.x * 0.75f, light.color.y * 0.75f, light.color.z * 0.75f);
    glUniform3f(glGetUniformLocation(p, "uSkyAmbient"), light.skyAmbient.x, light.skyAmbient.y, light.skyAmbient.z);
    glUniform3f(glGetUniformLocation(p, "uGroundAmbient"), light.groundAmbient.x, light.groundAmbient.y,
                light.groundAmbient.z);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, bikes + figures, GL_UNSIGNED_INT, nullptr);
    stats_.drawCalls += 2;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace vr::render
