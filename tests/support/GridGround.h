#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/3DVector.h"

// A ground of columns x rows cells, each split into two triangles, in the
// x-z plane from the origin; height gives y at a vertex.
struct GridGround {
    std::vector<C3DVector> vertices;
    std::vector<uint16_t> indices;

    static GridGround Make(int columns, int rows, float cell,
                           const std::function<float(float x, float z)>& height = nullptr);
    // Leaves out the cells for which keep answers false.
    static GridGround Make(int columns, int rows, float cell, const std::function<bool(int column, int row)>& keep,
                           const std::function<float(float x, float z)>& height);
};
