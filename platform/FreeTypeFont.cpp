/*
 * Creates fonts from Windows-style descriptions and serves their glyphs and widths by character
 * code. A description goes through fontconfig to a file, whose match is remembered, then through
 * FreeType to a face scaled to the requested cell or em. Fonts of the same file, size and
 * synthetic style share one CFontFace and its glyph cache, while code page, metrics and line
 * styles belong to each CFreeTypeFont. A character code is turned into Unicode, then into a glyph
 * index, and the glyph is rendered on first use.
 */
#include "platform/FreeTypeFont.h"

#include "platform/CodePage.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <unordered_map>

namespace Platform {

namespace {

constexpr int kDefaultPixelHeight = 12;
constexpr int kBoldWeight = 600;

FT_Library Library()
{
    // Started once, on first use. A failed start is kept as null and not tried again, so each
    // later font creation fails as well.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

// The language a font must support to serve the character set. Where a set covers several
// languages one stands for all, such as Polish for Eastern Europe. Null, as for ANSI, puts no
// condition on the match.
const char* LanguageOfCharSet(uint8_t charSet)
{
    switch (charSet) {
    case SHIFTJIS_CHARSET: return "ja";
    case HANGUL_CHARSET:
    case JOHAB_CHARSET: return "ko";
    case GB2312_CHARSET: return "zh-cn";
    case CHINESEBIG5_CHARSET: return "zh-tw";
    case GREEK_CHARSET: return "el";
    case TURKISH_CHARSET: return "tr";
    case VIETNAMESE_CHARSET: return "vi";
    case HEBREW_CHARSET: return "he";
    case ARABIC_CHARSET: return "ar";
    case BALTIC_CHARSET: return "lt";
    case RUSSIAN_CHARSET: return "ru";
    case THAI_CHARSET: return "th";
    case EASTEUROPE_CHARSET: return "pl";
    default: return nullptr;
    }
}

// Used to settle DEFAULT_CHARSET from the current code page. Code pages without a case, 1252 among
// them, count as ANSI.
uint8_t CharSetOfCodePage(int codePage)
{
    switch (codePage) {
    case 932: return SHIFTJIS_CHARSET;
    case 936: return GB2312_CHARSET;
    case 949: return HANGUL_CHARSET;
    case 950: return CHINESEBIG5_CHARSET;
    case 1250: return EASTEUROPE_CHARSET;
    case 1251: return RUSSIAN_CHARSET;
    case 1253: return GREEK_CHARSET;
    case 1254: return TURKISH_CHARSET;
    case 1255: return HEBREW_CHARSET;
    case 1256: return ARABIC_CHARSET;
    case 1257: return BALTIC_CHARSET;
    case 874: return THAI_CHARSET;
    default: return ANSI_CHARSET;
    }
}

// fontconfig's configuration lives from the first font to the end of the
// process; releasing it then lets leak checks see every buffer returned.
void StartFontconfig()
{
    // A function-local static, so the first call alone runs FcInit and later calls cost nothing.
    static const struct SFontconfig {
        SFontconfig() { FcInit(); }
        ~SFontconfig() { FcFini(); }
    } started;
}

struct SFontFile {
    std::string path;
    int index = 0;
};

// The file fontconfig picks for the description; a face that cannot show
// the character set's language gives way to a generic one that can.
bool MatchFontFile(const char* faceName, int weight, bool italic, const char* language, SFontFile& file)
{
    const auto match = [&](const char* family) -> FcPattern* {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        // Weight 0 means the caller does not care and counts as 400, regular. fontconfig has its
        // own weight scale, so the value is converted.
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : 400));
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        if (language)
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
        // Both substitutions must come before FcFontMatch: the first applies the user's
        // configuration, such as family aliases, and the second fills in what the pattern leaves
        // open.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        return found;
    };
    // FcFontMatch returns the nearest font even when it lacks the language, so the result has to
    // be tested. A font for the same language in another territory still passes.
    const auto covers = [&](FcPattern* found) {
        FcLangSet* languages = nullptr;
        return !language || (FcPatternGetLangSet(found, FC_LANG, 0, &languages) == FcResultMatch &&
                             FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) != FcLangDifferentLang);
    };
    FcPattern* found = match(faceName && *faceName ? faceName : "sans-serif");
    if (found && !covers(found)) {
        FcChar8* family = nullptr;
        // The replacement keeps the style of the rejected font: a family with "Sans" in its name
        // leads to sans-serif, anything else to serif. The name belongs to the pattern, so it is
        // read before the pattern is destroyed.
        const bool sans = FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch &&
                          std::string(reinterpret_cast<const char*>(family)).find("Sans") != std::string::npos;
        FcPatternDestroy(found);
        found = match(sans ? "sans-serif" : "serif");
    }
    if (!found)
        return false;
    FcChar8* path = nullptr;
    const bool ok = FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch;
    if (ok) {
        // Copied, because the string goes away with the pattern. The index picks a face within a
        // collection file that holds several.
        file.path = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(found, FC_INDEX, 0, &file.index) != FcResultMatch)
            file.index = 0;
    }
    FcPatternDestroy(found);
    return ok;
}

// Matches by description, kept: every font of a table of slots asks again.
// Fonts added to the process forget them.
std::mutex g_matchMutex;
// An empty optional records that nothing matched, so a failed search is not repeated either.
std::map<std::tuple<std::string, int, bool, std::string>, std::optional<SFontFile>> g_matches;

bool CachedFontFile(const char* faceName, int weight, bool italic, const char* language, SFontFile& file)
{
    const std::lock_guard lock(g_matchMutex);
    // Null and empty names share one key, as MatchFontFile treats them alike.
    auto key = std::make_tuple(std::string(faceName ? faceName : ""), weight, italic,
                               std::string(language ? language : ""));
    auto found = g_matches.find(key);
    if (found == g_matches.end()) {
        SFontFile matched;
        std::optional<SFontFile> result;
        if (MatchFontFile(faceName, weight, italic, language, matched))
            result = matched;
        found = g_matches.emplace(std::move(key), std::move(result)).first;
    }
    if (!found->second)
        return false;
    file = *found->second;
    return true;
}

void ForgetFontMatches()
{
    const std::lock_guard lock(g_matchMutex);
    g_matches.clear();
}

}  // namespace

// One face at one size, with the glyphs rendered so far.
class CFontFace {
public:
    CFontFace(FT_Face face, bool embolden, bool slant) : m_face(face), m_embolden(embolden), m_slant(slant) {}
    // The object owns the face, which is why copying is forbidden: two copies would release it
    // twice.
    ~CFontFace() { FT_Done_Face(m_face); }
    CFontFace(const CFontFace&) = delete;
    CFontFace& operator=(const CFontFace&) = delete;

    FT_Face Face() const { return m_face; }

    // The reference holds until the next call: a full cache starts afresh.
    const SGlyph& Glyph(uint32_t index)
    {
        // Held through rendering as well as the lookup, because a face has a single glyph slot
        // that each load overwrites.
        const std::lock_guard lock(m_mutex);
        const auto found = m_glyphs.find(index);
        if (found != m_glyphs.end())
            return found->second;
        // Clearing comes before the insertion, so the glyph being returned survives. Adding
        // entries does not move existing ones in an unordered_map; only this clearing ends earlier
        // references.
        if (m_glyphs.size() >= kMaxGlyphs)
            m_glyphs.clear();
        return m_glyphs.emplace(index, Render(index)).first->second;
    }
    size_t CachedGlyphs() const { return m_glyphs.size(); }

    // A face's cache is bounded: a Japanese font's width tables alone would
    // render tens of thousands of glyphs.
    static constexpr size_t kMaxGlyphs = 4096;

private:
    // Loads, styles and rasterises one glyph. A glyph that cannot be loaded comes back as a
    // default SGlyph, and one that loads but cannot be rendered keeps its advance, so text still
    // moves on by the right amount.
    SGlyph Render(uint32_t index)
    {
        SGlyph glyph;
        if (FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
            return glyph;
        FT_GlyphSlot slot = m_face->glyph;
        // Both styles reshape the outline, so they must precede FT_Render_Glyph. Emboldening also
        // widens the advance, which is therefore read afterwards.
        if (m_embolden)
            FT_GlyphSlot_Embolden(slot);
        if (m_slant)
            FT_GlyphSlot_Oblique(slot);
        // The advance is in 1/64 pixel, and adding 32 rounds it to the nearest pixel: 544, or 8.5
        // pixels, gives (544 + 32) >> 6 = 9.
        glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            return glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int32_t>(bitmap.width);
        glyph.rows = static_cast<int32_t>(bitmap.rows);
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
        // Rows of the bitmap lie pitch bytes apart, which may be more than the width. The copy
        // packs them, so row r of coverage starts at r * width.
        for (int32_t row = 0; row < glyph.rows; ++row)
            std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, glyph.width,
                        glyph.coverage.begin() + static_cast<ptrdiff_t>(row) * glyph.width);
        return glyph;
    }

    FT_Face m_face;
    bool m_embolden;
    bool m_slant;
    std::mutex m_mutex;
    std::unordered_map<uint32_t, SGlyph> m_glyphs;
};

namespace {

// Everything that changes a rendered glyph has to be part of this key, or fonts that look
// different would share a cache. Underline, strike-out and code page are left out because the
// CFreeTypeFont holds them.
struct SFaceKey {
    std::string path;
    int index;
    long size;   // 26.6 pixels per em
    long width;  // 26.6 horizontal pixels per em
    bool embolden;
    bool slant;
    bool operator<(const SFaceKey& other) const
    {
        return std::tie(path, index, size, width, embolden, slant) <
               std::tie(other.path, other.index, other.size, other.width, other.embolden, other.slant);
    }
};

// Takes over the face passed in: it is either released in favour of an equal one already in use or
// handed to a new CFontFace. The caller must use only the returned object afterwards.
std::shared_ptr<CFontFace> SharedFace(const SFaceKey& key, FT_Face face)
{
    static std::mutex mutex;
    // Weak pointers, so the table does not keep a face alive once the last font using it is gone.
    static std::map<SFaceKey, std::weak_ptr<CFontFace>> faces;
    const std::lock_guard lock(mutex);
    if (auto existing = faces[key].lock()) {
        FT_Done_Face(face);
        return existing;
    }
    // Drops the entries of vanished faces, including the empty one that the lookup above has just
    // made for this key.
    std::erase_if(faces, [](const auto& entry) { return entry.second.expired(); });
    auto made = std::make_shared<CFontFace>(face, key.embolden, key.slant);
    faces[key] = made;
    return made;
}

// The cell (ascent + descent) of Windows metrics, in font units.
void CellOf(FT_Face face, long& ascent, long& descent, long& averageWidth)
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Without an OS/2 table, or with one whose cell is zero, the face's general metrics serve. Its
    // descender is negative below the baseline and so changes sign, and half the widest advance
    // stands in for the average width.
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
        averageWidth = os2->xAvgCharWidth;
        return;
    }
    ascent = face->ascender;
    descent = -face->descender;
    averageWidth = face->max_advance_width / 2;
}

}  // namespace

// The per-user font folder, created if need be. An empty string means that neither variable is set
// or that the folder could not be made.
std::string UserFontFolder()
{
    std::filesystem::path folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        folder = std::filesystem::path(data) / "fonts";
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::filesystem::path(home) / ".local" / "share" / "fonts";
    else
        return {};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error ? std::string() : folder.string();
}

bool AddFontResource(const std::string& path)
{
    // fontconfig has to be running before a file is added to its current configuration. Remembered
    // matches are dropped since the new font may now be the better answer.
    StartFontconfig();
    ForgetFontMatches();
    return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

// The code page in which a font of this character set reads its text. DEFAULT_CHARSET follows the
// current code page, and sets without a case read as 1252.
int CodePageOfCharSet(uint8_t charSet)
{
    switch (charSet) {
    case SHIFTJIS_CHARSET: return 932;
    case HANGUL_CHARSET: return 949;
    case JOHAB_CHARSET: return 1361;
    case GB2312_CHARSET: return 936;
    case CHINESEBIG5_CHARSET: return 950;
    case GREEK_CHARSET: return 1253;
    case TURKISH_CHARSET: return 1254;
    case VIETNAMESE_CHARSET: return 1258;
    case HEBREW_CHARSET: return 1255;
    case ARABIC_CHARSET: return 1256;
    case BALTIC_CHARSET: return 1257;
    case RUSSIAN_CHARSET: return 1251;
    case THAI_CHARSET: return 874;
    case EASTEUROPE_CHARSET: return 1250;
    case DEFAULT_CHARSET: return GetCodePage();
    default: return 1252;
    }
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, uint32_t italic,
                  uint32_t underline, uint32_t strikeOut, uint32_t charSet, uint32_t outPrecision,
                  uint32_t clipPrecision, uint32_t quality, uint32_t pitchAndFamily, const char* faceName)
{
    // DEFAULT_CHARSET is settled once here, so the font search, the reported metrics and the
    // decoding of text all agree on one set.
    const uint8_t effectiveCharSet =
        charSet == DEFAULT_CHARSET ? CharSetOfCodePage(GetCodePage()) : static_cast<uint8_t>(charSet);
    StartFontconfig();
    SFontFile file;
    FT_Library library = Library();
    if (!library || !CachedFontFile(faceName, weight, italic != 0, LanguageOfCharSet(effectiveCharSet), file))
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0)
        return nullptr;

    long ascent = 0;
    long descent = 0;
    long averageWidth = 0;
    CellOf(face, ascent, descent, averageWidth);
    const double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    // A positive height is the cell, a negative one the em; 0 asks for the default.
    const double cell = std::max<long>(ascent + descent, 1);
    const int pixels = height == 0 ? kDefaultPixelHeight : std::abs(height);
    // For height 24 and a font of 2048 units per em with a cell of 1854 + 434 = 2288 units, the em
    // is 24 * 2048 / 2288, about 21.48 pixels. Height -24 makes the em itself 24 pixels, and the
    // cell comes out larger.
    const double pixelsPerEm = height > 0 ? pixels * unitsPerEm / cell : pixels;
    const double scale = pixelsPerEm / unitsPerEm;
    // A width asks for that average character width: the glyphs stretch.
    const double naturalAverage = averageWidth * scale;
    // If the natural average is 8 pixels and the caller asks for 12, the stretch is 1.5 and only
    // the horizontal size grows.
    const double stretch = width > 0 && naturalAverage > 0 ? width / naturalAverage : 1.0;
    const long size = std::lround(pixelsPerEm * 64);
    const long horizontalSize = std::lround(pixelsPerEm * stretch * 64);
    // Sizes are in 1/64 point, and at 72 dots per inch a point is a pixel. From here until
    // SharedFace takes the face, each early return must release it.
    if (size <= 0 || horizontalSize <= 0 || FT_Set_Char_Size(face, horizontalSize, size, 72, 72) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }

    TEXTMETRIC metrics;
    metrics.tmAscent = static_cast<int32_t>(std::lround(ascent * scale));
    // For a cell height the descent is what the rounded ascent leaves, so tmHeight is exactly the
    // height asked for: an ascent of 19.45 in a cell of 24 gives 19 and 5.
    metrics.tmDescent = height > 0 ? pixels - metrics.tmAscent : static_cast<int32_t>(std::lround(descent * scale));
    metrics.tmHeight = metrics.tmAscent + metrics.tmDescent;
    metrics.tmAveCharWidth = std::max<int32_t>(1, static_cast<int32_t>(std::lround(naturalAverage * stretch)));
    metrics.tmMaxCharWidth = static_cast<int32_t>(std::lround(face->max_advance_width * scale * stretch));
    metrics.tmBreakChar = ' ';
    metrics.tmCharSet = effectiveCharSet;

    // Styles are synthesised only when the matched face lacks them; otherwise a face that is
    // already bold or italic would get the effect twice.
    const bool embolden = weight >= kBoldWeight && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    const bool slant = italic != 0 && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    auto shared = SharedFace({file.path, file.index, size, horizontalSize, embolden, slant}, face);
    // The new font passes to the caller as a raw pointer, while the face behind it is shared and
    // lives as long as its last font.
    return new CFreeTypeFont(std::move(shared), metrics, CodePageOfCharSet(effectiveCharSet), underline != 0,
                             strikeOut != 0);
}

CFreeTypeFont::CFreeTypeFont(std::shared_ptr<CFontFace> face, const TEXTMETRIC& metrics, int codePage,
                             bool underline, bool strikeOut)
    : m_face(std::move(face)), m_metrics(metrics), m_codePage(codePage), m_underline(underline),
      m_strikeOut(strikeOut)
{
}

CFreeTypeFont::~CFreeTypeFont() = default;

bool CFreeTypeFont::IsLeadByte(unsigned char byte) const { return IsLeadByteIn(m_codePage, byte); }

// Translates a code to a glyph index and remembers it. In the table -1 means not looked up yet and
// 0 means no glyph, so missing characters are not searched again; 64-bit entries hold -1 beside
// the full index range.
uint32_t CFreeTypeFont::GlyphOfCode(unsigned code)
{
    if (code > 0xFFFF)
        return 0;
    // The table grows in two steps: 256 entries do for single-byte codes, and the first
    // double-byte code, such as 0x82A0, extends it to 65536.
    if (m_glyphOfCode.size() <= code)
        m_glyphOfCode.resize(code > 0xFF ? 0x10000 : 0x100, -1);
    int64_t& glyph = m_glyphOfCode[code];
    if (glyph < 0) {
        const char32_t character = ToUnicode(m_codePage, code);
        glyph = character ? FT_Get_Char_Index(m_face->Face(), character) : 0;
    }
    return static_cast<uint32_t>(glyph);
}

const SGlyph& CFreeTypeFont::Glyph(uint32_t glyphIndex) { return m_face->Glyph(glyphIndex); }

size_t CFreeTypeFont::CachedGlyphs() const { return m_face->CachedGlyphs(); }

// Returns 256 widths for the codes that share one high byte, measured on first request. Block 0x82
// with low byte 0xA0 is code 0x82A0; blocks above 0xFF get a table of zeros.
const ABC* CFreeTypeFont::WidthBlock(unsigned block)
{
    static const ABC kNone[256] = {};
    if (block > 0xFF)
        return kNone;
    if (m_widthBlocks.size() <= block)
        m_widthBlocks.resize(block + 1);
    std::vector<ABC>& widths = m_widthBlocks[block];
    if (widths.empty()) {
        widths.resize(256);
        for (unsigned low = 0; low < 256; ++low) {
            const unsigned code = (block << 8) | low;
            const uint32_t index = GlyphOfCode(code);
            // Code 0 is let through, so its entry carries the width of glyph 0.
            if (index == 0 && code != 0)
                continue;  // no such character: no width
            const SGlyph& glyph = Glyph(index);
            // The three parts add up to the advance: left 1, width 7 and advance 10 leave 2 on the
            // right. That last part turns negative when a glyph reaches past its advance.
            widths[low] = {glyph.left, static_cast<uint32_t>(glyph.width), glyph.advance - glyph.left - glyph.width};
        }
    }
    return widths.data();
}

int32_t CFreeTypeFont::LineThickness() const
{
    const FT_Face face = m_face->Face();
    // FT_MulFix scales font units to 1/64 pixel. At 24 pixels per em, 150 of 2048 units become
    // 113, which rounds to 2 pixels; the minimum of 1 keeps the line visible in small sizes.
    const long thickness = FT_MulFix(face->underline_thickness, face->size->metrics.y_scale);
    return std::max<int32_t>(1, static_cast<int32_t>((thickness + 32) >> 6));
}

int32_t CFreeTypeFont::UnderlinePosition() const
{
    const FT_Face face = m_face->Face();
    // Font units count upwards, so a position below the baseline is negative; the sign is turned
    // to give a distance downwards, at least one pixel.
    const long position = FT_MulFix(-face->underline_position, face->size->metrics.y_scale);
    return std::max<int32_t>(1, static_cast<int32_t>((position + 32) >> 6));
}

// A third of the ascent, rounded down: an ascent of 19 gives 6.
int32_t CFreeTypeFont::StrikeOutPosition() const { return m_metrics.tmAscent / 3; }

}  // namespace Platform
