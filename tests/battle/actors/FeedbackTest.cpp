/*
 * Exercises the visual side of the battle actors: camera shake, skins, flying pickups, the HP bar,
 * effects that end themselves and cached component lookups. Each test builds its nodes by hand or
 * from the small test templates, then advances the world with tick() in steps of 1/60 s and looks
 * at the state left behind. Timing is therefore counted in frames, never in real time. Tests that
 * use pooled effects call poolService() first, because spawning and the usage counts depend on it.
 */
#include "ActorFixture.h"
#include "battle/actors/AutoRecycleObject.h"
#include "battle/actors/CarmeraShake.h"
#include "battle/actors/CoinObject.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/HPBar.h"
#include "battle/actors/Skin.h"
#include "battle/actors/UnitObject.h"
#include "engine/anim/Animator.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Widgets.h"

class FeedbackTest : public ActorTest {
protected:
    // A camera at (0, 0, -10) carrying the shake, enabled.
    CarmeraShake* camera() {
        engine::Node* cam = engine::Node::create("Main Camera");
        cam->setLocalPosition(0, 0, -10);
        auto* s = cam->addComponent<CarmeraShake>();
        // One frame runs before the shake is handed out, with the camera already at its resting
        // place.
        tick();
        return s;
    }
};

TEST_F(FeedbackTest, ShakeMovesOutAndBackThenRestsAndIgnoresASecondShake) {
    CarmeraShake* s = camera();
    engine::Node* cam = s->node();
    // z is dropped before the direction is scaled to length 1: (3, 4) has length 5, so x becomes 3
    // / 5 = 0.6. With z kept it would be about 0.29.
    s->setShake({3, 4, 9}, 2, 0.5f);
    EXPECT_NEAR(s->m_dir.x, 0.6f, 1e-6f);
    EXPECT_EQ(s->m_dir.z, 0);
    s->setShake({-1, 0, 0}, 9, 5); // ignored while the first runs
    EXPECT_EQ(s->m_shakeCntMax, 2);
    float furthest = 0;
    for (int i = 0; i < 5; ++i) {
        tick();
        // The largest offset is tracked because the camera may already be on its way back when the
        // five frames are over.
        furthest = std::max(furthest, cam->localPosition().y);
        EXPECT_EQ(cam->localPosition().z, -10);
    }
    EXPECT_GT(furthest, 0.2f);
    tick(10);
    EXPECT_FALSE(s->m_bShake);
    // An exact match: the camera must be put back at its resting place, not left with small errors
    // from adding and subtracting steps.
    EXPECT_EQ(cam->localPosition(), (engine::Vec3{0, 0, -10}));
}

TEST_F(FeedbackTest, ShakeOptionOffNeverMovesTheCamera) {
    CarmeraShake* s = camera();
    rec().shakeScreen = 0;
    s->setShake({1, 0, 0}, 4, 0.08f);
    CarmeraShake::shake({0, 1, 0}, 2, 0.037f);
    for (int i = 0; i < 20; ++i) {
        tick();
        // Checked in every frame, since a shake that had run and finished would also leave
        // m_bShake false.
        EXPECT_EQ(s->node()->localPosition(), (engine::Vec3{0, 0, -10}));
    }
    EXPECT_FALSE(s->m_bShake);
}

class SkinTest : public ActorTest {
protected:
    UnitObject* arenaUnit() {
        engine::Node* n = engine::instantiateTemplate("Prefabs/UnitArena/Unit0");
        // EXPECT_NE is used because the ASSERT macros only compile in functions that return void.
        EXPECT_NE(n, nullptr);
        return n ? n->getComponent<UnitObject>() : nullptr;
    }
    static engine::Node* drawn(Skin* s, size_t slot) { return s->skinTs[slot]->firstChild(); }
    // A missing renderer or sprite gives "", so the comparison fails with a readable message
    // instead of reading through null.
    static std::string spriteOf(engine::Node* n) {
        auto* r = n->getComponent<engine::SpriteRenderer>();
        return r && r->sprite() ? r->sprite()->name : "";
    }
};

TEST_F(SkinTest, SlotsCountFromOneAndTheDrawnPartTakesTheVariantsLook) {
    Skin* skin = arenaUnit()->getComponent<Skin>();
    ASSERT_EQ(skin->skinTs.size(), 2u);
    // Saves the look the template starts with before a variant replaces it. Variant 1 stands for
    // that look, which is why ChangeSkin(1) further down brings back both the sprite and the
    // position.
    skin->SetDefaultSkin();
    skin->ChangeSkin(1); // right after saving: nothing changes
    EXPECT_EQ(spriteOf(drawn(skin, 0)), "art/head1");
    EXPECT_EQ(drawn(skin, 0)->position(), (engine::Vec3{0, 0.5f, 0}));

    skin->ChangeSkin(3);
    EXPECT_EQ(spriteOf(drawn(skin, 0)), "art/head3");
    // A variant brings its own offset and rotation along with the sprite, so going back to variant
    // 1 has to undo these too.
    EXPECT_NEAR(drawn(skin, 0)->position().x, 0.1f, 1e-5f);
    EXPECT_NEAR(drawn(skin, 0)->localEulerAngles().z, 30, 1e-3f);
    EXPECT_EQ(spriteOf(drawn(skin, 1)), "art/head3");

    skin->ChangeSkin(5); // the weapon slot has only three variants and keeps variant 3
    EXPECT_EQ(spriteOf(drawn(skin, 0)), "art/head5");
    EXPECT_EQ(spriteOf(drawn(skin, 1)), "art/head3");

    skin->ChangeSkin(1);
    EXPECT_EQ(spriteOf(drawn(skin, 0)), "art/head1");
    EXPECT_EQ(drawn(skin, 0)->position(), (engine::Vec3{0, 0.5f, 0}));

    // Only the weapon slot follows this call; the head stays at variant 1.
    skin->ChangeWeaponSkin(2);
    EXPECT_EQ(spriteOf(drawn(skin, 0)), "art/head1");
    EXPECT_EQ(spriteOf(drawn(skin, 1)), "art/head2");
}

TEST_F(SkinTest, SkinManagerWrapsFromFiveToOne) {
    Skin* skin = arenaUnit()->getComponent<Skin>();
    skin->SetDefaultSkin();
    auto* manager = make<SkinManager>();
    manager->skins.push_back(skin);
    manager->ID = 4;
    // The ID is advanced first and then applied to the listed skins: 4 becomes 5, and the next
    // call gives 1 instead of 6.
    manager->ChangeSkin();
    EXPECT_EQ(manager->ID, 5);
    EXPECT_EQ(spriteOf(drawn(skin, 0)), "art/head5");
    manager->ChangeSkin();
    EXPECT_EQ(manager->ID, 1);
    EXPECT_EQ(spriteOf(drawn(skin, 0)), "art/head1");
}

TEST_F(FeedbackTest, PickupLandsOnTheCounterPositionTakenAtLaunchAfterTheHudMoved) {
    engine::Node* counter = engine::Node::create("coinCounter");
    counter->setLocalPosition(-2, 5, 0);
    CoinObject* coin = ResourceManager::getCoinEffect(GameDef::EffectType_CoinBallMove, {1, -1, 0});
    ASSERT_NE(coin, nullptr);
    coin->m_type = CoinObject::CoinType_coin;
    coin->m_data = 12;
    const engine::Vec3 at = counter->position();
    coin->moveTo({at.x, at.y}, GameDef::DEF_COIN_SPEED_START, false, GameDef::DEF_COIN_SPEED_ADD);
    tick();
    // A pickup that followed the counter would end near x = 2, far outside the 0.5 allowed around
    // -2.
    counter->setLocalPosition(2, 4, 0); // the HUD moves while the pickup flies
    const float startSpeed = coin->m_speedMove;
    // The limit of 600 frames, ten seconds of game time, keeps a pickup that never arrives from
    // hanging the test.
    for (int i = 0; i < 600 && !coin->m_bEndLife; ++i) tick();
    EXPECT_TRUE(coin->m_bEndLife);
    EXPECT_GT(coin->m_speedMove, startSpeed); // it speeds up on the way
    // It flies its straight line and ends near the cached target; the acceleration grows every frame,
    // so the last step may carry it a little past.
    EXPECT_NEAR(coin->node()->position().x, -2, 0.5f);
    // The path from (1, -1) to (-2, 5) covers 3 in x and 6 in y, so an overshoot is twice as large
    // in y and gets twice the tolerance.
    EXPECT_NEAR(coin->node()->position().y, 5, 1.0f);
    tick(); // depth follows height in the tick after the last step
    EXPECT_EQ(coin->node()->position().z, coin->node()->position().y);
}

TEST_F(FeedbackTest, HpBarOpacityKeepsColours) {
    engine::Node* n = engine::instantiateTemplate("Prefabs/UI/@hpBar");
    auto* bar = n->getComponent<HPBar>();
    ASSERT_TRUE(bar->bar);
    // One call must reach the alpha of both images, the frame and the fill, and leave their red
    // channels as the template set them.
    bar->setOpacity(0.25f);
    const engine::Color frame = n->getComponent<engine::Image>()->color();
    const engine::Color fill = bar->bar->color();
    EXPECT_EQ(frame.a, 0.25f);
    EXPECT_EQ(fill.a, 0.25f);
    EXPECT_NEAR(fill.r, 1, 1e-6f);
    EXPECT_NEAR(frame.r, 0x20 / 255.0f, 1e-6f);
}

TEST_F(FeedbackTest, EffectsRemoveThemselvesOnceTheirParticlesEnd) {
    poolService();
    EffectBase* loose = ResourceManager::getEffect(GameDef::EffectType_Damage_06_02, {0, 0, 0});
    EffectBase* pooled = ResourceManager::getEffect(GameDef::EffectType_EnermyDie, {1, 1, 0});
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->m_type, GameDef::EffectType_EnermyDie); // from its template
    // Handles turn empty once their object is destroyed, so they can still be tested after the
    // ticks, when a raw pointer would dangle.
    engine::Handle<EffectBase> looseHandle = loose;
    // A pooled kind made outside its pool is removed like any other effect once it has finished.
    engine::Handle<engine::Node> stray = engine::instantiateTemplate("Prefabs/Effect/EffectType_EnermyDie");
    engine::Node* bare = engine::Node::create("bare");
    engine::Handle<EffectBase> bareHandle = bare->addComponent<EffectBase>();
    bareHandle->m_type = GameDef::EffectType_Damage_01;
    tick(2);
    EXPECT_FALSE(bareHandle); // no emitter: finished on its first frame
    EXPECT_TRUE(looseHandle);
    // The stray has the same type but did not come from the pool, so it is not counted.
    EXPECT_EQ(ObjectPool::instance()->usingCount("EffectType_EnermyDie"), 1u);
    tick(60);
    EXPECT_FALSE(looseHandle);
    EXPECT_FALSE(stray);
    EXPECT_EQ(ObjectPool::instance()->usingCount("EffectType_EnermyDie"), 0u);
    // The pooled effect returns to the idle entries instead of being destroyed, while the stray's
    // handle is empty.
    EXPECT_EQ(ObjectPool::instance()->idleCount("EffectType_EnermyDie"), 4u);
}

TEST_F(FeedbackTest, AutoRecycleRunsOnTheGameClockEvenWhilePaused) {
    ObjectPool* pool = poolService();
    EffectBase* fx = ObjectPool::Spawn<EffectBase>("EffectType_Hero08Damage", {});
    auto* timer = fx->node()->addComponent<AutoRecycleObject>();
    timer->lifeTime = 0.5f;
    fx->getComponent<engine::ParticleEmitter>()->loop = true; // only the timer ends it
    GameManager::isPause = true;
    GameManager::timeScale = 2;
    // At time scale 2 a frame adds 1/30 s, so the 0.5 s run out around frame 15. After 14 frames
    // (0.47 s) the effect is still in use, after 16 (0.53 s) it is gone; frame 15 itself is not
    // checked, as float sums may fall on either side.
    tick(14);
    EXPECT_EQ(pool->usingCount("EffectType_Hero08Damage"), 1u);
    tick(2);
    EXPECT_EQ(pool->usingCount("EffectType_Hero08Damage"), 0u);
    EXPECT_FALSE(timer->m_isInit);
    // Switched on again (the other idle entry goes first), it counts from zero.
    ObjectPool::Spawn<EffectBase>("EffectType_Hero08Damage", {});
    ObjectPool::Spawn<EffectBase>("EffectType_Hero08Damage", {});
    EXPECT_TRUE(timer->m_isInit);
    // A time left over from the first life would already be past lifeTime and end the new one at
    // once.
    EXPECT_EQ(timer->m_timer, 0);
}

TEST_F(FeedbackTest, CachedHandlesAreFetchedAgainOnceTheirObjectIsGone) {
    auto* unit = make<UnitObject>();
    engine::Node* rig = engine::Node::create("Rig", unit->node());
    auto* first = rig->addComponent<engine::Animator>();
    EXPECT_EQ(unit->cachedAnimator(), first); // found below the object
    engine::destroy(first);
    EXPECT_EQ(unit->cachedAnimator(), nullptr); // marked for destruction already counts as gone
    tick();
    auto* second = unit->node()->addComponent<engine::Animator>();
    EXPECT_EQ(unit->cachedAnimator(), second);
    EXPECT_EQ(unit->cachedTransform(), unit->node());
    EXPECT_EQ(unit->cachedRectTransform(), nullptr);

    // A lookup that found nothing is remembered only until the node's components change.
    EXPECT_EQ(unit->cachedAnimation(), nullptr);
    // The second call meets the remembered miss and must give the same answer as the first.
    EXPECT_EQ(unit->cachedAnimation(), nullptr);
    auto* clips = unit->node()->addComponent<engine::ClipPlayer>();
    EXPECT_EQ(unit->cachedAnimation(), clips);
    engine::destroy(clips);
    EXPECT_EQ(unit->cachedAnimation(), nullptr);
    tick();
    // The tick has now really removed the player. This lookup leaves another remembered miss,
    // which adding a new player must clear again.
    EXPECT_EQ(unit->cachedAnimation(), nullptr);
    auto* again = unit->node()->addComponent<engine::ClipPlayer>();
    EXPECT_EQ(unit->cachedAnimation(), again);
}

TEST_F(FeedbackTest, ASkinSlotPathThatNamesNoNodeIsReported) {
    std::string error;
    auto layout = engine::Layout::parse(
        R"({ "root": { "name": "U", "components": [ { "type": "Skin", "skinTs": ["Body/head", "Body/nope"] } ],
             "children": [ { "name": "Body", "children": [ { "name": "head" } ] } ] } })",
        "skin-test", error);
    ASSERT_TRUE(layout) << error;
    engine::Node* n = layout->instantiate(nullptr, nullptr, error);
    ASSERT_NE(n, nullptr) << error;
    // The unresolved path is dropped, not kept as a null slot, and creating the node still
    // succeeds.
    EXPECT_EQ(n->getComponent<Skin>()->skinTs.size(), 1u);
    EXPECT_TRUE(log.contains("Body/nope"));
}
