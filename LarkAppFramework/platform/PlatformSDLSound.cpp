/*
 * Each factory returns a new sound object built on the Bass24 music and sound classes.
 */
#include "platform/PlatformSDL.h"

#include "sound/Bass24MusicInterface.h"
#include "sound/Bass24SoundManager.h"

namespace Lark
{

MusicInterface* PlatformSDL::CreateMusicInterface()
{
    return new Bass24MusicInterface();
}

SoundManager* PlatformSDL::CreateSoundManager()
{
    return new Bass24SoundManager();
}

}
