/*
 * Serializes scene items by chaining small append calls on one growing buffer, with the forms of
 * numbers and strings taken from the level file writer. The static data functions each fill a
 * fresh writer in a fixed field order and return a copy of its bytes, which can then be passed to
 * Record as class data. There are no field tags, so the order of the calls is the format.
 */
#include "tests/support/ItemRecordWriter.h"

#include "tests/support/LevelFileWriter.h"

CItemRecordWriter& CItemRecordWriter::I32(int32_t value)
{
    CLevelFileWriter::AppendI32(m_bytes, value);
    return *this;
}

CItemRecordWriter& CItemRecordWriter::U8(uint8_t value)
{
    m_bytes.push_back(value);
    return *this;
}

CItemRecordWriter& CItemRecordWriter::F32(float value)
{
    CLevelFileWriter::AppendF32(m_bytes, value);
    return *this;
}

CItemRecordWriter& CItemRecordWriter::String(const std::string& text)
{
    CLevelFileWriter::AppendString(m_bytes, text);
    return *this;
}

CItemRecordWriter& CItemRecordWriter::Bytes(const std::vector<uint8_t>& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

// Uses the level file's own item form, so a record here has the same bytes as an item inside a
// scene.
std::vector<uint8_t> CItemRecordWriter::Record(const std::string& name, const std::string& className,
                                               const std::vector<uint8_t>& classData)
{
    std::vector<uint8_t> out;
    CLevelFileWriter::AppendItem(out, {name, className, classData});
    return out;
}
std::vector<uint8_t> CItemRecordWriter::ZoneData(const Zone& zone)
{
    CItemRecordWriter out;
    out.String(zone.name);
    // There are always four corners, so no count is written: 48 bytes.
    for (const C3DVector& corner : zone.corners)
        out.F32(corner.x).F32(corner.y).F32(corner.z);
    // The flag tells a reader whether two more strings follow; without a transition the data ends
    // at this byte.
    out.String(zone.decor).String(zone.scene).String(zone.view).U8(zone.transition ? 1 : 0);
    if (zone.transition)
        out.String(zone.transitionView).String(zone.transitionVideo);
    return out.Data();
}

std::vector<uint8_t> CItemRecordWriter::ViewData(const std::string& name, const std::array<float, 4>& rotation,
                                                 const C3DVector& position, float fieldOfView)
{
    CItemRecordWriter writer;
    writer.String(name);
    for (float value : rotation)
        writer.F32(value);
    writer.F32(position.x).F32(position.y).F32(position.z).F32(fieldOfView);
    return writer.Data();
}

std::vector<uint8_t> CItemRecordWriter::FixedViewData(const std::string& name, const std::string& pictureFile,
                                                      const std::string& sceneName)
{
    // Data refers into the temporary writer, but the return value is copied from it before the
    // temporary is destroyed.
    return CItemRecordWriter().String(name).String(pictureFile).String(sceneName).Data();
}

void CItemRecordWriter::SpwAnimationData(const SpwAnimation& a)
{
    String(a.name).U8(a.isDefault).U8(a.hasStart).U8(a.hasLoop).U8(a.hasEnd);
    // All seven numbers are written even for phases whose flag is off, so the part between the
    // name and the sounds is always 4 + 28 + 3 = 35 bytes.
    for (int32_t value : {a.startFirst, a.startLast, a.loopFirst, a.loopLast, a.loopCount, a.endFirst, a.endLast})
        I32(value);
    U8(a.notifyStart).U8(a.notifyLoop).U8(a.notifyEnd);
    SoundSetData(a.sounds);
    I32(int32_t(a.tics.size()));
    for (const SpwTic& tic : a.tics)
        String(tic.animation).I32(tic.chance).I32(tic.minInterval);
}

// A set without sounds still takes 28 bytes: six 4-byte fields and a count of 0.
CItemRecordWriter& CItemRecordWriter::SoundSetData(const SoundSet& set)
{
    I32(set.volume).I32(set.pitch).I32(set.chance).F32(set.minDistance).F32(set.maxDistance).I32(set.delay);
    I32(int32_t(set.sounds.size()));
    for (const std::string& sound : set.sounds)
        String(sound);
    return *this;
}

std::vector<uint8_t> CItemRecordWriter::CharacterData(const Character& item)
{
    CItemRecordWriter out;
    out.String(item.name).String(item.modelFile).String(item.extraName).I32(int32_t(item.soundSets.size()));
    for (const auto& [name, set] : item.soundSets)
        out.String(name).SoundSetData(set);
    return out.Data();
}

std::vector<uint8_t> CItemRecordWriter::SpwData(const Spw& item)
{
    CItemRecordWriter out;
    // The animation count stands before the clickable flag and the behaviour, not directly before
    // the animations it counts.
    out.String(item.name).String(item.file).I32(int32_t(item.animations.size()));
    out.U8(item.clickable).I32(item.behaviour);
    for (const SpwAnimation& animation : item.animations)
        out.SpwAnimationData(animation);
    // The name is written as given and is not checked against the list.
    out.String(item.initialAnimation);
    return out.Data();
}
