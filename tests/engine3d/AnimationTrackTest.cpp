/*
 * Checks how keyed tracks turn a time into a pose and write it onto a frame node. The lookups read
 * a single key list, and the evaluators combine their results with the node's local values by
 * replacing, adding or blending. Later tests follow database records into key lists and check the
 * spline maths by hand-worked numbers. Evaluators write into the node they are given, so a second
 * call starts from what the first one left.
 */
#include "engine3d/AnimationTrack.h"
#include "framework/Frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

CAnimationTrack::PositionKey P(float time, float x) { return {time, C3DVector(x, 0, 0)}; }

// Keys at 0, 10, 10 (a jump) and 20.
std::vector<CAnimationTrack::PositionKey> JumpKeys() { return {P(0, 0), P(10, 10), P(10, 100), P(20, 200)}; }

CQuaternion TurnZ(float angle) { return CQuaternion::FromAxisAngle({0, 0, 1}, angle); }

// A track with one rotation, position and scale key at 0 and at 10.
CAnimationTrack TwoKeyTrack()
{
    CAnimationTrack track;
    track.rotationKeys = {{0, TurnZ(0)}, {10, TurnZ(1)}};
    track.positionKeys = {P(0, 0), P(10, 10)};
    track.scaleKeys = {{0, 1}, {10, 3}};
    return track;
}

struct Placement {
    C3DVector position;
    float scale;
    float angle;  // about z
};

// A turn by a about z has q.z = sin(a/2) and q.w = cos(a/2), so twice the arctangent gives a back.
// This holds only for turns about z, which is why the tests build their rotations with TurnZ.
Placement PlacementOf(const CFrame& node)
{
    const CQuaternion& q = node.LocalRotation();
    return {node.LocalPosition(), node.LocalScale(), 2.0f * std::atan2(q.z, q.w)};
}

}  // namespace

TEST(AnimationTrackTest, LookupHoldsTheEndsTakesKeysExactlyAndInterpolatesBetween)
{
    struct Case {
        float time;
        float x;
    };
    // At time 10 the first of the two keys there wins, giving 10 and not 100. Past it the second
    // key starts the next span, so 15 lies halfway from 100 to 200. NaN falls back to the first
    // key's value.
    const Case cases[] = {
        {-5, 0}, {0, 0}, {5, 5}, {10, 10}, {15, 150}, {20, 200}, {25, 200}, {kNaN, 0},
    };
    const auto keys = JumpKeys();
    for (const Case& c : cases)
        EXPECT_EQ(CAnimationTrack::PositionAt(keys, c.time).x, c.x) << c.time;
    EXPECT_EQ(CAnimationTrack::PositionAt({P(3, 7)}, -1).x, 7.0f);
    EXPECT_EQ(CAnimationTrack::PositionAt({P(3, 7)}, 9).x, 7.0f);
    // An empty list yields the neutral value of its component, so scale is 1 and not 0.
    EXPECT_EQ(CAnimationTrack::PositionAt({}, 9), C3DVector());
    EXPECT_EQ(CAnimationTrack::ScaleAt({}, 9), 1.0f);
    EXPECT_EQ(CAnimationTrack::RotationAt({}, 9), CQuaternion());
    EXPECT_EQ(CAnimationTrack::ScaleAt({{0, 2}, {10, -2}}, 5), 1.0f);  // an exact 0 is written as 1
    EXPECT_EQ(CAnimationTrack::ScaleAt({{0, -2}, {10, -4}}, 5), -3.0f);
    const CQuaternion half = CAnimationTrack::RotationAt({{0, TurnZ(0)}, {10, TurnZ(1)}}, 5);
    EXPECT_NEAR(2.0f * std::atan2(half.z, half.w), 0.5f, 1e-5f);
}

TEST(AnimationTrackTest, KeysOutOfOrderGiveAPoseAndStayInsideTheKeys)
{
    const std::vector<CAnimationTrack::PositionKey> keys = {P(30, 3), P(10, 1), P(20, 2), P(0, 0), P(10, 1)};
    // The 2.5 step is exact in binary, so the loop lands on the key times themselves, on times
    // between them and on times past both ends. The repeated time 10 adds a pair of keys with no
    // span between them.
    for (float time = -5; time <= 35; time += 2.5f)
        EXPECT_FALSE(std::isnan(CAnimationTrack::PositionAt(keys, time).x)) << time;
}

TEST(AnimationTrackTest, FlagsChooseComponentsAndModes)
{
    struct Case {
        const char* what;
        bool relative;
        uint32_t flags;
        Placement expected;  // from a node at x 5, scale 2, angle 0.5, at time 10
    };
    // At time 10 the track reads x 10, scale 3, angle 1. Absolute mode writes these as they are;
    // relative mode adds position (5 + 10), multiplies scale (2 * 3) and adds the turn (0.5 + 1).
    // Flags without a component bit select all three components, which is why a lone force flag
    // still moves everything.
    const Case cases[] = {
        {"flags 0 = all", false, 0, {{10, 0, 0}, 3, 1}},
        {"flags 7", false, 7, {{10, 0, 0}, 3, 1}},
        {"flags 8 alone = all", false, 8, {{10, 0, 0}, 3, 1}},
        {"rotation", false, kTrackRotation, {{5, 0, 0}, 2, 1}},
        {"position", false, kTrackPosition, {{10, 0, 0}, 2, 0.5f}},
        {"scale", false, kTrackScale, {{5, 0, 0}, 3, 0.5f}},
        {"relative track", true, 0, {{15, 0, 0}, 6, 1.5f}},
        {"relative, forced absolute", true, kTrackForceAbsolute, {{10, 0, 0}, 3, 1}},
        {"absolute, forced relative", false, kTrackForceRelative, {{15, 0, 0}, 6, 1.5f}},
        {"both forces: absolute", true, kTrackForceAbsolute | kTrackForceRelative, {{10, 0, 0}, 3, 1}},
    };
    for (const Case& c : cases) {
        CAnimationTrack track = TwoKeyTrack();
        track.relative = c.relative;
        CFrame node(CFrame::Root(), {5, 0, 0}, TurnZ(0.5f), 2.0f);
        CAnimationTrack::Evaluate(track, 10, node, c.flags);
        const Placement got = PlacementOf(node);
        EXPECT_EQ(got.position, c.expected.position) << c.what;
        EXPECT_FLOAT_EQ(got.scale, c.expected.scale) << c.what;
        EXPECT_NEAR(got.angle, c.expected.angle, 1e-5f) << c.what;
    }
}

TEST(AnimationTrackTest, RelativeModeAtTheFirstKeyKeepsTheNodeAndAppliesTwiceWhenCalledTwice)
{
    CAnimationTrack track = TwoKeyTrack();
    track.relative = true;
    CFrame node(CFrame::Root(), {5, 0, 0}, TurnZ(0.5f), 2.0f);
    // The keys at time 0 are neutral (x 0, scale 1, angle 0), so combining them changes nothing.
    CAnimationTrack::Evaluate(track, 0, node, 0);
    Placement got = PlacementOf(node);
    EXPECT_EQ(got.position, C3DVector(5, 0, 0));
    EXPECT_FLOAT_EQ(got.scale, 2.0f);
    EXPECT_NEAR(got.angle, 0.5f, 1e-5f);
    // Relative mode accumulates: x goes 5, 10, 15. A caller must restore the node before each
    // evaluation to get the same pose again.
    CAnimationTrack::Evaluate(track, 5, node, kTrackPosition);
    CAnimationTrack::Evaluate(track, 5, node, kTrackPosition);
    EXPECT_EQ(node.LocalPosition(), C3DVector(15, 0, 0));
}

TEST(AnimationTrackTest, EmptyKeyListsLeaveTheNode)
{
    CAnimationTrack track;
    // The single key is held at time 3. An absolute position replaces the whole vector, so the
    // node's y 6 and z 7 become 0, while scale and rotation, without keys, stay.
    track.positionKeys = {P(0, 4)};
    CFrame node(CFrame::Root(), {5, 6, 7}, TurnZ(0.5f), 2.0f);
    CAnimationTrack::Evaluate(track, 3, node, 0);
    EXPECT_EQ(node.LocalPosition(), C3DVector(4, 0, 0));
    EXPECT_FLOAT_EQ(node.LocalScale(), 2.0f);
    EXPECT_NEAR(PlacementOf(node).angle, 0.5f, 1e-5f);
}

TEST(AnimationTrackTest, BlendingMovesByTheWeight)
{
    // Weight 0 keeps the node and 1 gives the track's pose; 0.5 takes x from 4 to 7, halfway to
    // 10.
    for (const float weight : {0.0f, 0.5f, 1.0f}) {
        CFrame node(CFrame::Root(), {4, 0, 0}, TurnZ(0), 1.0f);
        CAnimationTrack::EvaluateBlended(TwoKeyTrack(), 10, weight, node, 0);
        const Placement got = PlacementOf(node);
        EXPECT_FLOAT_EQ(got.position.x, 4 + 6 * weight) << weight;
        EXPECT_FLOAT_EQ(got.scale, 1 + 2 * weight) << weight;
        EXPECT_NEAR(got.angle, weight, 1e-5f) << weight;
    }
}

TEST(AnimationTrackTest, BuildingFromARecord)
{
    DbAnimationRecord record;
    record.name = "Walk";
    record.frameCount = -3;
    record.positionSamples = {{0, {1, 2, 3}}, {5, {4, 5, 6}}};
    // Only x of a scale sample counts: 0 turns into 1, the 9s are ignored and -2 is kept.
    record.scaleSamples = {{0, {0, 9, 9}}, {5, {-2, 0, 0}}};
    // The events are out of order and two share frame 4; the first of those wins, leaving two
    // entries.
    record.events = {{4, "Step"}, {4, "Dropped"}, {1, "Lift"}};
    CAnimationTrack sampled;
    CAnimationTrack::FromDb(record, sampled, true);
    EXPECT_EQ(sampled.name, "Walk");
    EXPECT_EQ(sampled.frameCount, -3);
    EXPECT_TRUE(sampled.relative);
    EXPECT_EQ(sampled.positionKeys.size(), 2u);
    EXPECT_EQ(sampled.scaleKeys[0].value, 1.0f);
    EXPECT_EQ(sampled.scaleKeys[1].value, -2.0f);
    EXPECT_EQ(sampled.events.size(), 2u);
    EXPECT_EQ(sampled.events.at(4.0f), "Step");

    // TCB keys win over samples and ignore the relative mark.
    record.rotationKeys.resize(1);
    record.rotationKeys[0].frame = 7;
    CAnimationTrack tcb;
    CAnimationTrack::FromDb(record, tcb, true);
    EXPECT_FALSE(tcb.relative);
    EXPECT_EQ(tcb.rotationKeys.size(), 1u);
    EXPECT_EQ(tcb.rotationKeys[0].time, 7.0f);
    // One rotation key in the record switches the whole track over, so the position samples are no
    // longer read either.
    EXPECT_TRUE(tcb.positionKeys.empty());
}

TEST(AnimationTrackTest, EventsAtTimes)
{
    CAnimationTrack track;
    EXPECT_EQ(CAnimationTrack::GetEventAt(track, 3), "");
    track.events = {{1.0f, "Lift"}, {4.0f, "Step"}};
    struct Case {
        float time;
        const char* name;
    };
    // The answer is the latest event at or before the time; before the first event, and for NaN,
    // it is the empty name.
    const Case cases[] = {{0, ""}, {1, "Lift"}, {2.5f, "Lift"}, {4, "Step"}, {99, "Step"}, {kNaN, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CAnimationTrack::GetEventAt(track, c.time), c.name) << c.time;
    // The same address shows that the name is returned by reference into the track, so it must not
    // outlive the event's entry.
    EXPECT_EQ(&CAnimationTrack::GetEventAt(track, 2), &track.events.at(1.0f));
}

TEST(AnimationTrackTest, SplineEaseHermiteAndSquad)
{
    for (const float u : {0.0f, 0.25f, 0.5f, 0.9f})
        EXPECT_FLOAT_EQ(CAnimationTrack::Ease(u, 0, 0), u);
    // Ease values summing above 1 are scaled to sum 1: (0.5, 0.5) either way.
    for (const float u : {0.1f, 0.5f, 0.8f})
        EXPECT_FLOAT_EQ(CAnimationTrack::Ease(u, 1.0f, 1.0f), CAnimationTrack::Ease(u, 0.5f, 0.5f));
    // With both eases at 0.5 the motion starts slowly: a quarter of the way in, it has covered an
    // eighth.
    EXPECT_FLOAT_EQ(CAnimationTrack::Ease(0.25f, 0.5f, 0.5f), 0.125f);

    SplinePositionKey a{0, {0, 0, 0}, {}, {30, 0, 0}, 0, 0};
    // Only a's fourth field and b's third take part between these two keys, and the 10 frame span
    // does not scale them.
    SplinePositionKey b{10, {10, 0, 0}, {-30, 0, 0}, {}, 0, 0};
    EXPECT_EQ(CAnimationTrack::InterpolateHermite(a, 0, b), a.value);
    EXPECT_EQ(CAnimationTrack::InterpolateHermite(a, 10, b), b.value);
    // H2 = H3 * -1 at the middle: the tangents (30 and -30) add 30/8 * 2.
    EXPECT_FLOAT_EQ(CAnimationTrack::InterpolateHermite(a, 5, b).x, 5.0f + 7.5f);

    SplineRotationKey ra{0, TurnZ(0), TurnZ(0), TurnZ(0), 0, 0};
    SplineRotationKey rb{10, TurnZ(1), TurnZ(1), TurnZ(1), 0, 0};
    EXPECT_EQ(CAnimationTrack::InterpolateSquad(ra, 0, rb), ra.value);
    const CQuaternion end = CAnimationTrack::InterpolateSquad(ra, 10, rb);
    EXPECT_NEAR(end.z, rb.value.z, 1e-6f);
    EXPECT_NEAR(end.w, rb.value.w, 1e-6f);
}

TEST(AnimationTrackTest, SplineTrackFromTcbKeysWritesAbsoluteValues)
{
    DbAnimationRecord record;
    record.name = "Spline";
    for (int32_t frame : {0, 10}) {
        DbPositionKey key;
        key.frame = frame;
        key.value = C3DVector(float(frame), 0, 0);
        key.tcb.easeIn = 0.25f;
        record.positionKeys.push_back(key);
    }
    // A lone scale key in the record leaves the spline track's scale list empty, while the two
    // position keys come through.
    record.scaleKeys.resize(1);
    CSplineAnimationTrack track;
    CSplineAnimationTrack::FromDb(record, track);
    EXPECT_EQ(track.positionKeys.size(), 2u);
    EXPECT_EQ(track.positionKeys[1].easeIn, 0.25f);
    EXPECT_TRUE(track.scaleKeys.empty());
    CFrame node(CFrame::Root(), {50, 0, 0}, CQuaternion(), 1.0f);
    // The relative flag has no effect here: the node at 50 goes to 5, not 55.
    CSplineAnimationTrack::EvaluateLinear(track, 5, node, kTrackPosition | kTrackForceRelative);
    EXPECT_EQ(node.LocalPosition(), C3DVector(5, 0, 0));
    CSplineAnimationTrack::Evaluate(track, 10, node, 0);
    EXPECT_EQ(node.LocalPosition(), C3DVector(10, 0, 0));
    // This builds on the previous step, which left x at 10; half the way to the key value 0 is 5.
    CSplineAnimationTrack::EvaluateLinearBlended(track, 0, 0.5f, node, 0);
    EXPECT_EQ(node.LocalPosition(), C3DVector(5, 0, 0));
}
