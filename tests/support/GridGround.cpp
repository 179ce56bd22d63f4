/*
 * Builds a triangle grid, all vertices first and then the indices of the cells that are kept; the
 * shorter overload forwards with no cell filter.
 */
#include "tests/support/GridGround.h"

GridGround GridGround::Make(int columns, int rows, float cell, const std::function<float(float x, float z)>& height)
{
    return Make(columns, rows, cell, nullptr, height);
}

GridGround GridGround::Make(int columns, int rows, float cell, const std::function<bool(int column, int row)>& keep,
                            const std::function<float(float x, float z)>& height)
{
    GridGround ground;
    for (int row = 0; row <= rows; ++row)
        for (int column = 0; column <= columns; ++column) {
            const float x = float(column) * cell, z = float(row) * cell;
            ground.vertices.push_back({x, height ? height(x, z) : 0.0f, z});
        }
    // A row has columns + 1 vertices: with 2 columns, column 1 of row 1 is vertex 4. Indices are
    // 16-bit, so the grid may have at most 65536 vertices.
    const auto at = [&](int column, int row) { return uint16_t(row * (columns + 1) + column); };
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // A skipped cell keeps its vertices, so the numbering stays regular.
            if (keep && !keep(column, row))
                continue;
            const uint16_t a = at(column, row), b = at(column + 1, row), c = at(column, row + 1),
                           d = at(column + 1, row + 1);
            // Both triangles share edge b-c and wind the same way.
            ground.indices.insert(ground.indices.end(), {a, c, b, b, c, d});
        }
    return ground;
}
