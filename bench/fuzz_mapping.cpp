// libFuzzer target: arbitrary bytes through JSON parsing and the mapping into Result tables.
// The test suite replays bench/fuzz_corpus/mapping through the same entry point.
//
//   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUILLON_FUZZ=ON -DQUILLON_SANITIZE=ON \
//       -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
//   cmake --build build-fuzz --target fuzz_mapping
//   build-fuzz/bench/fuzz_mapping -max_total_time=600 -max_len=1048576 bench/fuzz_corpus/mapping
//
// The corpus holds wide answers of several hundred kilobytes, hence the large -max_len.
#include "MappingFuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Quillon::FuzzMappingOneInput(data, size);
}
