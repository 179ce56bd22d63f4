/*
 * Reads the variable-sized fields of a level file: a length, count or size is tested before it is
 * used, and a refusal sets m_refused, which no function here clears.
 */
#include "core/level/LevelReader.h"

#include "framework/Log.h"

bool CLevelReader::ReadString(std::string& text)
{
    text.clear();
    const int32_t length = m_in.ReadI32();
    if (length > kMaxStringLength) {
        LogMessage("Erreur( CLevelReader \\ ReadString ) : Erreur longueur de chaine %d invalide !\n", length);
        m_refused = true;
        return false;
    }
    if (length < 1)
        return true;
    // The whole announced length is consumed even when the text stops at an earlier NUL.
    text = TextUpToNul(m_in.ReadBytes(size_t(length)));
    return true;
}

bool CLevelReader::ReadCount(uint32_t minRecordSize, const char* owner, uint32_t& count)
{
    count = m_in.ReadU32();
    if (m_in.CanHold(count, minRecordSize))
        return true;
    LogMessage("Erreur( %s ) : Erreur nombre d'elements %u invalide !\n", owner, count);
    m_refused = true;
    count = 0;
    return false;
}

std::span<const uint8_t> CLevelReader::ReadBlock(int32_t size)
{
    // Tested before the cast, since -1 as size_t would become a huge size.
    if (size < 0) {
        LogMessage("Erreur( CLevelReader \\ ReadBlock ) : Erreur taille de bloc %d invalide !\n", size);
        m_refused = true;
        return {};
    }
    return m_in.ReadBytes(size_t(size));
}
