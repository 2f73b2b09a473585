#pragma once
// Draws the scene objects' visual components through every enabled camera:
// sky, lit meshes (instanced by mesh and texture), blob shadows under the
// player's bicycle and the vehicles, trails, and fog toward the horizon.
#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <typeinfo>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/runtime.hpp"
#include "platform/visual/visual.hpp"
#include "render/gl.hpp"
#include "render/object_models.hpp"
#include "render/mat4.hpp"
#include "render/mesh.hpp"
#include "render/effects.hpp"
#include "render/ghost_pass.hpp"
#include "render/rider_figure.hpp"

namespace vr::ui {
class Animator;
}

namespace vr::render {

// Pixels of a length drawn at a render scale.
inline int scaledPixels(int n, float scale) { return static_cast<int>(static_cast<float>(n) * scale + 0.5f); }

struct SceneStats {
    int cameras = 0;
    int drawCalls = 0;
    int instances = 0;  // meshes drawn, summed over cameras
    int culled = 0;     // meshes outside a camera's view
    int shadows = 0;
    int ghosts = 0;  // ghost riders drawn
};

// What a camera sees, for the passes that draw after the scene.
struct CameraView {
    Mat4 viewProj;
    Vec3 eye;
    Rect viewport;  // pixels
};

// The front assembly's turn about the steering axis by `degrees`, bicycle space.
Mat4 steerTurn(float degrees);

class ScenePass {
public:
    ScenePass();  // needs a current GL ES 3 context
    ~ScenePass();
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    bool ok() const { return meshPrograms_[0] != 0; }
    // Clears and draws every camera's view into the bound framebuffer: a
    // window of width x height pixels, drawn at `scale` of that size (the
    // framebuffer holds at least scaledPixels of each).
    void draw(Runtime& rt, int width, int height, float scale = 1);
    const SceneStats& stats() const { return stats_; }
    // The camera of the lowest depth drawn last frame (for tests and tools).
    const std::vector<CameraView>& views() const { return views_; }
    const Effects& effects() const { return effects_; }
    // The values taken pickups pop this frame.
    const std::vector<Pop>& pops() const { return pops_; }
    // Called after each camera clears its depth, with its scissor set: marks
    // what the UI will cover so those pixels are not shaded.
    void setAfterClear(std::function<void()> f) { afterClear_ = std::move(f); }

private:
    std::function<void()> afterClear_;
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        bool planar = false;  // boxes and planes: textures tile by face
        float radius = 1;     // bounding sphere of the unscaled mesh
        Vec3 half{0.5f, 0.5f, 0.5f};  // half extents of the unscaled mesh
    };
    struct Item {
        const GpuMesh* mesh;  // what this camera draws: one of lods
        const GpuMesh* lods[kLodLevels];
        GLuint texture;
        Mat4 model;
        Color color;
        Vec3 size;            // world length of the mesh's axes
        Vec4 lightmap;
        float lightmapped;    // 1 light-mapped, 0 lit, -1 glowing (unlit)
        GLuint lightmapTexture;
        Vec3 centre;
        float radius;
        Vec3 extent;          // world-axis half extents
        bool transparent;
        bool mirrored;
        ModelAnchor anchor = ModelAnchor::Object;  // Repeating and Sky items move to each camera's eye
        int caster;           // the shadow caster it belongs to; -1 none; kNotGround: an effect, never ground
    };
    struct Caster {
        SceneObject* root;
        Vec3 lo, hi;
        bool any = false;
        bool prop = false;  // a pickup or hurdle: a planar shadow only, no blob
    };
    static constexpr int kNotGround = -2;
    struct TrailPoint {
        Vec3 position;
        Vec3 side;
        double born;
    };
    struct Trail {
        Ref<visual::TrailRenderer> renderer;
        std::vector<TrailPoint> points;
    };
    struct Lighting {
        Vec3 direction{0.35f, -0.85f, 0.4f};
        Vec3 color{1, 0.97f, 0.9f};
        Vec3 skyAmbient{0.5f, 0.55f, 0.62f};   // light from the sky above
        Vec3 groundAmbient{0.3f, 0.28f, 0.25f};  // light bounced off the ground below
        int points = 0;
        float pointPos[16] = {};
        float pointColor[12] = {};
    };

    // What the renderer remembers of a rider between frames.
    struct RiderState {
        Ref<visual::MeshRenderer> renderer;
        Ref<ui::Animator> animator;
        Ref<SceneObject> pedals;  // the crank the feet follow
        bool searched = false;
        std::string clip;         // the stunt clip playing, or empty
        double clipStart = 0;
    };

    const GpuMesh& mesh(visual::PrimitiveShape shape, float tube, int lod = 0);
    GpuMesh upload(const MeshData& data, bool planar);
    void addItem(visual::PrimitiveShape shape, float tube, const Mat4& model, Color color, GLuint tex, const visual::MeshRenderer& mr, int caster);
    void addItem(const GpuMesh* const* lods, const Mat4& model, Color color, GLuint tex, const visual::MeshRenderer& mr, int caster);
    // A modelled bicycle piece; `kind` is the bicycle's, or -1 when not known yet.
    void addModel(const visual::MeshRenderer& mr, const Mat4& parent, const Mat4& world, int& kind, int caster);
    void addFigure(const visual::MeshRenderer& mr, const Mat4& world, bool sprawl, int caster);
    RiderPose riderPose(const visual::MeshRenderer& mr);
    // One bicycle piece of a kind in all its paints.
    void addBikePiece(int kind, int piece, const Mat4& at, const visual::MeshRenderer& mr, int caster);
    // The rider figure's parts in `pose` at `body` (body units), each with its
    // place and colour in the look `mat` names, and whether it is the shirt.
    void figureParts(const RiderPose& pose, const Mat4& body, const visual::Material* mat,
                     const std::function<void(const FigurePart&, const Mat4&, Color, bool)>& each);
    // Ghost riders (ghost_pass.cpp): posed after the scene is gathered,
    // drawn see-through after everything else.
    void addGhosts(Runtime& rt);
    void drawGhosts(const Mat4& viewProj, const Lighting& light);
    GLuint texture(const std::string& name);
    GLuint lightmap(int index);
    void collect(Runtime& rt);
    void walk(SceneObject& obj, const Mat4& parent, int caster, int bikeKind);
    enum class Kind { Other, Mesh, Skinned, Light, Trail };  // what the scene pass looks for in a behaviour
    Kind kindOf(Behaviour& b);
    // `b` as a mesh renderer (and whether a skinned one), or null.
    visual::MeshRenderer* meshRendererOf(Behaviour& b, bool& skinned);
    // Fills lights_ and trailRenderers_ for this frame.
    void findLightsAndTrails(Runtime& rt);
    void updateTrails(Runtime& rt);
    // Streaks past the main camera's edges while the player rides near top speed.
    void addSpeedLines(float aspect);
    Lighting lighting() const;  // from lights_
    void drawCamera(const visual::Camera& cam, int width, int height, const Lighting& light);
    // Opaque items go in batches ordered front to back; transparent ones keep their (back to front) order.
    // `program`, when given, draws every batch (the shadows' own).
    void drawBatches(std::vector<const Item*>& items, bool opaque, Vec3 eye, bool pointLights, GLuint program = 0);
    GLuint meshProgram(int variant);
    int variantOf(const Item& it, bool pointLights) const;  // bit 0: light-mapped, bit 1: point lights, bit 2: textured
    void setMeshUniforms(GLuint program, const Mat4& viewProj, Vec3 eye, Vec3 viewDir, const Lighting& light, Vec3 fogColor,
                         float fogDensity);
    void drawSky(const Mat4& viewProj, Vec3 eye, const Lighting& light, Vec3 zenith, Vec3 horizon);
    void drawShadows(const Mat4& viewProj);
    // The casters' meshes flattened onto the ground under each along the sun.
    void drawPlanarShadows(const Mat4& viewProj, Vec3 eye, const Lighting& light);
    // The top of the highest opaque non-caster mesh under `c` (below its lower part); -inf when none.
    float groundUnder(const Caster& c) const;
    // Adds the screen quad that darkens the shadow of the box lo..hi flattened by `onto`.
    void addResolveQuad(const Mat4& viewProj, const Mat4& onto, Vec3 lo, Vec3 hi);
    // Fills grounds_ for a camera at `eye`; the colour of the widest ground below it.
    Vec3 gatherGrounds(Vec3 eye);
    // The ambient of a place: its sky's colour from above, its ground's from below.
    static void hemisphere(Lighting& light, Vec3 sky, Vec3 ground);
    void drawTrails(const Mat4& viewProj, Vec3 eye, Vec3 fogColor, float fogDensity);

    static constexpr int kVariants = 8;
    GLuint meshPrograms_[kVariants] = {};
    bool meshProgramFailed_[kVariants] = {};
    GLuint skyProgram_ = 0, blobProgram_ = 0, trailProgram_ = 0, shadowProgram_ = 0, resolveProgram_ = 0;
    GLuint emptyVao_ = 0, blobVao_ = 0, blobVbo_ = 0, trailVao_ = 0, trailVbo_ = 0, resolveVao_ = 0, resolveVbo_ = 0;
    GLuint instanceVbo_ = 0;  // new storage for each list of batches drawn

    GLuint white_ = 0;
    std::map<std::tuple<int, int, int>, GpuMesh> meshes_;  // shape, tube, level of detail
    std::map<std::tuple<int, int, int>, GpuMesh> models_;  // bicycle kind, piece, paint
    std::map<std::string, std::vector<GpuMesh>> objectMeshes_;  // a modelled object's parts
    std::unordered_map<std::string, GLuint> textures_;
    std::map<int, GLuint> lightmaps_;
    std::vector<Item> items_;
    std::vector<std::pair<const std::type_info*, Kind>> behaviourKinds_;
    std::vector<visual::Light*> lights_;
    std::vector<visual::TrailRenderer*> trailRenderers_;
    std::vector<Caster> casters_;
    std::unordered_map<uint64_t, Trail> trails_;
    std::unordered_map<uint64_t, RiderState> riders_;
    std::vector<FigurePart> figure_;
    std::vector<float> scratch_;
    struct Group {
        size_t begin, end;
        float nearest;
    };
    std::vector<Group> groups_;
    std::vector<const Item*> ordered_;
    std::vector<CameraView> views_;
    std::vector<const Item*> grounds_;    // what shadows may fall on, near this camera
    std::vector<Item> shadowItems_;       // the flattened casters of this camera
    std::vector<const Item*> shadowOrder_;
    std::vector<float> resolveQuads_;     // clip-space triangles over the shadows
    struct Flat {
        Mat4 onto;   // onto the caster's ground along the sun
        float keep;  // the light left in its shadow; 1: it casts none this view
    };
    std::vector<Flat> flats_;             // one per caster
    SceneStats stats_;
    double now_ = 0;
    float scale_ = 1;
    Effects effects_;
    std::vector<Particle> particles_;
    std::vector<Pop> pops_;
    visual::MeshRenderer effectRenderer_;  // what the effects' particles are drawn as: no shadow, no light-map
    bool havePlayer_ = false;
    Vec3 player_{};
    GhostPass ghosts_;
};

}  // namespace vr::render
