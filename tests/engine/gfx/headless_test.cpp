// A headless run that draws nothing loads no picture, font, sound or HTTP library and no font; the first
// frame drawn (a screenshot) brings in what it needs. Its own binary, so no other test has loaded them.
#include "engine/core/DataDir.h"
#include "engine/core/World.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/platform/sdl_media_libs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SceneRenderer.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>
#include <link.h>
#include <string>

using namespace engine;

namespace {

bool libraryLoaded(const char* part) {
    struct Search {
        const char* part;
        bool found;
    } s{part, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && std::string(info->dlpi_name).find(s->part) != std::string::npos)
                s->found = true;
            return 0;
        },
        &s);
    return s.found;
}

} // namespace

TEST(HeadlessServices, DrawingNothingLoadsNoMediaLibraryNorFontUntilAScreenshot) {
    startHeadlessServices();
    Node* unit = Node::create("unit");
    auto* sprite = unit->addComponent<SpriteRenderer>();
    sprite->setSpritePath("art/loading/title");
    Node* canvas = Node::create("Canvas");
    canvas->addComponent<Canvas>();
    Node* label = Node::create("label", canvas);
    label->addComponent<UiRect>();
    label->addComponent<Text>()->setText("코인 1,000");
    for (int i = 0; i < 5; ++i) world().tick();

    for (const char* lib : {"libSDL2_image", "libSDL2_ttf", "libSDL2_mixer", "libcurl", "libfreetype"})
        EXPECT_FALSE(libraryLoaded(lib)) << lib;
    EXPECT_EQ(sdlTtfLibIfOpen(), nullptr);
    ASSERT_TRUE(sprite->sprite());
    EXPECT_EQ(sprite->sprite()->width, 0); // found, not decoded

    TempDir dir;
    EXPECT_TRUE(SceneRenderer::instance().writeScreenshot((dir.path() / "shot.png").string()));
    EXPECT_TRUE(libraryLoaded("libSDL2_image"));
    EXPECT_NE(sdlTtfLibIfOpen(), nullptr);
    EXPECT_GT(sprite->sprite()->width, 0);
    world().clear();
}
