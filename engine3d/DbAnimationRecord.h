/*
 * Holds one keyframe animation as plain data, in separate lists for rotation, scale, position,
 * morph shapes and events. Each entry carries its own frame number, so the lists need not match in
 * length or timing. HasTcbKeys tells a reader which of two sets to use, the shaped keys or the
 * plain samples. Comparison is member by member all the way down, so two records are equal only
 * when every list matches in content and order.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/3DVector.h"
#include "framework/Quaternion.h"

// Kochanek-Bartels shape of a key, with its easing.
struct DbTcbParams {
    // With continuity, bias and tension all zero, as here, a Kochanek-Bartels curve is a
    // Catmull-Rom spline.
    float continuity = 0.0f;
    float bias = 0.0f;
    float tension = 0.0f;
    float easeIn = 0.0f;
    float easeOut = 0.0f;

    // Floats compare by value: a member that is not a number makes a key unequal even to itself.
    constexpr bool operator==(const DbTcbParams&) const = default;
};

struct DbRotationKey {
    int32_t frame = 0;
    CQuaternion value;
    CQuaternion controlIn;
    CQuaternion controlOut;
    uint32_t spare = 0;
    DbTcbParams tcb;

    constexpr bool operator==(const DbRotationKey&) const = default;
};

// value.x is the uniform scale.
struct DbScaleKey {
    int32_t frame = 0;
    C3DVector value;
    DbTcbParams tcb;

    constexpr bool operator==(const DbScaleKey&) const = default;
};

struct DbPositionKey {
    int32_t frame = 0;
    C3DVector value;
    C3DVector tangentIn;
    C3DVector tangentOut;
    DbTcbParams tcb;

    constexpr bool operator==(const DbPositionKey&) const = default;
};

struct DbMorphKey {
    std::string name;
    int32_t frame = 0;
    std::vector<C3DVector> positions;
    DbTcbParams tcb;

    bool operator==(const DbMorphKey&) const = default;
};

struct DbEventKey {
    int32_t frame = 0;
    std::string name;

    bool operator==(const DbEventKey&) const = default;
};

struct DbRotationSample {
    int32_t frame = 0;
    CQuaternion value;

    constexpr bool operator==(const DbRotationSample&) const = default;
};

struct DbVectorSample {
    int32_t frame = 0;
    C3DVector value;

    constexpr bool operator==(const DbVectorSample&) const = default;
};

// A keyframe animation: TCB keys when any of the three TCB lists holds keys,
// else plain samples. Frames are .db frames.
struct DbAnimationRecord {
    std::string name;
    int32_t frameCount = 0;
    std::string extraName;
    std::vector<DbRotationKey> rotationKeys;
    std::vector<DbScaleKey> scaleKeys;
    std::vector<DbPositionKey> positionKeys;
    std::vector<DbMorphKey> morphKeys;
    std::vector<DbEventKey> events;
    std::vector<DbRotationSample> rotationSamples;
    std::vector<DbVectorSample> scaleSamples;
    std::vector<DbVectorSample> positionSamples;

    bool operator==(const DbAnimationRecord&) const = default;

    // Morph keys and events do not count: a record holding nothing else gives false.
    bool HasTcbKeys() const { return !rotationKeys.empty() || !scaleKeys.empty() || !positionKeys.empty(); }
};
