#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine3d/DbAnimationRecord.h"
#include "framework/3DVector.h"
#include "framework/Quaternion.h"

class CFrame;

// Flags of the sampling operations; none of the three low bits means all
// three.
enum : uint32_t {
    kTrackRotation = 1,
    kTrackPosition = 2,
    kTrackScale = 4,
    kTrackForceAbsolute = 0x20,
    kTrackForceRelative = 0x40,
};

// Keys of the spline kind: values with tangents and ease fractions.
struct SplinePositionKey {
    float time = 0.0f;
    C3DVector value;
    C3DVector inTangent;
    C3DVector outTangent;
    float easeIn = 0.0f;
    float easeOut = 0.0f;
};

struct SplineRotationKey {
    float time = 0.0f;
    CQuaternion value;
    CQuaternion inTangent;
    CQuaternion outTangent;
    float easeIn = 0.0f;
    float easeOut = 0.0f;
};

struct SplineScaleKey {
    float time = 0.0f;
    float value = 1.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    float easeIn = 0.0f;
    float easeOut = 0.0f;
};

// A keyframe track: timed rotation, position and uniform scale keys and
// named events, built once from a .db animation and then sampled into a
// transform node. Times are .db frames as floats. Keys are taken in the
// order the file gives them: keys out of order give a wrong pose, never a
// read outside the keys.
class CAnimationTrack {
public:
    struct PositionKey {
        float time = 0.0f;
        C3DVector value;
    };
    struct RotationKey {
        float time = 0.0f;
        CQuaternion value;
    };
    struct ScaleKey {
        float time = 0.0f;
        float value = 1.0f;
    };

    // relative: the sampled arrays apply as changes to the node's transform
    // (TCB keys never do).
    static void FromDb(const DbAnimationRecord& record, CAnimationTrack& track, bool relative);
    // Writes the track's value at time into node.
    static void Evaluate(const CAnimationTrack& track, float time, CFrame& node, uint32_t flags);
    // Moves node's local values towards the track's by weight (0 keeps them).
    static void EvaluateBlended(const CAnimationTrack& track, float time, float weight, CFrame& node, uint32_t flags);
    // The name of the last event at or before time; a shared empty string
    // when there is none.
    static const std::string& GetEventAt(const CAnimationTrack& track, float time);

    // The first key whose time is not below time (NaN is not greater).
    template <class Key>
    static const Key* FindKey(const Key* first, const Key* end, float time)
    {
        std::ptrdiff_t count = end - first;
        while (count > 0) {
            const std::ptrdiff_t half = count / 2;
            const Key* middle = first + half;
            if (time > middle->time) {
                first = middle + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        return first;
    }

    static C3DVector PositionAt(const std::vector<PositionKey>& keys, float time);
    static CQuaternion RotationAt(const std::vector<RotationKey>& keys, float time);
    static float ScaleAt(const std::vector<ScaleKey>& keys, float time);

    static C3DVector InterpolatePosition(const PositionKey& a, float time, const PositionKey& b);
    static CQuaternion InterpolateRotation(const RotationKey& a, float time, const RotationKey& b);
    static float InterpolateScale(const ScaleKey& a, float time, const ScaleKey& b);
    // Eased cubic Hermite curve and squad between two spline keys.
    static C3DVector InterpolateHermite(const SplinePositionKey& a, float time, const SplinePositionKey& b);
    static CQuaternion InterpolateSquad(const SplineRotationKey& a, float time, const SplineRotationKey& b);
    // The eased fraction of the way from a to b at time.
    template <class Key>
    static float EasedFraction(const Key& a, float time, const Key& b)
    {
        return Ease((time - a.time) / (b.time - a.time), a.easeOut, b.easeIn);
    }
    static float Ease(float u, float easeOut, float easeIn);

    std::string name;
    int32_t frameCount = 0;
    std::vector<PositionKey> positionKeys;
    std::vector<RotationKey> rotationKeys;
    std::vector<ScaleKey> scaleKeys;
    std::map<float, std::string> events;
    bool relative = false;
};

// The spline kind: keys with tangents and ease, sampled with Hermite curves
// and squad, or linearly.
class CSplineAnimationTrack {
public:
    static void FromDb(const DbAnimationRecord& record, CSplineAnimationTrack& track);
    static void Evaluate(const CSplineAnimationTrack& track, float time, CFrame& node, uint32_t flags);
    static void EvaluateLinear(const CSplineAnimationTrack& track, float time, CFrame& node, uint32_t flags);
    static void EvaluateBlended(const CSplineAnimationTrack& track, float time, float weight, CFrame& node,
                                uint32_t flags);
    static void EvaluateLinearBlended(const CSplineAnimationTrack& track, float time, float weight, CFrame& node,
                                      uint32_t flags);
    static const std::string& GetEventAt(const CSplineAnimationTrack& track, float time);

    std::string name;
    int32_t frameCount = 0;
    std::vector<SplinePositionKey> positionKeys;
    std::vector<SplineRotationKey> rotationKeys;
    std::vector<SplineScaleKey> scaleKeys;
    std::map<float, std::string> events;
    bool relative = false;
};
