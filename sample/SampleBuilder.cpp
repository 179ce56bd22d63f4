#include "sample/SampleBuilder.h"

#include "engine3d/SceneDatabase.h"
#include "framework/3DVector.h"
#include "framework/BitmapFont.h"
#include "tests/support/BigFileWriter.h"
#include "tests/support/ItemRecordWriter.h"
#include "tests/support/JP6Writer.h"
#include "tests/support/HnmWriter.h"
#include "tests/support/LevelFileWriter.h"
#include "tests/support/OggWriter.h"
#include "tests/support/RiffWriter.h"
#include "tests/support/SoundSamples.h"
#include "tests/support/SpriteWriter.h"
#include "tests/support/StateFileWriter.h"
#include "tests/support/StringTableWriter.h"
#include "tests/support/TwoColourJpeg.h"
#include "tests/support/SyntheticScene.h"
#include "tests/support/TgaFixture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
// Data files by their name in the game ("Scp\Global.scp").
using DataFiles = std::map<std::string, Bytes>;

constexpr const char* kFaceNames[6] = {"FRONT", "BACK", "UP", "DOWN", "LEFT", "RIGHT"};
constexpr int kFront = 0;
constexpr int kRight = 5;
constexpr float kZoneHalf = 0.35f;
constexpr char kArchive[] = "cmn_cmn.bf";

// A picture of one face (or another size), 3 bytes a pixel (blue, green,
// red), rows top down.
class CFacePicture {
public:
    explicit CFacePicture(uint32_t rgb, int32_t width = kSampleFaceSize, int32_t height = kSampleFaceSize)
        : m_width(width), m_height(height), m_bgr(size_t(width) * size_t(height) * 3)
    {
        Fill(0, 0, width, height, rgb);
    }

    void Fill(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t rgb)
    {
        for (int32_t y = std::max(top, 0); y < std::min(top + height, m_height); ++y)
            for (int32_t x = std::max(left, 0); x < std::min(left + width, m_width); ++x) {
                uint8_t* p = &m_bgr[(size_t(y) * size_t(m_width) + size_t(x)) * 3];
                p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16);
            }
    }

    void Frame(int32_t left, int32_t top, int32_t size, int32_t thickness, uint32_t rgb)
    {
        Fill(left, top, size, thickness, rgb);
        Fill(left, top + size - thickness, size, thickness, rgb);
        Fill(left, top, thickness, size, rgb);
        Fill(left + size - thickness, top, thickness, size, rgb);
    }

    // Text in the bitmap font, each font pixel a scale x scale block, centred
    // on centreX.
    void Text(const std::string& text, int32_t centreX, int32_t top, int32_t scale, uint32_t rgb)
    {
        const SBitmapFont& font = CurrentBitmapFont();
        const int32_t advance = font.width * scale;
        int32_t x = centreX - advance * int32_t(text.size()) / 2;
        for (unsigned char c : text) {
            for (int32_t row = 0; row < kBitmapGlyphRows; ++row) {
                const uint8_t bits = font.glyphs[c * kBitmapGlyphRows + row];
                for (int32_t bit = 0; bit < 8; ++bit)
                    if (bits & (0x80 >> bit))
                        Fill(x + bit * scale, top + row * scale, scale, scale, rgb);
            }
            x += advance;
        }
    }

    const Bytes& Pixels() const { return m_bgr; }

private:
    int32_t m_width;
    int32_t m_height;
    Bytes m_bgr;
};

uint32_t Shade(uint32_t rgb, int32_t percent)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= std::min<uint32_t>(255, ((rgb >> shift) & 0xFF) * uint32_t(percent) / 100) << shift;
    return out;
}

// The six faces of a place: its colour, a shade per face, the place's number
// and the face's name, and a white frame around each zone.
// A filled rectangle with a border two pixels wide.
SpriteImage FramedPicture(int32_t width, int32_t height, uint32_t fill, uint32_t border)
{
    SpriteImage image = SpriteImage::Filled(width, height, fill);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
                image.At(x, y) = border;
    return image;
}

// Text in the bitmap font in the middle of a sprite picture, each font pixel
// a scale x scale block.
void DrawLabel(SpriteImage& image, const std::string& text, int32_t scale, uint32_t argb)
{
    const SBitmapFont& font = CurrentBitmapFont();
    const int32_t advance = font.width * scale;
    const int32_t left = (image.width - advance * int32_t(text.size())) / 2;
    const int32_t top = (image.height - kBitmapGlyphRows * scale) / 2;
    for (size_t i = 0; i < text.size(); ++i)
        for (int32_t row = 0; row < kBitmapGlyphRows; ++row) {
            const uint8_t bits = font.glyphs[static_cast<unsigned char>(text[i]) * kBitmapGlyphRows + row];
            for (int32_t bit = 0; bit < 8; ++bit) {
                if (!(bits & (0x80 >> bit)))
                    continue;
                for (int32_t dy = 0; dy < scale; ++dy)
                    for (int32_t dx = 0; dx < scale; ++dx) {
                        const int32_t x = left + int32_t(i) * advance + bit * scale + dx, y = top + row * scale + dy;
                        if (x >= 0 && y >= 0 && x < image.width && y < image.height)
                            image.At(x, y) = argb;
                    }
            }
        }
}

// The message box's frame and its two buttons (normal, under the pointer,
// disabled, pressed), each drawn around its centre.
void AddMessageBoxSprites(DataFiles& files)
{
    CSpriteWriter frame = CSpriteWriter::Sprite();
    frame.AddFrame(FramedPicture(kSampleBoxWidth, kSampleBoxHeight, kSampleBoxColour, 0xFF402010u),
                   int16_t(-kSampleBoxWidth / 2), int16_t(-kSampleBoxHeight / 2));
    files["Spr\\I_popup_H.SPR"] = frame.Build();
    const uint32_t states[] = {kSampleButtonColour, 0xFF30A030u, 0xFF808080u, 0xFF105010u};
    for (const char* name : {"Spr\\I_popup_H_boutonG.SPR", "Spr\\I_popup_H_boutonD.SPR"}) {
        CSpriteWriter button = CSpriteWriter::Sprite();
        for (uint32_t colour : states)
            button.AddFrame(FramedPicture(kSampleButtonWidth, kSampleButtonHeight, colour, 0xFF000000u),
                            int16_t(-kSampleButtonWidth / 2), int16_t(-kSampleButtonHeight / 2));
        files[name] = button.Build();
    }
}

void AddHudSprites(DataFiles& files)
{
    for (const SampleHudSprite& hud : kSampleHudSprites) {
        CSpriteWriter writer = CSpriteWriter::Sprite();
        for (int32_t frame = 0; frame < hud.frames; ++frame) {
            // Each further state a little darker.
            const uint32_t shade = frame == 0 ? hud.colour : (hud.colour >> 1) & 0x7F7F7Fu;
            const int16_t left = hud.placed ? hud.left : int16_t(-hud.width / 2);
            const int16_t top = hud.placed ? hud.top : int16_t(-hud.height / 2);
            writer.AddFrame(SpriteImage::Filled(hud.width, hud.height, 0xFF000000u | shade), left, top);
        }
        files[hud.name] = writer.Build();
    }
}

Bytes PanoramaFile(int number, uint32_t colour, const std::map<int, std::string>& zones)
{
    static constexpr int32_t kShades[6] = {100, 80, 120, 60, 90, 110};
    std::array<SJP6Face, 6> faces;
    // A zone spans -kZoneHalf..kZoneHalf of the face's -1..1.
    const int32_t zoneSide = int32_t(kZoneHalf * kSampleFaceSize);
    const int32_t zoneLeft = (kSampleFaceSize - zoneSide) / 2;
    for (int k = 0; k < 6; ++k) {
        CFacePicture face(Shade(colour, kShades[k]));
        // Inside the part of the face a 1024 x 768 view shows when turned to it.
        face.Text("PLACE " + std::to_string(number), kSampleFaceSize / 2, 110, 3, 0xFFFFFF);
        face.Text(kFaceNames[k], kSampleFaceSize / 2, 352, 3, 0xFFFFFF);
        if (const auto zone = zones.find(k); zone != zones.end()) {
            face.Frame(zoneLeft, zoneLeft, zoneSide, 8, 0xFFFFFF);
            face.Text(zone->second, kSampleFaceSize / 2, zoneLeft + 16, 2, 0xFFFFFF);
        }
        faces[k].jpeg = EncodeJpegFace(face.Pixels(), kSampleFaceSize, kSampleFaceSize);
    }
    return WriteJP6(0x10000, kSampleFaceSize, kSampleFaceSize, faces);
}

// The corners of a zone in the middle of a cube face, as the panorama's
// camera sees them from the cube's centre.
std::array<C3DVector, 4> ZoneCorners(int face)
{
    const float h = kZoneHalf;
    if (face == kRight)
        return {C3DVector{1, -h, -h}, C3DVector{1, -h, h}, C3DVector{1, h, h}, C3DVector{1, h, -h}};
    return {C3DVector{-h, -h, 1}, C3DVector{h, -h, 1}, C3DVector{h, h, 1}, C3DVector{-h, h, 1}};
}

struct SampleZone {
    int place;  // index into kSamplePlaces
    int face;
    const char* name;
    int target;  // index into kSamplePlaces
    const char* arrivalView = "";  // the target's view faced on arrival; "" keeps the player's heading
};
// Place 1: the script takes "Door" to place 3 itself (the zone's own target,
// place 2, is not used); "Path" answers yes, so its target applies. Places 2
// and 3 answer yes. Place 4's script moves the player. The path arrives at the
// pond facing its one zone.
constexpr SampleZone kZones[] = {
    {0, kFront, "Door", 1}, {0, kRight, "Path", 1, "Front"}, {1, kFront, "Back", 0},
    {2, kRight, "Stairs", 3}, {3, kFront, "Window", 3},
    {2, kFront, "Cinema", 2},  // the hall's screen: its script plays the sample movie
    {1, kRight, "Sign", 1},    // the pond's sign: its script opens the menu
};

// The named views: a quarter turn about the vertical axis from the front face
// to the right one, with the panorama's usual field of view.
constexpr float kHalfTurn = 0.70710678f;
constexpr float kViewFov = 1.3264502f;

LevelFileItem ZoneItem(const SampleZone& zone)
{
    CItemRecordWriter::Zone data;
    data.name = zone.name;
    data.corners = ZoneCorners(zone.face);
    data.decor = kSamplePlaces[zone.target].decor;
    data.scene = kSamplePlaces[zone.target].scene;
    data.view = zone.arrivalView;
    return {zone.name, "CZoneItem", CItemRecordWriter::ZoneData(data)};
}

// The zone in the middle of the left face that leads to the hall's fixed view.
LevelFileItem HallViewZone()
{
    const float h = kZoneHalf;
    CItemRecordWriter::Zone data;
    data.name = "HallView";
    data.corners = {C3DVector{-1, -h, h}, C3DVector{-1, -h, -h}, C3DVector{-1, h, -h}, C3DVector{-1, h, h}};
    data.decor = kSampleHallView.decor;
    data.scene = kSampleHallView.scene;
    return {data.name, "CZoneItem", CItemRecordWriter::ZoneData(data)};
}

// The zone in the middle of the garden's left face where the keeper talks:
// its click is the garden script's, which leads nowhere.
LevelFileItem GateKeeperZone()
{
    const float h = kZoneHalf;
    CItemRecordWriter::Zone data;
    data.name = "Keeper";
    data.corners = {C3DVector{-1, -h, h}, C3DVector{-1, -h, -h}, C3DVector{-1, h, -h}, C3DVector{-1, h, h}};
    data.decor = kSamplePlaces[0].decor;
    data.scene = kSamplePlaces[0].scene;
    return {data.name, "CZoneItem", CItemRecordWriter::ZoneData(data)};
}

// The zone in the middle of the attic's right face, the way the player faces
// coming up the stairs: it leads to the attic seen from its hatch.
LevelFileItem AtticViewZone()
{
    CItemRecordWriter::Zone data;
    data.name = kSampleAtticZone;
    data.corners = ZoneCorners(kRight);
    data.decor = kSampleAtticView.decor;
    data.scene = kSampleAtticView.scene;
    return {data.name, "CZoneItem", CItemRecordWriter::ZoneData(data)};
}

// The zone in the hall's picture that leads back to the hall's panorama: in
// a fixed view a zone's corners are the screen's pixels.
LevelFileItem HallBackZone()
{
    const SampleScreenRect& r = kSampleHallBackOnScreen;
    const float left = r.x, top = r.y, right = float(r.x + r.width), bottom = float(r.y + r.height);
    CItemRecordWriter::Zone data;
    data.name = kSampleHallBackZone;
    data.corners = {C3DVector{left, top, 0}, C3DVector{right, top, 0}, C3DVector{right, bottom, 0},
                    C3DVector{left, bottom, 0}};
    data.decor = kSamplePlaces[2].decor;
    data.scene = kSamplePlaces[2].scene;
    return {data.name, "CZoneItem", CItemRecordWriter::ZoneData(data)};
}

// A sprite-world item whose one animation loops over its frames.
LevelFileItem SpriteWorldItem(const std::string& name, const std::string& file)
{
    CItemRecordWriter::SpwAnimation fly;
    fly.name = "Fly";
    fly.isDefault = true;
    fly.hasLoop = true;
    fly.loopFirst = 0;
    fly.loopLast = -1;
    CItemRecordWriter::Spw item;
    item.name = name;
    item.file = file;
    item.clickable = true;
    item.animations = {fly};
    item.initialAnimation = "Fly";
    return {name, "CSpwItem", CItemRecordWriter::SpwData(item)};
}

// The house's character: the same record in every scene of the house, so
// that each scene takes over the hero the last one left.
LevelFileItem HeroItem()
{
    return {"Hero", "C3DItem", CItemRecordWriter::CharacterData({"Hero", "db\\Hero.db", "", {}})};
}

// A fixed view's scene: the view item over its picture and model.
LevelFileScene FixedViewScene(const SampleFixedView& view, const char* item, const char* script)
{
    LevelFileScene scene;
    scene.type = 2;
    scene.name = view.scene;
    scene.scriptFile = script;
    scene.items.push_back({item, "CFixedViewItem", CItemRecordWriter::FixedViewData(item, view.picture, view.model)});
    return scene;
}

void AddScene(CLevelFileWriter& writer, const char* decorName, const LevelFileScene& scene)
{
    for (LevelFileDecor& decor : writer.Decors())
        if (decor.name == decorName)
            decor.scenes.push_back(scene);
}

// The attic seen from its hatch: a fixed view over the attic's model, and
// the keeper who walks on its floor (after the view, so that he stands on it).
void AddAtticScene(CLevelFileWriter& writer)
{
    LevelFileScene attic = FixedViewScene(kSampleAtticView, "Attic", "Scp\\Attic.scp");
    attic.items.push_back({"Keeper", "C3DItem", CItemRecordWriter::CharacterData({"Keeper", "db\\Hero.db", "", {}})});
    AddScene(writer, kSampleAtticView.decor, attic);
}

Bytes LevelFile()
{
    CLevelFileWriter writer("Sample");
    // The garden's ambience loops while the player is in the garden.
    writer.AddDecor("Garden", "gar").ambiance = {{"Snd\\Ambience.ogg", 70}};
    writer.AddDecor("House", "hou");
    writer.AddDecor(kSamplePictureView.decor, "lob");
    for (size_t i = 0; i < std::size(kSamplePlaces); ++i) {
        const SamplePlace& place = kSamplePlaces[i];
        LevelFileScene scene;
        scene.type = 0;
        scene.name = place.scene;
        scene.scriptFile = std::string("Scp\\") + place.scene + ".scp";
        const std::string pano = std::string("Pano\\") + place.scene + ".jp6";
        scene.items.push_back({"Pano", "CWarpItem", CItemRecordWriter().String("Pano").String(pano).Data()});
        for (const SampleZone& zone : kZones)
            if (zone.place == int(i))
                scene.items.push_back(ZoneItem(zone));
        if (i == 0)
            scene.items.push_back(SpriteWorldItem("Butterfly", "Spr\\Butterfly.spw"));
        if (i == 0)
            scene.items.push_back(GateKeeperZone());
        // The hero stands in the hall and follows the player up to the attic.
        if (std::string(place.decor) == "House")
            scene.items.push_back(HeroItem());
        // Every place has two named views: its front face and its right face.
        scene.items.push_back(
            {"View_Front", "CViewItem", CItemRecordWriter::ViewData("Front", {0, 0, 0, 1}, {0, 0, 0}, kViewFov)});
        scene.items.push_back({"View_Right", "CViewItem",
                               CItemRecordWriter::ViewData("Right", {0, kHalfTurn, 0, kHalfTurn}, {0, 0, 0}, kViewFov)});
        // The hall's left face leads to the hall seen from its door.
        if (std::string(place.scene) == "Warp_3")
            scene.items.push_back(HallViewZone());
        if (std::string(place.scene) == "Warp_4")
            scene.items.push_back(AtticViewZone());
        AddScene(writer, place.decor, scene);
    }
    // The hall seen from its door: a fixed view over the hall's model.
    LevelFileScene hall = FixedViewScene(kSampleHallView, "Hall", "Scp\\Hall.scp");
    // After the view, so that the hero walks on its floor.
    hall.items.push_back(HeroItem());
    hall.items.push_back(HallBackZone());
    AddScene(writer, kSampleHallView.decor, hall);
    // A picture seen whole: a fixed view with no model.
    LevelFileScene portrait;
    portrait.type = 2;
    portrait.name = kSamplePictureView.scene;
    portrait.scriptFile = "Scp\\Hall.scp";
    portrait.items.push_back({"Portrait", "CFixedViewItem",
                              CItemRecordWriter::FixedViewData("Portrait", kSamplePictureView.picture, "")});
    AddScene(writer, kSamplePictureView.decor, portrait);
    AddAtticScene(writer);
    return writer.Build();
}

// The picture under the hall's model: one dark colour over the screen, and
// the white frame of the zone back to the hall's panorama.
Bytes HallPicture()
{
    CFacePicture picture(kSampleHallPictureColour, kSamplePictureView.width, kSamplePictureView.height);
    const SampleScreenRect& back = kSampleHallBackOnScreen;
    picture.Frame(back.x, back.y, back.width, 8, 0xFFFFFF);
    picture.Text(kSampleHallBackZone, back.x + back.width / 2, back.y + 24, 2, 0xFFFFFF);
    return EncodeJpegFace(picture.Pixels(), kSamplePictureView.width, kSamplePictureView.height);
}

// The picture view's picture: the screen's size, its colour with the top-left
// quarter dark and a word in white, so a picture turned or mirrored shows.
Bytes PortraitPicture()
{
    const int32_t width = kSamplePictureView.width, height = kSamplePictureView.height;
    CFacePicture picture(kSamplePictureView.colour, width, height);
    picture.Fill(0, 0, width / 2, height / 2, kSamplePictureView.markColour);
    picture.Text("HALL", width * 3 / 4, height * 3 / 4, 4, 0xFFFFFF);
    return EncodeJpegFace(picture.Pixels(), width, height);
}

// A decor's scene database: the frames "warp001" to "warp004", each at a
// place of its own, saved by the engine's database writer.
Bytes DecorDatabase(float side)
{
    CSceneDatabase db;
    for (int number = 1; number <= 4; ++number) {
        DbNodeRecord node;
        node.name = "warp00" + std::to_string(number);
        node.position = C3DVector(side * float(number), -1.5f, float(number) * 2.0f);
        db.hierarchy[node.name] = node;
    }
    return db.SaveToBytes();
}

// The butterfly's placement track in the garden: one place a frame of its
// flight, along x.
Bytes ButterflyTrack()
{
    CSceneDatabase db;
    DbAnimationRecord flight;
    flight.name = "Flight";
    flight.frameCount = 4;
    for (int32_t frame = 0; frame < 4; ++frame)
        flight.positionSamples.push_back({frame, ButterflyPlace(frame)});
    db.animations[flight.name] = flight;
    return db.SaveToBytes();
}

// The point light "Lamp" over a room's floor.
DbLightRecord RoomLamp()
{
    DbLightRecord lamp;
    lamp.name = "Lamp";
    lamp.position = {10, -8, 10};
    lamp.diffuse = 0xFFFFF0D0;
    lamp.intensity = 1.0f;
    lamp.attenuation0 = 1.0f;
    lamp.flags = 0x108;
    return lamp;
}

// A room's camera looking straight down at its floor, along +y.
DbCameraRecord CameraLookingDown(const std::string& name, const C3DVector& position)
{
    DbCameraRecord camera;
    camera.name = name;
    camera.position = position;
    camera.rotation = CQuaternion::FromAxisAngle({1, 0, 0}, -1.5707964f);
    camera.fieldOfView = 1.0f;
    camera.nearPlane = 1.0f;
    camera.farPlane = 1000.0f;
    return camera;
}

// A trigger volume whose faces look inwards: from outside, clicks and the
// ground test go through it to the floor.
void AddTriggerBox(CSceneDatabase& db, const std::string& name, const SampleBox& box)
{
    DbMeshRecord trigger = BuildBoxMesh(name, box.low, box.high, "Floor");
    for (size_t f = 0; f + 2 < trigger.indices.size(); f += 3)
        std::swap(trigger.indices[f + 1], trigger.indices[f + 2]);
    trigger = BuildMeshRecord(trigger.name, trigger.positions, trigger.indices, trigger.faceMaterials, {"Floor"});
    db.meshes[trigger.name] = trigger;
    db.hierarchy[trigger.name] = BuildNode(trigger.name, "", {}, trigger.name);
}

// The hall as a 3D model: an L-shaped floor "#Ground", two walls, a
// textured box "Chest" with the trigger volume "#TriggerChest" in front of
// it, the node "HeroDoor", a point light, the shadow light "#Shadow#hou1",
// the mirror "houHall_Mirror", the camera "houHall" looking straight down
// at the floor and the projector "houHall_Projector" above the door.
Bytes HallModel()
{
    CSceneDatabase db;
    DbMeshRecord floor = BuildGridMesh("#Ground", 2, 2);
    // The L: the quad of the far corner goes.
    floor.indices.resize(floor.indices.size() - 6);
    floor.facePlanes.resize(floor.facePlanes.size() - 2);
    floor.faceMaterials.resize(floor.faceMaterials.size() - 2);
    floor = BuildMeshRecord("#Ground", floor.positions, floor.indices, floor.faceMaterials, {"Floor"});
    db.meshes[floor.name] = floor;
    db.meshes["Wall"] = BuildMeshRecord("Wall", {{0, 0, 0}, {20, 0, 0}, {20, -10, 0}, {0, -10, 0}},
                                        {0, 2, 1, 0, 3, 2}, {0, 0}, {"Floor"});
    std::vector<C3DVector> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back({i & 1 ? 2.0f : 0.0f, i & 2 ? -2.0f : 0.0f, i & 4 ? 2.0f : 0.0f});
    db.meshes["Chest"] = BuildMeshRecord("Chest", corners,
                                         {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                          2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3},
                                         std::vector<uint8_t>(12, 0), {"Wood"});
    db.hierarchy["#Ground"] = BuildNode("#Ground", "", {}, "#Ground");
    db.hierarchy["WallNorth"] = BuildNode("WallNorth", "", {0, 0, 20}, "Wall");
    db.hierarchy["WallWest"] = BuildNode("WallWest", "", {0, 0, 0}, "Wall");
    db.hierarchy["WallWest"].rotation = CQuaternion::FromAxisAngle({0, 1, 0}, -1.5707964f);
    db.hierarchy["Chest"] = BuildNode("Chest", "", {12, 0, 2}, "Chest");
    // In front of the chest, a volume that tells the scripts who passes it.
    // Its faces look inwards: from outside, clicks and the ground test go
    // through it to the floor. The depth pass leaves "#" objects out.
    AddTriggerBox(db, "#TriggerChest", kSampleChestTrigger);
    // Where the hall's script puts Hero when the player comes in.
    db.hierarchy["HeroDoor"] = BuildNode("HeroDoor", "", kSampleHallDoor);
    DbMaterialRecord wood;
    wood.name = "Wood";
    wood.textureName = "chest.tga";
    wood.colour1 = 0xFFFFFFFF;
    db.materials["Wood"] = wood;
    DbMaterialRecord plain = wood;
    plain.name = "Floor";
    plain.textureName.clear();
    db.materials["Floor"] = plain;
    const DbLightRecord lamp = RoomLamp();
    db.lights[lamp.name] = lamp;
    // The light the characters' shadows fall from: it lights nothing.
    DbLightRecord shadow = lamp;
    shadow.name = "#Shadow#hou1";
    shadow.position = kSampleHallShadowLight;
    shadow.diffuse = kSampleHallShadowColour;
    db.lights[shadow.name] = shadow;
    // The mirror: a quad seen from both sides, 9 wide and 14 long on its
    // slope, so the stencil marks it whichever way the faces are culled.
    db.meshes["houHall_Mirror"] =
        BuildMeshRecord("houHall_Mirror", {{-4.5f, -7, 0}, {4.5f, -7, 0}, {4.5f, 7, 0}, {-4.5f, 7, 0}},
                        {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}, {0, 0, 0, 0}, {"Floor"});
    db.hierarchy["houHall_Mirror"] =
        BuildNode("houHall_Mirror", "", kSampleHallMirrorCentre, "houHall_Mirror");
    db.hierarchy["houHall_Mirror"].rotation = CQuaternion::FromAxisAngle({1, 0, 0}, kSampleHallMirrorTilt);
    const DbCameraRecord camera = CameraLookingDown("houHall", {5, -40, 5});
    db.cameras["houHall"] = camera;
    DbCameraRecord projector = camera;
    projector.name = "houHall_Projector";
    projector.position = kSampleHallProjector;
    projector.fieldOfView = 0.6f;
    db.cameras[projector.name] = projector;
    return db.SaveToBytes();
}

Bytes ChestPicture()
{
    STgaFixture tga;
    tga.width = tga.height = 2;
    tga.pixelDepth = 24;
    tga.pixels = {0x8B5A2B, 0x6B4423, 0x6B4423, 0x8B5A2B};
    const std::string file = WriteTgaFixture(tga);
    return Bytes(file.begin(), file.end());
}

// The projector's picture: one colour.
Bytes HallProjectorPicture()
{
    STgaFixture tga;
    tga.width = tga.height = 2;
    tga.pixelDepth = 24;
    tga.pixels.assign(4, kSampleHallProjectorColour);
    const std::string file = WriteTgaFixture(tga);
    return Bytes(file.begin(), file.end());
}

// The hall's shadow mask over the screen: opaque on the left half, where
// no shadow falls, clear on the right.
Bytes HallShadowMask()
{
    STgaFixture tga;
    tga.width = tga.height = 64;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            tga.pixels.push_back(x < 32 ? 0xFF000000 : 0x00000000);
    const std::string file = WriteTgaFixture(tga);
    return Bytes(file.begin(), file.end());
}

bool ReadSource(const fs::path& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "sample data: cannot read %s\n", path.string().c_str());
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A control's sprite: one plain frame a state, drawn centred on the point
// or from its corner.
Bytes ControlSprite(const SampleControlSprite& sprite, bool centred = true)
{
    CSpriteWriter writer = CSpriteWriter::Sprite();
    for (int32_t frame = 0; frame < sprite.frames; ++frame)
        writer.AddFrame(SpriteImage::Filled(sprite.width, sprite.height, 0xFF000000u | sprite.colours[frame]),
                        int16_t(centred ? -sprite.width / 2 : 0), int16_t(centred ? -sprite.height / 2 : 0));
    return writer.Build();
}

// The menu page's picture and the sprites of its list box: a framed panel,
// and the arrows and thumb of its scroll bar drawn from their corner.
void AddMenuFiles(DataFiles& files)
{
    CFacePicture picture(kSampleMenuPage.colour, 1024, 768);
    picture.Text("MENU", 512, 96, 4, 0xFFFFFF);
    files[kSampleMenuPage.picture] = EncodeJpegFace(picture.Pixels(), 1024, 768);
    CSpriteWriter panel = CSpriteWriter::Sprite();
    panel.AddFrame(FramedPicture(300, 240, 0xFFE0E0E0u, 0xFF202020u));
    files["Spr\\ListBack.spr"] = panel.Build();
    files["Spr\\MenuButton.spr"] = ControlSprite(kSampleButtonSprite, false);
    const std::pair<const char*, int32_t> parts[] = {
        {"Spr\\Test_ButtonUp.spr", 20}, {"Spr\\Test_ButtonDown.spr", 20}, {"Spr\\Test_Slider.spr", 30}};
    for (const auto& [name, height] : parts) {
        CSpriteWriter part = CSpriteWriter::Sprite();
        for (uint32_t colour : {0xFF606060u, 0xFF909090u, 0xFFC0C0C0u})
            part.AddFrame(SpriteImage::Filled(20, height, colour));
        files[name] = part.Build();
    }
}

// The logo page's picture: the game's name over one colour.
Bytes LogoPicture()
{
    CFacePicture picture(kSampleLogo.colour, 1024, 768);
    picture.Text("SAMPLE GAME", 512, 352, 6, 0xFFFFFF);
    return EncodeJpegFace(picture.Pixels(), 1024, 768);
}

bool AddSources(const fs::path& source, DataFiles& files)
{
    const char* scripts[] = {"Global", "Interface", "Warp_1", "Warp_2", "Warp_3", "Warp_4", "savearrays", "Dial_Keeper",
                             "Hall", "BUILDMENU", "MenuMain", "MenuPage", "Encyclopedia", "logos", "logosInterface"};
    for (const char* script : scripts)
        if (!ReadSource(source / "Scp" / (std::string(script) + ".scp"), files[std::string("Scp\\") + script + ".scp"]))
            return false;
    if (!ReadSource(source / "db" / "Hero.au2", files["db\\Hero.au2"]))
        return false;
    Bytes text;
    if (!ReadSource(source / "Spr" / "Butterfly.txt", text))
        return false;
    const SpriteImage butterfly = ParseSpriteText(std::string(text.begin(), text.end()));
    if (butterfly.argb.empty()) {
        std::fprintf(stderr, "sample data: Spr/Butterfly.txt is not a sprite picture\n");
        return false;
    }
    if (!ReadSource(source / "Spr" / "Cursor.txt", text))
        return false;
    const SpriteImage arrow = ParseSpriteText(std::string(text.begin(), text.end()));
    if (arrow.argb.empty()) {
        std::fprintf(stderr, "sample data: Spr/Cursor.txt is not a sprite picture\n");
        return false;
    }
    CSpriteWriter cursor = CSpriteWriter::Sprite();
    cursor.AddFrame(arrow);
    files["Spr\\Cursor.spr"] = cursor.Build();

    const uint16_t worldFace = 1024;
    CSpriteWriter world = CSpriteWriter::World(worldFace);
    for (int16_t step = 0; step < 4; ++step)
        world.AddWorldFrame({{kFront, int16_t(640 + step * 16), int16_t(160 - step * 8), butterfly}});
    files["Spr\\Butterfly.spw"] = world.Build();
    files["Spr\\Button.spr"] = ControlSprite(kSampleButtonSprite);
    files["Spr\\Slider.spr"] = ControlSprite(kSampleSliderSprite);
    AddMessageBoxSprites(files);
    AddMenuFiles(files);
    AddHudSprites(files);
    return true;
}

Bytes SoundFile(const SampleSound& sound)
{
    const std::vector<int16_t> pcm = SampleSoundPcm(sound);
    const std::string name = sound.name;
    const std::string extension = name.substr(name.size() - 3);
    if (extension == "wav")
        return MakeWav(sound.channels, sound.rate, 16, PcmBytes(pcm));
    if (extension == "apc")
        return EncodeApc(pcm, sound.rate, sound.channels == 2);
    return EncodeOgg(pcm, sound.channels, sound.rate);
}

Bytes MovieFile(const SampleMovie& movie)
{
    const uint32_t perFrame = SampleMovieSamplesPerFrame(movie);
    const std::vector<int16_t> sound = SampleMovieSound(movie);
    const std::vector<Bytes> chunks =
        movie.xvid ? SplitApcForMovie(sound, movie.rate, movie.channels == 2, perFrame, movie.frames)
                   : SplitOggForMovie(EncodeOgg(sound, movie.channels, movie.rate), perFrame, movie.frames);
    CHnmWriter writer(uint16_t(movie.width), uint16_t(movie.height), movie.period);
    writer.SetSound(1);
    CXvidWriter xvid(movie.width, movie.height);
    for (int32_t f = 0; f < movie.frames; ++f) {
        const Bytes picture = MakeMoviePicture(movie.width, movie.height, f);
        std::vector<CHnmWriter::Chunk> record;
        if (movie.xvid)
            record.push_back({"XV", 0, xvid.Encode(picture, f == 0)});
        else
            record.push_back({"JP", 0, EncodeMovieJpeg(picture, movie.width, movie.height)});
        if (!chunks[size_t(f)].empty() || !movie.xvid)
            record.push_back({movie.xvid ? "AA" : "OG", 0, chunks[size_t(f)]});
        writer.AddRecord(record);
    }
    return writer.Build();
}

// The game's question screen: its scripts, its background and its three
// buttons (normal, under the pointer, disabled, pressed); the comics' frames.
bool AddQuestionScreen(const fs::path& source, DataFiles& files)
{
    for (const char* script : {"MsgBox", "MsgboxInterface", "Comics", "ComicsInterface", "Menus", "MenusInterface"})
        if (!ReadSource(source / "Scp" / "Interface" / (std::string(script) + ".scp"),
                        files[std::string("Scp\\Interface\\") + script + ".scp"]))
            return false;
    const SampleScreenRect& box = kSampleQuestionBox;
    CSpriteWriter background = CSpriteWriter::Sprite();
    background.AddFrame(FramedPicture(box.width, box.height, kSampleQuestionColour, 0xFF203020u), box.x, box.y);
    files["Spr\\I_fond_popup.SPR"] = background.Build();
    const char* names[3] = {"Spr\\I_popup_non.SPR", "Spr\\I_popup_close.SPR", "Spr\\I_popup_oui.SPR"};
    const uint32_t states[] = {kSampleQuestionButtonColour, 0xFFE06040u, 0xFF808080u, 0xFF802010u};
    for (size_t i = 0; i < 3; ++i) {
        const SampleScreenRect& place = kSampleQuestionButtons[i];
        CSpriteWriter button = CSpriteWriter::Sprite();
        for (uint32_t colour : states)
            button.AddFrame(FramedPicture(place.width, place.height, colour, 0xFF000000u), place.x, place.y);
        files[names[i]] = button.Build();
    }
    CSpriteWriter comics = CSpriteWriter::Sprite();
    for (const SampleComicsFrame& frame : kSampleComicsFrames)
        comics.AddFrame(FramedPicture(frame.place.width, frame.place.height, frame.colour, 0xFF101010u), frame.place.x,
                        frame.place.y);
    files["Spr\\Comics.spr"] = comics.Build();
    CSpriteWriter strip = CSpriteWriter::Sprite();
    for (int32_t i = 0; i < kSampleLongComicsFrames; ++i)
        strip.AddFrame(SpriteImage::Filled(128, 96, 0xFF000000u | uint32_t(0x081020 * (i + 1))), int16_t(128 * (i % 8)),
                       int16_t(96 * (i / 8)));
    files["Spr\\ComicsLong.spr"] = strip.Build();
    return true;
}

// The workshop's scripts, its background and the pictures of the objects the
// player carries into it: a yellow banana and a grey knife.
bool AddWorkshop(const fs::path& source, DataFiles& files)
{
    for (const char* script : {"Atelier", "AtelierInterface"})
        if (!ReadSource(source / "Scp" / "Interface" / (std::string(script) + ".scp"),
                        files[std::string("Scp\\Interface\\") + script + ".scp"]))
            return false;
    const std::pair<const char*, uint32_t> kObjects[] = {{"Banane", 0xFFF0D020}, {"Couteau", 0xFF909098}};
    for (const auto& [name, colour] : kObjects) {
        CSpriteWriter sprite = CSpriteWriter::Sprite();
        sprite.AddFrame(FramedPicture(64, 64, colour, 0xFF202020));
        files[std::string("Spr\\") + name + ".spr"] = sprite.Build();
    }
    // The workshop's dark background, its panel, buttons, tabs and key, each
    // drawn around its centre, where the workshop places it; the pointer's
    // sprite from its corner.
    files["Jpg\\I_Atelier.jpg"] = EncodeJpegFace(CFacePicture(0x282018, 1024, 768).Pixels(), 1024, 768);
    struct Picture {
        const char* file;
        int32_t width, height, frames;
        uint32_t colour;
    };
    const Picture kPictures[] = {
        {"Spr\\I_atelier_volet.SPR", 664, 131, 4, 0xFF403020}, {"Spr\\I_Tobin_face.SPR", 152, 195, 1, 0xFF806050},
        {"Spr\\I_atelier_clef.SPR", 56, 56, 2, 0xFFA08040},    {"Spr\\I_atelier_onglets.SPR", 120, 40, 10, 0xFF604830},
        {"Spr\\I_atelier_bouton1.SPR", 188, 54, 4, 0xFF504030}, {"Spr\\I_atelier_bouton2.SPR", 183, 56, 4, 0xFF504030},
        {"Spr\\I_atelier_bouton3.SPR", 187, 56, 4, 0xFF504030}, {"Spr\\I_atelier_bouton4.SPR", 193, 52, 4, 0xFF504030},
        {"Spr\\I_atelier_bouton5.SPR", 189, 52, 4, 0xFF504030}, {"Spr\\I_atelier_bouton6.SPR", 189, 52, 4, 0xFF504030},
        {"Spr\\I_atelier_const_haut.SPR", 37, 36, 4, 0xFF705840}, {"Spr\\I_atelier_const_bas.SPR", 37, 36, 4, 0xFF705840},
        {"Spr\\I_Interrogation.spr", 96, 96, 1, 0xFF303030},    {"Spr\\c_atelier.spr", 32, 32, 1, 0xFFFFFFFF},
        {"Spr\\I_atelier_auto.spr", 174, 51, 4, 0xFF504030},
    };
    for (const Picture& picture : kPictures) {
        const bool centred = std::string(picture.file) != "Spr\\c_atelier.spr";
        const bool tabs = std::string(picture.file) == "Spr\\I_atelier_onglets.SPR";
        CSpriteWriter sprite = CSpriteWriter::Sprite();
        for (int32_t frame = 0; frame < picture.frames; ++frame) {
            SpriteImage image =
                FramedPicture(picture.width, picture.height, picture.colour + uint32_t(frame * 0x080808), 0xFF101010);
            // Tab t's frames are 2t (selected) and 2t + 1.
            if (tabs)
                DrawLabel(image, std::to_string(frame / 2 + 1), 2, kSampleWorkshopTabLabelColour);
            sprite.AddFrame(image, int16_t(centred ? -picture.width / 2 : 0), int16_t(centred ? -picture.height / 2 : 0));
        }
        files[picture.file] = sprite.Build();
    }
    return true;
}

// The credits' scripts, background and "next" button.
bool AddCredits(const fs::path& source, DataFiles& files)
{
    for (const char* script : {"Credits", "CreditsInterface"})
        if (!ReadSource(source / "Scp" / "Interface" / (std::string(script) + ".scp"),
                        files[std::string("Scp\\Interface\\") + script + ".scp"]))
            return false;
    const SampleCredits& credits = kSampleCredits;
    files[credits.picture] = EncodeJpegFace(CFacePicture(credits.colour, 1024, 768).Pixels(), 1024, 768);
    CSpriteWriter next = CSpriteWriter::Sprite();
    for (uint32_t colour : {credits.nextColour, 0xFF60C0F0u, 0xFF808080u, 0xFF105070u})
        next.AddFrame(FramedPicture(credits.next.width, credits.next.height, colour, 0xFF000000u), credits.next.x,
                      credits.next.y);
    files[credits.nextSprite] = next.Build();
    return true;
}

// The combination history's scripts and pictures: a dark background, its
// frame and sea, the four paging arrows and the operators of its formulas.
bool AddCombiHistory(const fs::path& source, DataFiles& files)
{
    for (const char* script : {"CombiHistory", "CombiHistoryInterface"})
        if (!ReadSource(source / "Scp" / "Interface" / (std::string(script) + ".scp"),
                        files[std::string("Scp\\Interface\\") + script + ".scp"]))
            return false;
    CFacePicture background(0x203040, 1024, 768);
    files["Jpg\\I_BricolageFond.jpg"] = EncodeJpegFace(background.Pixels(), 1024, 768);
    const std::pair<const char*, SpriteImage> kPictures[] = {
        {"Spr\\I_montage_cadre.spr", FramedPicture(160, 120, 0x00000000u, 0xFFC0A060u)},
        {"Spr\\i_montage_mer.SPR", SpriteImage::Filled(160, 40, 0xFF204880u)},
        {"Spr\\I_montage_fleche_G_01.SPR", FramedPicture(35, 35, 0xFF806040u, 0xFF000000u)},
        {"Spr\\I_montage_fleche_G_02.SPR", FramedPicture(35, 35, 0xFF806040u, 0xFF000000u)},
        {"Spr\\I_montage_fleche_D_01.SPR", FramedPicture(35, 35, 0xFF806040u, 0xFF000000u)},
        {"Spr\\I_montage_fleche_D_02.SPR", FramedPicture(35, 35, 0xFF806040u, 0xFF000000u)},
        {"Spr\\I_Formule.SPR", FramedPicture(29, 29, 0xFFFFFFFFu, 0xFF000000u)},
    };
    for (const auto& [name, picture] : kPictures) {
        CSpriteWriter sprite = CSpriteWriter::Sprite();
        sprite.AddFrame(picture);
        files[name] = sprite.Build();
    }
    return true;
}

// Lines in the string table; those with a voice said by a tone of their length.
template <size_t N>
void AddSpokenLines(const SampleLine (&lines)[N], DataFiles& files, CStringTableWriter& strings)
{
    for (const SampleLine& line : lines) {
        strings.Add(line.id, line.text, line.voice);
        if (!*line.voice)
            continue;
        const SampleSound voice = {line.voice, 1, 22050, line.milliseconds * 22050 / 1000, 280.0 + line.id % 10 * 20, 9000};
        files[std::string("OGG\\") + line.voice + ".ogg"] = EncodeOgg(SampleSoundPcm(voice), 1, 22050);
    }
}

// The keeper's dialogue script, his lines in the string table and their voices.
bool AddGateTalk(const fs::path& source, DataFiles& files, CStringTableWriter& strings)
{
    if (!ReadSource(source / "Scp" / "Dial_Gate.scp", files["Scp\\Dial_Gate.scp"]))
        return false;
    AddSpokenLines(kSampleGateLines, files, strings);
    return true;
}

// The gallery's scripts, the sample's comics script, the frames around the
// cells, the paging arrows, the plank sprite and the pictures of the media.
bool AddGallery(const fs::path& source, DataFiles& files)
{
    for (const char* script : {"GalleryManager", "GalleryManagerInterface"})
        if (!ReadSource(source / "Scp" / "Interface" / (std::string(script) + ".scp"),
                        files[std::string("Scp\\Interface\\") + script + ".scp"]))
            return false;
    if (!ReadSource(source / "Scp" / "Comics" / "Sample.scp", files["Scp\\Comics\\Sample.scp"]))
        return false;
    for (int k = 1; k <= 9; ++k) {
        CSpriteWriter frame = CSpriteWriter::Sprite();
        frame.AddFrame(FramedPicture(16, 16, 0x00000000u, 0xFF806040u));
        frame.AddFrame(FramedPicture(16, 16, 0x00000000u, 0xFFE0C080u));
        char name[40];
        std::snprintf(name, sizeof name, "Spr\\Galerie_cadre_%02d.SPR", k);
        files[name] = frame.Build();
    }
    for (const char* name : {"Spr\\I_galerie_fleche_G_01.SPR", "Spr\\I_galerie_fleche_G_02.SPR",
                             "Spr\\I_galerie_fleche_D_01.SPR", "Spr\\I_galerie_fleche_D_02.SPR",
                             "Spr\\I_galerie_planches.SPR"}) {
        CSpriteWriter sprite = CSpriteWriter::Sprite();
        sprite.AddFrame(FramedPicture(36, 36, 0xFF806040u, 0xFF000000u));
        files[name] = sprite.Build();
    }
    for (const SampleGalleryMedia& media : kSampleGallery)
        files[media.thumbnail] = EncodeJpegFace(CFacePicture(media.colour, 256, 192).Pixels(), 256, 192);
    files["Pic\\Gallery.jpg"] = EncodeJpegFace(CFacePicture(kSampleGalleryPictureColour, 640, 400).Pixels(), 640, 400);
    return true;
}

// ---- The attic seen from its hatch ----

// The attic as a 3D model: a square floor "#Ground", the hatch's lid
// "#Hatch" standing above it, the trigger "#TriggerLectern", the nodes
// "KeeperStart" and "Lectern", a lamp and the camera "houAttic" looking
// straight down at the floor's middle.
Bytes AtticModel()
{
    CSceneDatabase db;
    DbMeshRecord floor = BuildGridMesh("#Ground", 2, 2);
    db.meshes[floor.name] = BuildMeshRecord(floor.name, floor.positions, floor.indices, floor.faceMaterials, {"Floor"});
    db.hierarchy[floor.name] = BuildNode(floor.name, "", {}, floor.name);
    // Clicks find "#" objects: the lid's top is found above the floor.
    db.meshes["#Hatch"] = BuildBoxMesh("#Hatch", kSampleAtticHatch.low, kSampleAtticHatch.high, "Floor");
    db.hierarchy["#Hatch"] = BuildNode("#Hatch", "", {}, "#Hatch");
    AddTriggerBox(db, "#TriggerLectern", kSampleAtticLectern);
    db.hierarchy["KeeperStart"] = BuildNode("KeeperStart", "", kSampleAtticKeeperStart);
    const C3DVector lectern = (kSampleAtticLectern.low + kSampleAtticLectern.high) * 0.5f;
    db.hierarchy["Lectern"] = BuildNode("Lectern", "", {lectern.x, 0.0f, lectern.z});
    DbMaterialRecord plain;
    plain.name = "Floor";
    plain.colour1 = 0xFFFFFFFF;
    db.materials[plain.name] = plain;
    const DbLightRecord lamp = RoomLamp();
    db.lights[lamp.name] = lamp;
    const DbCameraRecord camera = CameraLookingDown("houAttic", {10, -40, 10});
    db.cameras[camera.name] = camera;
    return db.SaveToBytes();
}

// The attic's picture: one cool colour over the screen, the hatch's lid
// lighter where the camera sees it, and the lectern's marked square.
Bytes AtticPicture()
{
    const int32_t width = kSamplePictureView.width, height = kSamplePictureView.height;
    CFacePicture picture(kSampleAtticPictureColour, width, height);
    const SampleScreenRect& hatch = kSampleAtticHatchOnScreen;
    picture.Fill(hatch.x, hatch.y, hatch.width, hatch.height, kSampleAtticHatchColour);
    const SampleScreenRect& lectern = kSampleAtticLecternOnScreen;
    picture.Fill(lectern.x, lectern.y, lectern.width, lectern.height, kSampleAtticLecternColour);
    picture.Text("LECTERN", lectern.x + lectern.width / 2, lectern.y + 8, 2, 0xFFFFFF);
    return EncodeJpegFace(picture.Pixels(), width, height);
}

// The attic's scripts, model and picture, and the keeper's lines.
bool AddAttic(const fs::path& source, DataFiles& files, CStringTableWriter& strings)
{
    for (const char* script : {"Attic", "Dial_Attic"})
        if (!ReadSource(source / "Scp" / (std::string(script) + ".scp"), files[std::string("Scp\\") + script + ".scp"]))
            return false;
    files[kSampleAtticView.model] = AtticModel();
    files[kSampleAtticView.picture] = AtticPicture();
    AddSpokenLines(kSampleAtticLines, files, strings);
    return true;
}

// The encyclopedia's card page: its scripts and its picture, a card framed.
bool AddCardPage(const fs::path& source, DataFiles& files)
{
    for (const char* script : {"EncyclopediaCard", "EncyclopediaPage"})
        if (!ReadSource(source / "Scp" / (std::string(script) + ".scp"), files[std::string("Scp\\") + script + ".scp"]))
            return false;
    CFacePicture picture(kSampleCardPage.frameColour, 1024, 768);
    picture.Fill(24, 24, 1024 - 48, 768 - 48, kSampleCardPage.colour);
    files[kSampleCardPage.picture] = EncodeJpegFace(picture.Pixels(), 1024, 768);
    return true;
}

// The game's menu: its picture, the sliders' track and the labels of its
// buttons and options.
void AddMenusScreen(DataFiles& files, CStringTableWriter& strings)
{
    CFacePicture picture(kSampleMenus.colour, 1024, 768);
    picture.Text("MENUS", 512, 80, 4, 0xFFFFFF);
    files[kSampleMenus.picture] = EncodeJpegFace(picture.Pixels(), 1024, 768);
    CSpriteWriter track = CSpriteWriter::Sprite();
    track.AddFrame(SpriteImage::Filled(kSampleMenus.sliderWidth, 4, 0xFF8090A0u));
    files["Spr\\MenusTrack.spr"] = track.Build();
    CSpriteWriter button = CSpriteWriter::Sprite();
    for (const uint32_t colour : kSampleButtonSprite.colours)
        button.AddFrame(SpriteImage::Filled(kSampleMenus.buttonWidth, kSampleMenus.buttonHeight, 0xFF000000u | colour),
                        int16_t(-kSampleMenus.buttonWidth / 2), int16_t(-kSampleMenus.buttonHeight / 2));
    files[kSampleMenus.button] = button.Build();
    for (const SampleMenusText& text : kSampleMenusTexts)
        strings.Add(uint32_t(text.id), text.text);
}

DataFiles SampleFiles(const fs::path& source, bool& ok)
{
    DataFiles files;
    ok = AddSources(source, files) && AddWorkshop(source, files) && AddQuestionScreen(source, files) &&
         AddCredits(source, files) && AddCombiHistory(source, files) && AddGallery(source, files);
    CStringTableWriter strings;
    strings.Add(1, "Sample game");
    strings.Add(1300, "Sample game");
    strings.Add(1313, "Disc %d");
    strings.Add(1315, "Please insert the sample game's disc.");
    strings.Add(kSampleWindowQuestion, "Open the window?");
    strings.Add(185, "Yes");
    strings.Add(186, "No");
    strings.Add(kSampleQuestion, "Leave the garden?");
    strings.Add(2001, "A butterfly");
    strings.Add(2002, "A yellow butterfly flutters by the gate.");
    strings.Add(kSampleMenuTitle, "Sample menu");
    strings.Add(kSampleMenuBack, "Back");
    strings.Add(33, "Back to the game");
    strings.Add(4089, "Close");
    strings.Add(uint32_t(kSampleCredits.firstText), "Made by the sample's team");
    strings.Add(uint32_t(kSampleCredits.secondText), "Thank you for playing");
    for (size_t i = 0; i < std::size(kSampleClues); ++i)
        strings.Add(uint32_t(kSampleClueFirst + int32_t(i)), kSampleClues[i]);
    for (const SampleText& text : kSampleEncyclopediaTexts)
        strings.Add(text.id, text.text);
    ok = ok && AddGateTalk(source, files, strings);
    ok = ok && AddAttic(source, files, strings);
    ok = ok && AddCardPage(source, files);
    AddMenusScreen(files, strings);
    for (const SampleMenusText& text : kSampleWorkshopTexts)
        strings.Add(uint32_t(text.id), text.text);
    files["Txt\\demo.bin"] = strings.Build();
    files[kSampleLogo.picture] = LogoPicture();
    files["Levels\\Sample.lvl"] = LevelFile();
    files["tga\\chest.tga"] = ChestPicture();
    files["db\\gar.db"] = DecorDatabase(1.0f);
    files["db\\hou.db"] = DecorDatabase(-1.0f);
    files["db\\lob.db"] = DecorDatabase(2.0f);
    files["db\\Butterflygar.db"] = ButterflyTrack();
    files["db\\Hall.db"] = HallModel();
    files[kSampleHallView.picture] = HallPicture();
    files[kSamplePictureView.picture] = PortraitPicture();
    files["db\\chest.tga"] = ChestPicture();
    files["db\\houHall_Shadow.tga"] = HallShadowMask();
    files["db\\houHall_Projector.tga"] = HallProjectorPicture();
    // The garden gate's card picture: grass on the left, the wall on the right.
    files["Pic\\Gate.jpg"] = TwoColourJpeg(320, 240, kSampleGatePictureLeft, kSampleGatePictureRight);
    files["db\\Hero.db"] = BuildSkinnedChainCharacter(kHeroBones).SaveToBytes();
    files["db\\HeroIdle.db"] = BuildChainAnimation(kHeroBones, kHeroIdleFrames, 0.0f, 0.3f).SaveToBytes();
    files["db\\HeroWalk.db"] = BuildChainAnimation(kHeroBones, kHeroWalkFrames, 10.0f, -0.2f).SaveToBytes();
    for (size_t i = 0; i < std::size(kSamplePlaces); ++i) {
        std::map<int, std::string> zones;
        for (const SampleZone& zone : kZones)
            if (zone.place == int(i))
                zones[zone.face] = zone.name;
        if (std::string(kSamplePlaces[i].scene) == "Warp_4")
            zones[kRight] = kSampleAtticZone;
        files[std::string("Pano\\") + kSamplePlaces[i].scene + ".jp6"] =
            PanoramaFile(int(i) + 1, kSamplePlaces[i].colour, zones);
    }
    for (const SampleSound& sound : kSampleSounds)
        files[sound.name] = SoundFile(sound);
    for (const SampleMovie& movie : kSampleMovies)
        files[movie.name] = MovieFile(movie);
    const std::string subtitles = std::string("1\r\n00:00:00,400 --> 00:00:01,200\r\n") + kSampleSubtitle.line + "\r\n\r\n";
    files[kSampleSubtitle.name] = Bytes(subtitles.begin(), subtitles.end());
    return files;
}

fs::path HostPath(const fs::path& root, const std::string& name)
{
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return root / relative;
}

bool WriteFile(const fs::path& path, const Bytes& bytes)
{
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "sample data: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

// The installed game: the install list loose in the common folder, every
// other file in the archive of the first disc, installed on the hard disk.
bool WriteInstalled(const fs::path& root, const DataFiles& files)
{
    std::ostringstream list;
    list << "SetGameVersion(1.0.0)\n";
    list << "AddBigFile(\"" << kArchive << "\",0,1)\n";
    CBigFileWriter archive;
    for (const auto& [name, bytes] : files) {
        list << "AddFile(\"" << name << "\",0,1)\n";
        archive.AddFile(name, bytes, CBigFileWriter::Storage::Compressed);
    }
    const std::string text = list.str();
    std::error_code error;
    fs::create_directories(root / "cd1", error);
    return WriteFile(root / "CMN/CMN/INS/Install.ins", Bytes(text.begin(), text.end())) &&
           archive.WriteTo((root / "cd1" / kArchive).string());
}

bool WriteLoose(const fs::path& root, const DataFiles& files)
{
    for (const auto& [name, bytes] : files)
        if (!WriteFile(HostPath(root / "CMN/CMN", name), bytes))
            return false;
    return true;
}

}  // namespace

std::vector<int16_t> SampleSoundPcm(const SampleSound& sound)
{
    return MakeTone(sound.frames, sound.channels, sound.rate, sound.hz, sound.amplitude);
}

uint32_t SampleMovieSamplesPerFrame(const SampleMovie& movie)
{
    return uint32_t(float(movie.rate) / (200.0f / float(movie.period)));
}

std::vector<int16_t> SampleMovieSound(const SampleMovie& movie)
{
    // APC runs 32 frames ahead of the pictures and ends 31 frames after them.
    const int32_t frames = movie.xvid ? movie.frames + 31 : movie.frames;
    return MakeTone(uint32_t(frames) * SampleMovieSamplesPerFrame(movie), movie.channels, movie.rate, 262, 9000);
}

bool BuildSampleData(const std::string& sourceFolder, const std::string& outFolder)
{
    bool ok = false;
    const DataFiles files = SampleFiles(sourceFolder, ok);
    return ok && WriteInstalled(fs::path(outFolder) / "data", files) && WriteLoose(fs::path(outFolder) / "Datas", files);
}
