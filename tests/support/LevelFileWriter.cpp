/*
 * Serializes a tree of decors, scenes and items depth first, each parent writing its own fields
 * and counts around its children. Numbers take four bytes, lowest first, and a string is its
 * length and then its characters with no terminator. The append functions only add to the end of
 * the buffer they are given, so the order of the calls is the format.
 */
#include "tests/support/LevelFileWriter.h"

#include <cstring>
#include <fstream>

// Hands back the new entry so that the caller can fill in its scenes and ambiance before Build
// reads them.
LevelFileDecor& CLevelFileWriter::AddDecor(const std::string& name, const std::string& shortName)
{
    LevelFileDecor& decor = m_decors.emplace_back();
    decor.name = name;
    decor.shortName = shortName;
    return decor;
}

void CLevelFileWriter::AppendU32(std::vector<uint8_t>& out, uint32_t value)
{
    // 0x01020304 is written as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

void CLevelFileWriter::AppendI32(std::vector<uint8_t>& out, int32_t value) { AppendU32(out, uint32_t(value)); }

void CLevelFileWriter::AppendF32(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    // Copies the bit pattern, where a cast would convert the value: 1.0f becomes 0x3F800000, not
    // 1.
    std::memcpy(&bits, &value, sizeof bits);
    AppendU32(out, bits);
}

void CLevelFileWriter::AppendString(std::vector<uint8_t>& out, const std::string& text)
{
    AppendI32(out, int32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void CLevelFileWriter::AppendAmbiance(std::vector<uint8_t>& out, const std::vector<LevelFileAmbiance>& records)
{
    // An empty list still writes its count of 0.
    AppendU32(out, uint32_t(records.size()));
    for (const LevelFileAmbiance& record : records) {
        AppendString(out, record.name);
        for (int32_t value : {record.volume, record.panning, record.pitch, record.probability, record.delay})
            AppendI32(out, value);
    }
}

void CLevelFileWriter::AppendItem(std::vector<uint8_t>& out, const LevelFileItem& item)
{
    AppendString(out, item.name);
    AppendString(out, item.className);
    // The size in front lets a reader step over class data without parsing it.
    AppendI32(out, int32_t(item.data.size()));
    out.insert(out.end(), item.data.begin(), item.data.end());
}

void CLevelFileWriter::AppendScene(std::vector<uint8_t>& out, const LevelFileScene& scene)
{
    AppendI32(out, scene.type);
    AppendString(out, scene.name);
    AppendString(out, scene.scriptFile);
    AppendF32(out, scene.volume);
    AppendU32(out, uint32_t(scene.items.size()));
    for (const LevelFileItem& item : scene.items)
        AppendItem(out, item);
    // A scene of type 1 ends after its items, without even a count of 0. The type is written
    // first, so a reader knows this in time.
    if (scene.type != 1)
        AppendAmbiance(out, scene.ambiance);
}

void CLevelFileWriter::AppendDecor(std::vector<uint8_t>& out, const LevelFileDecor& decor)
{
    AppendString(out, decor.name);
    AppendU32(out, uint32_t(decor.scenes.size()));
    for (const LevelFileScene& scene : decor.scenes)
        AppendScene(out, scene);
    AppendAmbiance(out, decor.ambiance);
    // The short name closes the decor, behind the ambiance and far from the name.
    AppendString(out, decor.shortName);
}

std::vector<uint8_t> CLevelFileWriter::Build() const
{
    std::vector<uint8_t> out;
    AppendString(out, m_levelName);
    AppendU32(out, uint32_t(m_decors.size()));
    for (const LevelFileDecor& decor : m_decors)
        AppendDecor(out, decor);
    return out;
}

bool CLevelFileWriter::WriteTo(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // If the file could not be opened, the write does nothing and the stream's failed state gives
    // false here.
    return bool(file);
}
