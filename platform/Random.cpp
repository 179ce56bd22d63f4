/*
 * Steps one shared linear congruential state and returns bits 16 to 30 of the new state.
 */
#include "platform/Random.h"

#include <atomic>

namespace Platform {
namespace {

std::atomic<uint32_t> g_state{1};

}  // namespace

void SeedRandom(uint32_t seed) { g_state.store(seed, std::memory_order_relaxed); }

int Random()
{
    uint32_t state = g_state.load(std::memory_order_relaxed);
    uint32_t next;
    // A failed exchange reloads state, so each call takes its own step. From state 1 the first
    // result is 41.
    do {
        next = state * 214013u + 2531011u;
    } while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return int((next >> 16) & kRandomMax);
}

}  // namespace Platform
