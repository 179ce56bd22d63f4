/*
 * Builds a chain-skeleton character from in-memory files and sets it walking along a path, so a
 * caller can step it with neither a real display nor files on disk. The constructor does all the
 * loading, and Restart puts the walk back to its start.
 */
#pragma once
#include "engine3d/NavPath.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/StateFileWriter.h"
#include "views3d/3DItem.h"

// A 60-bone character with a looping walk, on a path of 20 points zigzagging
// 1,000 units along x.
struct WalkingCharacter {
    static constexpr int kBones = 60;

    CRecordingDevice device;
    CMemoryLoader loader;
    C3DItem item{"Hero"};
    CNavPath path;

    WalkingCharacter()
    {
        // The recording device is attached only while the item loads and is first placed.
        CDisplay::AttachDevice(&device, 64, 64);
        loader.Add("Hero.db", BuildChainCharacter(kBones).SaveToBytes());
        loader.Add("walk.db", BuildChainAnimation(kBones, 30, 10.0f, 0.2f, 5.0f, 1).SaveToBytes());
        loader.Add("Hero.au2", WriteStateFile({{"Walk", "walk.db", {}, {{"default", "Walk"}}}}));
        item.Create("Hero", "Hero.db", &loader);
        // Point i lies at x = 50 * i and odd points stand 20 aside, so point 3 is (150, 0, 20).
        for (int i = 0; i < 20; ++i)
            path.points.push_back({float(i) * 50.0f, 0.0f, i % 2 ? 20.0f : 0.0f});
        Restart();
        CDisplay::AttachDevice(nullptr, 0, 0);
    }
    void Restart()
    {
        item.SetPosition(path.points.front(), false);
        item.SetPath(path);
    }
};
