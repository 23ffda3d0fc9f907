/*
 * Fills the words from getrandom; if that fails or returns fewer bytes than asked, every word is
 * refilled from std::random_device.
 */
#include "NetRandom.h"

#include <random>
#include <sys/random.h>

namespace Lark
{

void NetRandomWords(uint32_t* words, size_t count)
{
    size_t bytes = count * sizeof(uint32_t);
    if (getrandom(words, bytes, 0) == ssize_t(bytes))
        return;
    std::random_device device;
    for (size_t i = 0; i < count; ++i)
        words[i] = device();
}

}
