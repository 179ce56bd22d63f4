#pragma once
#include "framework/3DVector.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The sample game's places: decor, scene, and the colour its faces are
// painted in (0xRRGGBB), so a test can tell them apart on the screen.
struct SamplePlace {
    const char* decor;
    const char* scene;
    uint32_t colour;
};
constexpr SamplePlace kSamplePlaces[] = {
    {"Garden", "Warp_1", 0x2E8B57},
    {"Garden", "Warp_2", 0x1E64C8},
    {"House", "Warp_3", 0xB03A2E},
    {"House", "Warp_4", 0x7D3C98},
};
constexpr int32_t kSampleFaceSize = 512;

// The hall's character "db\Hero.db": a chain of two bones, with an idle and a
// walk animation of these lengths in frames ("db\HeroIdle.db",
// "db\HeroWalk.db"), run by the state file "db\Hero.au2".
constexpr int kHeroBones = 2;
constexpr int32_t kHeroIdleFrames = 30;
constexpr int32_t kHeroWalkFrames = 20;

// The hall seen from its door: a scene of the house whose fixed view lays the
// hall's model "db\Hall.db" (camera "houHall") under its picture.
struct SampleFixedView {
    const char* decor;
    const char* scene;
    const char* picture;
    const char* model;
};
constexpr SampleFixedView kSampleHallView = {"House", "Hall", "Jpg\\Hall.jpg", "db\\Hall.db"};
// The hall's picture is one dark colour (0xRRGGBB); the model lies under it
// unseen.
constexpr uint32_t kSampleHallPictureColour = 0x302820;

// The hall's floor is an L: x and z in 0..20 but for the quad x, z in
// 10..20. The chest stands on it at x 12..14, z 2..4; "#TriggerChest" is the
// box in front of it (up being -y, it holds the floor), and Hero comes in by
// the door ("HeroDoor") at the end of the chest's arm of the L.
struct SampleBox {
    C3DVector low;
    C3DVector high;
};
constexpr SampleBox kSampleChestTrigger = {{11.0f, -2.0f, 4.5f}, {15.0f, 1.0f, 9.0f}};
constexpr C3DVector kSampleHallDoor = {18.0f, 0.0f, 5.0f};
// The hall's shadow light: low beyond the door, so that Hero standing there
// throws a long shadow along the floor's near arm, under the mask's opaque
// left half too.
constexpr C3DVector kSampleHallShadowLight = {25.0f, -12.0f, 5.0f};
constexpr uint32_t kSampleHallShadowColour = 0xFFC0C0C0;
// The hall's mirror over the missing corner, slanted at 45 degrees: the
// camera looking down sees in it what stands towards -z, Hero at the door.
// Its plane goes through this point; its normal is (0, -1, -1) / sqrt 2.
constexpr C3DVector kSampleHallMirrorCentre = {16.5f, -5.0f, 15.0f};
constexpr float kSampleHallMirrorTilt = 2.3561945f;  // about +x, from +z to the normal
// The hall's projector looks down on the door and throws one colour on Hero:
// modulated twice, red stays, green halves, blue quarters.
constexpr C3DVector kSampleHallProjector = {18.0f, -30.0f, 5.0f};
constexpr uint32_t kSampleHallProjectorColour = 0x804020;

// A picture seen whole: a decor of its own whose one fixed view shows one
// picture of the screen's size, its colour with the top-left quarter in the
// mark colour.
struct SamplePictureView {
    const char* decor;
    const char* scene;
    const char* picture;
    int32_t width;
    int32_t height;
    uint32_t colour;
    uint32_t markColour;
};
constexpr SamplePictureView kSamplePictureView = {"Lobby", "Portrait", "Jpg\\Portrait.jpg", 1024, 768, 0xC89650,
                                                  0x283C64};

// Sprites of interface controls ("Spr\\Button.spr", "Spr\\Slider.spr"):
// one frame of one colour (0xRRGGBB) per state (normal, mouse over,
// disabled, pressed), drawn centred on the point.
struct SampleControlSprite {
    int32_t width;
    int32_t height;
    int32_t frames;
    uint32_t colours[4];
};
constexpr SampleControlSprite kSampleButtonSprite = {96, 32, 4, {0x406080, 0x60A0E0, 0x808080, 0xE0E040}};
constexpr SampleControlSprite kSampleSliderSprite = {24, 24, 3, {0x404040, 0x808080, 0xC0C0C0, 0}};

// The sample game's sounds: a tone of hz at amplitude (the right channel a
// fifth above), stored as the name's extension says: WAV as it is, APC by the
// codec's encoder, Ogg Vorbis by the Vorbis encoder.
struct SampleSound {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint32_t frames;
    double hz;
    int16_t amplitude;
};
constexpr SampleSound kSampleSounds[] = {
    {"Snd\\Door.wav", 1, 22050, 11025, 196, 12000},
    {"Snd\\Click.apc", 1, 22050, 2205, 1500, 16000},
    {"Snd\\Ambience.ogg", 2, 22050, 44100, 110, 6000},
    {"Music\\Theme.ogg", 2, 44100, 88200, 440, 8000},
    {"WAV\\ouverturemenu.wav", 1, 22050, 4410, 660, 8000},
    {"WAV\\choixmenu.wav", 1, 22050, 2205, 880, 8000},
    {"Snd\\Comics.wav", 1, 22050, 44100, 330, 8000},
};
// The PCM a sample sound is made from, interleaved 16-bit samples.
std::vector<int16_t> SampleSoundPcm(const SampleSound& sound);

// The game's question screen ("MsgBox"): its background and its three
// buttons, each drawn from its corner at its place on the 1024 x 768 screen.
struct SampleScreenRect {
    int16_t x, y, width, height;
};
// The zone "Back" in the hall's picture, a white frame at its bottom left
// with its name, off the floor: it leads back to the hall's panorama.
constexpr const char* kSampleHallBackZone = "Back";
constexpr SampleScreenRect kSampleHallBackOnScreen = {40, 568, 160, 160};

constexpr SampleScreenRect kSampleQuestionBox = {312, 284, 400, 200};
constexpr SampleScreenRect kSampleQuestionButtons[3] = {
    {332, 424, 100, 40}, {462, 424, 100, 40}, {592, 424, 100, 40}};
constexpr uint32_t kSampleQuestionColour = 0xFF80C0A0u;
constexpr uint32_t kSampleQuestionButtonColour = 0xFFC04020u;

// The sample's comics: "Spr\Comics.spr", three frames side by side, each one
// colour, drawn from its corner on the 1024 x 768 screen, over the sound
// "Snd\Comics.wav".
struct SampleComicsFrame {
    SampleScreenRect place;
    uint32_t colour;
};
constexpr SampleComicsFrame kSampleComicsFrames[3] = {
    {{112, 234, 240, 300}, 0xFFD02020u}, {{392, 234, 240, 300}, 0xFF20D020u}, {{672, 234, 240, 300}, 0xFF2020D0u}};
// A long strip for measuring: "Spr\ComicsLong.spr", 32 frames of 128 x 96
// in rows of eight over the screen.
constexpr int32_t kSampleLongComicsFrames = 32;

// The sample game's movies, one sound channel: XviD pictures with APC sound,
// or JPEG pictures with Ogg Vorbis sound. Frame f's picture is
// MakeMoviePicture(width, height, f) (tests/support/HnmWriter.h); the sound a
// tone, the samples of SampleMovieSound.
struct SampleMovie {
    const char* name;
    bool xvid;
    int32_t width;
    int32_t height;
    int32_t frames;
    uint16_t period;  // 5 ms units
    uint32_t rate;
    uint16_t channels;
};
constexpr SampleMovie kSampleMovies[] = {
    {"Movies\\Intro.hnm", true, 160, 120, 40, 8, 22050, 1},
    {"Movies\\Credits.hnm", false, 160, 120, 30, 10, 22050, 2},
};
// The subtitles of the hall's movie (Intro), times in seconds with the time
// base 60 the hall's script sets: one line shown from 0.4 s to 1.2 s.
struct SampleSubtitle {
    const char* name;
    float start, end;
    const char* line;
};
constexpr SampleSubtitle kSampleSubtitle = {"Movies\\Intro.srt", 0.4f, 1.2f, "The hall remembers"};

// Sound samples a frame: the rate over the frame rate, truncated.
uint32_t SampleMovieSamplesPerFrame(const SampleMovie& movie);
std::vector<int16_t> SampleMovieSound(const SampleMovie& movie);

// The message box of the sample: its question's string id, the frame and
// button sprites' sizes in pixels and main colours (0xAARRGGBB).
constexpr int32_t kSampleQuestion = 2000;
// The attic's window asks this one (WINDOW_QUESTION of Scp\Global.scp).
constexpr int32_t kSampleWindowQuestion = 2003;
constexpr int16_t kSampleBoxWidth = 360;
constexpr int16_t kSampleBoxHeight = 180;
constexpr uint32_t kSampleBoxColour = 0xFFE8D8A0u;
constexpr int16_t kSampleButtonWidth = 100;
constexpr int16_t kSampleButtonHeight = 40;
constexpr uint32_t kSampleButtonColour = 0xFF2060C0u;

// The engine's menu "Menu" (Scp\BUILDMENU.scp): one page over a picture of
// the screen's size in one colour, with a title, a list of two lines, a
// volume slider, a save slot and the button "Back" (its label the text
// kSampleMenuBack; "Spr\MenuButton.spr", the button sprite drawn from its
// corner) that returns to the game. The pond's sign opens it.
struct SampleMenuPage {
    const char* picture;
    uint32_t colour;  // 0xRRGGBB
};
constexpr SampleMenuPage kSampleMenuPage = {"Gfx\\Menu.jpg", 0x304878};
// The logo page the game opens on (Scp\logosInterface.scp): a picture of the
// screen's size in one colour (0xRRGGBB) with the game's name in white.
struct SampleLogo {
    const char* picture;
    uint32_t colour;
};
constexpr SampleLogo kSampleLogo = {"Gfx\\Logo.jpg", 0x8C2D19};
constexpr int32_t kSampleMenuTitle = 2004;
constexpr int32_t kSampleMenuBack = 2005;
// The credits screen ("Credits", Scp\Interface\CreditsInterface.scp): two
// pages over a background of the screen's size in one colour, each with one
// text, and the button "next" (frames of one colour per state, drawn from
// its corner at its place on the 1024 x 768 screen) on every page. A click
// on the second page leaves the screen.
struct SampleCredits {
    const char* picture;
    uint32_t colour;  // 0xRRGGBB
    const char* nextSprite;
    SampleScreenRect next;
    uint32_t nextColour;  // 0xAARRGGBB
    int32_t firstText;
    int32_t secondText;
};
constexpr SampleCredits kSampleCredits = {"Pic\\Credits.jpg", 0x402060, "Spr\\CreditsNext.spr",
                                          {560, 520, 120, 48}, 0xFF20A0E0u, 5001, 5002};
// The game's menu ("Menus", Scp\Interface\MenusInterface.scp) over a picture of
// the screen's size in one colour: its buttons (the sprite button, frames of
// kSampleButtonSprite's colours drawn around their centre) with their labels
// on them (texts kSampleMenusTexts), on the save and load pages the
// thumbnail of slot 1 in the save slot's rectangle, on the options page the
// subtitles button and the sliders of the music, the sound and the
// brightness (each a track of 300 pixels from x 460).
struct SampleMenusText {
    int32_t id;
    const char* text;
};
constexpr SampleMenusText kSampleMenusTexts[] = {
    {2200, "New game"}, {2201, "Continue"}, {2202, "Load"},           {2203, "Save"},
    {2204, "Options"},  {2205, "Gallery"},  {2206, "Quit"},           {2207, "Save in slot 1"},
    {2208, "Load slot 1"}, {2209, "Back"},  {2210, "Subtitles"},      {2211, "Music"},
    {2212, "Sound"},    {2213, "Brightness"}};
struct SampleMenus {
    const char* picture;
    uint32_t colour;  // 0xRRGGBB
    SampleScreenRect slot;
    int32_t sliderX;
    int32_t sliderWidth;
    const char* button;
    int16_t buttonWidth;
    int16_t buttonHeight;
};
constexpr SampleMenus kSampleMenus = {"Pic\\Menus.jpg", 0x283848, {352, 160, 319, 239}, 460, 300,
                                      "Spr\\MenusButton.spr", 200, 36};
// The workshop's texts: its buttons' labels, tooltips and hover texts. Its
// sprites are drawn around their centre; each tab shows its number.
constexpr SampleMenusText kSampleWorkshopTexts[] = {
    {70, "Menu"},
    {2955, "History"},
    {3999, "Knots"},
    {4000, "Map"},
    {4001, "Puzzle"},
    {3780, "Goals"},
    {1293, "Store all"},
    {1294, "The pile into the tab"},
    {1295, "Store the pile into the tab"},
    {73, "An empty place"},
    {74, "The objects you found"},
    {75, "An empty cell"},
    {76, "Another tab"},
    {85, "Another formula"},
    {86, "Take apart"},
    {87, "Take apart or empty the object in hand"},
    {3781, "Ask for your goals"},
};
constexpr uint32_t kSampleWorkshopTabLabelColour = 0xFFF0E0C0u;
// The in-game interface's sprites: plain frames of one colour (0xRRGGBB; the
// buttons' further states darker), drawn centred on the point, or, for the
// frames around the object in hand and the object taken, with their corner at
// (left, top) of the 1024 x 768 screen.
struct SampleHudSprite {
    const char* name;
    int16_t width;
    int16_t height;
    int32_t frames;
    uint32_t colour;
    bool placed;
    int16_t left;
    int16_t top;
};
constexpr SampleHudSprite kSampleHudSprites[] = {
    {"Spr\\A_cadre_texte.SPR", 40, 8, 1, 0x303030, false, 0, 0},
    {"Spr\\i_quitter_bois.SPR", 100, 60, 1, 0x804020, false, 0, 0},
    {"Spr\\I_Quitter.SPR", 48, 40, 4, 0xE08020, false, 0, 0},
    {"Spr\\I_texte_fleche_haut.SPR", 24, 24, 4, 0xC0C0C0, false, 0, 0},
    {"Spr\\I_texte_fleche_bas.SPR", 24, 24, 4, 0xC0C0C0, false, 0, 0},
    {"Spr\\A_Cadre_objet_tenu.SPR", 122, 121, 1, 0x20C0C0, true, 3, 45},
    {"Spr\\A_prise_objet.SPR", 120, 121, 1, 0xC0C020, true, 904, 45},
    {"Spr\\I_enigme_txt_haut.spr", 24, 24, 3, 0x606060, false, 0, 0},
    {"Spr\\I_enigme_txt_bas.spr", 24, 24, 3, 0x606060, false, 0, 0},
    {"Spr\\I_enigme_slider.spr", 24, 24, 3, 0x909090, false, 0, 0},
    {"Spr\\I_EnigmeClose.SPR", 96, 32, 4, 0x406040, false, 0, 0},
    {"Spr\\I_EnigmeFond.SPR", 335, 446, 1, 0x283848, false, 0, 0},
};
// The clues of the sample's puzzle panel: string ids and texts.
constexpr int32_t kSampleClueFirst = 4100;
constexpr const char* kSampleClues[] = {
    "The gate opens for whoever carries the key.",
    "The keeper hides the key under the third stone of the path, the one that rings hollow.",
    "The pond remembers the tower.",
};

// The texts of the sample's encyclopedia (Scp\Encyclopedia.scp): chapter 10
// "The garden" with sub-chapters 11 (card 3) and 12 (cards 1 and 2); card 1
// has a picture, its text and a caption.
struct SampleText {
    int32_t id;
    const char* text;
};
constexpr SampleText kSampleEncyclopediaTexts[] = {
    {3000, "The garden"},
    {3001, "Plants"},
    {3002, "Walls and gates"},
    {3010, "The gate"},
    {3011, "An iron gate in the @2[stone wall], painted green."},
    {3012, "The gate seen from the lane"},
    {3013, "Photo: the keeper"},
    {3020, "The stone wall"},
    {3021, "Dry stone, older than the house."},
    {3030, "The rose"},
    {3031, "A climbing rose, red in June."},
};

// The encyclopedia's card page, the page "Card" of the engine's menu
// (Scp\EncyclopediaCard.scp, Scp\EncyclopediaPage.scp): over a picture of the
// screen's size in one colour (0xRRGGBB) framed in a lighter one, the card's
// title in the title colour, its text in white below it.
struct SampleCardPage {
    const char* picture;
    uint32_t colour;
    uint32_t frameColour;
    uint32_t titleColour;
};
constexpr SampleCardPage kSampleCardPage = {"Gfx\\Card.jpg", 0x3C2814, 0x8C6E46, 0xFFDC78};

// Card 1's picture "Pic\Gate.jpg", 320 x 240: its left and right halves' colours.
constexpr uint32_t kSampleGatePictureLeft = 0x30A030u;
constexpr uint32_t kSampleGatePictureRight = 0x806040u;

// The gallery's media, unlocked by the garden's script (the lines of
// "GalleryAdd"): a picture, the hall's movie, the theme and the comics, each
// with a thumbnail of 256 x 192 in one colour (0xRRGGBB). The picture itself,
// "Pic\Gallery.jpg", is 640 x 400 in kSampleGalleryPictureColour.
struct SampleGalleryMedia {
    const char* line;
    const char* thumbnail;
    uint32_t colour;
};
constexpr SampleGalleryMedia kSampleGallery[4] = {
    {"Picture Pic\\Gallery.jpg Pic\\GalleryPicture.jpg 1", "Pic\\GalleryPicture.jpg", 0xC04040u},
    {"Video Movies\\Intro.hnm Pic\\GalleryMovie.jpg 2", "Pic\\GalleryMovie.jpg", 0x40C040u},
    {"Sound Music\\Theme.ogg Pic\\GalleryMusic.jpg 3", "Pic\\GalleryMusic.jpg", 0x4040C0u},
    {"Bd Scp\\Comics\\Sample.scp Pic\\GalleryComics.jpg 4", "Pic\\GalleryComics.jpg", 0xC0C040u},
};
constexpr uint32_t kSampleGalleryPictureColour = 0xE0A020u;

// Builds the sample game's data from its sources (the folder holding Scp/ and
// Spr/) into outFolder: "data" is the installed game (install list and
// archive), "Datas" the same files loose for developer mode. False, with a
// message on standard error, when a source is missing or a file cannot be
// written.
bool BuildSampleData(const std::string& sourceFolder, const std::string& outFolder);

// Where the garden's butterfly stands in 3D at each frame of its flight.
inline C3DVector ButterflyPlace(int32_t frame) { return {10.0f + 5.0f * float(frame), -20.0f, 30.0f}; }

// The keeper's talk at the garden gate: the zone "Keeper" on the garden's
// left face starts it. Lines with a voice are said ("OGG\<voice>.ogg", a tone
// of that length); 3101 and 3102 in turn, then the choice of the subjects
// 3103 ("R_Way") and 3104 ("R_Bye"), whose retorts are 3105 and 3106.
struct SampleLine {
    uint32_t id;
    const char* text;
    const char* voice;  // "" for a line only written
    uint32_t milliseconds;
};
// The text of a line of a talk's table; "" when the table has no such line.
template <size_t N>
constexpr const char* SampleLineText(const SampleLine (&lines)[N], uint32_t id)
{
    for (const SampleLine& line : lines)
        if (line.id == id)
            return line.text;
    return "";
}
constexpr SampleLine kSampleGateLines[] = {
    {3101, "Welcome, traveller. The garden is older than the house.", "Keeper_3101", 4000},
    {3102, "Ask me what you will.", "Keeper_3102", 600},
    {3103, "Which way to the house?", "", 0},
    {3104, "Goodbye.", "", 0},
    {3105, "The way is through the door.", "Keeper_3105", 600},
    {3106, "Farewell.", "Keeper_3106", 600},
};

// The attic seen from its hatch: a scene of the house whose fixed view lays
// the attic's model "db\Attic.db" (camera "houAttic", straight down over the
// floor's middle) under its picture, one cool colour the keeper's warm
// colours stand out on. The zone "Loft" on the attic's right face leads there.
constexpr SampleFixedView kSampleAtticView = {"House", "Attic", "Jpg\\Attic.jpg", "db\\Attic.db"};
constexpr const char* kSampleAtticZone = "Loft";
constexpr uint32_t kSampleAtticPictureColour = 0x283848;
// The attic's floor "#Ground" is x and z in 0..20, up being -y. The keeper
// (Hero's model under the name "Keeper") starts at "KeeperStart"; sent into
// the trigger "#TriggerLectern", he talks on arrival. The hatch is a lid
// standing above the floor: a click on it goes back down to the attic.
constexpr C3DVector kSampleAtticKeeperStart = {4.0f, 0.0f, 4.0f};
constexpr SampleBox kSampleAtticLectern = {{12.0f, -2.0f, 12.0f}, {19.0f, 1.0f, 19.0f}};
// The lectern's mark on the attic's picture: a square in a cool colour
// marked "LECTERN", where the camera sees the floor half a unit inside the
// trigger, so that a walk to any point of it ends in the trigger.
constexpr uint32_t kSampleAtticLecternColour = 0x486C90;
constexpr SampleScreenRect kSampleAtticLecternOnScreen = {571, 185, 140, 140};
constexpr SampleBox kSampleAtticHatch = {{1.0f, -1.0f, 14.0f}, {6.0f, 0.0f, 19.0f}};
// The hatch's lid "#Hatch" on the attic's picture, lighter than the floor:
// where the camera sees its top, 39 below it.
constexpr uint32_t kSampleAtticHatchColour = 0x605040;
constexpr SampleScreenRect kSampleAtticHatchOnScreen = {296, 168, 120, 120};

// The keeper's talk in the attic: 3201 said, then the choice of 3202
// ("R_Wall") and 3203 ("R_Nothing"), whose retorts are 3204 and 3205. The
// answer 3202 links to the encyclopedia's card kSampleAtticCard (the stone
// wall), which opens once the keeper has said his retort.
constexpr SampleLine kSampleAtticLines[] = {
    {3201, "The house keeps its papers up here. What do you want to know?", "Keeper_3201", 1200},
    {3202, "Tell me about the stone wall.", "", 0},
    {3203, "Nothing, thank you.", "", 0},
    {3204, "Read it for yourself: here is its card.", "Keeper_3204", 600},
    {3205, "As you wish.", "Keeper_3205", 600},
};
constexpr int32_t kSampleAtticCard = 2;
