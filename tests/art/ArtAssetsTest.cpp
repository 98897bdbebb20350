// The generated battle art, checked the way the game uses it: every template and picture path loads,
// units carry their behaviour, a fitting trigger collider and animations that raise the unit's events,
// effects end on their own, missiles are triggers with their shot, and no family holds near-copies.
#include "BattleAssetPaths.h"

#include "battle/actors/ActorLayoutTypes.h"
#include "battle/actors/CoinObject.h"
#include "battle/actors/DamageEffect.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/HPBar.h"
#include "battle/actors/MissileObject.h"
#include "battle/actors/Skin.h"
#include "battle/actors/UnitObject.h"
#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/layout/Layout.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/physics/Collider.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Shared setup for the art tests. The log is captured from construction on, so a message logged at
// any point of a test makes that test fail in TearDown.
class ArtAssets : public ::testing::Test {
protected:
    // Runs once before the first test: printOf needs the decoder, and templates can only build the
    // game's behaviours once these are registered.
    static void SetUpTestSuite() {
        installSdlMedia(); // the picture decoder (a missing font does not matter here)
        registerActorLayoutComponents();
    }
    void SetUp() override { setAssetRootsForTests({}); }
    void TearDown() override {
        // Cleared before the log is compared, so that messages logged while nodes are torn down
        // count as well.
        world().clear();
        EXPECT_EQ(log.lines(), std::vector<std::string>{});
    }

    // Templates with the game's behaviours log nothing when they load and build (a Skin slot that names
    // no node, for one, is logged).
    LogCapture log;

    // Loads and builds one template. On null the failure is already recorded, so a caller can
    // simply skip the path. Callers do not delete the node; clearing the world takes care of it.
    static Node* make(const std::string& path) {
        std::string error;
        auto layout = Layout::load(path, error);
        EXPECT_TRUE(layout) << path << ": " << error;
        if (!layout) return nullptr;
        Node* n = layout->instantiate(nullptr, nullptr, error);
        EXPECT_TRUE(n) << path << ": " << error;
        return n;
    }
};

// World-space box around every drawn sprite of a tree (inactive skin looks left out).
struct Box {
    // Starts inside out so that the first sprite sets all four edges. A tree without drawn sprites
    // keeps a height of about -2e9, which fails a lower bound.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    float height() const { return y1 - y0; }
};
Box spriteBounds(Node* root) {
    Box b;
    for (SpriteRenderer* s : root->getComponentsInChildren<SpriteRenderer>()) {
        if (!s->sprite()) continue;
        const Vec3 p = s->node()->position(), sc = s->node()->lossyScale();
        // Half the picture's size in world units. A mirrored part has a negative scale, hence the
        // abs: 50 pixels at scale -2 span 100 / kPixelsPerUnit units. Rotation is not taken into
        // account.
        const float hw = s->sprite()->width / kPixelsPerUnit * std::abs(sc.x) / 2,
                    hh = s->sprite()->height / kPixelsPerUnit * std::abs(sc.y) / 2;
        b.x0 = std::min(b.x0, p.x - hw), b.x1 = std::max(b.x1, p.x + hw);
        b.y0 = std::min(b.y0, p.y - hh), b.y1 = std::max(b.y1, p.y + hh);
    }
    return b;
}

// A coarse picture print: 16×16 cells of premultiplied colour over a mid grey.
std::vector<double> printOf(const std::string& path) {
    // Both failure paths return an empty print, which difference() scores as 255, so a missing
    // picture is reported as missing and not as a near-copy too.
    auto file = findAssetFile(path, {".png"});
    if (!file) {
        ADD_FAILURE() << "no picture " << path;
        return {};
    }
    Bitmap img;
    int w = 0, h = 0;
    std::string error;
    if (!imageDecoder() || !imageDecoder()->decode(*file, 1, img, w, h, error)) {
        ADD_FAILURE() << path << ": " << error;
        return {};
    }
    constexpr int N = 16;
    // Three colour sums for each cell, and the number of pixels that fell into it.
    std::vector<double> fp(N * N * 3, 0.0), count(N * N, 0.0);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Rgba8 p = img.at(x, y);
            // Integer division maps a pixel to its cell, row by row. In a 720×1280 picture the
            // last pixel (719, 1279) gives row 15 and column 15, so cell 255, the last one.
            const int c = (y * N / img.height) * N + x * N / img.width;
            const double a = p.a / 255.0;
            // Blending over grey keeps colour hidden under transparent pixels out of the print: a
            // channel of 200 at half alpha adds 200 * 0.5 + 128 * 0.5 = 164, and at zero alpha
            // 128.
            fp[size_t(c) * 3 + 0] += p.r * a + 128 * (1 - a);
            fp[size_t(c) * 3 + 1] += p.g * a + 128 * (1 - a);
            fp[size_t(c) * 3 + 2] += p.b * a + 128 * (1 - a);
            count[size_t(c)] += 1;
        }
    // Turns sums into means; i / 3 is the cell of channel value i. A picture under 16 pixels wide
    // or high leaves some cells without pixels, and the max keeps those at 0 instead of dividing
    // by zero.
    for (size_t i = 0; i < fp.size(); ++i) fp[i] /= std::max(1.0, count[i / 3]);
    return fp;
}

// Mean absolute difference per value. Prints that are empty or differ in length get 255, the
// largest possible. For one picture (768 values), a change of 8 in 96 of them gives 768 / 768 =
// 1.0, which still counts as a near-copy because the check asks for strictly more.
double difference(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size() || a.empty()) return 255;
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d += std::abs(a[i] - b[i]);
    return d / double(a.size());
}

// Mean difference (0..255 per channel) below which two members count as near-copies.
constexpr double kNearCopy = 1.0;

// Compares every pair of a family. A member is a list of pictures whose prints are joined in
// order, so the parts must be listed in the same order for all members: head is then measured
// against head. With two parts, a change in just one weighs half. No list may be empty, as front()
// names the member in the message.
void expectNoNearCopies(const std::string& family, const std::vector<std::vector<std::string>>& members) {
    std::vector<std::vector<double>> prints;
    for (const auto& parts : members) {
        std::vector<double> fp;
        for (const std::string& p : parts) {
            auto one = printOf(p);
            fp.insert(fp.end(), one.begin(), one.end());
        }
        prints.push_back(fp);
    }
    // Starting at i + 1 takes each pair once and never compares a member with itself, which would
    // give 0 and fail.
    for (size_t i = 0; i < prints.size(); ++i)
        for (size_t j = i + 1; j < prints.size(); ++j)
            EXPECT_GT(difference(prints[i], prints[j]), kNearCopy)
                << family << ": " << members[i].front() << " and " << members[j].front()
                << " are near-copies";
}

// Accepts null, and returns null when the node has no UnitObject.
const UnitObject* unitOf(Node* n) {
    return n ? n->getComponent<UnitObject>() : nullptr;
}

} // namespace

TEST_F(ArtAssets, EveryTemplateAndPictureTheGameAsksForLoads) {
    for (const std::string& path : battleassets::templates()) {
        Node* n = make(path);
        if (!n) continue;
        // Passing true brings in inactive nodes, so the hidden looks of a skin need a picture as
        // well.
        for (SpriteRenderer* s : n->getComponentsInChildren<SpriteRenderer>(true))
            EXPECT_TRUE(s->sprite()) << path << ": node " << s->node()->name() << " draws no picture";
        for (Image* i : n->getComponentsInChildren<Image>(true))
            EXPECT_TRUE(i->sprite()) << path << ": image " << i->node()->name() << " has no picture";
        // Drops each template before the next is built, so that they do not pile up in the world.
        world().clear();
    }
    for (const std::string& path : battleassets::pictures()) {
        SpriteRef s = loadSprite(path);
        // An ASSERT, since the sprite is read right after; the first missing picture ends the
        // test.
        ASSERT_TRUE(s) << path;
        EXPECT_GT(s->width, 8) << path;
        EXPECT_GT(s->height, 8) << path;
    }
    for (const char* bg : {"Background/Normal/background0", "Background/Arena/background0"}) {
        SpriteRef s = loadSprite(bg);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->width, 720);
        EXPECT_EQ(s->height, 1280);
    }
}

// Units: tag, behaviour, a trigger collider that fits the drawn body, the world size their role asks for,
// and animations whose events are the unit's handlers, raised in order when the states play.
TEST_F(ArtAssets, UnitsHaveTheirBehaviourColliderSizeAndAnimationEvents) {
    for (const std::string& path : battleassets::unitTemplates()) {
        SCOPED_TRACE(path);
        Node* n = make(path);
        if (!n) continue;
        EXPECT_EQ(n->tag(), "Unit");
        ASSERT_TRUE(unitOf(n));
        Collider* c = n->getComponent<Collider>();
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->isTrigger);

        // The game scales bosses itself; the template must look right at that scale.
        const bool boss = path.find("UnitNormal") != std::string::npos && path.ends_with("Boss0"),
                   dragon = path.find("UnitBoss") != std::string::npos,
                   hero = path.find("UnitHero") != std::string::npos;
        if (boss) {
            EXPECT_NEAR(n->localScale().x, 0.00532f, 1e-6f);
        }
        if (dragon) {
            EXPECT_NEAR(n->localScale().x, 0.00646f, 1e-6f);
        }
        // Measured before any state is played, so the size is that of the template's resting pose.
        Box body = spriteBounds(n);
        const float h = body.height();
        auto [lo, hi] = dragon ? std::pair{2.3f, 4.2f}
                        : boss ? std::pair{1.8f, 3.2f}
                        : hero ? std::pair{1.5f, 2.6f}
                               : std::pair{0.8f, 1.4f}; // weapons may reach above the head
        EXPECT_GE(h, lo);
        EXPECT_LE(h, hi);
        // The size checks need a radius, so a trigger of another shape fails here.
        auto* circle = dynamic_cast<CircleCollider*>(c);
        ASSERT_TRUE(circle);
        const float radius = circle->radius * std::abs(n->lossyScale().x);
        const Vec3 centre = n->position();
        // The trigger's diameter has to lie between 0.3 of the body's height and 0.9 of its larger
        // side. A body 1.0 high and 0.6 wide allows more than 0.3 and less than 0.9.
        EXPECT_GT(radius * 2, h * 0.3f);
        EXPECT_LT(radius * 2, std::max(h, body.x1 - body.x0) * 0.9f);
        // The offset is in the node's own units and is scaled before it is added. Only the height
        // of the centre is checked, not its sideways position.
        EXPECT_GT(centre.y + circle->offset.y * n->lossyScale().y, body.y0);
        EXPECT_LT(centre.y + circle->offset.y * n->lossyScale().y, body.y1);

        // The unit hears its animations' events through the player's event hook; the test listens in
        // on the way.
        const std::vector<AnimClip>* clips = nullptr;
        std::function<void(const std::string&, float)> play;
        std::vector<std::string> events;
        // Moves the unit's own handler into a wrapper that notes the name and then passes it on,
        // so the unit still reacts as in play. The wrapper refers to `events`, which lives for one
        // turn of the loop, so the unit must not be advanced after that.
        auto listenIn = [&events](std::function<void(std::string_view)>& hook) {
            ASSERT_TRUE(hook) << "the unit does not hear its animation events";
            hook = [&events, unit = std::move(hook)](std::string_view name) {
                events.emplace_back(name);
                unit(name);
            };
        };
        // Units are animated by either of two components. Both branches fill `clips` and `play`
        // alike, so the checks below need not know which one it is.
        if (auto* a = n->getComponent<Animator>()) {
            clips = &a->stateList();
            listenIn(a->onEvent);
            play = [a](const std::string& s, float t) {
                EXPECT_TRUE(a->play(s)) << s;
                // Advances in steps of 1/60 s, so 1.5 s takes about 90 steps and events are raised
                // along the way as they would be over frames.
                for (float dt = 0; dt < t; dt += 1 / 60.0f) a->advance(1 / 60.0f);
            };
        } else if (auto* p = n->getComponent<ClipPlayer>()) {
            clips = &p->clipList();
            listenIn(p->onEvent);
            play = [p](const std::string& s, float t) {
                EXPECT_TRUE(p->play(s)) << s;
                for (float dt = 0; dt < t; dt += 1 / 60.0f) p->advance(1 / 60.0f);
            };
        }
        ASSERT_TRUE(clips) << "no animator or clip player";
        for (const AnimClip& clip : *clips) {
            for (const AnimEvent& e : clip.events) {
                EXPECT_TRUE(UnitObject::handlesAnimationEvent(e.name))
                    << clip.name << " raises unknown " << e.name;
                EXPECT_GE(e.time, 0);
                // Strictly before the end: an event placed exactly at the clip's duration is
                // refused.
                EXPECT_LT(e.time, clip.duration) << clip.name << ": " << e.name << " after the clip's end";
            }
            // A track with an empty path passes without a lookup; any other path must lead from
            // the unit's root to an existing node.
            for (const AnimTrack& t : clip.tracks)
                EXPECT_TRUE(t.path.empty() || n->find(t.path)) << clip.name << " animates missing " << t.path;
        }
        // Empties the list first, so the result holds only what this one state raised in the given
        // time.
        auto heard = [&](const std::string& state, float seconds) {
            events.clear();
            play(state, seconds);
            return events;
        };
        using V = std::vector<std::string>;
        // The hero's index is the last character of the path, '7' - '0' being 7, so only a single
        // digit is read.
        if (hero) {
            // The clip names the game plays for this hero.
            const std::string s(ResourceManager::heroAnimSuffix(path.back() - '0'));
            // Of a hero's attack only two things are fixed: at least two events, the first of them
            // the missile callback.
            EXPECT_EQ(heard("Atk_" + s, 1.5f).size() >= 2, true);
            EXPECT_EQ(V(heard("Atk_" + s, 1.5f)).front(), "callBackAttackHaveMissile");
            EXPECT_EQ(heard("Idle_" + s, 0.5f), V{});
            // Heroes have clip names of their own, so the checks for idle, run, hurt2 and dead
            // below do not apply to them.
            continue;
        }
        for (const char* state : {"idle", "run"}) {
            auto it = std::find_if(clips->begin(), clips->end(),
                                   [&](const AnimClip& c) { return c.name == state; });
            // Guards the dereference of `it` on the next line.
            ASSERT_NE(it, clips->end()) << state;
            EXPECT_TRUE(it->loop) << state;
        }
        // Only the first event is compared, because idle loops and may raise it again within the 2
        // seconds.
        EXPECT_EQ(heard("idle", 2.0f).front(), "callBackIdleEnd");
        // From here on whole lists are compared, so a missing, repeated, extra or misplaced event
        // fails.
        EXPECT_EQ(heard("attack1", 2.0f), (V{"callBackAttackHaveMissile", "callBackAttackEnd"}));
        EXPECT_EQ(heard("hurt2", 1.0f), V{"callBackDamageEnd"});
        EXPECT_EQ(heard("dead", 2.0f), V{"callBackDieEnd"});
        EXPECT_EQ(heard("run", 1.0f), V{});
    }
}

// Arena fighters: a Skin whose slots each hold at least five looks, the first drawn and the rest hidden,
// with a slot named "weapon".
TEST_F(ArtAssets, ArenaSkinsHaveFiveLooksPerSlotAndAWeaponSlot) {
    for (int k = 0; k < 4; ++k) {
        const std::string path = "Prefabs/UnitArena/Unit" + std::to_string(k);
        SCOPED_TRACE(path);
        Node* n = make(path);
        ASSERT_TRUE(n);
        auto* skin = n->getComponent<Skin>();
        ASSERT_TRUE(skin);
        ASSERT_GE(skin->skinTs.size(), 5u);
        bool weapon = false;
        for (const Handle<Node>& slotHandle : skin->skinTs) {
            // A handle that leads to no node fails here, before the slot is used.
            Node* slot = slotHandle.get();
            ASSERT_TRUE(slot);
            SCOPED_TRACE(slot->name());
            weapon = weapon || slot->name() == "weapon";
            ASSERT_GE(slot->childCount(), 5u);
            std::set<std::string> looks;
            for (size_t c = 0; c < slot->childCount(); ++c) {
                // Looks at each child's own flag: exactly the first look is switched on.
                EXPECT_EQ(slot->child(c)->activeSelf(), c == 0);
                auto* s = slot->child(c)->getComponent<SpriteRenderer>();
                ASSERT_TRUE(s && s->sprite());
                // Collected by picture name: five looks of which two share a picture give four
                // names, which no longer matches the child count.
                looks.insert(s->sprite()->name);
            }
            EXPECT_EQ(looks.size(), slot->childCount()) << "two looks share a picture";
        }
        EXPECT_TRUE(weapon);
    }
}

// Effects carry their own type and a particle emitter that ends by itself; the flying pickups are
// CoinObjects with a picture and a trail.
TEST_F(ArtAssets, EffectsCarryTheirTypeAndEndByThemselves) {
    // These names are checked for the pickup's components and then skipped, so the rule about
    // ending in time is not applied to them.
    const std::set<std::string> pickups = {"EffectType_CoinBallMove", "EffectType_ManaBallMove",
                                           "EffectType_RubyBallMove", "EffectType_EnermyBossFire"};
    for (const std::string& name : battleassets::effectNames()) {
        SCOPED_TRACE(name);
        Node* n = make("Prefabs/Effect/" + name);
        if (!n) continue;
        if (pickups.count(name)) {
            EXPECT_TRUE(n->getComponent<CoinObject>());
            EXPECT_TRUE(n->getComponentInChildren<SpriteRenderer>());
            EXPECT_TRUE(n->getComponent<ParticleEmitter>());
            continue;
        }
        auto* e = n->getComponent<EffectBase>();
        ASSERT_TRUE(e);
        // The type stored in the template must lead back to the template's own name, which catches
        // a template carrying another effect's type.
        EXPECT_EQ(GameDef::effectTypeName(e->m_type), name);
        auto* root = n->getComponent<ParticleEmitter>();
        ASSERT_TRUE(root);
        // Only the root's loop flag is checked; a child emitter that never stops is caught by the
        // time limit below.
        EXPECT_FALSE(root->loop);
        EXPECT_TRUE(root->isPlaying());
        std::vector<ParticleEmitter*> all = n->getComponentsInChildren<ParticleEmitter>(true);
        float t = 0;
        auto alive = [&] {
            return std::any_of(all.begin(), all.end(), [](auto* p) { return p->isAlive(); });
        };
        // Advances all emitters together until none is alive. The limit of 10 s keeps an endless
        // effect from hanging the test; it then fails the 3 s check.
        for (; t < 10 && alive(); t += 1 / 60.0f)
            for (ParticleEmitter* p : all) p->advance(1 / 60.0f);
        EXPECT_LT(t, 3.0f) << "still alive after " << t << " s";
        // An effect with nothing alive at the start leaves t at 0 and fails here.
        EXPECT_GT(t, 0.1f);
    }
}

TEST_F(ArtAssets, MissilesAreTriggersWithTheirShotAndATailWhereTheSkillHasOne) {
    const std::set<std::string> tails = {"MissileType_03", "MissileType_05", "MissileType_06",
                                         "MissileType_07", "MissileType_08", "MissileType_10"};
    for (const std::string& name : battleassets::missileNames()) {
        SCOPED_TRACE(name);
        Node* n = make("Prefabs/Missile/" + name);
        if (!n) continue;
        EXPECT_TRUE(n->getComponent<MissileObject>());
        EXPECT_EQ(n->tag(), "Missile");
        auto* c = n->getComponent<CircleCollider>();
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->isTrigger);
        // The radius is compared in the node's own units, without the scale that the unit test
        // applies.
        EXPECT_GT(c->radius, 0.05f);
        EXPECT_LT(c->radius, 0.4f);
        EXPECT_TRUE(n->getComponentInChildren<SpriteRenderer>());
        auto* trail = n->getComponent<ParticleEmitter>();
        // Works both ways: a listed missile without an emitter fails, and so does an unlisted one
        // that has an emitter.
        EXPECT_EQ(trail != nullptr, tails.count(name) == 1);
    }
}

TEST_F(ArtAssets, HpBarFillIsTheFirstChildAndTheDamageNumberIsText) {
    Node* bar = make("Prefabs/UI/@hpBar");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->getComponent<HPBar>());
    EXPECT_TRUE(bar->getComponent<Image>());
    // firstChild() is used on the next line, so the bar must have a child.
    ASSERT_GE(bar->childCount(), 1u);
    auto* fill = bar->firstChild()->getComponent<Image>();
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->fillMethod, Image::FillMethod::Horizontal);
    Node* text = make("Prefabs/UI/TextDamage");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->getComponent<DamageEffect>());
    EXPECT_TRUE(text->getComponent<UiRect>());
    EXPECT_TRUE(text->getComponent<Text>());
}

TEST_F(ArtAssets, NoTwoMembersOfAFamilyAreNearCopies) {
    for (const battleassets::Family& f : battleassets::pictureFamilies()) {
        // Each picture becomes a member with a single part, the form expectNoNearCopies takes.
        std::vector<std::vector<std::string>> members;
        for (const std::string& m : f.members) members.push_back({m});
        expectNoNearCopies(f.name, members);
    }
    // Units by their drawn parts: enemy groups together, dragons, heroes, arena looks per fighter.
    std::vector<std::vector<std::string>> enemies, dragons, heroes;
    // All 20 enemies go into one list, so units are compared across groups as well as within their
    // own, 190 pairs in all.
    for (int g = 0; g < 4; ++g)
        for (const char* u : {"Unit0", "Unit1", "Unit2", "Unit3", "Boss0"}) {
            const std::string f = "Units/GROUP" + std::to_string(g) + "/" + u;
            enemies.push_back({f + "_head", f + "_body"});
        }
    for (int n = 0; n < 20; ++n) {
        // Five dragons share a set folder: number 13 is found at Set2/Boss13.
        const std::string f = "Units/Boss/Set" + std::to_string(n / 5) + "/Boss" + std::to_string(n);
        dragons.push_back({f + "_head", f + "_body", f + "_wingL"});
    }
    for (int n = 0; n < 8; ++n) {
        const std::string f = "Units/Hero/Hero" + std::to_string(n);
        heroes.push_back({f + "_head", f + "_body"});
    }
    expectNoNearCopies("enemy units", enemies);
    expectNoNearCopies("dragons", dragons);
    expectNoNearCopies("heroes", heroes);
    // A fighter's looks are compared with each other only, not with those of another fighter.
    for (int k = 0; k < 4; ++k) {
        std::vector<std::vector<std::string>> looks;
        const std::string f = "Units/Arena/Unit" + std::to_string(k) + "/look";
        // The first look has no number in its file names; the others end in _2 to _5, which makes
        // five per fighter.
        looks.push_back({f + "_head", f + "_body", f + "_weapon"});
        for (int v = 2; v <= 5; ++v) {
            const std::string s = "_" + std::to_string(v);
            looks.push_back({f + "_head" + s, f + "_body" + s, f + "_weapon" + s});
        }
        expectNoNearCopies("arena fighter " + std::to_string(k), looks);
    }
}

// The staff visibly rises with its grade: each material tier covers more of its picture (ornaments and
// glow grow) than the one before, and the top grade's "next grade" picture is the top staff itself.
TEST_F(ArtAssets, StaffsGrowGradeByGrade) {
    // The mean alpha of a picture, from 0 (empty) to 1 (fully opaque). A picture that does not
    // load yields 0.0 and records no failure here.
    auto coverage = [](const std::string& path) {
        Bitmap img;
        int w = 0, h = 0;
        std::string error;
        auto file = findAssetFile(path, {".png"});
        if (!file || !imageDecoder()->decode(*file, 1, img, w, h, error)) return 0.0;
        double sum = 0;
        for (const Rgba8& p : img.pixels) sum += p.a / 255.0;
        return sum / double(img.pixels.size());
    };
    std::vector<double> tiers(6, 0.0);
    std::vector<int> counts(6, 0);
    for (int g = 0; g < 52; ++g) {
        // Spreads 52 grades over six tiers: grade 8 gives 48 / 52 = 0, grade 9 gives 54 / 52 = 1
        // and grade 51 gives 306 / 52 = 5. The tiers hold 8 or 9 grades, which is why each is
        // divided by its own count below.
        tiers[size_t(g * 6 / 52)] += coverage("Staff/staff_" + std::to_string(g));
        counts[size_t(g * 6 / 52)]++;
    }
    for (size_t t = 1; t < 6; ++t)
        EXPECT_GT(tiers[t] / counts[t], tiers[t - 1] / counts[t - 1]) << "tier " << t << " is no grander";
    EXPECT_GT(coverage("Staff/staff_51"), 2 * coverage("Staff/staff_0"));
    // Compared with a far tighter limit than kNearCopy, as the two must be the same picture. If
    // either fails to load, the difference is 255 and the check fails.
    EXPECT_LT(difference(printOf("Staff/staff_51"), printOf("Staff/staff_52")), 0.01);
}
