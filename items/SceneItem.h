#pragma once
#include "items/Item.h"

// The background a scene is seen through: a panorama or a fixed view. Each
// class gives its own release, drawing, update, hit test and refresh, and
// its own Create.
class CSceneItem : public CItem {
public:
    using CItem::CItem;

    void Release() override = 0;
    void OnPaint() override = 0;
    void Update(int32_t time) override = 0;
    bool IsInside(float x, float y) const override = 0;
    void Refresh() override = 0;
};
