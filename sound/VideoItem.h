#pragma once
#include "items/Item.h"

// The movie item: one HNM movie played over the scene.
class CVideoItem : public CItem {
public:
    using CItem::CItem;
    // Stops the movie and its sound.
    void Stop() {}
};
