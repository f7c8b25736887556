#pragma once
// The fuzz entry for answers, shared by the libFuzzer target and by the test that replays its
// corpus. It aborts on a fault, so it stays out of the program's library.
#include <cstddef>
#include <cstdint>

namespace Quillon {

// Reads arbitrary bytes, checks that they are taken for JSON exactly when the JSON library of
// request bodies takes them (aborting otherwise), and loads them into tables with and without
// declared fields, copied and in place, aborting when the two loads differ in any field or
// cell. Returns 0.
int FuzzMappingOneInput(const std::uint8_t* data, std::size_t size);

} // namespace Quillon
