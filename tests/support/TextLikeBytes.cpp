/*
 * Strings together randomly picked words, with about one step in eight adding a single random byte
 * instead.
 */
#include "tests/support/TextLikeBytes.h"

#include <iterator>
#include <random>
#include <string>

std::vector<uint8_t> TextLikeBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    const std::string words[] = {"panorama ", "scene ", "decor ", "Level1\\", "zone ", "\r\n", "0123456789"};
    std::vector<uint8_t> data;
    // The last word can overshoot size by up to nine bytes; the extra room holds them until resize
    // cuts them off.
    data.reserve(size + 16);
    while (data.size() < size) {
        if (random() % 8 == 0) {
            data.push_back(static_cast<uint8_t>(random()));
            continue;
        }
        const std::string& w = words[random() % std::size(words)];
        data.insert(data.end(), w.begin(), w.end());
    }
    data.resize(size);
    return data;
}
