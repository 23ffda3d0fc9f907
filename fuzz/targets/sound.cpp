// Sound files (WAVE and Ogg Vorbis) as the audio layer decodes them: a
// damaged file fails with an error code, never a crash or an allocation
// sized by the file.
#include "SampleData.h"
#include "SampleDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AudioLib::SampleData sample;
    int32_t error = 0;
    AudioLib::DecodeSample(data, size, sample, error);
    return 0;
}
