/*
 * Tests the Sound API end to end. The fixture puts sound descriptions in a memory storage and test
 * waves on disk, registers both with Sound, and makes a mixer that tests pull frames from to see
 * which wave sounds. Start initialises the device on that mixer with full volume for groups 1 and
 * 3. Service, TimerTick and UpdateSound are then called by hand to carry out pending stops, fades
 * and end callbacks, so a test controls exactly when sounds stop, are released or report their
 * end. TearDown shuts sound down and unregisters both storages before releasing them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "SoundTestSupport.h"
#include "engine/sound/SoundApi.h"
#include "engine/sound/SoundDescr.h"
#include "engine/storage/FileStg.h"
#include "engine/storage/Stg.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/WaitUntil.h"

using namespace soundtest;

namespace {

// A constant mono wave: every sample `value`.
std::string Flat(int16_t value, uint32_t frames) { return Wav16(1, std::vector<int16_t>(frames, value)); }

// The API on a memory description storage, a disk sounds storage (two streams of one
// file need two handles, which a memory storage does not give) and a mixer the test
// pulls; no streaming thread unless a test starts it.
class SoundApi : public ::testing::Test {
protected:
    void SetUp() override {
        CallbackLog::Clear();
        sounds = OpenStorage(dir.Path(), false);
        descrs = OpenStorage("", false);
        // WaveName names the wave file and Group the volume group; click, menu and base share one
        // wave in different groups.
        PutFile(descrs, "click", "WaveName=click\nGroup=Effect\n");
        PutFile(descrs, "menu", "WaveName=click\nGroup=Interf\n");
        PutFile(descrs, "base", "WaveName=click\nGroup=Effect\n");
        // A 3D description placed at x 3 with maximum distance 50.
        PutFile(descrs, "space", "WaveName=click\nGroup=World\nIs3D=1\nPosition=3,0,0\nMaxDistance=50\n");
        PutFile(descrs, "once", "WaveName=click\nGroup=Effect\nPlayIfPlay=1\n");
        PutFile(descrs, "nowave", "WaveName=missing\nGroup=Effect\n");
        // Music plays through the background description; backgroundnoloop names no wave and does
        // not loop, so its music ends and reports its end.
        PutFile(descrs, "background", "WaveName=theme\nGroup=Music\nIsStreamed=1\nIsLoop=1\n");
        PutFile(descrs, "backgroundnoloop", "Group=Music\nIsStreamed=1\n");
        PutFile(sounds, "click.wav", Flat(1000, 400));
        PutFile(sounds, "boom.wav", Flat(-2000, 400));
        // theme and other run 30000 frames, long enough to outlast fades; short runs 1000 frames.
        PutFile(sounds, "theme.wav", Flat(3000, 30000));
        PutFile(sounds, "other.wav", Flat(500, 30000));
        PutFile(sounds, "short.wav", Flat(700, 1000));
        // The storages are registered before any test calls Start.
        Sound::SetSoundsStorage(sounds);
        Sound::SetSoundDescrStorage(descrs);
        mixer = std::make_shared<plat::audio::Mixer>(kRate);
    }

    void TearDown() override {
        Sound::ShutdownSound();
        Sound::SetSoundsStorage(nullptr);
        Sound::SetSoundDescrStorage(nullptr);
        sounds->Release();
        descrs->Release();
    }

    void Start(bool noStreaming = false) {
        // noStreaming true plays music from a static sound; the third argument false starts no
        // streaming thread.
        ASSERT_TRUE(Sound::InitSoundOnMixer(mixer, noStreaming, false));
        // Group 1 holds the Effect sounds and group 3 the music, as the tests below use them.
        Sound::SetGroupVolume(1, 100);
        Sound::SetGroupVolume(3, 100);
    }

    Sound::SoundDevice_t& Device() { return *Sound::GetSoundDevice(); }
    int Service() { return Device().ServicePending(); }
    Sound::Sound_t* Find(int handle) { return Device().FindSound(handle); }
    // The voice volume in millibels, as GroupVolumesInMillibels checks.
    int32_t VoiceVolume(int handle) { return Find(handle)->GetBuffer()->GetVolume(); }

    // Two samples per frame (stereo), so Pull(1)[0] is the first left sample.
    std::vector<int16_t> Pull(size_t frames) {
        std::vector<int16_t> out(frames * 2);
        mixer->Mix(out.data(), frames);
        return out;
    }

    // Fade ticks until nothing fades any more (bounded).
    void RunFades() {
        // 200 ticks bound the wait; Service after each tick carries out the stops that finished
        // fades request.
        for (int i = 0; i < 200; ++i) {
            Device().TimerTick();
            Service();
        }
    }

    velmtest::TempDir dir;
    Stg_t* sounds = nullptr;
    Stg_t* descrs = nullptr;
    std::shared_ptr<plat::audio::Mixer> mixer;
};

// One chunk of a stream's ring in frames of the mono test waves.
constexpr size_t kChunkFrames = Sound::kStreamChunkBytes / 2;

}  // namespace

TEST_F(SoundApi, PlaySoundPlaysTheDescriptionsWave) {
    Start();
    EXPECT_TRUE(Sound::IsSoundReady());
    // An unknown description name plays nothing and answers handle 0.
    EXPECT_EQ(Sound::PlaySound("nothing"), 0);
    EXPECT_EQ(Sound::PlaySound("nowave"), 0) << "a missing wave file plays nothing";
    EXPECT_EQ(Device().GetSoundCount(), 0u);

    // The upper-case name still finds the click description.
    const int handle = Sound::PlaySound("CLICK");
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(Sound::IsSoundPlaying(handle));
    // The first mixed sample is click's constant 1000.
    EXPECT_EQ(Pull(1)[0], 1000);
    // 500 frames pass the end of the 400-frame wave, and Service then records that it has
    // finished.
    Pull(500);
    Service();
    EXPECT_FALSE(Sound::IsSoundPlaying(handle));
    EXPECT_NE(Find(handle), nullptr) << "kept for replay: not delete-after-play";
}

TEST_F(SoundApi, PlaySoundAsChangesTheDescriptionsWaveForLaterPlays) {
    Start();
    // Plays base with boom.wav, and base keeps boom as its wave.
    const int first = Sound::PlaySoundAs("base", "boom");
    ASSERT_GT(first, 0);
    EXPECT_EQ(Pull(1)[0], -2000);
    EXPECT_EQ(Sound::GetSoundDescrList()->Find("base")->GetWaveName(), "boom");
    Sound::StopSound(first, 0, true);
    const int second = Sound::PlaySoundAs("base", "");  // empty: the kept wave
    // A later play gets a larger handle.
    ASSERT_GT(second, first);
    EXPECT_EQ(Pull(1)[0], -2000);
    EXPECT_EQ(Sound::PlaySoundAs("nothing", "boom"), 0);
}

TEST_F(SoundApi, GroupVolumesInMillibels) {
    struct Row {
        int volume;
        int32_t attenuation;
        int32_t onVoice;  // limited to -9000..0
    };
    // Attenuation is 2000 times log10 of volume/100 in millibels, so 50 gives -602 and 1 gives
    // -4000; 0 or less gives -10000, above 100 gives 0, and the voice never goes below -9000.
    const Row rows[] = {{100, 0, 0},        {50, -602, -602},    {10, -2000, -2000}, {1, -4000, -4000},
                        {0, -10000, -9000}, {-5, -10000, -9000}, {150, 0, 0}};
    Start();
    const int playing = Sound::PlaySound("click");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.volume);
        EXPECT_EQ(Sound::GroupAttenuation(r.volume), r.attenuation);
        Sound::SetGroupVolume(1, r.volume);
        EXPECT_EQ(Sound::GetGroupVolume(1), r.volume);
        // Changing group 1 changes a live voice of that group immediately.
        EXPECT_EQ(VoiceVolume(playing), r.onVoice) << "a live sound of the group at once";
        const int fresh = Sound::PlaySound("click");
        ASSERT_GT(fresh, 0);
        EXPECT_EQ(VoiceVolume(fresh), r.onVoice) << "a new play";
        EXPECT_EQ(Sound::GetSoundDescrList()->Find("click")->GetGroupAttenuation(), r.attenuation);
    }
}

TEST_F(SoundApi, GroupVolumeTypes) {
    Start();
    Sound::SetGroupVolume(0, 40);
    Sound::SetGroupVolume(1, 50);
    Sound::SetGroupVolume(3, 60);
    Sound::SetGroupVolume(6, 10);  // ignored
    Sound::SetGroupVolume(2, 10);  // stores nothing
    EXPECT_EQ(Sound::GetGroupVolume(0), 40);
    EXPECT_EQ(Sound::GetGroupVolume(1), 50);
    EXPECT_EQ(Sound::GetGroupVolume(3), 60);
    EXPECT_EQ(Sound::GetGroupVolume(2), 0);
    EXPECT_EQ(Sound::GetGroupVolume(6), 0);

    // The Interf group takes the effects volume at its next play.
    const int menu = Sound::PlaySound("menu");
    // -602 is the attenuation for volume 50, the value group 1 was given above.
    EXPECT_EQ(VoiceVolume(menu), -602);
    Sound::SetGroupVolume(1, 100);
    EXPECT_EQ(VoiceVolume(menu), -602) << "only sounds of group 1 change at once";
}

TEST_F(SoundApi, StoppingAGroupSparesTheOthers) {
    Start();
    const int effect = Sound::PlaySound("click");
    const int interf = Sound::PlaySound("menu");
    const int world = Sound::PlaySound("space");
    ASSERT_GT(effect, 0);
    ASSERT_GT(world, 0);
    // Only the Effect sound stops.
    Sound::StopGroup(1, 0);
    EXPECT_FALSE(Sound::IsSoundPlaying(effect));
    EXPECT_TRUE(Sound::IsSoundPlaying(interf));
    EXPECT_TRUE(Sound::IsSoundPlaying(world));
    Sound::StopGroup(5, 0);  // every group but World
    EXPECT_FALSE(Sound::IsSoundPlaying(interf));
    EXPECT_TRUE(Sound::IsSoundPlaying(world));
}

TEST_F(SoundApi, ThreeDDescriptionsGetTheirParameters) {
    Start();
    const int handle = Sound::PlaySound("space");
    ASSERT_GT(handle, 0);
    plat::audio::Voice3D params;
    ASSERT_TRUE(Find(handle)->GetBuffer()->Get3D(params));
    EXPECT_FLOAT_EQ(params.position.x, 3.0f);
    EXPECT_FLOAT_EQ(params.maxDistance, 50.0f);
}

TEST_F(SoundApi, ReleaseAfterPlayReadsTheFileAgain) {
    Start();
    // once keeps no wave data after it plays, while click does; its next play must read the file
    // again.
    ASSERT_GT(Sound::PlaySound("once"), 0);
    EXPECT_FALSE(Sound::GetSoundDescrList()->Find("once")->HasWaveData());
    ASSERT_GT(Sound::PlaySound("click"), 0);
    EXPECT_TRUE(Sound::GetSoundDescrList()->Find("click")->HasWaveData());
    ASSERT_GT(Sound::PlaySound("once"), 0);
}

TEST_F(SoundApi, MusicCrossFadesInOrder) {
    Start();
    // Both fades last 1000, and the new music starts fading in.
    ASSERT_TRUE(Sound::PlayMusic("theme", 1000, 1000));
    const int first = Sound::GetCurrentMusicHandle();
    EXPECT_TRUE(Find(first)->IsStreaming());
    EXPECT_TRUE(Find(first)->IsFading()) << "fading in";
    EXPECT_STREQ(Sound::GetCurrentMusicName(), "theme");

    // A second track becomes current; the first becomes previous and fades out.
    ASSERT_TRUE(Sound::PlayMusic("other", 1000, 1000));
    const int second = Sound::GetCurrentMusicHandle();
    EXPECT_EQ(Sound::GetPreviousMusicHandle(), first);
    EXPECT_TRUE(Sound::IsSoundPlaying(first)) << "still fading out";
    EXPECT_TRUE(Find(first)->IsFading());

    // The same name again still makes a new sound; the first music stops at once.
    ASSERT_TRUE(Sound::PlayMusic("other", 1000, 1000));
    const int third = Sound::GetCurrentMusicHandle();
    EXPECT_NE(third, second);
    EXPECT_EQ(Sound::GetPreviousMusicHandle(), second);
    // Service carries out the first music's immediate stop and releases it.
    Service();
    EXPECT_EQ(Find(first), nullptr) << "stopped at once and released";
    EXPECT_TRUE(Sound::IsSoundPlaying(second));
    EXPECT_TRUE(Find(second)->IsFading());
    EXPECT_TRUE(Sound::IsSoundPlaying(third));

    RunFades();
    EXPECT_EQ(Find(second), nullptr) << "faded out, stopped and released";
    EXPECT_TRUE(Sound::IsSoundPlaying(third));
    EXPECT_EQ(VoiceVolume(third), 0) << "faded in to full volume";
}

TEST_F(SoundApi, MusicWithoutBackgroundFails) {
    PutFile(descrs, "background", "Group=Nothing\n");  // refused now
    Start();
    EXPECT_FALSE(Sound::PlayMusic("theme", 0, 0));
    EXPECT_EQ(Sound::GetCurrentMusicHandle(), 0);
}

TEST_F(SoundApi, MusicOfAMissingFileEmptiesTheName) {
    Start();
    ASSERT_TRUE(Sound::PlayMusic("theme", 0, 0));
    // A failed play clears the current name and handle instead of leaving the old track in place.
    EXPECT_FALSE(Sound::PlayMusic("absent", 0, 0));
    EXPECT_STREQ(Sound::GetCurrentMusicName(), "");
    EXPECT_EQ(Sound::GetCurrentMusicHandle(), 0);
}

TEST_F(SoundApi, NoStreamingPlaysMusicFromAStaticSound) {
    Start(true);
    ASSERT_TRUE(Sound::PlayMusic("theme", 0, 0));
    Sound::Sound_t* music = Find(Sound::GetCurrentMusicHandle());
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->IsStreaming());
    EXPECT_EQ(Pull(1)[0], 3000);
}

TEST_F(SoundApi, StopMusicFadesBothWithoutCallbacksAndKeepsTheName) {
    Start();
    // Callback argument 1; stopped music must never report to it.
    ASSERT_TRUE(Sound::PlayMusicWithCallback("background", "theme", &CallbackLog::Record, 1));
    ASSERT_TRUE(Sound::PlayMusic("other", 0, 500));
    const int previous = Sound::GetPreviousMusicHandle();
    const int current = Sound::GetCurrentMusicHandle();
    // StopMusic answers 0 and clears both handles at once while the sounds themselves are still
    // fading.
    EXPECT_EQ(Sound::StopMusic(500), 0);
    EXPECT_EQ(Sound::GetCurrentMusicHandle(), 0);
    EXPECT_EQ(Sound::GetPreviousMusicHandle(), 0);
    EXPECT_TRUE(Find(current)->IsFading());
    RunFades();
    // UpdateSound runs pending end callbacks; an empty log shows the stopped tracks queued none.
    Sound::UpdateSound();
    EXPECT_EQ(Find(previous), nullptr);
    EXPECT_EQ(Find(current), nullptr);
    EXPECT_TRUE(CallbackLog::Calls().empty());
    EXPECT_STREQ(Sound::GetCurrentMusicName(), "other");
}

TEST_F(SoundApi, EndCallbacksWaitForTheUpdate) {
    Start();
    ASSERT_TRUE(Sound::PlayMusicWithCallback("backgroundnoloop", "short", &CallbackLog::Record, 9));
    const int handle = Sound::GetCurrentMusicHandle();
    // short is 1000 frames, so one chunk plus 100 frames runs past its end.
    Pull(kChunkFrames + 100);  // past the end of the first chunk of the ring
    Service();
    EXPECT_TRUE(Find(handle)->IsEnded());
    EXPECT_TRUE(CallbackLog::Calls().empty()) << "not on the thread that ended the sound";
    // UpdateSound delivers the callback with the sound's handle and argument.
    Sound::UpdateSound();
    ASSERT_EQ(CallbackLog::Calls().size(), 1u);
    EXPECT_EQ(CallbackLog::Calls()[0], std::make_pair(handle, 9));
    Sound::UpdateSound();
    EXPECT_EQ(CallbackLog::Calls().size(), 1u) << "once";
}

namespace {
// Atomic because the test reads it inside the WaitUntil poll.
std::atomic<int> gChained{0};
std::thread::id gCallbackThread;
void ChainNext(int, int argument) {
    gCallbackThread = std::this_thread::get_id();
    ++gChained;
    // A positive argument starts the next track with one less, so argument 1 gives two callbacks
    // in all.
    if (argument > 0) Sound::PlayMusicWithCallback("backgroundnoloop", "short", &ChainNext, argument - 1);
}
}  // namespace

TEST_F(SoundApi, EndCallbacksRunOnTheMainThreadAndMayStartMusic) {
    gChained = 0;
    ASSERT_TRUE(Sound::InitSoundOnMixer(mixer, false, true));  // with the streaming thread
    Sound::SetGroupVolume(3, 100);
    ASSERT_TRUE(Sound::PlayMusicWithCallback("backgroundnoloop", "short", &ChainNext, 1));
    const int first = Sound::GetCurrentMusicHandle();
    // The streaming thread refills the ring while the test pulls it.
    velmtest::WaitUntil([this] {
        // Each poll pulls 2048 frames and then runs UpdateSound, where the callbacks run.
        Pull(2048);
        Sound::UpdateSound();
        return gChained >= 2;
    });
    ASSERT_EQ(gChained, 2);
    // The callback ran on the test's own thread, not on the streaming thread.
    EXPECT_EQ(gCallbackThread, std::this_thread::get_id());
    EXPECT_NE(Sound::GetCurrentMusicHandle(), first) << "the callback started the next track";
}

TEST_F(SoundApi, ShutdownDropsCallbacksBeforeStoppingMusic) {
    Start();
    ASSERT_TRUE(Sound::PlayMusicWithCallback("backgroundnoloop", "short", &CallbackLog::Record, 3));
    // Shuts down while an end callback is still possible; UpdateSound afterwards must call
    // nothing.
    Sound::ShutdownSound();
    Sound::UpdateSound();
    EXPECT_TRUE(CallbackLog::Calls().empty());
    EXPECT_FALSE(Sound::IsSoundReady());
    EXPECT_EQ(Sound::PlaySound("click"), 0);
    EXPECT_FALSE(Sound::PlayMusic("theme", 0, 0));
    Sound::SetGroupVolume(1, 50);  // no device: stored only
    Sound::StopGroup(1, 0);
    // With the device gone, each call answers 0 or false.
    EXPECT_EQ(Sound::StopSound(1, 0, true), 0);
    EXPECT_FALSE(Sound::IsSoundPlaying(1));
}

TEST_F(SoundApi, WithoutADescriptionStorageSoundStartsSilently) {
    // No description storage: initialisation still succeeds, with an empty description list.
    Sound::SetSoundDescrStorage(nullptr);
    ASSERT_TRUE(Sound::InitSoundOnMixer(mixer, false, false));
    EXPECT_TRUE(Sound::IsSoundReady());
    EXPECT_EQ(Sound::GetSoundDescrList()->Size(), 0u);
    EXPECT_EQ(Sound::PlaySound("click"), 0);
    EXPECT_FALSE(Sound::PlayMusic("theme", 0, 0));
}

TEST_F(SoundApi, WithoutASoundCardEveryPlayAnswersZero) {
    // A null mixer: initialisation succeeds, but every play answers 0.
    ASSERT_TRUE(Sound::InitSoundOnMixer(nullptr, false, false));
    Sound::SetGroupVolume(1, 100);
    EXPECT_EQ(Sound::PlaySound("click"), 0);
    EXPECT_FALSE(Sound::PlayMusic("theme", 0, 0));
    EXPECT_FALSE(Sound::PlayMusicWithCallback("backgroundnoloop", "short", &CallbackLog::Record, 0));
    EXPECT_EQ(Sound::StopMusic(100), 0);
}

TEST_F(SoundApi, InitSoundOnTheDummyDriver) {
    // The real start-up path: the sound card (SDL's dummy driver under test, or none).
    ASSERT_TRUE(Sound::InitSound(nullptr, false));
    EXPECT_TRUE(Sound::IsSoundReady());
    // The registered descriptions are loaded.
    EXPECT_GT(Sound::GetSoundDescrList()->Size(), 0u);
    Sound::SetGroupVolume(1, 100);
    const int handle = Sound::PlaySound("click");
    // A handle comes back only when the device has audio.
    EXPECT_EQ(handle != 0, Device().HasAudio());
    Sound::ShutdownSound();
    EXPECT_FALSE(Sound::IsSoundReady());
}
