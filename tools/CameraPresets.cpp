/*
 * Keeps the camera presets, carries them to and from a text file, and tracks the order of their
 * use. Load resets the table and passes the open file to Read, where ParseLine turns each line
 * into fields and Store puts them in place; Save writes the text that Write builds in the same
 * field order. The history is separate state that neither Reset nor Load empties.
 */
#include "tools/CameraPresets.h"

#include "framework/Log.h"
#include "platform/FileWrite.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>

namespace {

// Reads the fields of a preset line the way a scan of "%d %d %f ... %s"
// does, in the C locale whatever the process's: each field skips blanks,
// and the first one that does not read ends the line.
class CFieldScanner {
public:
    // Holds only a view, so the text must outlive the scanner.
    explicit CFieldScanner(std::string_view text) : m_text(text) {}

    template <typename Number>
    bool Read(Number& value)
    {
        SkipBlanks();
        // from_chars refuses a leading plus sign, which a scan would accept.
        if (m_pos < m_text.size() && m_text[m_pos] == '+')
            ++m_pos;
        const char* first = m_text.data() + m_pos;
        const char* last = m_text.data() + m_text.size();
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc())
            return false;
        m_pos += size_t(end - first);
        return true;
    }

    bool ReadWord(std::string& word)
    {
        SkipBlanks();
        const size_t start = m_pos;
        // The word ends at the first blank. A carriage return counts as one, so CRLF line ends
        // leave none in a name.
        while (m_pos < m_text.size() && !std::isspace(uint8_t(m_text[m_pos])))
            ++m_pos;
        word.assign(m_text.substr(start, m_pos - start));
        return m_pos > start;
    }

private:
    void SkipBlanks()
    {
        while (m_pos < m_text.size() && std::isspace(uint8_t(m_text[m_pos])))
            ++m_pos;
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

void AppendNumber(std::string& out, float value)
{
    // The longest finite float takes 47 characters: a sign, 39 digits, the point and 6 decimals.
    // The buffer therefore holds every value and the error needs no check.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

bool ReadLine(std::istream& in, std::string& line, size_t length)
{
    // getline consumes the whole line before the cut, so the next read starts at the next line and
    // not in the cut-off rest.
    if (!std::getline(in, line))
        return false;
    if (line.size() > length)
        line.resize(length);
    return true;
}

}  // namespace

void CCameraPresets::Reset()
{
    // Starts at 1: preset 0 is not written to the file and keeps its content through a reset.
    for (int32_t n = 1; n < kCount; ++n)
        m_presets[size_t(n)] = CCameraPreset();
    m_changed = false;
}

CCameraPreset CCameraPresets::Get(int32_t n) const
{
    if (InRange(n))
        return m_presets[size_t(n)];
    CCameraPreset fresh;
    fresh.name.clear();
    return fresh;
}

void CCameraPresets::Memorize(int32_t n, const CQuaternion& rotation, const C3DVector& position, float fieldOfView)
{
    if (!InRange(n))
        return;
    CCameraPreset& preset = m_presets[size_t(n)];
    preset.target.rotation = rotation;
    preset.target.position = position;
    preset.target.fieldOfView = fieldOfView;
    preset.target.extra = 1;
    preset.used = true;
    m_changed = true;
}

void CCameraPresets::SetName(int32_t n, const std::string& name)
{
    if (InRange(n))
        m_presets[size_t(n)].name = name;
}

CCameraPresets::Line CCameraPresets::ParseLine(std::string text)
{
    // Lets decimal commas through: 1,5 reads as 1.5. A comma in the name becomes a point too.
    std::replace(text.begin(), text.end(), ',', '.');
    CFieldScanner in(text);
    Line line;
    if (!in.Read(line.index) || !in.Read(line.used))
        return line;
    // A line that breaks off keeps Line's defaults for the rest, so one without rotation fields
    // gets the identity rotation.
    for (float& number : line.numbers)
        if (!in.Read(number))
            return line;
    in.ReadWord(line.name);
    return line;
}

void CCameraPresets::Store(const Line& line, int32_t preset)
{
    CCameraPreset& target = m_presets[size_t(preset)];
    const auto& v = line.numbers;
    target.target.position = C3DVector(v[0], v[1], v[2]);
    target.target.rotation = CQuaternion(v[3], v[4], v[5], v[6]);
    target.target.fieldOfView = v[7];
    target.used = line.used != 0;
    target.name = target.used ? line.name : "Undefined";
}

void CCameraPresets::Read(std::istream& in)
{
    Reset();
    std::string text;
    if (!ReadLine(in, text, kHeaderLength))
        return;
    bool zeroBased = false;
    for (int32_t k = 1; k < kCount && ReadLine(in, text, kLineLength); ++k) {
        const Line line = ParseLine(text);
        int32_t index = line.index;
        if (line.index == 0)
            zeroBased = true;
        // From the first index 0 on, lines are taken as counted from 0 and move up by one: 0 to 8
        // become 1 to 9. INT32_MAX is left as it is, since adding one would overflow, and then
        // fails the range check.
        if (zeroBased)
            index = index < INT32_MAX ? index + 1 : index;
        if (!InRange(index)) {
            LogMessage("Chargement des presets de camera: Erreur ViewID incohérent.\n");
            // A bad index falls back on the line's position: 42 on the fifth line after the header
            // fills preset 5.
            index = k;
        }
        Store(line, index);
    }
}

bool CCameraPresets::Load(const std::string& path)
{
    // Done before opening, so a file that does not open leaves reset presets and not those loaded
    // earlier.
    Reset();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogMessage("Erreur : impossible de charger les presets de camera dans: %s \n", path.c_str());
        return false;
    }
    Read(in);
    LogMessage("Chargement des presets de camera: %s effectué.\n", path.c_str());
    return true;
}

std::string CCameraPresets::Write(const std::string& decor, const std::string& scene) const
{
    std::string out = "# CAMERA PRESET - Niveau: " + decor + " - Scene : " + scene + "\n";
    for (int32_t n = 1; n < kCount; ++n) {
        const CCameraPreset& preset = m_presets[size_t(n)];
        const ViewTarget& t = preset.target;
        out += std::to_string(n) + (preset.used ? " 1" : " 0");
        for (float value : {t.position.x, t.position.y, t.position.z, t.rotation.x, t.rotation.y, t.rotation.z,
                            t.rotation.w, t.fieldOfView}) {
            out += ' ';
            AppendNumber(out, value);
        }
        out += ' ' + preset.name + '\n';
    }
    return out;
}

bool CCameraPresets::Save(const std::string& path, const std::string& decor, const std::string& scene) const
{
    // The backup keeps the file from before the first save that follows a
    // change: a backup already there is never replaced.
    if (m_changed && Platform::FileExists(path))
        Platform::RenameFileNoReplace(path, path + ".bak");
    if (!Platform::WriteFileReplacing(path, Write(decor, scene))) {
        LogMessage("Erreur : impossible de sauver les presets de camera dans: %s \n", path.c_str());
        return false;
    }
    LogMessage("Sauvegarde des presets de camera: %s effectué.\n", path.c_str());
    return true;
}

void CCameraPresets::Note(int32_t n)
{
    if (!IsUsed(n))
        return;
    // An emptied history takes n even if n was its last entry: ten entries ending in 4, then
    // another 4, leave a single 4.
    if (m_history.size() >= kHistoryLimit)
        m_history.clear();
    if (m_history.empty() || m_history.back() != n)
        m_history.push_back(n);
}

void CCameraPresets::KeepLastInHistory()
{
    // The size test also keeps end() - 1 from being formed on an empty vector.
    if (m_history.size() > 1)
        m_history.erase(m_history.begin(), m_history.end() - 1);
}

std::string CCameraPresets::HistorySuffix() const
{
    std::string out;
    for (int32_t n : m_history)
        out += "_" + std::to_string(n);
    return out;
}

std::string CCameraPresets::HistoryDigits() const
{
    std::string out;
    for (int32_t n : m_history)
        out += std::to_string(n);
    return out;
}
