#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/Http.h"
#include "engine/platform/sdl_audio.h"
#include "engine/platform/sdl_media_libs.h"
#include "engine/platform/sdl_net.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace engine;

namespace {

// A 0.1 s mono 16-bit WAV of a quiet tone.
void writeWav(const std::filesystem::path& file) {
    const int rate = 22050, n = rate / 10;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + n * 2);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(n * 2);
    for (int i = 0; i < n; ++i) u16(uint16_t(int16_t((i % 50) * 40 - 1000)));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_dir.path() / "Sounds");
        writeWav(m_dir.path() / "Sounds" / "click.wav");
        writeWav(m_dir.path() / "Sounds" / "BGM_Menu.wav");
        std::ofstream(m_dir.path() / "Sounds" / "click.synth") << "recipe";
        std::ofstream(m_dir.path() / "Sounds" / "broken.wav") << "not a sound";
        setAssetRootsForTests({m_dir.path()});
    }
    void TearDown() override {
        stopSdlAudio();
        setAudioBackend(nullptr);
        setAssetRootsForTests({});
    }
    TempDir m_dir;
};

} // namespace

TEST_F(AudioTest, HeadlessKeepsTheStateAndMissingSoundsAreEmpty) {
    setAudioBackend(nullptr);
    AudioClip click = loadAudioClip("Sounds/click");
    EXPECT_TRUE(click);
    LogCapture log;
    EXPECT_FALSE(loadAudioClip("Sounds/none"));
    EXPECT_FALSE(loadAudioClip("Sounds/none"));
    EXPECT_EQ(log.count("Sounds/none"), 1);
    playOneShot(AudioClip(), 1.0f); // nothing, no crash

    MusicPlayer music;
    EXPECT_FALSE(music.isPlaying());
    music.setClip(loadAudioClip("Sounds/BGM_Menu"));
    music.setLoop(true);
    music.setVolume(1.7f);
    EXPECT_EQ(music.volume(), 1.0f);
    music.play();
    EXPECT_TRUE(music.isPlaying());
    music.stop();
    EXPECT_FALSE(music.isPlaying());
    music.setClip(AudioClip());
    music.play(); // an unknown clip leaves the music stopped
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(AudioTest, MixerPlaysOverlappingEffectsAndLoopsMusic) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(startSdlAudio(false), "");
    LogCapture log;
    auto folder = loadAudioFolder("Sounds");
    ASSERT_EQ(folder.size(), 2u); // the recipe is skipped, the broken file is refused with a line
    EXPECT_EQ(folder[0].first, "Sounds/BGM_Menu");
    EXPECT_EQ(folder[1].first, "Sounds/click");
    EXPECT_EQ(log.count("Sounds/broken"), 1);
    for (int i = 0; i < 5; ++i) playOneShot(folder[1].second, 0.5f);
    MusicPlayer music;
    music.setClip(folder[0].second);
    music.setVolume(0.5f);
    music.play();
    std::this_thread::sleep_for(std::chrono::milliseconds(250)); // longer than the clip: it loops
    EXPECT_TRUE(music.isPlaying());
    music.stop();
    EXPECT_FALSE(music.isPlaying());
}

// A 0.1 s stereo piece at the device's rate whose samples run up a ramp of 441 frames, ten times: played
// in a loop, the ramp goes on unbroken across the end of the piece.
int16_t rampSample(size_t frame) {
    return int16_t(int(frame % 441) * 50 - 11000);
}
void writeRampWav(const std::filesystem::path& file) {
    const uint32_t frames = 4410;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + frames * 4);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    out << "data";
    u32(frames * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        u16(uint16_t(rampSample(i)));
        u16(uint16_t(rampSample(i)));
    }
}

TEST_F(AudioTest, StreamedMusicLoopsWithoutASeamAndEffectsStayDecoded) {
    writeRampWav(m_dir.path() / "Sounds" / "BGM_Game.wav");
    const std::filesystem::path output = m_dir.path() / "device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    // The ramp piece (17 KB) streams from its file; the 4 KB click is decoded.
    ASSERT_EQ(startSdlAudio(false, 10000), "");
    AudioClip music = loadAudioClip("Sounds/BGM_Game");
    AudioClip click = loadAudioClip("Sounds/click");
    ASSERT_TRUE(music);
    ASSERT_TRUE(click);
    MusicPlayer player;
    player.setClip(music);
    player.setVolume(1.0f);
    player.play();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    playOneShot(click, 1.0f);
    playOneShot(music, 1.0f); // a streamed piece can still be played as an effect
    stopSdlAudio();
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(output, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t pair[2];
    while (in.read(reinterpret_cast<char*>(pair), sizeof pair)) samples.push_back(pair[0]);
    size_t start = 0;
    while (start < samples.size() && samples[start] == 0) ++start;
    // Two and a half passes through the piece, every frame where the ramp puts it.
    const size_t span = 4410 * 5 / 2;
    ASSERT_GE(samples.size(), start + span);
    size_t wrong = 0;
    for (size_t k = 0; k < span; ++k)
        if (samples[start + k] != rampSample(k)) ++wrong;
    EXPECT_EQ(wrong, 0u) << "the loop has a seam";
}

// The picture library opens on its first use, which may come on several threads at once (the art build
// decodes on a pool): every one of them gets the library, none a null with no reason.
TEST(MediaLibraries, FirstUseFromManyThreadsOpensOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> missing{0};
    std::atomic<bool> go{false};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            std::string error;
            if (!sdlImageLib(&error)) ++missing;
        });
    go = true;
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(missing, 0);
}

namespace {

// A one-shot HTTP server on the loopback address: answers each connection with `reply`, or holds it
// silently when reply is empty.
class TinyServer {
public:
    explicit TinyServer(std::string reply) : m_reply(std::move(reply)) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        listen(m_fd, 4);
        m_thread = std::thread([this] {
            int c = accept(m_fd, nullptr, nullptr);
            if (c < 0) return;
            char buf[2048];
            (void)!read(c, buf, sizeof buf);
            if (!m_reply.empty()) (void)!write(c, m_reply.data(), m_reply.size());
            while (m_reply.empty() && !m_stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            close(c);
        });
    }
    ~TinyServer() {
        m_stop = true;
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_thread.join();
    }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    std::string m_reply;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool pumpUntil(const std::shared_ptr<HttpRequest>& r, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!r->isDone() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        world().tick(); // the Input phase hands answers over
    }
    return r->isDone();
}

} // namespace

TEST(Http, AnswersArriveOnTheGameThreadWithTimeoutsAndRefusals) {
    startNet(true);
    TinyServer ok("HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\n1,COUPON,50");
    const auto gameThread = std::this_thread::get_id();
    std::thread::id calledOn;
    std::string body;
    auto req = httpGet(ok.url("/coupon?code=AB12"), [&](const HttpResponse& r) {
        calledOn = std::this_thread::get_id();
        body = r.body;
    });
    EXPECT_FALSE(req->isDone());
    ASSERT_TRUE(pumpUntil(req, 5));
    EXPECT_TRUE(req->response().ok);
    EXPECT_EQ(req->response().status, 200);
    EXPECT_EQ(body, "1,COUPON,50");
    EXPECT_EQ(calledOn, gameThread);

    TinyServer silent("");
    auto slow = httpGet(silent.url("/"), {}, 0.3f);
    ASSERT_TRUE(pumpUntil(slow, 5));
    EXPECT_FALSE(slow->response().ok);
    EXPECT_TRUE(slow->response().body.empty());
    EXPECT_FALSE(slow->response().error.empty());

    TinyServer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\nnope");
    auto notFound = httpGet(missing.url("/"));
    ASSERT_TRUE(pumpUntil(notFound, 5));
    EXPECT_EQ(notFound->response().status, 404);
    EXPECT_TRUE(notFound->response().body.empty()); // a failure reads as an empty answer

    for (const char* bad : {"file:///etc/passwd", "ftp://example.org/", "http://a b/", ""}) {
        auto r = httpGet(bad);
        ASSERT_TRUE(pumpUntil(r, 1)) << bad;
        EXPECT_FALSE(r->response().ok) << bad;
    }
    stopNet();
}

TEST(Http, StoppingTheNetworkDoesNotWaitForSlowAnswers) {
    startNet(true);
    TinyServer silent("");
    auto req = httpGet(silent.url("/"), {}, 30.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    stopNet(); // quitting the game with a request in flight
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ASSERT_TRUE(pumpUntil(req, 1));
    EXPECT_FALSE(req->response().ok);
}
