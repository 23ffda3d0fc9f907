#pragma once
#include <cstddef>
#include <cstdint>

namespace Lark
{

// Words from the kernel's random source (getrandom), for values a peer must
// not guess: STUN transaction ids, initial sequence numbers. Falls back to
// std::random_device when getrandom is not available.
void NetRandomWords(uint32_t* words, size_t count);

}
