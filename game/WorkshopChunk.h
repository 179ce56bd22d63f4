#pragma once
#include <cstdint>
#include <cstdio>

class CByteReader;
class CByteWriter;

// The workshop's record in a saved game: the five tabs, the pile, the hand
// with its sprite file, the formula ids and the current tab, the done flags,
// the recipes entered in the history, the combination manager's record and
// the puzzle panel's texts. Ages are kept against the millisecond timer, so
// a timed object goes on ageing from where it was saved.
namespace WorkshopChunk {

bool Save(CByteWriter& out, uint32_t now);
// Reads the whole record before changing anything: a damaged or cut record
// leaves the workshop as it was and answers false.
bool Load(CByteReader& in, uint32_t now);

// The save manager's hooks (the timer read now).
bool Write(std::FILE* file);
bool Read(CByteReader& in);

}  // namespace WorkshopChunk
