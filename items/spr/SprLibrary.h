#pragma once
#include <cstdint>

// The sprite library: loads sprite (".SPR") and sprite-world (".SPW") files
// through the engine's file callbacks, and draws, measures and hit-tests their
// frames in the display's pixel layout, into locked surfaces or textures.
// Results are 0 for success unless said otherwise. A data handle is the
// caller's buffer of exactly the file's length, filled by a load.

// The interface version Spr_Init accepts.
constexpr int32_t kSprLibraryVersion = 20100;

// Seven bytes: mode (0 = 16 bits 5:6:5, 1 = other 16 bits, 2 = 32 bits), then
// shift and loss (8 - bit count) of red, green and blue.
struct SprPixelLayout {
    uint8_t mode = 0;
    uint8_t redShift = 0;
    uint8_t redLoss = 0;
    uint8_t greenShift = 0;
    uint8_t greenLoss = 0;
    uint8_t blueShift = 0;
    uint8_t blueLoss = 0;
};

// A locked surface or texture and the clip rectangle (bottom and right
// exclusive). Zone queries read only the clip.
struct SprTarget {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t left = 0;
    int32_t right = 0;
};

// The display pixels a frame covers; width or height 0 = nothing to draw.
struct SprZone {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct SprPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// File callbacks: open gives a handle (0 = failure); read fills buffer with up
// to count bytes (0 = the rest of the file) and gives the bytes read.
using SprOpenCallback = uint32_t (*)(const char* name, void* context);
using SprReadCallback = uint32_t (*)(uint32_t handle, void* buffer, uint32_t count, void* context);
using SprCloseCallback = void (*)(uint32_t handle, void* context);

int32_t Spr_Init(int32_t version, const SprPixelLayout* layout, int32_t reserved);
int32_t Spr_FileFonction(SprOpenCallback open, SprReadCallback read, SprCloseCallback close, void* context);
int32_t Spr_Release();

int32_t Spr_Load(const char* name, void* data);
int32_t Spw_Load(const char* name, void* data);
// Texels of later texture drawings: A4R4G4B4 or A8R8G8B8.
int32_t Spr_TexturePal16(void* data);
int32_t Spr_TexturePal32(void* data);

// Frame count; 0 for data that was not loaded.
int32_t Spr_GetNb(const void* data);
// Width and height of the frame (a sprite-world frame: the box of its pieces).
int32_t Spr_Gett(const void* data, int32_t frame, int32_t* size);
// The frame's drawing offset becomes (x, y).
int32_t Spr_Modoff(void* data, int32_t frame, int32_t x, int32_t y);

int32_t Spr_Aff(const void* data, const SprTarget* target, int32_t x, int32_t y, int32_t frame);
// Level 0..30 of 31; 31 draws as Spr_Aff.
int32_t Spr_AffTrs(const void* data, const SprTarget* target, int32_t x, int32_t y, int32_t frame, int32_t level);
int32_t Spr_Getz(const void* data, const SprTarget* target, int32_t x, int32_t y, int32_t frame, SprZone* zone);
int32_t Spr_zonetexture(const void* data, const SprTarget* target, int32_t x, int32_t y, int32_t frame,
                        SprZone* zone);
int32_t Spr_AffTexture(const void* data, const SprTarget* target, int32_t x, int32_t y, int32_t frame);
// 1 when the point is on a drawn pixel of the frame drawn at (x, y).
int32_t Spr_Collision(const void* data, const SprPoint* point, int32_t x, int32_t y, int32_t frame);

int32_t Spw_Aff(const void* data, const SprTarget* target, int32_t frame, int32_t face);
int32_t Spw_Getz(const void* data, const SprTarget* target, int32_t frame, int32_t face, SprZone* zone);
int32_t Spw_zonetexture(const void* data, const SprTarget* target, int32_t frame, int32_t face, SprZone* zone);
int32_t Spw_AffTexture(const void* data, const SprTarget* target, int32_t x, int32_t y, int32_t frame, int32_t face);
int32_t Spw_Collision(const void* data, const SprPoint* point, int32_t frame, int32_t face);
// Frees every decoded frame; they are decoded again when next drawn.
int32_t Spw_FlushComp();
