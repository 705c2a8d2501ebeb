/*
 * Cuts a box-shaped volume into smaller boxes and makes each one a child object with collider,
 * mesh, kinematic body and FractureChunk. Both builders go the same way: CheckSetup() makes the
 * input usable, Cuts() draws the boundaries, Builder::Piece() creates the children, and Finish()
 * adds the Fracturable to the root. Cuts are drawn from the seeded Random stream, so changing the
 * number or order of draws changes the seeded results that follow.
 */
#include "platform/fracture/FractureBuilders.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/fracture/Fracturable.h"
#include "platform/fracture/FractureChunk.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rv {
namespace {

constexpr float kGlassDensity = 2500;
constexpr float kWoodDensity = 600;
// Inner cuts wander this share of a piece's length from an even split.
constexpr float kJitter = 0.3f;
constexpr int kMaxPieces = 512;
constexpr float kMinSize = 0.01f;

// Boundaries from 0 to `length` splitting it into `parts`, unevenly.
std::vector<float> Cuts(float length, int parts) {
    // One more boundary than parts: piece i lies between cuts i and i + 1.
    std::vector<float> cuts(static_cast<size_t>(parts) + 1);
    const float step = length / static_cast<float>(parts);
    for (int i = 0; i <= parts; ++i) {
        float c = step * static_cast<float>(i);
        if (i > 0 && i < parts) {
            // Neighbouring cuts can approach by at most 0.6 of a step, so they stay in order and
            // no piece is empty. For length 2 in 4 parts the step is 0.5: the first inner cut
            // falls in 0.35 to 0.65, the second in 0.85 to 1.15.
            c += Random::Range(-kJitter, kJitter) * step;
        }
        cuts[static_cast<size_t>(i)] = c;
    }
    return cuts;
}

// Pieces asked for and size, made usable (with a log line when changed).
bool CheckSetup(const std::string& name, Vec3& size, int& pieces) {
    // Checked before the clamping below, which cannot repair NaN. On false, size and pieces are
    // left unchanged.
    if (!math::IsFinite(size)) {
        LogWarning("fracture: '", name, "' has a size that is not a number; nothing built");
        return false;
    }
    // A negative edge counts by its absolute value, and a thin one is raised to kMinSize so no
    // piece has zero volume.
    const Vec3 fixed = glm::max(glm::abs(size), Vec3(kMinSize));
    const int count = std::clamp(pieces, 1, kMaxPieces);
    if (fixed != size || count != pieces) {
        LogWarning("fracture: '", name, "' size or piece count out of range; using ", fixed.x,
                   " x ", fixed.y, " x ", fixed.z, " in ", count, " pieces");
    }
    size = fixed;
    pieces = count;
    return true;
}

// State shared by the pieces of one build. It holds references to the scene and the setup, so it
// must not outlive the builder call.
struct Builder {
    Scene& scene;
    GameObject* root;
    const FractureSetup& setup;
    MaterialPtr material;
    float density;
    int made = 0;

    // min and max are corners in the root's frame, and max must exceed min on each axis.
    void Piece(const Vec3& min, const Vec3& max, bool support) {
        const Vec3 size = max - min;
        GameObject* o = scene.CreateObject("Chunk" + std::to_string(made++), root->transform());
        o->SetTag(setup.tag);
        o->SetLayer(setup.layer);
        o->transform()->SetLocalPosition((min + max) * 0.5f);
        o->AddComponent<BoxCollider>()->SetSize(size);
        o->AddComponent<MeshRenderer>(mesh::Box(size), material);
        auto* rb = o->AddComponent<Rigidbody>();
        // Volume times density, at least one gram so that a sliver still has mass. A glass piece
        // of 0.5 x 0.5 x 0.01 m weighs 2500 * 0.0025 = 6.25 kg.
        rb->SetMass(std::max(1e-3f, density * size.x * size.y * size.z));
        rb->SetIsKinematic(true);
        o->AddComponent<FractureChunk>()->support = support;
    }
};

// Also used when the size was rejected, so the caller still gets a root with a Fracturable, just
// without pieces.
GameObject* Finish(GameObject* root, const FractureSetup& setup) {
    root->AddComponent<Fracturable>()->breakMessage = setup.breakMessage;
    return root;
}

}  // namespace

GameObject* BuildGlassPane(Scene& scene, const std::string& name, const Vec3& size,
                           const FractureSetup& setup, Transform* parent) {
    Vec3 s = size;
    int pieces = setup.pieces;
    GameObject* root = scene.CreateObject(name, parent);
    if (!CheckSetup(name, s, pieces)) {
        return Finish(root, setup);
    }
    MaterialPtr glass = setup.material;
    if (!glass) {
        glass = std::make_shared<Material>("Glass", Color{0.72f, 0.86f, 0.95f, 0.35f},
                                           MaterialKind::Transparent);
        glass->specular = 0.8f;
        glass->shininess = 64;
    }
    Builder b{scene, root, setup, glass, setup.density > 0 ? setup.density : kGlassDensity};
    // Rows follow the pane's proportions to keep pieces roughly square. 12 pieces on a pane 2 wide
    // and 1 high give sqrt(6) = 2.45, so 2 rows and 6 columns. Rounding can miss the requested
    // count: 10 on a square pane become 3 x 3 = 9.
    const int rows =
        std::clamp(static_cast<int>(std::lround(std::sqrt(static_cast<float>(pieces) * s.y / s.x))),
                   1, pieces);
    const int cols = std::max(1, static_cast<int>(std::lround(static_cast<float>(pieces) / rows)));
    const Vec3 low = -s * 0.5f;
    // Drawn once, so the joints between rows run straight across the pane, while upright joints
    // differ from row to row.
    const std::vector<float> rowCuts = Cuts(s.y, rows);
    for (int r = 0; r < rows; ++r) {
        const std::vector<float> colCuts = Cuts(s.x, cols);  // each row cut its own way
        for (int c = 0; c < cols; ++c) {
            // With one or two rows or columns every piece is a support. A 3 x 4 pane has two inner
            // pieces that can lose their hold.
            const bool edge = r == 0 || r == rows - 1 || c == 0 || c == cols - 1;
            b.Piece(low + Vec3(colCuts[static_cast<size_t>(c)], rowCuts[static_cast<size_t>(r)], 0),
                    low + Vec3(colCuts[static_cast<size_t>(c) + 1],
                               rowCuts[static_cast<size_t>(r) + 1], s.z),
                    edge);
        }
    }
    return Finish(root, setup);
}

GameObject* BuildWoodenBox(Scene& scene, const std::string& name, const Vec3& size,
                           const FractureSetup& setup, Transform* parent) {
    Vec3 s = size;
    int pieces = setup.pieces;
    GameObject* root = scene.CreateObject(name, parent);
    if (!CheckSetup(name, s, pieces)) {
        return Finish(root, setup);
    }
    MaterialPtr wood = setup.material;
    if (!wood) {
        wood = std::make_shared<Material>("Wood", Color{0.62f, 0.43f, 0.24f, 1});
        wood->specular = 0.05f;
    }
    Builder b{scene, root, setup, wood, setup.density > 0 ? setup.density : kWoodDensity};
    // The same number of cuts on each axis, so the count becomes the nearest fitting cube: 12
    // gives k = 2 and 8 pieces, 4 also gives 8. The limit kMaxPieces gives k = 8, exactly 512.
    const int k = std::max(1, static_cast<int>(std::lround(std::cbrt(static_cast<float>(pieces)))));
    // One set of cuts per axis for the whole box, so faces of adjacent pieces meet exactly and
    // count as touching in Fracturable.
    const std::vector<float> xs = Cuts(s.x, k);
    const std::vector<float> ys = Cuts(s.y, k);
    const std::vector<float> zs = Cuts(s.z, k);
    const Vec3 low = -s * 0.5f;
    for (int y = 0; y < k; ++y) {
        for (int z = 0; z < k; ++z) {
            for (int x = 0; x < k; ++x) {
                const auto i = [](int v) { return static_cast<size_t>(v); };
                b.Piece(low + Vec3(xs[i(x)], ys[i(y)], zs[i(z)]),
                        low + Vec3(xs[i(x) + 1], ys[i(y) + 1], zs[i(z) + 1]), y == 0);
            }
        }
    }
    return Finish(root, setup);
}

}  // namespace rv
