#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The pieces of a level file, written in the engine's level-file format:
// little-endian numbers, strings as an int32 length and the bytes.
struct LevelFileAmbiance {
    std::string name;
    int32_t volume = 100;
    int32_t panning = 0;
    int32_t pitch = 0;
    int32_t probability = 100;
    int32_t delay = 0;
};

struct LevelFileItem {
    std::string name;
    std::string className;
    std::vector<uint8_t> data;  // the class's parameter block
};

struct LevelFileScene {
    int32_t type = 0;  // 1 writes no ambience block
    std::string name;
    std::string scriptFile;
    float volume = 100.0f;
    std::vector<LevelFileItem> items;
    std::vector<LevelFileAmbiance> ambiance;
};

struct LevelFileDecor {
    std::string name;
    std::vector<LevelFileScene> scenes;
    std::vector<LevelFileAmbiance> ambiance;
    std::string shortName;
};

// Builds level files for tests, benchmarks and the sample game's data.
class CLevelFileWriter {
public:
    explicit CLevelFileWriter(std::string levelName) : m_levelName(std::move(levelName)) {}

    LevelFileDecor& AddDecor(const std::string& name, const std::string& shortName);
    std::vector<LevelFileDecor>& Decors() { return m_decors; }
    std::vector<uint8_t> Build() const;
    // Writes the built file; false when it cannot be written.
    bool WriteTo(const std::string& path) const;

    static void AppendI32(std::vector<uint8_t>& out, int32_t value);
    static void AppendU32(std::vector<uint8_t>& out, uint32_t value);
    static void AppendF32(std::vector<uint8_t>& out, float value);
    static void AppendString(std::vector<uint8_t>& out, const std::string& text);
    static void AppendScene(std::vector<uint8_t>& out, const LevelFileScene& scene);
    static void AppendDecor(std::vector<uint8_t>& out, const LevelFileDecor& decor);
    static void AppendAmbiance(std::vector<uint8_t>& out, const std::vector<LevelFileAmbiance>& records);
    static void AppendItem(std::vector<uint8_t>& out, const LevelFileItem& item);

private:
    std::string m_levelName;
    std::vector<LevelFileDecor> m_decors;
};
