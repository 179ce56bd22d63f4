/*
 * Shows a cube panorama, steers its camera from the mouse and lets sprites paint into its faces.
 * Update feeds the mouse to the shared look, whose answer drives the script notices, the pointer
 * and the cursor. For sprites, the face rectangles are computed and tiles marked through the
 * panorama adapter; the marked tiles are then collected before painting, uploaded by OnPaint and
 * put back by CopyVisibleTiles, which also clears the masks. Look, faces, cube cameras and tile
 * store are static, so all panorama items share them.
 */
#include "items/WarpItem.h"

#include "core/Core.h"
#include "core/level/Decor.h"
#include "framework/ByteReader.h"
#include "framework/FloatToInt.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "items/InputSwitch.h"
#include "items/ItemScene.h"

#include <cfloat>
#include <vector>

namespace {

constexpr int32_t kMaskSize = 1024;
constexpr int32_t kBlockSize = 32;

// The class data of a panorama record.
struct WarpBlock : ItemBlock {
    std::string name;
    std::string file;
};

// The one set of face cameras: the item constructor fills it when empty and Release empties it, so
// it can be null in between.
std::unique_ptr<CCubeCameras>& CubeCameras()
{
    static std::unique_ptr<CCubeCameras> cameras;
    return cameras;
}

// The panorama as sprite-world files see it.
class CWarpSpwPanorama : public CSpwPanorama {
public:
    // Only the reference is stored here, because the item is still under construction. The item
    // owns this adapter, which therefore does not outlive it.
    explicit CWarpSpwPanorama(CWarpItem& warp) : m_warp(warp) {}
    FaceRect GetFaceScreenRect(int32_t face) const override { return m_warp.GetFaceScreenRect(face); }
    Ondrel::CSurface* GetFaceSurface(int32_t face) override
    {
        CMipSurface& surface = CWarpItem::Faces().GetFaceSurface(face);
        // A face without pixel storage is reported as null, which is how callers learn that there
        // is nothing to paint into.
        return surface.AlignedStart() ? &surface : nullptr;
    }
    void MarkFaceTiles(int32_t face, int32_t firstRow, int32_t lastRow, int32_t rightPixel, int32_t leftPixel) override
    {
        // The face number is used as an index without a check, so it must be a valid face.
        m_warp.TileMasks()[size_t(face)].MarkRect(firstRow, lastRow, rightPixel, leftPixel);
    }
    const CCamera& GetPanoramaCamera() const override { return CWarpItem::Look().GetCamera(); }
    const CCamera& SelectFaceCamera(int32_t face) override
    {
        CCubeCameras* cameras = CWarpItem::GetCubeCameras();
        // Once the cube cameras are released, the panorama's own camera stands in, since a
        // reference must be returned.
        return cameras ? cameras->SelectFace(face) : CWarpItem::Look().GetCamera();
    }

private:
    CWarpItem& m_warp;
};

// Face size of the face cameras: 768 and 1024 pixels on the two largest
// screens, 512 otherwise.
int32_t FaceCameraSize()
{
    const CCore* core = GetCore();
    const int32_t height = core ? core->GetScreenHeight() : 0;
    // A height of 768 gives 768, while 600, or 0 without a core, gives 512.
    return height == 768 || height == 1024 ? height : 512;
}

}  // namespace

CWarpItem::CWarpItem(std::string name)
    : CSceneItem(std::move(name), kWarp), m_spwPanorama(std::make_unique<CWarpSpwPanorama>(*this))
{
    // Every region shows the neutral cursor until SetCursors is called.
    m_cursors.fill(CPanoramaLook::kNeutral);
    // The size is taken from the screen height at this moment and is kept by later items until
    // Release drops the cameras.
    if (!CubeCameras())
        CubeCameras() = std::make_unique<CCubeCameras>(FaceCameraSize());
    Faces().Invalidate();
}

// ---- Factory ----

namespace {

bool LoadWarp(CByteReader& data, std::unique_ptr<ItemBlock>& block)
{
    auto loaded = std::make_unique<WarpBlock>();
    // The two strings are read in the order they have in the record; swapping the reads would swap
    // name and file.
    loaded->name = CItem::ReadString(data);
    loaded->file = CItem::ReadString(data);
    // The block is handed over even after a failed read; only the returned flag tells whether its
    // strings can be used.
    block = std::move(loaded);
    return data.Ok();
}

CItem* CreateWarp(ItemBlock* block, CItemScene* scene)
{
    const CCore* core = GetCore();
    if (!block || !scene || !core)
        return nullptr;
    // The cast relies on the block coming from LoadWarp, with which this function is registered.
    const auto& data = static_cast<const WarpBlock&>(*block);
    // Held by a unique pointer so that a failed Create frees the item on return.
    auto item = std::make_unique<CWarpItem>(data.name);
    if (!item->Create(data.name, data.file, 0, 0, core->GetScreenWidth(), core->GetScreenHeight())) {
        LogMessage("Erreur( CWarpItem \\ Creater ) : Erreur création objet  !");
        return nullptr;
    }
    item->SetScriptId(scene->GetScriptId());
    item->SetNotify(true, scene);
    // SetCursors reorders these so that each region's entry equals its own index: upper left 0, up
    // 1, clockwise to left 7, and neutral 8.
    item->SetCursors(8, 1, 5, 7, 3, 0, 2, 6, 4);
    // The scene gets a plain pointer; ownership goes to the caller with the release below.
    scene->SetBackgroundItem(item.get());
    return item.release();
}

void DestroyWarp(std::unique_ptr<ItemBlock>& block, CItemScene*)
{
    block.reset();
}

}  // namespace

bool CWarpItem::RegisterLoader()
{
    return AddLoader("CWarpItem", LoadWarp, CreateWarp, DestroyWarp, kBlockSize);
}

// ---- Life ----

bool CWarpItem::Create(const std::string& name, const std::string& file, float x, float y, float width, float height)
{
    if (!Init(name, x, y, width, height)) {
        LogMessage("Erreur( CWarpItem \\ Create ) : Erreur creation class de base !");
        return false;
    }
    Look().SetUpCamera(width, height);
    // A mask of 1024 pixels by 64 columns has tiles 16 pixels wide, whatever size the loaded faces
    // have.
    for (CTileMask& mask : m_tileMasks)
        mask.Init(kMaskSize, kMaskSize);
    CCore* core = GetCore();
    if (core == nullptr)
        return false;
    const CPanoramaFaces::Target target{core->IsRenderHardware(), core->GetScreenFormat()};
    // Lets Load keep the current decor's sound going. The decor is looked up at each call, so
    // having none is allowed.
    const auto feedSound = [core] {
        if (CDecor* decor = core->GetCurDecor())
            decor->UpdateSound();
    };
    if (!Faces().Load(core->GetFileManager(), file, target, feedSound)) {
        LogMessage("Erreur( CWarpItem \\ Create ) : Lecture panarama impossible !");
        return false;
    }
    return true;
}

void CWarpItem::SetCursors(int32_t neutral, int32_t up, int32_t down, int32_t left, int32_t right, int32_t upLeft,
                           int32_t upRight, int32_t downLeft, int32_t downRight)
{
    // The array is indexed by the look's cursor region: clockwise from the upper left, with
    // neutral last. The parameters come in another order, so a change to either must be matched
    // here.
    m_cursors = {upLeft, up, upRight, right, downRight, down, downLeft, left, neutral};
}

void CWarpItem::Release()
{
    // This drops the cameras for all panorama items. UpdateFaceRects then does nothing until a new
    // item is constructed.
    CubeCameras().reset();
    CItem::Release();
}

void CWarpItem::Refresh()
{
    Faces().Invalidate();
    if (CCore* core = GetCore())
        SetTarget(core->GetFrameSurface());
    Look().UndoRoll();
    CItem::Refresh();
}

void CWarpItem::OnPaint()
{
    if (IsVisible()) {
        // The rows sprites painted must reach the textures before the faces are drawn. The masks
        // stay marked, because CopyVisibleTiles still needs them to restore the faces.
        UploadDirtyRows();
        Faces().Draw(Look().GetCamera());
    }
    else
        CPanoramaFaces::DrawHidden();
}

// ---- Faces on the screen and sprites in the faces ----

void CWarpItem::UpdateFaceRects()
{
    CCubeCameras* cameras = GetCubeCameras();
    // Without cameras the rectangles keep their previous values.
    if (!cameras)
        return;
    // The part of each face's image that the panorama camera shows.
    const CCamera& viewer = Look().GetCamera();
    for (int32_t face = 0; face < kFaces; ++face) {
        const CScreenRect shown = CCamera::ScreenRectOf(cameras->SelectFace(face), viewer);
        CSpwPanorama::FaceRect& rect = m_faceRects[size_t(face)];
        rect.left = shown.rect.left;
        rect.top = shown.rect.top;
        rect.right = shown.rect.right;
        rect.bottom = shown.rect.bottom;
        rect.visible = shown.visible;
    }
}

// Locks the faces that have pixels and are not locked yet, runs the work and unlocks just those. A
// face without pixels, or one locked by somebody else, is passed as null, so the work must skip
// null entries.
template <typename Work>
void CWarpItem::WithFacesLocked(Work work)
{
    CCubeTiles::Faces faces{};
    for (int32_t face = 0; face < kFaces; ++face) {
        CMipSurface& surface = Faces().GetFaceSurface(face);
        if (surface.AlignedStart() && !surface.IsLocked()) {
            surface.Lock(Ondrel::kSurfaceLockTarget);
            faces[size_t(face)] = &surface;
        }
    }
    work(faces);
    for (Ondrel::CSurface* surface : faces)
        if (surface)
            surface->Unlock();
}

void CWarpItem::CollectVisibleTiles()
{
    // Has to run after the sprites have marked their tiles and before they paint, while the faces
    // still hold the clean picture.
    WithFacesLocked([this](const CCubeTiles::Faces& faces) { Tiles().CollectRuns(m_tileMasks, faces); });
}

void CWarpItem::CopyVisibleTiles()
{
    // The order matters: copying and uploading both read the masks, so these are cleared last.
    // Clearing them earlier would leave sprite pixels in the textures.
    WithFacesLocked([this](const CCubeTiles::Faces& faces) { Tiles().CopyRuns(m_tileMasks, faces); });
    UploadDirtyRows();
    for (CTileMask& mask : m_tileMasks)
        mask.Reset();
}

// Software faces reach the screen through their textures: the rows sprites
// touched go again after painting and after restoring.
void CWarpItem::UploadDirtyRows() const
{
    for (int32_t face = 0; face < kFaces; ++face) {
        const CTileMask& mask = m_tileMasks[size_t(face)];
        // The row bounds mean something only in a dirty mask. With rows 40 to 90 touched, just
        // those are sent.
        if (mask.IsDirty())
            Faces().UploadRows(face, mask.FirstRow(), mask.LastRow());
    }
}

// ---- Mouse look ----

void CWarpItem::Update(int32_t time)
{
    CItem::Update(time);
    CCore* core = GetCore();
    if (core == nullptr)
        return;
    SLookInput input;
    input.time = time;
    input.elapsed = GetElapsedTime();
    input.mouseX = GetMouse().GetX();
    input.mouseY = GetMouse().GetY();
    input.motionX = GetMouse().GetDX();
    input.motionY = GetMouse().GetDY();
    input.screenWidth = core->GetScreenWidth();
    input.screenHeight = core->GetScreenHeight();
    input.cursorShown = core->GetInputSwitch().IsOn();
    input.centredMouse = core->IsCenterViewMode();
    input.fullScreen = core->IsFullScreen();
    SLookOutput output;
    Look().Update(input, output);
    // The end of a smooth move is told only to an item that has a script.
    if (output.smoothViewEnded && GetScriptId() >= 0)
        Notify("SmoothView", 0, 1);
    if (output.centrePointer)
        GetMouse().SetPosition(input.screenWidth / 2, input.screenHeight / 2);
    // A negative region means that the cursor stays as it is.
    if (output.cursorRegion >= 0)
        ChooseCursor(output.cursorRegion);
}

void CWarpItem::ChooseCursor(int32_t region)
{
    const int32_t cursor = m_cursors[size_t(region)];
    // With a script, the cursor number goes out as a notification and is not set here; without
    // one, it is set on the core directly.
    if (GetScriptId() >= 0)
        Notify("SetCursor", 0, cursor);
    else if (CCore* core = GetCore())
        core->SetCurCursor(cursor);
}

// ---- Shared state ----

CPanoramaLook& CWarpItem::Look()
{
    // Created at the first call and shared from then on, so the view direction carries over from
    // one panorama item to the next.
    static CPanoramaLook look;
    return look;
}

CPanoramaFaces& CWarpItem::Faces()
{
    static CPanoramaFaces faces;
    return faces;
}

CCubeCameras* CWarpItem::GetCubeCameras()
{
    return CubeCameras().get();
}

CCubeTiles& CWarpItem::Tiles()
{
    static CCubeTiles tiles;
    return tiles;
}

void CWarpItem::ReleaseFaces()
{
    // Since the faces are shared, this releases them for every panorama item.
    Faces().Release();
}

void CWarpItem::SetCameraScreen(float left, float right, float top, float bottom)
{
    // The values are passed by position as left, right, top, bottom, the order in which
    // GetCameraScreen returns them.
    Look().SetCameraScreen({left, right, top, bottom});
}

void CWarpItem::SetDeadScreen(float left, float right, float top, float bottom)
{
    Look().SetDeadScreen({left, right, top, bottom});
}

std::array<float, 4> CWarpItem::GetCameraScreen()
{
    const SScreenRect& rect = Look().GetCameraScreen();
    return {rect.left, rect.right, rect.top, rect.bottom};
}

std::array<float, 4> CWarpItem::GetDeadScreen()
{
    const SScreenRect& rect = Look().GetDeadScreen();
    return {rect.left, rect.right, rect.top, rect.bottom};
}

CCamera& CWarpItem::GetPanoramaCamera()
{
    return Look().GetCamera();
}

CFrame& CWarpItem::GetTargetNode()
{
    return Look().GetLookFrame();
}

bool CWarpItem::CenterCameraOn(const ViewTarget& target, bool smooth)
{
    Look().CenterCameraOn(target, smooth);
    // The answer is true whatever the look makes of the target.
    return true;
}
