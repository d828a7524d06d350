// Card faces from the atlas: each sub-mesh's texture coordinates remapped
// from the captured ones into its rank, suit or back rectangle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/card.h"
#include "game/card_data.h"
#include "game/game_registration.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/resources.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderers.h"
#include "table/card_atlas_setter.h"
#include "table/card_factory.h"
#include "table/table_registration.h"
#include "tests/support/engine_fixture.h"

namespace {

using hearts::CardAtlasSetter;
using hearts::CardData;
using platform::Resources;

class CardAtlasSetterTest : public testing_support::EngineTest {
protected:
    // The data path and both registrations are in place before a test body runs, because
    // MakeSetter and CardFactory load card assets and build hearts components straight away.
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        hearts::RegisterGameComponents();
        hearts::RegisterTableComponents();
    }

    // Vertex 2 is used by the front and the rank sub-meshes; vertex 7 by none.
    static std::shared_ptr<platform::Mesh> SmallCardMesh() {
        auto mesh = std::make_shared<platform::Mesh>();
        // The positions are all zero because these tests look at texture coordinates alone. The
        // eight vertices match the eight coordinate pairs set next.
        mesh->SetVertices(std::vector<glm::vec3>(8, glm::vec3(0)));
        mesh->SetUVs(
            0,
            {{0, 0}, {1, 0}, {0.25f, 0.75f}, {0, 0}, {1, 1}, {0.5f, 0.5f}, {1, 0}, {0.3f, 0.7f}});
        // The count comes first, so that the indices 0 to 4 used below name existing sub-meshes.
        mesh->SetSubMeshCount(5);
        mesh->SetTriangles({0, 1, 2}, 0);
        mesh->SetTriangles({3, 4, 5}, 1);
        // Vertex 6 fills a whole triangle in sub-meshes 2 and 3 alike, so its final coordinates
        // show which of the two suit signs was written last. Triangles without area are enough,
        // since nothing is drawn.
        mesh->SetTriangles({6, 6, 6}, 2);
        mesh->SetTriangles({6, 6, 6}, 3);
        mesh->SetTriangles({2, 2, 2}, 4);
        return mesh;
    }

    // Builds a setter on the small mesh for one card. SetTargets goes before Initialize, which
    // captures the mesh's coordinates and remaps them; on return the edited mesh already holds the
    // card's rectangles with the normal back.
    hearts::MeshRendererAtlasSetter& MakeSetter(const char* cardId) {
        auto& object = platform::GameObject::Create(cardId);
        auto& filter = object.AddComponent<platform::MeshFilter>();
        filter.SetSharedMesh(SmallCardMesh());
        auto& renderer = object.AddComponent<platform::MeshRenderer>();
        auto& setter = object.AddComponent<hearts::MeshRendererAtlasSetter>();
        setter.SetTargets(&filter, &renderer);
        setter.Initialize(Resources::Load<CardData>(std::string("Cards/Cards/") + cardId));
        return setter;
    }
};

// For computed coordinates, where float rounding is expected. Checks that need the very same
// values use EXPECT_EQ instead.
void ExpectUV(const glm::vec2& got, glm::vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
}

TEST_F(CardAtlasSetterTest, BackMapsIntoTheNormalOrGoldRectangleAndBackExactly) {
    auto& setter = MakeSetter("QH");
    // The reference stays good through the test because switching the back rewrites this same
    // edited mesh.
    const platform::Mesh& mesh = *setter.EditedMesh();
    ExpectUV(mesh.UV()[3], {1.5f, 1.075f}, "(0,0) normal back");
    // Vertices 3 and 4 started at the corners (0,0) and (1,1), so together they give the
    // rectangle: offset (1.5, 1.075) and scale (0.266, 0.524), as 1.5 + 0.266 = 1.766 and 1.075 +
    // 0.524 = 1.599.
    ExpectUV(mesh.UV()[4], {1.766f, 1.599f}, "(1,1) normal back");
    // A copy, since the mesh's own coordinates change with the next call.
    const std::vector<glm::vec2> normal = mesh.UV();

    setter.SetUVOffsetGold();
    EXPECT_EQ(setter.CurrentBack(), CardAtlasSetter::Back::Gold);
    // The gold rectangle has the size of the normal one and lies 0.236 further along x: 1.5 +
    // 0.236 = 1.736 and 1.766 + 0.236 = 2.002.
    ExpectUV(mesh.UV()[3], {1.736f, 1.075f}, "(0,0) gold back");
    ExpectUV(mesh.UV()[4], {2.002f, 1.599f}, "(1,1) gold back");
    ExpectUV(mesh.UV()[0], normal[0], "the front does not change with the back");

    setter.SetUVOffsetNormal();
    // Exact equality holds when each remap starts from the captured originals. Shifting the
    // current values there and back could leave rounding errors.
    EXPECT_EQ(mesh.UV(), normal) << "normal, gold and normal again is exact";
    // The shared mesh the filter started from is untouched.
    const auto* filter = setter.GetGameObject().GetComponent<platform::MeshFilter>();
    EXPECT_EQ(filter->SharedMesh()->UV()[3], glm::vec2(0, 0));
}

TEST_F(CardAtlasSetterTest, InitializingAgainRemapsFromTheFirstCapture) {
    auto& setter = MakeSetter("QH");
    // Gold first, so the mesh holds coordinates that are plainly not the originals when Initialize
    // runs a second time.
    setter.SetUVOffsetGold();
    const std::vector<glm::vec2> original = setter.OriginalUVs();
    setter.Initialize(Resources::Load<CardData>("Cards/Cards/2S"));
    EXPECT_EQ(setter.OriginalUVs(), original) << "remapped coordinates are never the originals";
    EXPECT_EQ(setter.CurrentBack(), CardAtlasSetter::Back::Normal);
    // Had the gold value 1.736 been captured as an original, x would come out as 1.5 + 0.266 ×
    // 1.736, about 1.962, instead of 1.5.
    ExpectUV(setter.EditedMesh()->UV()[3], {1.5f, 1.075f}, "normal back, not a remap of a remap");
}

TEST_F(CardAtlasSetterTest, EachSubMeshTakesItsCardsRectangle) {
    // The three cards are picked in pairs: QH and 2H share a suit, QH and QS share a rank. Each
    // sign can so be checked once for being equal and once for being different.
    auto& queenHearts = MakeSetter("QH");
    auto& twoHearts = MakeSetter("2H");
    auto& queenSpades = MakeSetter("QS");
    const auto& qh = queenHearts.EditedMesh()->UV();
    const auto& th = twoHearts.EditedMesh()->UV();
    const auto& qs = queenSpades.EditedMesh()->UV();
    const CardData& card = *queenHearts.GetCardData();

    ExpectUV(qh[0], {CardData::CardFrontOffsetX, CardData::CardFrontOffsetY}, "front (0,0)");
    ExpectUV(
        qh[1],
        {CardData::CardFrontOffsetX + CardData::CardFrontOffsetScaleX, CardData::CardFrontOffsetY},
        "front (1,0)");
    // Vertex 6 belongs to both suit signs: the large one, later, wins.
    const hearts::UVData& large = card.Suit()->UVDataLarge();
    // Vertex 6 started at (1,0), so it lands at the full width of the rectangle and at the bottom
    // of its height.
    ExpectUV(qh[6], {large.offsetX + large.offsetScaleX, large.offsetY}, "large suit sign");
    EXPECT_EQ(qh[6], th[6]) << "same suit, same sign";
    EXPECT_NE(qh[6], qs[6]) << "another suit, another sign";
    // Vertex 2 is in the front and the rank sub-mesh: the rank, later, wins.
    const hearts::UVData& rank = card.Rank()->UVData();
    // Vertex 2 started at (0.25, 0.75), inside the rectangle rather than on a corner, so offset
    // and scale must both be applied on each axis.
    ExpectUV(qh[2],
             {rank.offsetX + rank.offsetScaleX * 0.25f, rank.offsetY + rank.offsetScaleY * 0.75f},
             "rank sign");
    EXPECT_EQ(qh[2], qs[2]) << "same rank, same sign";
    EXPECT_NE(qh[2], th[2]) << "another rank, another sign";
    ExpectUV(qh[7], {0.3f, 0.7f}, "a vertex of no sub-mesh keeps its coordinates");
}

TEST_F(CardAtlasSetterTest, TuningRectangleReplacesTheFlaggedSubMeshOnly) {
    auto& setter = MakeSetter("QH");
    CardAtlasSetter::DebugFlags flags;
    flags.cardBack = true;
    // The values read as scale before offset on the y axis: a vertex at y = 1 gives 0.2 + 0.25 =
    // 0.45 here, and the later test with the same rectangle gets 0.2 for a vertex at y = 0.
    setter.SetDebug(flags, hearts::UVData{0.5f, 0.25f, 0.1f, 0.2f});
    const std::vector<glm::vec2> before = setter.EditedMesh()->UV();
    // The tuning rectangle is picked up by the component's frame work here, with no SetUVOffset
    // call.
    engine().RunFrames(1);
    const auto& uv = setter.EditedMesh()->UV();
    ExpectUV(uv[4], {0.6f, 0.45f}, "back at (1,1) in the tuning rectangle");
    EXPECT_EQ(uv[0], before[0]) << "the front keeps its own rectangle";
}

TEST_F(CardAtlasSetterTest, ARemapWritesOnlyWhatTheMeshDoesNotAlreadyHold) {
    auto& setter = MakeSetter("QH");
    platform::Mesh& mesh = *setter.EditedMesh();
    const std::vector<glm::vec2> normal = mesh.UV();
    // Initialize has already written the normal rectangles, so the next call asks for what the
    // mesh holds. An unchanged version means that no coordinates were set again.
    const unsigned version = mesh.Version();
    setter.SetUVOffsetNormal();
    EXPECT_EQ(mesh.Version(), version) << "the same rectangles into an untouched mesh: no write";

    // An edit from elsewhere is not remembered over (vertex 7, of no
    // sub-mesh, keeps whatever it holds).
    std::vector<glm::vec2> scribbled(normal.size(), glm::vec2(9.0f));
    // Vertex 7 is in no sub-mesh, so a remap never restores it. Left at 9 it would make the
    // comparison with normal fail for a reason this test is not about.
    scribbled[7] = normal[7];
    mesh.SetUVs(0, scribbled);
    // The request is the same as the last one, yet the mesh has changed. The setter has to judge
    // by what the mesh holds, not by what it last asked for.
    setter.SetUVOffsetNormal();
    EXPECT_EQ(mesh.UV(), normal);

    // Nor is a change of the tuning rectangle made without a frame.
    CardAtlasSetter::DebugFlags flags;
    flags.cardFront = true;
    setter.SetDebug(flags, hearts::UVData{0.5f, 0.25f, 0.1f, 0.2f});
    setter.SetUVOffsetNormal();
    // Vertex 1 started at (1,0): its y is the bare offset 0.2, with nothing added from the scale.
    ExpectUV(mesh.UV()[1], {0.6f, 0.2f}, "front at (1,0) in the tuning rectangle");
    // With no flags set, the card's own rectangles apply again at the next remap.
    setter.SetDebug({}, {});
    setter.SetUVOffsetNormal();
    EXPECT_EQ(mesh.UV(), normal);
}

TEST_F(CardAtlasSetterTest, CardTemplateShowsItsOwnFaceOnBothMeshes) {
    auto cards = hearts::CardFactory().CreateCards(
        {Resources::Load<CardData>("Cards/Cards/KD"), Resources::Load<CardData>("Cards/Cards/KS")});
    ASSERT_EQ(cards.size(), 2u);
    for (hearts::Card* card : cards) {
        // The casts give both setters the common base type, which the braced list needs to have a
        // single element type.
        for (CardAtlasSetter* setter :
             {static_cast<CardAtlasSetter*>(card->MeshAtlasSetter()),
              static_cast<CardAtlasSetter*>(card->SkinnedMeshAtlasSetter())}) {
            platform::Mesh* mesh = setter->EditedMesh();
            ASSERT_NE(mesh, nullptr) << card->CardID();
            ASSERT_EQ(mesh->SubMeshCount(), CardAtlasSetter::CardSubmeshCount);
            const hearts::UVData& rank = card->Rank()->UVData();
            for (int v : mesh->GetTriangles(CardAtlasSetter::CardRankSubmeshIndex)) {
                // The expected place is worked out from each setter's own captured coordinates, so
                // the check needs no knowledge of the real card mesh.
                const glm::vec2 o = setter->OriginalUVs()[static_cast<std::size_t>(v)];
                ExpectUV(mesh->UV()[static_cast<std::size_t>(v)],
                         {rank.offsetX + rank.offsetScaleX * o.x,
                          rank.offsetY + rank.offsetScaleY * o.y},
                         "rank sign in the rank's rectangle");
            }
            EXPECT_EQ(setter->Renderer()->RenderMesh(), mesh) << "the edited copy is drawn";
        }
    }
    EXPECT_NE(cards[0]->MeshAtlasSetter()->EditedMesh(), cards[1]->MeshAtlasSetter()->EditedMesh())
        << "each card owns its mesh";
}

}  // namespace

// The colour materials land in the renderer's five slots (front and back
// plain, the three signs coloured), rewritten in place where they differ,
// and a renderer whose slots are short or were changed elsewhere is put right.
TEST_F(CardAtlasSetterTest, ColourMaterialsFillTheFiveSlotsWhateverTheyHeld) {
    auto& setter = MakeSetter("QH");
    platform::MeshRenderer& renderer = *setter.Renderer();
    const auto material = [](const char* name) {
        return std::make_shared<const platform::Material>(name);
    };
    const auto plain = material("plain");
    const auto red = material("red");
    const auto dark = material("dark");
    const auto darkRed = material("darkRed");
    // Reads the renderer afresh at each call and shows an empty slot as "-", so a missing material
    // fails the comparison instead of dereferencing null.
    const auto names = [&renderer] {
        std::vector<std::string> out;
        for (const auto& slot : renderer.Materials()) {
            out.push_back(slot ? slot->Name() : "-");
        }
        return out;
    };
    using Names = std::vector<std::string>;

    struct Case {
        const char* what;
        std::vector<std::shared_ptr<const platform::Material>> before;
    };
    const Case cases[] = {
        {"no slots", {}},
        {"too few slots", {red}},
        {"too many slots", {red, red, red, red, red, red}},
        {"five slots of something else", {red, red, plain, plain, plain}},
    };
    for (const Case& c : cases) {
        renderer.SetMaterials(c.before);
        // From the second case on, this pair is the one the setter already applied. Only a look at
        // the renderer's slots can tell it that SetMaterials has replaced them in between.
        setter.SetColourMaterial(plain, red);
        EXPECT_EQ(names(), (Names{"plain", "plain", "red", "red", "red"})) << c.what;
        EXPECT_TRUE(setter.SlotsHold(renderer)) << c.what;
    }

    setter.SetColourMaterial(dark, darkRed);
    EXPECT_EQ(names(), (Names{"dark", "dark", "darkRed", "darkRed", "darkRed"}));
    // One slot changed behind the setter's back, then the same look asked again.
    renderer.SetMaterial(3, plain);
    // The pair is unchanged and only slot 3 differs, so this passes only if all the slots are
    // compared.
    setter.SetColourMaterial(dark, darkRed);
    EXPECT_EQ(names(), (Names{"dark", "dark", "darkRed", "darkRed", "darkRed"}));
    setter.SetColourMaterial(plain, red);
    EXPECT_EQ(names(), (Names{"plain", "plain", "red", "red", "red"}));
    EXPECT_EQ(setter.NormalMaterial(), plain.get());
    EXPECT_EQ(setter.SuitMaterial(), red.get());
}

TEST_F(CardAtlasSetterTest, ASetterWithoutARendererStillKeepsTheLookItWasAskedFor) {
    auto& object = platform::GameObject::Create("No renderer");
    auto& setter = object.AddComponent<hearts::MeshRendererAtlasSetter>();
    {
        // Both materials are temporaries whose last outside owner ends with this statement. The
        // setter must share ownership for the names to be readable below.
        setter.SetColourMaterial(std::make_shared<const platform::Material>("plain"),
                                 std::make_shared<const platform::Material>("red"));
    }
    // Nobody else holds the two materials any more.
    ASSERT_NE(setter.NormalMaterial(), nullptr);
    ASSERT_NE(setter.SuitMaterial(), nullptr);
    EXPECT_EQ(setter.NormalMaterial()->Name(), "plain");
    EXPECT_EQ(setter.SuitMaterial()->Name(), "red");
}
