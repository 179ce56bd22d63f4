/*
 * Gathers chunks in m_body and puts the RIFF header in front only in Build, when the total size is
 * known. Chunk and Format return the writer so that calls can be chained, as MakeWav does. Numbers
 * go out lowest byte first.
 */
#include "tests/support/RiffWriter.h"

#include <algorithm>

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, uint16_t(v));
    PutU16(out, uint16_t(v >> 16));
}

void PutId(std::vector<uint8_t>& out, const std::string& id)
{
    // Short ids are filled with spaces and long ones cut at four characters.
    for (size_t i = 0; i < 4; ++i)
        out.push_back(i < id.size() ? uint8_t(id[i]) : uint8_t(' '));
}

}  // namespace

CRiffWriter& CRiffWriter::Chunk(const std::string& id, std::span<const uint8_t> data, int64_t size)
{
    PutId(m_body, id);
    // A given size changes only this field; the bytes and the padding still follow the real data.
    PutU32(m_body, size < 0 ? uint32_t(data.size()) : uint32_t(size));
    m_body.insert(m_body.end(), data.begin(), data.end());
    // The pad byte is not counted: 3 bytes are stored with size 3 but take up 4.
    if (data.size() % 2)
        m_body.push_back(0);
    return *this;
}

CRiffWriter& CRiffWriter::Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size)
{
    std::vector<uint8_t> record;
    const uint16_t block = uint16_t(channels * (bits / 8));
    PutU16(record, tag);
    PutU16(record, channels);
    PutU32(record, rate);
    PutU32(record, rate * block);
    PutU16(record, block);
    PutU16(record, bits);
    // A size under 16 cuts the record, so 14 loses the bits field; 18 adds two zero bytes.
    record.resize(size < 16 ? size : std::max<size_t>(size, record.size()), 0);
    return Chunk("fmt ", record);
}

std::vector<uint8_t> CRiffWriter::Build() const
{
    std::vector<uint8_t> file;
    PutId(file, "RIFF");
    // The 4 is the form type, which RIFF counts in its size, unlike the 8 bytes before it.
    PutU32(file, uint32_t(m_body.size() + 4));
    PutId(file, m_formType);
    file.insert(file.end(), m_body.begin(), m_body.end());
    return file;
}

std::vector<uint8_t> MakeWav(uint16_t channels, uint32_t rate, uint16_t bits, std::span<const uint8_t> pcm)
{
    return CRiffWriter().Format(1, channels, rate, bits).Data(pcm).Build();
}
