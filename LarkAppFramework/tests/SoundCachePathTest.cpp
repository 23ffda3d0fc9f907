// Where decoded sounds are cached: always inside the cache folder.
#include "resources/SoundCachePath.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lark;

TEST(SoundCachePath, StaysInsideTheCacheFolder)
{
    struct Case
    {
        const char* cache;
        const char* sound;
        const char* expected;
    };
    const Case cases[] = {
        {"/home/p/.local/share/C/G/cached/", "sounds/click.ogg", "/home/p/.local/share/C/G/cached/sounds/click.wav"},
        {"cache", "sounds\\music\\theme.ogg", "cache/sounds/music/theme.wav"},
        {"cache/", "click", "cache/click.wav"},
        {"cache/", "./sounds//click.ogg", "cache/sounds/click.wav"},
        {"cache/", "../../etc/passwd.ogg", "cache/_up_/_up_/etc/passwd.wav"},
        {"cache/", "sounds/../../x.ogg", "cache/sounds/_up_/_up_/x.wav"},
        {"cache/", "/etc/cron.d/job.ogg", "cache/_root_/etc/cron.d/job.wav"},
        {"cache/", "\\\\server\\share\\a.ogg", "cache/_root_/server/share/a.wav"},
        {"cache/", "C:\\sounds\\a.ogg", "cache/_drive_C/_root_/sounds/a.wav"},
        {"cache/", "C:a.ogg", "cache/_drive_C/a.wav"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sound);
        EXPECT_EQ(MakeSoundCachePath(c.cache, c.sound), c.expected);
    }
}
