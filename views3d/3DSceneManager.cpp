#include "views3d/3DSceneManager.h"

#include <algorithm>

#include "core/Core.h"
#include "engine3d/SceneDatabase.h"
#include "files/FileManager.h"
#include "framework/Display.h"
#include "framework/Exception.h"
#include "framework/FloatToInt.h"
#include "framework/Log.h"

namespace {

constexpr int kDatabaseOpenMode = kStreamInput | kStreamBinary;
constexpr CPixelFormat kWorkFormat = CPixelFormat::kUnknown;
constexpr CPixelFormat kFrameCopyFormat = CPixelFormat::kR5G6B5;

}  // namespace

void C3DSceneManager::Init()
{
    const Ondrel::CSurface* frame = GetCore()->GetFrameSurface();
    m_workSurface.Create(frame->width, frame->height, kWorkFormat, 0, 0);
    CreateFrameCopySurface();
    m_initialised = true;
}

void C3DSceneManager::CreateFrameCopySurface()
{
    const Ondrel::CSurface* frame = GetCore()->GetFrameSurface();
    m_frameCopySurface.Create(frame->width, frame->height, kFrameCopyFormat, 0, 0);
}

void C3DSceneManager::ReleaseTextures() { m_frameCopySurface.Release(); }

void C3DSceneManager::RestoreTextures() { CreateFrameCopySurface(); }

uint16_t C3DSceneManager::GammaEntry(int32_t index, float factor)
{
    // A negative factor would wrap and NaN has no integer: both give 0.
    const int64_t value = FloatToInt<int64_t>(static_cast<float>(index) * factor * 255.0f);
    return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 65535));
}

void C3DSceneManager::SetGamma(float factor)
{
    m_gamma = factor;
    D3DGAMMARAMP ramp;
    for (int32_t i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = GammaEntry(i, factor);
    // The present pass applies the ramp; there is no monitor calibration to add.
    CDisplay::SetGammaRamp(ramp);
}

bool C3DSceneManager::LoadDatabase(const std::string& name, CSceneDatabase& database) const
{
    CFileManager& files = GetCore()->GetFileManager();
    std::istream* stream = files.OpenStream(("db\\" + name + ".db").c_str(), kDatabaseOpenMode);
    if (!stream)
        stream = files.OpenStream(name.c_str(), kDatabaseOpenMode);
    if (!stream)
        return false;
    bool loaded = true;
    try {
        database.LoadFromStream(*stream);
    } catch (const Ondrel::CException& error) {
        LogMessage("Erreur( C3DSceneManager \\ LoadDatabase ) : %s : %s\n", name.c_str(), error.what());
        loaded = false;
    }
    files.CloseStream(stream);
    return loaded;
}
