/*
 * Fills animation tracks from database records and samples them onto frames. Sampling has two
 * halves: Sample turns a track, a time and component flags into a Pose, and a Write function
 * applies that pose to a node relative to its parent, by replacing, blending or offsetting what is
 * there. Plain and spline tracks share both halves and differ in their keys and interpolators. A
 * component without keys is left as it was on the node. The key search relies on keys in ascending
 * time.
 */
#include "engine3d/AnimationTrack.h"

#include "framework/Frame.h"

#include <cmath>
#include <iterator>
#include <type_traits>

namespace {

constexpr uint32_t kTrackComponents = kTrackRotation | kTrackPosition | kTrackScale;

// Flags that name no component ask for all three, so 0 samples everything while kTrackPosition
// alone stays as it is. Other bits pass through.
uint32_t Complete(uint32_t flags) { return (flags & kTrackComponents) ? flags : flags | kTrackComponents; }

// A scale of 0 becomes 1, which also keeps the division by the first scale key in WriteRelative
// away from zero.
float NonZeroScale(float scale) { return scale == 0.0f ? 1.0f : scale; }

// A node without a parent is measured from the global root, so the Write functions need no null
// case.
const CFrame& ParentOf(const CFrame& node) { return node.Parent() ? *node.Parent() : CFrame::Root(); }

// Linear interpolation between any two keys with a time and a value.
template <class Key>
auto LinearPosition(const Key& a, float time, const Key& b)
{
    // The two times must differ, which holds when ValueAt calls this with time strictly between
    // the keys. From 10 at time 0 to 20 at time 10, time 4 gives 10 + 10 * 0.4 = 14.
    return a.value + (b.value - a.value) * ((time - a.time) * (1.0f / (b.time - a.time)));
}

template <class Key>
CQuaternion LinearRotation(const Key& a, float time, const Key& b)
{
    return CQuaternion::Slerp(a.value, b.value, (time - a.time) / (b.time - a.time));
}

template <class Key>
float LinearScale(const Key& a, float time, const Key& b)
{
    // Interpolation can pass through zero even when neither key is zero: halfway from 1 to -1 the
    // result is 0 and is returned as 1.
    return NonZeroScale(a.value + (b.value - a.value) * (time - a.time) / (b.time - a.time));
}

// The value of a non-empty key list at time: held before the first and after
// the last key, a key's own value at its time, interpolated between keys.
template <class Key, class Interpolate>
auto ValueAt(const std::vector<Key>& keys, float time, Interpolate interpolate)
    -> std::remove_cvref_t<decltype(keys[0].value)>
{
    // The list must not be empty, since a time past the end reads the last key. With keys at 0, 10
    // and 20, time 25 gives the last value, time 10 the second key's own, and time 15 is
    // interpolated between the last two. The test for the first key also keeps k - 1 inside the
    // list.
    const Key* first = keys.data();
    const Key* end = first + keys.size();
    const Key* k = CAnimationTrack::FindKey(first, end, time);
    if (k == end)
        return (end - 1)->value;
    if (k->time == time || k == first)
        return k->value;
    return interpolate(*(k - 1), time, *k);
}

// A sampled pose: which components the track has, and their values.
struct Pose {
    // A value below counts only when its flag is set; otherwise it is a default that must not
    // reach the node.
    bool hasRotation = false;
    bool hasPosition = false;
    bool hasScale = false;
    CQuaternion rotation;
    C3DVector position;
    float scale = 1.0f;
};

// The interpolators are parameters, so both track types and both spline modes share this one path.
// Each flag needs the component to be asked for and to have keys, which meets the non-empty
// condition of ValueAt.
template <class Track, class Rotation, class Position, class Scale>
Pose Sample(const Track& track, float time, uint32_t flags, Rotation rotation, Position position, Scale scale)
{
    Pose pose;
    pose.hasRotation = (flags & kTrackRotation) && !track.rotationKeys.empty();
    pose.hasPosition = (flags & kTrackPosition) && !track.positionKeys.empty();
    pose.hasScale = (flags & kTrackScale) && !track.scaleKeys.empty();
    if (pose.hasRotation)
        pose.rotation = ValueAt(track.rotationKeys, time, rotation);
    if (pose.hasPosition)
        pose.position = ValueAt(track.positionKeys, time, position);
    if (pose.hasScale)
        pose.scale = ValueAt(track.scaleKeys, time, scale);
    return pose;
}

void WriteAbsolute(const Pose& pose, CFrame& node)
{
    const CFrame& parent = ParentOf(node);
    if (pose.hasRotation)
        node.SetRotation(parent, pose.rotation);
    if (pose.hasPosition)
        node.SetPosition(parent, pose.position);
    if (pose.hasScale)
        node.SetScale(parent, pose.scale);
}

// Weight 0 keeps the node's current transform and 1 takes the pose. With scale 2 on the node and 4
// in the pose, weight 0.25 gives 2.5. The start is whatever the node holds now, so repeated calls
// move it further towards the pose.
void WriteBlended(const Pose& pose, float weight, CFrame& node)
{
    const CFrame& parent = ParentOf(node);
    if (pose.hasRotation)
        node.SetRotation(parent, CQuaternion::Slerp(node.GetRotation(parent), pose.rotation, weight));
    if (pose.hasPosition) {
        const C3DVector current = node.GetPosition(parent);
        node.SetPosition(parent, current + (pose.position - current) * weight);
    }
    if (pose.hasScale) {
        const float current = node.GetScale(parent);
        node.SetScale(parent, NonZeroScale((pose.scale - current) * weight + current));
    }
}

// The pose as a change from the track's first keys, applied to the node's
// current transform.
void WriteRelative(const CAnimationTrack& track, const Pose& pose, CFrame& node)
{
    const CFrame& parent = ParentOf(node);
    if (pose.hasRotation) {
        // The first key exists because the pose has a rotation only when the track has rotation
        // keys, so the pose must come from this same track.
        const CQuaternion& first = track.rotationKeys.front().value;
        const float n = std::sqrt(first.x * first.x + first.y * first.y + first.z * first.z + first.w * first.w);
        // The conjugate divided by the length is the inverse of the normalised key, so the product
        // below is the turn made since the first key.
        const CQuaternion inverse(-first.x / n, -first.y / n, -first.z / n, first.w / n);
        node.SetRotation(parent, (pose.rotation * inverse) * node.GetRotation(parent));
    }
    // With x at 5 in the first key and 8 in the sample, the node moves by 3 from where it is. The
    // change is added to the current position, so calling again without resetting the node adds it
    // again.
    if (pose.hasPosition)
        node.SetPosition(parent, node.GetPosition(parent) + (pose.position - track.positionKeys.front().value));
    // Scale changes by ratio: a first key of 2, a sample of 3 and a node at 4 give 6.
    if (pose.hasScale)
        node.SetScale(parent, NonZeroScale(pose.scale / track.scaleKeys.front().value * node.GetScale(parent)));
}

// The linear interpolators of any key kind, inlined into the sampling.
constexpr auto kLinearRotation = [](const auto& a, float time, const auto& b) { return LinearRotation(a, time, b); };
constexpr auto kLinearPosition = [](const auto& a, float time, const auto& b) { return LinearPosition(a, time, b); };
constexpr auto kLinearScale = [](const auto& a, float time, const auto& b) { return LinearScale(a, time, b); };

Pose SampleLinear(const CAnimationTrack& track, float time, uint32_t flags)
{
    return Sample(track, time, flags, kLinearRotation, kLinearPosition, kLinearScale);
}

Pose SampleSplineLinear(const CSplineAnimationTrack& track, float time, uint32_t flags)
{
    return Sample(track, time, flags, kLinearRotation, kLinearPosition, kLinearScale);
}

// Rotation and position follow their control values, while scale is interpolated linearly.
Pose SampleSpline(const CSplineAnimationTrack& track, float time, uint32_t flags)
{
    return Sample(track, time, flags, CAnimationTrack::InterpolateSquad, CAnimationTrack::InterpolateHermite,
                  kLinearScale);
}

const std::string& EventAt(const std::map<float, std::string>& events, float time)
{
    // Callers get a reference, so the empty answer must outlive the call.
    static const std::string kNoEvent;
    if (events.empty())
        return kNoEvent;
    // The last event at or before the time is returned. With events at 10 and 20, time 15 gives
    // the first, time 20 the second, and time 5 the empty string.
    const auto k = events.lower_bound(time);
    if (k != events.end() && k->first == time)
        return k->second;
    if (k == events.begin())
        return kNoEvent;
    return std::prev(k)->second;
}

void AddEvents(const DbAnimationRecord& record, std::map<float, std::string>& events)
{
    for (const DbEventKey& event : record.events)
        events.emplace(float(event.frame), event.name);  // the first at a time stays
}

}  // namespace

// Keys are appended to what the track holds, so it should be empty on entry. A record supplies
// either its TCB keys or its samples, not both, and frame numbers become float times.
void CAnimationTrack::FromDb(const DbAnimationRecord& record, CAnimationTrack& track, bool relative)
{
    track.name = record.name;
    track.frameCount = record.frameCount;
    if (record.HasTcbKeys()) {
        track.rotationKeys.reserve(record.rotationKeys.size());
        for (const DbRotationKey& key : record.rotationKeys)
            track.rotationKeys.push_back({float(key.frame), key.value});
        track.positionKeys.reserve(record.positionKeys.size());
        for (const DbPositionKey& key : record.positionKeys)
            track.positionKeys.push_back({float(key.frame), key.value});
        track.scaleKeys.reserve(record.scaleKeys.size());
        // Only x of the stored scale vector is used, as a frame takes a single scale for all axes.
        for (const DbScaleKey& key : record.scaleKeys)
            track.scaleKeys.push_back({float(key.frame), NonZeroScale(key.value.x)});
    } else {
        track.rotationKeys.reserve(record.rotationSamples.size());
        for (const DbRotationSample& sample : record.rotationSamples)
            track.rotationKeys.push_back({float(sample.frame), sample.value});
        track.positionKeys.reserve(record.positionSamples.size());
        for (const DbVectorSample& sample : record.positionSamples)
            track.positionKeys.push_back({float(sample.frame), sample.value});
        track.scaleKeys.reserve(record.scaleSamples.size());
        for (const DbVectorSample& sample : record.scaleSamples)
            track.scaleKeys.push_back({float(sample.frame), NonZeroScale(sample.value.x)});
        // The request for a relative track takes effect only for sampled records; TCB keys leave
        // the flag as it was.
        if (relative)
            track.relative = true;
    }
    AddEvents(record, track.events);
}

void CAnimationTrack::Evaluate(const CAnimationTrack& track, float time, CFrame& node, uint32_t flags)
{
    flags = Complete(flags);
    // kTrackForceAbsolute wins over everything, then either the track's own flag or
    // kTrackForceRelative makes the result relative.
    const bool absolute = (!track.relative && !(flags & kTrackForceRelative)) || (flags & kTrackForceAbsolute);
    const Pose pose = SampleLinear(track, time, flags);
    if (absolute)
        WriteAbsolute(pose, node);
    else
        WriteRelative(track, pose, node);
}

void CAnimationTrack::EvaluateBlended(const CAnimationTrack& track, float time, float weight, CFrame& node,
                                      uint32_t flags)
{
    // The track's relative flag plays no part here: the pose is blended as an absolute one.
    WriteBlended(SampleLinear(track, time, Complete(flags)), weight, node);
}

const std::string& CAnimationTrack::GetEventAt(const CAnimationTrack& track, float time)
{
    return EventAt(track.events, time);
}

C3DVector CAnimationTrack::PositionAt(const std::vector<PositionKey>& keys, float time)
{
    // No keys give the neutral value, here the origin, which also keeps an empty list away from
    // ValueAt. The rotation and scale versions do likewise.
    return keys.empty() ? C3DVector() : ValueAt(keys, time, InterpolatePosition);
}

CQuaternion CAnimationTrack::RotationAt(const std::vector<RotationKey>& keys, float time)
{
    return keys.empty() ? CQuaternion() : ValueAt(keys, time, InterpolateRotation);
}

float CAnimationTrack::ScaleAt(const std::vector<ScaleKey>& keys, float time)
{
    return keys.empty() ? 1.0f : ValueAt(keys, time, InterpolateScale);
}

C3DVector CAnimationTrack::InterpolatePosition(const PositionKey& a, float time, const PositionKey& b)
{
    return LinearPosition(a, time, b);
}

CQuaternion CAnimationTrack::InterpolateRotation(const RotationKey& a, float time, const RotationKey& b)
{
    return LinearRotation(a, time, b);
}

float CAnimationTrack::InterpolateScale(const ScaleKey& a, float time, const ScaleKey& b)
{
    return LinearScale(a, time, b);
}

// Maps u from 0 to 1 onto a curve that speeds up over the first part e, runs evenly, then slows
// down over the last part f. With both at 0.5, u = 0.25 gives 0.125, 0.5 gives 0.5 and 0.75 gives
// 0.875.
float CAnimationTrack::Ease(float u, float easeOut, float easeIn)
{
    float e = easeOut, f = easeIn;
    const float sum = e + f;
    if (sum == 0.0f)
        return u;
    // The two parts may not overlap, so they are shrunk in proportion to fill the range exactly: 1
    // and 1 become 0.5 and 0.5.
    if (sum > 1.0f) {
        e /= sum;
        f /= sum;
    }
    // The middle stretch has slope 2k, and this k makes the three pieces meet and end at 1. The
    // tests of e and f against zero below also keep k / e and k / f from dividing by zero.
    const float k = 1.0f / (2.0f - e - f);
    if (e > 0.0f && u < e)
        return k / e * u * u;
    if (f <= 0.0f || u < 1.0f - f)
        return k * (2.0f * u - e);
    return 1.0f - k / f * (1.0f - u) * (1.0f - u);
}

C3DVector CAnimationTrack::InterpolateHermite(const SplinePositionKey& a, float time, const SplinePositionKey& b)
{
    const float e = EasedFraction(a, time, b);
    const float e2 = e * e, e3 = e2 * e;
    // The four weights belong to the start value, the end value and the two tangents. At e = 0
    // only the first is 1 and at e = 1 only the second, so the curve passes through both keys; at
    // 0.5 they are 0.5, 0.5, 0.125 and -0.125.
    const float h0 = 2 * e3 - 3 * e2 + 1;
    const float h1 = -2 * e3 + 3 * e2;
    const float h2 = e3 - 2 * e2 + e;
    const float h3 = e3 - e2;
    return a.value * h0 + b.value * h1 + a.outTangent * h2 + b.inTangent * h3;
}

CQuaternion CAnimationTrack::InterpolateSquad(const SplineRotationKey& a, float time, const SplineRotationKey& b)
{
    const float e = EasedFraction(a, time, b);
    // One slerp runs between the keys and one between their control rotations. The final weight is
    // 0 at both ends, so the keys are met exactly, and peaks at 0.5 halfway.
    const CQuaternion first = CQuaternion::Slerp(a.value, b.value, e);
    const CQuaternion second = CQuaternion::Slerp(a.outTangent, b.inTangent, e);
    return CQuaternion::Slerp(first, second, 2 * e * (1 - e));
}

void CSplineAnimationTrack::FromDb(const DbAnimationRecord& record, CSplineAnimationTrack& track)
{
    track.name = record.name;
    track.frameCount = record.frameCount;
    // Only TCB records carry the tangents and easing a spline key needs. Another record leaves
    // just name, frame count and events, and a track without keys leaves the node unchanged when
    // evaluated.
    if (record.HasTcbKeys()) {
        track.rotationKeys.reserve(record.rotationKeys.size());
        for (const DbRotationKey& key : record.rotationKeys)
            track.rotationKeys.push_back(
                {float(key.frame), key.value, key.controlIn, key.controlOut, key.tcb.easeIn, key.tcb.easeOut});
        track.positionKeys.reserve(record.positionKeys.size());
        for (const DbPositionKey& key : record.positionKeys)
            track.positionKeys.push_back(
                {float(key.frame), key.value, key.tangentIn, key.tangentOut, key.tcb.easeIn, key.tcb.easeOut});
    }
    AddEvents(record, track.events);
}

void CSplineAnimationTrack::Evaluate(const CSplineAnimationTrack& track, float time, CFrame& node, uint32_t flags)
{
    // The result always replaces the node's components; the force flags that the plain track obeys
    // have no effect on this type.
    WriteAbsolute(SampleSpline(track, time, Complete(flags)), node);
}

// Reads the same keys as Evaluate but ignores tangents and easing, so the results agree at the
// keys and can differ between them.
void CSplineAnimationTrack::EvaluateLinear(const CSplineAnimationTrack& track, float time, CFrame& node,
                                           uint32_t flags)
{
    WriteAbsolute(SampleSplineLinear(track, time, Complete(flags)), node);
}

void CSplineAnimationTrack::EvaluateBlended(const CSplineAnimationTrack& track, float time, float weight,
                                            CFrame& node, uint32_t flags)
{
    // The spline shapes the sampled pose only; the mix with the node's current transform is the
    // same as for a plain track.
    WriteBlended(SampleSpline(track, time, Complete(flags)), weight, node);
}

void CSplineAnimationTrack::EvaluateLinearBlended(const CSplineAnimationTrack& track, float time, float weight,
                                                  CFrame& node, uint32_t flags)
{
    WriteBlended(SampleSplineLinear(track, time, Complete(flags)), weight, node);
}

const std::string& CSplineAnimationTrack::GetEventAt(const CSplineAnimationTrack& track, float time)
{
    return EventAt(track.events, time);
}
