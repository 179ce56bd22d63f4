#pragma once
// A 1024 x 768 screen for benchmarks of text: a core installed as the
// singleton, the display on a recording device that keeps no calls, memory
// tile textures and a memory scratch surface, the game's fonts started.
#include "core/Core.h"
#include "framework/BufferSurface.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "game/AdventureCore.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TileTexture.h"
#include "ui/FontManager.h"

#include <map>
#include <memory>

class CBenchCore : public CCore {
public:
    explicit CBenchCore(const std::string& path) : CCore(path)
    {
        m_screenWidth = 1024;
        m_screenHeight = 768;
        m_frameSurface.Init(1024, 768, CPixelFormat::kX8R8G8B8, 0, 0, 1);
    }
};

// The display on a recording device that keeps no calls, memory tile
// textures and a memory scratch surface.
struct STextScreen {
    STextScreen()
    {
        CCore::SetInstance(nullptr);
        CCore::SetInstance(new CBenchCore(folder.File("bin/game")));
        device.SetRecording(false);
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&device, 1024, 768);
        device.BeginScene();
        for (int32_t side = 16; side <= 256; side *= 2)
            tiles[side] = std::make_unique<CTileTexture>(device, side);
        TextTargets targets;
        targets.scratch = [this] { return &scratch; };
        targets.tile = [this](int32_t side) {
            CTileTexture& tile = *tiles.at(side);
            return TextTile{&tile.surface, &tile, side};
        };
        Fonts().SetTextTargets(std::move(targets));
        Fonts().Init(CAdventureCore::GetFontTableSize(), CAdventureCore::GetFontTable(), 0);
    }
    ~STextScreen()
    {
        Fonts().SetTextTargets({});
        tiles.clear();
        CDisplay::ReleaseImmediateBuffer();
        CDisplay::AttachDevice(nullptr, 0, 0);
        CCore::SetInstance(nullptr);
    }
    static CFontManager& Fonts() { return GetCore()->GetFontManager(); }

    CTemporaryFolder folder;
    CRecordingDevice device{2, 1024, 768};
    CBufferSurface scratch{1024, 768, CPixelFormat::kX8R8G8B8};
    std::map<int32_t, std::unique_ptr<CTileTexture>> tiles;
};

